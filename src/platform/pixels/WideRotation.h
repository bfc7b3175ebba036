#pragma once

#include <QtGlobal>

namespace quillane {

// Samples the points (startX + x stepX, startY + x stepY) of a rotation, in fixed point with
// 32 fractional bits, for x in [begin, end), whose four neighbours all lie inside the picture
// (bits, stride, fewer than 2^31 pixels in all): sixteen points at a time on processors with
// 512-bit vectors of words, with the very arithmetic of the one-point sampler, so that the
// result is the same to the bit.
// Returns the first x it left for the caller: begin on other processors, and the last few
// points of a run elsewhere.
int wideInsideRun(const uchar* bits, qsizetype stride, qint64 startX, qint64 startY, qint64 stepX,
                  qint64 stepY, int begin, int end, quint32* out);

} // namespace quillane
