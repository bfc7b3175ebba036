#pragma once

#include <QImage>
#include <QVideoFrame>
#include <QVideoFrameFormat>

namespace quillane {

// Fixed-point coefficients (16 fractional bits) that turn one Y'CbCr sample into R'G'B':
//   R = ys * (Y - y0) + vr * (V - 128)
//   G = ys * (Y - y0) - ug * (U - 128) - vg * (V - 128)
//   B = ys * (Y - y0) + ub * (U - 128)
// each rounded to the nearest integer and clamped to 0..255. With luma weights Kr and Kb
// (Kg = 1 - Kr - Kb) and chroma scale cs: vr = cs * 2 (1 - Kr), ub = cs * 2 (1 - Kb),
// ug = cs * 2 (1 - Kb) Kb / Kg, vg = cs * 2 (1 - Kr) Kr / Kg. Video range has y0 = 16,
// ys = 255 / 219 and cs = 255 / 224; full range has y0 = 0 and ys = cs = 1.
struct YuvMatrix {
    int y0;
    int ys;
    int vr;
    int ug;
    int vg;
    int ub;

    // The weights of the frame's colour space (BT.601 when it names none, as webcams send)
    // and its range (video range unless it says full).
    static YuvMatrix forFormat(const QVideoFrameFormat& format);
    static YuvMatrix make(double kr, double kb, bool fullRange);
};

// The pixel formats convertFrameInto() converts with its own loops; others go through
// QVideoFrame::toImage(), which is correct but much slower.
bool hasFastConversion(QVideoFrameFormat::PixelFormat format);

// Writes the frame into target as opaque premultiplied ARGB32 of the frame's size, reusing
// target's buffer when it is unshared and already of that size and format. Returns false, with
// target untouched, when the frame cannot be read.
bool convertFrameInto(const QVideoFrame& frame, QImage& target);

// The converters behind convertFrameInto(), for planes already in memory: each makes target an
// unshared premultiplied ARGB32 picture of `size` (reusing its buffer when it fits) and fills
// it. NV12 has a full-size Y plane and a half-height plane of interleaved U, V pairs (V, U
// for NV21); YUYV packs Y0 U Y1 V (U Y0 V Y1 for UYVY); I420 has three planes, U and V at
// half width and height.
void convertNv12(QSize size, const uchar* y, qsizetype yStride, const uchar* uv, qsizetype uvStride,
                 bool vFirst, const YuvMatrix& matrix, QImage& target);
void convertYuyv(QSize size, const uchar* packed, qsizetype stride, bool yFirst,
                 const YuvMatrix& matrix, QImage& target);
void convertI420(QSize size, const uchar* y, qsizetype yStride, const uchar* u, qsizetype uStride,
                 const uchar* v, qsizetype vStride, const YuvMatrix& matrix, QImage& target);

} // namespace quillane
