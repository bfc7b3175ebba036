/*
 * Helpers that the picture operations share. sourcePixels brings the input into PixelFormat, and
 * prepareTarget or prepareTargetFor hand back a writable buffer that no other QImage shares.
 * writeOut and clearOut copy or zero runs of pixels, using non-temporal 64-byte stores when `past`
 * is set and hasWideVectors allows them, then 16-byte SSE2 stores, and otherwise memcpy or fill. A
 * stretch of streamed stores must end with finishPast.
 */
#include "platform/pixels/TargetImage.h"
#include "platform/pixels/CpuFeatures.h"
#include "platform/pixels/RecycledImage.h"

#include "platform/core/FacilityError.h"

#include <QColorSpace>
#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillane {

QImage sourcePixels(const QImage& source) {
    if (source.isNull() || source.format() == PixelFormat)
        return source;
    return source.convertToFormat(PixelFormat);
}

uchar* prepareTarget(QImage& target, QSize size) {
    // A shared buffer must not be written in place, since every QImage sharing it would change
    // too.
    const bool fits = !target.isNull() && target.isDetached() && target.size() == size &&
                      target.format() == PixelFormat;
    if (!fits) {
        target = QImage(); // drop the old buffer first, so that both never exist at once
        target = recycledImage(size);
        // An empty size yields a null image without throwing, so zero-sized pictures pass through.
        if (target.isNull() && !size.isEmpty())
            throw FacilityError(QStringLiteral("Not enough memory for a %1 x %2 picture.")
                                    .arg(size.width())
                                    .arg(size.height()));
    }
    return target.bits();
}

uchar* prepareTargetFor(const QImage& source, QImage& target, QSize size) {
    prepareTarget(target, size);
    target.setColorSpace(source.colorSpace()); // the target is not shared: nothing is copied
    return target.bits();
}

#if defined(__x86_64__) && defined(__GNUC__)
// Whole 64-byte lines at once: on processors that have them, they go out to memory far more
// smoothly than four 16-byte stores each.
__attribute__((target("avx512f"))) static void streamWide(const quint32* buffer, quint32* to,
                                                          int count) {
    int x = 0;
    // Single stores until `to` reaches a 64-byte boundary, which _mm512_stream_si512 requires;
    // e.g. an address ending in 40 bytes takes 6 pixels here, and a run shorter than that ends
    // here.
    for (; x < count && (reinterpret_cast<quintptr>(to + x) & 63) != 0; ++x)
        to[x] = buffer[x];
    for (; x + 16 <= count; x += 16)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + x), _mm512_loadu_si512(buffer + x));
    for (; x < count; ++x)
        to[x] = buffer[x];
}
#endif

void writeOut(const quint32* buffer, quint32* to, int count, bool past) {
#if defined(__x86_64__) && defined(__GNUC__)
    // The AVX-512 code is compiled only for that target, so it runs only after the run-time check.
    if (past && hasWideVectors()) {
        streamWide(buffer, to, count);
        return;
    }
#endif
#if defined(__SSE2__)
    if (past) {
        int x = 0;
        // The same head loop as streamWide, but to the 16-byte alignment that _mm_stream_si128
        // needs.
        for (; x < count && (reinterpret_cast<quintptr>(to + x) & 15) != 0; ++x)
            to[x] = buffer[x];
        for (; x + 4 <= count; x += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + x),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + x)));
        for (; x < count; ++x)
            to[x] = buffer[x];
        return;
    }
#else
    Q_UNUSED(past);
#endif
    std::memcpy(to, buffer, size_t(count) * sizeof(quint32));
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx512f"))) static void clearWide(quint32* to, int count) {
    int x = 0;
    for (; x < count && (reinterpret_cast<quintptr>(to + x) & 63) != 0; ++x)
        to[x] = 0;
    for (; x + 16 <= count; x += 16)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + x), _mm512_setzero_si512());
    for (; x < count; ++x)
        to[x] = 0;
}
#endif

void clearOut(quint32* to, int count, bool past) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (past && hasWideVectors()) {
        clearWide(to, count);
        return;
    }
#endif
#if defined(__SSE2__)
    if (past) {
        int x = 0;
        for (; x < count && (reinterpret_cast<quintptr>(to + x) & 15) != 0; ++x)
            to[x] = 0;
        for (; x + 4 <= count; x += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + x), _mm_setzero_si128());
        for (; x < count; ++x)
            to[x] = 0;
        return;
    }
#else
    Q_UNUSED(past);
#endif
    std::fill(to, to + count, 0u);
}

void finishPast() {
#if defined(__SSE2__)
    // Streamed stores are weakly ordered; the fence puts them before any later store. Without SSE2
    // nothing was streamed.
    _mm_sfence();
#endif
}

} // namespace quillane
