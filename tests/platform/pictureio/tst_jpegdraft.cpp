// The first look at a JPEG at an eighth of its size, made from the blocks' DC values alone:
// what it looks like next to Qt's own decode by eighths, which files it leaves to Qt, that two
// threads give exactly what one gives, and that damaged data never does harm.
#include "PictureTestSupport.h"
#include "platform/pictureio/JpegDcDraft.h"
#include "platform/pictureio/PictureDecoding.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTransform>
#include <QtTest>

using namespace quillane;
using namespace quillane::testing;

namespace {

constexpr qint64 kBudget = 100'000'000;

// A noisy picture: what makes every block carry many coefficients, and chroma of its own.
QImage noisyPicture(int width, int height, quint32 seed) {
    QImage image = photoPicture(width, height, seed);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto jitter = [&](int v) {
                return std::clamp(v + int(random.bounded(61)) - 30, 0, 255);
            };
            line[x] = qRgb(jitter(qRed(line[x])), jitter(qGreen(line[x])), jitter(qBlue(line[x])));
        }
    }
    return image;
}

QImage draftOf(const QByteArray& jpeg, const JpegScanTuning& tuning = {},
               JpegScanReport* report = nullptr) {
    return decodeJpegDcDraft(reinterpret_cast<const uchar*>(jpeg.constData()),
                             std::size_t(jpeg.size()), kBudget, tuning, report);
}

// Qt's decode at an eighth, the size rounded down as the program asks for it.
QImage qtEighth(const QByteArray& jpeg) {
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    const QSize size = reader.size();
    reader.setScaledSize(QSize(std::max(1, size.width() / 8), std::max(1, size.height() / 8)));
    return reader.read();
}

// The largest and the mean difference of a channel between two pictures of one size.
struct Difference {
    int largest = 0;
    double mean = 0;
};
Difference differenceOf(const QImage& a, const QImage& b) {
    Difference d;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int delta :
                 {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                d.largest = std::max(d.largest, std::abs(delta));
                sum += std::abs(delta);
            }
        }
    }
    d.mean = double(sum) / (3.0 * a.width() * a.height());
    return d;
}

} // namespace

class JpegDraftTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A JPEG of `picture` made by cjpeg with `options`, or by Qt's writer (baseline, 4:2:0)
    // when there are none.
    QByteArray jpegOf(const QImage& picture, const QStringList& options, QString name) {
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
        const QString jpeg = m_dir.filePath(name + QStringLiteral(".jpg"));
        if (options.isEmpty()) {
            QImageWriter writer(jpeg, "jpeg");
            writer.setQuality(90);
            if (!writer.write(picture))
                return {};
            writer.device()->close(); // written out before it is read back
        } else {
            const QString ppm = m_dir.filePath(name + QStringLiteral(".ppm"));
            if (!picture.convertToFormat(QImage::Format_RGB888).save(ppm, "ppm"))
                return {};
            QProcess cjpeg;
            cjpeg.start(QStringLiteral("cjpeg"), QStringList(options)
                                                     << QStringLiteral("-outfile") << jpeg << ppm);
            if (!cjpeg.waitForFinished(60'000) || cjpeg.exitCode() != 0)
                return {};
        }
        const QByteArray bytes = fileContents(jpeg);
#ifdef QUILLANE_FUZZ_SEEDS
        // The JPEG fuzz run starts from the small ones: every layout the draft reads.
        if (bytes.size() < 32'000)
            keepCopyIn(QStringLiteral(QUILLANE_FUZZ_SEEDS "/jpg"), jpeg);
#endif
        return bytes;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
    }

    // Where libjpeg decodes every component at an eighth too (all but chroma halved both
    // ways), the draft is its decode to the bit: the same 1x1 inverse DCT, integer colour
    // conversion and repeated chroma. Chroma halved both ways libjpeg decodes at a quarter,
    // with a 2x2 inverse DCT of the odd coefficients 1, 3, 5 and 7 of each direction; the
    // draft leaves out 3, 5 and 7, which a photo's smooth chroma hardly has (a picture noisy
    // in every channel has them: its bound shows how far that goes). Qt trims its decode to
    // the size asked for by scaling it smoothly; the draft is scaled the same way here.
    void matchesQtsEighth_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("photo"); // else noisy in every channel
        QTest::addColumn<int>("largest");
        QTest::addColumn<double>("mean");
        const QStringList q = {QStringLiteral("-quality"), QStringLiteral("90")};
        QTest::newRow("Qt's writer, 4:2:0") << QSize(256, 192) << QStringList() << true << 3 << 0.3;
        QTest::newRow("Qt's writer, 4:2:0, partial MCUs")
            << QSize(203, 117) << QStringList() << true << 3 << 0.3;
        QTest::newRow("Qt's writer, 4:2:0, noisy chroma")
            << QSize(256, 192) << QStringList() << false << 8 << 1.0;
        QTest::newRow("restart marker every row, 4:2:0")
            << QSize(190, 130) << (q + QStringList{"-restart", "1"}) << true << 3 << 0.3;
        QTest::newRow("4:4:4, partial blocks")
            << QSize(201, 99) << (q + QStringList{"-sample", "1x1"}) << false << 0 << 0.0;
        QTest::newRow("4:2:2") << QSize(210, 100) << (q + QStringList{"-sample", "2x1"}) << false
                               << 0 << 0.0;
        QTest::newRow("4:4:0") << QSize(96, 130) << (q + QStringList{"-sample", "1x2"}) << false
                               << 0 << 0.0;
        QTest::newRow("grey") << QSize(99, 64) << (q + QStringList{"-grayscale"}) << false << 0
                              << 0.0;
        QTest::newRow("RGB by the Adobe transform")
            << QSize(128, 96) << (q + QStringList{"-rgb"}) << false << 0 << 0.0;
        QTest::newRow("restart marker every 3 MCUs")
            << QSize(190, 130) << (q + QStringList{"-sample", "1x1", "-restart", "3B"}) << false
            << 0 << 0.0;
        QTest::newRow("optimised tables (codes over 12 bits)")
            << QSize(240, 160) << (q + QStringList{"-optimize", "-sample", "1x1"}) << false << 0
            << 0.0;
        QTest::newRow("quality 100 (every quantiser 1)")
            << QSize(120, 80) << QStringList{"-quality", "100", "-sample", "1x1"} << false << 0
            << 0.0;
    }
    void matchesQtsEighth() {
        QFETCH(QSize, size);
        QFETCH(QStringList, options);
        QFETCH(bool, photo);
        QFETCH(int, largest);
        QFETCH(double, mean);
        const QImage picture = photo ? photoPicture(size.width(), size.height(), 11)
                                     : noisyPicture(size.width(), size.height(), 11);
        const QByteArray jpeg = jpegOf(picture, options, QTest::currentDataTag());
        QVERIFY(!jpeg.isEmpty());
        const QImage draft = draftOf(jpeg);
        QCOMPARE(draft.size(), QSize((size.width() + 7) / 8, (size.height() + 7) / 8));
        QCOMPARE(draft.format(), QImage::Format_ARGB32_Premultiplied);
        const QImage qt = qtEighth(jpeg);
        const Difference d =
            differenceOf(draft.convertToFormat(qt.format())
                             .scaled(qt.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                         qt);
        QVERIFY2(d.largest <= largest && d.mean <= mean,
                 qPrintable(QStringLiteral("largest %1, mean %2").arg(d.largest).arg(d.mean)));
    }

    // What the draft does not handle comes back null, for Qt's decode to take over.
    void leavesTheRestToQt_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("progressive") << QStringList{"-progressive"};
        QTest::newRow("arithmetic coding") << QStringList{"-arithmetic"};
    }
    void leavesTheRestToQt() {
        QFETCH(QStringList, options);
        const QByteArray jpeg = jpegOf(noisyPicture(96, 64, 3), options, QTest::currentDataTag());
        QVERIFY(!jpeg.isEmpty());
        QVERIFY(draftOf(jpeg).isNull());
        // The program's first look still comes, through Qt.
        QBuffer buffer;
        buffer.setData(jpeg);
        buffer.open(QIODevice::ReadOnly);
        QSize fullSize;
        const QImage first = decodePictureReduced(buffer, "jpg", kBudget, QSize(12, 8), fullSize);
        QCOMPARE(first.size(), QSize(12, 8));
        QCOMPARE(fullSize, QSize(96, 64));
    }

    // Through the program's entry: the draft keeps the file's orientation, its ICC profile
    // and the size the decode by eighths had; over the budget nothing is decoded.
    void firstLookThroughTheProgramsEntry() {
        QImage picture = noisyPicture(160, 96, 5).convertToFormat(QImage::Format_RGB32);
        picture.setColorSpace(QColorSpace::DisplayP3);
        const QString file = m_dir.filePath(QStringLiteral("turned.jpg"));
        QVERIFY(picture.save(file, "jpeg"));
        // Qt's writer turns the pixels instead of tagging them: exiftool tags the file.
        QVERIFY(QProcess::execute(QStringLiteral("exiftool"), {"-q", "-overwrite_original", "-n",
                                                               "-Orientation=6", file}) == 0);
        const QByteArray jpeg = fileContents(file);

        QFile device(file);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QSize fullSize;
        const QImage first = decodePictureReduced(device, "jpg", kBudget, QSize(12, 20), fullSize);
        QCOMPARE(fullSize, QSize(96, 160));
        QCOMPARE(first.size(), QSize(12, 20));
        QCOMPARE(first.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        const QImage upright = draftOf(jpeg).transformed(QTransform().rotate(90));
        QCOMPARE(maxChannelDifference(first, upright), 0);

        QVERIFY(decodeJpegDcDraft(reinterpret_cast<const uchar*>(jpeg.constData()),
                                  std::size_t(jpeg.size()), 160 * 96 - 1)
                    .isNull());
    }

    // Two threads give what one gives, to the bit, on every path: the second thread's guess
    // met by the first, a guess that leads nowhere, a split at a restart marker, and damage
    // in the second half (where both must fail alike).
    void twoThreadsAsOne_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<double>("secondStart");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<int>("damageAt"); // per mille of the file, 0 for none
        QTest::newRow("guessed start, 4:2:0") << QStringList() << 0.5 << true << 0;
        QTest::newRow("guessed start early, 4:4:4")
            << QStringList{"-sample", "1x1"} << 0.2 << true << 0;
        QTest::newRow("guessed start late, grey") << QStringList{"-grayscale"} << 0.9 << true << 0;
        QTest::newRow("guess at the very end: the first goes on alone")
            << QStringList() << 1.0 << false << 0;
        QTest::newRow("restart markers") << QStringList{"-restart", "2"} << 0.5 << true << 0;
        QTest::newRow("guessed start, damage after it") << QStringList() << 0.3 << true << 800;
        QTest::newRow("guessed start, damage at it") << QStringList() << 0.5 << false << 500;
        QTest::newRow("restart markers, damage after the split")
            << QStringList{"-restart", "2"} << 0.3 << true << 800;
    }
    void twoThreadsAsOne() {
        QFETCH(QStringList, options);
        QFETCH(double, secondStart);
        QFETCH(bool, joined);
        QFETCH(int, damageAt);
        QByteArray jpeg = jpegOf(noisyPicture(640, 480, 21), options, QTest::currentDataTag());
        QVERIFY(jpeg.size() > 30'000);
        if (damageAt > 0) {
            // Bytes that are no code of any table in a row: the decode fails there.
            jpeg.replace(jpeg.size() * damageAt / 1000, 64, QByteArray(64, char(0xFE)));
        }
        JpegScanTuning one;
        one.twoThreadsFrom = std::size_t(1) << 40;
        JpegScanReport oneReport;
        const QImage alone = draftOf(jpeg, one, &oneReport);
        QVERIFY(!oneReport.split);
        QCOMPARE(alone.isNull(), damageAt > 0);

        JpegScanTuning two;
        two.twoThreadsFrom = 1;
        two.secondStart = secondStart;
        two.secondAhead = true;
        JpegScanReport twoReport;
        const QImage shared = draftOf(jpeg, two, &twoReport);
        QVERIFY(twoReport.split);
        if (damageAt == 0)
            QCOMPARE(twoReport.joined, joined);
        QCOMPARE(shared.isNull(), alone.isNull());
        QVERIFY(shared == alone);
    }

    // Damaged files never read out of bounds or hang: null, or a picture of the right size,
    // and the same with one thread or two.
    void damagedData_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("at"); // per mille of the file
        for (const int at : {1, 10, 40, 300, 700, 990, 999})
            QTest::addRow("cut at %d per mille", at) << "cut" << at;
        for (const int at : {100, 500, 900})
            QTest::addRow("random bytes at %d per mille", at) << "garbage" << at;
        QTest::newRow("a Huffman table over-full") << "table" << 0;
        QTest::newRow("a marker inside the data") << "marker" << 500;
    }
    void damagedData() {
        QFETCH(QString, damage);
        QFETCH(int, at);
        const QByteArray sound = jpegOf(noisyPicture(320, 240, 8), {"-quality", "90"},
                                        QStringLiteral("damaged-") + QString::number(at));
        QVERIFY(!sound.isEmpty());
        QByteArray jpeg = sound;
        const qsizetype offset = jpeg.size() * at / 1000;
        if (damage == QLatin1String("cut")) {
            jpeg.truncate(offset);
        } else if (damage == QLatin1String("garbage")) {
            QRandomGenerator random(at);
            for (qsizetype i = offset; i < std::min(jpeg.size(), offset + 300); ++i)
                jpeg[i] = char(random.bounded(256));
        } else if (damage == QLatin1String("table")) {
            const qsizetype dht = jpeg.indexOf("\xFF\xC4");
            QVERIFY(dht > 0);
            jpeg[dht + 5] = char(3); // three codes of length 1
        } else {
            jpeg.replace(offset, 2, "\xFF\xD3");
        }
        const QSize blocks(40, 30);
        for (const std::size_t threadsFrom : {std::size_t(1) << 40, std::size_t(1)}) {
            JpegScanTuning tuning;
            tuning.twoThreadsFrom = threadsFrom;
            const QImage draft = draftOf(jpeg, tuning);
            QVERIFY(draft.isNull() || draft.size() == blocks);
        }
        // Data cut short, or a table or marker that cannot be, is refused outright.
        if (damage != QLatin1String("garbage"))
            QVERIFY(draftOf(jpeg).isNull());
    }
};

QTEST_GUILESS_MAIN(JpegDraftTest)
#include "tst_jpegdraft.moc"
