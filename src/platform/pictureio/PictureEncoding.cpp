#include "platform/pictureio/PictureEncoding.h"
#include "platform/pictureio/ColourConversion.h"
#include "platform/pictureio/GifWriter.h"
#include "platform/pictureio/JpegXrCodec.h"
#include "platform/pictureio/PictureCodecs.h"

#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillane {

namespace {

constexpr int kJpegQuality = 90;
// Light zlib compression: on a 12-megapixel photo it writes about five times faster than the
// default level for files under a tenth larger, so saving does not hold the window up.
constexpr int kPngQuality = 80;
constexpr int kIconSide = 256; // an ICO entry stores its size in one byte (0 meaning 256)

QImage premultiplied(const QImage& image) {
    return image.format() == QImage::Format_ARGB32_Premultiplied
               ? image
               : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// An opaque premultiplied picture holds exactly the bytes of RGB32 (alpha 0xff): a read-only
// view with that label spares a copy. Valid while `image` lives.
QImage opaqueView(const QImage& image) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied &&
        image.format() != QImage::Format_ARGB32)
        return image.convertToFormat(QImage::Format_RGB32);
    QImage view(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                QImage::Format_RGB32);
    view.setColorSpace(image.colorSpace()); // a view of read-only pixels: nothing is copied
    return view;
}

// Opaque pictures go without an alpha channel: smaller files, faster encoders.
QImage withAlphaOnlyIfUsed(const QImage& image) {
    return hasTransparentPixels(image) ? image : opaqueView(image);
}

// For formats without alpha.
QImage opaque(const QImage& image) {
    return hasTransparentPixels(image) ? flattenedOnWhite(image) : opaqueView(image);
}

bool writeWithQt(const QImage& image, const char* format, QIODevice& device, int quality = -1) {
    QImageWriter writer(&device, format);
    if (quality >= 0)
        writer.setQuality(quality);
    return writer.write(image);
}

} // namespace

bool hasTransparentPixels(const QImage& image) {
    if (image.isNull() || !image.hasAlphaChannel())
        return false;
    // Both ARGB32 layouts keep alpha in the top byte: only other formats need converting.
    const QImage argb = image.format() == QImage::Format_ARGB32 ? image : premultiplied(image);
    // AND all pixels of a line together, two at a time in four independent lanes: the alpha
    // byte of the result is 0xff only if every pixel's is.
    const int width = argb.width();
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        quint64 lanes[4] = {~0ull, ~0ull, ~0ull, ~0ull};
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            for (int lane = 0; lane < 4; ++lane) {
                quint64 pair;
                std::memcpy(&pair, line + x + 2 * lane, sizeof pair);
                lanes[lane] &= pair;
            }
        }
        const quint64 pairs = lanes[0] & lanes[1] & lanes[2] & lanes[3];
        quint32 all = quint32(pairs) & quint32(pairs >> 32);
        for (; x < width; ++x)
            all &= line[x];
        if ((all >> 24) != 0xffu)
            return true;
    }
    return false;
}

QImage flattenedOnWhite(const QImage& image) {
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    const QImage source = premultiplied(image);
    QImage result(source.size(), QImage::Format_RGB32);
    if (result.isNull())
        return result;
    result.setColorSpace(image.colorSpace());
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(y));
        auto* out = reinterpret_cast<quint32*>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // Premultiplied over white: each channel gains what the alpha leaves uncovered.
            const quint32 p = in[x];
            const quint32 uncovered = 255u - (p >> 24);
            const quint32 r = std::min(255u, ((p >> 16) & 0xffu) + uncovered);
            const quint32 g = std::min(255u, ((p >> 8) & 0xffu) + uncovered);
            const quint32 b = std::min(255u, (p & 0xffu) + uncovered);
            out[x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    return result;
}

QSize fitInside(QSize size, QSize box) {
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    const double scale =
        std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
    return QSize(std::clamp(int(std::lround(size.width() * scale)), 1, box.width()),
                 std::clamp(int(std::lround(size.height() * scale)), 1, box.height()));
}

bool encodePng(const QImage& image, QIODevice& device) {
    return writeWithQt(withAlphaOnlyIfUsed(image), "png", device, kPngQuality);
}

bool encodeJpeg(const QImage& image, QIODevice& device) {
    return writeWithQt(opaque(image), "jpeg", device, kJpegQuality);
}

// Most programs ignore the alpha of a 32-bit BMP and show transparent parts black. BMP, GIF
// and ICO files carry no profile, and readers take their values as sRGB: they get sRGB.
bool encodeBmp(const QImage& image, QIODevice& device) {
    return writeWithQt(opaque(convertedToSrgb(image)), "bmp", device);
}

bool encodeTiff(const QImage& image, QIODevice& device) {
    return writeWithQt(withAlphaOnlyIfUsed(image), "tiff", device);
}

bool encodeGif(const QImage& image, QIODevice& device) {
    return writeGif(convertedToSrgb(image), device);
}

bool encodeWmp(const QImage& image, QIODevice& device) {
    return encodeJpegXr(image, device);
}

bool encodeIcon(const QImage& picture, QIODevice& device) {
    const QImage image = convertedToSrgb(picture);
    const QSize size = fitInside(image.size(), QSize(kIconSide, kIconSide));
    const QImage icon =
        size == image.size()
            ? image
            : premultiplied(image).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return writeWithQt(icon, "ico", device);
}

bool encodePicture(const QImage& image, const QString& extension, QIODevice& device, int quality,
                   const PictureMetadata& metadata) {
    const PictureFormat* format = findPictureFormat(extension);
    if (image.isNull() || !format)
        return false;
    if (format->encodeAtQuality)
        return format->encodeAtQuality(
            image, device, std::clamp(quality, kMinimumSaveQuality, kLosslessSaveQuality),
            format->metadata == PictureFormat::Metadata::ByEncoder ? metadata : PictureMetadata());
    return format->encode && format->encode(image, device);
}

} // namespace quillane
