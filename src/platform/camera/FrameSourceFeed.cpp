/*
 * Adapts a FrameSource to the CameraFeed interface. Each arriving frame is kept in m_latest only
 * while the handler runs, so latestFrameInto() gives a picture only when it is called from inside
 * that handler.
 */
#include "platform/camera/FrameSourceFeed.h"

#include "platform/camera/FrameConversion.h"

namespace quillane {

FrameSourceFeed::FrameSourceFeed(std::unique_ptr<FrameSource> source)
    : m_source(std::move(source)) {
    QObject::connect(m_source.get(), &FrameSource::frameArrived, m_source.get(),
                     [this](const QVideoFrame& frame) {
                         m_latest = frame;
                         if (m_handler)
                             m_handler();
                         m_latest = QVideoFrame(); // let the device have its buffer back
                     });
}

FrameSourceFeed::~FrameSourceFeed() {
    m_source->stop();
}

void FrameSourceFeed::stop() {
    m_source->stop();
    m_latest = QVideoFrame();
}

bool FrameSourceFeed::latestFrameInto(QImage& bitmap) {
    if (!m_latest.isValid())
        return false;
    QImage& buffer = m_buffers.acquire(m_latest.size());
    if (!convertFrameInto(m_latest, buffer))
        return false;
    // bitmap shares the pool buffer's data. While the caller keeps it, a later conversion cannot
    // reuse that buffer in place.
    bitmap = buffer;
    return true;
}

} // namespace quillane
