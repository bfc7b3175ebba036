/*
 * Calls the action once when any gesture is first seen, and forgets each gesture when it finishes
 * or is cancelled.
 */
#include "catalogue/GestureWatcher.h"

#include <QGestureEvent>

namespace quillane {

bool GestureWatcher::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::Gesture)
        return false;
    bool begun = false;
    for (QGesture* gesture : static_cast<QGestureEvent*>(event)->gestures()) {
        // A new gesture starts the action; later events of the same gesture are skipped.
        if (!m_running.contains(gesture)) {
            m_running.insert(gesture);
            begun = true;
        }
        if (gesture->state() == Qt::GestureFinished || gesture->state() == Qt::GestureCanceled)
            m_running.remove(gesture);
    }
    if (begun)
        m_action();
    // False lets the gesture event go on to the widget.
    return false;
}

} // namespace quillane
