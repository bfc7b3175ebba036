// Files of several pictures through the decoder helper: the pages of a TIFF, and the frames of
// animated GIF, WebP and PNG files streamed from a helper of their own, with their timing, their
// loop count and their composition, and no helper left behind.
#include "AnimationFixtures.h"
#include "PictureTestSupport.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/AnimationStream.h"
#include "platform/pictureio/PictureLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace quillane;
using namespace quillane::test;
using namespace quillane::testing;

namespace {

QColor centre(const QImage& picture) {
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

bool near(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 &&
           qAbs(a.blue() - b.blue()) <= 2 && qAbs(a.alpha() - b.alpha()) <= 2;
}

// Keeps a file as a seed of the frame fuzzer's corpus for its format.
void keepAsSeed(const QString& file) {
#ifdef QUILLANE_FUZZ_SEEDS
    const QString folder =
        QStringLiteral(QUILLANE_FUZZ_SEEDS "/frames-") + QFileInfo(file).suffix().toLower();
    QDir().mkpath(folder);
    const QString seed = folder + u'/' + QFileInfo(file).fileName();
    QFile::remove(seed);
    QFile::copy(file, seed);
#else
    Q_UNUSED(file);
#endif
}

} // namespace

class PagesAndFramesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_tiff, m_gif, m_gifForever, m_webp, m_apng;

    static QList<ApngFrame> apngFrames() {
        // Frame 1 covers the middle and is undone after it (dispose to previous); frame 2 lays
        // a half-transparent corner over what is there.
        QImage red(20, 20, QImage::Format_ARGB32), green(10, 10, QImage::Format_ARGB32),
            blue(4, 4, QImage::Format_ARGB32);
        red.fill(QColor(250, 0, 0));
        green.fill(QColor(0, 250, 0));
        blue.fill(QColor(0, 0, 255, 128));
        return {{red, QPoint(0, 0), 40, 0, 0},
                {green, QPoint(5, 5), 250, 2, 0},
                {blue, QPoint(0, 0), 5, 0, 1}};
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_tiff = m_dir.filePath("pages.tif");
        m_gif = m_dir.filePath("twice-more.gif");
        m_gifForever = m_dir.filePath("forever.gif");
        m_webp = m_dir.filePath("anim.webp");
        m_apng = m_dir.filePath("anim.png");
        QCOMPARE(makeMultiPageTiff(m_tiff), QString());
        QCOMPARE(makeAnimatedGif(m_gif, QSize(30, 20), 10, 2), QString());
        QCOMPARE(makeAnimatedGif(m_gifForever, QSize(8, 8), 3, 0), QString());
        QCOMPARE(makeAnimatedWebp(m_webp, QSize(30, 20), 70, 2), QString());
        QVERIFY(writeFile(m_apng, makeApng(QSize(20, 20), apngFrames(), 2)));
        for (const QString& file : {m_gif, m_webp, m_apng})
            keepAsSeed(file);
    }

    void cleanup() { QVERIFY2(childProcesses().isEmpty(), "a helper process was left running"); }

    void tiffPagesDecodeInTheHelper_data() {
        QTest::addColumn<int>("page");
        for (int page = 0; page < kFixturePages.size(); ++page)
            QTest::addRow("page %d", page + 1) << page;
    }
    void tiffPagesDecodeInTheHelper() {
        QFETCH(int, page);
        PictureLoader loader;
        PictureMetadata metadata;
        const QImage picture = loader.loadPage(m_tiff, page, &metadata);
        QCOMPARE(picture.size(), kFixturePages[page].size);
        QVERIFY(near(centre(picture), kFixturePages[page].colour));
        QCOMPARE(metadata.page, page);
        QCOMPARE(metadata.pageCount, 3);
        QCOMPARE(pageCaption(metadata), QStringLiteral(" (page %1 of 3)").arg(page + 1));
    }

    void pageOutsideTheFileIsTheLoadError() {
        PictureLoader loader;
        for (int page : {3, -1}) {
            try {
                loader.loadPage(m_tiff, page);
                if (page >= 0)
                    QFAIL("a page the file does not have was loaded");
            } catch (const FacilityError& error) {
                QCOMPARE(error.message(), loadErrorMessage(m_tiff));
            }
        }
        QCOMPARE(loader.load(m_tiff).size(), kFixturePages[0].size); // the helper goes on
    }

