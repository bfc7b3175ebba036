// Rotation: result sizes, the direction of the turn, exact quarter turns, transparent corners
// and bilinear sampling checked against a double-precision reference.
#include "PixelFixtures.h"

#include "platform/pixels/CpuFeatures.h"
#include "platform/pixels/Rotation.h"

#include <QtTest>
#include <numbers>

using namespace quillane;
using namespace quillane::test;

namespace {

// Bilinear sampling of the turned-back point, transparent beyond the picture, in doubles.
QImage rotationReference(const QImage& source, double degrees, QSize size) {
    // Each result pixel centre is taken back into the source by the inverse turn about both
    // centres, then blended from its four neighbours. This slow, double-precision model is what
    // the real code is measured against.
    const double radians = degrees * std::numbers::pi / 180;
    const double c = std::cos(radians), s = std::sin(radians);
    // Samples outside the source count as 0 in every channel, so edges blend into transparency
    // rather than into repeated edge pixels.
    auto channel = [&](int x, int y, int shift) {
        if (x < 0 || y < 0 || x >= source.width() || y >= source.height())
            return 0.0;
        return double((source.pixel(x, y) >> shift) & 0xff);
    };
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Offsets of the pixel centre (x + 0.5) from the centre of the result.
            const double dx = x + 0.5 - size.width() / 2.0, dy = y + 0.5 - size.height() / 2.0;
            // This is the inverse of a clockwise turn with y pointing down. The final - 0.5 turns
            // a centre position back into a pixel index.
            const double sx = dx * c + dy * s + source.width() / 2.0 - 0.5;
            const double sy = -dx * s + dy * c + source.height() / 2.0 - 0.5;
            // Floor, not truncation, so points left of or above the source get negative indices
            // that read as transparent. For example, sx = 3.25 gives x0 = 3 and fx = 0.25: three
            // quarters of column 3 and a quarter of column 4.
            const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            QRgb out = 0;
            for (int shift : {0, 8, 16, 24}) {
                const double value = (1 - fy) * ((1 - fx) * channel(x0, y0, shift) +
                                                 fx * channel(x0 + 1, y0, shift)) +
                                     fy * ((1 - fx) * channel(x0, y0 + 1, shift) +
                                           fx * channel(x0 + 1, y0 + 1, shift));
                // Each rounded channel is shifted into its byte. All four channels share the same
                // weights, so a blend of valid premultiplied pixels keeps every colour channel at
                // or below alpha.
                out |= QRgb(std::lround(value)) << shift;
            }
            reinterpret_cast<QRgb*>(result.scanLine(y))[x] = out;
        }
    }
    return result;
}

