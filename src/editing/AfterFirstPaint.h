#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

class QWidget;

namespace quillane {

// Runs some work once, right after a widget's first paint: queued behind that paint, so that
// what was painted reaches the screen before the work starts. Start-up work that the first
// picture does not need waits here. A window that never paints (started minimised, or never
// mapped) must not keep that work back for ever: it then runs after `latest`.
class AfterFirstPaint : public QObject {
    Q_OBJECT
public:
    AfterFirstPaint(QWidget* widget, std::function<void()> work,
                    std::chrono::milliseconds latest = std::chrono::seconds(2));
    // The work has run (it runs once).
    bool done() const { return m_done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runOnce();

    QWidget* m_widget;
    std::function<void()> m_work;
    QTimer m_latest;
    bool m_queued = false;
    bool m_started = false;
    bool m_done = false;
};

} // namespace quillane
