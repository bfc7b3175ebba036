#include "platform/pixels/WideRotation.h"
#include "platform/pixels/CpuFeatures.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <algorithm>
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

// Positions in 1/256 of a pixel, (p + Half) >> 24, of sixteen points p = start + offset,
// worked out exactly in 32-bit lanes: `base` (start + Half) and each lane's offset come split
// into whole 1/256ths and a remainder of 24 bits, and the two remainders carry at most one.
constexpr int Shift = FractionBits - 8;
constexpr qint64 Rest = (qint64(1) << Shift) - 1;
QUILLANE_WIDE_WORDS inline __m512i positions(qint64 base, __m512i whole, __m512i rest) {
    return _mm512_add_epi32(
        _mm512_add_epi32(_mm512_set1_epi32(int(base >> Shift)), whole),
        _mm512_srli_epi32(_mm512_add_epi32(_mm512_set1_epi32(int(base & Rest)), rest), Shift));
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

// The top-left neighbours of sixteen points, counted in pixels from the first.
QUILLANE_WIDE_WORDS inline __m512i neighbours(__m512i x256, __m512i y256, __m512i linePixels) {
    return _mm512_add_epi32(_mm512_mullo_epi32(_mm512_srai_epi32(y256, 8), linePixels),
                            _mm512_srai_epi32(x256, 8));
}

// Eight pairs of neighbouring pixels, each from `from` plus 4 index[i] bytes, as eight 64-bit
// lanes. Plain loads, not a gather: this processor's gathers cost several times as much, and
// the plain loads also let its prefetchers follow the slant.
QUILLANE_WIDE_WORDS inline __m128i twoPairs(const uchar* from, const qint32* index) {
    const auto* first = reinterpret_cast<const __m128i*>(from + qsizetype(index[0]) * 4);
    const auto* second = reinterpret_cast<const long long*>(from + qsizetype(index[1]) * 4);
    return _mm_insert_epi64(_mm_loadl_epi64(first), *second, 1);
}
QUILLANE_WIDE_WORDS inline __m512i eightPairs(const uchar* from, const qint32* index) {
    const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(twoPairs(from, index)),
                                                twoPairs(from, index + 2), 1);
    const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(twoPairs(from, index + 4)),
                                                 twoPairs(from, index + 6), 1);
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// How many points ahead of the group at hand the source is asked for, so that its memory is on
// its way (measured: from 16 to 64 all help on a slant, 32 most).
constexpr int Ahead = 32;

// Sixteen points at a time, in groups that each fill one 64-byte line of the target; the
// partial groups at both ends of a run write only the points inside it, and read the pixels of
// their other lanes from a point inside it, so that they never read past the picture. Each
// point's two neighbours of a row come in one 64-bit load; the pixels are then sorted into
// left and right ones, and the blends work on red and blue, then alpha and green, of all
// sixteen points at once.
QUILLANE_WIDE_WORDS int insideRun(const uchar* bits, qsizetype stride, qint64 startX, qint64 startY,
                                  qint64 stepX, qint64 stepY, int begin, int end, quint32* out) {
    alignas(64) qint32 offsets[4][Points];
    for (int i = 0; i < Points; ++i) {
        offsets[0][i] = qint32((i * stepX) >> Shift);
        offsets[1][i] = qint32((i * stepX) & Rest);
        offsets[2][i] = qint32((i * stepY) >> Shift);
        offsets[3][i] = qint32((i * stepY) & Rest);
    }
    const __m512i wholeX = _mm512_load_si512(offsets[0]), restX = _mm512_load_si512(offsets[1]);
    const __m512i wholeY = _mm512_load_si512(offsets[2]), restY = _mm512_load_si512(offsets[3]);
    const __m512i low8 = _mm512_set1_epi32(255);
    const __m512i linePixels = _mm512_set1_epi32(int(stride / 4));
    const __m512i lanes = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i lefts = _mm512_add_epi32(lanes, lanes);
    const __m512i rights = _mm512_add_epi32(lefts, _mm512_set1_epi32(1));
    const uchar* const below = bits + stride;
    const int first = begin - int((reinterpret_cast<quintptr>(out + begin) & 63) / 4);
    const int groups = (end - first + Points - 1) / Points;
    const bool backwards = readsBackwards(stepX, stepY);
    for (int g = 0; g < groups; ++g) {
        const int x = first + (backwards ? groups - 1 - g : g) * Points;
        const __m512i x256 = positions(startX + x * stepX + Half, wholeX, restX);
        const __m512i y256 = positions(startY + x * stepY + Half, wholeY, restY);
        // Across and down weights, 0..255, in both words of each lane.
        const __m512i wx = bothWords(_mm512_and_si512(x256, low8));
        const __m512i wy = bothWords(_mm512_and_si512(y256, low8));
        __m512i at = neighbours(x256, y256, linePixels);
        __mmask16 inside = 0xffff;
        if (x < begin || x + Points > end) {
            const int low = std::max(begin - x, 0), high = std::min(end - x, Points) - 1;
            inside = __mmask16(((2u << high) - 1) & ~((1u << low) - 1));
            const __m512i from = _mm512_min_epi32(_mm512_max_epi32(lanes, _mm512_set1_epi32(low)),
                                                  _mm512_set1_epi32(high));
            at = _mm512_permutexvar_epi32(from, at);
        }
        alignas(64) qint32 index[Points];
        _mm512_store_si512(index, at);
        if (const int later = backwards ? x - Ahead : x + Ahead;
            later >= begin && later + Points <= end) {
            alignas(64) qint32 soon[Points];
            _mm512_store_si512(soon,
                               neighbours(positions(startX + later * stepX + Half, wholeX, restX),
                                          positions(startY + later * stepY + Half, wholeY, restY),
                                          linePixels));
            // Two neighbouring points mostly share their source rows.
            for (int i = 0; i < Points; i += 2)
                _mm_prefetch(reinterpret_cast<const char*>(bits + qsizetype(soon[i]) * 4),
                             _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(below + qsizetype(soon[Points - 1]) * 4),
                         _MM_HINT_T0);
        }
        const __m512i top0 = eightPairs(bits, index), top1 = eightPairs(bits, index + 8);
        const __m512i bottom0 = eightPairs(below, index), bottom1 = eightPairs(below, index + 8);
        const __m512i topLeft = _mm512_permutex2var_epi32(top0, lefts, top1);
        const __m512i topRight = _mm512_permutex2var_epi32(top0, rights, top1);
        const __m512i bottomLeft = _mm512_permutex2var_epi32(bottom0, lefts, bottom1);
        const __m512i bottomRight = _mm512_permutex2var_epi32(bottom0, rights, bottom1);
        const __m512i rb = mix(mix(redBlue(topLeft), redBlue(topRight), wx),
                               mix(redBlue(bottomLeft), redBlue(bottomRight), wx), wy);
        const __m512i ag = mix(mix(alphaGreen(topLeft), alphaGreen(topRight), wx),
                               mix(alphaGreen(bottomLeft), alphaGreen(bottomRight), wx), wy);
        const __m512i result = _mm512_or_si512(rb, _mm512_slli_epi32(ag, 8));
        if (inside == 0xffff)
            _mm512_store_si512(out + x, result);
        else
            _mm512_mask_storeu_epi32(out + x, inside, result);
    }
    return end;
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
