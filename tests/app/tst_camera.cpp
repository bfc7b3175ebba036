// Camera capture through the real main window, fed by hand: a frame replaces the working
// picture only, and the edits, Undo and Save that follow behave as after any frame.
#include "AppFixture.h"
#include "ImageCompare.h"
#include "platform/camera/FrameSourceFeed.h"
#include "platform/camera/TestFrameSource.h"

#include <QImageReader>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

namespace {

// A frame-sized picture that survives the camera's chroma subsampling: blocks of 2 x 2 pixels.
QImage framePicture(int width, int height, int seed) {
    return makePicture(width / 2, height / 2, seed)
        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The main window with a picture opened and the camera fed by hand.
struct CameraApp : AppFixture {
    TestFrameSource* source;
    QImage loaded;

    CameraApp() {
        auto fed = std::make_unique<TestFrameSource>();
        source = fed.get();
        main().CameraCmpnt1->setFeed(std::make_unique<FrameSourceFeed>(std::move(fed)));
        loaded = writePicture(path("loaded.png"), 60, 40);
        open(path("loaded.png"));
    }
    // Feeds a frame of `picture` and waits until the window has shown it.
    void showFrame(const QImage& picture) {
        source->feed(encodeVideoFrame(picture, QVideoFrameFormat::Format_NV12));
        QTRY_VERIFY_WITH_TIMEOUT(main().Image1->Bitmap().size() == picture.size() &&
                                     maxChannelDifference(main().Image1->Bitmap(), picture) <= 3,
                                 5000);
    }
};

} // namespace

class CameraTest : public QObject {
    Q_OBJECT
private slots:
    void aFrameReplacesTheWorkingPictureOnly() {
        CameraApp app;
        TMain1& m = app.main();
        const QString caption = m.windowTitle();
        const int pictures = m.WKIMG_COUNT;
        const int thumbnails = m.ListBox1->count();
        QTest::mouseClick(m.ToolBar2->CameraBtn, Qt::LeftButton);
        const QImage frame = framePicture(32, 24, 7);
        app.showFrame(frame);
        QCOMPARE(m.ToolBar2->CameraBtn->text(), QString("Camera"));
        QCOMPARE(m.windowTitle(), caption);
        QCOMPARE(m.CURRENT_PATH, app.path("loaded.png"));
        QCOMPARE(m.WKIMG_COUNT, pictures);
        QCOMPARE(m.ListBox1->count(), thumbnails);
        for (const QImage& copy :
             {m.session().mirror().Bitmap(), m.session().committed(), m.session().asLoaded()})
            QVERIFY(copy == app.loaded.convertToFormat(copy.format()));

        // A picture opened while capture is on is shown until the next frame.
        writePicture(app.path("other.png"), 20, 20, 3);
        app.open(app.path("other.png"));
        QCOMPARE(m.Image1->Bitmap().size(), QSize(20, 20));
        app.showFrame(framePicture(16, 12, 9));
        QVERIFY(app.ui.errors.isEmpty());
    }

    // After the switch off the last frame stays, and Save writes it.
    void saveWritesTheLastFrame() {
        CameraApp app;
        TMain1& m = app.main();
        QTest::mouseClick(m.ToolBar2->CameraBtn, Qt::LeftButton);
        app.showFrame(framePicture(30, 20, 1));
        const QImage last = framePicture(40, 30, 2);
        app.showFrame(last);
        QTest::mouseClick(m.ToolBar2->CameraBtn, Qt::LeftButton);
        app.source->feed(encodeVideoFrame(framePicture(30, 20, 1), QVideoFrameFormat::Format_NV12));
        QCoreApplication::processEvents();
        const QImage shown = m.Image1->Bitmap();
        QVERIFY(maxChannelDifference(shown, last) <= 3);
        app.ui.saveAnswers << app.path("frame.png");
        QTest::mouseClick(m.ToolBar2->SaveBtn, Qt::LeftButton);
        QVERIFY2(app.ui.errors.isEmpty(), qPrintable(app.ui.errors.join('\n')));
        QCOMPARE(QImageReader(app.path("frame.png")).read().convertToFormat(shown.format()), shown);
    }

    // Sliders, Invert and Mono start from the committed copy, which frames do not touch; Flip
    // works on the frame itself; Undo brings back the picture as loaded.
    void editsAfterAFrame_data() {
        QTest::addColumn<QString>("edit");
        QTest::newRow("contrast slider") << "contrast";
        QTest::newRow("rotation slider") << "rotation";
        QTest::newRow("invert") << "InvertBtn";
        QTest::newRow("mono") << "MonoBtn";
        QTest::newRow("flip") << "FlipBtn";
        QTest::newRow("undo") << "UndoBtn";
    }
    void editsAfterAFrame() {
        QFETCH(QString, edit);
        CameraApp app;
        TMain1& m = app.main();
        m.FlipBtnClick(); // the committed copy now differs from the picture as loaded
        const QImage committed = m.session().committed();
        QTest::mouseClick(m.ToolBar2->CameraBtn, Qt::LeftButton);
        const QImage frame = framePicture(36, 28, 5);
        app.showFrame(frame);
        if (edit == "contrast") {
            m.ToolBar1->TrackBar1->setValue(1.0001f); // all but no change: the committed copy again
            QVERIFY(maxChannelDifference(m.Image1->Bitmap(), committed) <= 1);
        } else if (edit == "rotation") {
            m.ToolBar1->TrackBar4->setValue(360.f);
            QCOMPARE(m.Image1->Bitmap().size(), committed.size());
        } else {
            m.findChild<QPushButton*>(edit)->click();
        }
        const QImage shown = m.Image1->Bitmap();
        if (edit == "InvertBtn" || edit == "MonoBtn") {
            QCOMPARE(shown, committed);
        } else if (edit == "FlipBtn") {
            QVERIFY(maxChannelDifference(shown, frame.mirrored(true, false)) <= 3);
            QCOMPARE(m.session().committed(), shown);
        } else if (edit == "UndoBtn") {
            QCOMPARE(shown, app.loaded.convertToFormat(shown.format()));
        }
        QVERIFY2(app.ui.errors.isEmpty(), qPrintable(app.ui.errors.join('\n')));
    }
};

QTEST_MAIN(CameraTest)
#include "tst_camera.moc"
