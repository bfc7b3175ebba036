#include "platform/pixels/Adjustments.h"
#include "platform/pixels/ChannelTable.h"
#include "platform/pixels/SimdClones.h"
#include "platform/pixels/TargetImage.h"

#include <algorithm>

namespace quillane {

namespace {

// With a = alpha and c a stored (premultiplied) channel, (c / a - 0.5) * k + 0.5 + b, kept
// within 0..1 and multiplied by a again, equals k * c + a * (0.5 - 0.5 * k + b) kept within
// 0..a: no division, and a = 0 gives 0 by itself.
inline quint32 adjustedChannel(quint32 pixel, int shift, float k, float alphaTerm, float alpha) {
    float c = float(int((pixel >> shift) & 0xffu)) * k + alphaTerm;
    c = std::min(std::max(c, 0.0f), alpha);
    return quint32(int(c + 0.5f)) << shift;
}

QUILLANE_SIMD_CLONES
void contrastRow(const quint32* source, quint32* target, int width, float k, float m) {
    for (int x = 0; x < width; ++x) {
        const quint32 pixel = source[x];
        const float alpha = float(int(pixel >> 24));
        const float alphaTerm = alpha * m;
        target[x] = (pixel & 0xff000000u) | adjustedChannel(pixel, 16, k, alphaTerm, alpha) |
                    adjustedChannel(pixel, 8, k, alphaTerm, alpha) |
                    adjustedChannel(pixel, 0, k, alphaTerm, alpha);
    }
}

struct Settings {
    float k, m;
};

void contrastRun(const quint32* from, quint32* to, int count, const void* context) {
    const auto* settings = static_cast<const Settings*>(context);
    contrastRow(from, to, count, settings->k, settings->m);
}

} // namespace

void contrastInto(const QImage& source, float contrast, float brightness, QImage& target) {
    const float k = std::max(contrast, 0.0f);
    const Settings settings{k, 0.5f - 0.5f * k + brightness};
    // An opaque pixel's channel depends on its own value alone: the row loop itself fills
    // the table, so that both ways give the same pixels.
    std::array<quint32, 256> opaque, adjusted;
    for (quint32 c = 0; c < 256; ++c)
        opaque[c] = 0xff000000u | c;
    contrastRun(opaque.data(), adjusted.data(), 256, &settings);
    ChannelTable table;
    for (int c = 0; c < 256; ++c)
        table[c] = uchar(adjusted[c] & 0xffu);
    mapThroughTable(source, target, table, contrastRun, &settings);
}

} // namespace quillane
