/*
 * Mirrors pictures either into a separate target row by row, or in place by swapping pixel pairs
 * within each row across row bands, choosing in place only when the picture alone owns its pixels
 * and they are already in PixelFormat.
 */
#include "platform/pixels/Flip.h"
#include "platform/pixels/RowBands.h"
#include "platform/pixels/SimdClones.h"
#include "platform/pixels/TargetImage.h"

#include <utility>

namespace quillane {

namespace {

QUILLANE_SIMD_CLONES
void mirroredRow(const quint32* __restrict source, quint32* __restrict target, int width) {
    for (int x = 0; x < width; ++x)
        target[x] = source[width - 1 - x];
}

QUILLANE_SIMD_CLONES
void mirrorRowInPlace(quint32* row, int width) {
    // The two indices meet in the middle; an odd width leaves the centre pixel where it is, and
    // widths of 0 and 1 swap nothing.
    for (int x = 0, mirror = width - 1; x < mirror; ++x, --mirror)
        std::swap(row[x], row[mirror]);
}

} // namespace

void flipHorizontalInto(const QImage& source, QImage& target) {
    mapRows(source, target, mirroredRow);
}

void flipHorizontal(QImage& image) {
    if (image.isNull())
        return;
    if (!image.isDetached() || image.format() != PixelFormat) {
        QImage flipped;
        flipHorizontalInto(image, flipped);
        image = flipped;
        return;
    }
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int width = image.width();
    forEachRowBand(image.height(), width, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            mirrorRowInPlace(reinterpret_cast<quint32*>(bits + y * stride), width);
    });
}

} // namespace quillane
