/*
 * Runs the program's side of the decoder helper. It starts a helper in one of two ways: by
 * spawning the helper program with its socket end moved to kHelperSocket, or by forking this
 * process. It sends the helper Request messages carrying the picture file's descriptor, then
 * checks each Reply and its shared-memory block before mapping the pixels into a QImage. adopt()
 * sets m_pid, m_socket and m_pidfd, and retire() clears them after closing the socket and reaping
 * the process. decode() first tries an answer sent ahead by sendAhead() and otherwise exchanges
 * anew, retrying once when the helper was killed from outside; withHelper() publishes the busy
 * process id under m_busyMutex so that abandon() on another thread can kill it.
 */
#include "platform/pictureio/DecoderProcess.h"
#include "platform/pictureio/AnimationFrames.h"
#include "platform/pictureio/DecoderProtocol.h"
#include "platform/pictureio/DecoderService.h"
#include "platform/pictureio/SharedPixels.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// The spawned helper inherits this process's environment through posix_spawn's envp argument.
extern char** environ;

namespace quillane {

namespace {

using namespace decoderprotocol;

// A pidfd becomes readable once the process exits, which lets hasExited() and retire() poll for
// it. The result is -1 when the syscall is unknown at build time or the call fails; hasExited()
// then falls back to waitid, and retire() kills at once.
int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

// Waits up to `timeout` for `fd` to become readable; false on timeout.
bool waitReadable(int fd, QDeadlineTimer deadline) {
    // poll is restarted after EINTR with the time still left. A deadline that never expires has a
    // negative remaining time and so gives an unbounded poll, and the timeout is capped at 2^30 ms
    // to fit an int.
    for (;;) {
        pollfd watch{fd, POLLIN, 0};
        const qint64 remaining = deadline.remainingTime();
        const int ready =
            poll(&watch, 1, remaining < 0 ? -1 : int(qMin<qint64>(remaining, 1 << 30)));
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return true; // let the read report the problem
    }
}

} // namespace

// With `forked`, a copy of this process is tried first; when none can be made (several threads, no
// socket pair, fork failure), the helper program is spawned instead. Both may fail, which leaves
// m_pid at -1 until a later start().
DecoderProcess::DecoderProcess(QString program, qint64 memoryCap, bool forked)
    : m_program(std::move(program)), m_memoryCap(memoryCap) {
    if (!forked || !startForked())
        start();
}

// Kills and reaps the helper rather than waiting for it to exit by itself.
DecoderProcess::~DecoderProcess() {
    retire(true);
}

// m_started counts every helper, spawned or forked, for helpersStarted(). A failed pidfd leaves
// m_pidfd at -1, which only changes how an exit is detected.
void DecoderProcess::adopt(pid_t pid, int socket) {
    m_pid = pid;
    m_socket = socket;
    m_pidfd = openPidfd(pid);
    ++m_started;
}

// Does nothing while a helper is held. Both socket ends are close-on-exec; the child's end
// survives exec only because dup2 onto kHelperSocket leaves the copy without the flag.
bool DecoderProcess::start() {
    if (m_pid > 0)
        return true;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    int childEnd = ends[1];
    if (childEnd == kHelperSocket) { // dup2 onto itself would keep close-on-exec set
        // F_DUPFD_CLOEXEC moves the end to the lowest free descriptor above kHelperSocket, so the
        // dup2 below really copies it to kHelperSocket.
        childEnd = fcntl(ends[1], F_DUPFD_CLOEXEC, kHelperSocket + 1);
        close(ends[1]);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, kHelperSocket);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The helper starts with no signal blocked and these signals at their default actions,
    // whatever this process blocks or ignores; posix_spawn applies both only with the flags set
    // below.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // These are the arguments the helper's main() parses. --parent lets enterHelper() check that
    // the helper's parent is still this process.
    const QByteArray program = QFile::encodeName(m_program);
    const QByteArray cap = QByteArray::number(m_memoryCap);
    const QByteArray parent = QByteArray::number(qint64(getpid()));
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>("--memory-cap"),
                    const_cast<char*>(cap.constData()),     const_cast<char*>("--parent"),
                    const_cast<char*>(parent.constData()),  nullptr};
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, hence strerror(failed) below.
    const int failed = posix_spawn(&pid, program.constData(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // This process's copy of the child end is closed on both paths, so the helper's exit shows up
    // as end-of-file on ends[0].
    close(childEnd);
    if (failed != 0) {
        close(ends[0]);
        // The warning is given once per DecoderProcess, however many starts fail.
        if (!m_warnedUnavailable)
            qWarning("Picture decoder helper %s could not be started: %s", program.constData(),
                     std::strerror(failed));
        m_warnedUnavailable = true;
        return false;
    }
    adopt(pid, ends[0]);
    return true;
}

// Tells without blocking whether the helper has ended. WNOWAIT in the fallback leaves the process
// unreaped, so retire() can still collect its status.
bool DecoderProcess::hasExited() const {
    if (m_pidfd >= 0) {
        pollfd watch{m_pidfd, POLLIN, 0};
        return poll(&watch, 1, 0) > 0;
    }
    siginfo_t info{};
    return waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == m_pid;
}

// m_abandoned is set before the lock is taken, and withHelper() checks it again after publishing
// m_busyPid. Either this call sees the busy id and kills it, or withHelper() sees the flag and
// gives up.
void DecoderProcess::abandon() {
    m_abandoned = true;
    const std::lock_guard lock(m_busyMutex);
    if (m_busyPid > 0)
        ::kill(m_busyPid, SIGKILL);
}

// With kill false, a helper gets up to 2000 ms to exit on its own. Without a pidfd there is no
// bounded wait, so it is killed at once. waitpid then blocks until the process is collected.
int DecoderProcess::retire(bool kill) {
    if (m_pid <= 0)
        return -1;
    {
        // From here on abandon() must not signal this process id: it is about to be freed.
        const std::lock_guard lock(m_busyMutex);
        m_busyPid = -1;
    }
    if (m_socket >= 0)
        close(m_socket);
    m_socket = -1;
    // A helper whose socket closed is already dying; give it a moment to finish, then end it.
    if (!kill && (m_pidfd < 0 || !waitReadable(m_pidfd, QDeadlineTimer(2000))))
        kill = true;
    if (kill)
        ::kill(m_pid, SIGKILL);
    int status = 0;
    pid_t reaped;
    do {
        reaped = waitpid(m_pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    if (m_pidfd >= 0)
        close(m_pidfd);
    m_pidfd = -1;
    m_pid = -1;
    return reaped < 0 ? -1 : status; // -1: collected elsewhere
}

namespace {

// A reduced picture is only ever asked for and smaller than the whole; the whole stays within
// the budget.
bool fullSizeSound(const decoderprotocol::Reply& reply, QSize cover, qint64 pixelBudget) {
    // Example: a 6000 x 4000 JPEG asked to cover 1500 x 1000 may come back 1500 x 1000 with full
    // size 6000 x 4000. It passes only when the request had a cover box and 24,000,000 pixels are
    // within the budget.
    if (reply.fullWidth == reply.width && reply.fullHeight == reply.height)
        return true;
    return !cover.isEmpty() && reply.fullWidth >= reply.width && reply.fullHeight >= reply.height &&
           qint64(reply.fullWidth) * reply.fullHeight <= pixelBudget;
}

} // namespace

namespace {

// Counts the entries of /proc/self/task. An unreadable directory counts as not single-threaded, so
// forking is then skipped.
bool singleThreaded() {
    std::error_code error;
    std::filesystem::directory_iterator threads("/proc/self/task", error);
    return !error && std::distance(threads, std::filesystem::directory_iterator()) == 1;
}

// The address space this process maps now, which a copy of it starts with.
qint64 mappedBytes() {
    // Reads the VmSize line, given in kB: "VmSize:  204800 kB" yields 209715200. The result is 0
    // when the file or line is missing, which leaves the cap at the decoders' share alone.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

} // namespace

// The forked copy never execs. It keeps this process's code and mappings, gets its own
// QCoreApplication and serves requests until its socket closes. It then leaves through _exit, so
// no destructors or atexit handlers of the copied program run.
bool DecoderProcess::startForked() {
    if (m_pid > 0)
        return true;
    if (!singleThreaded()) // a copy would hold locks of threads it does not have
        return false;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    // The copy keeps what this process maps, on top of what its decoders may use.
    const qint64 cap = m_memoryCap > 0 ? m_memoryCap + mappedBytes() : 0;
    // For a 1 GiB budget with 300 MiB already mapped, the child's address-space limit is 1.3 GiB;
    // a budget of 0 stays 0, meaning none. `parent` is read before fork so the child's
    // enterHelper() can compare it with getppid().
    const pid_t parent = getpid();
    // In the child (pid 0), enterHelper() closes every descriptor above kHelperSocket, including
    // the socketpair ends and this process's other files.
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_NAME, "quillane-decode");
        if (dup2(ends[1], kHelperSocket) < 0 || !enterHelper(parent, cap))
            _exit(1);
        int argc = 1;
        char name[] = "quillane-decoder";
        char* argv[] = {name, nullptr};
        QCoreApplication application(argc, argv);
        _exit(serveDecodeRequests(kHelperSocket, cap));
    }
    // The parent closes the child's end whether or not fork worked. On failure its own end goes
    // too, and the constructor falls back to spawning.
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return false;
    }
    adopt(pid, ends[0]);
    return true;
}

// Starts a helper when none is held. m_busyPid names the helper only for the length of the
// exchange, and retire() also clears it before reaping, so abandon() never signals an id that may
// be reused.
DecoderProcess::Outcome DecoderProcess::withHelper(const std::function<Outcome()>& exchange) {
    if (m_abandoned || !start())
        return Outcome::Unavailable;
    {
        const std::lock_guard lock(m_busyMutex);
        m_busyPid = m_pid;
    }
    if (m_abandoned) // abandoned before the helper could be signalled
        return Outcome::Unavailable;
    const Outcome outcome = exchange();
    const std::lock_guard lock(m_busyMutex);
    m_busyPid = -1;
    return outcome;
}

namespace {

// The extension is cut to 7 Latin-1 bytes so that the 8-byte field keeps a terminating NUL: "jpeg"
// fills 4 bytes and leaves 4 zeros. Mode, cover and page keep Request's defaults, so mode is
// DecodeOne.
Request requestFor(const QString& extension, qint64 pixelBudget) {
    Request request;
    request.pixelBudget = pixelBudget;
    const QByteArray ext = extension.toLatin1().left(qsizetype(sizeof request.extension) - 1);
    std::memcpy(request.extension, ext.constData(), std::size_t(ext.size()));
    return request;
}

} // namespace

// Negative cover sizes and pages are clamped to 0 before sending. An answer sent ahead is used
// only when takeAhead() accepts it; otherwise a dead helper is retired first, and the request goes
// through withHelper().
DecoderProcess::Outcome DecoderProcess::decode(int fileFd, const QString& extension,
                                               qint64 pixelBudget,
                                               std::chrono::milliseconds timeLimit, QImage& picture,
                                               QSize cover, QSize* fullSize,
                                               PictureMetadata* metadata, int page) {
    Request request = requestFor(extension, pixelBudget);
    request.coverWidth = qMax(0, cover.width());
    request.coverHeight = qMax(0, cover.height());
    request.page = qMax(0, page);
    Reply reply;
    Outcome outcome = m_ahead ? takeAhead(request, fileFd, timeLimit, picture, reply, metadata)
                              : Outcome::Unavailable;
    if (outcome != Outcome::Decoded) {
        // A helper that died while waiting (killed from outside, say) is replaced first.
        if (m_pid > 0 && hasExited())
            retire(false);
        const auto exchangeWithHelper = [&] {
            return withHelper(
                [&] { return exchange(request, fileFd, timeLimit, picture, reply, metadata); });
        };
        outcome = exchangeWithHelper();
        if (outcome ==
            Outcome::Vanished) { // not this file's fault: one more try, with a new helper
            outcome = exchangeWithHelper();
            // A second outside kill in a row is reported as a crash, so callers never see
            // Vanished.
            if (outcome == Outcome::Vanished)
                outcome = Outcome::Crashed;
        }
    }
    if (outcome == Outcome::Decoded && fullSize)
        *fullSize = QSize(reply.fullWidth, reply.fullHeight);
    if (outcome == Outcome::Decoded && metadata) {
        // The page is the one asked for; the helper only tells how many there are.
        metadata->pageCount = qBound(1, reply.pageCount, 1 << 20);
        // Example: asking for page 5 of a file the helper counts as 3 pages gives page 2. Counts
        // are capped at 1 << 20 pages and kMaxAnimationFrames frames.
        metadata->page = qBound(0, request.page, metadata->pageCount - 1);
        metadata->frameCount = qBound(1, reply.frameCount, kMaxAnimationFrames);
    }
    if (outcome != Outcome::Decoded && !m_abandoned)
        start(); // the next picture finds a fresh helper waiting
    return outcome;
}

// A request sent ahead is dropped first, ending its helper. With fileFd -1, NextFrame needs the
// helper that opened the animation, so a dead or retired one fails at once instead of a new one
// being started that knows no animation.
DecoderProcess::Outcome DecoderProcess::decodeFrame(int fileFd, const QString& extension,
                                                    qint64 pixelBudget,
                                                    std::chrono::milliseconds timeLimit,
                                                    Frame& frame) {
    dropAhead();
    if (m_pid > 0 && hasExited())
        retire(false);
    if (fileFd < 0 && m_pid <= 0)
        return Outcome::Crashed; // the helper that held the animation is gone
    Request request = requestFor(extension, pixelBudget);
    request.mode = fileFd >= 0 ? OpenFrames : NextFrame;
    Reply reply;
    const Outcome outcome = withHelper(
        [&] { return exchange(request, fileFd, timeLimit, frame.picture, reply, nullptr); });
    if (outcome == Outcome::Decoded) {
        // Values from the helper are clamped. Delays are kept at most 3,600,000 ms, negative play
        // counts become 0, and the index stays within [0, frameCount - 1].
        frame.frameCount = qBound(1, reply.frameCount, kMaxAnimationFrames);
        frame.index = qBound(0, reply.frameIndex, frame.frameCount - 1);
        frame.delay = qBound(0, reply.frameDelay, 3'600'000);
        frame.plays = qMax(0, reply.plays);
    }
    return outcome;
}

// A failed send means the socket is broken or the helper gone; lost(false) lets the helper exit
// before its status is read.
DecoderProcess::Outcome DecoderProcess::exchange(const Request& request, int fileFd,
                                                 std::chrono::milliseconds timeLimit,
                                                 QImage& picture, Reply& reply,
                                                 PictureMetadata* metadata) {
    if (!sendMessage(m_socket, &request, sizeof request, fileFd))
        return lost(false);
    return receive(request, timeLimit, picture, reply, metadata);
}

DecoderProcess::Outcome DecoderProcess::lost(bool kill) {
    // SIGKILL that we did not send: the helper was ended from outside (or by the kernel's
    // out-of-memory killer), whatever the file holds.
    const int status = retire(kill);
    // With kill true, the SIGKILL came from here, so the answer is Crashed; a status of -1 from
    // retire() is Crashed too.
    return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && !kill
               ? Outcome::Vanished
               : Outcome::Crashed;
}

// Waits until the deadline and kills the helper on timeout. A broken message (received < 0) also
// kills it, while a closed socket (0) lets it exit first. The sizes are checked against the
// request's own budget and cover.
DecoderProcess::Outcome DecoderProcess::receive(const Request& request,
                                                std::chrono::milliseconds timeLimit,
                                                QImage& picture, Reply& reply,
                                                PictureMetadata* metadata) {
    const QDeadlineTimer deadline(timeLimit);
    const QSize cover(request.coverWidth, request.coverHeight);
    const qint64 pixelBudget = request.pixelBudget;
    if (!waitReadable(m_socket, deadline)) {
        retire(true);
        return Outcome::TimedOut;
    }
    int pixelsFd = -1;
    const int received = receiveMessage(m_socket, &reply, sizeof reply, &pixelsFd);
    if (received <= 0)
        return lost(received < 0);

    // Example: a reply 1000 pixels wide needs bytesPerLine of at least 4000 and a multiple of 4.
    // At height 500 the pixels take bytesPerLine * 500 bytes, followed by the profile, EXIF, XMP
    // and field blocks, and hasSealedSize must accept that total.
    const qint64 lineBytes = qint64(reply.width) * 4;
    const std::size_t pixelBytes = std::size_t(reply.bytesPerLine) * std::size_t(reply.height);
    // The helper is not trusted either: every size is checked against its bound before use.
    const auto within = [](qint64 bytes, qint64 bound) { return bytes >= 0 && bytes <= bound; };
    const bool sound =
        reply.magic == kReplyMagic && reply.status == Decoded && pixelsFd >= 0 && reply.width > 0 &&
        reply.height > 0 && qint64(reply.width) * reply.height <= pixelBudget &&
        reply.bytesPerLine >= lineBytes && reply.bytesPerLine % 4 == 0 &&
        within(reply.profileBytes, kMaxProfileBytes) && within(reply.exifBytes, kMaxExifBytes) &&
        within(reply.xmpBytes, kMaxXmpBytes) && within(reply.fieldsBytes, kMaxFieldBytes) &&
        hasSealedSize(pixelsFd, pixelBytes + std::size_t(reply.profileBytes + reply.exifBytes +
                                                         reply.xmpBytes + reply.fieldsBytes)) &&
        fullSizeSound(reply, cover, pixelBudget);
    if (sound) {
        // A null result here is handled below like an undecodable file: NotAPicture, and the
        // helper is retired.
        picture =
            mapSharedPicture(pixelsFd, reply.width, reply.height, qsizetype(reply.bytesPerLine),
                             QImage::Format_ARGB32_Premultiplied);
        std::size_t offset = pixelBytes;
        // Reads the blocks in the order the helper wrote them, advancing offset by each size; a
        // size of 0 reads nothing.
        const auto next = [&](qint64 bytes) {
            const QByteArray block =
                bytes > 0 ? readSharedBytes(pixelsFd, offset, std::size_t(bytes)) : QByteArray();
            offset += std::size_t(bytes);
            return block;
        };
        // The pixels keep the file's values; their colour space says how to show them.
        const QByteArray profile = next(reply.profileBytes);
        if (!picture.isNull() && !profile.isEmpty())
            picture.setColorSpace(QColorSpace::fromIccProfile(profile));
        // The caller's metadata is written only for a sound answer, so a failed one leaves it
        // untouched.
        PictureMetadata received;
        received.exif = next(reply.exifBytes);
        received.xmp = next(reply.xmpBytes);
        received.fields = decodeMetadataFields(next(reply.fieldsBytes));
        if (metadata)
            *metadata = received;
    }
    // The received descriptor belongs to this process and is closed on every path.
    if (pixelsFd >= 0)
        close(pixelsFd);
    if (sound && !picture.isNull())
        return Outcome::Decoded;
    // A helper that has seen a file it could not decode is not trusted with the next one.
    retire(true);
    return Outcome::NotAPicture;
}

namespace {

// Compares device, inode, size, and modification and change times to the nanosecond. A file
// rewritten in place between sendAhead() and decode() changes its mtime or ctime and so fails the
// match.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Whether the picture in `reply` serves a request with `cover`: whole, or (asked for reduced)
// reduced no further than a draft made for `cover` would be, give or take the pixel the
// decoder may trim.
bool servesCover(const Reply& reply, QSize cover) {
    // Example: full size 6000 x 4000 and cover 1000 x 1000 give shown = min(1/6, 1/4) = 1/6. A
    // 1000 x 666 reply passes, since 667 >= 666.7, while 998 x 666 fails on width (999 < 1000).
    if (reply.width == reply.fullWidth && reply.height == reply.fullHeight)
        return true;
    if (cover.isEmpty())
        return false;
    const double shown = std::min(double(cover.width()) / reply.fullWidth,
                                  double(cover.height()) / reply.fullHeight);
    return reply.width + 1 >= shown * reply.fullWidth &&
           reply.height + 1 >= shown * reply.fullHeight;
}

} // namespace

// Only one request can be outstanding, so an earlier one is dropped with its helper. The file's
// stat is kept so that takeAhead() can tell whether decode() asks about the same unchanged file. A
// failed fstat or send retires the helper.
bool DecoderProcess::sendAhead(int fileFd, const QString& extension, qint64 pixelBudget,
                               QSize cover) {
    dropAhead();
    if (m_pid > 0 && hasExited())
        retire(false);
    if (m_abandoned || !start())
        return false;
    Ahead ahead;
    ahead.request = requestFor(extension, pixelBudget);
    ahead.request.coverWidth = qMax(0, cover.width());
    ahead.request.coverHeight = qMax(0, cover.height());
    if (fstat(fileFd, &ahead.file) != 0 ||
        !sendMessage(m_socket, &ahead.request, sizeof ahead.request, fileFd)) {
        retire(true);
        return false;
    }
    m_ahead = ahead;
    return true;
}

void DecoderProcess::dropAhead() {
    // With a request outstanding, the helper's pending answer would come before any other, so the
    // helper is killed.
    if (!m_ahead)
        return;
    m_ahead.reset();
    retire(true); // busy with a picture nobody wants any more
}

// m_ahead is cleared first, so the answer is taken at most once whatever happens. Cover sizes need
// not match: only whether both requests have one, after which servesCover() decides whether the
// draft is large enough.
DecoderProcess::Outcome DecoderProcess::takeAhead(const Request& request, int fileFd,
                                                  std::chrono::milliseconds timeLimit,
                                                  QImage& picture, Reply& reply,
                                                  PictureMetadata* metadata) {
    const Ahead ahead = *m_ahead;
    m_ahead.reset();
    struct stat file {};
    const bool asked =
        fstat(fileFd, &file) == 0 && sameFile(file, ahead.file) &&
        request.mode == ahead.request.mode && request.page == ahead.request.page &&
        request.pixelBudget == ahead.request.pixelBudget &&
        std::memcmp(request.extension, ahead.request.extension, sizeof request.extension) == 0 &&
        (request.coverWidth > 0) == (ahead.request.coverWidth > 0);
    // A helper retired meanwhile has lost the answer, and a mismatch kills the helper busy with
    // the unwanted picture.
    if (!asked || m_pid <= 0) {
        retire(true);
        return Outcome::Unavailable;
    }
    PictureMetadata received;
    const Outcome outcome =
        withHelper([&] { return receive(ahead.request, timeLimit, picture, reply, &received); });
    // Anything but a fitting picture: the caller asks again, so the error is the file's own.
    if (outcome != Outcome::Decoded ||
        !servesCover(reply, QSize(request.coverWidth, request.coverHeight))) {
        // The picture is cleared so that the caller's retry starts from a null image.
        picture = QImage();
        return Outcome::Unavailable;
    }
    if (metadata)
        *metadata = received;
    return outcome;
}

} // namespace quillane
