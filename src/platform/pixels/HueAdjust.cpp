#include "platform/pixels/Adjustments.h"
#include "platform/pixels/SimdClones.h"
#include "platform/pixels/TargetImage.h"

#include <algorithm>

namespace quillane {

namespace {

inline float selectFloat(bool condition, float yes, float no) {
    return condition ? yes : no;
}

// One channel of the colour whose hue, in sixths of a turn and multiplied by the spread
// d = v - m, is hd (0..6d), with largest channel v: v - clamp(min(k, 4d - k), 0, d) with
// k = (nd + hd) mod 6d, where n is 5, 3 and 1 for red, green and blue. This is the sextant
// table (V, t, p), (q, V, p), ... written without branches, and scaled by d so that no
// division is needed (a grey pixel, d = 0, keeps v in all three).
inline float hueChannel(float nd, float hd, float sixD, float fourD, float v, float d) {
    float k = nd + hd;
    k = selectFloat(k >= sixD, k - sixD, k);
    return v - std::min(std::max(std::min(k, fourD - k), 0.0f), d);
}

// A turn by u / 2 adds 3 u sixths, so the hue times d grows by 3 u d. Written without
// branches (and built without trapping maths) so that the loop vectorises.
QUILLANE_SIMD_CLONES
void hueRow(const quint32* source, quint32* target, int width, float shift) {
    for (int x = 0; x < width; ++x) {
        const quint32 pixel = source[x];
        const float r = float(int((pixel >> 16) & 0xffu));
        const float g = float(int((pixel >> 8) & 0xffu));
        const float b = float(int(pixel & 0xffu));
        const float v = std::max(r, std::max(g, b));
        const float d = v - std::min(r, std::min(g, b));
        const float sixD = 6.0f * d, fourD = 4.0f * d;
        // The hue times d is a whole number: (g - b), 2d + (b - r) or 4d + (r - g).
        float hd = selectFloat(r == v, g - b, selectFloat(g == v, 2.0f * d + b - r, fourD + r - g));
        hd += d * shift; // now within -4d..8d
        hd = selectFloat(hd < 0.0f, hd + sixD, hd);
        hd = selectFloat(hd >= sixD, hd - sixD, hd);
        const float outR = hueChannel(5.0f * d, hd, sixD, fourD, v, d);
        const float outG = hueChannel(3.0f * d, hd, sixD, fourD, v, d);
        const float outB = hueChannel(d, hd, sixD, fourD, v, d);
        target[x] = (pixel & 0xff000000u) | (quint32(int(outR + 0.5f)) << 16) |
                    (quint32(int(outG + 0.5f)) << 8) | quint32(int(outB + 0.5f));
    }
}

} // namespace

void hueAdjustInto(const QImage& source, float hue, QImage& target) {
    const float shift = 3.0f * hue;
    mapPixels(source, target, [shift](const quint32* from, quint32* to, int count) {
        hueRow(from, to, count, shift);
    });
}

} // namespace quillane
