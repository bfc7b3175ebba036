/*
 * A bar that turns a drag into a new size for the integer it was given, never below the minimum.
 * Each move is measured from where the press happened, and each move emits moved so the owner can
 * lay out again.
 */
#include "platform/style/SplitterBar.h"

#include <QMouseEvent>
#include <algorithm>

namespace quillane {

SplitterBar::SplitterBar(Qt::Orientation orientation, int sign, int* regionSize, int minimum,
                         QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_sign(sign), m_regionSize(regionSize),
      m_minimum(minimum) {
    setCursor(orientation == Qt::Vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
}

void SplitterBar::mousePressEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    m_pressPosition = m_orientation == Qt::Vertical ? global.y() : global.x();
    // The press records the global coordinate and the size at that moment, so moves never add up
    // rounding from earlier steps.
    m_pressSize = *m_regionSize;
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint global = event->globalPosition().toPoint();
    const int position = m_orientation == Qt::Vertical ? global.y() : global.x();
    *m_regionSize = std::max(m_minimum, m_pressSize + m_sign * (position - m_pressPosition));
    emit moved();
}

} // namespace quillane
