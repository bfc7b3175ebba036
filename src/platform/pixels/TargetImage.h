#pragma once

#include "platform/pixels/RowBands.h"

#include <QImage>
#include <algorithm>

namespace quillane {

// Every picture operation works on premultiplied 32-bit ARGB.
inline constexpr QImage::Format PixelFormat = QImage::Format_ARGB32_Premultiplied;

// The picture an operation reads: a shallow copy in PixelFormat (converted when it is in
// another format). Holding this copy also keeps the source's pixels alive and shared while
// the operation writes its target, even when the caller passed the same QImage as source
// and target.
QImage sourcePixels(const QImage& source);

// Makes target a PixelFormat picture of the given size that no other QImage shares, and
// returns its pixels. The existing buffer is reused when it already fits; otherwise a new one
// is allocated (FacilityError when that fails). The contents are left as they are.
uchar* prepareTarget(QImage& target, QSize size);

// The same for an operation that reads `source`: the values it writes are in the source's
// colour space, so the target is tagged with it (a reused buffer drops an older tag).
uchar* prepareTargetFor(const QImage& source, QImage& target, QSize size);

// Copies `count` pixels from a small buffer to `to`. For a large target (`past`) the
// pixels go around the caches: the target's old contents are not read in first, which
// spares a third of the memory traffic of a pass; finishPast() ends such a stretch.
void writeOut(const quint32* buffer, quint32* to, int count, bool past);
// The same for `count` transparent pixels.
void clearOut(quint32* to, int count, bool past);
void finishPast();

// Whether a pass that writes a picture of this one's size should write past the caches.
inline bool writesPastCaches(const QImage& picture) {
    return picture.sizeInBytes() >= (qsizetype(8) << 20);
}

// Writes target row by row from source, with both cores: row(sourceRow, targetRow, width)
// for every row; each core's stretch ends with finishPast(), so rows may be written past the
// caches. An empty source gives an empty target.
template <class Row> void mapRows(const QImage& source, QImage& target, const Row& row) {
    const QImage input = sourcePixels(source);
    if (input.isNull()) {
        target = QImage();
        return;
    }
    uchar* const targetBits = prepareTargetFor(input, target, input.size());
    const qsizetype targetStride = target.bytesPerLine();
    const int width = input.width();
    forEachRowBand(input.height(), width, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            row(reinterpret_cast<const quint32*>(input.constScanLine(y)),
                reinterpret_cast<quint32*>(targetBits + y * targetStride), width);
        finishPast();
    });
}

// Writes target from source pixel by pixel, with both cores: pixels(from, to, count) on runs
// of a row, each into a buffer that stays in the first-level cache and is then written out
// (past the caches for a large target). For operations where each pixel depends on the same
// source pixel alone. An empty source gives an empty target.
template <class Pixels> void mapPixels(const QImage& source, QImage& target, const Pixels& pixels) {
    // A short run keeps the buffer's round trip cheap; the source is asked for a few
    // kilobytes ahead, so that its memory is on its way while the run is computed.
    constexpr int Run = 256;
    constexpr int Ahead = 2048;
    const QImage input = sourcePixels(source);
    const bool past = writesPastCaches(input);
    const quintptr end = quintptr(input.constBits()) + quintptr(input.sizeInBytes());
    mapRows(input, target, [&](const quint32* from, quint32* to, int width) {
        alignas(64) quint32 buffer[Run];
        for (int x = 0; x < width; x += Run) {
            const int count = std::min(Run, width - x);
            for (int line = 0; line < count; line += 16) {
                const quintptr ahead = quintptr(from + x + line) + Ahead * sizeof(quint32);
                if (ahead < end)
                    __builtin_prefetch(reinterpret_cast<const void*>(ahead));
            }
            pixels(from + x, buffer, count);
            writeOut(buffer, to + x, count, past);
        }
    });
}

} // namespace quillane
