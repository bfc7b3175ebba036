// Camera RAW through the decoder helper: DNG files made with libtiff (tests/support/DngFile.h)
// develop exactly as libraw's own dcraw_emu develops them with the same choices (camera white
// balance, sRGB), turned as the file says; the embedded preview comes first when asked for a
// view's size; the pixel budget is checked on the header; damaged files give the load error.
#include "DngFile.h"
#include "PictureTestSupport.h"
#include "ReferenceTools.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/PictureDecoding.h"
#include "platform/pictureio/PictureFormats.h"
#include "platform/pictureio/PictureLoader.h"
#include "platform/pictureio/PictureWriter.h"
#include "platform/pictureio/RawCodec.h"

#include <QColorSpace>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace quillane;
using namespace quillane::testing;

namespace {

// The corner (0 top left, 1 top right, 2 bottom right, 3 bottom left) where the sensor's
// top-left marker lands for each orientation.
int markerCorner(int orientation) {
    switch (orientation) {
    case 3:
        return 2;
    case 6:
        return 1;
    case 8:
        return 3;
    default:
        return 0;
    }
}

QRgb cornerPixel(const QImage& image, int corner) {
    const int x = corner == 1 || corner == 2 ? image.width() - 3 : 2;
    const int y = corner >= 2 ? image.height() - 3 : 2;
    return image.pixel(x, y);
}

bool isWhite(QRgb pixel) {
    return qRed(pixel) > 225 && qGreen(pixel) > 225 && qBlue(pixel) > 225;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const uchar* data(const QByteArray& bytes) {
    return reinterpret_cast<const uchar*>(bytes.constData());
}

// Damages the entry of `tag` in the first IFD of a little-endian TIFF: its count and value
// replaced. False when there is no such entry.
bool damageFirstIfdEntry(QByteArray& tiff, quint16 tag, quint32 count, quint32 value) {
    if (tiff.size() < 8 || !tiff.startsWith("II"))
        return false;
    const auto at = [&tiff](qsizetype offset) { return tiff.data() + offset; };
    const qsizetype ifd = qFromLittleEndian<quint32>(at(4));
    if (ifd + 2 > tiff.size())
        return false;
    const int entries = qFromLittleEndian<quint16>(at(ifd));
    for (int i = 0; i < entries && ifd + 2 + 12 * (i + 1) <= tiff.size(); ++i) {
        const qsizetype entry = ifd + 2 + 12 * i;
        if (qFromLittleEndian<quint16>(at(entry)) != tag)
            continue;
        qToLittleEndian(count, at(entry + 4));
        qToLittleEndian(value, at(entry + 8));
        return true;
    }
    return false;
}

} // namespace

class RawPicturesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PictureLoader> m_loader;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString writeDng(const QString& name, const DngRecipe& recipe) {
        const QString file = path(name);
        if (!writeTestDng(file, recipe))
            return {};
        keepAsFuzzSeed(file);
        return file;
    }

    // libraw's own developer on the same file: camera white balance, the sRGB curve, 8 bits.
    static QImage referenceDevelop(const QString& file) {
        const ToolRun run = runTool("dcraw_emu", {"-w", "-g", "2.4", "12.92", "-T", file});
        if (!run.ok)
            qWarning("dcraw_emu: %s", qPrintable(run.output));
        return run.ok ? QImage(file + QStringLiteral(".tiff"))
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                      : QImage();
    }

    static void keepAsFuzzSeed(const QString& file) {
#ifdef QUILLANE_FUZZ_SEEDS
        keepCopyIn(QStringLiteral(QUILLANE_FUZZ_SEEDS "/dng"), file);
#else
        Q_UNUSED(file);
#endif
    }

