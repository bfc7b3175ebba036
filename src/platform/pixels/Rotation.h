#pragma once

#include <QImage>

namespace quillane {

// Rotation of a picture by `degrees`, clockwise as seen on screen (y grows downwards), about
// its centre. The result is as large as the bounding box of the rotated corners, each side
// cut to whole pixels (640 x 480 by 90 gives 480 x 640, 100 x 100 by 45 gives 141 x 141). It
// starts fully transparent and the picture is drawn into it centred, bilinearly interpolated
// (pixels beyond the picture's edge count as transparent, so the edges come out smooth).
// A rotation by 0 gives the picture unchanged; an empty picture stays empty.

// The size of the result for a picture of `size`.
QSize rotatedSize(QSize size, float degrees);

QImage rotated(const QImage& source, float degrees);

// The same into target, whose buffer is reused when no other QImage shares it and it already
// has the result's size and premultiplied ARGB32 format (see ImageBufferPool). By 0 degrees
// target becomes a shallow copy of source.
void rotatedInto(const QImage& source, float degrees, QImage& target);

// Only the part `region` of the rotated picture (in the whole result's coordinates, clipped
// to it), pixel for pixel as rotatedInto would give it. Target becomes region's size.
void rotatedRegionInto(const QImage& source, float degrees, QRect region, QImage& target);

} // namespace quillane
