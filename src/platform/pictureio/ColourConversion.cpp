#include "platform/pictureio/ColourConversion.h"

#include <QColorTransform>
#include <QIODevice>
#include <QRgba64>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace quillane {

namespace {

// Whether a PNG carries an iCCP chunk: it must come before the first PLTE or IDAT. Sequential
// devices cannot be walked without reading them: taken as having none.
bool pngHasIccProfile(QIODevice& device, qint64 start) {
    if (device.isSequential())
        return false;
    const qint64 kept = device.pos();
    bool found = false;
    qint64 at = start + 8; // past the signature
    for (int chunk = 0; chunk < 256 && device.seek(at); ++chunk) {
        char header[8];
        if (device.read(header, 8) != 8)
            break;
        const quint32 length = qFromBigEndian<quint32>(header);
        const auto is = [&](const char* type) { return std::memcmp(header + 4, type, 4) == 0; };
        if (is("iCCP")) {
            found = true;
            break;
        }
        if (is("PLTE") || is("IDAT") || is("IEND"))
            break;
        at += 12 + qint64(length);
    }
    device.seek(kept);
    return found;
}

// Whether `space` is a 2.2 curve on sRGB's primaries and white point, measured: Qt builds the
// space from cHRM's rounded figures (ImageMagick writes 0.64, 0.33...) and names no primaries
// then, so colours are taken into linear sRGB and compared with what a pure 2.2 curve gives
// there. (Qt 6.4 takes two gamma spaces on the same primaries for one, so the comparison is
// not made against such a space.)
bool isSrgbPrimariesWithGamma22(const QColorSpace& space) {
    const QColorTransform toLinear = space.transformationToColorSpace(QColorSpace::SRgbLinear);
    const auto linear = [](int value) { return std::pow(value / 65535.0, 2.2) * 65535.0; };
    const auto near = [](int measured, double expected) {
        return std::abs(measured - expected) <= std::max(24.0, expected / 100);
    };
    const int probes[][3] = {{8000, 8000, 8000},    {30000, 30000, 30000}, {50000, 50000, 50000},
                             {50000, 20000, 10000}, {10000, 50000, 20000}, {20000, 10000, 50000}};
    for (const auto& probe : probes) {
        const QRgba64 mapped = toLinear.map(
            QRgba64::fromRgba64(quint16(probe[0]), quint16(probe[1]), quint16(probe[2]), 65535));
        if (!near(mapped.red(), linear(probe[0])) || !near(mapped.green(), linear(probe[1])) ||
            !near(mapped.blue(), linear(probe[2])))
            return false;
    }
    return true;
}

} // namespace

bool isSrgb(const QColorSpace& space) {
    return !space.isValid() || space == QColorSpace::SRgb;
}

QColorSpace pngColourSpace(const QColorSpace& reported, QIODevice& device, qint64 start) {
    if (isSrgb(reported) || reported.transferFunction() != QColorSpace::TransferFunction::Gamma ||
        !isSrgbPrimariesWithGamma22(reported) || pngHasIccProfile(device, start))
        return reported;
    return QColorSpace(QColorSpace::SRgb);
}

QImage convertedToSrgb(const QImage& picture) {
    if (picture.isNull() || isSrgb(picture.colorSpace()))
        return picture;
    QImage converted = picture;
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        // Indexed, grey and deep pictures: the program keeps 32-bit pixels anyway.
        converted.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                      : QImage::Format_RGB32);
    }
    converted.convertToColorSpace(QColorSpace::SRgb);
    return converted;
}

} // namespace quillane
