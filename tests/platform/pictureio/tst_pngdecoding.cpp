// PNG decoding: the row-by-row decoder gives exactly what Qt's decoder gave (pixels, format
// and colour space) for every colour type, depth and colour chunk, damaged files included,
// and refuses an oversized picture from its header.
#include "PictureTestSupport.h"
#include "platform/pictureio/PictureCodecs.h"
#include "platform/pictureio/PictureDecoding.h"
#include "platform/pictureio/PictureLoader.h"
#include "platform/pictureio/PngCodec.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <functional>
#include <tuple>
#include <zlib.h>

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

// A PNG written here, byte by byte, so that a test chooses every row's filter and can damage
// the image data on purpose.
struct HandMadePng {
    int width = 0;
    int height = 0;
    int colourType = 2; // 2: RGB, 6: RGBA
    int depth = 8;
    QByteArray pixels; // the rows as the file holds them unfiltered, 16-bit samples big-endian

    int bytesPerPixel() const { return (colourType == 6 ? 4 : 3) * depth / 8; }

    // Random samples: every predictor, alpha value and rounding gets its turn.
    static HandMadePng noise(int width, int height, int colourType, int depth, quint32 seed) {
        HandMadePng png{width, height, colourType, depth, {}};
        QRandomGenerator random(seed);
        png.pixels.resize(qsizetype(width) * height * png.bytesPerPixel());
        for (char& byte : png.pixels)
            byte = char(random.bounded(256));
        return png;
    }

    // The filtered rows, row y filtered with filterOf(y), each after its filter type byte.
    QByteArray filtered(const std::function<int(int)>& filterOf) const {
        const int bpp = bytesPerPixel();
        const qsizetype rowBytes = qsizetype(width) * bpp;
        QByteArray out;
        const QByteArray zeros(rowBytes, '\0');
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uchar*>(pixels.constData()) + y * rowBytes;
            const auto* above =
                y == 0 ? reinterpret_cast<const uchar*>(zeros.constData()) : row - rowBytes;
            const int filter = filterOf(y);
            out += char(filter);
            for (qsizetype i = 0; i < rowBytes; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0;
                const int up = above[i];
                const int upLeft = i >= bpp ? above[i - bpp] : 0;
                int predictor = 0;
                if (filter == 1)
                    predictor = left;
                else if (filter == 2)
                    predictor = up;
                else if (filter == 3)
                    predictor = (left + up) / 2;
                else if (filter == 4) {
                    const int p = left + up - upLeft;
                    const int pa = qAbs(p - left), pb = qAbs(p - up), pc = qAbs(p - upLeft);
                    predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
                }
                out += char(row[i] - predictor);
            }
        }
        return out;
    }

    static QByteArray zlibStream(const QByteArray& data) {
        uLongf size = compressBound(uLong(data.size()));
        QByteArray packed(qsizetype(size), '\0');
        compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                 reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()));
        packed.truncate(qsizetype(size));
        return packed;
    }

    static QByteArray chunk(const char* type, const QByteArray& data) {
        QByteArray body = QByteArray(type, 4) + data;
        uchar word[4];
        qToBigEndian(quint32(data.size()), word);
        QByteArray out(reinterpret_cast<const char*>(word), 4);
        qToBigEndian(
            quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
            word);
        return out + body + QByteArray(reinterpret_cast<const char*>(word), 4);
    }

    QByteArray header() const {
        uchar fields[13] = {};
        qToBigEndian(quint32(width), fields);
        qToBigEndian(quint32(height), fields + 4);
        fields[8] = uchar(depth);
        fields[9] = uchar(colourType);
        return QByteArray("\x89PNG\r\n\x1a\n", 8) +
               chunk("IHDR", QByteArray(reinterpret_cast<const char*>(fields), 13));
    }

    // The file with `stream` as its image data, cut into chunks of `chunkBytes`.
    QByteArray file(const QByteArray& stream, qsizetype chunkBytes = 1000) const {
        QByteArray out = header();
        for (qsizetype at = 0; at < stream.size(); at += chunkBytes)
            out += chunk("IDAT", stream.mid(at, chunkBytes));
        return out + chunk("IEND", {});
    }

    // Every filter in turn, row after row.
    QByteArray file() const {
        return file(zlibStream(filtered([](int y) { return y % 5; })));
    }
};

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

    static QByteArray largePng() { return HandMadePng::noise(1200, 850, 6, 16, 7).file(); }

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
        // Random samples with each filter in turn, a pixel's bytes 3, 4, 6 and 8; one pixel
        // wide, each row is shorter than the decoder's vector loads.
        for (const auto& [name, colourType, depth] :
             {std::tuple{"rgb 8", 2, 8}, std::tuple{"rgba 8", 6, 8}, std::tuple{"rgb 16", 2, 16},
              std::tuple{"rgba 16", 6, 16}})
            for (const int width : {1, 2, 203})
                QTest::newRow(qPrintable(
                    QStringLiteral("hand %1, every filter, %2 wide").arg(name).arg(width)))
                    << HandMadePng::noise(width, 25, colourType, depth, quint32(width + depth))
                           .file();
        // Large enough (8 MB, a megapixel) that the checksums and the picture's memory are
        // seen to on a second core while the image data inflates.
        QTest::newRow("large rgba 16") << largePng();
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
#ifdef QUILLANE_FUZZ_SEEDS
        // The PNG fuzz run starts from these files too: sound ones of every filter and kind.
        if (const QString tag = QString::fromLatin1(QTest::currentDataTag());
            tag.startsWith(QLatin1String("hand"))) {
            const QString seed = m_dir.filePath(
                QString(tag).replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), "-") +
                QStringLiteral(".png"));
            QFile::remove(seed);
            QVERIFY(QFile::copy(file, seed));
            keepCopyIn(QStringLiteral(QUILLANE_FUZZ_SEEDS "/png"), seed);
        }
