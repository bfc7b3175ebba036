// Every damaged and malicious picture we can find: the damaged-file collections installed with
// gdk-pixbuf's and checkit_tiff's test suites, and JPEG XR files damaged by flipping bytes.
// Each one gives the load error or a picture, in bounded time, and the test process lives on.
#include "PictureTestSupport.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/PictureLoader.h"
#include "platform/pictureio/PictureWriter.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace quillane;
using namespace quillane::testing;

namespace {

// Where Debian's gdk-pixbuf-tests and checkit-tiff packages put their test pictures.
const char* const kCollections[] = {"/usr/libexec/installed-tests/gdk-pixbuf",
                                    "/usr/share/checkit_tiff"};

// Number of damaged copies made; everyDamagedPicture expects exactly this many plus the undamaged
// original.
constexpr int kFlippedFiles = 200;
// Fixed seed, so every run flips the same bytes and a failing copy can be made again; the report
// prints it.
constexpr quint32 kFlipSeed = 20240601;
// Time limit given to the loader; each file is allowed this plus 5000 ms, 10000 ms in all.
constexpr auto kTimeLimit = std::chrono::seconds(5);

// Counts for one group of files; for each file that gets through loadOne, tried equals errors plus
// pictures.
struct Tally {
    int tried = 0;
    int errors = 0;
    int pictures = 0;
    qint64 longestMs = 0;
    QString longestFile;
};

} // namespace

class DamagedPicturesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Loads one file; anything but a picture or the load error fails the test.
    static void loadOne(PictureLoader& loader, const QString& file, Tally& tally) {
        ++tally.tried;
        QElapsedTimer timer;
        timer.start();
        try {
            const QImage picture = loader.load(file);
            // On failure QVERIFY2 returns from loadOne, so the counters below are skipped and the
            // message names the file.
            QVERIFY2(!picture.isNull() && picture.format() == QImage::Format_ARGB32_Premultiplied,
                     qPrintable(file));
            ++tally.pictures;
        } catch (const FacilityError& error) {
            // The only failure accepted is a FacilityError with exactly this message; any other
            // exception escapes and fails the test.
            QCOMPARE(error.message(), QStringLiteral("Loading bitmap failed (%1).").arg(file));
            ++tally.errors;
        }
        // The time covers failed loads too, so a decode cut off by the time limit can be the
        // longest.
        if (timer.elapsed() > tally.longestMs) {
            tally.longestMs = timer.elapsed();
            tally.longestFile = file;
        }
    }

    // The collections' pictures we read; JPEG XR files (.jxr) get our extension.
    QStringList collectionFiles() {
        QStringList files;
        for (const char* root : kCollections) {
            QDirIterator it(QString::fromLatin1(root), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                const QString extension = pictureFileExtension(file);
                // Files with an extension the program reads are loaded where they lie.
                if (isReadableExtension(extension)) {
                    files << file;
                } else if (extension == u"jxr") {
                    // Numbered by the list's current length, so each successful copy gets its own
                    // name; a copy that fails is skipped.
                    const QString copy =
                        m_dir.filePath(QStringLiteral("collection-%1.wmp").arg(files.size()));
                    if (QFile::copy(file, copy))
                        files << copy;
                }
            }
        }
        // Sorting makes the load order independent of the order the directories are iterated in.
        files.sort();
        return files;
    }

    // A valid JPEG XR file (with alpha), then copies with a few bytes flipped.
    QStringList flippedJpegXrFiles() {
        const QString valid = m_dir.filePath(QStringLiteral("valid.wmp"));
        writePictureFile(translucentPicture(96, 64), valid);
        const QByteArray original = fileContents(valid);
        // A failed write gives no copies, which makes the size check in everyDamagedPicture fail.
        if (original.isEmpty())
            return {};
        QRandomGenerator random(kFlipSeed);
        QStringList files{valid};
        for (int i = 0; i < kFlippedFiles; ++i) {
            QByteArray damaged = original;
            // bounded(6) gives 0 to 5, so each copy gets 1 to 6 flips.
            const int flips = 1 + int(random.bounded(6));
            for (int f = 0; f < flips; ++f)
                damaged[qsizetype(random.bounded(quint32(damaged.size())))] ^=
                    char(1 + random.bounded(255));
            const QString file =
                m_dir.filePath(QStringLiteral("flipped-%1.wmp").arg(i, 3, 10, QChar(u'0')));
            if (writeFileContents(file, damaged))
                files << file;
        }
        return files;
    }

private slots:
    // Every file is written under m_dir, so the test stops here if it could not be made.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void everyDamagedPicture() {
        const QStringList collection = collectionFiles();
        const QStringList flipped = flippedJpegXrFiles();
        // A copy that could not be written shortens the list and fails here.
        QCOMPARE(flipped.size(), kFlippedFiles + 1);

        Tally all, jpegXr;
        PictureLoader::Statistics collectionStats, jpegXrStats;
        {
            // The loader lives only in this block, so its helpers are gone before the check for
            // leftover processes.
            PictureLoader loader;
            loader.setTimeLimit(kTimeLimit);
            for (const QString& file : collection)
                loadOne(loader, file, all);
            // One loader serves both groups, so this snapshot is subtracted from the totals to get
            // the JPEG XR counts alone.
            collectionStats = loader.statistics();

            // the undamaged original must decode
            QCOMPARE(loader.load(flipped.first()).size(), QSize(96, 64));
            // mid(1) skips the undamaged original at the front.
            for (const QString& file : flipped.mid(1))
                loadOne(loader, file, jpegXr);
            const auto total = loader.statistics();
            jpegXrStats.helperCrashes = total.helperCrashes - collectionStats.helperCrashes;
            jpegXrStats.helperTimeouts = total.helperTimeouts - collectionStats.helperTimeouts;
        }
        QVERIFY2(childProcesses().isEmpty(), "a helper process was left running");

        qInfo("damaged pictures from gdk-pixbuf-tests and checkit-tiff: %d tried, %d gave the "
              "load error, %d decoded, %d crashed the helper (contained), %d timed out, "
              "longest %lld ms (%s)",
              all.tried, all.errors, all.pictures, collectionStats.helperCrashes,
              collectionStats.helperTimeouts, all.longestMs, qPrintable(all.longestFile));
        qInfo("JPEG XR with flipped bytes (seed %u): %d tried, %d gave the load error, "
              "%d decoded, %d crashed the helper (contained), %d timed out, longest %lld ms",
              kFlipSeed, jpegXr.tried, jpegXr.errors, jpegXr.pictures, jpegXrStats.helperCrashes,
              jpegXrStats.helperTimeouts, jpegXr.longestMs);
        // Checked after the report, so the JPEG XR counts still print when the collections are
        // absent.
        QVERIFY2(!collection.isEmpty(),
                 "gdk-pixbuf-tests and checkit-tiff are not installed (scripts/setup.sh installs "
                 "them): only JPEG XR was tried");
        // Five seconds as 5000 ms plus 5000 gives a bound of 10000 ms.
        const qint64 bound = std::chrono::milliseconds(kTimeLimit).count() + 5000;
        QVERIFY(all.longestMs < bound);
        QVERIFY(jpegXr.longestMs < bound);
    }
};

QTEST_GUILESS_MAIN(DamagedPicturesTest)
#include "tst_damagedpictures.moc"
