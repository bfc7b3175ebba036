#include "platform/pictureio/DecodedPixels.h"
#include "platform/pictureio/PictureDecoding.h"

#include <cstring>

namespace quillane {

bool fitsPixelBudget(QSize size, qint64 pixelBudget) {
    return size.width() > 0 && size.height() > 0 &&
           qint64(size.width()) * size.height() <= pixelBudget;
}

QImage allocateDecodedPicture(QSize size, PixelBufferProvider* buffers) {
    QImage image;
    if (buffers)
        image = buffers->allocate(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    return image;
}

void convertRgbaToPremultiplied(const uchar* rgba, qsizetype rgbaBytesPerLine, QImage& target) {
    const int width = target.width();
    for (int y = 0; y < target.height(); ++y) {
        const uchar* in = rgba + y * rgbaBytesPerLine;
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < width; ++x, in += 4) {
            // Read the whole pixel before writing: in place, `out` and `in` are the same word.
            const uint r = in[0], g = in[1], b = in[2], a = in[3];
            const QRgb pixel = (a << 24) | (r << 16) | (g << 8) | b;
            out[x] = a == 255 ? pixel : qPremultiply(pixel);
        }
    }
}

void premultiplyInPlace(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                line[x] = qPremultiply(line[x]);
        }
    }
}

QColorSpace colourSpaceFromCodePoints(int primaries, int transfer) {
    // H.273 values: primaries 1 = BT.709 (sRGB's), 2 = unspecified, 12 = Display P3;
    // transfer 13 = sRGB, 8 = linear, 1/6/14/15 = BT.709's curve, 2 = unspecified. Files
    // that leave them unspecified are sRGB in practice; the BT.709 curve is shown with
    // sRGB's, as browsers do.
    QColorSpace::Primaries qtPrimaries;
    switch (primaries) {
    case 1:
    case 2:
        qtPrimaries = QColorSpace::Primaries::SRgb;
        break;
    case 12:
        qtPrimaries = QColorSpace::Primaries::DciP3D65;
        break;
    default:
        return {};
    }
    switch (transfer) {
    case 1:
    case 2:
    case 6:
    case 13:
    case 14:
    case 15:
        return QColorSpace(qtPrimaries, QColorSpace::TransferFunction::SRgb);
    case 8:
        return QColorSpace(qtPrimaries, QColorSpace::TransferFunction::Linear);
    default:
        return {};
    }
}

} // namespace quillane
