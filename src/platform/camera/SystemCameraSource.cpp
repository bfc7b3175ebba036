#include "platform/camera/SystemCameraSource.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>

namespace quillane {

SystemCameraSource::SystemCameraSource(QObject* parent) : FrameSource(parent) {}

SystemCameraSource::SystemCameraSource(const QCameraDevice& device, QObject* parent)
    : FrameSource(parent), m_device(device) {}

SystemCameraSource::~SystemCameraSource() {
    releaseDevice();
}

void SystemCameraSource::startCapture() {
    const QCameraDevice device = m_device.value_or(QMediaDevices::defaultVideoInput());
    if (device.isNull() && !m_device)
        return; // no camera: nothing starts, nothing is said
    m_sink = std::make_unique<QVideoSink>();
    m_camera = std::make_unique<QCamera>(device);
    m_session = std::make_unique<QMediaCaptureSession>();
    // The sink may call from the pipeline's own thread; offer() brings the frame over.
    connect(
        m_sink.get(), &QVideoSink::videoFrameChanged, this,
        [this](const QVideoFrame& frame) { offer(frame); }, Qt::DirectConnection);
    // A camera that cannot be opened or fails later is let go at once, silently; the next
    // switch on tries again.
    connect(
        m_camera.get(), &QCamera::errorOccurred, this,
        [this](QCamera::Error error) {
            if (error != QCamera::NoError)
                releaseDevice();
        },
        Qt::QueuedConnection);
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_sink.get());
    m_camera->start();
}

void SystemCameraSource::stopCapture() {
    releaseDevice();
}

void SystemCameraSource::releaseDevice() {
    if (m_sink)
        m_sink->disconnect(this);
    // The sink leaves the pipeline first. Stopping the camera or removing it while the sink
    // still waits for its first frame deadlocks GStreamer now and then (the pipeline's thread
    // holds the stream lock that the state change needs); without the sink nothing waits.
    if (m_session)
        m_session->setVideoSink(nullptr);
    m_session.reset();
    m_camera.reset();
    m_sink.reset();
}

} // namespace quillane
