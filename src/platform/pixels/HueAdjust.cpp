#include "platform/pixels/Adjustments.h"
#include "platform/pixels/SimdClones.h"
#include "platform/pixels/TargetImage.h"

#include <algorithm>

namespace quillane {

namespace {

inline float selectFloat(bool condition, float yes, float no) {
    return condition ? yes : no;
}

// One channel of the colour with hue h (in sixths of a turn, 0..6), largest channel v and
// spread d = v - m: v - d * clamp(min(k, 4 - k), 0, 1) with k = (n + h) mod 6, where n is 5, 3
// and 1 for red, green and blue. This is the sextant table (V, t, p), (q, V, p), ... written
// without branches.
inline float hueChannel(float n, float h, float v, float d) {
    float k = n + h;
    k = selectFloat(k >= 6.0f, k - 6.0f, k);
    return v - d * std::max(0.0f, std::min(std::min(k, 4.0f - k), 1.0f));
}

// Hue in sixths of a turn, so a turn by u / 2 adds 3 u. Written without branches (and built
// without trapping maths) so that the loop vectorises.
QUILLANE_SIMD_CLONES
void hueRow(const quint32* source, quint32* target, int width, float shift) {
    for (int x = 0; x < width; ++x) {
        const quint32 pixel = source[x];
        const float r = float(int((pixel >> 16) & 0xffu));
        const float g = float(int((pixel >> 8) & 0xffu));
        const float b = float(int(pixel & 0xffu));
        const float v = std::max(r, std::max(g, b));
        const float m = std::min(r, std::min(g, b));
        const float d = v - m;
        const float inverse = 1.0f / std::max(d, 1.0f); // d is 0 or at least one step
        const float hueIfRed = (g - b) * inverse;
        const float hueIfGreen = 2.0f + (b - r) * inverse;
        const float hueIfBlue = 4.0f + (r - g) * inverse;
        float h = selectFloat(r == v, hueIfRed, selectFloat(g == v, hueIfGreen, hueIfBlue));
        h += shift; // now within -4..8
        h = selectFloat(h < 0.0f, h + 6.0f, h);
        h = selectFloat(h >= 6.0f, h - 6.0f, h);
        const float outR = hueChannel(5.0f, h, v, d);
        const float outG = hueChannel(3.0f, h, v, d);
        const float outB = hueChannel(1.0f, h, v, d);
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
