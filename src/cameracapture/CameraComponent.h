#pragma once

#include "platform/camera/CameraFeed.h"

#include <QImage>
#include <QObject>
#include <memory>

namespace quillane {

// The camera capture component: captures from a camera feed (the system's default camera
// unless another is given) while active, and announces each new frame on the user-interface
// thread. It starts inactive; destroying it stops its device. The system camera's feed, and
// with it the camera module, is loaded at the first switch on.
class CameraComponent : public QObject {
    Q_OBJECT
public:
    explicit CameraComponent(QObject* parent = nullptr);
    ~CameraComponent() override;

    // Replaces the feed (tests feed frames through one); the old one is stopped first and
    // the new one takes over the active state.
    void setFeed(std::unique_ptr<CameraFeed> feed);

    bool Active() const { return m_feed && m_feed->isActive(); }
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
    std::unique_ptr<CameraFeed> m_feed;
};

} // namespace quillane
