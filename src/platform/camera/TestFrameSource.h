#pragma once

#include "platform/camera/FrameSource.h"

#include <QImage>

namespace quillane {

// A frame source that the tests and the benchmark feed by hand. feed() may be called from
// any thread, as a camera's own thread would deliver; frames fed while the source is off are
// ignored, as a real device's late frames are.
class TestFrameSource : public FrameSource {
    Q_OBJECT
public:
    using FrameSource::FrameSource;

    void feed(const QVideoFrame& frame) { offer(frame); }

    int startCount() const { return m_starts; }
    int stopCount() const { return m_stops; }

protected:
    void startCapture() override { ++m_starts; }
    void stopCapture() override { ++m_stops; }

private:
    int m_starts = 0;
    int m_stops = 0;
};

// A video frame of the picture's size in one of the camera formats NV12, NV21, YUYV, UYVY,
// YUV420P and YV12: the picture's colours as BT.601 video-range Y'CbCr, rounded to the
// nearest step, chroma averaged over each block that shares it. The picture's width and
// height must be even.
QVideoFrame encodeVideoFrame(const QImage& picture, QVideoFrameFormat::PixelFormat format);

} // namespace quillane
