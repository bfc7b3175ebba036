/*
 * Paints the hue slider: a six-pixel band across the middle of the style's groove filled with a
 * hue gradient, then only the style's handle on top.
 */
#include "editing/HueSlider.h"

#include <QPainter>
#include <QStyleOptionSlider>
#include <cmath>

namespace quillane {

void HueSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    QRect track =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    // Trims the groove to a band about six pixels high, centred vertically.
    track = track.adjusted(0, track.height() / 2 - 3, 0, -(track.height() / 2 - 3));
    // A value u turns every colour by u / 2 of a full turn.
    QLinearGradient strip(track.topLeft(), track.topRight());
    for (int i = 0; i <= 12; ++i) {
        const double t = i / 12.0;
        const double u = minimum() + t * (maximum() - minimum());
        // Adding 1.0 keeps the fmod argument positive for u down to -2: u = -1 gives hue 0.5.
        strip.setColorAt(t, QColor::fromHsvF(float(std::fmod(u / 2 + 1.0, 1.0)), 1.f, 1.f));
    }
    painter.fillRect(track, strip);
    // Only the handle is drawn, so the style's groove does not cover the strip.
    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

} // namespace quillane