    QSize loadOutcome(PictureLoader& loader, const QString& file) {
        try {
            return loader.load(file).size();
        } catch (const FacilityError& error) {
            if (error.message() != loadErrorMessage(file))
                qWarning("unexpected message: %s", qPrintable(error.message()));
            return {};
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_loader = std::make_unique<PictureLoader>();
        m_loader->setTimeLimit(std::chrono::seconds(20));
    }
    void cleanupTestCase() {
        m_loader.reset();
    }

    // Developed as dcraw_emu develops it, to the last bit, through the helper and in process
    // alike, turned as the file says (the marker shows where the sensor's corner went).
    void developsLikeTheReference_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("preview");
        QTest::newRow("upright") << 1 << true;
        QTest::newRow("quarter turn clockwise") << 6 << true;
        QTest::newRow("quarter turn anticlockwise") << 8 << true;
        QTest::newRow("upside down, no preview") << 3 << false;
    }
    void developsLikeTheReference() {
        QFETCH(int, orientation);
        QFETCH(bool, preview);
        DngRecipe recipe;
        recipe.orientation = orientation;
        if (!preview)
            recipe.previewSize = QSize();
        const QString file = writeDng(QStringLiteral("develop-%1.dng").arg(orientation), recipe);
        QVERIFY(!file.isEmpty());
        const QImage reference = referenceDevelop(file);
        QVERIFY(!reference.isNull());

        PictureMetadata metadata;
        const QImage developed = m_loader->load(file, &metadata);
        const QSize upright = orientation >= 5 ? recipe.size.transposed() : recipe.size;
        QCOMPARE(developed.size(), upright);
        QCOMPARE(developed.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(developed.colorSpace(), QColorSpace(QColorSpace::SRgb));
        QCOMPARE(maxChannelDifference(developed, reference), 0);
        QCOMPARE(maxChannelDifference(developed, decodePictureFile(file, kDefaultPixelBudget)), 0);
        for (int corner = 0; corner < 4; ++corner)
            QVERIFY2(isWhite(cornerPixel(developed, corner)) ==
                         (corner == markerCorner(orientation)),
                     qPrintable(QString::number(corner)));
        // The camera's white balance: the scene's ramps, not the sensor's green cast.
        const QRgb right = cornerPixel(developed, (markerCorner(orientation) + 2) % 4);
        QVERIFY2(qRed(right) > qGreen(right) && qGreen(right) > qBlue(right),
                 qPrintable(QColor(right).name()));
        QCOMPARE(metadata.field("camera"), QStringLiteral("Quillane Test Camera"));
    }

    // Asked for a view's size, the helper sends the embedded preview, turned as the picture
    // and no larger than the view needs, with the whole picture's size; when there is none,
    // or the view takes the whole picture, the picture comes whole.
    void previewComesFirst_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("previewSize"); // empty: none
        QTest::addColumn<bool>("jpeg");
        QTest::addColumn<QSize>("cover");
        QTest::addColumn<QSize>("expected"); // empty: the whole picture
        QTest::addColumn<int>("tolerance");  // against the scene
        QTest::newRow("bitmap") << 1 << QSize(60, 40) << false << QSize(120, 80) << QSize(60, 40)
                                << 1;
        QTest::newRow("jpeg") << 1 << QSize(60, 40) << true << QSize(120, 80) << QSize(60, 40)
                              << 24;
        QTest::newRow("turned") << 6 << QSize(60, 40) << false << QSize(120, 80) << QSize(40, 60)
                                << 1;
        // A preview JPEG that states the RAW's orientation itself is still turned only once.
        QTest::newRow("jpeg stating the turn too")
            << 6 << QSize(60, 40) << true << QSize(120, 80) << QSize(40, 60) << 24;
        QTest::newRow("reduced to the view")
            << 1 << QSize(180, 120) << false << QSize(90, 90) << QSize(90, 60) << 24;
        QTest::newRow("jpeg reduced to the view")
            << 1 << QSize(180, 120) << true << QSize(45, 45) << QSize(45, 30) << 40;
        QTest::newRow("no preview") << 1 << QSize() << false << QSize(120, 80) << QSize() << 0;
        QTest::newRow("view takes it whole")
            << 1 << QSize(60, 40) << false << QSize(480, 320) << QSize() << 0;
        QTest::newRow("preview of another shape")
            << 1 << QSize(60, 60) << false << QSize(120, 80) << QSize() << 0;
    }
    void previewComesFirst() {
        QFETCH(int, orientation);
        QFETCH(QSize, previewSize);
        QFETCH(bool, jpeg);
        QFETCH(QSize, cover);
        QFETCH(QSize, expected);
        QFETCH(int, tolerance);
        DngRecipe recipe;
        recipe.orientation = orientation;
        recipe.previewSize = previewSize;
        recipe.jpegPreview = jpeg;
        if (jpeg)
            recipe.previewJpegOrientation = orientation;
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const QString file = writeDng(name + QStringLiteral(".dng"), recipe);
        QVERIFY(!file.isEmpty());
        const QSize upright = orientation >= 5 ? recipe.size.transposed() : recipe.size;

        QSize fullSize;
        const QImage first = m_loader->loadReduced(file, cover, fullSize);
        QCOMPARE(fullSize, upright);
        QCOMPARE(first.format(), QImage::Format_ARGB32_Premultiplied);
        const QImage whole = m_loader->load(file);
        if (expected.isEmpty()) {
            QCOMPARE(first.size(), upright);
            QCOMPARE(maxChannelDifference(first, whole), 0);
            return;
        }
        QCOMPARE(first.size(), expected);
        // The scene as the camera drew its preview, turned like the whole picture.
        QImage scene(orientation >= 5 ? expected.transposed() : expected,
                     QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < scene.height(); ++y)
            for (int x = 0; x < scene.width(); ++x)
                scene.setPixel(
                    x, y, dngSceneColour((x + 0.5) / scene.width(), (y + 0.5) / scene.height()));
        if (orientation == 6)
            scene = scene.transformed(QTransform().rotate(90));
        const int difference = maxChannelDifference(first, scene);
        QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
        QVERIFY(isWhite(cornerPixel(first, markerCorner(orientation))));
    }

