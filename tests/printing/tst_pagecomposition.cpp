// The printed page's composition: the designed example to the pixel, halves to even, the
// mended cases (tall, too small, mirrored), an overlong title; and the drawing of a composed
// page on a picture.
#include "ImageCompare.h"
#include "PrintPictures.h"
#include "printing/PageComposition.h"
#include "printing/PageDrawing.h"

#include <QPainter>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

Q_DECLARE_METATYPE(QSize)

namespace {

constexpr int kLineHeight = 300; // of every text, for the fake measure below

// Texts 10 printer pixels per character and point, every line 300 high.
QSizeF fakeSize(const QString& text, int pointSize) {
    return QSizeF(text.size() * pointSize * 10.0, kLineHeight);
}

PageContent content(QSize picture, QSize printable = QSize(4800, 6400)) {
    PageContent page;
    page.picture = picture;
    page.printable = printable;
    page.title = QStringLiteral("beach.jpg");
    page.description = QStringLiteral("/home/ann/Pictures/beach.jpg");
    page.date = QStringLiteral("12/05/26");
    page.time = QStringLiteral("10:41:07");
    return page;
}

QPoint positionOf(const PageComposition& page, const QString& text) {
    for (const PlacedText& placed : page.texts) {
        if (placed.text == text)
            return placed.position;
    }
    return QPoint(-1, -1);
}

} // namespace

class PageCompositionTest : public QObject {
    Q_OBJECT
private slots:
    void designedExample() {
        PageContent page = content(QSize(1600, 1200));
        page.title = QString(10, u'T'); // 10 x 16 x 10 = 1600 wide
        const PageComposition c = composePage(page, fakeSize);
        const QVector<PlacedText> expected{
            {"Date", 10, QPoint(173, 119)},      {"12/05/26", 10, QPoint(520, 119)},
            {"Time", 10, QPoint(173, 190)},      {"10:41:07", 10, QPoint(520, 190)},
            {"Page No", 10, QPoint(4054, 119)},  {"1", 10, QPoint(4511, 119)},
            {page.title, 16, QPoint(1600, 119)}, {page.description, 15, QPoint(202, 3950)}};
        QCOMPARE(c.texts, expected);
        QCOMPARE(c.picture, QRectF(QPointF(50, 500), QPointF(4800, 3600)));
        QCOMPARE(c.titleWidth, 1600.0);
    }

    void wholeRoundsHalvesToEven() {
        QCOMPARE(whole(0.5), 0);
        QCOMPARE(whole(1.5), 2);
        QCOMPARE(whole(2.5), 2);
        QCOMPARE(whole(-1.5), -2);
        QCOMPARE(whole(2.4999), 2);
        // On the page: an odd title width centres on a half, which goes to the even pixel.
        PageContent page = content(QSize(1600, 1200));
        page.title = QStringLiteral("x");
        const TextSizer odd = [](const QString& text, int pointSize) {
            return text == QLatin1String("x") ? QSizeF(1001, 300) : fakeSize(text, pointSize);
        };
        QCOMPARE(positionOf(composePage(page, odd), "x").x(), 1900); // 1899.5
    }

    void pageNumberIsPrintedAsGiven() {
        PageContent page = content(QSize(1600, 1200));
        page.pageNumber = 12;
        QCOMPARE(positionOf(composePage(page, fakeSize), "12"), QPoint(4511, 119));
    }

    void overlongTitleStartsLeftOfThePage() {
        PageContent page = content(QSize(1600, 1200));
        page.title = QString(60, u'W'); // 60 x 16 x 10 = 9600 wide on a 4800 wide page
        QCOMPARE(positionOf(composePage(page, fakeSize), page.title), QPoint(-2400, 119));
    }

