#include "platform/camera/FrameSource.h"

#include <QMutexLocker>

namespace quillane {

FrameSource::FrameSource(QObject* parent) : QObject(parent) {}

FrameSource::~FrameSource() = default;

void FrameSource::start() {
    if (m_active.exchange(true))
        return;
    startCapture();
}

void FrameSource::stop() {
    if (!m_active.exchange(false))
        return;
    stopCapture();
    QMutexLocker lock(&m_mutex);
    m_waiting = QVideoFrame();
    m_hasWaiting = false;
}

int FrameSource::droppedFrames() const {
    QMutexLocker lock(&m_mutex);
    return m_dropped;
}

void FrameSource::offer(const QVideoFrame& frame) {
    if (!m_active.load())
        return; // a sink may go on delivering for a moment after a stop
    {
        QMutexLocker lock(&m_mutex);
        if (m_hasWaiting) {
            ++m_dropped;
            return;
        }
        m_waiting = frame;
        m_hasWaiting = true;
    }
    QMetaObject::invokeMethod(this, &FrameSource::deliver, Qt::QueuedConnection);
}

void FrameSource::deliver() {
    // A handler that runs an event loop of its own (a message box) must not be entered again
    // by the next frame: that frame waits until the handler has returned.
    if (m_delivering) {
        m_deliverAgain = true;
        return;
    }
    QVideoFrame frame;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_hasWaiting)
            return;
        frame = std::move(m_waiting);
        m_waiting = QVideoFrame();
        m_hasWaiting = false;
    }
    if (!m_active.load())
        return;
    m_delivering = true;
    struct Done {
        FrameSource* source;
        ~Done() {
            source->m_delivering = false;
            if (std::exchange(source->m_deliverAgain, false))
                QMetaObject::invokeMethod(source, &FrameSource::deliver, Qt::QueuedConnection);
        }
    } done{this};
    emit frameArrived(frame);
}

} // namespace quillane
