// Zoom and pan of the picture view on their own, in a scroll box as the main window has it:
// the wheel zooms about the cursor and stops at the limits, a drag pans, small and odd
// pictures zoom without empty draws, a zoomed-out view is smooth and a zoomed-in one crisp,
// the crop frame follows, and none of it touches the picture's pixels.
#include "editing/CropFrame.h"
#include "editing/PictureControl.h"
#include "editing/PictureZoom.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <memory>

using namespace quillane;
using Mode = PictureControl::WrapMode;

namespace {

// A view of 400 x 300 inner pixels holding a picture control, as in the main window.
struct View {
    QScrollArea area;
    PictureControl* picture = new PictureControl;
    PictureZoom* zoom;
    explicit View(const QImage& bitmap) {
        area.setAlignment(Qt::AlignCenter);
        area.setWidgetResizable(false);
        area.setFrameShape(QFrame::NoFrame);
        area.resize(400, 300);
        picture->setDesignSize(QSize(400, 300));
        area.setWidget(picture);
        zoom = new PictureZoom(&area, picture);
        picture->setBitmap(bitmap);
        area.show();
        if (!QTest::qWaitForWindowExposed(&area))
            qFatal("view not shown");
    }
    QWidget* viewport() const { return area.viewport(); }
    void wheel(QPoint at, int delta) {
        QWheelEvent event(at, viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
    }
    // The picture pixel under a point of the viewport.
    QPointF pictureAt(QPoint at) const {
        const QRect shown = picture->pictureRect();
        const QPointF inControl = QPointF(at - picture->pos() - shown.topLeft());
        return {inControl.x() * picture->pictureSize().width() / shown.width(),
                inControl.y() * picture->pictureSize().height() / shown.height()};
    }
};

QImage gradient(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, width - 1), y % 256, 90));
    return image;
}

// Black and white pixels in turn: any sampling without filtering shows black or white.
QImage checkerboard(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

} // namespace

class PictureZoomTest : public QObject {
    Q_OBJECT
private slots:
    void wheelZoomsAboutTheCursor() {
        const QImage bitmap = gradient(1000, 800);
        View view(bitmap);
        view.zoom->actualPixels();
        QCOMPARE(view.picture->wrapMode(), Mode::Zoom);
        const QPoint cursor(120, 200);
        const QPointF before = view.pictureAt(cursor);
        view.wheel(cursor, 120);
        QVERIFY(view.picture->zoom() > 1);
        QVERIFY((view.pictureAt(cursor) - before).manhattanLength() < 1.5);
        view.wheel(cursor, -240);
        QVERIFY(view.picture->zoom() < 1);
        QVERIFY((view.pictureAt(cursor) - before).manhattanLength() < 1.5);
        // A touchpad's small turns add up to a step.
        const double scale = view.picture->zoom();
        view.wheel(cursor, 60);
        QCOMPARE(view.picture->zoom(), scale);
        view.wheel(cursor, 60);
        QVERIFY(view.picture->zoom() > scale);
        QCOMPARE(view.picture->Bitmap(), bitmap); // display only
    }

    // A storm of wheel events ends at the limit, with that zoom shown.
    void zoomStopsAtTheLimits() {
        View view(gradient(300, 200));
        for (int i = 0; i < 1000; ++i)
            view.wheel(QPoint(200, 150), 120);
        QCOMPARE(view.picture->zoom(), 64.0);
        QCOMPARE(view.zoom->levelLabel()->text(), QString("6400 %"));
        QVERIFY(view.zoom->levelLabel()->isVisible());
        for (int i = 0; i < 1000; ++i)
            view.wheel(QPoint(200, 150), -120);
        QCOMPARE(view.picture->zoom(), 1.0 / 64);
        QCOMPARE(view.zoom->levelLabel()->text(), QString("1.6 %"));
    }

