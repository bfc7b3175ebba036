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

// Writes target row by row from source, with both cores: row(sourceRow, targetRow, width)
// for every row. An empty source gives an empty target.
void mapRows(const QImage& source, QImage& target,
             void (*row)(const quint32* from, quint32* to, int width));

// Copies `count` pixels from a small buffer to `to`. For a large target (`past`) the
// pixels go around the caches: the target's old contents are not read in first, which
// spares a third of the memory traffic of a pass; finishPast() ends such a stretch.
void writeOut(const quint32* buffer, quint32* to, int count, bool past);
void finishPast();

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
    if (input.isNull()) {
        target = QImage();
        return;
    }
    uchar* const targetBits = prepareTarget(target, input.size());
    const qsizetype targetStride = target.bytesPerLine();
    const int width = input.width();
    const bool past = input.sizeInBytes() >= (qsizetype(8) << 20);
    const quintptr end = quintptr(input.constBits()) + quintptr(input.sizeInBytes());
    forEachRowBand(input.height(), width, [&](int first, int last) {
        alignas(64) quint32 buffer[Run];
        for (int y = first; y < last; ++y) {
            const auto* from = reinterpret_cast<const quint32*>(input.constScanLine(y));
            auto* to = reinterpret_cast<quint32*>(targetBits + y * targetStride);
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
        }
        finishPast();
    });
}

} // namespace quillane
