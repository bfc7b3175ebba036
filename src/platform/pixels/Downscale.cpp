/*
 * Builds each target pixel as the rounded mean of up to 4 × 4 source pixels taken at evenly spaced
 * positions inside the source block it covers. Column positions are worked out once for the whole
 * width and shared by every row band; row positions are worked out per target row.
 */
#include "platform/pixels/Downscale.h"
#include "platform/pixels/RowBands.h"
#include "platform/pixels/TargetImage.h"

#include <algorithm>
#include <vector>

namespace quillane {

namespace {

constexpr int MaxSamples = 4;

// The source positions sampled for target position t of n over a source of length total.
struct Samples {
    int count;
    int at[MaxSamples];
};

Samples samplesFor(int t, int n, int total) {
    // For total 10, n 3 and t 1: begin is 3 and end is 6, so there are three samples at 3, 4 and
    // 5; a span of 10 starting at 0 gives four samples at 1, 3, 6 and 8.
    const qint64 begin = qint64(t) * total / n;
    const qint64 end = std::max(qint64(t + 1) * total / n, begin + 1);
    Samples samples{};
    samples.count = int(std::min<qint64>(end - begin, MaxSamples));
    for (int i = 0; i < samples.count; ++i)
        samples.at[i] = int(begin + (end - begin) * (2 * i + 1) / (2 * samples.count));
    return samples;
}

} // namespace

void downscaledInto(const QImage& source, QSize size, QImage& target) {
    const QImage input = sourcePixels(source);
    // Never larger than the source, so each target pixel covers at least one source row and one
    // source column.
    size = size.boundedTo(input.size());
    if (input.isNull() || size.isEmpty()) {
        target = QImage();
        return;
    }
    uchar* const targetBits = prepareTargetFor(input, target, size);
    const qsizetype targetStride = target.bytesPerLine();
    std::vector<Samples> columns(size.width());
    for (int x = 0; x < size.width(); ++x)
        columns[x] = samplesFor(x, size.width(), input.width());
    forEachRowBand(size.height(), qint64(size.width()) * 16, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const Samples rows = samplesFor(y, size.height(), input.height());
            const quint32* from[MaxSamples];
            for (int i = 0; i < rows.count; ++i)
                from[i] = reinterpret_cast<const quint32*>(input.constScanLine(rows.at[i]));
            auto* out = reinterpret_cast<quint32*>(targetBits + y * targetStride);
            for (int x = 0; x < size.width(); ++x) {
                const Samples& cols = columns[x];
                // At most 16 samples of at most 255 sum to 4080, so each 16-bit half never carries
                // into the other.
                quint32 redBlue = 0, alphaGreen = 0; // two 16-bit sums each
                for (int i = 0; i < rows.count; ++i) {
                    for (int j = 0; j < cols.count; ++j) {
                        const quint32 pixel = from[i][cols.at[j]];
                        redBlue += pixel & 0x00ff00ffu;
                        alphaGreen += (pixel >> 8) & 0x00ff00ffu;
                    }
                }
                const quint32 n = quint32(rows.count * cols.count);
                const quint32 half = n / 2;
                auto channel = [&](quint32 sums, int shift) {
                    // Adding half of n rounds to nearest: a sum of 40 over n of 16 gives 48 / 16 =
                    // 3.
                    return (((sums >> shift) & 0xffffu) + half) / n;
                };
                out[x] = (channel(alphaGreen, 16) << 24) | (channel(redBlue, 16) << 16) |
                         (channel(alphaGreen, 0) << 8) | channel(redBlue, 0);
            }
        }
    });
}

} // namespace quillane
