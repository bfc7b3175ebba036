// The desktop's ways of opening pictures, through the real main window: a file named on the
// command line, a dropped file, and the browsing keys, each acting as the Open command does
// (caption, thumbnail, history row), and leaving alone the controls that use the keys.
#include "AnimationFixtures.h"
#include "AppFixture.h"
#include "FileContents.h"
#include "app/Program.h"
#include "desktop/DesktopInput.h"
#include "editing/ViewZoom.h"
#include "platform/pictureio/PictureDecoding.h"

#include <QApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

namespace {

bool samePixels(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// What the Open command leaves behind, to compare before and after.
struct Shown {
    QString path;
    QString caption;
    int loads;
    int thumbnails;
    int historyRows;
    explicit Shown(TMain1& m)
        : path(m.CURRENT_PATH), caption(m.windowTitle()), loads(m.WKIMG_COUNT),
          thumbnails(m.ListBox1->count()), historyRows(m.ClientDataSet2->recordCount()) {}
    bool operator==(const Shown&) const = default;
};

// A key as the user types it: to the focused control, which passes on what it does not use.
void press(TMain1& m, Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &m, key);
}

void focus(TMain1& m, QWidget* widget) {
    m.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m));
    widget->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), widget);
}

// Drags the items over the window and drops them; answers whether the drop was taken.
bool drop(TMain1& m, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint where(200, 200);
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m, &dropped);
    return dropped.isAccepted();
}

struct PictureFolder {
    QStringList paths;
    QList<QImage> pictures;
    PictureFolder(const AppFixture& app, int count, QSize size = QSize(40, 30)) {
        for (int i = 0; i < count; ++i) {
            paths << app.path(QString("photo%1.png").arg(i + 1));
            pictures << writePicture(paths.last(), size.width(), size.height(), i);
        }
    }
};

} // namespace

class DesktopWindowTest : public QObject {
    Q_OBJECT
private slots:
    void fileOnTheCommandLineIsOpened() {
        AppFixture app;
        TMain1& m = app.main();
        const QString path = app.path("beach.png");
        const QImage written = writePicture(path, 64, 48);
        openNamedPicture(path);
        QVERIFY(app.ui.errors.isEmpty());
        QCOMPARE(m.CURRENT_PATH, path);
        QCOMPARE(m.windowTitle(), " Quillane - " + path);
        QCOMPARE(m.WKIMG_COUNT, 2); // as Open: two loads
        QCOMPARE(m.ListBox1->count(), 1);
        QCOMPARE(m.ClientDataSet2->recordCount(), 1);
        QVERIFY(samePixels(m.Image1->Bitmap(), written));
        QVERIFY(m.PARM_FILE.isEmpty()); // --open is not the start-up argument
    }

    void missingFileOnTheCommandLineChangesNothing() {
        AppFixture app;
        TMain1& m = app.main();
        const Shown before(m);
        openNamedPicture("missing.png");
        QCOMPARE(app.ui.errors,
                 QStringList{"Loading bitmap failed (" + app.path("missing.png") + ")."});
        QVERIFY(Shown(m) == before);
    }

    void droppedPictureActsAsOpen() {
        AppFixture app;
        TMain1& m = app.main();
        PictureFolder folder(app, 2);
        app.open(folder.paths[0]);
        QVERIFY(drop(m, {QUrl::fromLocalFile(folder.paths[1])}));
        QVERIFY(app.ui.errors.isEmpty());
        QCOMPARE(m.CURRENT_PATH, folder.paths[1]);
        QCOMPARE(m.windowTitle(), " Quillane - " + folder.paths[1]);
        QCOMPARE(m.WKIMG_COUNT, 4);
        QCOMPARE(m.ListBox1->count(), 2);
        QCOMPARE(m.ClientDataSet2->recordCount(), 2);
        QVERIFY(samePixels(m.session().committed(), folder.pictures[1]));
    }

