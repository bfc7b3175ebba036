// The picture view on its own: where each scaling mode puts the picture, and that the crop
// effect clips the view's drawing in the view's units, also for a picture smaller than the view.
#include "editing/DisplayEffects.h"
#include "editing/PictureControl.h"

#include <QTest>

using namespace quillane;
using Mode = PictureControl::WrapMode;

class PictureControlTest : public QObject {
    Q_OBJECT
private slots:
    void pictureRect_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("fit enlarges a small picture")
            << QSize(40, 30) << int(Mode::Fit) << QRect(116, 0, 420, 315);
        QTest::newRow("fit shrinks a large picture")
            << QSize(1304, 315) << int(Mode::Fit) << QRect(0, 79, 652, 157);
        QTest::newRow("fit keeps a picture of the view's size")
            << QSize(652, 315) << int(Mode::Fit) << QRect(0, 0, 652, 315);
        QTest::newRow("stretch fills the view")
            << QSize(40, 30) << int(Mode::Stretch) << QRect(0, 0, 652, 315);
        QTest::newRow("original keeps the pixels")
            << QSize(40, 30) << int(Mode::Original) << QRect(0, 0, 40, 30);
        QTest::newRow("no picture") << QSize() << int(Mode::Fit) << QRect();
    }
    void pictureRect() {
        QFETCH(QSize, picture);
        QFETCH(int, mode);
        QFETCH(QRect, expected);
        PictureControl control;
        control.setDesignSize(QSize(652, 315));
        control.setWrapMode(Mode(mode));
        QImage bitmap;
        if (picture.isValid()) {
            bitmap = QImage(picture, QImage::Format_ARGB32_Premultiplied);
            bitmap.fill(Qt::red);
        }
        control.setBitmap(bitmap);
        QCOMPARE(control.pictureRect(), expected);
    }

    // A 40 x 30 picture fills the middle of the 652 x 315 view; a crop given in view units
    // keeps exactly that part of the drawing.
    void cropOfASmallPictureIsInViewUnits() {
        PictureControl control;
        control.setDesignSize(QSize(652, 315));
        CropEffect crop(&control);
        control.setEffects({&crop});
        QImage bitmap(40, 30, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::red);
        control.setBitmap(bitmap);
        crop.setEnabled(true);
        crop.setRect(QPoint(100, 100), QPoint(300, 200));
        QImage shown(control.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        control.render(&shown);
        auto isPicture = [&](int x, int y) { return shown.pixel(x, y) == QColor(Qt::red).rgb(); };
        QVERIFY(isPicture(120, 110));  // inside both the picture and the crop
        QVERIFY(isPicture(299, 199));  // the crop's last pixel
        QVERIFY(!isPicture(300, 150)); // right of the crop, still on the picture
        QVERIFY(!isPicture(150, 99));  // above the crop
        QVERIFY(!isPicture(105, 150)); // inside the crop, left of the picture
    }
};

QTEST_MAIN(PictureControlTest)
#include "tst_picturecontrol.moc"
