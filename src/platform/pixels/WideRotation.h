#pragma once

#include <QtGlobal>

namespace quillane {

// Whether a row is best read from its last point back to its first: so that the source is read
// forwards along its rows (or down its columns on a steep slant), the way the processor's
// prefetchers follow it far better.
inline bool readsBackwards(qint64 stepX, qint64 stepY) {
    const qint64 acrossX = stepX < 0 ? -stepX : stepX, acrossY = stepY < 0 ? -stepY : stepY;
    return acrossX >= acrossY ? stepX < 0 : stepY < 0;
}

// Samples the points (startX + x stepX, startY + x stepY) of a rotation, in fixed point with
// 32 fractional bits, for x in [begin, end), whose four neighbours all lie inside the picture
// (bits, stride, fewer than 2^31 pixels in all): sixteen points at a time on processors with
// 512-bit vectors of words, with the very arithmetic of the one-point sampler, so that the
// result is the same to the bit. The groups of sixteen go in the order readsBackwards says.
// Returns the first x it left for the caller: begin on other processors, end on these.
int wideInsideRun(const uchar* bits, qsizetype stride, qint64 startX, qint64 startY, qint64 stepX,
                  qint64 stepY, int begin, int end, quint32* out);

} // namespace quillane
