// Decoding ahead: the picture comes from the background decode, a newer request replaces an
// older one, a file changed since is not taken from it, a hold keeps everything back, and
// ending the prefetcher does not wait for a helper that hangs.
#include "PictureTestSupport.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/PicturePrefetcher.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>

using namespace quillane;
using namespace quillane::testing;

namespace {

// a.png and b.png, two small pictures (photoPicture seeds 1 and 2) in a folder of their own.
struct TwoPictures {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.png"), b = dir.filePath("b.png");
    const bool written = photoPicture(30, 20, 1).save(a) && photoPicture(30, 20, 2).save(b);
};

} // namespace

class PrefetcherTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Lets a file ask the helper to hang (see DecoderService).
        qputenv("QUILLANE_DECODER_TEST_HOOKS", "1");
    }

    void takesThePictureDecodedAhead() {
        const TwoPictures pictures;
        QVERIFY(pictures.written);
        const QString &a = pictures.a, &b = pictures.b;
        PicturePrefetcher prefetcher;
        prefetcher.request(a);
        QTRY_VERIFY_WITH_TIMEOUT(prefetcher.decodes() == 1, 10000);
        const auto ahead = prefetcher.take(a);
        QVERIFY(ahead);
        QCOMPARE(ahead->stamp, FileStamp::of(a));
        QCOMPARE(maxChannelDifference(ahead->picture, photoPicture(30, 20, 1)), 0);
        QVERIFY(!prefetcher.take(a)); // handed out once
        QVERIFY(!prefetcher.take(b)); // never asked for

        prefetcher.request(a);
        prefetcher.request(b); // the newer request wins
        // Whether the decode of a had begun before b was asked for or not, b comes last.
        QTRY_VERIFY_WITH_TIMEOUT(prefetcher.idle(), 10000);
        QVERIFY(!prefetcher.take(a));
        const auto second = prefetcher.take(b);
        QVERIFY(second);
        QCOMPARE(maxChannelDifference(second->picture, photoPicture(30, 20, 2)), 0);
    }

    // Ahead of a view, a large JPEG comes as a draft that covers it, with the whole size told;
    // without a view it comes whole.
    void aheadOfAViewComesAsADraft() {
        QTemporaryDir dir;
        const QString path = dir.filePath("large.jpg");
        QVERIFY(photoPicture(1600, 1200, 3).save(path, "jpeg"));
        PicturePrefetcher prefetcher;
        prefetcher.request(path, QSize(200, 150));
        QTRY_VERIFY_WITH_TIMEOUT(prefetcher.decodes() == 1, 10000);
        const auto draft = prefetcher.take(path);
        QVERIFY(draft);
        QCOMPARE(draft->picture.size(), QSize(200, 150));
        QCOMPARE(draft->fullSize, QSize(1600, 1200));
        prefetcher.request(path);
        QTRY_VERIFY_WITH_TIMEOUT(prefetcher.decodes() == 2, 10000);
        const auto whole = prefetcher.take(path);
        QVERIFY(whole);
        QCOMPARE(whole->picture.size(), QSize(1600, 1200));
        QCOMPARE(whole->fullSize, QSize(1600, 1200));
    }

    void stampTellsAChangedFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.png");
        QVERIFY(photoPicture(30, 20, 1).save(path));
        PicturePrefetcher prefetcher;
        prefetcher.request(path);
        QTRY_VERIFY_WITH_TIMEOUT(prefetcher.decodes() == 1, 10000);
        const auto ahead = prefetcher.take(path);
        QVERIFY(ahead);
        QVERIFY(photoPicture(31, 20, 2).save(path)); // another size
        QVERIFY(!(ahead->stamp == FileStamp::of(path)));
    }

    void failedDecodeGivesANullPicture() {
        QTemporaryDir dir;
        const QString path = dir.filePath("broken.png");
        QVERIFY(writeFileContents(path, "not a picture"));
        PicturePrefetcher prefetcher;
        prefetcher.request(path);
        QTRY_VERIFY_WITH_TIMEOUT(prefetcher.decodes() == 1, 10000);
        const auto ahead = prefetcher.take(path);
        QVERIFY(ahead);
        QVERIFY(ahead->picture.isNull());
    }

    // Decoding ahead yields to the window: its thread's helper runs at a lower priority, the
    // caller's does not change.
    void backgroundDecodingYields() {
        QTemporaryDir dir;
        const QString path = dir.filePath("hang.png");
        QVERIFY(writeFileContents(path, "QUILLANE-TEST-HANG"));
        const int before = getpriority(PRIO_PROCESS, 0);
        PicturePrefetcher prefetcher;
        prefetcher.request(path);
        QTRY_VERIFY_WITH_TIMEOUT(prefetcher.busy(), 5000);
        const QList<qint64> helpers = childProcesses();
        QCOMPARE(helpers.size(), 1);
        const QByteArray stat = fileContents(QStringLiteral("/proc/%1/stat").arg(helpers[0]));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        QVERIFY(fields.size() > 16);
        QVERIFY2(fields[16].toInt() > before, fields[16].constData());
        QCOMPARE(getpriority(PRIO_PROCESS, 0), before);
    }

    // Held, it starts no helper and decodes nothing; a job waited for releases it, and a job
    // still held when the prefetcher ends reports the load error instead of waiting for ever.
    void aHoldKeepsTheCoresFreeUntilSomebodyWaits() {
        const TwoPictures pictures;
        QVERIFY(pictures.written);
        const QString &a = pictures.a, &b = pictures.b;
        {
            PicturePrefetcher prefetcher;
            prefetcher.hold();
            prefetcher.request(a);
            auto job = std::make_shared<PicturePrefetcher::Job>(b);
            prefetcher.finish(job);
            QTest::qWait(300);
            QVERIFY(childProcesses().isEmpty());
            QCOMPARE(prefetcher.decodes(), 0);
            QCOMPARE(prefetcher.state(a), PrefetchState::Pending);
            QCOMPARE(maxChannelDifference(job->wait(), photoPicture(30, 20, 2)), 0);
            QTRY_VERIFY_WITH_TIMEOUT(prefetcher.decodes() == 1, 10000); // the request too
            QVERIFY(prefetcher.take(a));
        }
        auto orphan = std::make_shared<PicturePrefetcher::Job>(a);
        {
            PicturePrefetcher prefetcher;
            prefetcher.hold();
            prefetcher.finish(orphan);
        }
        QVERIFY(childProcesses().isEmpty());
        QVERIFY_THROWS_EXCEPTION(FacilityError, orphan->wait());
    }

    void endingDoesNotWaitForAHangingHelper() {
        QTemporaryDir dir;
        const QString path = dir.filePath("hang.png");
        QVERIFY(writeFileContents(path, "QUILLANE-TEST-HANG"));
        QElapsedTimer timer;
        {
            PicturePrefetcher prefetcher;
            prefetcher.request(path);
            QTRY_VERIFY_WITH_TIMEOUT(prefetcher.busy(), 5000);
            timer.start();
        }
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_GUILESS_MAIN(PrefetcherTest)
#include "tst_prefetcher.moc"
