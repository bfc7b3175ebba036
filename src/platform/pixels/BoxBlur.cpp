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
// filter becomes a short list of whole-pixel taps, the same for every pixel of the picture.
std::vector<Tap> crossArm(double step, float centreWeight) {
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
    std::vector<Tap> taps;
    for (const auto& [offset, weight] : weights) {
        if (weight > 1e-7)
            taps.push_back({offset, float(weight)});
    }
    return taps;
}

// Channels handled per pass, so that the running sums stay in the first-level cache.
constexpr int ChunkChannels = 2048;

// Sums a chunk of `count` channels of one output row: the row taps from the padded row
// (`centre` points at the chunk's first channel there), the column taps from the picture's
// rows, whose chunk starts are in `columnRows`, and stores the rounded result. Taps are taken
// two at a time, so that the running sums pass through the registers half as often.
QUILLANE_SIMD_CLONES
void blurChunk(const float* __restrict centre, const Tap* rowTaps, int rowTapCount,
               const uchar* const* columnRows, const Tap* columnTaps, int columnTapCount,
               float* __restrict sums, int count, uchar* __restrict out) {
    for (int i = 0; i < count; ++i)
        sums[i] = 0.0f;
    int t = 0;
    for (; t + 1 < rowTapCount; t += 2) {
        const float* __restrict a = centre + rowTaps[t].offset * 4;
        const float* __restrict b = centre + rowTaps[t + 1].offset * 4;
        const float wa = rowTaps[t].weight, wb = rowTaps[t + 1].weight;
        for (int i = 0; i < count; ++i)
            sums[i] += wa * a[i] + wb * b[i];
    }
    if (t < rowTapCount) {
        const float* __restrict a = centre + rowTaps[t].offset * 4;
        const float wa = rowTaps[t].weight;
        for (int i = 0; i < count; ++i)
            sums[i] += wa * a[i];
    }
    for (t = 0; t + 1 < columnTapCount; t += 2) {
        const uchar* __restrict a = columnRows[t];
        const uchar* __restrict b = columnRows[t + 1];
        const float wa = columnTaps[t].weight, wb = columnTaps[t + 1].weight;
        for (int i = 0; i < count; ++i)
            sums[i] += wa * float(a[i]) + wb * float(b[i]);
    }
    if (t < columnTapCount) {
        const uchar* __restrict a = columnRows[t];
        const float wa = columnTaps[t].weight;
        for (int i = 0; i < count; ++i)
            sums[i] += wa * float(a[i]);
    }
    for (int i = 0; i < count; ++i)
        out[i] = uchar(int(std::min(sums[i] + 0.5f, 255.0f)));
}

} // namespace

int reach(const std::vector<Tap>& taps) {
    int most = 0;
    for (const Tap& tap : taps)
        most = std::max(most, std::abs(tap.offset));
    return most;
}

QUILLANE_SIMD_CLONES
void padRow(const uchar* row, int width, int margin, float* padded) {
    for (int x = 0; x < margin; ++x) {
        for (int c = 0; c < 4; ++c) {
            padded[x * 4 + c] = row[c];
            padded[(margin + width + x) * 4 + c] = row[(width - 1) * 4 + c];
        }
    }
    float* middle = padded + margin * 4;
    for (int i = 0; i < width * 4; ++i)
        middle[i] = row[i];
}

void boxBlurInto(const QImage& source, float amount, QImage& target) {
    boxBlurStepsInto(source, double(amount) * source.width() / 500.0,
                     double(amount) * source.height() / 500.0, target);
}

int boxBlurReach(double step) {
    return reach(crossArm(step, 0.0f));
}

void boxBlurStepsInto(const QImage& source, double stepAcross, double stepDown, QImage& target) {
    const QImage input = sourcePixels(source);
    if (input.isNull()) {
        target = QImage();
        return;
    }
    const int width = input.width();
    const int height = input.height();
    const std::vector<Tap> rowTaps = crossArm(stepAcross, 4.0f / 16.0f);
    const std::vector<Tap> columnTaps = crossArm(stepDown, 0.0f);
    const int margin = reach(rowTaps);
    uchar* const targetBits = prepareTargetFor(input, target, input.size());
    const qsizetype targetStride = target.bytesPerLine();
    const uchar* const sourceBits = input.constBits();
    const qsizetype sourceStride = input.bytesPerLine();
    if (wideBoxBlur(input, rowTaps, columnTaps, targetBits, targetStride))
        return;

    forEachRowBand(
        height, qint64(width) * qint64(rowTaps.size() + columnTaps.size()) / 4,
        [&](int first, int end) {
            std::vector<float> padded((width + 2 * margin) * 4);
            std::vector<float> sums(ChunkChannels);
            std::vector<const uchar*> columnRows(columnTaps.size());
            for (int y = first; y < end; ++y) {
                padRow(sourceBits + y * sourceStride, width, margin, padded.data());
                uchar* const outRow = targetBits + y * targetStride;
                for (int start = 0; start < width * 4; start += ChunkChannels) {
                    const int count = std::min(ChunkChannels, width * 4 - start);
                    for (size_t t = 0; t < columnTaps.size(); ++t) {
                        const int row = std::clamp(y + columnTaps[t].offset, 0, height - 1);
                        columnRows[t] = sourceBits + row * sourceStride + start;
                    }
                    blurChunk(padded.data() + margin * 4 + start, rowTaps.data(),
                              int(rowTaps.size()), columnRows.data(), columnTaps.data(),
                              int(columnTaps.size()), sums.data(), count, outRow + start);
                }
            }
        });
}

} // namespace quillane
