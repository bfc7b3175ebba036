/*
 * Builds test video frames from an RGB picture. Each pixel becomes BT.601 video-range Y'CbCr, and
 * luma is written for every pixel. Chroma is averaged over each 2 × 2 block (2 × 1 for the packed
 * formats) and stored in the layout of the chosen format.
 */
#include "platform/camera/TestFrameSource.h"

#include <QVideoFrameFormat>
#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

// Rounds to nearest and clamps, so 235.6 gives 236 and a value below zero gives 0.
uchar toByte(double value) {
    return uchar(std::clamp(std::lround(value), 0l, 255l));
}

struct YCbCr {
    double y, cb, cr;
};

// BT.601, video range.
YCbCr fromRgb(QRgb rgb) {
    // Example: white gives luma 255, so Y is 235 and Cb = Cr = 128. Pure blue (0, 0, 255) gives
    // luma 29.07, so Y ≈ 41 and Cb ≈ 240.
    const double r = qRed(rgb), g = qGreen(rgb), b = qBlue(rgb);
    const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
    return {16 + luma * 219.0 / 255.0, 128 + (b - luma) / 1.772 * 224.0 / 255.0,
            128 + (r - luma) / 1.402 * 224.0 / 255.0};
}

} // namespace

QVideoFrame encodeVideoFrame(const QImage& picture, QVideoFrameFormat::PixelFormat format) {
    using F = QVideoFrameFormat;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    QVideoFrameFormat frameFormat(rgb.size(), format);
    frameFormat.setColorSpace(F::ColorSpace_BT601);
    frameFormat.setColorRange(F::ColorRange_Video);
    QVideoFrame frame(frameFormat);
    // A frame that cannot be mapped for writing yields an empty, invalid frame.
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const bool packed = format == F::Format_YUYV || format == F::Format_UYVY;
    // Packed formats share chroma only between two horizontal neighbours, the others over two rows
    // as well. The block loops rely on the even width and height that the header requires.
    const int blockHeight = packed ? 1 : 2;
    auto at = [&](int x, int y) { return fromRgb(rgb.pixel(x, y)); };
    for (int by = 0; by < height; by += blockHeight) {
        for (int bx = 0; bx < width; bx += 2) {
            double cb = 0, cr = 0;
            int count = 0;
            for (int y = by; y < by + blockHeight; ++y) {
                for (int x = bx; x < bx + 2; ++x) {
                    const YCbCr sample = at(x, y);
                    cb += sample.cb;
                    cr += sample.cr;
                    ++count;
                    const uchar luma = toByte(sample.y);
                    // In a packed row, luma sits at every second byte: offset 0 for YUYV, 1 for
                    // UYVY.
                    if (packed)
                        frame.bits(0)[y * frame.bytesPerLine(0) + x * 2 +
                                      (format == F::Format_YUYV ? 0 : 1)] = luma;
                    else
                        frame.bits(0)[y * frame.bytesPerLine(0) + x] = luma;
                }
            }
            const uchar u = toByte(cb / count);
            const uchar v = toByte(cr / count);
            const int cx = bx / 2;
            // Chroma coordinates are halved both ways. Packed formats ignore cy and write their
            // group into row by.
            const int cy = by / 2;
            switch (format) {
            case F::Format_YUYV:
            case F::Format_UYVY: {
                uchar* group = frame.bits(0) + by * frame.bytesPerLine(0) + cx * 4;
                // YUYV stores Y0 U Y1 V, so U is at byte 1 and V at byte 3; UYVY puts U at byte 0
                // and V at byte 2.
                const int first = format == F::Format_YUYV ? 1 : 0;
                group[first] = u;
                group[first + 2] = v;
                break;
            }
            case F::Format_NV12:
            case F::Format_NV21: {
                uchar* pair = frame.bits(1) + cy * frame.bytesPerLine(1) + cx * 2;
                pair[format == F::Format_NV12 ? 0 : 1] = u;
                pair[format == F::Format_NV12 ? 1 : 0] = v;
                break;
            }
            case F::Format_YUV420P:
            case F::Format_YV12: {
                // 3 - uPlane names the other chroma plane: V is in plane 2 for YUV420P and in
                // plane 1 for YV12.
                const int uPlane = format == F::Format_YUV420P ? 1 : 2;
                frame.bits(uPlane)[cy * frame.bytesPerLine(uPlane) + cx] = u;
                frame.bits(3 - uPlane)[cy * frame.bytesPerLine(3 - uPlane) + cx] = v;
                break;
            }
            default:
                break;
            }
        }
    }
    frame.unmap();
    return frame;
}

} // namespace quillane
