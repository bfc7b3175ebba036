#pragma once

#include <QObject>
#include <QRect>
#include <functional>
#include <optional>

class QWidget;

namespace quillane {

// A top-level window's outer placement, frame included. A window manager frames the window
// only after it is mapped, and before that its frame (and so its outer size) is unknown: the
// stored placement is applied once more when the frame is known, or the outer size would
// grow by the frame at every start. The resize rule, which works on the outer size, runs
// again whenever that size changes without a resize of the window itself.
class FramePlacement : public QObject {
public:
    FramePlacement(QWidget* window, std::function<void()> outerResized);

    // As the window system has it now.
    QRect outerGeometry() const;
    void place(const QRect& outer);
    // The window was first shown: its frame will follow.
    void shown();
    // The window closes: no placement is applied any more.
    void forget() { m_pending.reset(); }
    // The resize rule ran for this outer size.
    void resizedFor(QSize outer) { m_resizedFor = outer; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(const QRect& outer);
    void follow();

    QWidget* m_window;
    std::function<void()> m_outerResized;
    std::optional<QRect> m_pending;
    QSize m_resizedFor;
};

} // namespace quillane
