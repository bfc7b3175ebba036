// The zoomed view's geometry: the steps and their limits, the fitted scale, where the picture
// lies, and the point under the cursor staying put through a zoom.
#include "editing/ViewZoom.h"

#include <QTest>

using namespace quillane;

class ViewZoomTest : public QObject {
    Q_OBJECT
private slots:
    void steps_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        // Steps are quarter powers of two, so four steps in double the scale; the limits are 1/64
        // and 64.
        const double q = std::exp2(0.25);
        QTest::newRow("100 %") << 1.0 << q << 1 / q;
        // 0.3 lies between 2^-1.75 (about 0.297) and 2^-1.5 (about 0.354): stepping goes to the
        // nearest step on the chosen side, not a full step from 0.3.
        QTest::newRow("from between two steps") << 0.3 << std::exp2(-1.5) << std::exp2(-1.75);
        QTest::newRow("a step below 200 %") << 2 / q << 2.0 << 2 / q / q;
        QTest::newRow("stops at the largest") << 64.0 << 64.0 << 64 / q;
        QTest::newRow("stops at the smallest") << 1.0 / 64 << q / 64 << 1.0 / 64;
        QTest::newRow("past the largest") << 500.0 << 64.0 << 64 / q;
        // A scale of zero is expected to step as if from 1.0.
        QTest::newRow("nothing sensible") << 0.0 << q << 1 / q;
    }
    void steps() {
        QFETCH(double, scale);
        QFETCH(double, in);
        QFETCH(double, out);
        QVERIFY(qFuzzyCompare(ViewZoom::stepIn(scale), in));
        QVERIFY(qFuzzyCompare(ViewZoom::stepOut(scale), out));
    }

    void stepsComeBackToWholeScales() {
        double scale = 1;
        for (int i = 0; i < 4; ++i)
            scale = ViewZoom::stepIn(scale);
        QVERIFY(qFuzzyCompare(scale, 2.0));
        for (int i = 0; i < 8; ++i)
            scale = ViewZoom::stepOut(scale);
        QVERIFY(qFuzzyCompare(scale, 0.5));
        // Far past the top the result must equal kMaximum exactly, so stepping clamps to it rather
        // than drifting through rounding.
        for (int i = 0; i < 1000; ++i)
            scale = ViewZoom::stepIn(scale);
        QCOMPARE(scale, ViewZoom::kMaximum);
    }

    void fit_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<double>("scale");
        // The smaller ratio decides: min(800/4000, 600/1000) = 0.2; for 100 x 50 it is min(8, 12)
        // = 8.
        QTest::newRow("large picture, width decides")
            << QSize(4000, 1000) << QSize(800, 600) << 0.2;
        QTest::newRow("small picture enlarged") << QSize(100, 50) << QSize(800, 600) << 8.0;
        QTest::newRow("1 x 1 enlarged to the limit") << QSize(1, 1) << QSize(800, 600) << 64.0;
        // 600/60000 = 0.01 is below the smallest scale, so it is clamped up to 1/64.
        QTest::newRow("60000 x 10 strip") << QSize(60000, 10) << QSize(600, 400) << 1.0 / 64;
        // An empty picture or an empty view falls back to 1.0.
        QTest::newRow("no picture") << QSize() << QSize(800, 600) << 1.0;
        QTest::newRow("no view") << QSize(100, 100) << QSize(0, 0) << 1.0;
    }
    void fit() {
        QFETCH(QSize, picture);
        QFETCH(QSize, view);
        QFETCH(double, scale);
        QVERIFY2(qFuzzyCompare(ViewZoom::fitScale(picture, view), scale),
                 qPrintable(QString::number(ViewZoom::fitScale(picture, view))));
    }

    void pictureIsCentredWhereSmaller() {
        // 100 x 50 at 2 is 200 x 100, centred at ((800-200)/2, (600-100)/2); the content stays the
        // view's size.
        QCOMPARE(ViewZoom::pictureRect(QSize(100, 50), 2, QSize(800, 600)),
                 QRect(300, 250, 200, 100));
        QCOMPARE(ViewZoom::contentSize(QSize(100, 50), 2, QSize(800, 600)), QSize(800, 600));
        // At 2000 wide the picture overflows horizontally, so it starts at x 0 and is centred only
        // vertically.
        QCOMPARE(ViewZoom::pictureRect(QSize(1000, 50), 2, QSize(800, 600)),
                 QRect(0, 250, 2000, 100));
        QCOMPARE(ViewZoom::contentSize(QSize(1000, 50), 2, QSize(800, 600)), QSize(2000, 600));
        // Never an empty picture on screen, however far out.
        QCOMPARE(ViewZoom::pictureRect(QSize(60000, 10), 1.0 / 64, QSize(800, 600)).size(),
                 QSize(938, 1));
    }

    void anchorStaysUnderTheCursor_data() {
        QTest::addColumn<QPointF>("anchor");
        QTest::addColumn<QPoint>("scroll");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QPoint>("expected");
        // A 1000 x 800 picture in a 400 x 300 view.
        QTest::newRow("in about the centre at 100 %")
            << QPointF(200, 150) << QPoint(300, 250) << 1.0 << 2.0 << QPoint(800, 650);
        QTest::newRow("out about the top left corner")
            << QPointF(0, 0) << QPoint(0, 0) << 1.0 << 0.5 << QPoint(0, 0);
        // At 0.25 the picture is 250 x 200, inside the view, so there is nothing to scroll.
        QTest::newRow("out until it fits: no scroll")
            << QPointF(390, 290) << QPoint(600, 500) << 1.0 << 0.25 << QPoint(0, 0);
        // At 0.25 the picture sits at (75, 50); the anchor is picture point ((200-75)*4,
        // (150-50)*4) = (500, 400), which at 1.0 needs scroll (500-200, 400-150).
        QTest::newRow("in from a centred picture")
            << QPointF(200, 150) << QPoint(0, 0) << 0.25 << 1.0 << QPoint(300, 250);
        // At 4 the content is 4000 x 3200, so (3600, 2900) is the largest scroll with a 400 x 300
        // view.
        QTest::newRow("bottom right stays at the end")
            << QPointF(400, 300) << QPoint(600, 500) << 1.0 << 4.0 << QPoint(3600, 2900);
    }
    void anchorStaysUnderTheCursor() {
        QFETCH(QPointF, anchor);
        QFETCH(QPoint, scroll);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QPoint, expected);
        const QSize picture(1000, 800), view(400, 300);
        // The picture's rect at the old scale lets scrollKeeping find the picture point under the
        // anchor, including the centring offset.
        const QRect before = ViewZoom::pictureRect(picture, from, view);
        QCOMPARE(ViewZoom::scrollKeeping(anchor, scroll, picture, before, to, view), expected);
    }
};

// Every test calls only static geometry functions, so no application object is created.
QTEST_APPLESS_MAIN(ViewZoomTest)
#include "tst_viewzoom.moc"
