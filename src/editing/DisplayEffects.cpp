#include "editing/DisplayEffects.h"

#include <algorithm>

namespace quillane {

void DisplayEffect::setEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

void CropEffect::setRect(QPoint leftTop, QPoint rightBottom) {
    m_leftTop = leftTop;
    m_rightBottom = rightBottom;
    notify();
}

std::optional<QRect> CropEffect::clipRect() const {
    // A rectangle with the right/bottom point left of or above the left/top one shows nothing.
    const int width = std::max(0, m_rightBottom.x() - m_leftTop.x());
    const int height = std::max(0, m_rightBottom.y() - m_leftTop.y());
    return QRect(m_leftTop, QSize(width, height));
}

} // namespace quillane
