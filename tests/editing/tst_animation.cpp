// Animated pictures in the view: they play at their frames' timing as often as their files
// say, for display only (the working picture stays the first frame), pause while the window
// is minimised, and stop with their thread and helper when another picture comes.
#include "AnimationFixtures.h"
#include "editing/PictureControl.h"
#include "editing/PictureFileCache.h"
#include "editing/PictureSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace quillane;
using namespace quillane::test;

namespace {

QColor centre(const QImage& picture) {
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// Whether process `pid` is still there as a child of this one (a zombie counts: not reaped).
bool isChild(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 && fields[1].toLongLong() == QCoreApplication::applicationPid();
}

// A shown view with a session drawing into it, and the files it reads.
struct Viewer {
    PictureLoader loader;
    PictureFileCache files{loader};
    PictureControl view;
    PictureSession session{&view};
    Viewer() {
        view.setDesignSize(QSize(200, 150));
        view.resize(200, 150);
        view.show();
    }
    void open(const QString& path) { session.open(files, path, QSize()); }
};

} // namespace

class AnimationTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_gif, m_forever, m_webp, m_apng, m_still;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_gif = m_dir.filePath("loop2.gif");
        m_forever = m_dir.filePath("forever.gif");
        m_webp = m_dir.filePath("loop2.webp");
        m_apng = m_dir.filePath("plays2.png");
        m_still = m_dir.filePath("still.png");
        QCOMPARE(makeAnimatedGif(m_gif, QSize(30, 20), 2, 2), QString());
        QCOMPARE(makeAnimatedGif(m_forever, QSize(30, 20), 1, 0), QString());
        QCOMPARE(makeAnimatedWebp(m_webp, QSize(30, 20), 30, 2), QString());
        QList<ApngFrame> frames;
        for (int i = 0; i < 3; ++i) {
            QImage frame(30, 20, QImage::Format_ARGB32);
            frame.fill(kFixtureFrameColours[i]);
            frames.append({frame, QPoint(0, 0), 20 + 10 * i, 0, 0});
        }
        QVERIFY(writeFile(m_apng, makeApng(QSize(30, 20), frames, 2)));
        QImage still(30, 20, QImage::Format_RGB32);
        still.fill(Qt::gray);
        QVERIFY(still.save(m_still));
    }

    void shortDelaysAreTheBrowsersTenth_data() {
        QTest::addColumn<int>("file");
        QTest::addColumn<int>("shown");
        QTest::addRow("none") << 0 << 100;
        QTest::addRow("10 ms") << 10 << 100;
        QTest::addRow("11 ms") << 11 << 11;
        QTest::addRow("20 ms") << 20 << 20;
        QTest::addRow("a second") << 1000 << 1000;
    }
    void shortDelaysAreTheBrowsersTenth() {
        QFETCH(int, file);
        QFETCH(int, shown);
        QCOMPARE(AnimationPlayer::shownDelay(file), shown);
    }

    // Each animation plays its frames in order, as often as its file says, at no less than
    // its delays; the view shows each frame while the working picture stays the first.
    void playsAsTheFileSays_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<int>("leastMs");
        QTest::addRow("gif") << m_gif << QList<int>{1, 2, 3, 0, 1, 2, 3} << 7 * 20;
        QTest::addRow("webp") << m_webp << QList<int>{1, 2, 3, 0, 1, 2, 3} << 7 * 30;
        QTest::addRow("apng") << m_apng << QList<int>{1, 2, 0, 1, 2} << 20 + 30 + 40 + 20 + 30;
    }
    void playsAsTheFileSays() {
        QFETCH(QString, file);
        QFETCH(QList<int>, shown);
        QFETCH(int, leastMs);
        Viewer viewer;
        AnimationPlayer& player = viewer.view.animation();
        QSignalSpy frames(&player, &AnimationPlayer::frameShown);
        QSignalSpy finished(&player, &AnimationPlayer::finished);
        QElapsedTimer clock;
        clock.start();
        viewer.open(file);
        const QImage first = viewer.session.working().Bitmap();
        QVERIFY(player.isPlaying());
        QVERIFY(centre(viewer.view.displayImage()) == kFixtureFrameColours[0]);

        QVERIFY(finished.wait(10000));
        QVERIFY(clock.elapsed() >= leastMs * 8 / 10);
        QList<int> indices;
        for (const QList<QVariant>& frame : std::as_const(frames))
            indices << frame[1].toInt();
        QCOMPARE(indices, shown);
        // The view showed each frame; the last stays. The picture is the first frame all along.
        QCOMPARE(centre(viewer.view.displayImage()), kFixtureFrameColours[shown.last()]);
        QCOMPARE(viewer.session.working().Bitmap(), first);
        QCOMPARE(centre(viewer.session.asLoaded()), kFixtureFrameColours[0]);
        QVERIFY(!player.isPlaying());
    }

    // Another picture, or an edit, stops playing at once: the view shows the working picture,
    // and the thread and helper are gone.
    void changedPictureStopsPlaying_data() {
        QTest::addColumn<bool>("edit");
        QTest::addRow("another picture") << false;
        QTest::addRow("a slider step") << true;
    }
    void changedPictureStopsPlaying() {
        QFETCH(bool, edit);
        Viewer viewer;
        AnimationPlayer& player = viewer.view.animation();
        QSignalSpy frames(&player, &AnimationPlayer::frameShown);
        viewer.open(m_forever);
        QTRY_VERIFY_WITH_TIMEOUT(frames.size() >= 2, 10000);
        const qint64 helper = player.helperProcessId();
        QVERIFY(helper > 0 && isChild(helper));
        if (edit)
            viewer.session.step(SliderKind::Brightness, 0.5f);
        else
            viewer.open(m_still);
        QVERIFY(!player.isPlaying());
        QVERIFY(!isChild(helper));
        QCOMPARE(viewer.view.displayImage().pixel(0, 0),
                 viewer.session.working().Bitmap().pixel(0, 0));
        const qsizetype shown = frames.size();
        QCoreApplication::processEvents(); // what the thread had posted comes to nothing
        QCOMPARE(frames.size(), shown);
    }

    void stillPictureDoesNotPlay() {
        Viewer viewer;
        viewer.open(m_still);
        QVERIFY(!viewer.view.animation().isPlaying());
    }

    void pausesWhileMinimised() {
        Viewer viewer;
        AnimationPlayer& player = viewer.view.animation();
        QSignalSpy frames(&player, &AnimationPlayer::frameShown);
        viewer.open(m_forever);
        QTRY_VERIFY_WITH_TIMEOUT(frames.size() >= 1, 10000);
        viewer.view.showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(player.isPaused(), 5000);
        viewer.view.showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPaused(), 5000);
        const qsizetype before = frames.size();
        QTRY_VERIFY_WITH_TIMEOUT(frames.size() > before, 10000);
    }

    // A helper killed from outside ends the animation, quietly; the first frame stays.
    void lostHelperEndsPlaying() {
        Viewer viewer;
        AnimationPlayer& player = viewer.view.animation();
        QSignalSpy frames(&player, &AnimationPlayer::frameShown);
        viewer.open(m_forever);
        QTRY_VERIFY_WITH_TIMEOUT(player.helperProcessId() > 0, 10000);
        ::kill(pid_t(player.helperProcessId()), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 10000);
        QCOMPARE(viewer.session.working().size(), QSize(30, 20));
    }
};

QTEST_MAIN(AnimationTest)
#include "tst_animation.moc"
