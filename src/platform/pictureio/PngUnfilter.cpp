#include "platform/pictureio/PngUnfilter.h"

#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillane {

namespace {

enum Filter { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

inline uchar paethPredictor(int left, int up, int upLeft) {
    const int towardLeft = std::abs(up - upLeft);
    const int towardUp = std::abs(left - upLeft);
    const int towardUpLeft = std::abs(left + up - 2 * upLeft);
    if (towardLeft <= towardUp && towardLeft <= towardUpLeft)
        return uchar(left);
    return uchar(towardUp <= towardUpLeft ? up : upLeft);
}

// The filters that look left: a pixel depends on the one before, its N bytes on each other
// not, so the inner loop over a pixel's bytes has a fixed count the compiler unrolls.
template <int N> void unfilterSub(uchar* row, std::size_t bytes) {
    for (std::size_t i = N; i < bytes; i += N)
        for (int k = 0; k < N; ++k)
            row[i + k] = uchar(row[i + k] + row[i + k - N]);
}

template <int N> void unfilterAverage(uchar* row, const uchar* above, std::size_t bytes) {
    for (int k = 0; k < N; ++k)
        row[k] = uchar(row[k] + (above[k] >> 1));
    for (std::size_t i = N; i < bytes; i += N)
        for (int k = 0; k < N; ++k)
            row[i + k] = uchar(row[i + k] + ((row[i + k - N] + above[i + k]) >> 1));
}

template <int N> void unfilterPaeth(uchar* row, const uchar* above, std::size_t bytes) {
    for (int k = 0; k < N; ++k)
        row[k] = uchar(row[k] + above[k]); // no left pixel: the predictor is the one above
    for (std::size_t i = N; i < bytes; i += N)
        for (int k = 0; k < N; ++k)
            row[i + k] =
                uchar(row[i + k] + paethPredictor(row[i + k - N], above[i + k], above[i + k - N]));
}

#if defined(__SSE2__)
// The same filters a pixel at a time, its bytes side by side as 16-bit lanes: the chain from
// one pixel to the next is then a few vector steps, not a few steps for each byte.

// A pixel's bytes as lanes; a whole 8-byte load where the row goes on that far (a smaller
// copy through memory would stall each load behind the store before it).
template <int N> __m128i loadPixel(const uchar* at, std::size_t remaining) {
    if (remaining >= 8)
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)),
                                 _mm_setzero_si128());
    quint64 bytes = 0;
    std::memcpy(&bytes, at, N);
    return _mm_unpacklo_epi8(_mm_cvtsi64_si128(qint64(bytes)), _mm_setzero_si128());
}

template <int N> void storePixel(uchar* at, __m128i lanes) {
    const quint64 bytes = quint64(_mm_cvtsi128_si64(_mm_packus_epi16(lanes, lanes)));
    std::memcpy(at, &bytes, N);
}

inline __m128i absolute(__m128i value) {
    return _mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), value));
}

template <int N> void unfilterSubSimd(uchar* row, std::size_t bytes) {
    const __m128i low = _mm_set1_epi16(0xff);
    __m128i left = _mm_setzero_si128();
    for (std::size_t i = 0; i < bytes; i += N) {
        left = _mm_and_si128(_mm_add_epi16(loadPixel<N>(row + i, bytes - i), left), low);
        storePixel<N>(row + i, left);
    }
}

template <int N> void unfilterAverageSimd(uchar* row, const uchar* above, std::size_t bytes) {
    const __m128i low = _mm_set1_epi16(0xff);
    __m128i left = _mm_setzero_si128();
    for (std::size_t i = 0; i < bytes; i += N) {
        const __m128i mean =
            _mm_srli_epi16(_mm_add_epi16(left, loadPixel<N>(above + i, bytes - i)), 1);
        left = _mm_and_si128(_mm_add_epi16(loadPixel<N>(row + i, bytes - i), mean), low);
        storePixel<N>(row + i, left);
    }
}

template <int N> void unfilterPaethSimd(uchar* row, const uchar* above, std::size_t bytes) {
    const __m128i low = _mm_set1_epi16(0xff);
    __m128i left = _mm_setzero_si128();
    __m128i upLeft = _mm_setzero_si128();
    for (std::size_t i = 0; i < bytes; i += N) {
        const __m128i up = loadPixel<N>(above + i, bytes - i);
        // The distances of left + up - upLeft to left, to up and to upLeft.
        const __m128i upStep = _mm_sub_epi16(up, upLeft);
        const __m128i leftStep = _mm_sub_epi16(left, upLeft);
        const __m128i towardLeft = absolute(upStep);
        const __m128i towardUp = absolute(leftStep);
        const __m128i towardUpLeft = absolute(_mm_add_epi16(upStep, leftStep));
        // Ties go to left, then to up.
        const __m128i notLeft = _mm_or_si128(_mm_cmpgt_epi16(towardLeft, towardUp),
                                             _mm_cmpgt_epi16(towardLeft, towardUpLeft));
        const __m128i upLeftOverUp = _mm_cmpgt_epi16(towardUp, towardUpLeft);
        const __m128i upOrUpLeft =
            _mm_or_si128(_mm_andnot_si128(upLeftOverUp, up), _mm_and_si128(upLeftOverUp, upLeft));
        const __m128i predictor =
            _mm_or_si128(_mm_andnot_si128(notLeft, left), _mm_and_si128(notLeft, upOrUpLeft));
        left = _mm_and_si128(_mm_add_epi16(loadPixel<N>(row + i, bytes - i), predictor), low);
        storePixel<N>(row + i, left);
        upLeft = up;
    }
}

// Whole pixels of 3 to 8 bytes go through the vector steps.
template <int N> constexpr bool kVectorPixels = N >= 3;
#else
template <int N> constexpr bool kVectorPixels = false;
#endif

template <int N>
void unfilterLeftward(int filter, uchar* row, const uchar* above, std::size_t bytes) {
#if defined(__SSE2__)
    if constexpr (kVectorPixels<N>) {
        switch (filter) {
        case Sub:
            unfilterSubSimd<N>(row, bytes);
            return;
        case Average:
            unfilterAverageSimd<N>(row, above, bytes);
            return;
        case Paeth:
            unfilterPaethSimd<N>(row, above, bytes);
            return;
        default:
            return;
        }
    }
#endif
    switch (filter) {
    case Sub:
        unfilterSub<N>(row, bytes);
        break;
    case Average:
        unfilterAverage<N>(row, above, bytes);
        break;
    case Paeth:
        unfilterPaeth<N>(row, above, bytes);
        break;
    default:
        break;
    }
}

} // namespace

bool unfilterPngRow(int filter, uchar* row, const uchar* above, std::size_t bytes,
                    int bytesPerPixel) {
    switch (filter) {
    case None:
        return true;
    case Up:
        for (std::size_t i = 0; i < bytes; ++i)
            row[i] = uchar(row[i] + above[i]);
        return true;
    case Sub:
    case Average:
    case Paeth:
        break;
    default:
        return false;
    }
    switch (bytesPerPixel) {
    case 1:
        unfilterLeftward<1>(filter, row, above, bytes);
        return true;
    case 2:
        unfilterLeftward<2>(filter, row, above, bytes);
        return true;
    case 3:
        unfilterLeftward<3>(filter, row, above, bytes);
        return true;
    case 4:
        unfilterLeftward<4>(filter, row, above, bytes);
        return true;
    case 6:
        unfilterLeftward<6>(filter, row, above, bytes);
        return true;
    case 8:
        unfilterLeftward<8>(filter, row, above, bytes);
        return true;
    default:
        return false;
    }
}

} // namespace quillane
