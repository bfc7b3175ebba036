// The main window with a picture larger than its view: a slider step shows a preview and
// leaves the full picture pending; every reader of the working picture (the commit, Flip,
// Save) gets the exact picture of the latest step, and a picture written into the view
// meanwhile (a camera frame, a received picture) replaces the pending step.
#include "AppFixture.h"
#include "ContrastFilter.h"
#include "ImageCompare.h"
#include "platform/pixels/Filters.h"
#include "platform/pixels/Flip.h"

#include <QImageReader>
#include <QTest>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace quillane;
using namespace quillane::test;

namespace {

// Holds up the first full-resolution computation until released, and counts them all.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    bool released = false;
};

struct LargeLoaded : AppFixture {
    QImage picture;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    LargeLoaded() {
        picture = writePicture(path("big.png"), 1600, 1200, 4)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        open(path("big.png"));
        main().activateWindow();
        if (!QTest::qWaitForWindowActive(&main()))
            qFatal("main window not active: focus changes would not commit");
        main().session().pipeline().setComputationHook([gate = gate] {
            std::unique_lock lock(gate->mutex);
            if (gate->started++ == 0)
                gate->changed.wait(lock, [&] { return gate->released; });
        });
    }
    ~LargeLoaded() { release(); } // before the window (and its worker) goes
    void release() {
        std::lock_guard lock(gate->mutex);
        gate->released = true;
        gate->changed.notify_all();
    }
    int started() {
        std::lock_guard lock(gate->mutex);
        return gate->started;
    }
    // Contrast 1.3, held up on the worker, then 1.7, pending: the latest is 1.7.
    void twoSteps() {
        main().ToolBar1->TrackBar1->setFocus(Qt::MouseFocusReason);
        main().ToolBar1->TrackBar1->setValue(1.3f);
        if (!QTest::qWaitFor([&] { return started() == 1; }, 20000))
            qFatal("the first step never reached the worker");
        main().ToolBar1->TrackBar1->setValue(1.7f);
    }
};

} // namespace

class SliderPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void readersGetTheLatestExactPicture_data() {
        QTest::addColumn<QString>("reader");
        QTest::newRow("commit") << "commit";
        QTest::newRow("flip") << "flip";
        QTest::newRow("save") << "save";
    }
    void readersGetTheLatestExactPicture() {
        QFETCH(QString, reader);
        LargeLoaded app;
        TMain1& m = app.main();
        app.twoSteps();
        QVERIFY(m.Image1->hasPendingBitmap());
        QVERIFY(m.Image1->displayImage().width() < 1600); // the view shows the preview
        const QImage expected = contrast(app.picture, 1.7f);
        if (reader == "commit") {
            m.ToolBar1->TrackBar2->setFocus(Qt::MouseFocusReason);
            QCoreApplication::processEvents();
            QCOMPARE(maxChannelDifference(m.session().committed(), expected), 0);
        } else if (reader == "flip") {
            m.FlipBtnClick();
            QImage flipped;
            flipHorizontalInto(expected, flipped);
            QCOMPARE(maxChannelDifference(m.session().committed(), flipped), 0);
        } else {
            app.ui.saveAnswers << app.path("out.png");
            QTest::mouseClick(m.ToolBar2->SaveBtn, Qt::LeftButton);
            QVERIFY2(app.ui.errors.isEmpty(), qPrintable(app.ui.errors.join('\n')));
            const QImage written = QImageReader(app.path("out.png"))
                                       .read()
                                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(maxChannelDifference(written, expected), 0);
        }
        QVERIFY(m.session().mirror().Bitmap() == m.Image1->Bitmap());
        QCOMPARE(app.started(), 2); // the held-up first step, cancelled, and the latest
    }

    // A frame written into the working picture while a step is pending replaces it, and the
    // next slider step starts again from the committed copy.
    void pictureWrittenMeanwhileReplacesThePendingStep() {
        LargeLoaded app;
        TMain1& m = app.main();
        app.twoSteps();
        const QImage frame =
            makePicture(64, 48, 7).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        m.session().replaceWorking(frame); // as a received picture does
        QVERIFY(!m.Image1->hasPendingBitmap());
        QVERIFY(!m.session().working().isPending());
        QVERIFY(m.Image1->Bitmap() == frame);
        QCOMPARE(m.Image1->displayImage(), frame);
        app.release();
        QCOMPARE(app.started(), 1);
        m.ToolBar1->TrackBar1->setValue(1.2f);
        QCOMPARE(maxChannelDifference(m.Image1->Bitmap(), contrast(app.picture, 1.2f)), 0);
    }
};

QTEST_MAIN(SliderPreviewTest)
#include "tst_sliderpreview.moc"
