/*
 * Computes the geometry of a zoomed picture view with plain numbers: scales lie on a base-2
 * logarithmic grid of four steps per doubling and stay within kMinimum..kMaximum, and the content
 * size, the picture's place in it and the scroll position all follow from picture size, scale and
 * view size. scrollKeeping maps the anchor through the old placement and the new one from
 * pictureRect.
 */
#include "editing/ViewZoom.h"

#include <algorithm>
#include <cmath>

namespace quillane::ViewZoom {

namespace {

constexpr double kStepsPerDoubling = 4;

// Which step a scale is on (possibly between two), counted from 100 %.
double stepOf(double scale) {
    // Scale 2 is step 4, 0.5 is step -4, 1 is step 0.
    return std::log2(scale) * kStepsPerDoubling;
}

double scaleOf(double step) {
    return std::exp2(step / kStepsPerDoubling);
}

} // namespace

double clamped(double scale) {
    // NaN, infinities, zero and negatives fall back to 100 % rather than to a bound.
    if (!std::isfinite(scale) || scale <= 0)
        return 1;
    return std::clamp(scale, kMinimum, kMaximum);
}

// Fitted 1.3 is step 1.51, floor 1, next step 2, giving 1.414; the 1e-6 keeps a whole step that
// rounded to just below itself from dropping one.
double stepIn(double scale) {
    // A scale between two steps (a fitted one) goes to the next step up, not a whole one past.
    return clamped(scaleOf(std::floor(stepOf(clamped(scale)) + 1e-6) + 1));
}

double stepOut(double scale) {
    // 1.3 gives ceil 2, minus 1, so 1.189; exactly 2 is step 4, giving 1.682.
    return clamped(scaleOf(std::ceil(stepOf(clamped(scale)) - 1e-6) - 1));
}

double fitScale(QSize picture, QSize view) {
    if (picture.isEmpty() || view.isEmpty())
        return 1;
    return clamped(
        std::min(double(view.width()) / picture.width(), double(view.height()) / picture.height()));
}

QSize contentSize(QSize picture, double scale, QSize view) {
    const QSize shown(std::max(1, int(std::lround(picture.width() * scale))),
                      std::max(1, int(std::lround(picture.height() * scale))));
    // Picture 400 x 300 at 0.5 is 200 x 150; in an 800 x 600 view the content is 800 x 600.
    return picture.isEmpty() ? view : shown.expandedTo(view);
}

QRect pictureRect(QSize picture, double scale, QSize view) {
    if (picture.isEmpty())
        return {};
    const QSize shown(std::max(1, int(std::lround(picture.width() * scale))),
                      std::max(1, int(std::lround(picture.height() * scale))));
    const QSize content = shown.expandedTo(view);
    // Same example: the picture lies at (300, 225).
    return QRect(
        QPoint((content.width() - shown.width()) / 2, (content.height() - shown.height()) / 2),
        shown);
}

QPoint scrollKeeping(QPointF anchor, QPoint scroll, QSize picture, QRect before, double newScale,
                     QSize view) {
    if (picture.isEmpty() || before.isEmpty())
        return {};
    const QRect after = pictureRect(picture, newScale, view);
    // The picture point under the anchor, in picture pixels, kept inside the picture.
    const QPointF content = QPointF(scroll) + anchor;
    // The content point is mapped through the old placement into picture pixels.
    const QPointF point((content.x() - before.x()) * picture.width() / before.width(),
                        (content.y() - before.y()) * picture.height() / before.height());
    const QPointF kept(std::clamp(point.x(), 0.0, double(picture.width())),
                       std::clamp(point.y(), 0.0, double(picture.height())));
    const QSize range = contentSize(picture, newScale, view) - view;
    // That picture point at the new scale, minus the anchor, is the scroll that leaves it under
    // the anchor.
    const int x = int(std::lround(after.x() + kept.x() * newScale - anchor.x()));
    const int y = int(std::lround(after.y() + kept.y() * newScale - anchor.y()));
    return {std::clamp(x, 0, std::max(0, range.width())),
            std::clamp(y, 0, std::max(0, range.height()))};
}

} // namespace quillane::ViewZoom