QImage uniformPicture(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

class TestRotation : public QObject {
    Q_OBJECT

private slots:
    // Sizes are the turned rectangle's bounding box rounded down. 200 x 100 at 30 degrees spans
    // 200 cos 30 + 100 sin 30 = 223.2 by 200 sin 30 + 100 cos 30 = 186.6, giving 223 x 186. 100 x
    // 100 at 45 gives 141.4, so 141, and 1 x 5000 at 45 gives 3536.1, so 3536.
    void sizeIsBoundingBoxCut_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<float>("degrees");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("quarter turn") << QSize(640, 480) << 90.0f << QSize(480, 640);
        QTest::newRow("eighth turn") << QSize(100, 100) << 45.0f << QSize(141, 141);
        QTest::newRow("half turn") << QSize(640, 480) << 180.0f << QSize(640, 480);
        QTest::newRow("three quarters") << QSize(640, 480) << 270.0f << QSize(480, 640);
        QTest::newRow("full turn") << QSize(640, 480) << 360.0f << QSize(640, 480);
        QTest::newRow("negative") << QSize(640, 480) << -90.0f << QSize(480, 640);
        QTest::newRow("30 degrees") << QSize(200, 100) << 30.0f << QSize(223, 186);
        QTest::newRow("one degree") << QSize(3, 2) << 1.0f << QSize(3, 2);
        QTest::newRow("one pixel") << QSize(1, 1) << 45.0f << QSize(1, 1);
        QTest::newRow("wide on end") << QSize(5000, 1) << 90.0f << QSize(1, 5000);
        QTest::newRow("tall at 45") << QSize(1, 5000) << 45.0f << QSize(3536, 3536);
    }
    void sizeIsBoundingBoxCut() {
        QFETCH(QSize, size);
        QFETCH(float, degrees);
        QFETCH(QSize, expected);
        QCOMPARE(rotatedSize(size, degrees), expected);
        // The picture actually produced must match the size rotatedSize predicts and always come
        // out premultiplied.
        const QImage result = rotated(mixedPicture(size.width(), size.height()), degrees);
        QCOMPARE(result.size(), expected);
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    }

    // Whole quarter turns move every pixel exactly, without blending.
    void quarterTurnsMovePixels_data() {
        QTest::addColumn<float>("degrees");
        QTest::addColumn<int>("quarters"); // clockwise
        QTest::newRow("90") << 90.0f << 1;
        QTest::newRow("180") << 180.0f << 2;
        QTest::newRow("270") << 270.0f << 3;
        // Negative angles and angles beyond one turn reduce to the same quarter: -90 acts as 270,
        // and 450 acts as 90.
        QTest::newRow("-90") << -90.0f << 3;
        QTest::newRow("450") << 450.0f << 1;
    }
    void quarterTurnsMovePixels() {
        QFETCH(float, degrees);
        QFETCH(int, quarters);
        const QImage picture = mixedPicture(7, 4);
        const QImage result = rotated(picture, degrees);
        const int w = picture.width(), h = picture.height();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // This is where a clockwise quarter turn sends (x, y). For the 7 x 4 picture, the
                // top-left pixel (0, 0) lands at (3, 0), the top-right corner of the 4 x 7 result.
                const QPoint to = quarters == 1   ? QPoint(h - 1 - y, x)
                                  : quarters == 2 ? QPoint(w - 1 - x, h - 1 - y)
                                                  : QPoint(y, w - 1 - x);
                // Exact equality: a quarter turn must copy pixels, not blend them.
                QCOMPARE(result.pixel(to), picture.pixel(x, y));
            }
        }
    }

    // A mark right of the centre goes down when turned clockwise (y grows downwards).
    void turnsClockwiseOnScreen() {
        QImage picture = uniformPicture(100, 100, 0);
        // A 20 x 10 opaque red mark on the right edge, centred on the middle row, in an otherwise
        // transparent picture.
        for (int y = 45; y < 55; ++y)
            for (int x = 80; x < 100; ++x)
                picture.setPixel(x, y, 0xffff0000);
        const QImage result = rotated(picture, 30.0f);
        QCOMPARE(result.size(), QSize(136, 136));
        // The mark's centre (90, 50) lies 40 right of the centre; turned by 30 degrees
        // clockwise it lies 34.6 right of and 20 below the new centre (68, 68).
        QCOMPARE(result.pixel(102, 88), 0xffff0000);
        // The point as far above the centre as the mark should lie below it stays transparent,
        // which rules out an anticlockwise turn.
        QCOMPARE(qAlpha(result.pixel(102, 48)), 0);
    }

    void cornersTransparentInsideKept() {
        // Alpha 200 checks that a partly transparent premultiplied colour survives the turn
        // unchanged inside the picture.
        const QRgb colour = qPremultiply(qRgba(200, 100, 50, 200));
        const QImage result = rotated(uniformPicture(100, 100, colour), 45.0f);
        QCOMPARE(result.size(), QSize(141, 141));
        // The turned square is a diamond around about (70, 70) whose tips lie about 70.7 from the
        // centre. The corners, (20, 20) and (120, 120) lie farther out along the diagonals and
        // must be fully transparent.
        for (const QPoint corner : {QPoint(0, 0), QPoint(140, 0), QPoint(0, 140), QPoint(140, 140),
                                    QPoint(20, 20), QPoint(120, 120)})
            QCOMPARE(result.pixel(corner), QRgb(0));
        // These points lie inside the diamond, two of them near its top and left tips. Every
        // sample blended there has the same colour, so each must keep it exactly.
        for (const QPoint inside : {QPoint(70, 70), QPoint(70, 5), QPoint(5, 70), QPoint(100, 100)})
            QCOMPARE(result.pixel(inside), colour);
    }

    void interpolatesBilinearly_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<float>("degrees");
        QTest::newRow("30") << QSize(31, 17) << 30.0f;
        QTest::newRow("-12.5") << QSize(20, 25) << -12.5f;
        QTest::newRow("200") << QSize(9, 40) << 200.0f;
        QTest::newRow("half a degree") << QSize(50, 30) << 0.5f;
        QTest::newRow("tiny") << QSize(2, 3) << 10.0f;
        QTest::newRow("thin") << QSize(1, 40) << 60.0f;
        QTest::newRow("several bands") << QSize(700, 500) << 33.0f;
    }
    void interpolatesBilinearly() {
        QFETCH(QSize, size);
        QFETCH(float, degrees);
        const QImage picture = mixedPicture(size.width(), size.height());
        const QImage result = rotated(picture, degrees);
        // The blend weights are kept to 1/256 of a pixel, hence two steps of tolerance.
        const QString difference =
            compareWithin(result, rotationReference(picture, degrees, result.size()), 2);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The wide vectors' sampler must give what the one-point sampler gives, to the bit, in
    // every reading order: rows read forwards or backwards, tiles taken downwards or upwards,
    // several tiles across (the wide picture) and near-vertical tiles.
    void fastPathMatchesThePlainLoop_data() {
        QTest::addColumn<float>("degrees");
        QTest::addColumn<QSize>("size");
        for (float degrees : {30.0f, -12.5f, 200.0f, 0.5f, 89.3f, 100.0f, 271.0f, -135.0f}) {
            QTest::newRow(qPrintable(QString::number(degrees))) << degrees << QSize(203, 117);
            QTest::newRow(qPrintable(QStringLiteral("wide %1").arg(degrees)))
                << degrees << QSize(900, 61);
        }
        // A result of more than 8 MB is written past the caches.
        QTest::newRow("large") << 30.0f << QSize(1500, 1000);
    }
    void fastPathMatchesThePlainLoop() {
        QFETCH(float, degrees);
        QFETCH(QSize, size);
        const QImage picture = mixedPicture(size.width(), size.height());
        const QImage fast = rotated(picture, degrees);
        // Switching to the portable pixel code makes rotated take the plain loop. It is switched
        // back before the comparison, so a failure still leaves later tests on the fast path.
        setPortablePixels(true);
        const QImage plain = rotated(picture, degrees);
        setPortablePixels(false);
        // QImage equality compares every pixel, so this demands the same result to the bit.
        QCOMPARE(fast, plain);
    }

    // A reused buffer keeps its old contents until overwritten: every pixel outside the turned
    // picture must be cleared, on a result large enough to be written past the caches too.
    void reusedBufferClearedAroundThePicture_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("small") << QSize(61, 37);
        QTest::newRow("large") << QSize(1500, 1000);
    }
    void reusedBufferClearedAroundThePicture() {
        QFETCH(QSize, size);
        const QRgb colour = qPremultiply(qRgba(40, 90, 160, 255));
        const QImage picture = uniformPicture(size.width(), size.height(), colour);
        // Filled with opaque white as a marker. A blend of the blue picture with transparency
        // never produces it, so any 0xffffffff left afterwards is an unwritten pixel.
        QImage target(rotatedSize(size, 30.0f), QImage::Format_ARGB32_Premultiplied);
        target.fill(0xffffffffu);
        rotatedInto(picture, 30.0f, target);
        const int w = target.width(), h = target.height();
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            QCOMPARE(target.pixel(corner), QRgb(0));
        // The centre lies well inside the turned picture and must carry the uniform colour
        // exactly.
        QCOMPARE(target.pixel(w / 2, h / 2), colour);
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(target.constScanLine(y));
            const auto left = std::find(row, row + w, 0xffffffffu);
            QVERIFY2(left == row + w,
                     qPrintable(QStringLiteral("old pixel at (%1, %2)").arg(left - row).arg(y)));
        }
    }

    void zeroAndEmptyLeavePictureAsIs() {
        // Converted to non-premultiplied ARGB32, a format the turns above never output. A zero
        // turn must still hand back the very same image, shown by the equal cache key.
        const QImage picture = mixedPicture(5, 3).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(rotated(picture, 0.0f).cacheKey(), picture.cacheKey());
        QVERIFY(rotated(QImage(), 45.0f).isNull());
        QImage target = mixedPicture(2, 2);
        // An empty source empties the target too, discarding its 2 x 2 contents.
        rotatedInto(QImage(), 90.0f, target);
        QVERIFY(target.isNull());
    }

    void rotatedIntoReusesOnlyUnsharedTarget() {
        const QImage picture = mixedPicture(40, 30);
        const QImage expected = rotated(picture, 30.0f);
        QImage target(expected.size(), QImage::Format_ARGB32_Premultiplied);
        // The buffer address before the call. If it is unchanged afterwards, the target was
        // written in place.
        const uchar* const buffer = target.constBits();
        rotatedInto(picture, 30.0f, target);
        QCOMPARE(target.constBits(), buffer);
        QCOMPARE(target, expected);
        // keeper now shares the target's pixels, so the next call must not write into them. It has
        // to give target a buffer of its own, sized 30 x 40 for the quarter turn.
        const QImage keeper = target;
        rotatedInto(picture, 90.0f, target);
        QCOMPARE(keeper, expected);
        QCOMPARE(target.size(), QSize(30, 40));
    }
};

// Only a core application object is created; the rotation tests need no GUI.
QTEST_GUILESS_MAIN(TestRotation)
#include "tst_rotation.moc"
