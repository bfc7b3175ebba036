// The slideshow without a window: a fake main window whose decodes ahead finish when the test
// says so. The order and the pictures are browsing's; a turn shows a picture only once its
// decode is done; the show stops after the last picture or starts again from the first; bad
// pictures are skipped; a dialog holds the pictures still; F5 starts and stops it.
#include "FakeDesktopHost.h"
#include "TestUi.h"
#include "desktop/Slideshow.h"
#include "editing/PictureSession.h"
#include "platform/core/FacilityError.h"

#include <QDialog>
#include <QFile>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace quillane;

namespace {

// Decodes ahead finish at once unless `slow` is set; damaged ones fail.
class FakeHost : public test::FakeDesktopHost {
public:
    bool slow = false;
    QHash<QString, PrefetchState> states;

    // A picture asked for again is not decoded again: only how far it has come is told.
    PrefetchState preparePicture(const QString& path) override {
        if (path == shown)
            return PrefetchState::Ready; // the picture shown is at hand
        if (!states.contains(path)) {
            prepared << path;
            states[path] = slow                     ? PrefetchState::Pending
                           : damaged.contains(path) ? PrefetchState::Failed
                                                    : PrefetchState::Ready;
        }
        return states[path];
    }
    void finishDecodes() {
        for (auto it = states.begin(); it != states.end(); ++it)
            if (it.value() == PrefetchState::Pending)
                it.value() =
                    damaged.contains(it.key()) ? PrefetchState::Failed : PrefetchState::Ready;
    }
};

// b.png .. e.png and 10.png in one folder, with files browsing leaves out.
struct Folder {
    QTemporaryDir dir;
    Folder() {
        for (const char* name :
             {"c.png", "10.png", "b.jpg", "e.gif", "d.png", "notes.txt", ".h.png"})
            QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList paths(const QStringList& names) const {
        QStringList result;
        for (const QString& name : names)
            result << path(name);
        return result;
    }
};

struct Show {
    Folder folder;
    FakeHost host;
    test::TestUi ui;
    QWidget window;
    Slideshow slideshow{host, ui, &window};
    explicit Show(const QString& first) { host.shown = folder.path(first); }
    // Runs turns until the show stops, with at most `turns` of them.
    void runOut(int turns = 20) {
        while (slideshow.isRunning() && turns-- > 0)
            slideshow.step();
    }
};

} // namespace

class SlideshowTest : public QObject {
    Q_OBJECT
private slots:
    void runsThroughTheFolder_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("wraps");
        QTest::addColumn<QStringList>("bad");
        QTest::addColumn<QStringList>("expected"); // shown in turn until the show stops
        QTest::newRow("name order, stops after the last")
            << "10.png" << false << QStringList{}
            << QStringList{"b.jpg", "c.png", "d.png", "e.gif"};
        QTest::newRow("from the middle")
            << "c.png" << false << QStringList{} << QStringList{"d.png", "e.gif"};
        QTest::newRow("from the last: nothing")
            << "e.gif" << false << QStringList{} << QStringList{};
        QTest::newRow("bad pictures skipped")
            << "10.png" << false << QStringList{"b.jpg", "d.png"} << QStringList{"c.png", "e.gif"};
        QTest::newRow("bad last picture ends it")
            << "c.png" << false << QStringList{"e.gif"} << QStringList{"d.png"};
    }
    void runsThroughTheFolder() {
        QFETCH(QString, first);
        QFETCH(bool, wraps);
        QFETCH(QStringList, bad);
        QFETCH(QStringList, expected);
        Show show(first);
        show.host.settings.wraps = wraps;
        show.host.damaged = show.folder.paths(bad);
        show.slideshow.start();
        QVERIFY(show.slideshow.isRunning());
        show.runOut();
        QVERIFY(!show.slideshow.isRunning());
        QCOMPARE(show.host.opened, show.folder.paths(expected));
        QVERIFY(show.ui.errors.isEmpty());
    }

    void wrapsAroundWhenChosen_data() {
        QTest::addColumn<QStringList>("bad");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all good") << QStringList{}
                                  << QStringList{"e.gif", "10.png", "b.jpg", "c.png", "d.png"};
        QTest::newRow("first bad")
            << QStringList{"10.png"} << QStringList{"e.gif", "b.jpg", "c.png", "d.png", "e.gif"};
    }
    void wrapsAroundWhenChosen() {
        QFETCH(QStringList, bad);
        QFETCH(QStringList, expected);
        Show show("d.png");
        show.host.settings.wraps = true;
        show.host.damaged = show.folder.paths(bad);
        show.slideshow.start();
        // A turn after a skip waits for the decode of the picture after it.
        for (int turn = 0; turn < 20 && show.host.opened.size() < expected.size(); ++turn)
            show.slideshow.step();
        QCOMPARE(show.host.opened, show.folder.paths(expected));
        QVERIFY(show.slideshow.isRunning());
    }