    void droppedOtherThingsAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text file") << "notes.txt" << QByteArray("hello");
        QTest::newRow("damaged picture") << "damaged.jpg" << QByteArray("\xff\xd8\xff garbage");
        QTest::newRow("missing picture") << "gone.png" << QByteArray();
    }
    void droppedOtherThingsAreRefused() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        AppFixture app;
        TMain1& m = app.main();
        PictureFolder folder(app, 1);
        app.open(folder.paths[0]);
        const QString path = app.path(name);
        if (!content.isEmpty())
            writeFileContents(path, content);
        m.ToolBar1->TrackBar1->setValue(1.5f); // an adjustment under way stays
        const QImage working = m.Image1->Bitmap();
        const Shown before(m);
        QVERIFY(drop(m, {QUrl::fromLocalFile(path)}));
        QCOMPARE(app.ui.errors, QStringList{"Loading bitmap failed (" + path + ")."});
        QVERIFY(Shown(m) == before);
        QCOMPARE(m.ToolBar1->TrackBar1->value(), 1.5f);
        QCOMPARE(m.Image1->Bitmap(), working);
    }

    void keysBrowseTheFolder() {
        AppFixture app;
        TMain1& m = app.main();
        PictureFolder folder(app, 4);
        const QString large = app.path("photo5.jpg");
        writePicture(large, 3000, 2000, 5);
        app.open(folder.paths[1]);
        focus(m, m.ScrollBox1);
        const int historyRows = m.ClientDataSet2->recordCount();

        // After Open, too, the next picture is decoded ahead.
        QTRY_COMPARE_WITH_TIMEOUT(m.picturesDecodedAhead(), 1, 10000);
        press(m, Qt::Key_Right);
        QCOMPARE(m.picturesPrefetched(), 1);
        QVERIFY(app.ui.errors.isEmpty());
        QCOMPARE(m.CURRENT_PATH, folder.paths[2]);
        QCOMPARE(m.windowTitle(), " Quillane - " + folder.paths[2]);
        QCOMPARE(m.ListBox1->count(), 2);
        QCOMPARE(m.ClientDataSet2->recordCount(), historyRows + 1);
        QVERIFY(samePixels(m.Image1->Bitmap(), folder.pictures[2]));

        // The one after is decoded ahead while this one is looked at.
        QTRY_COMPARE_WITH_TIMEOUT(m.picturesDecodedAhead(), 2, 10000);
        press(m, Qt::Key_PageDown);
        QCOMPARE(m.CURRENT_PATH, folder.paths[3]);
        QCOMPARE(m.picturesPrefetched(), 2);
        QVERIFY(samePixels(m.Image1->Bitmap(), folder.pictures[3]));

        // Ahead of the view a large JPEG is decoded only to the view's size: a step shows that
        // draft at once, and whatever reads the picture gets exactly the whole decode.
        QTRY_COMPARE_WITH_TIMEOUT(m.picturesDecodedAhead(), 3, 10000);
        press(m, Qt::Key_Right);
        QCOMPARE(m.CURRENT_PATH, large);
        QCOMPARE(m.picturesPrefetched(), 3);
        QVERIFY(m.session().working().isPending());
        QVERIFY(m.session().working().preview().width() < 3000);
        QVERIFY(m.session().working().Bitmap() == decodePictureFile(large, kDefaultPixelBudget));
        press(m, Qt::Key_Left);
        QCOMPARE(m.CURRENT_PATH, folder.paths[3]);
        QVERIFY(QFile::remove(large));

        // The last picture is the end: nothing happens.
        const Shown atEnd(m);
        press(m, Qt::Key_Right);
        QVERIFY(Shown(m) == atEnd);

        press(m, Qt::Key_Home);
        QCOMPARE(m.CURRENT_PATH, folder.paths[0]);
        press(m, Qt::Key_Left);
        QCOMPARE(m.CURRENT_PATH, folder.paths[0]);
        press(m, Qt::Key_End);
        QCOMPARE(m.CURRENT_PATH, folder.paths[3]);
        press(m, Qt::Key_PageUp);
        QCOMPARE(m.CURRENT_PATH, folder.paths[2]);
        QCOMPARE(m.ListBox1->count(), 5); // the four and the large one
        QVERIFY(app.ui.errors.isEmpty());
        QCOMPARE(QApplication::focusWidget(), m.ScrollBox1); // browsing moved no focus
    }

    // Ctrl+Page Down/Up step through a TIFF's pages; each page is shown as a freshly loaded
    // picture (it is what Undo goes back to), the caption tells it, the ends stay put, and a
    // focused slider keeps the keys.
    void pageKeysTurnTheTiffsPages() {
        AppFixture app;
        TMain1& m = app.main();
        const QString tiff = app.path("pages.tif");
        QCOMPARE(makeMultiPageTiff(tiff), QString());
        app.open(tiff);
        QCOMPARE(m.windowTitle(), " Quillane - " + tiff + " (page 1 of 3)");
        focus(m, m.ScrollBox1);
        const int historyRows = m.ClientDataSet2->recordCount();
        const auto pressPage = [&m](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
        };

        const Shown atFirst(m);
        pressPage(Qt::Key_PageUp);
        QVERIFY(Shown(m) == atFirst);
        pressPage(Qt::Key_PageDown);
        QCOMPARE(m.windowTitle(), " Quillane - " + tiff + " (page 2 of 3)");
        QCOMPARE(m.session().working().size(), kFixturePages[1].size);
        QCOMPARE(m.session().asLoaded().size(), kFixturePages[1].size);
        pressPage(Qt::Key_PageDown);
        QCOMPARE(m.windowTitle(), " Quillane - " + tiff + " (page 3 of 3)");
        QCOMPARE(m.Image1->Bitmap().pixelColor(5, 5), kFixturePages[2].colour);
        const Shown atLast(m);
        pressPage(Qt::Key_PageDown);
        QVERIFY(Shown(m) == atLast);

        // Undo goes back to the page as loaded; Save writes that page alone.
        m.FlipBtnClick();
        m.UndoBtnClick();
        QCOMPARE(m.session().working().size(), kFixturePages[2].size);
        QCOMPARE(m.CURRENT_PATH, tiff);
        QCOMPARE(m.ListBox1->count(), 1);
        QCOMPARE(m.ClientDataSet2->recordCount(), historyRows); // a page is no new visit

        focus(m, m.ToolBar1->TrackBar1);
        const float contrast = m.ToolBar1->TrackBar1->value();
        pressPage(Qt::Key_PageUp);
        QVERIFY(m.ToolBar1->TrackBar1->value() != contrast);
        QCOMPARE(m.windowTitle(), " Quillane - " + tiff + " (page 3 of 3)");

        focus(m, m.ToolBar2->OpenBtn);
        pressPage(Qt::Key_PageUp);
        QCOMPARE(m.windowTitle(), " Quillane - " + tiff + " (page 2 of 3)");
        QCOMPARE(m.ToolBar1->TrackBar1->value(), contrast); // reset with the new page

        // A picture of one page has none to turn to, and no page in its caption.
        PictureFolder folder(app, 1);
        app.open(folder.paths[0]);
        QCOMPARE(m.windowTitle(), " Quillane - " + folder.paths[0]);
        focus(m, m.ScrollBox1);
        const Shown single(m);
        pressPage(Qt::Key_PageDown);
        QVERIFY(Shown(m) == single);
        QVERIFY(app.ui.errors.isEmpty());
    }

    // An animated GIF plays in the view while the picture stays its first frame; Mono, like
    // any edit, stops it and shows the first frame.
    void animationPlaysUntilAnEdit() {
        AppFixture app;
        TMain1& m = app.main();
        const QString gif = app.path("anim.gif");
        QCOMPARE(makeAnimatedGif(gif, QSize(40, 30), 2, 0), QString());
        AnimationPlayer& player = m.Image1->animation();
        QSignalSpy frames(&player, &AnimationPlayer::frameShown);
        app.open(gif);
        QTRY_VERIFY_WITH_TIMEOUT(frames.size() >= 2, 10000);
        const int index = frames.last().at(1).toInt();
        QCOMPARE(m.Image1->displayImage().pixelColor(20, 15), kFixtureFrameColours[index]);
        QCOMPARE(m.session().working().Bitmap().pixelColor(20, 15), kFixtureFrameColours[0]);
        QCOMPARE(m.windowTitle(), " Quillane - " + gif);

        m.MonoBtnClick();
        QVERIFY(!player.isPlaying());
        const QColor shown = m.Image1->displayImage().pixelColor(20, 15); // the first, in grey
        QVERIFY(shown.red() == shown.green() && shown.green() == shown.blue() && shown.red() > 0);
        QVERIFY(app.ui.errors.isEmpty());
    }

    // After a click on a tool button the focus is on that button, which would move the focus
    // with the arrows: every browsing key browses from there, and the focus stays put.
    void keysBrowseAfterAToolButton_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("Open") << "OpenBtn";
        QTest::newRow("Flip") << "FlipBtn";
        QTest::newRow("Crop") << "CropBtn";
        QTest::newRow("Mono") << "MonoBtn";
    }
    void keysBrowseAfterAToolButton() {
        QFETCH(QString, button);
        AppFixture app;
        TMain1& m = app.main();
        PictureFolder folder(app, 3);
        app.open(folder.paths[0]);
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        auto* clicked = m.findChild<QPushButton*>(button);
        QVERIFY(clicked);
        if (clicked == m.ToolBar2->OpenBtn)
            app.ui.openAnswers << folder.paths[1];
        QTest::mouseClick(clicked, Qt::LeftButton);
        m.activateWindow(); // the crop window may have come up in front
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QCOMPARE(QApplication::focusWidget(), clicked);
        const QString start = m.CURRENT_PATH;
        const int at = folder.paths.indexOf(start);
        press(m, Qt::Key_Left);
        QCOMPARE(m.CURRENT_PATH, folder.paths[std::max(at - 1, 0)]);
        press(m, Qt::Key_Right);
        press(m, Qt::Key_Right);
        QCOMPARE(m.CURRENT_PATH, folder.paths[std::min(std::max(at - 1, 0) + 2, 2)]);
        press(m, Qt::Key_Home);
        QCOMPARE(m.CURRENT_PATH, folder.paths[0]);
        press(m, Qt::Key_PageDown);
        QCOMPARE(m.CURRENT_PATH, folder.paths[1]);
        QCOMPARE(QApplication::focusWidget(), clicked);
        QVERIFY(app.ui.errors.isEmpty());
    }

    void droppedOrNamedFileLeavesTheArrowsBrowsing() {
        AppFixture app;
        TMain1& m = app.main();
        PictureFolder folder(app, 3);
        focus(m, m.ToolBar1->TrackBar2);
        QVERIFY(drop(m, {QUrl::fromLocalFile(folder.paths[0])}));
        QCOMPARE(QApplication::focusWidget(), m.ScrollBox1);
        press(m, Qt::Key_Right);
        QCOMPARE(m.CURRENT_PATH, folder.paths[1]);
        focus(m, m.ToolBar1->TrackBar2);
        openNamedPicture(folder.paths[2]);
        QCOMPARE(QApplication::focusWidget(), m.ScrollBox1);
        press(m, Qt::Key_Left);
        QCOMPARE(m.CURRENT_PATH, folder.paths[1]);
        QVERIFY(app.ui.errors.isEmpty());
    }

    void controlsKeepTheirKeys() {
        AppFixture app;
        TMain1& m = app.main();
        PictureFolder folder(app, 3);
        app.open(folder.paths[1]);

        focus(m, m.ToolBar1->TrackBar1);
        const float contrast = m.ToolBar1->TrackBar1->value();
        press(m, Qt::Key_Right);
        QVERIFY(m.ToolBar1->TrackBar1->value() > contrast);
        press(m, Qt::Key_End);
        QCOMPARE(m.ToolBar1->TrackBar1->value(), m.ToolBar1->TrackBar1->maximum());
        QCOMPARE(m.CURRENT_PATH, folder.paths[1]);

        m.TabControl1->setCurrentWidget(m.TabItem3);
        focus(m, m.Grid2);
        for (Qt::Key key :
             {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown})
            press(m, key);
        QCOMPARE(m.CURRENT_PATH, folder.paths[1]);
    }

    // Zoom keys from a tool button, then full screen: nothing but the picture, and the keys
    // still browse and zoom there; Esc gives the designed layout back.
    void zoomAndFullScreenKeys() {
        AppFixture app;
        TMain1& m = app.main();
        PictureFolder folder(app, 3, QSize(400, 300));
        app.open(folder.paths[0]);
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        const QRect designed = m.ScrollBox1->geometry();
        QTest::mouseClick(m.ToolBar1->FlipBtn, Qt::LeftButton);
        press(m, Qt::Key_1);
        QCOMPARE(m.Image1->wrapMode(), PictureControl::WrapMode::Zoom);
        QCOMPARE(m.Image1->zoom(), 1.0 / m.Image1->devicePixelRatioF());
        press(m, Qt::Key_Plus);
        QVERIFY(m.Image1->zoom() > 1.0 / m.Image1->devicePixelRatioF());

        press(m, Qt::Key_F11);
        QTRY_VERIFY(m.isFullScreen());
        QVERIFY(!m.ToolBar1->isVisible() && !m.TabControl1->isVisible());
        QTRY_COMPARE(m.ScrollBox1->geometry(), m.rect());
        press(m, Qt::Key_Right);
        QCOMPARE(m.CURRENT_PATH, folder.paths[1]);
        press(m, Qt::Key_0);
        QCOMPARE(m.Image1->zoom(),
                 ViewZoom::fitScale(QSize(400, 300), m.ScrollBox1->maximumViewportSize()));
        press(m, Qt::Key_Escape);
        QTRY_VERIFY(!m.isFullScreen());
        QVERIFY(m.ToolBar1->isVisible() && m.TabControl1->isVisible());
        QTRY_COMPARE(m.ScrollBox1->geometry(), designed);
        QVERIFY(app.ui.errors.isEmpty());
    }

    // Full screen is black around the picture under the window style (Air, light, is in force
    // from the start), and the style's own background is back once it ends.
    void fullScreenIsBlackUnderAStyle() {
        AppFixture app;
        TMain1& m = app.main();
        PictureFolder folder(app, 1, QSize(40, 30));
        app.open(folder.paths[0]);
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        press(m, Qt::Key_1); // a small picture at 100 %: the view's background all round it
        const auto corner = [&] {
            return m.ScrollBox1->viewport()->grab().toImage().pixelColor(2, 2);
        };
        const QColor styled = corner();
        QVERIFY(styled.lightness() > 128);
        press(m, Qt::Key_F11);
        QTRY_VERIFY(m.isFullScreen());
        QCOMPARE(corner(), QColor(Qt::black));
        press(m, Qt::Key_Escape);
        QTRY_VERIFY(!m.isFullScreen());
        QCOMPARE(corner(), styled);
    }

    // F5 starts the slideshow, in full screen too, with the interval from the options. Each
    // picture is decoded ahead before its turn, which takes it from there; after the last the
    // show ends, or starts again from the first when the options say so.
    void slideshowKeyInFullScreen() {
        AppFixture app;
        TMain1& m = app.main();
        PictureFolder folder(app, 3);
        app.open(folder.paths[0]);
        m.options().slideshow.seconds = 9;
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        press(m, Qt::Key_F11);
        QTRY_VERIFY(m.isFullScreen());
        Slideshow& show = m.desktopInput()->slideshow();
        press(m, Qt::Key_F5);
        QVERIFY(show.isRunning());
        QCOMPARE(show.timer().interval(), 9000);

        for (int i = 1; i < 3; ++i) {
            QTRY_COMPARE_WITH_TIMEOUT(m.picturesDecodedAhead(), i, 10000);
            const int served = m.picturesPrefetched();
            show.step();
            QCOMPARE(m.CURRENT_PATH, folder.paths[i]);
            QCOMPARE(m.picturesPrefetched(), served + 1);
            QVERIFY(samePixels(m.Image1->Bitmap(), folder.pictures[i]));
        }
        show.step();
        QVERIFY(!show.isRunning());
        QCOMPARE(m.CURRENT_PATH, folder.paths[2]);

        m.options().slideshow.wraps = true;
        press(m, Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(m.picturesDecodedAhead(), 3, 10000);
        show.step();
        QCOMPARE(m.CURRENT_PATH, folder.paths[0]);
        press(m, Qt::Key_F5);
        QVERIFY(!show.isRunning());
        QVERIFY(m.isFullScreen());
        QVERIFY(app.ui.errors.isEmpty());
    }

    void largePictureScrollsInsteadOfBrowsing() {
        AppFixture app;
        TMain1& m = app.main();
        PictureFolder folder(app, 2, QSize(2000, 1500));
        app.open(folder.paths[0]);
        m.Image1DblClick();
        m.Image1DblClick(); // unscaled: larger than the view
        focus(m, m.ScrollBox1);
        QVERIFY(m.ScrollBox1->horizontalScrollBar()->maximum() > 0);
        press(m, Qt::Key_Right);
        QVERIFY(m.ScrollBox1->horizontalScrollBar()->value() > 0);
        QCOMPARE(m.CURRENT_PATH, folder.paths[0]);
    }
};

QTEST_MAIN(DesktopWindowTest)
#include "tst_desktopwindow.moc"
