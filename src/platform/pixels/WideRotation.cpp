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
constexpr int Points = 16;

// GCC 12 takes the intrinsics' deliberately undefined pass-through operands for
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define QUILLANE_WIDE_WORDS __attribute__((target("avx512f,avx512bw")))

// The one-point sampler's blend of two channels per 32-bit lane (each in the low byte of a
// 16-bit word), sixteen points at once: (a 256 + (b - a) w + 128) >> 8, whose sum lies within
// 0..65535 even though its terms wrap around in 16 bits. `weight` holds w in both words.
QUILLANE_WIDE_WORDS inline __m512i mix(__m512i a, __m512i b, __m512i weight) {
    const __m512i half = _mm512_set1_epi16(128);
    return _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_add_epi16(_mm512_slli_epi16(a, 8),
                                          _mm512_mullo_epi16(_mm512_sub_epi16(b, a), weight)),
                         half),
        8);
}

// Positions in 1/256 of a pixel, rounded, of sixteen points whose fixed-point positions plus
// Half are in `low` (points 0..7) and `high` (points 8..15).
QUILLANE_WIDE_WORDS inline __m512i sixteenths(__m512i low, __m512i high) {
    const __m256i first = _mm512_cvtepi64_epi32(_mm512_srai_epi64(low, FractionBits - 8));
    const __m256i second = _mm512_cvtepi64_epi32(_mm512_srai_epi64(high, FractionBits - 8));
    return _mm512_inserti64x4(_mm512_castsi256_si512(first), second, 1);
}

// Red and blue, or alpha and green, of sixteen pixels in the low bytes of their words.
QUILLANE_WIDE_WORDS inline __m512i redBlue(__m512i pixels) {
    return _mm512_and_si512(pixels, _mm512_set1_epi32(0x00ff00ff));
}
QUILLANE_WIDE_WORDS inline __m512i alphaGreen(__m512i pixels) {
    return redBlue(_mm512_srli_epi32(pixels, 8));
}

// A value of the low word copied into the high word of each lane.
QUILLANE_WIDE_WORDS inline __m512i bothWords(__m512i value) {
    return _mm512_or_si512(value, _mm512_slli_epi32(value, 16));
}

// Eight pairs of pixels. The gather writes into a fresh zero: GCC would otherwise merge it
// into whatever register it picks, and every gather would wait for the one before.
QUILLANE_WIDE_WORDS inline __m512i gather(__m256i at, const long long* pixels, int) {
    return _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), __mmask8(0xff),
                                       _mm512_cvtepi32_epi64(at), pixels, 4);
}

// Sixteen points at a time. Each point's two neighbours of a row come in one 64-bit gather;
// the pixels are then sorted into left and right ones, and the blends work on red and blue,
// then alpha and green, of all sixteen points at once.
QUILLANE_WIDE_WORDS int insideRun(const uchar* bits, qsizetype stride, qint64 startX, qint64 startY,
                                  qint64 stepX, qint64 stepY, int begin, int end, quint32* out) {
    const __m512i lanes = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i stepsX = _mm512_mullox_epi64(lanes, _mm512_set1_epi64(stepX));
    const __m512i stepsY = _mm512_mullox_epi64(lanes, _mm512_set1_epi64(stepY));
    const __m512i eighthX = _mm512_set1_epi64(8 * stepX);
    const __m512i eighthY = _mm512_set1_epi64(8 * stepY);
    const __m512i low8 = _mm512_set1_epi32(255);
    const __m512i linePixels = _mm512_set1_epi32(int(stride / 4));
    const __m512i lefts =
        _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i rights = _mm512_add_epi32(lefts, _mm512_set1_epi32(1));
    const auto* pixels = reinterpret_cast<const long long*>(bits);
    int x = begin;
    for (; x + Points <= end; x += Points) {
        const __m512i fixedX =
            _mm512_add_epi64(_mm512_set1_epi64(startX + x * stepX + Half), stepsX);
        const __m512i fixedY =
            _mm512_add_epi64(_mm512_set1_epi64(startY + x * stepY + Half), stepsY);
        const __m512i x256 = sixteenths(fixedX, _mm512_add_epi64(fixedX, eighthX));
        const __m512i y256 = sixteenths(fixedY, _mm512_add_epi64(fixedY, eighthY));
        // Across and down weights, 0..255, in both words of each lane.
        const __m512i wx = bothWords(_mm512_and_si512(x256, low8));
        const __m512i wy = bothWords(_mm512_and_si512(y256, low8));
        // The top-left neighbour, counted in pixels from the first.
        const __m512i at = _mm512_add_epi32(
            _mm512_mullo_epi32(_mm512_srai_epi32(y256, 8), linePixels), _mm512_srai_epi32(x256, 8));
        const __m512i below = _mm512_add_epi32(at, linePixels);
        const __m512i top0 = gather(_mm512_castsi512_si256(at), pixels, 4);
        const __m512i top1 = gather(_mm512_extracti64x4_epi64(at, 1), pixels, 4);
        const __m512i bottom0 = gather(_mm512_castsi512_si256(below), pixels, 4);
        const __m512i bottom1 = gather(_mm512_extracti64x4_epi64(below, 1), pixels, 4);
        const __m512i topLeft = _mm512_permutex2var_epi32(top0, lefts, top1);
        const __m512i topRight = _mm512_permutex2var_epi32(top0, rights, top1);
        const __m512i bottomLeft = _mm512_permutex2var_epi32(bottom0, lefts, bottom1);
        const __m512i bottomRight = _mm512_permutex2var_epi32(bottom0, rights, bottom1);
        const __m512i rb = mix(mix(redBlue(topLeft), redBlue(topRight), wx),
                               mix(redBlue(bottomLeft), redBlue(bottomRight), wx), wy);
        const __m512i ag = mix(mix(alphaGreen(topLeft), alphaGreen(topRight), wx),
                               mix(alphaGreen(bottomLeft), alphaGreen(bottomRight), wx), wy);
        _mm512_storeu_si512(out + x, _mm512_or_si512(rb, _mm512_slli_epi32(ag, 8)));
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
