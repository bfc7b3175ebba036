// Camera frames to ARGB32: every layout against a double-precision reference of the Y'CbCr
// formulas, padded rows, buffer reuse, and frames that cannot be read.
#include "ImageCompare.h"
#include "platform/camera/FrameConversion.h"
#include "platform/camera/TestFrameSource.h"

#include <QTest>
#include <cmath>
#include <vector>

using namespace quillane;
using F = QVideoFrameFormat;

namespace {

struct Sample {
    int y, u, v;
};

// The reference: the conversion formulas in double precision, rounded once at the end.
QRgb reference(Sample s, double kr, double kb, bool full) {
    const double kg = 1 - kr - kb;
    const double luma = full ? s.y : (s.y - 16) * 255.0 / 219.0;
    const double cs = full ? 1.0 : 255.0 / 224.0;
    const double cb = (s.u - 128) * cs, cr = (s.v - 128) * cs;
    auto byte = [](double value) { return int(std::clamp(std::lround(value), 0l, 255l)); };
    return qRgb(byte(luma + 2 * (1 - kr) * cr),
                byte(luma - 2 * (1 - kb) * kb / kg * cb - 2 * (1 - kr) * kr / kg * cr),
                byte(luma + 2 * (1 - kb) * cb));
}

// Pairs of pixels side by side share one chroma sample; in 4:2:0 layouts two rows share it.
// Awkward values: the range ends, samples outside video range, colours that clip.
const std::vector<Sample> kPairs = {
    {16, 128, 128},  {235, 128, 128}, {81, 90, 240}, {145, 54, 34},  {41, 240, 110}, {0, 0, 0},
    {255, 255, 255}, {128, 0, 255},   {200, 255, 0}, {17, 129, 127}, {100, 60, 200}, {60, 200, 60},
};

int lumaOf(int pair, int second, int row) {
    return std::clamp(kPairs[pair].y + (second ? 7 : 0) - row * 3, 0, 255);
}

} // namespace

