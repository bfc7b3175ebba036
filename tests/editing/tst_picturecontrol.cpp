// The picture view on its own: where each scaling mode puts the picture, that the crop effect
// clips the view's drawing in the view's units, also for a picture smaller than the view, and
// how live pictures (camera frames) are scaled, and which previews outlive a resize.
#include "ImageCompare.h"
#include "editing/DisplayEffects.h"
#include "editing/PendingPicture.h"
#include "editing/PictureControl.h"

#include <QTest>

using namespace quillane;
using Mode = PictureControl::WrapMode;
using test::maxChannelDifference;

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

    // A live picture is shown at once, scaled quickly: close to the smooth scale where the
    // picture is smooth. Once no new one comes, the view redraws it with the smooth scale, which
    // alone averages fine detail (one-pixel stripes) to its mean; an ordinary picture gets the
    // smooth scale straight away.
    void livePicturesSettleToTheSmoothScale() {
        QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < frame.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
            for (int x = 0; x < frame.width(); ++x)
                row[x] = x < 960 ? qRgb(x / 4, y / 5, 128)
                                 : (x % 2 ? qRgb(250, 250, 250) : qRgb(0, 0, 0));
        }
        PictureControl control;
        control.setDesignSize(QSize(652, 315));
        control.setLiveBitmap(frame);
        QCOMPARE(control.Bitmap(), frame);
        const QRect rect = control.pictureRect(); // 560 x 315 in the middle
        QCOMPARE(rect.size(), QSize(560, 315));
        const QImage smooth =
            frame.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QRect smoothHalf(0, 0, rect.width() / 2 - 2, rect.height());
        auto shown = [&] { return control.grab().toImage().copy(rect); };

        const QImage live = shown();
        QVERIFY(maxChannelDifference(live.copy(smoothHalf), smooth.copy(smoothHalf)) <= 3);
        QVERIFY(maxChannelDifference(live, smooth) > 20); // the stripes are not averaged yet
        QTRY_VERIFY_WITH_TIMEOUT(maxChannelDifference(shown(), smooth) <= 1,
                                 10 * PictureControl::StillMs);

        control.setLiveBitmap(frame);
        control.setBitmap(frame);
        QVERIFY(maxChannelDifference(shown(), smooth) <= 1);
    }

    // A window manager resizes a new window just before its first paint. A draft of the whole
    // picture goes on showing, scaled, until the exact picture is made; a slider preview, made
    // for one size, gives way to the exact picture at once.
    void resizeKeepsADraftButNotASliderPreview_data() {
        QTest::addColumn<bool>("draft");
        QTest::newRow("draft") << true;
        QTest::newRow("slider preview") << false;
    }
    void resizeKeepsADraftButNotASliderPreview() {
        QFETCH(bool, draft);
        bool exactMade = false;
        auto pending = std::make_shared<PendingPicture>(QSize(2400, 1800), [&exactMade] {
            exactMade = true;
            QImage exact(2400, 1800, QImage::Format_RGB32);
            exact.fill(Qt::red);
            return exact;
        });
        QImage preview(600, 450, QImage::Format_RGB32);
        preview.fill(Qt::blue);
        PictureControl control;
        control.resize(400, 300);
        control.setPendingBitmap(pending, preview, {}, draft);
        control.resize(640, 480);
        const QImage shown = control.grab().toImage();
        QCOMPARE(exactMade, !draft);
        QCOMPARE(QColor(shown.pixel(320, 240)), QColor(draft ? Qt::blue : Qt::red));
        // Anyone who reads the picture still gets the exact one.
        QCOMPARE(QColor(control.Bitmap().pixel(0, 0)), QColor(Qt::red));
    }
};

QTEST_MAIN(PictureControlTest)
#include "tst_picturecontrol.moc"
