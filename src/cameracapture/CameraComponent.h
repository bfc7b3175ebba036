#pragma once

#include "platform/camera/FrameSource.h"
#include "platform/pixels/ImageBufferPool.h"

#include <QImage>
#include <QObject>
#include <QVideoFrame>
#include <memory>

namespace quillane {

// The camera capture component: captures from a frame source (the system's default camera
// unless another is given) while active, and announces each new frame on the user-interface
// thread. It starts inactive; destroying it stops its device.
class CameraComponent : public QObject {
    Q_OBJECT
public:
    explicit CameraComponent(QObject* parent = nullptr);
    ~CameraComponent() override;

    // Replaces the source (tests feed frames through one); the old one is stopped first and
    // the new one takes over the active state.
    void setSource(std::unique_ptr<FrameSource> source);
    FrameSource& source() const { return *m_source; }

    bool Active() const { return m_source->isActive(); }
    void setActive(bool active);

    // Copies the latest frame into bitmap, which takes the frame's width and height. The
    // pixels go into one of a few reused buffers, so a steady stream of frames allocates
    // nothing. Returns false, leaving bitmap as it is, when there is no frame or it cannot
    // be read.
    bool SampleBufferToBitmap(QImage& bitmap);

signals:
    // A new frame is ready; only while active, always on the user-interface thread.
    void SampleBufferReady();

private:
    void frameArrived(const QVideoFrame& frame);

    std::unique_ptr<FrameSource> m_source;
    QVideoFrame m_latest;
    ImageBufferPool m_buffers;
};

} // namespace quillane
