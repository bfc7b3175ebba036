#include "platform/pixels/Adjustments.h"
#include "platform/pixels/BlurTaps.h"
#include "platform/pixels/RowBands.h"
#include "platform/pixels/SimdClones.h"
#include "platform/pixels/TargetImage.h"

#include <algorithm>
#include <cmath>

#include <map>
#include <vector>

namespace quillane {

namespace {

// The cross is the sum of two one-dimensional filters: the pixel itself with 4 / 16 plus the
// three samples either side along the row, and the three samples either side along the
// column. A sample between two pixels is split between them by linear interpolation, so each
// filter becomes a short list of whole-pixel weights, the same for every pixel of the picture.
std::map<int, double> crossArm(double step, double centreWeight) {
    std::map<int, double> weights;
    if (centreWeight > 0)
        weights[0] = centreWeight;
    for (int j : {-3, -2, -1, 1, 2, 3}) {
        const double position = j * step;
        const double below = std::floor(position);
        const double fraction = position - below;
        weights[int(below)] += (1.0 - fraction) / 16.0;
        weights[int(below) + 1] += fraction / 16.0;
    }
    return weights;
}

// One arm's weights in 1/32768ths, rounded; weights that round to nothing are left out.
std::vector<Tap> quantisedArm(const std::map<int, double>& arm) {
    std::vector<Tap> taps;
    for (const auto& [offset, weight] : arm) {
        if (const int units = int(std::lround(weight * BlurWeightOne)); units > 0)
            taps.push_back({offset, units});
    }
    return taps;
}

// Both arms quantised, the largest weight taking up what rounding left over, so that the
// whole cross adds up to exactly one.
void quantiseCross(const std::map<int, double>& row, const std::map<int, double>& column,
                   std::vector<Tap>& rowTaps, std::vector<Tap>& columnTaps) {
    rowTaps = quantisedArm(row);
    columnTaps = quantisedArm(column);
    int total = 0;
    Tap* largest = &rowTaps.front(); // the centre's, never empty
    for (std::vector<Tap>* arm : {&rowTaps, &columnTaps}) {
        for (Tap& tap : *arm) {
            total += tap.weight;
            if (tap.weight > largest->weight)
                largest = &tap;
        }
    }
    largest->weight += BlurWeightOne - total;
}

// Channels handled per pass, so that the running sums stay in the first-level cache.
constexpr int ChunkChannels = 2048;

// One tap's terms added to the sums. Both operands of the multiply must be plain 16-bit
// values for the vectoriser to use the rounding multiply: words widened from bytes in the
// same loop are not, so column rows are widened into a buffer of their own first.
inline void addTerms(const qint16* __restrict words, qint16 weight, qint16* __restrict sums,
                     int count) {
    for (int i = 0; i < count; ++i)
        sums[i] = qint16(sums[i] + blurTerm(words[i], weight));
}

// Sums a chunk of `count` channels of one output row: the row taps from the padded row
// (`centre` points at the chunk's first channel there), the column taps from the picture's
// rows, whose chunk starts are in `columnRows`, and stores each channel's byte. `sums` and
// `words` have room for the chunk.
QUILLANE_SIMD_CLONES
void blurChunk(const qint16* __restrict centre, const Tap* rowTaps, int rowTapCount,
               const uchar* const* columnRows, const Tap* columnTaps, int columnTapCount,
               qint16* __restrict sums, qint16* __restrict words, int count,
               uchar* __restrict out) {
    for (int i = 0; i < count; ++i)
        sums[i] = 1 << (BlurWordShift - 1);
    for (int t = 0; t < rowTapCount; ++t)
        addTerms(centre + rowTaps[t].offset * 4, qint16(rowTaps[t].weight), sums, count);
    for (int t = 0; t < columnTapCount; ++t) {
        const uchar* __restrict from = columnRows[t];
        for (int i = 0; i < count; ++i)
            words[i] = qint16(from[i] << BlurWordShift);
        addTerms(words, qint16(columnTaps[t].weight), sums, count);
    }
    for (int i = 0; i < count; ++i)
        out[i] = uchar(std::min(sums[i] >> BlurWordShift, 255));
}

} // namespace

int reach(const std::vector<Tap>& taps) {
    int most = 0;
    for (const Tap& tap : taps)
        most = std::max(most, std::abs(tap.offset));
    return most;
}

QUILLANE_SIMD_CLONES
void padRow(const uchar* row, int width, int margin, qint16* padded) {
    for (int x = 0; x < margin; ++x) {
        for (int c = 0; c < 4; ++c) {
            padded[x * 4 + c] = qint16(row[c] << BlurWordShift);
            padded[(margin + width + x) * 4 + c] =
                qint16(row[(width - 1) * 4 + c] << BlurWordShift);
        }
    }
    qint16* middle = padded + margin * 4;
    for (int i = 0; i < width * 4; ++i)
        middle[i] = qint16(row[i] << BlurWordShift);
    qint16* slack = padded + (width + 2 * margin) * 4;
    for (int i = 0; i < BlurRowSlack; ++i)
        slack[i] = 0;
}

void boxBlurInto(const QImage& source, float amount, QImage& target) {
    boxBlurStepsInto(source, double(amount) * source.width() / 500.0,
                     double(amount) * source.height() / 500.0, target);
}

int boxBlurReach(double step) {
    return reach(quantisedArm(crossArm(step, 0.0)));
}

void boxBlurStepsInto(const QImage& source, double stepAcross, double stepDown, QImage& target) {
    const QImage input = sourcePixels(source);
    if (input.isNull()) {
        target = QImage();
        return;
    }
    const int width = input.width();
    const int height = input.height();
    std::vector<Tap> rowTaps, columnTaps;
    quantiseCross(crossArm(stepAcross, 4.0 / 16.0), crossArm(stepDown, 0.0), rowTaps, columnTaps);
    const int margin = reach(rowTaps);
    uchar* const targetBits = prepareTargetFor(input, target, input.size());
    const qsizetype targetStride = target.bytesPerLine();
    const uchar* const sourceBits = input.constBits();
    const qsizetype sourceStride = input.bytesPerLine();
    if (wideBoxBlur(input, rowTaps, columnTaps, targetBits, targetStride))
        return;

    forEachRowBand(height, qint64(width) * qint64(rowTaps.size() + columnTaps.size()) / 4,
                   [&](int first, int end) {
                       std::vector<qint16> padded(size_t(width + 2 * margin) * 4 + BlurRowSlack);
                       std::vector<qint16> sums(ChunkChannels), words(ChunkChannels);
                       std::vector<const uchar*> columnRows(columnTaps.size());
                       for (int y = first; y < end; ++y) {
                           padRow(sourceBits + y * sourceStride, width, margin, padded.data());
                           uchar* const outRow = targetBits + y * targetStride;
                           for (int start = 0; start < width * 4; start += ChunkChannels) {
                               const int count = std::min(ChunkChannels, width * 4 - start);
                               for (size_t t = 0; t < columnTaps.size(); ++t) {
                                   const int row =
                                       std::clamp(y + columnTaps[t].offset, 0, height - 1);
                                   columnRows[t] = sourceBits + row * sourceStride + start;
                               }
                               blurChunk(padded.data() + margin * 4 + start, rowTaps.data(),
                                         int(rowTaps.size()), columnRows.data(), columnTaps.data(),
                                         int(columnTaps.size()), sums.data(), words.data(), count,
                                         outRow + start);
                           }
                       }
                   });
}

} // namespace quillane
