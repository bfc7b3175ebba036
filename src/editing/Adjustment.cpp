#include "editing/Adjustment.h"

#include "platform/pixels/Adjustments.h"
#include "platform/pixels/Rotation.h"
#include "platform/pixels/TargetImage.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

// A slider's value within the range its adjustment takes; NaN gives the default.
float within(float value, float minimum, float maximum, float fallback) {
    return std::isnan(value) ? fallback : std::clamp(value, minimum, maximum);
}

// A result holds the input's values, adjusted: in the input's colour space.
void keepColourSpace(const QImage& input, QImage& target) {
    if (!target.isNull() && target.colorSpace() != input.colorSpace())
        target.setColorSpace(input.colorSpace());
}

// The part `region` of a premultiplied ARGB32 picture, sharing its pixels (read only); the
// picture must outlive it.
QImage partOf(const QImage& picture, QRect region) {
    QImage part(picture.constScanLine(region.y()) + qsizetype(region.x()) * 4, region.width(),
                region.height(), picture.bytesPerLine(), picture.format());
    part.setColorSpace(picture.colorSpace()); // read-only pixels: tagging copies nothing
    return part;
}

} // namespace

Adjustment Adjustment::forSlider(SliderKind kind, float value) {
    switch (kind) {
    case SliderKind::Contrast:
        return contrast(within(value, 0, 2, 1.5f), 0);
    case SliderKind::Brightness:
        return contrast(1.5f, within(value, -1, 1, 0));
    case SliderKind::Hue:
        return {Kind::HueAdjust, within(value, -1, 1, 0), 0};
    case SliderKind::Blur:
        return {Kind::BoxBlur, within(value, 0.01f, 10, 1), 0};
    case SliderKind::Rotation:
        break;
    }
    return rotation(value);
}

Adjustment Adjustment::contrast(float contrast, float brightness) {
    return {Kind::Contrast, contrast, brightness};
}

Adjustment Adjustment::rotation(float degrees) {
    return {Kind::Rotation, degrees, 0};
}

QSize Adjustment::resultSize(QSize input) const {
    return m_kind == Kind::Rotation ? rotatedSize(input, m_first) : input;
}

void Adjustment::applyInto(const QImage& input, QImage& target) const {
    switch (m_kind) {
    case Kind::Contrast:
        contrastInto(input, m_first, m_second, target);
        break;
    case Kind::HueAdjust:
        hueAdjustInto(input, m_first, target);
        break;
    case Kind::BoxBlur:
        boxBlurInto(input, m_first, target);
        break;
    case Kind::Rotation:
        rotatedInto(input, m_first, target);
        break;
    }
    keepColourSpace(input, target);
}

void Adjustment::reducedInto(const QImage& copy, QSize original, QImage& target) const {
    if (m_kind != Kind::BoxBlur || original.isEmpty()) {
        applyInto(copy, target); // per pixel, or an angle: nothing to scale
        return;
    }
    // A step is amount / 500 of the original's side, in original pixels; on the copy it is
    // as many copy pixels as that many original pixels cover.
    const double across = double(m_first) * original.width() / 500.0;
    const double down = double(m_first) * original.height() / 500.0;
    boxBlurStepsInto(copy, across * copy.width() / original.width(),
                     down * copy.height() / original.height(), target);
    keepColourSpace(copy, target);
}

void Adjustment::regionInto(const QImage& input, QRect region, QImage& target) const {
    const QImage pixels = sourcePixels(input);
    region &= QRect(QPoint(0, 0), resultSize(pixels.size()));
    if (region.isEmpty()) {
        target = QImage();
        return;
    }
    switch (m_kind) {
    case Kind::Contrast:
    case Kind::HueAdjust:
        applyInto(partOf(pixels, region), target);
        break;
    case Kind::BoxBlur: {
        // The cross reaches a few steps around each pixel: blur the region with that margin
        // (the picture's own edges where the margin would leave it), then keep the region.
        const double across = double(m_first) * pixels.width() / 500.0;
        const double down = double(m_first) * pixels.height() / 500.0;
        const int marginX = boxBlurReach(across), marginY = boxBlurReach(down);
        const QRect around = region.adjusted(-marginX, -marginY, marginX, marginY) & pixels.rect();
        QImage blurred;
        boxBlurStepsInto(partOf(pixels, around), across, down, blurred);
        target = blurred.copy(region.translated(-around.topLeft()));
        break;
    }
    case Kind::Rotation:
        rotatedRegionInto(pixels, m_first, region, target);
        break;
    }
    keepColourSpace(input, target);
}

} // namespace quillane
