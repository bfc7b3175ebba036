#include "platform/pixels/BlurTaps.h"
#include "platform/pixels/CpuFeatures.h"
#include "platform/pixels/RowBands.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUILLANE_WIDE_BLUR 1
#endif

namespace quillane {

#if defined(QUILLANE_WIDE_BLUR)

namespace {

// Sixteen bytes, or fewer with zeros after them, as sixteen floats.
__attribute__((target("avx512f"))) inline __m512 columnValues(const uchar* from, int count) {
    __m128i bytes;
    if (count == 16) {
        bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    } else {
        alignas(16) uchar part[16] = {};
        std::memcpy(part, from, size_t(count));
        bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(part));
    }
    return _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(bytes));
}

// GCC 12 takes the intrinsics' deliberately undefined pass-through operands for
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Sixteen channels from i on (fewer at the row's end), every tap summed in a register with
// fused multiply-adds. The last partial vector is masked, so every channel is computed alike.
__attribute__((target("avx512f"))) inline __m512
blurVector(const float* centre, const std::vector<Tap>& rowTaps, const uchar* const* columnRows,
           const std::vector<Tap>& columnTaps, int i, int left) {
    const __mmask16 lanes = __mmask16((1u << left) - 1u);
    __m512 sum = _mm512_setzero_ps();
    for (const Tap& tap : rowTaps)
        sum = _mm512_fmadd_ps(_mm512_set1_ps(tap.weight),
                              _mm512_maskz_loadu_ps(lanes, centre + tap.offset * 4 + i), sum);
    for (size_t t = 0; t < columnTaps.size(); ++t)
        sum = _mm512_fmadd_ps(_mm512_set1_ps(columnTaps[t].weight),
                              columnValues(columnRows[t] + i, left), sum);
    return sum;
}

__attribute__((target("avx512f"))) inline void storeRounded(__m512 sum, uchar* out, int left) {
    const __m512i rounded = _mm512_cvttps_epi32(
        _mm512_min_ps(_mm512_add_ps(sum, _mm512_set1_ps(0.5f)), _mm512_set1_ps(255.0f)));
    _mm512_mask_cvtusepi32_storeu_epi8(out, __mmask16((1u << left) - 1u), rounded);
}

// One output row. Four vectors are summed side by side: each sum is a chain of dependent
// multiply-adds, and one chain alone would leave the processor waiting on each step.
__attribute__((target("avx512f"))) void
blurRow(const float* centre, const std::vector<Tap>& rowTaps, const uchar* const* columnRows,
        const std::vector<Tap>& columnTaps, int count, uchar* out) {
    int i = 0;
    for (; i + 64 <= count; i += 64) {
        __m512 sums[4] = {_mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps(),
                          _mm512_setzero_ps()};
        for (const Tap& tap : rowTaps) {
            const __m512 weight = _mm512_set1_ps(tap.weight);
            const float* from = centre + tap.offset * 4 + i;
            for (int k = 0; k < 4; ++k)
                sums[k] = _mm512_fmadd_ps(weight, _mm512_loadu_ps(from + 16 * k), sums[k]);
        }
        for (size_t t = 0; t < columnTaps.size(); ++t) {
            const __m512 weight = _mm512_set1_ps(columnTaps[t].weight);
            for (int k = 0; k < 4; ++k)
                sums[k] =
                    _mm512_fmadd_ps(weight, columnValues(columnRows[t] + i + 16 * k, 16), sums[k]);
        }
        for (int k = 0; k < 4; ++k)
            storeRounded(sums[k], out + i + 16 * k, 16);
    }
    for (; i < count; i += 16) {
        const int left = std::min(16, count - i);
        storeRounded(blurVector(centre, rowTaps, columnRows, columnTaps, i, left), out + i, left);
    }
}

#pragma GCC diagnostic pop

} // namespace

bool wideBoxBlur(const QImage& input, const std::vector<Tap>& rowTaps,
                 const std::vector<Tap>& columnTaps, uchar* targetBits, qsizetype targetStride) {
    if (!hasWideVectors())
        return false;
    const int width = input.width();
    const int height = input.height();
    const int margin = reach(rowTaps);
    const uchar* const sourceBits = input.constBits();
    const qsizetype sourceStride = input.bytesPerLine();
    // The column taps read the picture's bytes where they are: rows widened to floats would
    // take four times the room in the caches, and cost more in waiting than they save.
    forEachRowBand(height, qint64(width) * qint64(rowTaps.size() + columnTaps.size()) / 4,
                   [&](int first, int end) {
                       std::vector<float> padded(size_t(width + 2 * margin) * 4);
                       std::vector<const uchar*> columns(columnTaps.size());
                       for (int y = first; y < end; ++y) {
                           padRow(sourceBits + y * sourceStride, width, margin, padded.data());
                           for (size_t t = 0; t < columnTaps.size(); ++t)
                               columns[t] = sourceBits +
                                            std::clamp(y + columnTaps[t].offset, 0, height - 1) *
                                                sourceStride;
                           blurRow(padded.data() + margin * 4, rowTaps, columns.data(), columnTaps,
                                   width * 4, targetBits + y * targetStride);
                       }
                   });
    return true;
}

#else

bool wideBoxBlur(const QImage&, const std::vector<Tap>&, const std::vector<Tap>&, uchar*,
                 qsizetype) {
    return false;
}

#endif

} // namespace quillane
