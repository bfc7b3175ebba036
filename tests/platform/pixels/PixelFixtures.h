#pragma once

// Pictures and comparisons shared by the pixel tests.

#include <QImage>
#include <QRandomGenerator>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <functional>

namespace quillane::test {

// A premultiplied picture whose pixels mix every case a pixel loop must get right: opaque,
// half and slightly transparent, fully transparent, black, white, greys (equal channels) and
// colours with ties between channels, besides random colours, all in a fixed order.
inline QImage mixedPicture(int width, int height, quint32 seed = 7) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(seed);
    static const QRgb fixed[] = {
        qRgba(0, 0, 0, 0),         qRgba(0, 0, 0, 255),     qRgba(255, 255, 255, 255),
        qRgba(128, 128, 128, 128), qRgba(255, 0, 0, 255),   qRgba(0, 255, 0, 255),
        qRgba(0, 0, 255, 255),     qRgba(255, 255, 0, 255), qRgba(0, 200, 200, 200),
        qRgba(200, 10, 200, 200),  qRgba(1, 0, 1, 1),       qRgba(90, 90, 30, 128),
    };
    constexpr int fixedCount = int(sizeof(fixed) / sizeof(fixed[0]));
    int index = 0;
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, ++index) {
            if (index < fixedCount) {
                row[x] = fixed[index];
                continue;
            }
            const int kind = random.bounded(4);
            const int alpha = kind == 0   ? 255
                              : kind == 1 ? 0
                              : kind == 2 ? 128
                                          : random.bounded(256);
            row[x] = qRgba(random.bounded(alpha + 1), random.bounded(alpha + 1),
                           random.bounded(alpha + 1), alpha);
        }
    }
    return image;
}

// A channel value from 0..1, rounded to the stored 8 bits.
inline int stored(double value) {
    return int(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// Empty when every channel of actual is within `tolerance` steps of expected (and the sizes
// match); otherwise names the first pixel that is not.
inline QString compareWithin(const QImage& actual, const QImage& expected, int tolerance = 1) {
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    if (actual.format() != QImage::Format_ARGB32_Premultiplied)
        return QStringLiteral("format %1").arg(int(actual.format()));
    for (int y = 0; y < actual.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const QRgb* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            for (int shift : {0, 8, 16, 24}) {
                const int got = int((a[x] >> shift) & 0xff);
                const int want = int((e[x] >> shift) & 0xff);
                if (std::abs(got - want) > tolerance)
                    return QStringLiteral("pixel (%1, %2): got %3, expected %4")
                        .arg(x)
                        .arg(y)
                        .arg(a[x], 8, 16, QLatin1Char('0'))
                        .arg(e[x], 8, 16, QLatin1Char('0'));
            }
        }
    }
    return {};
}

// Applies a per-pixel reference (taking and giving r, g, b, a on the 0..1 scale of the stored,
// premultiplied channels) to every pixel.
struct Channels {
    double r, g, b, a;
};
inline QImage mapPixels(const QImage& source, const std::function<Channels(Channels)>& reference) {
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = reinterpret_cast<const QRgb*>(source.constScanLine(y))[x];
            const Channels out = reference(
                {qRed(p) / 255.0, qGreen(p) / 255.0, qBlue(p) / 255.0, qAlpha(p) / 255.0});
            reinterpret_cast<QRgb*>(result.scanLine(y))[x] =
                qRgba(stored(out.r), stored(out.g), stored(out.b), stored(out.a));
        }
    }
    return result;
}

} // namespace quillane::test
