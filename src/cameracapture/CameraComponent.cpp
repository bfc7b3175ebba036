/*
 * Wraps a replaceable camera feed. Switching on loads the system feed on first use, and each feed
 * frame is re-announced as SampleBufferReady. Destroying the component, or replacing the feed,
 * stops the current feed.
 */
#include "cameracapture/CameraComponent.h"

namespace quillane {

CameraComponent::CameraComponent(QObject* parent) : QObject(parent) {}

CameraComponent::~CameraComponent() {
    if (m_feed)
        m_feed->stop();
}

void CameraComponent::setFeed(std::unique_ptr<CameraFeed> feed) {
    // Read before the old feed stops, so a replacement resumes capture when the old feed was
    // running.
    const bool active = Active();
    if (m_feed)
        m_feed->stop();
    m_feed = std::move(feed);
    if (!m_feed)
        return;
    m_feed->onFrame([this] { emit SampleBufferReady(); });
    if (active)
        m_feed->start();
}

void CameraComponent::setActive(bool active) {
    if (active && !m_feed)
        setFeed(loadSystemCameraFeed());
    if (!m_feed)
        return; // no camera module: nothing starts, as without a camera
    if (active)
        m_feed->start();
    else
        m_feed->stop();
}

bool CameraComponent::SampleBufferToBitmap(QImage& bitmap) {
    return m_feed && m_feed->latestFrameInto(bitmap);
}

} // namespace quillane