    // Nothing but bad pictures beside the shown one: the show ends instead of going round.
    void wrapsWithNothingElseToShowEnds() {
        Show show("c.png");
        show.host.settings.wraps = true;
        show.host.damaged = show.folder.paths({"10.png", "b.jpg", "d.png", "e.gif"});
        show.slideshow.start();
        show.runOut();
        QVERIFY(!show.slideshow.isRunning());
        QVERIFY(show.host.opened.isEmpty());
    }

    // The next picture is asked for at the start, while the first is shown; a turn whose
    // decode is not done shows nothing and looks again soon; when it is done the picture
    // is shown and the one after is asked for at once.
    void eachPictureIsDecodedAheadOfItsTurn() {
        Show show("b.jpg");
        show.host.slow = true;
        show.host.settings.seconds = 7;
        show.slideshow.start();
        QCOMPARE(show.host.prepared, show.folder.paths({"c.png"}));
        QCOMPARE(show.slideshow.timer().interval(), 7000);
        QVERIFY(show.slideshow.timer().isActive());

        show.slideshow.step();
        QVERIFY(show.host.opened.isEmpty());
        QCOMPARE(show.slideshow.timer().interval(), Slideshow::kRetryMs);
        QCOMPARE(show.host.prepared.size(), 1); // decoded once, not at every look

        show.host.finishDecodes();
        QSignalSpy shownSignal(&show.slideshow, &Slideshow::pictureShown);
        show.slideshow.step();
        QCOMPARE(show.host.opened, show.folder.paths({"c.png"}));
        QCOMPARE(shownSignal.size(), 1);
        QCOMPARE(show.host.prepared, show.folder.paths({"c.png", "d.png"}));
        QCOMPARE(show.slideshow.timer().interval(), 7000);
    }

    // The interval is read at every turn: a change in the options applies to the next one.
    void intervalFollowsTheSettings() {
        Show show("b.jpg");
        show.host.settings.seconds = 2;
        show.slideshow.start();
        QCOMPARE(show.slideshow.timer().interval(), 2000);
        show.host.settings.seconds = 30;
        show.slideshow.step();
        QCOMPARE(show.slideshow.timer().interval(), 30000);
    }

    // Browsing during the show: it goes on from the picture browsed to.
    void goesOnFromAPictureBrowsedTo() {
        Show show("10.png");
        show.slideshow.start();
        show.slideshow.step();
        show.host.shown = show.folder.path("d.png");
        show.host.preparePicture(show.folder.path("e.gif")); // as browsing does
        show.slideshow.step();
        QCOMPARE(show.host.opened, show.folder.paths({"b.jpg", "e.gif"}));
    }

    void dialogHoldsThePictures() {
        Show show("10.png");
        show.window.show();
        show.slideshow.start();
        QDialog dialog(&show.window);
        dialog.setModal(true);
        dialog.show();
        QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
        show.slideshow.step();
        QVERIFY(show.host.opened.isEmpty());
        QVERIFY(show.slideshow.isRunning());
        dialog.close();
        show.slideshow.step();
        QCOMPARE(show.host.opened, show.folder.paths({"b.jpg"}));
    }

    void keyStartsAndStops() {
        Show show("10.png");
        show.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&show.window));
        QSignalSpy running(&show.slideshow, &Slideshow::runningChanged);
        QTest::keyClick(&show.window, Qt::Key_F5);
        QVERIFY(show.slideshow.isRunning());
        QTest::keyClick(&show.window, Qt::Key_F5);
        QVERIFY(!show.slideshow.isRunning());
        QVERIFY(!show.slideshow.timer().isActive());
        QCOMPARE(running.size(), 2);
        show.host.shown.clear(); // nothing shown: nothing to show
        QTest::keyClick(&show.window, Qt::Key_F5);
        QVERIFY(!show.slideshow.isRunning());
    }

    // The timer drives the turns: a show of one-second turns reaches its end by itself.
    void timerRunsTheTurns() {
        Show show("d.png");
        show.host.settings.seconds = 1;
        show.slideshow.start();
        QTRY_VERIFY_WITH_TIMEOUT(!show.slideshow.isRunning(), 10000);
        QCOMPARE(show.host.opened, show.folder.paths({"e.gif"}));
    }
};

QTEST_MAIN(SlideshowTest)
#include "tst_slideshow.moc"
