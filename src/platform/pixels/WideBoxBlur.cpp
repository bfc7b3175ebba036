#include "platform/pixels/BlurTaps.h"
#include "platform/pixels/CpuFeatures.h"
#include "platform/pixels/RowBands.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUILLANE_WIDE_BLUR 1
#endif

namespace quillane {

#if defined(QUILLANE_WIDE_BLUR)

namespace {

#define QUILLANE_WIDE_WORDS __attribute__((target("avx512f,avx512bw")))

// GCC 12 takes the intrinsics' deliberately undefined pass-through operands for
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// A tap's weight in every lane, read from memory by the multiply itself: broadcasting it
// afresh for every vector would take the port that the widening of bytes needs.
struct alignas(64) LaneWeights {
    qint16 lanes[32];
};

std::vector<LaneWeights> laneWeights(const std::vector<Tap>& taps) {
    std::vector<LaneWeights> weights(taps.size());
    for (size_t t = 0; t < taps.size(); ++t)
        std::fill(std::begin(weights[t].lanes), std::end(weights[t].lanes), qint16(taps[t].weight));
    return weights;
}

// 64 x Groups channels from i on (fewer at the row's end, `lanes` marks them), as vectors of
// 32 sums of words. A rounding 16-bit multiply computes each tap's term as blurTerm does.
// Two groups at a time halve the work of walking the taps.
template <int Groups, bool Tail>
QUILLANE_WIDE_WORDS inline void
blurVectors(const qint16* centre, const Tap* rowTaps, const LaneWeights* rowWeights,
            int rowTapCount, const uchar* const* columnRows, const LaneWeights* columnWeights,
            int columnTapCount, int i, __mmask64 lanes, __m512i (&sums)[2 * Groups]) {
#pragma GCC unroll 4
    for (int k = 0; k < 2 * Groups; ++k)
        sums[k] = _mm512_set1_epi16(1 << (BlurWordShift - 1));
    for (int t = 0; t < rowTapCount; ++t) {
        // The padded row has slack after it, so reading a whole vector there is safe.
        const qint16* from = centre + rowTaps[t].offset * 4 + i;
        const __m512i weight = _mm512_load_si512(rowWeights[t].lanes);
#pragma GCC unroll 4
        for (int k = 0; k < 2 * Groups; ++k)
            sums[k] = _mm512_add_epi16(
                sums[k], _mm512_mulhrs_epi16(_mm512_loadu_si512(from + 32 * k), weight));
    }
    for (int t = 0; t < columnTapCount; ++t) {
        const uchar* from = columnRows[t] + i;
        const __m512i weight = _mm512_load_si512(columnWeights[t].lanes);
        // At the row's end, its last bytes once, with nothing read past them.
        const __m512i tail = Tail ? _mm512_maskz_loadu_epi8(lanes, from) : _mm512_setzero_si512();
#pragma GCC unroll 4
        for (int k = 0; k < 2 * Groups; ++k) {
            const __m256i bytes =
                !Tail    ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32 * k))
                : k == 0 ? _mm512_castsi512_si256(tail)
                         : _mm512_extracti64x4_epi64(tail, 1);
            const __m512i words = _mm512_slli_epi16(_mm512_cvtepu8_epi16(bytes), BlurWordShift);
            sums[k] = _mm512_add_epi16(sums[k], _mm512_mulhrs_epi16(words, weight));
        }
    }
}

// The bytes of two vectors of sums, in channel order (packing works within 128-bit lanes).
QUILLANE_WIDE_WORDS inline __m512i channelBytes(__m512i low, __m512i high) {
    const __m512i packed = _mm512_packus_epi16(_mm512_srli_epi16(low, BlurWordShift),
                                               _mm512_srli_epi16(high, BlurWordShift));
    return _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7), packed);
}

// One output row, each sum held in a register while all its taps are added.
QUILLANE_WIDE_WORDS void blurRow(const qint16* centre, const std::vector<Tap>& rowTaps,
                                 const std::vector<LaneWeights>& rowWeights,
                                 const uchar* const* columnRows,
                                 const std::vector<LaneWeights>& columnWeights, int count,
                                 uchar* out) {
    const int rowTapCount = int(rowTaps.size()), columnTapCount = int(columnWeights.size());
    int i = 0;
    for (; i + 128 <= count; i += 128) {
        __m512i sums[4];
        blurVectors<2, false>(centre, rowTaps.data(), rowWeights.data(), rowTapCount, columnRows,
                              columnWeights.data(), columnTapCount, i, ~__mmask64(0), sums);
        _mm512_storeu_si512(out + i, channelBytes(sums[0], sums[1]));
        _mm512_storeu_si512(out + i + 64, channelBytes(sums[2], sums[3]));
    }
    for (; i < count; i += 64) {
        const __mmask64 lanes = count - i >= 64 ? ~__mmask64(0) : (__mmask64(1) << (count - i)) - 1;
        __m512i sums[2];
        blurVectors<1, true>(centre, rowTaps.data(), rowWeights.data(), rowTapCount, columnRows,
                             columnWeights.data(), columnTapCount, i, lanes, sums);
        _mm512_mask_storeu_epi8(out + i, lanes, channelBytes(sums[0], sums[1]));
    }
}

#pragma GCC diagnostic pop

} // namespace

bool wideBoxBlur(const QImage& input, const std::vector<Tap>& rowTaps,
                 const std::vector<Tap>& columnTaps, uchar* targetBits, qsizetype targetStride) {
    if (!hasWideWords())
        return false;
    const int width = input.width();
    const int height = input.height();
    const int margin = reach(rowTaps);
    const uchar* const sourceBits = input.constBits();
    const qsizetype sourceStride = input.bytesPerLine();
    const std::vector<LaneWeights> rowWeights = laneWeights(rowTaps);
    const std::vector<LaneWeights> columnWeights = laneWeights(columnTaps);
    // The column taps read the picture's bytes where they are: rows widened to words would
    // take twice the room in the caches, for a conversion that costs little.
    forEachRowBand(height, qint64(width) * qint64(rowTaps.size() + columnTaps.size()) / 4,
                   [&](int first, int end) {
                       std::vector<qint16> padded(size_t(width + 2 * margin) * 4 + BlurRowSlack);
                       std::vector<const uchar*> columns(columnTaps.size());
                       for (int y = first; y < end; ++y) {
                           padRow(sourceBits + y * sourceStride, width, margin, padded.data());
                           for (size_t t = 0; t < columnTaps.size(); ++t)
                               columns[t] = sourceBits +
                                            std::clamp(y + columnTaps[t].offset, 0, height - 1) *
                                                sourceStride;
                           blurRow(padded.data() + margin * 4, rowTaps, rowWeights, columns.data(),
                                   columnWeights, width * 4, targetBits + y * targetStride);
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
