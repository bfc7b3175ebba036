#pragma once

#include <QImage>
#include <QString>

#include "platform/pictureio/PictureMetadata.h"
#include "platform/pictureio/SaveQuality.h"

class QIODevice;

namespace quillane {

// Encodes a picture in the format of `extension` (lower case: bmp, ico, jpg, jpeg, png, gif,
// tif, tiff, wmp) into `device`; false when no encoder serves the extension or encoding
// failed. What each format gets:
// - png, tif, tiff, wmp: alpha kept (a picture without transparent pixels is written
//   without an alpha channel);
// - gif: at most 256 colours (chosen with libimagequant for photos, exact otherwise), one
//   transparent colour for pixels less than half opaque;
// - ico: scaled down to fit 256 x 256, proportions kept; alpha kept;
// - jpg, jpeg (quality 90) and bmp (24 bit): transparent parts come out on white.
// - webp, avif, jxl: at `quality` (SaveQuality.h: 100 lossless, below it lossy), alpha kept.
// Colour: png, jpg, jpeg, tif, tiff, wmp, webp, avif and jxl get the pixel values as they are,
// with the picture's colour profile embedded (none for an untagged picture); bmp, gif and ico
// carry no profile, so the values are converted to sRGB first.
// `metadata` reaches the formats whose encoder writes it (avif, jxl); the others get theirs
// afterwards, from writePictureFile.
bool encodePicture(const QImage& image, const QString& extension, QIODevice& device,
                   int quality = kDefaultSaveQuality, const PictureMetadata& metadata = {});

// True when some pixel is not fully opaque.
bool hasTransparentPixels(const QImage& image);

// The picture composed over white, without alpha.
QImage flattenedOnWhite(const QImage& image);

// The largest size of the proportions of `size` that fits `box` (at least 1 x 1).
QSize fitInside(QSize size, QSize box);

} // namespace quillane