    void oddPicturesZoomWithoutEmptyDraws_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1 x 1") << QSize(1, 1);
        QTest::newRow("60000 x 10 strip") << QSize(60000, 10);
        QTest::newRow("10 x 20000 column") << QSize(10, 20000);
    }
    void oddPicturesZoomWithoutEmptyDraws() {
        QFETCH(QSize, size);
        QImage bitmap(size, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(qRgb(200, 30, 40));
        View view(bitmap);
        for (auto step : {&PictureZoom::fit, &PictureZoom::zoomIn, &PictureZoom::actualPixels,
                          &PictureZoom::zoomOut, &PictureZoom::zoomOut}) {
            (view.zoom->*step)();
            QVERIFY(!view.picture->pictureRect().isEmpty());
            const QImage shown = view.picture->grab().toImage();
            QVERIFY(!shown.isNull());
            // Some of the picture's colour is on screen.
            const QRect rect = view.picture->pictureRect();
            QCOMPARE(QColor(shown.pixel(rect.center())).red(), 200);
        }
        view.zoom->fit();
        if (size == QSize(1, 1))
            QCOMPARE(view.picture->zoom(), 64.0); // enlarged as far as zoom goes
    }

    void dragPansALargePicture() {
        View view(gradient(2000, 1500));
        view.zoom->actualPixels();
        QScrollBar* h = view.area.horizontalScrollBar();
        QScrollBar* v = view.area.verticalScrollBar();
        h->setValue(500);
        v->setValue(400);
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(200, 150));
        QMouseEvent move(QEvent::MouseMove, QPointF(150, 120),
                         QPointF(view.viewport()->mapToGlobal(QPoint(150, 120))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(150, 120));
        QCOMPARE(h->value(), 550);
        QCOMPARE(v->value(), 430);
    }

    // Far out the view draws from the halved copies: a checkerboard shows grey, not a pattern
    // of black and white samples. Far in, each picture pixel is a crisp block of its colour.
    void zoomedOutSmoothZoomedInCrisp() {
        View view(checkerboard(2048, 1536));
        view.picture->setZoom(1.0 / 8, view.area.maximumViewportSize());
        QTRY_VERIFY_WITH_TIMEOUT(view.picture->pyramidReady(), 10000);
        QVERIFY(view.picture->pyramidBytes() <= 0.4 * view.picture->Bitmap().sizeInBytes());
        QImage shown = view.picture->grab(view.picture->pictureRect()).toImage();
        for (int y = 2; y < shown.height() - 2; y += 7)
            for (int x = 2; x < shown.width() - 2; x += 5)
                QVERIFY2(
                    std::abs(qGray(shown.pixel(x, y)) - 128) < 20,
                    qPrintable(QString("%1,%2: %3").arg(x).arg(y).arg(qGray(shown.pixel(x, y)))));

        view.picture->setZoom(4, view.area.maximumViewportSize());
        shown = view.picture->grab(QRect(0, 0, 40, 40)).toImage();
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const int gray = qGray(shown.pixel(x, y));
                QVERIFY(gray == 0 || gray == 255);
            }
    }

    void cropFrameFollowsTheZoom() {
        View view(gradient(400, 300));
        auto* frame = new CropFrame(view.picture);
        view.picture->setZoom(2, view.area.maximumViewportSize());
        frame->place(10, 20, 30, 40);
        const QPoint origin = view.picture->pictureRect().topLeft();
        QCOMPARE(frame->geometry(), QRect(origin + QPoint(20, 40), QSize(60, 80)));
        view.picture->setZoom(0.5, view.area.maximumViewportSize());
        QCOMPARE(frame->geometry(),
                 QRect(view.picture->pictureRect().topLeft() + QPoint(5, 10), QSize(15, 20)));
        // The designed modes keep the view's own units.
        view.picture->setWrapMode(Mode::Stretch);
        QCOMPARE(frame->geometry(), QRect(10, 20, 30, 40));
    }
};

QTEST_MAIN(PictureZoomTest)
#include "tst_picturezoom.moc"
