/*
 * Writes WebP through Qt's image plugin at the given quality.
 */
#include "platform/pictureio/WebpCodec.h"
#include "platform/pictureio/PictureEncoding.h"

#include <QImageWriter>

namespace quillane {

bool encodeWebp(const QImage& image, QIODevice& device, int quality, const PictureMetadata&) {
    QImageWriter writer(&device, "webp");
    // Qt's plugin writes lossless WebP at quality 100, lossy below.
    writer.setQuality(quality);
    // Only pictures with transparent pixels keep alpha, converted to straight ARGB32; opaque ones
    // go as RGB32.
    const QImage pixels = hasTransparentPixels(image) ? image.convertToFormat(QImage::Format_ARGB32)
                                                      : image.convertToFormat(QImage::Format_RGB32);
    return writer.write(pixels);
}

} // namespace quillane
