/*
 * Builds ever smaller copies of a picture, each from the one before through halved, and picks the
 * copy a view at a given scale reads. halved bands its target rows with forEachRowBand and
 * averages each 2 x 2 source block with mean4.
 */
#include "platform/pixels/Pyramid.h"
#include "platform/pixels/RowBands.h"

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

// The mean of four pixels, each channel rounded to nearest: two channels at a time in the
// spare bits of a 64-bit word.
inline quint32 mean4(quint32 a, quint32 b, quint32 c, quint32 d) {
    constexpr quint64 mask = 0x00ff00ff;
    // Each 16-bit lane gathers at most 4 x 255 + 2 = 1022, so no sum spills into its neighbour;
    // the added 2 makes the later shift by 2 round: 1 + 2 + 2 + 2 + 2 = 9 gives 2.
    const quint64 lo = (a & mask) + (b & mask) + (c & mask) + (d & mask) + 0x00020002;
    const quint64 hi =
        ((a >> 8) & mask) + ((b >> 8) & mask) + ((c >> 8) & mask) + ((d >> 8) & mask) + 0x00020002;
    return quint32(((lo >> 2) & mask) | (((hi >> 2) & mask) << 8));
}

} // namespace

QImage halved(const QImage& source) {
    // Odd sides round up, 5 columns giving 3, and the third reads column 4 twice through the clamp
    // below.
    const int width = std::max(1, (source.width() + 1) / 2);
    const int height = std::max(1, (source.height() + 1) / 2);
    QImage target(width, height, source.format());
    if (target.isNull())
        return target;
    const int lastX = source.width() - 1;
    const int lastY = source.height() - 1;
    forEachRowBand(height, qint64(width) * 4, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const auto* top = reinterpret_cast<const quint32*>(source.constScanLine(2 * y));
            const auto* bottom =
                reinterpret_cast<const quint32*>(source.constScanLine(std::min(2 * y + 1, lastY)));
            auto* out = reinterpret_cast<quint32*>(target.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const int left = 2 * x;
                const int right = std::min(left + 1, lastX);
                out[x] = mean4(top[left], top[right], bottom[left], bottom[right]);
            }
        }
    });
    return target;
}

PicturePyramid PicturePyramid::build(const QImage& picture, const std::atomic<bool>* cancelled) {
    PicturePyramid pyramid;
    if (picture.isNull())
        return pyramid;
    QImage level = picture.depth() == 32
                       ? picture
                       : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    pyramid.m_levels << level;
    // A 4000 x 3000 picture keeps levels 4000, 2000, 1000 and 500 wide: 500 is not over 512.
    while (std::max(level.width(), level.height()) > 2 * kSmallestSide) {
        if (cancelled && cancelled->load())
            return {};
        level = halved(level);
        pyramid.m_levels << level;
    }
    return pyramid;
}

int PicturePyramid::levelFor(double scale) const {
    if (m_levels.isEmpty() || !(scale > 0))
        return 0;
    // Level k holds 1/2^k of the pixels along each side: draw from the last one that still
    // has one pixel or more per screen pixel.
    const int wanted = int(std::floor(std::log2(1.0 / scale) + 1e-9));
    return std::clamp(wanted, 0, levelCount() - 1);
}

qint64 PicturePyramid::reducedBytes() const {
    qint64 bytes = 0;
    for (int i = 1; i < m_levels.size(); ++i)
        bytes += m_levels[i].sizeInBytes();
    return bytes;
}

} // namespace quillane
