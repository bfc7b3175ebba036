/*
 * Turns premultiplied ARGB32 pictures grey or inverted through the shared pixel helpers.
 * Monochrome runs monochromeRow on each run of pixels through mapPixels. Invert passes
 * mapThroughTable a table of 255 - c, together with invertRun, which wraps invertRow for that
 * call.
 */
#include "platform/pixels/ToneEffects.h"
#include "platform/pixels/ChannelTable.h"
#include "platform/pixels/RowBands.h"
#include "platform/pixels/SimdClones.h"
#include "platform/pixels/TargetImage.h"

#include <algorithm>

namespace quillane {

namespace {

// The grey weights in 16-bit fixed point; they add up to exactly 65536, so white stays white.
constexpr quint32 RedWeight = 13933;   // 0.2126
// 13933 + 46871 + 4732 = 65536, so a white pixel gives (65536 * 255 + 32768) >> 16 = 255.
constexpr quint32 GreenWeight = 46871; // 0.7152
constexpr quint32 BlueWeight = 4732;   // 0.0722

QUILLANE_SIMD_CLONES
void monochromeRow(const quint32* source, quint32* target, int width) {
    for (int x = 0; x < width; ++x) {
        const quint32 pixel = source[x];
        // A 16-bit fixed-point weighted sum; adding 32768 rounds to nearest before the shift.
        const quint32 grey =
            (RedWeight * ((pixel >> 16) & 0xffu) + GreenWeight * ((pixel >> 8) & 0xffu) +
             BlueWeight * (pixel & 0xffu) + 32768u) >>
            16;
        // Alpha passes through unchanged, and grey, being at most the largest stored channel,
        // stays within it.
        target[x] = (pixel & 0xff000000u) | (grey << 16) | (grey << 8) | grey;
    }
}

// alpha - c, and 0 for the (invalid) stored colour above its alpha.
inline quint32 invertedChannel(quint32 pixel, int shift, int alpha) {
    // The clamp stops a wrap: alpha 128 with c 200 gives 0, while with c 100 it gives 28.
    return quint32(std::max(alpha - int((pixel >> shift) & 0xffu), 0)) << shift;
}

QUILLANE_SIMD_CLONES
void invertRow(const quint32* source, quint32* target, int width) {
    for (int x = 0; x < width; ++x) {
        const quint32 pixel = source[x];
        const int alpha = int(pixel >> 24);
        target[x] = (pixel & 0xff000000u) | invertedChannel(pixel, 16, alpha) |
                    invertedChannel(pixel, 8, alpha) | invertedChannel(pixel, 0, alpha);
    }
}

// The last argument is unused; this adapts invertRow to the signature mapThroughTable expects.
void invertRun(const quint32* from, quint32* to, int count, const void*) {
    invertRow(from, to, count);
}

} // namespace

void monochromeInto(const QImage& source, QImage& target) {
    mapPixels(source, target, monochromeRow);
}

void invertInto(const QImage& source, QImage& target) {
    // Built once on first call; static initialisation of a local is thread-safe in C++11.
    static const ChannelTable table = [] {
        ChannelTable values;
        for (int c = 0; c < 256; ++c)
            values[c] = uchar(255 - c);
        return values;
    }();
    mapThroughTable(source, target, table, invertRun, nullptr);
}

} // namespace quillane
