#pragma once

#include <QImage>

namespace quillane {

// The adjustments behind the filters, as pure functions of (picture, settings). Each writes a
// premultiplied ARGB32 picture of the source's size into target, reusing target's buffer when
// no other QImage shares it and it already has that size and format (see ImageBufferPool). An
// empty source gives an empty target. Colours are handled on the 0..1 scale of the stored
// 8-bit channels and every result is rounded to the nearest step and kept within 0..1.

// c := (c / alpha - 0.5) * max(contrast, 0) + 0.5 + brightness on each colour channel, then
// multiplied by alpha again. Alpha is kept; a fully transparent pixel stays (0, 0, 0, 0).
void contrastInto(const QImage& source, float contrast, float brightness, QImage& target);

// A cross of 16 samples: the pixel itself 4 times, and the points 1, 2 and 3 steps left,
// right, up and down, where a step is amount / 500 of the picture's width (across) or height
// (down). Points between pixels are interpolated linearly between the two neighbours; points
// beyond an edge take the nearest edge pixel. Whole premultiplied pixels are averaged, alpha
// included, so that soft edges stay valid premultiplied colour.
void boxBlurInto(const QImage& source, float amount, QImage& target);

// The same cross with its steps given in pixels, across and down: a part of a picture, or a
// smaller copy of it, blurred as the whole picture would be.
void boxBlurStepsInto(const QImage& source, double stepAcross, double stepDown, QImage& target);
// How many pixels beyond a pixel the cross reaches with this step.
int boxBlurReach(double step);

// Turns the hue of the stored colour by hue / 2 of a full turn (hue in -1..1), keeping the
// largest and smallest channel of every pixel, so brightness, saturation and alpha stay.
void hueAdjustInto(const QImage& source, float hue, QImage& target);

} // namespace quillane
