// Metadata kept: the decoder helper reads a file's EXIF and XMP (files tagged by exiftool),
// hands them out written anew (thumbnail gone, orientation 1) with the panel's facts, and a
// save puts them into every format that carries them, as exiftool reads them back.
#include "PictureTestSupport.h"
#include "ReferenceTools.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/PictureLoader.h"
#include "platform/pictureio/PictureWriter.h"

#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace quillane;
using namespace quillane::testing;

namespace {

// What the tagged fixture says, as exiftool writes it.
const QStringList kTags{
    "-Make=Quillane Optics",
    "-Model=QX-7",
    "-LensModel=Test 35mm f/1.8",
    "-ExposureTime=1/125",
    "-FNumber=2.8",
    "-ISO=400",
    "-FocalLength=35",
    "-DateTimeOriginal=2024:05:17 14:03:22",
    "-GPSLatitude=48.858370",
    "-GPSLatitudeRef=N",
    "-GPSLongitude=2.294481",
    "-GPSLongitudeRef=E",
    "-XMP-dc:Creator=Ann Example",
    "-XMP-tiff:Orientation=6",
    "-Orientation#=6", // turn 90 degrees clockwise to show
};

// exiftool's view of a file: tag name (with its group) to value, numbers as numbers.
QJsonObject exiftoolTags(const QString& file) {
    QProcess process;
    process.start("exiftool", {"-j", "-n", "-G1", "-a", file});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array().at(0).toObject();
}

// The first value among tags of any group whose name ends in ":<name>"; undefined when none.
QJsonValue tagValue(const QJsonObject& tags, const QString& name) {
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().endsWith(':' + name))
            return it.value();
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

class MetadataTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    PictureLoader m_loader;
    QImage m_upright;       // the picture as it shows, turned as its orientation says
    QString m_tagged;       // a JPEG with every tag of kTags and an EXIF thumbnail
    PictureMetadata m_read; // what the helper read of it

    QString path(const QString& name) const { return m_dir.filePath(name); }

    static void keepAsFuzzSeed(const QString& file) {
#ifdef QUILLANE_FUZZ_SEEDS
        keepCopyIn(QStringLiteral(QUILLANE_FUZZ_SEEDS "/metadata"), file);
#else
        Q_UNUSED(file);
#endif
    }

    bool tag(const QString& file, QStringList arguments) {
        arguments << "-overwrite_original" << file;
        const ToolRun run = runTool("exiftool", arguments);
        if (!run.ok)
            qWarning("exiftool: %s", qPrintable(run.output));
        return run.ok;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QImage stored = photoPicture(64, 40);
        stored.setColorSpace(QColorSpace::DisplayP3);
        m_tagged = path("tagged.jpg");
        QVERIFY(stored.save(m_tagged, "jpeg", 95));
        const QString thumbnail = path("thumbnail.jpg");
        QVERIFY(stored.scaled(16, 10).save(thumbnail, "jpeg"));
        QVERIFY(tag(m_tagged, kTags + QStringList{"-ThumbnailImage<=" + thumbnail}));
        QVERIFY(!tagValue(exiftoolTags(m_tagged), "ThumbnailImage").isUndefined());
        keepAsFuzzSeed(m_tagged);
        m_upright = m_loader.load(m_tagged, &m_read);
    }

    // The helper turns the pixels as the file says and reports the facts; the blocks it hands
    // out say orientation 1 and carry no thumbnail.
    void helperReadsTheFacts() {
        QCOMPARE(m_upright.size(), QSize(40, 64));
        QCOMPARE(m_upright.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        const QList<std::pair<QString, QString>> expected{
            {"camera", "Quillane Optics QX-7"},
            {"lens", "Test 35mm f/1.8"},
            {"exposure", "1/125 s at F2.8"},
            {"iso", "400"},
            {"focal", "35.0 mm"},
            {"taken", "2024:05:17 14:03:22"},
            {"gps", "48.858370° N, 2.294481° E"},
        };
        QCOMPARE(m_read.fields, expected);
        QVERIFY(!m_read.exif.isEmpty() && !m_read.xmp.isEmpty());
        QVERIFY(m_read.exif.size() < 4096); // no thumbnail inside
        QVERIFY(m_read.xmp.contains("Ann Example"));
    }

    // Each format that carries metadata gets it on save; exiftool finds the tags, the
    // orientation 1 (the pixels are upright), no thumbnail, the colour profile still there,
    // and the helper reads the same facts back.
    void savedFilesKeepTheMetadata_data() {
        QTest::addColumn<QString>("extension");
        for (const char* extension : {"jpg", "png", "tif", "webp", "avif", "jxl"})
            QTest::newRow(extension) << QString::fromLatin1(extension);
    }
    void savedFilesKeepTheMetadata() {
        QFETCH(QString, extension);
        const QString saved = path("saved." + extension);
        writePictureFile(m_upright, saved, kLosslessSaveQuality, m_read);
        const QJsonObject tags = exiftoolTags(saved);
        QVERIFY2(!tags.isEmpty(), "exiftool read nothing");
        const auto check = [&](const char* name, const QJsonValue& expected) {
            const QJsonValue value = tagValue(tags, name);
            QVERIFY2(value == expected,
                     qPrintable(QStringLiteral("%1: %2").arg(
                         name, QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))));
        };
        check("Make", "Quillane Optics");
        check("Model", "QX-7");
        check("DateTimeOriginal", "2024:05:17 14:03:22");
        check("ISO", 400);
        check("Creator", "Ann Example");
        check("Orientation", 1);
        QVERIFY(qAbs(tagValue(tags, "GPSLatitude").toDouble() - 48.85837) < 1e-5);
        QVERIFY(tagValue(tags, "ThumbnailImage").isUndefined());
        QVERIFY(tagValue(tags, "ThumbnailOffset").isUndefined());

        PictureMetadata again;
        const QImage back = m_loader.load(saved, &again);
        QCOMPARE(back.size(), m_upright.size()); // not turned a second time
        QCOMPARE(back.colorSpace(), m_upright.colorSpace());
        QCOMPARE(again.fields, m_read.fields);
        if (extension != "jpg")
            QCOMPARE(maxChannelDifference(back, m_upright), 0); // lossless: the pixels as shown
        keepAsFuzzSeed(saved);
    }

