#pragma once

#include "platform/pictureio/DecoderProcess.h"
#include "platform/pictureio/PictureFormats.h"

#include <QString>
#include <chrono>
#include <memory>

namespace quillane {

// The frames of one animated picture file, decoded one at a time in a decoder helper of their
// own that keeps the file open and its place in it: playing costs one frame's decode a frame,
// and no frame is held but the one handed out. Synchronous; use from one thread, except
// abandon(). The helper ends with the stream.
class AnimationStream {
public:
    using Frame = DecoderProcess::Frame;

    explicit AnimationStream(qint64 pixelBudget = kDefaultPixelBudget);
    ~AnimationStream();
    AnimationStream(const AnimationStream&) = delete;
    AnimationStream& operator=(const AnimationStream&) = delete;

    // The first frame of the animation in `path`; throws FacilityError (the load error).
    Frame open(const QString& path);
    // The next frame (after the last, the first again); throws FacilityError.
    Frame next();
    // From any thread: the decode under way, and every later one, fails at once.
    void abandon();

    // The helper's process id, 0 when there is none (for tests).
    qint64 helperProcessId() const;

    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }

private:
    Frame decode(int fd);

    qint64 m_pixelBudget;
    std::chrono::milliseconds m_timeLimit{20000};
    std::unique_ptr<DecoderProcess> m_decoder;
    QString m_path;
    QString m_extension;
};

} // namespace quillane
