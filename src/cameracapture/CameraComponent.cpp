#include "cameracapture/CameraComponent.h"

#include "platform/camera/FrameConversion.h"
#include "platform/camera/SystemCameraSource.h"

namespace quillane {

CameraComponent::CameraComponent(QObject* parent) : QObject(parent) {
    setSource(std::make_unique<SystemCameraSource>());
}

CameraComponent::~CameraComponent() {
    m_source->stop();
}

void CameraComponent::setSource(std::unique_ptr<FrameSource> source) {
    const bool active = m_source && m_source->isActive();
    if (m_source)
        m_source->stop();
    m_latest = QVideoFrame();
    m_source = std::move(source);
    connect(m_source.get(), &FrameSource::frameArrived, this, &CameraComponent::frameArrived);
    if (active)
        m_source->start();
}

void CameraComponent::setActive(bool active) {
    if (active) {
        m_source->start();
    } else {
        m_source->stop();
        m_latest = QVideoFrame(); // let the device have its buffer back
    }
}

void CameraComponent::frameArrived(const QVideoFrame& frame) {
    m_latest = frame;
    emit SampleBufferReady();
    m_latest = QVideoFrame();
}

bool CameraComponent::SampleBufferToBitmap(QImage& bitmap) {
    if (!m_latest.isValid())
        return false;
    QImage& buffer = m_buffers.acquire(m_latest.size());
    if (!convertFrameInto(m_latest, buffer))
        return false;
    bitmap = buffer;
    return true;
}

} // namespace quillane
