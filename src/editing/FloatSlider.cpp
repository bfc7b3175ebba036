/*
 * Maps a float range onto integer slider positions 0 to kSteps. While m_settingPosition is set, a
 * value the program sets is kept exactly as given, not rounded back from the position; only
 * user-driven position changes are converted back to floats in onPositionChanged.
 */
#include "editing/FloatSlider.h"

#include <QFocusEvent>
#include <algorithm>
#include <cmath>

namespace quillane {

FloatSlider::FloatSlider(float minimum, float maximum, float value, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), m_minimum(minimum), m_maximum(maximum),
      m_value(std::clamp(value, minimum, maximum)) {
    QSlider::setRange(0, kSteps);
    // With kSteps = 100000, an arrow key moves 1000 positions (1% of the range) and page up or
    // down moves 10%.
    setSingleStep(kSteps / 100);
    setPageStep(kSteps / 10);
    setFocusPolicy(Qt::StrongFocus);
    m_settingPosition = true;
    QSlider::setValue(toPosition(m_value));
    m_settingPosition = false;
    connect(this, &QSlider::valueChanged, this, &FloatSlider::onPositionChanged);
}

int FloatSlider::toPosition(float value) const {
    // An empty or inverted range leaves the thumb at the start.
    if (m_maximum <= m_minimum)
        return 0;
    // For a range of -1 to 1 and a value of 0.25: 1.25 / 2 × 100000 = 62500.
    return int(std::lround(double(value - m_minimum) / double(m_maximum - m_minimum) * kSteps));
}

void FloatSlider::setValue(float value) {
    value = std::clamp(value, m_minimum, m_maximum);
    if (value == m_value)
        return;
    m_value = value;
    // QSlider::setValue emits valueChanged(int); the flag makes onPositionChanged ignore it, so
    // one exact valueChanged(float) is emitted below.
    m_settingPosition = true;
    QSlider::setValue(toPosition(value));
    m_settingPosition = false;
    emit valueChanged(m_value);
}

void FloatSlider::onPositionChanged(int position) {
    if (m_settingPosition)
        return;
    // Position 62500 on -1 to 1 gives -1 + 0.625 × 2 = 0.25.
    const float value =
        m_minimum + float(double(position) / kSteps * double(m_maximum - m_minimum));
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(m_value);
}

void FloatSlider::focusOutEvent(QFocusEvent* event) {
    QSlider::focusOutEvent(event);
    // Switching to another program or opening a pop-up takes the focus only for a while: the
    // slider gets it back, and committing then would apply the adjustment twice.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    // Any other reason, such as Tab or a click on another control, commits.
    emit exited();
}

} // namespace quillane
