#pragma once

#include <QObject>
#include <QSet>
#include <functional>

class QGesture;

namespace quillane {

// Runs an action once per touch gesture on the watched widget: at a gesture's first event,
// whatever kind it is. The events go on to the widget (a pan still scrolls).
class GestureWatcher : public QObject {
public:
    GestureWatcher(std::function<void()> action, QObject* parent)
        : QObject(parent), m_action(std::move(action)) {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_action;
    QSet<QGesture*> m_running;
};

} // namespace quillane
