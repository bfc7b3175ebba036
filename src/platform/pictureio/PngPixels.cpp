#include "platform/pictureio/PngPixels.h"

// Plain loops for the compiler to vectorise; on x86-64 each is built for AVX2 too, and the
// loader picks what the processor has. Qt's own inline conversions, called per pixel, do not
// vectorise and took several times as long.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__)
#define QUILLANE_PNG_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUILLANE_PNG_CLONES
#endif

namespace quillane {

namespace {

inline quint32 sample16(const uchar* at) {
    return quint32(at[0]) << 8 | at[1];
}

// QRgba64::toArgb32's rounding of a 16-bit value to 8 bits.
inline quint32 to8(quint32 value) {
    const quint32 rounded = value + 128;
    return (rounded - (rounded >> 8)) >> 8;
}

// QRgba64::premultiplied for one 16-bit channel (exact for opaque and clear alpha too).
inline quint32 premultiplied16(quint32 value, quint32 alpha) {
    const quint32 product = value * alpha;
    return (product + (product >> 16) + 0x8000) >> 16;
}

} // namespace

QUILLANE_PNG_CLONES void pngRgb8Row(const uchar* in, QRgb* out, int width) {
    for (int x = 0; x < width; ++x) {
        const uchar* pixel = in + 3 * x;
        out[x] = qRgb(pixel[0], pixel[1], pixel[2]);
    }
}

QUILLANE_PNG_CLONES void pngRgba8Row(const uchar* in, QRgb* out, int width) {
    for (int x = 0; x < width; ++x) {
        const uchar* pixel = in + 4 * x;
        out[x] = qPremultiply(qRgba(pixel[0], pixel[1], pixel[2], pixel[3]));
    }
}

QUILLANE_PNG_CLONES void pngRgb16Row(const uchar* in, QRgb* out, int width) {
    for (int x = 0; x < width; ++x) {
        const uchar* pixel = in + 6 * x;
        out[x] = 0xff000000u | to8(sample16(pixel)) << 16 | to8(sample16(pixel + 2)) << 8 |
                 to8(sample16(pixel + 4));
    }
}

QUILLANE_PNG_CLONES void pngRgba16Row(const uchar* in, QRgb* out, int width) {
    for (int x = 0; x < width; ++x) {
        const uchar* pixel = in + 8 * x;
        const quint32 alpha = sample16(pixel + 6);
        out[x] = to8(alpha) << 24 | to8(premultiplied16(sample16(pixel), alpha)) << 16 |
                 to8(premultiplied16(sample16(pixel + 2), alpha)) << 8 |
                 to8(premultiplied16(sample16(pixel + 4), alpha));
    }
}

} // namespace quillane
