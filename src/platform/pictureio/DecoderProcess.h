#pragma once

#include "platform/pictureio/DecoderProtocol.h"
#include "platform/pictureio/PictureMetadata.h"

#include <QImage>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace quillane {

// One decoder helper process (quillane-decoder) kept waiting for a request, so that decoding
// a picture does not wait for a process to start. A helper that crashed, hung, failed a decode
// or died while waiting is ended and replaced by a fresh one. Synchronous; one thread only.
class DecoderProcess {
public:
    enum class Outcome {
        Decoded,     // the picture came back
        NotAPicture, // the helper could not decode the file
        Crashed,     // the helper died while decoding
        TimedOut,    // the helper was killed at the time limit
        Unavailable, // no helper could be started
        Vanished,    // (internal) the helper was killed from outside before it answered
    };

    // `program` is the helper's path; `memoryCap` its address-space limit in bytes. `forked`:
    // the first helper is a copy of this process rather than a new program when this process
    // has a single thread (before the application starts): with nothing to load, it is ready
    // at once. Later helpers are new programs.
    DecoderProcess(QString program, qint64 memoryCap, bool forked = false);
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    // Decodes the open regular file `fileFd` with the decoder of `extension`. With a `cover`
    // box, a picture that can be reduced cheaply comes back reduced to about that box
    // (decodePictureReduced); `fullSize`, when given, is set to the whole picture's size.
    // With Decoded, `metadata` (when given) gets what the helper read of the file's metadata,
    // its pages and frames counted. `page` picks the picture of a file of several (a TIFF).
    Outcome decode(int fileFd, const QString& extension, qint64 pixelBudget,
                   std::chrono::milliseconds timeLimit, QImage& picture, QSize cover = {},
                   QSize* fullSize = nullptr, PictureMetadata* metadata = nullptr, int page = 0);

    // Sends the request that decode() would send for the open regular file `fileFd` and
    // returns at once: a later decode() of the same unchanged file with the same extension,
    // budget and page takes its answer when the draft covers that call's `cover`, so the
    // decoding overlaps whatever the caller does meanwhile. Any other call first ends the
    // helper, which is still busy with it. False when no helper could be asked.
    bool sendAhead(int fileFd, const QString& extension, qint64 pixelBudget, QSize cover);

    // One frame of an animation.
    struct Frame {
        QImage picture;
        int index = 0;      // counted from 0; after the last frame the first comes again
        int delay = 0;      // ms, as the file says
        int frameCount = 1; // of the animation
        int plays = 0;      // how often it plays; 0: for ever
    };
    // The first frame of the animation in `fileFd` (the helper keeps the file open and its
    // place in it), or with -1 the next frame of the animation opened last. A failure ends
    // the helper, and with it the animation.
    Outcome decodeFrame(int fileFd, const QString& extension, qint64 pixelBudget,
                        std::chrono::milliseconds timeLimit, Frame& frame);

    // May be called from any thread: ends the decode under way (its helper is killed) and
    // makes every later one fail at once, for a decoder that is no longer wanted.
    void abandon();

    // The waiting helper's process id, 0 when there is none.
    pid_t processId() const { return m_pid > 0 ? m_pid : 0; }
    int helpersStarted() const { return m_started; }

private:
    bool start();
    bool startForked();
    // Takes the helper `pid`, started with the other end of `socket`, as the waiting one.
    void adopt(pid_t pid, int socket);
    bool hasExited() const;
    // Ends the helper (if it still runs) and collects it; answers its wait status, -1 when
    // unknown.
    int retire(bool kill);
    // Runs `exchange` with the waiting helper, marked busy for abandon().
    Outcome withHelper(const std::function<Outcome()>& exchange);
    Outcome exchange(const decoderprotocol::Request& request, int fileFd,
                     std::chrono::milliseconds timeLimit, QImage& picture,
                     decoderprotocol::Reply& reply, PictureMetadata* metadata);
    // The answer to `request`, already sent.
    Outcome receive(const decoderprotocol::Request& request, std::chrono::milliseconds timeLimit,
                    QImage& picture, decoderprotocol::Reply& reply, PictureMetadata* metadata);
    // Takes the answer of the request sent ahead when it answers `request` for `fileFd`;
    // otherwise ends the helper busy with it.
    Outcome takeAhead(const decoderprotocol::Request& request, int fileFd,
                      std::chrono::milliseconds timeLimit, QImage& picture,
                      decoderprotocol::Reply& reply, PictureMetadata* metadata);
    void dropAhead();
    // The helper's answer when it died or was killed: Vanished when killed from outside.
    Outcome lost(bool kill);

    struct Ahead {
        decoderprotocol::Request request;
        struct stat file {};
    };
    std::optional<Ahead> m_ahead;

    std::mutex m_busyMutex;
    pid_t m_busyPid = -1; // the helper while it decodes (not yet collected)
    std::atomic<bool> m_abandoned{false};
    QString m_program;
    qint64 m_memoryCap;
    pid_t m_pid = -1;
    int m_socket = -1;
    int m_pidfd = -1;
    int m_started = 0;
    bool m_warnedUnavailable = false;
};

} // namespace quillane
