/*
 * Maps each pixel through a 256-entry per-channel table on processors with 64-byte byte lookups,
 * and through the caller's `others` routine otherwise. The fast row takes sixteen pixels per step:
 * a block whose alphas are all 255 is looked up in registers, while any other block, and the row's
 * last few pixels, go through `others` with the same `context` the plain path uses.
 */
#include "platform/pixels/ChannelTable.h"
#include "platform/pixels/CpuFeatures.h"
#include "platform/pixels/TargetImage.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Set only on x86-64 with GCC-style compilers, where the target attribute below can build AVX-512
// code; hasByteLookups() still decides at run time.
#define QUILLANE_BYTE_LOOKUP 1
#endif

namespace quillane {

namespace {

#if defined(QUILLANE_BYTE_LOOKUP)

constexpr int Lanes = 16; // pixels in one 64-byte vector

// One row: sixteen pixels at a time through the table when all sixteen are opaque, through
// `others` otherwise. For a large target, whole aligned vectors go around the caches.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void
tableRow(const quint32* from, quint32* to, int width, const ChannelTable& table, PixelRun others,
         const void* context, bool past) {
    const __m512i t0 = _mm512_loadu_si512(table.data());
    const __m512i t1 = _mm512_loadu_si512(table.data() + 64);
    const __m512i t2 = _mm512_loadu_si512(table.data() + 128);
    const __m512i t3 = _mm512_loadu_si512(table.data() + 192);
    // Byte 3 of every 4-byte pixel, which is its alpha on this little-endian platform.
    const __mmask64 alphaBytes = 0x8888888888888888ull;
    const __m512i opaque = _mm512_set1_epi32(int(0xff000000u));
    int x = 0;
    for (; x + Lanes <= width; x += Lanes) {
        const __m512i pixels = _mm512_loadu_si512(from + x);
        __m512i result;
        if (_mm512_mask_cmpneq_epu8_mask(alphaBytes, pixels, opaque) == 0) {
            // Bytes below 128 index the first two tables, the others the last two.
            const __m512i low = _mm512_permutex2var_epi8(t0, pixels, t1);
            const __m512i high = _mm512_permutex2var_epi8(t2, pixels, t3);
            // The sign bit of each byte picks the upper pair: 195 has it set, and its low seven
            // bits, 67, index t2:t3, giving table[195].
            result = _mm512_mask_blend_epi8(_mm512_movepi8_mask(pixels), low, high);
            // Alpha bytes keep their source value, 255, not table[255].
            result = _mm512_mask_blend_epi8(alphaBytes, result, pixels);
        } else {
            alignas(64) quint32 buffer[Lanes];
            others(from + x, buffer, Lanes, context);
            result = _mm512_load_si512(buffer);
        }
        // Streaming stores need 64-byte alignment, so unaligned blocks use ordinary stores.
        if (past && (reinterpret_cast<quintptr>(to + x) & 63) == 0)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(to + x), result);
        else
            _mm512_storeu_si512(to + x, result);
    }
    if (x < width)
        others(from + x, to + x, width - x, context);
}

#endif

} // namespace

void mapThroughTable(const QImage& source, QImage& target, const ChannelTable& table,
                     PixelRun others, const void* context) {
#if defined(QUILLANE_BYTE_LOOKUP)
    if (hasByteLookups()) {
        const bool past = writesPastCaches(source);
        mapRows(source, target, [&](const quint32* from, quint32* to, int width) {
            tableRow(from, to, width, table, others, context, past);
        });
        return;
    }
#endif
    mapPixels(source, target, [others, context](const quint32* from, quint32* to, int count) {
        others(from, to, count, context);
    });
}

} // namespace quillane
