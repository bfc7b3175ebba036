#include "app/FramePlacement.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace quillane {

FramePlacement::FramePlacement(QWidget* window, std::function<void()> outerResized)
    : m_window(window), m_outerResized(std::move(outerResized)) {
    window->installEventFilter(this);
}

// QWidget keeps the frame it saw last and can miss one that arrived after the window was
// mapped; the platform window always knows the frame of now.
QRect FramePlacement::outerGeometry() const {
    if (const QWindow* window = m_window->windowHandle())
        return window->frameGeometry();
    return m_window->frameGeometry();
}

void FramePlacement::place(const QRect& outer) {
    m_pending = outer;
    apply(outer);
}

// Left, top, outer height, outer width; the frame is whatever the window system adds, as far
// as it is known yet. The client rectangle is set directly: QWidget's own idea of the frame
// can be stale, and a move to where it believes the window already is would be skipped.
void FramePlacement::apply(const QRect& outer) {
    const QWindow* window = m_window->windowHandle();
    const QMargins frame = window ? window->frameMargins() : QMargins();
    m_window->setGeometry(outer.marginsRemoved(frame));
}

// The frame is known by the time the window is first exposed (it is framed before it is
// mapped), but no move or resize tells the widget about it.
void FramePlacement::shown() {
    if (QWindow* window = m_window->windowHandle())
        window->installEventFilter(this);
}

bool FramePlacement::eventFilter(QObject* watched, QEvent* event) {
    const bool exposed = watched == m_window->windowHandle() && event->type() == QEvent::Expose;
    const bool moved = watched == m_window && event->type() == QEvent::Move;
    if (exposed || moved)
        follow();
    return QObject::eventFilter(watched, event);
}

void FramePlacement::follow() {
    const bool framed = outerGeometry() != m_window->geometry();
    if (framed && m_pending) {
        const QRect outer = *m_pending;
        m_pending.reset();
        if (outerGeometry() != outer)
            apply(outer);
    }
    if (outerGeometry().size() != m_resizedFor)
        m_outerResized();
}

} // namespace quillane
