#include "platform/pixels/Rotation.h"
#include "platform/pixels/RowBands.h"
#include "platform/pixels/TargetImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillane {

namespace {

struct Turn {
    double cosine;
    double sine;
};

// Quarter turns get exact values, so that they move whole pixels without any blending.
Turn turnOf(float degrees) {
    double angle = std::fmod(double(degrees), 360.0);
    if (angle < 0)
        angle += 360.0;
    if (angle == 90.0)
        return {0.0, 1.0};
    if (angle == 180.0)
        return {-1.0, 0.0};
    if (angle == 270.0)
        return {0.0, -1.0};
    const double radians = angle * std::numbers::pi / 180.0;
    return {std::cos(radians), std::sin(radians)};
}

QSize boundingSize(QSize size, const Turn& turn) {
    // The tiny allowance keeps a size that is whole in exact arithmetic from losing a pixel
    // to rounding.
    const double c = std::abs(turn.cosine), s = std::abs(turn.sine);
    return QSize(int(std::floor(size.width() * c + size.height() * s + 1e-6)),
                 int(std::floor(size.width() * s + size.height() * c + 1e-6)));
}

// Weighted mean of two premultiplied pixels, weight 0..256 on b, two channels at a time.
inline quint32 blend(quint32 a, quint32 b, quint32 weight) {
    const quint32 keep = 256 - weight;
    const quint32 redBlue =
        (((a & 0x00ff00ffu) * keep + (b & 0x00ff00ffu) * weight + 0x00800080u) >> 8) & 0x00ff00ffu;
    const quint32 alphaGreen =
        (((a >> 8) & 0x00ff00ffu) * keep + ((b >> 8) & 0x00ff00ffu) * weight + 0x00800080u) &
        0xff00ff00u;
    return redBlue | alphaGreen;
}

// Positions in the source are fixed-point numbers with 32 fractional bits, stepped along
// each target row; the blend weights are their fractions rounded to 1/256 of a pixel.
constexpr int FractionBits = 32;
constexpr double FixedOne = double(qint64(1) << FractionBits);
constexpr int TileRows = 32;
constexpr int TileColumns = 128;

class RotationSampler {
public:
    explicit RotationSampler(const QImage& source)
        : m_bits(source.constBits()), m_stride(source.bytesPerLine()), m_width(source.width()),
          m_height(source.height()) {}

    quint32 sample(qint64 fixedX, qint64 fixedY) const {
        constexpr qint64 Half = qint64(1) << (FractionBits - 9);
        const qint64 x256 = (fixedX + Half) >> (FractionBits - 8);
        const qint64 y256 = (fixedY + Half) >> (FractionBits - 8);
        const qint64 x = x256 >> 8, y = y256 >> 8;
        const quint32 fx = quint32(x256 & 255), fy = quint32(y256 & 255);
        if (x >= 0 && x < m_width - 1 && y >= 0 && y < m_height - 1) {
            const quint32* top = row(y) + x;
            const quint32* bottom = row(y + 1) + x;
            return blend(blend(top[0], top[1], fx), blend(bottom[0], bottom[1], fx), fy);
        }
        if (x < -1 || x >= m_width || y < -1 || y >= m_height)
            return 0;
        return blend(blend(pixel(x, y), pixel(x + 1, y), fx),
                     blend(pixel(x, y + 1), pixel(x + 1, y + 1), fx), fy);
    }

private:
    const quint32* row(qint64 y) const {
        return reinterpret_cast<const quint32*>(m_bits + y * m_stride);
    }
    // Beyond the edge everything is transparent.
    quint32 pixel(qint64 x, qint64 y) const {
        if (x < 0 || x >= m_width || y < 0 || y >= m_height)
            return 0;
        return row(y)[x];
    }

    const uchar* m_bits;
    qsizetype m_stride;
    int m_width, m_height;
};

} // namespace

QSize rotatedSize(QSize size, float degrees) {
    if (degrees == 0.0f || size.isEmpty())
        return size;
    return boundingSize(size, turnOf(degrees));
}

void rotatedInto(const QImage& source, float degrees, QImage& target) {
    if (degrees == 0.0f || source.isNull()) {
        target = source;
        return;
    }
    const QImage input = sourcePixels(source);
    const Turn turn = turnOf(degrees);
    const QSize size = boundingSize(input.size(), turn);
    uchar* const targetBits = prepareTarget(target, size);
    const qsizetype targetStride = target.bytesPerLine();
    const RotationSampler sampler(input);

    // The target pixel centre (x + 0.5, y + 0.5), taken relative to the target's centre and
    // turned back by the angle, gives the point relative to the source's centre; source
    // pixel centres lie at whole coordinates.
    const double c = turn.cosine, s = turn.sine;
    const double targetCentreX = size.width() / 2.0, targetCentreY = size.height() / 2.0;
    const double sourceCentreX = input.width() / 2.0 - 0.5;
    const double sourceCentreY = input.height() / 2.0 - 0.5;
    const qint64 stepX = std::llround(c * FixedOne);
    const qint64 stepY = std::llround(-s * FixedOne);
    const int width = size.width();
    // A target row crosses the source on a slant, touching a new source row every pixel or
    // two; walking the target in tiles keeps the source rows in use within the caches.
    forEachRowBand(size.height(), width, [&](int first, int end) {
        for (int tileTop = first; tileTop < end; tileTop += TileRows) {
            const int tileEnd = std::min(tileTop + TileRows, end);
            for (int tileLeft = 0; tileLeft < width; tileLeft += TileColumns) {
                const int tileRight = std::min(tileLeft + TileColumns, width);
                for (int y = tileTop; y < tileEnd; ++y) {
                    const double dx = 0.5 - targetCentreX;
                    const double dy = y + 0.5 - targetCentreY;
                    qint64 fixedX = std::llround((dx * c + dy * s + sourceCentreX) * FixedOne) +
                                    tileLeft * stepX;
                    qint64 fixedY = std::llround((-dx * s + dy * c + sourceCentreY) * FixedOne) +
                                    tileLeft * stepY;
                    quint32* out = reinterpret_cast<quint32*>(targetBits + y * targetStride);
                    for (int x = tileLeft; x < tileRight; ++x, fixedX += stepX, fixedY += stepY)
                        out[x] = sampler.sample(fixedX, fixedY);
                }
            }
        }
    });
}

QImage rotated(const QImage& source, float degrees) {
    QImage result;
    rotatedInto(source, degrees, result);
    return result;
}

} // namespace quillane
