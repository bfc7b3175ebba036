#include "editing/Adjustment.h"

#include "platform/core/FacilityError.h"
#include "platform/pixels/Adjustments.h"
#include "platform/pixels/Filters.h"
#include "platform/pixels/Rotation.h"
#include "platform/pixels/TargetImage.h"

namespace quillane {

namespace {

bool named(const TFilter& filter, const char* name) {
    return filter.rec().Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The part `region` of a premultiplied ARGB32 picture, sharing its pixels (read only); the
// picture must outlive it.
QImage partOf(const QImage& picture, QRect region) {
    return QImage(picture.constScanLine(region.y()) + qsizetype(region.x()) * 4, region.width(),
                  region.height(), picture.bytesPerLine(), picture.format());
}

} // namespace

Adjustment Adjustment::fromFilter(const TFilter& filter) {
    if (named(filter, "Contrast"))
        return {Kind::Contrast, filter.value(QStringLiteral("Contrast")),
                filter.value(QStringLiteral("Brightness"))};
    if (named(filter, "HueAdjust"))
        return {Kind::HueAdjust, filter.value(QStringLiteral("Hue")), 0};
    if (named(filter, "BoxBlur"))
        return {Kind::BoxBlur, filter.value(QStringLiteral("BlurAmount")), 0};
    throw FacilityError(QStringLiteral("Filter \"%1\" not found.").arg(filter.rec().Name));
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
        return;
    case Kind::HueAdjust:
        hueAdjustInto(input, m_first, target);
        return;
    case Kind::BoxBlur:
        boxBlurInto(input, m_first, target);
        return;
    case Kind::Rotation:
        rotatedInto(input, m_first, target);
        return;
    }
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
        return;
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
        return;
    }
    case Kind::Rotation:
        rotatedRegionInto(pixels, m_first, region, target);
        return;
    }
}

} // namespace quillane