#endif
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
        // Damage that only the whole image data shows.
        const HandMadePng png = HandMadePng::noise(40, 12, 6, 16, 3);
        const QByteArray rows = png.filtered([](int y) { return y % 5; });
        QTest::newRow("a filter type PNG does not have") << png.file(
            HandMadePng::zlibStream(png.filtered([](int y) { return y == 5 ? 5 : y % 5; })));
        QTest::newRow("more image data than rows")
            << png.file(HandMadePng::zlibStream(rows + rows.left(321)));
        QTest::newRow("fewer rows than the header says")
            << png.file(HandMadePng::zlibStream(rows.left(rows.size() - 321)));
        QByteArray badChecksum = HandMadePng::zlibStream(rows);
        badChecksum[badChecksum.size() - 1] = char(badChecksum.back() ^ 1);
        QTest::newRow("zlib checksum wrong") << png.file(badChecksum);
        const QByteArray sound = png.file();
        const qsizetype second = sound.indexOf("IDAT", sound.indexOf("IDAT") + 1) - 4;
        QTest::newRow("another chunk between the image data chunks")
            << sound.left(second) + HandMadePng::chunk("tEXt", "a\0b") + sound.mid(second);
        // Only a checksum, the first chunk's: its data would inflate, and only the check
        // made beside the inflate tells.
        QByteArray largeBadCrc = largePng();
        const qsizetype first = largeBadCrc.indexOf("IDAT");
        const qsizetype crcAt =
            first + 4 + qFromBigEndian<quint32>(largeBadCrc.constData() + first - 4);
        largeBadCrc[crcAt] = char(largeBadCrc[crcAt] ^ 0x55);
        QTest::newRow("large, a checksum wrong") << largeBadCrc;
    }
    void damagedAsQt() {
        QFETCH(QByteArray, png);
        const QString difference = sameToTheBit(decodedNow(png), decodedByQt(png));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // A file cut after its whole image data, only its end chunk missing, still shows every
    // pixel (Qt's decoder refuses it).
    void wholeImageDataWithoutTheEndChunk() {
        const QByteArray sound = HandMadePng::noise(40, 12, 6, 16, 3).file();
        const QImage whole = decodedNow(sound);
        QVERIFY(!whole.isNull());
        const QString difference = sameToTheBit(decodedNow(sound.left(sound.size() - 12)), whole);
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

    // A large PNG's first look is reduced by a whole factor as it inflates: each pixel the
    // rounded mean of the premultiplied pixels it stands for (fewer at the right and bottom),
    // in the whole picture's colour space. What would gain nothing or is not sound comes back
    // null, for the whole decode to take over with all its checks.
    void reducedFirstLook() {
        // Just over 4 MP, translucent noise; 2101 x 1910 into 300 x 300 is a seventh, leaving
        // one column and six rows in the last blocks.
        const HandMadePng source = HandMadePng::noise(2101, 1910, 6, 8, 5);
        const auto everyFilter = [](int y) { return y % 5; };
        const QByteArray stream = HandMadePng::zlibStream(source.filtered(everyFilter));
        const QByteArray png = source.file(stream);
        const QImage whole = decodedNow(png);
        QCOMPARE(whole.size(), QSize(2101, 1910));
        const auto reducedOf = [](QByteArray bytes, QSize cover, QSize& fullSize) {
            QBuffer device(&bytes);
            device.open(QIODevice::ReadOnly);
            return decodeReducedPng(device, kDefaultPixelBudget, cover, fullSize);
        };
        QSize fullSize;
        const QImage reduced = reducedOf(png, QSize(300, 300), fullSize);
        QCOMPARE(fullSize, whole.size());
        QCOMPARE(reduced.size(), QSize(301, 273));
        QCOMPARE(reduced.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(reduced.colorSpace(), whole.colorSpace());
        for (int by = 0; by < reduced.height(); ++by)
            for (int bx = 0; bx < reduced.width(); ++bx) {
                int sums[4] = {};
                int count = 0;
                for (int y = by * 7; y < std::min(by * 7 + 7, whole.height()); ++y)
                    for (int x = bx * 7; x < std::min(bx * 7 + 7, whole.width()); ++x, ++count) {
                        const QRgb pixel = whole.pixel(x, y);
                        sums[0] += qAlpha(pixel);
                        sums[1] += qRed(pixel);
                        sums[2] += qGreen(pixel);
                        sums[3] += qBlue(pixel);
                    }
                const auto mean = [&](int sum) { return (sum + count / 2) / count; };
                const QRgb expected =
                    qRgba(mean(sums[1]), mean(sums[2]), mean(sums[3]), mean(sums[0]));
                if (reduced.pixel(bx, by) != expected)
                    QFAIL(qPrintable(QStringLiteral("block %1, %2: %3, not %4")
                                         .arg(bx)
                                         .arg(by)
                                         .arg(reduced.pixel(bx, by), 8, 16)
                                         .arg(expected, 8, 16)));
            }

        QByteArray damaged = png;
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x10);
        QByteArray wrongChecksum = stream;
        wrongChecksum.back() = char(wrongChecksum.back() ^ 1);
        const auto claiming = [&](int height) {
            HandMadePng claimed = source;
            claimed.height = height;
            return claimed.file(stream);
        };
        const QByteArray badFilter = source.file(
            HandMadePng::zlibStream(source.filtered([](int y) { return y == 1000 ? 5 : y % 5; })));
        const QByteArray small = HandMadePng::noise(2000, 2000, 6, 8, 5).file();
        const std::pair<const char*, std::pair<QByteArray, QSize>> comesWhole[] = {
            {"fills most of the view", {png, QSize(1500, 1500)}},
            {"damaged image data", {damaged, QSize(300, 300)}},
            {"wrong stream checksum", {source.file(wrongChecksum), QSize(300, 300)}},
            {"a row more than the header says", {claiming(1909), QSize(300, 300)}},
            {"a row less than the header says", {claiming(1911), QSize(300, 300)}},
            {"a row with an unknown filter", {badFilter, QSize(300, 300)}},
            {"4 MP", {small, QSize(300, 300)}},
        };
        for (const auto& [name, file] : comesWhole) {
            QSize untouched(-1, -1);
            QVERIFY2(reducedOf(file.first, file.second, untouched).isNull(), name);
            QCOMPARE(untouched, QSize(-1, -1));
        }
    }
};

QTEST_MAIN(PngDecodingTest)
#include "tst_pngdecoding.moc"
