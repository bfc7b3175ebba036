#pragma once

#include <QWidget>

namespace quillane {

// A splitter between docked regions: dragging it changes the size of the region it follows
// (never below its minimum), and the window lays itself out again.
class SplitterBar : public QWidget {
    Q_OBJECT
public:
    // `orientation` Vertical: a horizontal bar that resizes heights (vertical-resize cursor).
    // `sign` is +1 when dragging down/right grows the region, -1 when it shrinks it.
    SplitterBar(Qt::Orientation orientation, int sign, int* regionSize, int minimum,
                QWidget* parent);

signals:
    void moved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Qt::Orientation m_orientation;
    int m_sign;
    int* m_regionSize;
    int m_minimum;
    int m_pressPosition = 0;
    int m_pressSize = 0;
};

} // namespace quillane
