// PNG decoding: the row-by-row decoder gives exactly what Qt's decoder gave (pixels, format
// and colour space) for every colour type, depth and colour chunk, damaged files included,
// and refuses an oversized picture from its header.
#include "PictureTestSupport.h"
#include "platform/pictureio/PictureCodecs.h"
#include "platform/pictureio/PictureDecoding.h"
#include "platform/pictureio/PictureLoader.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace quillane;
using namespace quillane::testing;

namespace {

// What the PNG in `bytes` decodes to now, and what Qt's own decoder made of it before.
QImage decodedNow(const QByteArray& bytes, qint64 budget = kDefaultPixelBudget) {
    QByteArray copy = bytes;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    return decodePicture(device, QStringLiteral("png"), budget);
}
QImage decodedByQt(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    return decodeWithQtPlugin(device, *findPictureFormat(QStringLiteral("png")),
                              kDefaultPixelBudget, nullptr);
}

QString sameToTheBit(const QImage& got, const QImage& expected) {
    if (got.isNull() != expected.isNull())
        return QStringLiteral("one decode failed, the other not");
    if (got.size() != expected.size() || got.format() != expected.format())
        return QStringLiteral("size or format differ");
    for (int y = 0; y < got.height(); ++y)
        if (memcmp(got.constScanLine(y), expected.constScanLine(y), got.width() * 4) != 0)
            return QStringLiteral("pixels differ in row %1").arg(y);
    if (got.colorSpace() != expected.colorSpace())
        return QStringLiteral("colour spaces differ: %1 / %2")
            .arg(got.colorSpace().description(), expected.colorSpace().description());
    return {};
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A translucent photo-like picture in `format`, written by Qt's PNG writer.
QByteArray pngByQt(QImage::Format format, const QColorSpace& space = {}) {
    QImage picture = translucentPicture(61, 37).convertToFormat(format);
    if (space.isValid())
        picture.setColorSpace(space);
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    QImageWriter(&device, "png").write(picture);
    return bytes;
}

} // namespace

class PngDecodingTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // A PNG made by ImageMagick from a noisy translucent gradient with `options`.
    QByteArray pngByImageMagick(const QStringList& options) {
        const QString out = m_dir.filePath(QStringLiteral("magick.png"));
        QFile::remove(out);
        QProcess convert;
        convert.start(QStringLiteral("convert"),
                      QStringList{"-size", "53x31", "gradient:#ff8020-#1040c080", "-attenuate",
                                  "0.4", "+noise", "Gaussian"} +
                          options + QStringList{out});
        if (!convert.waitForFinished(30000) || convert.exitCode() != 0)
            QTest::qFail("convert failed", __FILE__, __LINE__);
        return fileBytes(out);
    }

private slots:
    void sameAsQt_data() {
        QTest::addColumn<QByteArray>("png");
        QTest::newRow("qt rgb 8") << pngByQt(QImage::Format_RGB32);
        QTest::newRow("qt rgba 8") << pngByQt(QImage::Format_ARGB32);
        QTest::newRow("qt rgb 16") << pngByQt(QImage::Format_RGBX64);
        QTest::newRow("qt rgba 16") << pngByQt(QImage::Format_RGBA64);
        QTest::newRow("qt grey 8") << pngByQt(QImage::Format_Grayscale8);
        QTest::newRow("qt grey 16") << pngByQt(QImage::Format_Grayscale16);
        QTest::newRow("qt palette") << pngByQt(QImage::Format_Indexed8);
        QTest::newRow("qt one bit") << pngByQt(QImage::Format_Mono);
        QTest::newRow("qt rgba 8, Display P3 profile")
            << pngByQt(QImage::Format_ARGB32, QColorSpace(QColorSpace::DisplayP3));
        QTest::newRow("qt rgb 16, Adobe RGB profile")
            << pngByQt(QImage::Format_RGBX64, QColorSpace(QColorSpace::AdobeRgb));
        // ImageMagick writes gAMA and cHRM unless told otherwise.
        const std::pair<const char*, QStringList> magick[] = {
            {"rgb 8, gAMA cHRM", {"-alpha", "off", "-depth", "8"}},
            {"rgba 8, gAMA cHRM", {"-depth", "8"}},
            {"rgb 16, gAMA cHRM", {"-alpha", "off", "-depth", "16"}},
            {"rgba 16, gAMA cHRM", {"-depth", "16"}},
            {"rgb 8, sRGB chunk", {"-alpha", "off", "-depth", "8", "-intent", "Perceptual"}},
            {"rgb 8, gamma 1.8 only",
             {"-alpha", "off", "-depth", "8", "-define", "png:exclude-chunk=cHRM", "-gamma", "1.0",
              "-set", "gamma", "0.5556"}},
            {"rgb 8, no colour chunks",
             {"-alpha", "off", "-depth", "8", "-define", "png:exclude-chunk=gAMA,cHRM,sRGB"}},
            {"rgb 8 interlaced", {"-alpha", "off", "-depth", "8", "-interlace", "PNG"}},
            {"rgba 16 interlaced", {"-depth", "16", "-interlace", "PNG"}},
            {"rgb 8 with a transparent colour",
             {"-alpha", "off", "-depth", "8", "-transparent", "#ff8020", "-define",
              "png:color-type=2"}},
            {"grey alpha 8", {"-colorspace", "Gray", "-depth", "8"}},
            {"grey 16", {"-alpha", "off", "-colorspace", "Gray", "-depth", "16"}},
            {"palette", {"-colors", "50", "-define", "png:color-type=3"}},
            {"grey 2 bit", {"-alpha", "off", "-colorspace", "Gray", "-depth", "2"}},
        };
        for (const auto& [name, options] : magick)
            QTest::newRow(qPrintable(QStringLiteral("magick ") + name))
                << pngByImageMagick(options);
    }
    void sameAsQt() {
        QFETCH(QByteArray, png);
        QVERIFY(!png.isEmpty());
        const QImage expected = decodedByQt(png);
        QVERIFY(!expected.isNull());
        const QString difference = sameToTheBit(decodedNow(png), expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // Through the helper too: the pixels then come back in shared memory.
        const QString file = m_dir.filePath(QStringLiteral("same.png"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(png);
        out.close();
        PictureLoader loader;
        const QString viaHelper = sameToTheBit(loader.load(file), expected);
        QVERIFY2(viaHelper.isEmpty(), qPrintable(viaHelper));
    }

    // A damaged file fails, or shows what arrived, exactly as Qt's decoder had it.
    void damagedAsQt_data() {
        QTest::addColumn<QByteArray>("png");
        const QByteArray whole = pngByQt(QImage::Format_RGBX64);
        const qsizetype idat = whole.indexOf("IDAT");
        QTest::newRow("cut in the pixels") << whole.left(idat + 200);
        QTest::newRow("cut after the header") << whole.left(idat - 4);
        QByteArray badCrc = whole;
        badCrc[idat + 4 + 10] = char(badCrc[idat + 4 + 10] ^ 0x55);
        QTest::newRow("pixel data changed (CRC wrong)") << badCrc;
        QByteArray badHeader = whole;
        badHeader[16] = char(0x7f); // the width's top byte: the header's CRC no longer matches
        QTest::newRow("header changed") << badHeader;
        QTest::newRow("signature only") << whole.left(8);
    }
    void damagedAsQt() {
        QFETCH(QByteArray, png);
        const QString difference = sameToTheBit(decodedNow(png), decodedByQt(png));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Over the budget: refused from the header, before the pixels are allocated (the fixture
    // claims 100000 x 100000 pixels and holds none).
    void budgetRefusedFromTheHeader() {
        QVERIFY(decodedNow(
                    fileBytes(QStringLiteral(QUILLANE_TEST_DATA "/pictureio/huge-dimensions.png")))
                    .isNull());
        const QByteArray png = pngByQt(QImage::Format_ARGB32); // 61 x 37
        QVERIFY(decodedNow(png, 61 * 37 - 1).isNull());
        QCOMPARE(decodedNow(png, 61 * 37).size(), QSize(61, 37));
    }
};

QTEST_MAIN(PngDecodingTest)
#include "tst_pngdecoding.moc"
