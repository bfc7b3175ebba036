/*
 * Converts camera video frames into 32-bit ARGB images, with hand-written loops for six common
 * Y'CbCr layouts and QVideoFrame::toImage() for every other format. convertFrameInto() maps the
 * frame, builds a YuvMatrix from its colour space and range, and picks a converter. Each converter
 * gives convertRows() a lambda that finds a row's Y, U and V pointers, plus a row function.
 * convertRows() splits the rows into runs that forEachRowRun() shares with one helper thread. Each
 * row function is one instantiation of the yuvRow template.
 */
#include "platform/camera/FrameConversion.h"

#include "platform/camera/RowRuns.h"
#include "platform/pixels/SimdClones.h"
#include "platform/pixels/TargetImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillane {

namespace {

// Coefficients carry 16 fractional bits, so 1.0 is 65536. Half (32768) is added once per pixel so
// that the final shift in packPixel rounds to nearest instead of down.
constexpr int Fraction = 16;
constexpr int Half = 1 << (Fraction - 1);

// Scales to fixed point and rounds to the nearest step, so 1.402 becomes 91881.
int fixedPoint(double value) {
    return int(std::lround(value * (1 << Fraction)));
}

// Drops the fractional bits and clamps each channel. A sum below zero, from strongly saturated
// chroma, ends at 0, and one at or above 256 << 16 ends at 255. Alpha is always 0xff, so the pixel
// is opaque and reads the same as premultiplied or straight ARGB.
inline quint32 packPixel(int r, int g, int b) {
    r = std::clamp(r >> Fraction, 0, 255);
    g = std::clamp(g >> Fraction, 0, 255);
    b = std::clamp(b >> Fraction, 0, 255);
    return 0xff000000u | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

// A target this large does not stay in the caches anyway: its pixels are written around them.
constexpr qsizetype PastBytes = qsizetype(4) << 20;

// Pixels converted per step of a row: a step's terms stay in the first-level cache.
constexpr int Chunk = 512;

// Reads a possibly unaligned T through memcpy, which avoids the alignment and aliasing problems of
// a pointer cast.
template <class T> inline T load(const uchar* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The three layouts of a row, each read with whole loads of its natural unit (a byte, a U V
// pair, a Y U Y V group), so that the compiler vectorises the reading as plain loads.
enum class Layout { Planar, SemiPlanar, SemiPlanarVFirst, Packed, PackedUFirst };

// One row: each chunk first spreads the chroma terms (and for packed rows the luma) over its
// pixels, then adds each pixel's luma and packs it.
template <Layout L>
inline __attribute__((always_inline)) void
yuvRow(const uchar* __restrict y, const uchar* __restrict u, const uchar* __restrict v,
       quint32* __restrict out, int width, const YuvMatrix m, bool past) {
    constexpr bool packed = L == Layout::Packed || L == Layout::PackedUFirst;
    // Per-chunk scratch on the stack: five arrays of 512 four-byte values, 10240 bytes in all.
    alignas(64) int red[Chunk], green[Chunk], blue[Chunk], luma[Chunk];
    alignas(64) quint32 pixels[Chunk];
    for (int start = 0; start < width; start += Chunk) {
        const int count = std::min(Chunk, width - start);
        // Each U, V pair covers two pixels, so a full chunk needs 256 pairs and a 5-pixel tail
        // needs 3. first is the pair index of the chunk's first pixel, exact because start is a
        // multiple of Chunk.
        const int pairs = (count + 1) / 2;
        const int first = start / 2;
        for (int i = 0; i < pairs; ++i) {
            int cu, cv;
            if constexpr (L == Layout::Planar) {
                cu = u[first + i];
                cv = v[first + i];
            } else if constexpr (L == Layout::SemiPlanar || L == Layout::SemiPlanarVFirst) {
                // Here u points at the interleaved chroma row. On a little-endian machine the
                // 16-bit load puts the row's first byte in the low half, which is U for NV12 and V
                // for NV21.
                const quint16 pair = load<quint16>(u + 2 * (first + i));
                cu = L == Layout::SemiPlanar ? pair & 0xff : pair >> 8;
                cv = L == Layout::SemiPlanar ? pair >> 8 : pair & 0xff;
            } else {
                // One 4-byte group holds two pixels. With a little-endian load, YUYV has Y0 in
                // bits 0–7, U in 8–15, Y1 in 16–23 and V in 24–31; UYVY moves every field by 8
                // bits, which shift accounts for.
                const quint32 group = load<quint32>(y + 4 * (first + i));
                const int shift = L == Layout::Packed ? 0 : 8; // Y0 U Y1 V or U Y0 V Y1
                luma[2 * i] = int(group >> shift) & 0xff;
                luma[2 * i + 1] = int(group >> (16 + shift)) & 0xff;
                cu = int(group >> (8 - shift)) & 0xff;
                cv = int(group >> (24 - shift)) & 0xff;
            }
            const int du = cu - 128;
            const int dv = cv - 128;
            // Half is folded into the chroma terms, so each pixel only adds its luma term and
            // packPixel only shifts. Both pixels of a pair get the same three terms.
            const int r = m.vr * dv + Half;
            const int g = Half - m.ug * du - m.vg * dv;
            const int b = m.ub * du + Half;
            red[2 * i] = r;
            red[2 * i + 1] = r;
            green[2 * i] = g;
            green[2 * i + 1] = g;
            blue[2 * i] = b;
            blue[2 * i + 1] = b;
        }
        for (int x = 0; x < count; ++x) {
            // Worked example, video range: Y 235 with U = V = 128 gives l = 219 × 76309 =
            // 16711671. With Half added, packPixel yields 255 in every channel. Y 16 gives l = 0
            // and black.
            const int l = ((packed ? luma[x] : y[start + x]) - m.y0) * m.ys;
            pixels[x] = packPixel(l + red[x], l + green[x], l + blue[x]);
        }
        // past is true for targets of 4 MiB or more and is passed through to writeOut unchanged.
        writeOut(pixels, out + start, count, past);
    }
}

// Each wrapper fixes one layout, so the layout branches in yuvRow are settled at compile time. All
// five share one signature, so a converter can pick one with a plain conditional.
QUILLANE_SIMD_CLONES
void planarRow(const uchar* y, const uchar* u, const uchar* v, quint32* out, int width,
               const YuvMatrix m, bool past) {
    yuvRow<Layout::Planar>(y, u, v, out, width, m, past);
}

QUILLANE_SIMD_CLONES
void semiPlanarRow(const uchar* y, const uchar* u, const uchar* v, quint32* out, int width,
                   const YuvMatrix m, bool past) {
    yuvRow<Layout::SemiPlanar>(y, u, v, out, width, m, past);
}

QUILLANE_SIMD_CLONES
void semiPlanarVFirstRow(const uchar* y, const uchar* u, const uchar* v, quint32* out, int width,
                         const YuvMatrix m, bool past) {
    yuvRow<Layout::SemiPlanarVFirst>(y, u, v, out, width, m, past);
}

QUILLANE_SIMD_CLONES
void packedRow(const uchar* y, const uchar* u, const uchar* v, quint32* out, int width,
               const YuvMatrix m, bool past) {
    yuvRow<Layout::Packed>(y, u, v, out, width, m, past);
}

QUILLANE_SIMD_CLONES
void packedUFirstRow(const uchar* y, const uchar* u, const uchar* v, quint32* out, int width,
                     const YuvMatrix m, bool past) {
    yuvRow<Layout::PackedUFirst>(y, u, v, out, width, m, past);
}

// Rows per run that the two threads claim: small enough that a thread left alone finishes the
// frame soon after the other stops helping, large enough that claiming costs nothing.
constexpr int RowsPerRun = 16;
// Smaller frames are done on the calling thread alone, where handing over would cost more.
constexpr qint64 MinPixelsToShare = 1 << 18;

// Fills target's rows on both cores; rowPlanes(row) gives the Y, U and V pointers of a row.
template <class RowPlanes, class Row>
void convertRows(QSize size, QImage& target, const YuvMatrix& matrix, RowPlanes rowPlanes,
                 Row row) {
    // prepareTarget gives the target's writable bits. Rows are addressed with the target's own
    // bytesPerLine, which may exceed width × 4.
    uchar* const bits = prepareTarget(target, size);
    const qsizetype stride = target.bytesPerLine();
    const bool past = target.sizeInBytes() >= PastBytes;
    // Example: 640 × 480 = 307200 pixels reaches 1 << 18 = 262144, so its 480 rows go out as 30
    // runs of 16. 320 × 240 = 76800 does not, so the frame is a single run, which forEachRowRun
    // does on the caller without starting the helper.
    const bool share = qint64(size.width()) * size.height() >= MinPixelsToShare;
    forEachRowRun(size.height(), share ? RowsPerRun : size.height(), [&](int first, int end) {
        for (int line = first; line < end; ++line) {
            // This lambda runs on both threads at once. rowPlanes and row must therefore only read
            // shared state, and each run writes only its own target rows.
            const auto [y, u, v] = rowPlanes(line);
            row(y, u, v, reinterpret_cast<quint32*>(bits + line * stride), size.width(), matrix,
                past);
        }
        // finishPast() runs once per run, on the thread that wrote that run, and only when past is
        // set.
        if (past)
            finishPast();
    });
}

// The three row pointers that a rowPlanes lambda returns; layouts with fewer planes repeat one
// pointer.
struct Planes {
    const uchar* y;
    const uchar* u;
    const uchar* v;
};

} // namespace

// Example, BT.601 video range: kg = 0.587, ys = 255/219 ≈ 1.164 (76309), vr ≈ 1.138 × 1.402 ≈
// 1.596 (104597). The braced values must keep YuvMatrix's field order: y0, ys, vr, ug, vg, ub.
YuvMatrix YuvMatrix::make(double kr, double kb, bool fullRange) {
    const double kg = 1 - kr - kb;
    const double ys = fullRange ? 1.0 : 255.0 / 219.0;
    const double cs = fullRange ? 1.0 : 255.0 / 224.0;
    return {fullRange ? 0 : 16,
            fixedPoint(ys),
            fixedPoint(cs * 2 * (1 - kr)),
            fixedPoint(cs * 2 * (1 - kb) * kb / kg),
            fixedPoint(cs * 2 * (1 - kr) * kr / kg),
            fixedPoint(cs * 2 * (1 - kb))};
}

// Every colour space other than BT.709 and BT.2020 takes the BT.601 weights. Only ColorRange_Full
// counts as full, so an unknown range is treated as video range.
YuvMatrix YuvMatrix::forFormat(const QVideoFrameFormat& format) {
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    switch (format.colorSpace()) {
    case QVideoFrameFormat::ColorSpace_BT709:
        return make(0.2126, 0.0722, full);
    case QVideoFrameFormat::ColorSpace_BT2020:
        return make(0.2627, 0.0593, full);
    default:
        return make(0.299, 0.114, full);
    }
}

void convertNv12(QSize size, const uchar* y, qsizetype yStride, const uchar* uv, qsizetype uvStride,
                 bool vFirst, const YuvMatrix& matrix, QImage& target) {
    convertRows(
        size, target, matrix,
        [=](int line) {
            const uchar* chroma = uv + (line / 2) * uvStride;
            return Planes{y + line * yStride, chroma, chroma};
        },
        vFirst ? semiPlanarVFirstRow : semiPlanarRow);
}

void convertYuyv(QSize size, const uchar* packed, qsizetype stride, bool yFirst,
                 const YuvMatrix& matrix, QImage& target) {
    convertRows(
        size, target, matrix,
        [=](int line) {
            // All three pointers are the packed row itself; the packed row functions read only y.
            const uchar* row = packed + line * stride;
            return Planes{row, row, row};
        },
        yFirst ? packedRow : packedUFirstRow);
}

void convertI420(QSize size, const uchar* y, qsizetype yStride, const uchar* u, qsizetype uStride,
                 const uchar* v, qsizetype vStride, const YuvMatrix& matrix, QImage& target) {
    convertRows(
        size, target, matrix,
        [=](int line) {
            // As with NV12, each U and V row serves two luma rows, but here U and V come from
            // separate planes.
            return Planes{y + line * yStride, u + (line / 2) * uStride, v + (line / 2) * vStride};
        },
        planarRow);
}

// Keep this list in step with the cases of the switch in convertFrameInto. A format listed here
// but missing there would skip toImage() and get no conversion.
bool hasFastConversion(QVideoFrameFormat::PixelFormat format) {
    switch (format) {
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_YUYV:
    case QVideoFrameFormat::Format_UYVY:
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12:
        return true;
    default:
        return false;
    }
}

bool convertFrameInto(const QVideoFrame& frame, QImage& target) {
    const QSize size = frame.size();
    // An invalid or empty frame returns false before target is touched.
    if (!frame.isValid() || size.isEmpty())
        return false;
    const auto format = frame.pixelFormat();
    if (!hasFastConversion(format)) {
        const QImage image = frame.toImage();
        if (image.isNull())
            return false;
        // The slow path replaces target with a newly converted image, so no buffer is reused
        // there.
        target = image.convertToFormat(PixelFormat);
        return true;
    }
    QVideoFrame mapped = frame; // a shallow copy: mapping does not change the caller's frame
    if (!mapped.map(QVideoFrame::ReadOnly))
        return false;
    // The matrix comes from the mapped frame's surface format, which carries the colour space and
    // range.
    const YuvMatrix matrix = YuvMatrix::forFormat(mapped.surfaceFormat());
    // The plane and stride pointers are valid only until unmap(), which runs after the chosen
    // converter has returned.
    const auto plane = [&](int index) { return static_cast<const uchar*>(mapped.bits(index)); };
    const auto stride = [&](int index) { return qsizetype(mapped.bytesPerLine(index)); };
    switch (format) {
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
        convertNv12(size, plane(0), stride(0), plane(1), stride(1),
                    format == QVideoFrameFormat::Format_NV21, matrix, target);
        break;
    case QVideoFrameFormat::Format_YUYV:
    case QVideoFrameFormat::Format_UYVY:
        convertYuyv(size, plane(0), stride(0), format == QVideoFrameFormat::Format_YUYV, matrix,
                    target);
        break;
    case QVideoFrameFormat::Format_YUV420P:
        convertI420(size, plane(0), stride(0), plane(1), stride(1), plane(2), stride(2), matrix,
                    target);
        break;
    case QVideoFrameFormat::Format_YV12:
        // YV12 stores V in plane 1 and U in plane 2, so the same I420 converter gets the two
        // planes swapped.
        convertI420(size, plane(0), stride(0), plane(2), stride(2), plane(1), stride(1), matrix,
                    target);
        break;
    default:
        break;
    }
    mapped.unmap();
    // A bottom-up frame is converted in stored row order and then flipped vertically in target.
    if (mapped.surfaceFormat().scanLineDirection() == QVideoFrameFormat::BottomToTop)
        target.mirror(false, true);
    return true;
}

} // namespace quillane
