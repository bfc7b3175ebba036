#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace quillane {

// The geometry of a zoomed picture view, kept out of the widget so that it can be checked
// with plain numbers. A scale is screen pixels per picture pixel, in the view's own
// (device-independent) pixels; one picture pixel per device pixel is 1 / devicePixelRatio.
namespace ViewZoom {

constexpr double kMinimum = 1.0 / 64;
constexpr double kMaximum = 64;

double clamped(double scale);
// The next scale up or down: steps of a quarter of a doubling (2^0.25), landing on the powers
// of two on the way, so that 100 %, 200 %, 50 % are always reachable by steps.
double stepIn(double scale);
double stepOut(double scale);
// The scale that fits the whole picture inside the view, small pictures enlarged too.
double fitScale(QSize picture, QSize view);

// The size of what is scrolled: the picture at `scale`, or the view where that is larger.
QSize contentSize(QSize picture, double scale, QSize view);
// Where the picture lies in the content: centred where it is smaller than the view.
QRect pictureRect(QSize picture, double scale, QSize view);

// The scroll position after the picture, shown at `before` in the content (in whatever mode),
// is zoomed to `newScale`, that keeps the picture point under `anchor` (a point of the view,
// from its top left) where it is. The result is within the content's scroll range.
QPoint scrollKeeping(QPointF anchor, QPoint scroll, QSize picture, QRect before, double newScale,
                     QSize view);

} // namespace ViewZoom

} // namespace quillane
