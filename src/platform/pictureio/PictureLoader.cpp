/*
 * Loads pictures by handing an open file descriptor to a separate decoder helper process, then
 * turns the helper's outcome into a picture or a FacilityError. At construction the loader fixes a
 * pixel budget and a memory cap derived from it, and takes over an early-started decoder when one
 * is available. It counts decodes, failures, helper crashes and timeouts. Every load path ends in
 * decode, which rewinds the descriptor before the helper reads it.
 */
#include "platform/pictureio/PictureLoader.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/DecoderProcess.h"
#include "platform/pictureio/EarlyDecode.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QUILLANE_DECODER_BUILD_PATH
#define QUILLANE_DECODER_BUILD_PATH "quillane-decoder"
#endif

namespace quillane {

namespace {

// Closes the descriptor on every way out of loadFile, including the throw from its fail lambda.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0)
            close(fd);
    }
};

} // namespace

// The lookup order is: the environment variable, then an executable beside the program, then the
// build-time path.
QString PictureLoader::decoderProgram() {
    const QString name = QStringLiteral("quillane-decoder");
    const QByteArray chosen = qgetenv("QUILLANE_DECODER");
    if (!chosen.isEmpty())
        return QFile::decodeName(chosen);
    // Before the application object exists (a picture decoded ahead), the program's own path.
    const QString folder = QCoreApplication::instance()
                               ? QCoreApplication::applicationDirPath()
                               : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (!folder.isEmpty()) {
        const QString beside = folder + u'/' + name;
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    return QFile::decodeName(QUILLANE_DECODER_BUILD_PATH);
}

// Each pixel takes four bytes, counted twice. With the default budget of 256,000,000 pixels the
// cap is 768 MiB plus 2,048,000,000 bytes, about 2.85 GB. A negative budget counts as 0.
qint64 PictureLoader::memoryCapForBudget(qint64 pixelBudget) {
    // Room for the picture twice over (decoded and turned upright) plus the decoders' own
    // needs; a file that claims a small picture but makes a decoder allocate gigabytes fails.
    constexpr qint64 base = qint64(768) << 20;
    return base + 2 * 4 * qMax<qint64>(pixelBudget, 0);
}

// m_decoder's initializer reads m_memoryCap, so m_memoryCap must be declared before m_decoder.
// When takeEarlyDecoder gives nothing, a new DecoderProcess is made with the same cap.
PictureLoader::PictureLoader(qint64 pixelBudget)
    : m_pixelBudget(pixelBudget), m_memoryCap(memoryCapForBudget(pixelBudget)),
      m_decoder(takeEarlyDecoder(m_memoryCap)) {
    if (!m_decoder)
        m_decoder = std::make_unique<DecoderProcess>(decoderProgram(), m_memoryCap);
}

PictureLoader::~PictureLoader() = default;

// helpersStarted is read from the decoder on each call; the other counts come from the loader's
// own tally.
PictureLoader::Statistics PictureLoader::statistics() const {
    Statistics statistics = m_statistics;
    statistics.helpersStarted = m_decoder->helpersStarted();
    return statistics;
}

void PictureLoader::abandon() {
    m_decoder->abandon();
}

qint64 PictureLoader::helperProcessId() const {
    return m_decoder->processId();
}

// Returns -1 when the path cannot be opened or is not a regular file (a directory, device or
// FIFO). In that case the descriptor has already been closed.
int PictureLoader::openRegularFile(const QString& path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; only regular files are read.
    const int fd =
        open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat info {};
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

QImage PictureLoader::load(const QString& path, PictureMetadata* metadata) {
    QSize fullSize;
    return loadReduced(path, QSize(), fullSize, metadata);
}

QImage PictureLoader::loadReduced(const QString& path, QSize cover, QSize& fullSize,
                                  PictureMetadata* metadata) {
    return loadFile(path, cover, &fullSize, metadata, 0);
}

QImage PictureLoader::loadPage(const QString& path, int page, PictureMetadata* metadata) {
    return loadFile(path, QSize(), nullptr, metadata, page);
}

QImage PictureLoader::loadFile(const QString& path, QSize cover, QSize* fullSize,
                               PictureMetadata* metadata, int page) {
    // The lambda never returns: it counts the failure and throws. Its QImage return type only lets
    // `return fail();` compile.
    const auto fail = [&]() -> QImage {
        ++m_statistics.failures;
        throw FacilityError(loadErrorMessage(path));
    };
    const QString extension = pictureFileExtension(path);
    if (!isReadableExtension(extension))
        return fail();
    FileDescriptor file{openRegularFile(path)};
    if (file.fd < 0)
        return fail();

    return decode(file.fd, extension, path, cover, fullSize, metadata, page);
}

// The caller keeps the descriptor; nothing here closes it.
QImage PictureLoader::load(int fd, const QString& extension, const QString& name,
                           PictureMetadata* metadata) {
    return decode(fd, extension, name, QSize(), nullptr, metadata);
}

QImage PictureLoader::decode(int fd, const QString& extension, const QString& name, QSize cover,
                             QSize* fullSize, PictureMetadata* metadata, int page) {
    const auto fail = [&]() -> QImage {
        ++m_statistics.failures;
        throw FacilityError(loadErrorMessage(name));
    };
    // The descriptor may already have been read, so it must be rewound. One that cannot seek, such
    // as a pipe, fails here.
    if (!isReadableExtension(extension) || lseek(fd, 0, SEEK_SET) != 0)
        return fail();
    QImage picture;
    switch (m_decoder->decode(fd, extension, m_pixelBudget, m_timeLimit, picture, cover, fullSize,
                              metadata, page)) {
    case DecoderProcess::Outcome::Decoded:
        break;
    case DecoderProcess::Outcome::Crashed:
    case DecoderProcess::Outcome::Vanished:
        ++m_statistics.helperCrashes;
        return fail();
    case DecoderProcess::Outcome::TimedOut:
        ++m_statistics.helperTimeouts;
        return fail();
    // These count only as failures, not as crashes or timeouts.
    case DecoderProcess::Outcome::NotAPicture:
    case DecoderProcess::Outcome::Unavailable:
        return fail();
    }
    ++m_statistics.decodes;
    return picture;
}

} // namespace quillane
