#pragma once

#include "platform/camera/FrameSource.h"

#include <QCameraDevice>
#include <memory>
#include <optional>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

namespace quillane {

// Frames from the system's default video input through Qt Multimedia. The device is opened
// when capture is switched on and released entirely when it is switched off (or fails), so
// that nothing keeps running between captures. Without a camera, or with one that cannot be
// opened or is busy, capture starts nothing and reports nothing.
class SystemCameraSource : public FrameSource {
    Q_OBJECT
public:
    explicit SystemCameraSource(QObject* parent = nullptr);
    // Captures from the given device instead, even one that does not exist or is no camera
    // (tests use this to reach the failure paths on machines without a camera).
    explicit SystemCameraSource(const QCameraDevice& device, QObject* parent = nullptr);
    ~SystemCameraSource() override;

    // Whether a device is open now (false with no camera, or after it failed).
    bool hasDevice() const { return m_camera != nullptr; }

protected:
    void startCapture() override;
    void stopCapture() override;

private:
    void releaseDevice();

    std::optional<QCameraDevice> m_device; // none: the system's default at each start
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_sink;
};

} // namespace quillane
