#pragma once

#include <QColorSpace>
#include <QImage>
#include <QSize>

namespace quillane {

class PixelBufferProvider;

// Helpers the codecs of our own share for handing their pixels over as the program keeps
// them: premultiplied ARGB32, with the picture's colour space.

// True when a picture of `size` is within `pixelBudget` pixels (and not empty): checked from
// the file's header, before any pixel is allocated.
bool fitsPixelBudget(QSize size, qint64 pixelBudget);

// A premultiplied ARGB32 picture of `size`, in the caller's memory when `buffers` offers it.
QImage allocateDecodedPicture(QSize size, PixelBufferProvider* buffers);

// Turns lines of 8-bit RGBA (straight alpha, R first in memory) into `target`'s premultiplied
// ARGB32 pixels. `rgba` may be `target`'s own memory (the lines are converted in place when
// `rgbaBytesPerLine` equals the target's).
void convertRgbaToPremultiplied(const uchar* rgba, qsizetype rgbaBytesPerLine, QImage& target);

// Premultiplies `image`'s pixels, which hold straight ARGB32 under the premultiplied label.
void premultiplyInPlace(QImage& image);

// The colour space of coding-independent code points (ITU-T H.273: colour primaries and
// transfer characteristics), as AVIF and HEIF files state them without an ICC profile;
// invalid when Qt has no such space (the picture is then taken as sRGB).
QColorSpace colourSpaceFromCodePoints(int primaries, int transfer);

} // namespace quillane
