#include "platform/pictureio/DecoderService.h"
#include "platform/pictureio/AnimationFrames.h"
#include "platform/pictureio/DecoderProtocol.h"
#include "platform/pictureio/MetadataModule.h"
#include "platform/pictureio/PictureDecoding.h"
#include "platform/pictureio/PictureFormats.h"
#include "platform/pictureio/RawCodec.h"
#include "platform/pictureio/SharedPixels.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace quillane {

namespace {

using namespace decoderprotocol;

// Shared memory for the decoder to write into; whatever it holds goes to the program as is.
class SharedBuffers : public PixelBufferProvider {
public:
    ~SharedBuffers() override {
        if (m_fd >= 0)
            close(m_fd);
    }
    QImage allocate(QSize size, QImage::Format format) override {
        if (m_fd >= 0 ||
            (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied))
            return {};
        const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
        m_fd = createSharedMemory(std::size_t(bytesPerLine) * std::size_t(size.height()));
        if (m_fd < 0)
            return {};
        QImage image = mapSharedPicture(m_fd, size.width(), size.height(), bytesPerLine, format);
        m_pixels = image.constBits();
        // Every page is about to be written: taking them in one go spares a fault for each
        // (tens of thousands for a large picture). Older kernels refuse it; the faults remain.
        if (m_pixels)
            madvise(const_cast<uchar*>(m_pixels), std::size_t(image.sizeInBytes()),
                    MADV_POPULATE_WRITE);
        return image;
    }
    // The block holding `image`'s pixels when the decoder used ours, else -1.
    int descriptorOf(const QImage& image) const {
        return m_pixels && image.constBits() == m_pixels ? m_fd : -1;
    }

private:
    int m_fd = -1;
    const uchar* m_pixels = nullptr;
};

// Faults that tests provoke on purpose (only when QUILLANE_DECODER_TEST_HOOKS=1): a file that
// starts with one of these words makes the helper crash, hang or try to take more memory
// than its limit.
enum class TestFault { None, Abort, Hang, Memory };

TestFault testFaultOf(int fileFd) {
    static const bool enabled = qgetenv("QUILLANE_DECODER_TEST_HOOKS") == "1";
    if (!enabled)
        return TestFault::None;
    char head[32] = {};
    if (pread(fileFd, head, sizeof head - 1, 0) <= 0)
        return TestFault::None;
    if (std::strncmp(head, "QUILLANE-TEST-ABORT", 19) == 0)
        return TestFault::Abort;
    if (std::strncmp(head, "QUILLANE-TEST-HANG", 18) == 0)
        return TestFault::Hang;
    if (std::strncmp(head, "QUILLANE-TEST-MEMORY", 20) == 0)
        return TestFault::Memory;
    return TestFault::None;
}

// The file's metadata, read once its pixels have decoded; none when it cannot be mapped. What
// exiv2 could not read of a camera RAW's facts, libraw may have.
PictureMetadata metadataOf(int fileFd, const QString& extension) {
    QFile file;
    if (!file.open(fileFd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || file.size() <= 0)
        return {};
    const uchar* bytes = file.map(0, file.size());
    if (!bytes)
        return {};
    PictureMetadata metadata = readPictureMetadata(bytes, file.size());
    if (isRawExtension(extension))
        completeRawMetadata(bytes, std::size_t(file.size()), metadata);
    file.unmap(const_cast<uchar*>(bytes));
    return metadata;
}

QString extensionOf(const Request& request) {
    return QString::fromLatin1(request.extension,
                               qsizetype(strnlen(request.extension, sizeof request.extension)));
}

QImage decodeRequest(const Request& request, int fileFd, SharedBuffers& buffers, qint64 memoryCap,
                     QSize& fullSize) {
    switch (testFaultOf(fileFd)) {
    case TestFault::Abort:
        std::abort();
    case TestFault::Hang:
        for (;;)
            pause();
    case TestFault::Memory: {
        // Succeeds only when the limit is missing; the 1 x 1 picture then tells the test.
        void* block = std::malloc(std::size_t(memoryCap) + (std::size_t(256) << 20));
        std::free(block);
        if (!block)
            return {};
        QImage marker(1, 1, QImage::Format_ARGB32_Premultiplied);
        marker.fill(0);
        fullSize = marker.size();
        return marker;
    }
    case TestFault::None:
        break;
    }
    const QString extension = extensionOf(request);
    QFile file;
    if (!file.open(fileFd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    if (request.page != 0) {
        QImage page =
            decodePicturePage(file, extension, request.pixelBudget, request.page, &buffers);
        fullSize = page.size();
        return page;
    }
    return decodePictureReduced(file, extension, request.pixelBudget,
                                QSize(request.coverWidth, request.coverHeight), fullSize, &buffers);
}

// What a reply says of the file besides the picture: its pages and its frames.
void countPictures(int fileFd, const QString& extension, Reply& reply) {
    QFile file;
    if (!file.open(fileFd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !file.seek(0))
        return;
    reply.pageCount = picturePageCount(file, extension);
    reply.frameCount = animationFrameCount(file, extension);
}

// An animation being played: the file stays open in its reader between the requests.
std::unique_ptr<AnimationFrames> openFrames(const Request& request, int fileFd) {
    const int own = fcntl(fileFd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(own, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(own);
        return nullptr;
    }
    if (!file->seek(0))
        return nullptr;
    return AnimationFrames::open(std::move(file), extensionOf(request), request.pixelBudget);
}

// Sends the picture; its pixels go in shared memory, copied there only if the decoder did
// not write them there itself. `reply` holds what is said besides the picture.
void sendPicture(int socket, const QImage& image, QSize fullSize, const SharedBuffers& buffers,
                 const PictureMetadata& metadata, Reply reply) {
    int fd = buffers.descriptorOf(image);
    int ownFd = -1;
    qsizetype bytesPerLine = image.bytesPerLine();
    if (fd < 0) {
        bytesPerLine = qsizetype(image.width()) * 4;
        ownFd = createSharedMemory(std::size_t(bytesPerLine) * std::size_t(image.height()));
        QImage shared = ownFd < 0 ? QImage()
                                  : mapSharedPicture(ownFd, image.width(), image.height(),
                                                     bytesPerLine, image.format());
        if (shared.isNull()) {
            sendMessage(socket, &reply, sizeof reply);
            if (ownFd >= 0)
                close(ownFd);
            return;
        }
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(shared.scanLine(y), image.constScanLine(y), std::size_t(bytesPerLine));
        fd = ownFd;
    }
    // The colour profile goes after the pixels: the program keeps the file's values and
    // converts only what it shows. A profile that cannot follow leaves the picture untagged.
    QByteArray profile =
        image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray();
    if (profile.size() > kMaxProfileBytes)
        profile.clear();
    // Then the metadata, each block in turn; one that cannot follow is left behind.
    std::size_t offset = std::size_t(bytesPerLine) * std::size_t(image.height());
    const auto append = [&](const QByteArray& bytes) -> qint64 {
        if (bytes.isEmpty() || !writeSharedBytes(fd, offset, bytes))
            return 0;
        offset += std::size_t(bytes.size());
        return bytes.size();
    };
    reply.profileBytes = append(profile);
    reply.exifBytes = append(metadata.exif);
    reply.xmpBytes = append(metadata.xmp);
    reply.fieldsBytes = append(encodeMetadataFields(metadata.fields));
    if (sealSharedMemorySize(fd)) {
        reply.status = Decoded;
        reply.width = image.width();
        reply.height = image.height();
        reply.bytesPerLine = bytesPerLine;
        reply.fullWidth = fullSize.width();
        reply.fullHeight = fullSize.height();
    }
    sendMessage(socket, &reply, sizeof reply, reply.status == Decoded ? fd : -1);
    if (ownFd >= 0)
        close(ownFd);
}

} // namespace

namespace {

void prepareDecoders() {
    prepareMetadataModule();
    // Creating a reader per format loads its plugin now rather than at the first picture.
    for (const PictureFormat& format : pictureFormats()) {
        if (!format.qtFormat)
            continue;
        QBuffer empty;
        empty.open(QIODevice::ReadOnly);
        QImageReader reader(&empty, format.qtFormat);
        reader.canRead();
    }
}

// The plugins are loaded once the helper has had no request for this long: the helper started
// with the program would otherwise load them while the windows are being made, taking CPU from
// the program's first paint. A decode loads what it needs anyway.
constexpr int kWarmUpAfterIdleMs = 300;

bool requestWithin(int socket, int milliseconds) {
    pollfd watch{socket, POLLIN, 0};
    return poll(&watch, 1, milliseconds) != 0;
}

} // namespace

int serveDecodeRequests(int socket, qint64 memoryCap) {
    std::unique_ptr<AnimationFrames> frames; // the animation being played, if any
    bool prepared = false;
    for (;;) {
        if (!prepared && !requestWithin(socket, kWarmUpAfterIdleMs)) {
            prepareDecoders();
            prepared = true;
        }
        Request request;
        int fileFd = -1;
        const int received = receiveMessage(socket, &request, sizeof request, &fileFd);
        if (received <= 0)
            return received == 0 ? 0 : 2;
        QImage image;
        QSize fullSize;
        PictureMetadata metadata;
        SharedBuffers buffers;
        Reply said;
        const bool sound = request.magic == kRequestMagic && fileFd >= 0;
        try {
            if (request.mode == OpenFrames || request.mode == NextFrame) {
                if (request.mode == OpenFrames)
                    frames = sound ? openFrames(request, fileFd) : nullptr;
                if (frames) {
                    const AnimationFrames::Frame frame = frames->next();
                    image = frame.picture;
                    fullSize = image.size();
                    said.frameCount = frames->frameCount();
                    said.frameIndex = frame.index;
                    said.frameDelay = frame.delay;
                    said.plays = frames->plays();
                }
            } else if (sound) {
                frames.reset(); // a picture of its own ends the animation's reading
                image = decodeRequest(request, fileFd, buffers, memoryCap, fullSize);
                if (!image.isNull()) {
                    metadata = metadataOf(fileFd, extensionOf(request));
                    countPictures(fileFd, extensionOf(request), said);
                    said.page = request.page;
                }
            }
        } catch (const std::bad_alloc&) {
            image = QImage(); // over the memory limit: this file is not a picture for us
            frames.reset();
        }
        if (fileFd >= 0)
            close(fileFd);
        if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied) {
            Reply failed;
            if (!sendMessage(socket, &failed, sizeof failed))
                return 0;
            continue;
        }
        sendPicture(socket, image, fullSize, buffers, metadata, said);
    }
}

bool enterHelper(pid_t parent, qint64 memoryCap) {
    // Die with the program, even when it is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        return false;
    close_range(unsigned(kHelperSocket) + 1, ~0u, 0);
    std::signal(SIGPIPE, SIG_IGN);
    // A crash is reported as a load error; a core dump of a large picture would only delay it.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // Where the kernel groups a session's processes (autogroups, a desktop's cgroups), niceness
    // ranks the helper against this program alone; other programs still meet the two as one.
    errno = 0;
    if (const int own = getpriority(PRIO_PROCESS, 0); errno == 0)
        setpriority(PRIO_PROCESS, 0, std::min(own + kHelperNiceness, 19));
    if (memoryCap > 0) {
        const rlimit cap{rlim_t(memoryCap), rlim_t(memoryCap)};
        if (setrlimit(RLIMIT_AS, &cap) != 0)
            return false;
    }
    return true;
}

} // namespace quillane