    // A damaged preview entry makes libraw take the preview for planar samples, and libraw
    // 0.20 unpacks those past the room it makes for them: such a preview is left packed and
    // the picture comes whole. (The file is also a fuzzing seed, where the address checks
    // would catch the overflow.)
    void previewOfAnotherKindLeftPacked() {
        const QString file = writeDng(QStringLiteral("planar-preview.dng"), DngRecipe());
        QByteArray bytes = bytesOf(file);
        QVERIFY(damageFirstIfdEntry(bytes, 259, 0x01000001, 0)); // the preview's compression
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        QCOMPARE(damaged.write(bytes), bytes.size());
        damaged.close();
        keepAsFuzzSeed(file);

        QSize fullSize;
        QVERIFY(decodeRawPreview(data(bytes), std::size_t(bytes.size()), kDefaultPixelBudget,
                                 QSize(120, 80), fullSize)
                    .isNull());
        const QImage first = m_loader->loadReduced(file, QSize(120, 80), fullSize);
        QCOMPARE(first.size(), QSize(240, 160));
        QCOMPARE(maxChannelDifference(first, m_loader->load(file)), 0);
    }

    // The budget holds the sensor's size as the header states it: one pixel over is refused,
    // and a header claiming 3.6 gigapixels is refused at once, without the helper crashing
    // or being killed at its memory or time limit.
    void budgetCheckedOnTheHeader() {
        const QString file = writeDng(QStringLiteral("budget.dng"), DngRecipe());
        const QByteArray bytes = bytesOf(file);
        const qint64 pixels = 240 * 160;
        QVERIFY(decodeRaw(data(bytes), std::size_t(bytes.size()), pixels - 1).isNull());
        QCOMPARE(decodeRaw(data(bytes), std::size_t(bytes.size()), pixels).size(), QSize(240, 160));
        QSize fullSize;
        QVERIFY(decodeRawPreview(data(bytes), std::size_t(bytes.size()), pixels - 1, QSize(60, 40),
                                 fullSize)
                    .isNull());

        DngRecipe huge;
        huge.claimedSize = QSize(60000, 60000);
        const QString hugeFile = writeDng(QStringLiteral("claims-gigapixels.dng"), huge);
        const PictureLoader::Statistics before = m_loader->statistics();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!loadOutcome(*m_loader, hugeFile).isValid());
        QVERIFY_THROWS_EXCEPTION(FacilityError,
                                 m_loader->loadReduced(hugeFile, QSize(100, 100), fullSize));
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        const PictureLoader::Statistics after = m_loader->statistics();
        QCOMPARE(after.helperCrashes, before.helperCrashes);
        QCOMPARE(after.helperTimeouts, before.helperTimeouts);
    }

    // Damaged and mislabelled files give the load error, through the helper, and the next
    // picture opens as ever.
    void damagedFilesGiveTheLoadError_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: a DNG cut short
        QTest::newRow("cut short") << "cut.dng" << QByteArray();
        QTest::newRow("empty") << "empty.cr2" << QByteArray("");
        QTest::newRow("text") << "notes.nef" << QByteArray("not a raw file at all\n");
        QTest::newRow("png content") << "photo.arw" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\0", 12);
    }
    void damagedFilesGiveTheLoadError() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString file = path(name);
        if (name == u"cut.dng") {
            const QString whole = writeDng(QStringLiteral("whole.dng"), DngRecipe());
            const QByteArray bytes = bytesOf(whole);
            writeFileContents(file, bytes.left(bytes.size() * 2 / 3));
        } else {
            writeFileContents(file, content);
        }
        QVERIFY(!loadOutcome(*m_loader, file).isValid());
        QSize fullSize;
        QVERIFY_THROWS_EXCEPTION(FacilityError,
                                 m_loader->loadReduced(file, QSize(50, 50), fullSize));
        const QString good = writeDng(QStringLiteral("after-damaged.dng"), DngRecipe());
        QCOMPARE(loadOutcome(*m_loader, good), QSize(240, 160));
    }

    // What exiv2 leaves out, libraw's reading of the header fills in; what exiv2 read stays.
    void metadataCompletedFromLibraw() {
        const QString file = writeDng(QStringLiteral("facts.dng"), DngRecipe());
        const QByteArray bytes = bytesOf(file);
        PictureMetadata metadata;
        metadata.fields = {{QStringLiteral("camera"), QStringLiteral("As exiv2 read it")}};
        completeRawMetadata(data(bytes), std::size_t(bytes.size()), metadata);
        QCOMPARE(metadata.field("camera"), QStringLiteral("As exiv2 read it"));
        QCOMPARE(metadata.field("taken"), QStringLiteral("2026:05:04 10:20:30"));
        PictureMetadata empty;
        completeRawMetadata(data(bytes), std::size_t(bytes.size()), empty);
        QCOMPARE(empty.field("camera"), QStringLiteral("Quillane Test Camera"));
        // Through the helper, exiv2's EXIF block and libraw's date both arrive.
        PictureMetadata viaHelper;
        m_loader->load(file, &viaHelper);
        QVERIFY(!viaHelper.exif.isEmpty());
        QCOMPARE(viaHelper.field("taken"), QStringLiteral("2026:05:04 10:20:30"));
    }

    // Saved from a RAW, a picture keeps the camera's facts but none of the tags that describe
    // how the RAW file stored its pixels (its first IFD here is the preview's).
    void savedPictureKeepsTheFactsNotTheRawLayout() {
        const QString file = writeDng(QStringLiteral("facts-saved.dng"), DngRecipe());
        PictureMetadata metadata;
        const QImage developed = m_loader->load(file, &metadata);
        const QString saved = path(QStringLiteral("facts-saved.jpg"));
        writePictureFile(developed, saved, 90, metadata);
        const ToolRun run = runTool("exiftool", {"-s", "-IFD0:all", saved});
        QVERIFY2(run.ok, qPrintable(run.output));
        QVERIFY2(
            run.output.contains(QStringLiteral("Model                           : Test Camera")),
            qPrintable(run.output));
        for (const char* tag : {"SubfileType", "ImageWidth", "BitsPerSample", "Compression",
                                "DNGVersion", "ColorMatrix1", "AsShotNeutral"})
            QVERIFY2(!run.output.contains(QLatin1String(tag)), tag);
    }

    // Read only: every RAW extension opens, none is offered for saving, and they share one
    // Open dialog entry after the other added formats.
    void readOnlyFormats() {
        for (const char* extension : {"dng", "cr2", "cr3", "nef", "arw", "raf", "orf", "rw2"}) {
            QVERIFY2(isReadableExtension(QString::fromLatin1(extension).toUpper()), extension);
            QVERIFY2(isRawExtension(QString::fromLatin1(extension)), extension);
            QVERIFY2(!isWritableExtension(QString::fromLatin1(extension)), extension);
            QCOMPARE(pictureDialogEntryOf(extension, PictureDialog::Save), 0);
            QCOMPARE(pictureDialogEntryOf(extension, PictureDialog::Open), 15);
        }
        QVERIFY(!isRawExtension(QStringLiteral("tif")));
        // Save As over the RAW itself gives the save error and leaves the file as it was.
        const QString file = writeDng(QStringLiteral("kept.dng"), DngRecipe());
        const QByteArray before = bytesOf(file);
        try {
            writePictureFile(m_loader->load(file), file);
            QFAIL("a RAW file was written");
        } catch (const FacilityError& error) {
            QCOMPARE(error.message(), saveErrorMessage(file));
        }
        QCOMPARE(bytesOf(file), before);
    }
};

QTEST_GUILESS_MAIN(RawPicturesTest)
#include "tst_rawpictures.moc"