    // A plain load says how many frames and pages a file holds; the picture is the first.
    void countsOfAPlainLoad_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QColor>("first");
        QTest::addRow("tiff") << m_tiff << 1 << 3 << kFixturePages[0].colour;
        QTest::addRow("gif") << m_gif << 4 << 1 << kFixtureFrameColours[0];
        QTest::addRow("webp") << m_webp << 4 << 1 << kFixtureFrameColours[0];
        QTest::addRow("apng") << m_apng << 3 << 1 << QColor(250, 0, 0);
    }
    void countsOfAPlainLoad() {
        QFETCH(QString, file);
        QFETCH(int, frames);
        QFETCH(int, pages);
        QFETCH(QColor, first);
        PictureLoader loader;
        PictureMetadata metadata;
        const QImage picture = loader.load(file, &metadata);
        QCOMPARE(metadata.frameCount, frames);
        QCOMPARE(metadata.pageCount, pages);
        QVERIFY(near(centre(picture), first));
        QCOMPARE(pageCaption(metadata).isEmpty(), pages == 1);
    }

    // Twice round every animation: the frames in order with their delays, then the first again.
    void framesStreamInOrderWithTheirTiming_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("delays");
        QTest::addColumn<QList<QColor>>("centres");
        QTest::addColumn<int>("plays");
        // The loop count is the number of plays, as WebP's and APNG's are.
        QTest::addRow("gif, NETSCAPE loop 2")
            << m_gif << QList<int>{100, 100, 100, 100} << kFixtureFrameColours << 2;
        QTest::addRow("gif, loop 0: for ever")
            << m_gifForever << QList<int>{30, 30, 30, 30} << kFixtureFrameColours << 0;
        QTest::addRow("webp, loop 2")
            << m_webp << QList<int>{70, 70, 70, 70} << kFixtureFrameColours << 2;
        QTest::addRow("apng, num_plays 2")
            << m_apng << QList<int>{40, 250, 5}
            << QList<QColor>{QColor(250, 0, 0), QColor(0, 250, 0), QColor(250, 0, 0)} << 2;
    }
    void framesStreamInOrderWithTheirTiming() {
        QFETCH(QString, file);
        QFETCH(QList<int>, delays);
        QFETCH(QList<QColor>, centres);
        QFETCH(int, plays);
        AnimationStream stream;
        const qint64 helper = stream.helperProcessId();
        QVERIFY(helper > 0);
        for (int i = 0; i < 2 * delays.size(); ++i) {
            const AnimationStream::Frame frame = i == 0 ? stream.open(file) : stream.next();
            const int index = i % int(delays.size());
            QCOMPARE(frame.index, index);
            QCOMPARE(frame.delay, delays[index]);
            QCOMPARE(frame.frameCount, int(delays.size()));
            QCOMPARE(frame.plays, plays);
            QCOMPARE(frame.picture.format(), QImage::Format_ARGB32_Premultiplied);
            QVERIFY2(near(centre(frame.picture), centres[index]),
                     qPrintable(centre(frame.picture).name(QColor::HexArgb)));
        }
        QCOMPARE(stream.helperProcessId(), helper); // one helper kept its place in the file
    }

    // APNG's blend and dispose operations: frame 1 is undone before frame 2, which is laid
    // over the canvas at half opacity.
    void apngFramesAreComposed() {
        AnimationStream stream;
        const QImage first = stream.open(m_apng).picture;
        const QImage second = stream.next().picture;
        const QImage third = stream.next().picture;
        QCOMPARE(second.size(), QSize(20, 20));
        QVERIFY(near(second.pixelColor(2, 2), QColor(250, 0, 0)));
        QVERIFY(near(second.pixelColor(7, 7), QColor(0, 250, 0)));
        QVERIFY(near(third.pixelColor(7, 7), QColor(250, 0, 0))); // back to what was before
        const QColor laid = third.pixelColor(1, 1);
        QVERIFY2(qAbs(laid.red() - 125) <= 3 && qAbs(laid.blue() - 128) <= 3 && laid.alpha() == 255,
                 qPrintable(laid.name(QColor::HexArgb)));
        QCOMPARE(first.pixelColor(1, 1), QColor(250, 0, 0));
    }

    // Damaged or refused files end in the load error, with nothing left running.
    void damagedAnimationsAreTheLoadError_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        const QByteArray apng = fileContents(m_apng);
        QByteArray outside = apng;
        // The first fdAT frame's fcTL placed beyond the canvas (its x offset).
        const qsizetype secondControl = outside.indexOf("fcTL", outside.indexOf("fcTL") + 4);
        outside[secondControl + 4 + 12 + 3] = char(30);
        QTest::addRow("apng frame outside the canvas") << outside << "outside.png";
        QTest::addRow("apng cut short") << apng.left(apng.size() * 2 / 3) << "short.png";
        QTest::addRow("png without animation")
            << makeApng(QSize(4, 4), {}, 0).replace("acTL", "tEXt") << "still.png";
        QTest::addRow("gif cut in its header") << fileContents(m_gif).left(12) << "short.gif";
        QTest::addRow("not a picture") << QByteArray("no picture here") << "text.webp";
    }
    void damagedAnimationsAreTheLoadError() {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        const QString file = m_dir.filePath(name);
        QVERIFY(writeFile(file, content));
        AnimationStream stream;
        try {
            stream.open(file);
            stream.next();
            QFAIL("the damaged animation played");
        } catch (const FacilityError& error) {
            QCOMPARE(error.message(), loadErrorMessage(file));
        }
        try {
            stream.next(); // the animation is over, the stream says so again
            QFAIL("a frame came after the failure");
        } catch (const FacilityError&) {
        }
    }

    void canvasOverTheBudgetIsRefused() {
        AnimationStream stream(30 * 20 - 1);
        QVERIFY_THROWS_EXCEPTION(FacilityError, stream.open(m_gif));
        AnimationStream apng(20 * 20 - 1);
        QVERIFY_THROWS_EXCEPTION(FacilityError, apng.open(m_apng));
    }

    void abandonedStreamFailsAtOnce() {
        AnimationStream stream;
        stream.open(m_gif);
        stream.abandon();
        QVERIFY_THROWS_EXCEPTION(FacilityError, stream.next());
    }
};

QTEST_GUILESS_MAIN(PagesAndFramesTest)
#include "tst_pagesandframes.moc"
