/*
 * Watches the widget's paint events to queue the work once, and arms a single-shot fallback timer;
 * whichever fires first runs the work.
 */
#include "editing/AfterFirstPaint.h"

#include <QEvent>
#include <QWidget>

namespace quillane {

AfterFirstPaint::AfterFirstPaint(QWidget* widget, std::function<void()> work,
                                 std::chrono::milliseconds latest)
    : QObject(widget), m_widget(widget), m_work(std::move(work)) {
    widget->installEventFilter(this);
    m_latest.setSingleShot(true);
    connect(&m_latest, &QTimer::timeout, this, &AfterFirstPaint::runOnce);
    m_latest.start(latest);
}

bool AfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widget && event->type() == QEvent::Paint && !m_queued) {
        m_queued = true;
        // Queued: the rest of this paint, and the flush to the screen, come first.
        QMetaObject::invokeMethod(this, &AfterFirstPaint::runOnce, Qt::QueuedConnection);
    }
    return false;
}

void AfterFirstPaint::runOnce() {
    // The queued call and the timer can both arrive; m_started is set before the work, so only the
    // first runs it, and m_done is set only if the work returns.
    if (m_started)
        return;
    m_started = true;
    m_latest.stop();
    m_widget->removeEventFilter(this);
    m_work();
    m_done = true;
}

} // namespace quillane