class FrameConversionTest : public QObject {
    Q_OBJECT
private slots:
    void matchesTheReference_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("space");
        QTest::addColumn<bool>("full");
        QTest::addColumn<int>("padding");
        for (auto [name, format] : {std::pair{"NV12", F::Format_NV12},
                                    {"NV21", F::Format_NV21},
                                    {"YUYV", F::Format_YUYV},
                                    {"UYVY", F::Format_UYVY},
                                    {"I420", F::Format_YUV420P},
                                    {"YV12", F::Format_YV12}}) {
            QTest::addRow("%s BT.601 video", name) << int(format) << 601 << false << 0;
            QTest::addRow("%s BT.601 video padded", name) << int(format) << 601 << false << 13;
            QTest::addRow("%s BT.709 video", name) << int(format) << 709 << false << 0;
            QTest::addRow("%s BT.601 full", name) << int(format) << 601 << true << 0;
        }
        QTest::addRow("NV12 BT.2020 full") << int(F::Format_NV12) << 2020 << true << 3;
    }
    void matchesTheReference() {
        QFETCH(int, format);
        QFETCH(int, space);
        QFETCH(bool, full);
        QFETCH(int, padding);
        const int pairs = int(kPairs.size());
        const int width = 2 * pairs, height = 2;
        const auto pixelFormat = F::PixelFormat(format);
        const bool packed = pixelFormat == F::Format_YUYV || pixelFormat == F::Format_UYVY;
        const bool vFirst = pixelFormat == F::Format_NV21 || pixelFormat == F::Format_YV12;

        // Planes laid out by hand, each row `padding` bytes longer than it needs.
        const qsizetype yStride = (packed ? 2 * width : width) + padding;
        const qsizetype cStride =
            (pixelFormat == F::Format_NV12 || pixelFormat == F::Format_NV21 ? width : pairs) +
            padding;
        std::vector<uchar> y(yStride * height, 0xEE), u(cStride, 0xEE), v(cStride, 0xEE),
            uv(cStride, 0xEE);
        for (int row = 0; row < height; ++row) {
            for (int p = 0; p < pairs; ++p) {
                // Packed rows carry their own chroma: the second row repeats the first's.
                const Sample s = kPairs[p];
                if (packed) {
                    uchar* group = y.data() + row * yStride + 4 * p;
                    const int luma = pixelFormat == F::Format_YUYV ? 0 : 1;
                    group[luma] = uchar(lumaOf(p, 0, row));
                    group[luma + 2] = uchar(lumaOf(p, 1, row));
                    group[1 - luma] = uchar(s.u);
                    group[3 - luma] = uchar(s.v);
                } else {
                    y[row * yStride + 2 * p] = uchar(lumaOf(p, 0, row));
                    y[row * yStride + 2 * p + 1] = uchar(lumaOf(p, 1, row));
                    u[p] = uchar(s.u);
                    v[p] = uchar(s.v);
                    uv[2 * p] = uchar(vFirst ? s.v : s.u);
                    uv[2 * p + 1] = uchar(vFirst ? s.u : s.v);
                }
            }
        }
        const double kr = space == 709 ? 0.2126 : space == 2020 ? 0.2627 : 0.299;
        const double kb = space == 709 ? 0.0722 : space == 2020 ? 0.0593 : 0.114;
        const YuvMatrix matrix = YuvMatrix::make(kr, kb, full);
        const QSize size(width, height);
        QImage out;
        switch (pixelFormat) {
        case F::Format_NV12:
        case F::Format_NV21:
            convertNv12(size, y.data(), yStride, uv.data(), cStride, vFirst, matrix, out);
            break;
        case F::Format_YUYV:
        case F::Format_UYVY:
            convertYuyv(size, y.data(), yStride, pixelFormat == F::Format_YUYV, matrix, out);
            break;
        default:
            convertI420(size, y.data(), yStride, u.data(), cStride, v.data(), cStride, matrix, out);
        }
        QCOMPARE(out.size(), size);
        QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
        int worst = 0;
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                const Sample s = kPairs[x / 2];
                const QRgb want = reference({lumaOf(x / 2, x % 2, row), s.u, s.v}, kr, kb, full);
                const QRgb got = out.pixel(x, row);
                QCOMPARE(qAlpha(got), 255);
                worst = std::max({worst, std::abs(qRed(got) - qRed(want)),
                                  std::abs(qGreen(got) - qGreen(want)),
                                  std::abs(qBlue(got) - qBlue(want))});
            }
        }
        QVERIFY2(worst <= 1, qPrintable(QString("off by %1").arg(worst)));
    }

    // Whole frames, as the camera hands them over: the frame's colour description decides the
    // matrix, and the result is the encoded picture again (flat 2 x 2 blocks survive the
    // chroma subsampling). Large frames are written around the caches, in rows that do not all
    // start on a 16-byte boundary (1366 pixels a row).
    void convertsWholeFrames_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("size");
        for (auto [name, format] : {std::pair{"NV12", F::Format_NV12},
                                    {"NV21", F::Format_NV21},
                                    {"YUYV", F::Format_YUYV},
                                    {"UYVY", F::Format_UYVY},
                                    {"I420", F::Format_YUV420P},
                                    {"YV12", F::Format_YV12}})
            QTest::addRow("%s", name) << int(format) << QSize(64, 48);
        QTest::addRow("large NV12") << int(F::Format_NV12) << QSize(1366, 768);
        QTest::addRow("large YUYV") << int(F::Format_YUYV) << QSize(1366, 768);
        QTest::addRow("large I420") << int(F::Format_YUV420P) << QSize(1366, 768);
    }
    void convertsWholeFrames() {
        QFETCH(int, format);
        QFETCH(QSize, size);
        QImage picture(size, QImage::Format_RGB32);
        for (int by = 0; by < size.height(); by += 2)
            for (int bx = 0; bx < size.width(); bx += 2) {
                const QRgb colour = qRgb(bx * 4, by * 5, (bx * by) % 256);
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        picture.setPixel(bx + dx, by + dy, colour);
            }
        const QVideoFrame frame = encodeVideoFrame(picture, F::PixelFormat(format));
        QVERIFY(frame.isValid());
        QImage out;
        QVERIFY(convertFrameInto(frame, out));
        QVERIFY(frame.mapMode() == QVideoFrame::NotMapped);
        const int difference = test::maxChannelDifference(out, picture);
        QVERIFY2(difference <= 3, qPrintable(QString("off by %1").arg(difference)));
    }

    // A stream of frames writes into the same buffer; a buffer that someone else still shares
    // (the picture shown) is never written.
    void reusesAnUnsharedBufferOnly() {
        QImage picture(32, 16, QImage::Format_RGB32);
        picture.fill(qRgb(10, 200, 30));
        const QVideoFrame frame = encodeVideoFrame(picture, F::Format_NV12);
        QImage target(32, 16, QImage::Format_ARGB32_Premultiplied);
        const uchar* buffer = target.constBits();
        QVERIFY(convertFrameInto(frame, target));
        QCOMPARE(target.constBits(), buffer);

        const QImage shown = target;
        picture.fill(qRgb(220, 30, 90));
        QVERIFY(convertFrameInto(encodeVideoFrame(picture, F::Format_NV12), target));
        QVERIFY(target.constBits() != shown.constBits());
        QCOMPARE(shown.constBits(), buffer);
        QVERIFY(test::maxChannelDifference(target, picture) <= 2);
        QVERIFY(std::abs(qGreen(shown.pixel(5, 5)) - 200) <= 2);
    }

    void otherFormatsAndUnreadableFrames() {
        // A format without its own loop still converts (through Qt's own conversion).
        QVideoFrame rgb(QVideoFrameFormat(QSize(4, 2), F::Format_XRGB8888));
        QVERIFY(rgb.map(QVideoFrame::WriteOnly));
        for (int row = 0; row < 2; ++row) {
            for (int x = 0; x < 4; ++x) {
                uchar* pixel = rgb.bits(0) + row * rgb.bytesPerLine(0) + 4 * x;
                pixel[0] = 0xff; // X, R, G, B in memory
                pixel[1] = 0x20;
                pixel[2] = 0x40;
                pixel[3] = 0x60;
            }
        }
        rgb.unmap();
        QImage out;
        QVERIFY(convertFrameInto(rgb, out));
        QCOMPARE(out.size(), QSize(4, 2));
        QCOMPARE(out.pixel(3, 1), qRgb(0x20, 0x40, 0x60));

        // Nothing to read: false, and the target keeps what it had.
        QImage kept(3, 3, QImage::Format_ARGB32_Premultiplied);
        kept.fill(Qt::red);
        QVERIFY(!convertFrameInto(QVideoFrame(), kept));
        QCOMPARE(kept.size(), QSize(3, 3));
        QCOMPARE(kept.pixel(1, 1), qRgb(255, 0, 0));
    }
};

QTEST_MAIN(FrameConversionTest)
#include "tst_frame_conversion.moc"