    // A picture without metadata saves without any, and formats that carry none (bmp, gif,
    // ico, wmp) save the pixels without complaint.
    void noMetadataWhereNoneIs() {
        const QString plain = path("plain.png");
        writePictureFile(photoPicture(20, 10), plain);
        PictureMetadata read;
        m_loader.load(plain, &read);
        QVERIFY(read.isEmpty());
        for (const char* extension : {"bmp", "gif", "ico", "wmp"}) {
            const QString file = path(QStringLiteral("carries-none.") + extension);
            writePictureFile(m_upright, file, kDefaultSaveQuality, m_read);
            QCOMPARE(m_loader.load(file).size(), m_upright.size());
        }
    }

    // A damaged or hostile EXIF block costs the metadata, never the picture: the IFD's entry
    // count and offsets overwritten with junk, and an EXIF segment that claims more bytes than
    // the file has.
    void damagedExifLeavesThePicture_data() {
        QTest::addColumn<QByteArray>("junk");
        QTest::addColumn<int>("at"); // bytes after the "Exif\0\0" header
        QTest::newRow("entry count") << QByteArray("\xff\xff", 2) << 8;
        QTest::newRow("ifd offset") << QByteArray("\xff\xff\xff\x7f", 4) << 4;
        QTest::newRow("byte order") << QByteArray("XX", 2) << 0;
        QTest::newRow("entries") << QByteArray(64, '\xee') << 10;
    }
    void damagedExifLeavesThePicture() {
        QFETCH(QByteArray, junk);
        QFETCH(int, at);
        QFile file(m_tagged);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        const qsizetype exif = bytes.indexOf(QByteArray("Exif\0\0", 6));
        QVERIFY(exif > 0);
        bytes.replace(exif + 6 + at, junk.size(), junk);
        const QString damaged = path(QStringLiteral("damaged-%1.jpg").arg(at));
        QFile out(damaged);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        out.close();
        keepAsFuzzSeed(damaged);
        PictureMetadata read;
        const QImage picture = m_loader.load(damaged, &read);
        QVERIFY(!picture.isNull());
        QVERIFY(read.exif.size() <= kMaxExifBytes);
        writePictureFile(picture, path("from-damaged.png"), kDefaultSaveQuality, read);
        QVERIFY(!m_loader.load(path("from-damaged.png")).isNull());
    }

    // The fields from the helper are distrusted: unknown and repeated keys, control
    // characters and over-long values do not get through as sent.
    void fieldsAreCheckedOnArrival() {
        const QByteArray sent = QByteArray("iso\t100\n"
                                           "script\t<evil>\n"
                                           "iso\t200\n"
                                           "camera\tA\x01"
                                           "B\x1b[2J\n"
                                           "lens\t") +
                                QByteArray(500, 'x') +
                                QByteArray("\n\tno key\nnotab\ntaken\t\xff\xfe bad utf-8\n");
        const auto fields = decodeMetadataFields(sent);
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields.at(0), (std::pair<QString, QString>{"camera", "A B [2J"}));
        QCOMPARE(fields.at(1).first, QString("lens"));
        QCOMPARE(fields.at(1).second.size(), kMaxFieldValueLength);
        QCOMPARE(fields.at(2), (std::pair<QString, QString>{"iso", "100"}));
        QCOMPARE(fields.at(3).first, QString("taken"));
        QVERIFY(decodeMetadataFields(QByteArray(kMaxFieldBytes + 1, 'a')).isEmpty());
        QCOMPARE(decodeMetadataFields(encodeMetadataFields(fields)), fields);
    }
};

QTEST_GUILESS_MAIN(MetadataTest)
#include "tst_metadata.moc"
