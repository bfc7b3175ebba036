#pragma once

#include <QColorSpace>
#include <QImage>

class QIODevice;

namespace quillane {

// Colour is managed for the screen, not in the data: a picture keeps the pixel values of its
// file together with the file's colour space (QImage::colorSpace()), and only what is shown,
// printed or written to a format without a profile is converted to sRGB.

// Whether values in `space` need no conversion to be sRGB: an untagged picture (sRGB by
// convention) or sRGB itself.
bool isSrgb(const QColorSpace& space);

// The colour space Qt reports for a PNG, put right. Without an iCCP chunk, Qt builds the
// space from gAMA and cHRM, and for gAMA 1/2.2 (45455) with sRGB's chromaticities, or none,
// that is a pure 2.2 curve; browsers and libpng take such a file as sRGB, and so do we, so
// that its values are never converted. `device` holds the PNG from `start`; its position is
// kept. Every other space (an embedded profile) stays as it is.
QColorSpace pngColourSpace(const QColorSpace& reported, QIODevice& device, qint64 start);

// The picture's pixels in sRGB, tagged sRGB; the picture itself when isSrgb() already.
// Formats other than 32-bit RGB are first turned into it.
QImage convertedToSrgb(const QImage& picture);

} // namespace quillane
