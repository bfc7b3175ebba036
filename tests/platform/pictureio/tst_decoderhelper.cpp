// The decoder helper process: crashes, hangs and memory hunger of a decoder end in the load
// error, the program goes on with a fresh helper, and no process is left behind; a picture sent
// to a helper ahead of need is taken only by the decode it answers.
#include "PictureTestSupport.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/DecoderService.h"
#include "platform/pictureio/EarlyDecode.h"
#include "platform/pictureio/PictureLoader.h"
#include "platform/pictureio/PictureWriter.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <thread>

using namespace quillane;
using namespace quillane::testing;

namespace {

// State letter of a process ('Z' for a zombie), 0 when it is gone.
char processState(qint64 pid) {
    const QByteArray text = fileContents(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() ? 0 : text[close + 2];
}

bool isRunningChild(qint64 pid) {
    return childProcesses().contains(pid) && processState(pid) != 'Z' && processState(pid) != 0;
}

} // namespace

class DecoderHelperTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_picture;

    QString faultFile(const char* name, const QByteArray& content) {
        const QString file = m_dir.filePath(QString::fromLatin1(name));
        return writeFileContents(file, content) ? file : QString();
    }

    static void expectLoadError(PictureLoader& loader, const QString& file) {
        try {
            loader.load(file);
            QFAIL("the load succeeded");
        } catch (const FacilityError& error) {
            QCOMPARE(error.message(), QStringLiteral("Loading bitmap failed (%1).").arg(file));
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Helpers started from here on obey the fault words below.
        qputenv("QUILLANE_DECODER_TEST_HOOKS", "1");
        m_picture = m_dir.filePath(QStringLiteral("good.png"));
        writePictureFile(fewColourPicture(30, 20), m_picture);
    }

    void cleanup() { QVERIFY2(childProcesses().isEmpty(), "a helper process was left running"); }

    void helperWaitsAheadOfNeed() {
        PictureLoader loader;
        const qint64 helper = loader.helperProcessId();
        QVERIFY(helper > 0);
        QVERIFY(isRunningChild(helper));
        QCOMPARE(loader.load(m_picture).size(), QSize(30, 20));
        // Having answered, it runs nicer: it yields to the program when both want a core.
        QCOMPARE(getpriority(PRIO_PROCESS, id_t(helper)),
                 std::min(getpriority(PRIO_PROCESS, 0) + kHelperNiceness, 19));
        QCOMPARE(loader.helperProcessId(), helper); // a good decode keeps the helper
        QCOMPARE(loader.statistics().helpersStarted, 1);
    }

    void crashContained() {
        PictureLoader loader;
        const qint64 first = loader.helperProcessId();
        expectLoadError(loader, faultFile("crash.png", "QUILLANE-TEST-ABORT"));
        QCOMPARE(loader.statistics().helperCrashes, 1);
        QVERIFY(!childProcesses().contains(first));
        // A fresh helper already waits, and it decodes.
        QVERIFY(loader.helperProcessId() != first);
        QVERIFY(isRunningChild(loader.helperProcessId()));
        QCOMPARE(loader.load(m_picture).size(), QSize(30, 20));
    }

    void hangEndedAtTimeLimit() {
        PictureLoader loader;
        loader.setTimeLimit(std::chrono::milliseconds(1000));
        const qint64 first = loader.helperProcessId();
        QElapsedTimer timer;
        timer.start();
        expectLoadError(loader, faultFile("hang.gif", "QUILLANE-TEST-HANG"));
        const qint64 waited = timer.elapsed();
        QVERIFY2(waited >= 1000 && waited < 10000, qPrintable(QString::number(waited)));
        QCOMPARE(loader.statistics().helperTimeouts, 1);
        QVERIFY(!childProcesses().contains(first));
        QCOMPARE(loader.load(m_picture).size(), QSize(30, 20));
    }

    // The helper asks for more than its address-space limit; only a missing limit lets it
    // succeed (and then its answer is a 1 x 1 picture).
    void memoryCapEnforced() {
        PictureLoader loader;
        QVERIFY(loader.memoryCap() > 0);
        expectLoadError(loader, faultFile("hungry.tif", "QUILLANE-TEST-MEMORY"));
        QCOMPARE(loader.load(m_picture).size(), QSize(30, 20));
    }

    // A helper that dies while waiting (killed from outside) is replaced, and the load that
    // finds it dead still succeeds, whether or not the death has been noticed yet.
    void helperKilledWhileWaiting_data() {
        QTest::addColumn<bool>("waitForDeath");
        QTest::newRow("noticed") << true;
        QTest::newRow("not yet noticed") << false;
    }
    void helperKilledWhileWaiting() {
        QFETCH(bool, waitForDeath);
        PictureLoader loader;
        const qint64 helper = loader.helperProcessId();
        QCOMPARE(::kill(pid_t(helper), SIGKILL), 0);
        if (waitForDeath)
            QTRY_COMPARE_WITH_TIMEOUT(processState(helper), 'Z', 10000);
        QCOMPARE(loader.load(m_picture).size(), QSize(30, 20));
        QVERIFY(loader.helperProcessId() != helper);
        QCOMPARE(loader.statistics().failures, 0);
    }

    // A file the decoder rejects retires the helper that saw it.
    void failedDecodeReplacesHelper() {
        PictureLoader loader;
        const qint64 first = loader.helperProcessId();
        expectLoadError(loader, faultFile("not-a-picture.png", "just text"));
        QCOMPARE(loader.statistics().helperCrashes, 0);
        QVERIFY(loader.helperProcessId() != first);
        QCOMPARE(loader.load(m_picture).size(), QSize(30, 20));
    }

    void missingHelperProgram() {
        qputenv("QUILLANE_DECODER",
                m_dir.filePath(QStringLiteral("no-such-decoder")).toLocal8Bit());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("decoder helper .* could not")));
        PictureLoader loader;
        qunsetenv("QUILLANE_DECODER");
        QCOMPARE(loader.helperProcessId(), 0);
        expectLoadError(loader, m_picture);
    }

    // Many loaders one after another, each with crashes and timeouts: all processes end.
    void noProcessLeftBehind() {
        const QString crash = faultFile("crash2.jpg", "QUILLANE-TEST-ABORT");
        const QString hang = faultFile("hang2.jpg", "QUILLANE-TEST-HANG");
        for (int i = 0; i < 3; ++i) {
            PictureLoader loader;
            loader.setTimeLimit(std::chrono::milliseconds(300));
            loader.load(m_picture);
            expectLoadError(loader, crash);
            expectLoadError(loader, hang);
            QCOMPARE(childProcesses().size(), 1); // only the fresh helper waiting
        }
        QVERIFY(childProcesses().isEmpty());
    }

    // The picture named at start-up is asked for before the loader exists. The loader takes
    // that helper over, and its decode takes the answer when it is for the same unchanged file
    // and fills the cover asked for; anything else is decoded afresh, by the same helper when
    // it is idle, by a new one when it is busy with a picture nobody wants.
    void earlyDecodeTakenOnlyWhereItAnswers_data() {
        QTest::addColumn<QSize>("earlyCover");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QSize>("cover");
        QTest::addColumn<bool>("changeFile");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<int>("helpers");
        // 1600 x 1200: a cover of 800 x 800 gives a draft at a half, 400 x 400 at a quarter.
        QTest::newRow("the draft fills a smaller cover")
            << QSize(800, 800) << "a.jpg" << QSize(400, 400) << false << QSize(800, 600) << 1;
        QTest::newRow("too small a draft: asked again")
            << QSize(100, 100) << "a.jpg" << QSize(800, 800) << false << QSize(800, 600) << 1;
        QTest::newRow("another file")
            << QSize(800, 800) << "b.jpg" << QSize(400, 400) << false << QSize(400, 300) << 2;
        QTest::newRow("the file changed since")
            << QSize(800, 800) << "a.jpg" << QSize(400, 400) << true << QSize(300, 400) << 2;
        QTest::newRow("the whole picture asked for")
            << QSize(800, 800) << "a.jpg" << QSize() << false << QSize(1600, 1200) << 2;
    }
    void earlyDecodeTakenOnlyWhereItAnswers() {
        QFETCH(QSize, earlyCover);
        QFETCH(QString, asked);
        QFETCH(QSize, cover);
        QFETCH(bool, changeFile);
        QFETCH(QSize, expected);
        QFETCH(int, helpers);
        const QString a = m_dir.filePath(QStringLiteral("a.jpg"));
        writePictureFile(photoPicture(1600, 1200), a);
        writePictureFile(photoPicture(1600, 1200, 9), m_dir.filePath("b.jpg"));
        beginEarlyDecode(a, earlyCover);
        if (changeFile)
            writePictureFile(photoPicture(1200, 1600), a);
        PictureLoader loader;
        QCOMPARE(childProcesses().size(), 1); // the early helper, taken over
        const QString file = m_dir.filePath(asked);
        QSize fullSize;
        const QImage picture = loader.loadReduced(file, cover, fullSize);
        QCOMPARE(picture.size(), expected);
        QCOMPARE(loader.statistics().helpersStarted, helpers);
        // The very pixels a decode of its own gives for a cover that makes that size.
        PictureLoader plain;
        QSize plainFull;
        const QSize plainCover = expected == fullSize ? QSize() : expected;
        QVERIFY(plain.loadReduced(file, plainCover, plainFull) == picture);
        QCOMPARE(fullSize, plainFull);
    }

    // A damaged file gives the load error, and a loader of another thread never takes the
    // helper (it ends with the thread that started it).
    void earlyDecodeOfADamagedFileAndOfAnotherThread() {
        const QString damaged = faultFile("damaged.jpg", QByteArray("\xff\xd8\xff\xe0 broken"));
        beginEarlyDecode(damaged, QSize(400, 400));
        qint64 otherThreadsHelpers = 0;
        std::thread([&] {
            PictureLoader elsewhere;
            otherThreadsHelpers = elsewhere.statistics().helpersStarted;
        }).join();
        QCOMPARE(otherThreadsHelpers, 1); // a helper of its own
        PictureLoader loader;
        QSize fullSize;
        try {
            loader.loadReduced(damaged, QSize(400, 400), fullSize);
            QFAIL("the load succeeded");
        } catch (const FacilityError& error) {
            QCOMPARE(error.message(), QStringLiteral("Loading bitmap failed (%1).").arg(damaged));
        }
        QCOMPARE(loader.load(m_picture).size(), QSize(30, 20));
    }
};

QTEST_GUILESS_MAIN(DecoderHelperTest)
#include "tst_decoderhelper.moc"
