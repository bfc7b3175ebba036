// The reduced copies a zoomed-out view draws from: each level the rounded 2 x 2 mean of the
// one before, odd edges included, the right level for a scale, and the memory they take.
#include "platform/pixels/Pyramid.h"

#include <QRandomGenerator>
#include <QTest>

using namespace quillane;

namespace {

// Random premultiplied pixels from a fixed seed, so every run and every failure sees the same
// picture. Each colour channel is drawn from 0 to alpha, so no channel exceeds alpha and the
// source is valid premultiplied data.
QImage noise(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = random.bounded(256);
            line[x] = qRgba(random.bounded(alpha + 1), random.bounded(alpha + 1),
                            random.bounded(alpha + 1), alpha);
        }
    }
    return image;
}

// The plain reference: every channel the rounded mean of the (clamped) 2 x 2 block.
QRgb referenceMean(const QImage& source, int x, int y) {
    // The clamp repeats the last column or row on odd sizes. For width 33, half pixel x = 16 reads
    // column 32 twice, so the lone edge column fills two of the four samples.
    const int x1 = std::min(2 * x + 1, source.width() - 1);
    const int y1 = std::min(2 * y + 1, source.height() - 1);
    const QRgb p[4] = {source.pixel(2 * x, 2 * y), source.pixel(x1, 2 * y), source.pixel(2 * x, y1),
                       source.pixel(x1, y1)};
    int sum[4] = {};
    for (QRgb c : p) {
        sum[0] += qRed(c);
        sum[1] += qGreen(c);
        sum[2] += qBlue(c);
        sum[3] += qAlpha(c);
    }
    // Adding 2 before dividing by 4 rounds halves up: a sum of 6 (mean 1.5) gives 2, and a sum of
    // 5 (mean 1.25) gives 1.
    return qRgba((sum[0] + 2) / 4, (sum[1] + 2) / 4, (sum[2] + 2) / 4, (sum[3] + 2) / 4);
}

} // namespace

class PyramidTest : public QObject {
    Q_OBJECT
private slots:
    void halvedIsTheMeanOfEachBlock_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("even") << QSize(64, 48);
        QTest::newRow("odd width and height") << QSize(33, 17);
        QTest::newRow("one row") << QSize(9, 1);
        QTest::newRow("one pixel") << QSize(1, 1);
        QTest::newRow("large enough for both cores") << QSize(1500, 701);
    }
    void halvedIsTheMeanOfEachBlock() {
        QFETCH(QSize, size);
        const QImage source = noise(size.width(), size.height());
        const QImage half = halved(source);
        // Sizes round up, so an odd edge keeps its own output pixel: 33 x 17 halves to 17 x 9, and
        // 1 x 1 stays 1 x 1.
        QCOMPARE(half.size(), QSize((size.width() + 1) / 2, (size.height() + 1) / 2));
        QCOMPARE(half.format(), source.format());
        for (int y = 0; y < half.height(); ++y) {
            for (int x = 0; x < half.width(); ++x) {
                if (half.pixel(x, y) != referenceMean(source, x, y))
                    QFAIL(qPrintable(QString("pixel %1,%2: %3, expected %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(half.pixel(x, y), 8, 16)
                                         .arg(referenceMean(source, x, y), 8, 16)));
                // Premultiplied stays valid: no channel above alpha.
                const QRgb c = half.pixel(x, y);
                QVERIFY(qRed(c) <= qAlpha(c) && qGreen(c) <= qAlpha(c) && qBlue(c) <= qAlpha(c));
            }
        }
    }

    void levelsGoDownToAboutAScreen() {
        const QImage picture = noise(3000, 1000);
        const PicturePyramid pyramid = PicturePyramid::build(picture);
        QCOMPARE(pyramid.levelCount(), 4);                           // 3000, 1500, 750, 375
        QCOMPARE(pyramid.level(0).constBits(), picture.constBits()); // shared, not copied
        QCOMPARE(pyramid.level(3).size(), QSize(375, 125));
        // A third of the picture's memory at most, with the rounding up of odd sizes.
        QVERIFY(pyramid.reducedBytes() <= picture.sizeInBytes() * 0.34);
        // A picture of 200 x 100 gets no reduced level, only itself.
        QVERIFY(PicturePyramid::build(noise(200, 100)).levelCount() == 1);
        QVERIFY(PicturePyramid::build(QImage()).isEmpty());
    }

    // The chosen level is the smallest one still at least as large as the scale. 0.33 takes level
    // 1 (half size) because level 2 (a quarter) would be smaller, while 0.9 stays at 0. Scales
    // past the last level stop at 3, and a zero scale falls back to 0.
    void levelForAScale_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("level");
        QTest::newRow("enlarged") << 3.0 << 0;
        QTest::newRow("100 %") << 1.0 << 0;
        QTest::newRow("just under 100 %") << 0.9 << 0;
        QTest::newRow("half") << 0.5 << 1;
        QTest::newRow("a third") << 0.33 << 1;
        QTest::newRow("a quarter") << 0.25 << 2;
        QTest::newRow("smaller than the last level") << 1.0 / 64 << 3;
        QTest::newRow("nothing sensible") << 0.0 << 0;
    }
    void levelForAScale() {
        QFETCH(double, scale);
        QFETCH(int, level);
        // Static, so the 3000 x 1000 pyramid is built once and shared by every row.
        static const PicturePyramid pyramid = PicturePyramid::build(noise(3000, 1000));
        QCOMPARE(pyramid.levelFor(scale), level);
    }

    void cancelledBuildLeavesNothing() {
        // The flag is already set when the build starts, so the result must be empty.
        std::atomic<bool> cancelled{true};
        QVERIFY(PicturePyramid::build(noise(3000, 1000), &cancelled).isEmpty());
    }
};

QTEST_APPLESS_MAIN(PyramidTest)
#include "tst_pyramid.moc"
