#include "platform/pixels/WideRotation.h"
#include "platform/pixels/CpuFeatures.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUILLANE_WIDE_ROTATION 1
#endif

namespace quillane {

#if defined(QUILLANE_WIDE_ROTATION)

namespace {

constexpr int FractionBits = 32;
constexpr qint64 Half = qint64(1) << (FractionBits - 9);

// GCC 12 takes the intrinsics' deliberately undefined pass-through operands for
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define QUILLANE_WIDE_WORDS __attribute__((target("avx512f,avx512bw")))

// Four points, one per 128-bit lane: `pairs` holds the top pair and the bottom pair of
// neighbours of each point as four 32-bit pixels, `weights` its across weight in the low
// word and its down weight in the next. The blends of the one-point sampler, lane by lane:
// (a 256 + (b - a) w + 128) >> 8 per channel, across first, then down. The four results come
// out as the lowest 32 bits of each lane.
QUILLANE_WIDE_WORDS inline __m512i blendFour(__m512i pairs, __m512i weights) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i left = _mm512_unpacklo_epi8(pairs, zero);  // top[0], bottom[0]
    const __m512i right = _mm512_unpackhi_epi8(pairs, zero); // top[1], bottom[1]
    const __m512i wx = _mm512_shuffle_epi32(_mm512_shufflelo_epi16(weights, 0x00), _MM_PERM_AAAA);
    const __m512i wy = _mm512_shuffle_epi32(_mm512_shufflelo_epi16(weights, 0x55), _MM_PERM_AAAA);
    const __m512i half = _mm512_set1_epi16(128);
    const __m512i across = _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_add_epi16(_mm512_slli_epi16(left, 8),
                                          _mm512_mullo_epi16(_mm512_sub_epi16(right, left), wx)),
                         half),
        8);
    const __m512i lower = _mm512_bsrli_epi128(across, 8);
    const __m512i down = _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_add_epi16(_mm512_slli_epi16(across, 8),
                                          _mm512_mullo_epi16(_mm512_sub_epi16(lower, across), wy)),
                         half),
        8);
    return _mm512_packus_epi16(down, down);
}

QUILLANE_WIDE_WORDS int insideRun(const uchar* bits, qsizetype stride, qint64 startX, qint64 startY,
                                  qint64 stepX, qint64 stepY, int begin, int end, quint32* out) {
    const __m512i lanes = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i half = _mm512_set1_epi64(Half);
    const __m512i low8 = _mm512_set1_epi64(255);
    const __m512i strideBytes = _mm512_set1_epi64(stride);
    const __m512i firstFour = _mm512_set_epi64(3, 3, 2, 2, 1, 1, 0, 0);
    const __m512i lastFour = _mm512_set_epi64(7, 7, 6, 6, 5, 5, 4, 4);
    const __m512i stepsX = _mm512_mullox_epi64(lanes, _mm512_set1_epi64(stepX));
    const __m512i stepsY = _mm512_mullox_epi64(lanes, _mm512_set1_epi64(stepY));
    int x = begin;
    for (; x + 8 <= end; x += 8) {
        const __m512i fixedX = _mm512_add_epi64(_mm512_set1_epi64(startX + x * stepX), stepsX);
        const __m512i fixedY = _mm512_add_epi64(_mm512_set1_epi64(startY + x * stepY), stepsY);
        // Positions in 1/256 of a pixel, rounded: the top-left neighbour and the weights.
        const __m512i x256 = _mm512_srai_epi64(_mm512_add_epi64(fixedX, half), FractionBits - 8);
        const __m512i y256 = _mm512_srai_epi64(_mm512_add_epi64(fixedY, half), FractionBits - 8);
        const __m512i column = _mm512_srai_epi64(x256, 8);
        const __m512i row = _mm512_srai_epi64(y256, 8);
        const __m512i weights = _mm512_or_si512(
            _mm512_and_si512(x256, low8), _mm512_slli_epi64(_mm512_and_si512(y256, low8), 16));
        // Both neighbours of a row in one 64-bit load.
        const __m512i offsets =
            _mm512_add_epi64(_mm512_mul_epu32(row, strideBytes), _mm512_slli_epi64(column, 2));
        const __m512i top = _mm512_i64gather_epi64(offsets, bits, 1);
        const __m512i bottom =
            _mm512_i64gather_epi64(_mm512_add_epi64(offsets, strideBytes), bits, 1);
        // One point per 128-bit lane: [top[0], bottom[0], top[1], bottom[1]].
        for (int part = 0; part < 2; ++part) {
            const __m512i spread = part == 0 ? firstFour : lastFour;
            const __m512i pairs = _mm512_unpacklo_epi32(_mm512_permutexvar_epi64(spread, top),
                                                        _mm512_permutexvar_epi64(spread, bottom));
            const __m512i blended = blendFour(pairs, _mm512_permutexvar_epi64(spread, weights));
            const __m512i four = _mm512_maskz_compress_epi32(0x1111, blended);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4 * part),
                             _mm512_castsi512_si128(four));
        }
    }
    return x;
}

#pragma GCC diagnostic pop

} // namespace

int wideInsideRun(const uchar* bits, qsizetype stride, qint64 startX, qint64 startY, qint64 stepX,
                  qint64 stepY, int begin, int end, quint32* out) {
    if (!hasWideWords())
        return begin;
    return insideRun(bits, stride, startX, startY, stepX, stepY, begin, end, out);
}

#else

int wideInsideRun(const uchar*, qsizetype, qint64, qint64, qint64, qint64, int begin, int,
                  quint32*) {
    return begin;
}

#endif

} // namespace quillane
