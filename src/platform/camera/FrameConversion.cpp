#include "platform/camera/FrameConversion.h"

#include "platform/pixels/RowBands.h"
#include "platform/pixels/SimdClones.h"
#include "platform/pixels/TargetImage.h"

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

constexpr int Fraction = 16;
constexpr int Half = 1 << (Fraction - 1);

int fixedPoint(double value) {
    return int(std::lround(value * (1 << Fraction)));
}

inline quint32 packPixel(int r, int g, int b) {
    r = std::clamp(r >> Fraction, 0, 255);
    g = std::clamp(g >> Fraction, 0, 255);
    b = std::clamp(b >> Fraction, 0, 255);
    return 0xff000000u | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

// One row of pixel pairs sharing one U, V sample. Luma samples of a pair lie YStep bytes
// apart (and pairs 2 * YStep apart); chroma samples of consecutive pairs lie CStep bytes apart.
// Constant steps let the compiler vectorise every layout from this one loop.
template <int YStep, int CStep>
inline __attribute__((always_inline)) void
yuvRow(const uchar* __restrict y, const uchar* __restrict u, const uchar* __restrict v,
       quint32* __restrict out, int width, const YuvMatrix m) {
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) {
        const int cu = u[i * CStep] - 128;
        const int cv = v[i * CStep] - 128;
        const int r = m.vr * cv + Half;
        const int g = Half - m.ug * cu - m.vg * cv;
        const int b = m.ub * cu + Half;
        const int l0 = (y[2 * i * YStep] - m.y0) * m.ys;
        const int l1 = (y[(2 * i + 1) * YStep] - m.y0) * m.ys;
        out[2 * i] = packPixel(l0 + r, l0 + g, l0 + b);
        out[2 * i + 1] = packPixel(l1 + r, l1 + g, l1 + b);
    }
    if (width % 2) {
        const int cu = u[pairs * CStep] - 128;
        const int cv = v[pairs * CStep] - 128;
        const int l = (y[2 * pairs * YStep] - m.y0) * m.ys;
        out[width - 1] =
            packPixel(l + m.vr * cv + Half, l + Half - m.ug * cu - m.vg * cv, l + m.ub * cu + Half);
    }
}

QUILLANE_SIMD_CLONES
void planarChromaRow(const uchar* y, const uchar* u, const uchar* v, quint32* out, int width,
                     const YuvMatrix m) {
    yuvRow<1, 1>(y, u, v, out, width, m);
}

QUILLANE_SIMD_CLONES
void interleavedChromaRow(const uchar* y, const uchar* u, const uchar* v, quint32* out, int width,
                          const YuvMatrix m) {
    yuvRow<1, 2>(y, u, v, out, width, m);
}

QUILLANE_SIMD_CLONES
void packedRow(const uchar* y, const uchar* u, const uchar* v, quint32* out, int width,
               const YuvMatrix m) {
    yuvRow<2, 4>(y, u, v, out, width, m);
}

// Fills target's rows on both cores; rowPlanes(row) gives the Y, U and V pointers of a row.
template <class RowPlanes, class Row>
void convertRows(QSize size, QImage& target, const YuvMatrix& matrix, RowPlanes rowPlanes,
                 Row row) {
    uchar* const bits = prepareTarget(target, size);
    const qsizetype stride = target.bytesPerLine();
    forEachRowBand(size.height(), size.width(), [&](int first, int end) {
        for (int line = first; line < end; ++line) {
            const auto [y, u, v] = rowPlanes(line);
            row(y, u, v, reinterpret_cast<quint32*>(bits + line * stride), size.width(), matrix);
        }
    });
}

struct Planes {
    const uchar* y;
    const uchar* u;
    const uchar* v;
};

} // namespace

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
            return vFirst ? Planes{y + line * yStride, chroma + 1, chroma}
                          : Planes{y + line * yStride, chroma, chroma + 1};
        },
        interleavedChromaRow);
}

void convertYuyv(QSize size, const uchar* packed, qsizetype stride, bool yFirst,
                 const YuvMatrix& matrix, QImage& target) {
    convertRows(
        size, target, matrix,
        [=](int line) {
            const uchar* row = packed + line * stride;
            return yFirst ? Planes{row, row + 1, row + 3} : Planes{row + 1, row, row + 2};
        },
        packedRow);
}

void convertI420(QSize size, const uchar* y, qsizetype yStride, const uchar* u, qsizetype uStride,
                 const uchar* v, qsizetype vStride, const YuvMatrix& matrix, QImage& target) {
    convertRows(
        size, target, matrix,
        [=](int line) {
            return Planes{y + line * yStride, u + (line / 2) * uStride, v + (line / 2) * vStride};
        },
        planarChromaRow);
}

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
    if (!frame.isValid() || size.isEmpty())
        return false;
    const auto format = frame.pixelFormat();
    if (!hasFastConversion(format)) {
        const QImage image = frame.toImage();
        if (image.isNull())
            return false;
        target = image.convertToFormat(PixelFormat);
        return true;
    }
    QVideoFrame mapped = frame; // a shallow copy: mapping does not change the caller's frame
    if (!mapped.map(QVideoFrame::ReadOnly))
        return false;
    const YuvMatrix matrix = YuvMatrix::forFormat(mapped.surfaceFormat());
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
        convertI420(size, plane(0), stride(0), plane(2), stride(2), plane(1), stride(1), matrix,
                    target);
        break;
    default:
        break;
    }
    mapped.unmap();
    if (mapped.surfaceFormat().scanLineDirection() == QVideoFrameFormat::BottomToTop)
        target.mirror(false, true);
    return true;
}

} // namespace quillane