    // Every picture: right way up, on the page, the description's whole line on the page and
    // below the picture.
    void everyPictureAndDescriptionFit_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRectF>("rect");     // expected destination
        QTest::addColumn<int>("description"); // expected top of the description
        QTest::newRow("landscape, as designed")
            << QSize(1600, 1200) << QRectF(QPointF(50, 500), QPointF(4800, 3600)) << 3950;
        QTest::newRow("wide") << QSize(3200, 1200) << QRectF(QPointF(50, 500), QPointF(4800, 1800))
                              << 2150;
        // Scaled to the page's height the description would fall off: shrunk to end 350 + one
        // line above the bottom.
        QTest::newRow("tall") << QSize(1200, 1600)
                              << QRectF(QPointF(50, 500), QPointF(4312.5, 5750)) << 6100;
        QTest::newRow("exactly page-shaped")
            << QSize(3, 4) << QRectF(QPointF(50, 500), QPointF(4312.5, 5750)) << 6100;
        // Under 500 high once scaled: kept in proportion below the header instead of an upside
        // down rectangle; its description 350 below it (737.5 + 350 rounds to even).
        QTest::newRow("panorama under 500 high")
            << QSize(10000, 500) << QRectF(50, 500, 4750, 237.5) << 1088;
        // Under 50 wide once scaled: not mirrored, proportions kept, above the description.
        QTest::newRow("sliver under 50 wide")
            << QSize(10, 10000) << QRectF(50, 500, 5.25, 5250) << 6100;
        QTest::newRow("one pixel")
            << QSize(1, 1) << QRectF(QPointF(50, 500), QPointF(4800, 4800)) << 5150;
    }
    void everyPictureAndDescriptionFit() {
        QFETCH(QSize, picture);
        QFETCH(QRectF, rect);
        QFETCH(int, description);
        const PageComposition c = composePage(content(picture), fakeSize);
        QCOMPARE(c.picture, rect);
        const QPoint text = positionOf(c, "/home/ann/Pictures/beach.jpg");
        QCOMPARE(text, QPoint(202, description));
        QVERIFY(c.picture.width() > 0 && c.picture.height() > 0);
        QVERIFY(c.picture.left() >= 0 && c.picture.right() <= 4800);
        QVERIFY(c.picture.bottom() <= 6400);
        QVERIFY(text.y() >= c.picture.bottom());
        QVERIFY(text.y() + kLineHeight <= 6400);
    }

    // A composed page drawn on a picture: the picture in its rectangle the right way round,
    // dark text where the header and the title are, white elsewhere.
    void drawnPageShowsEverythingInPlace() {
        QImage page(960, 1280, QImage::Format_RGB32); // a printable area at 120 dpi
        page.setDotsPerMeterX(4724);
        page.setDotsPerMeterY(4724);
        page.fill(Qt::white);
        const QImage picture = quarters(320, 240);

        PageContent content = ::content(picture.size(), page.size());
        const PageComposition c = composePage(content, textSizerFor(&page));
        QCOMPARE(c.picture, QRectF(QPointF(50, 500), QPointF(960, 720)));
        drawPage(page, c, picture);

        const QRectF r = c.picture;
        auto at = [&](double fx, double fy) {
            return page.pixelColor(
                QPointF(r.left() + fx * r.width(), r.top() + fy * r.height()).toPoint());
        };
        QCOMPARE(at(0.25, 0.25), QColor(Qt::red));
        QCOMPARE(at(0.75, 0.25), QColor(Qt::green));
        QCOMPARE(at(0.25, 0.75), QColor(Qt::blue));
        QCOMPARE(at(0.75, 0.75), QColor(Qt::yellow));

        const QFontMetrics header(QFont(), &page);
        auto darkIn = [&](QPoint topLeft, int width, int height) {
            int dark = 0;
            for (int y = topLeft.y(); y < topLeft.y() + height; ++y)
                for (int x = std::max(0, topLeft.x()); x < topLeft.x() + width; ++x)
                    dark += qGray(page.pixel(x, y)) < 128;
            return dark;
        };
        for (const PlacedText& text : c.texts) {
            if (text.position.y() > 400)
                continue; // the description, drawn where the picture ends
            QVERIFY2(darkIn(text.position, 40, header.height()) > 10, qPrintable(text.text));
        }
        QVERIFY(darkIn(positionOf(c, content.description), 200, header.height()) > 10);
        QCOMPARE(darkIn(QPoint(0, 300), 960, 150), 0); // between the header and the picture
    }
};

QTEST_MAIN(PageCompositionTest)
#include "tst_pagecomposition.moc"
