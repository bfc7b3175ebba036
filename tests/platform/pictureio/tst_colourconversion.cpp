// Pictures with an embedded colour profile are read as sRGB: fixtures tagged Display P3 and
// Adobe RGB in JPEG, PNG and TIFF files, against sRGB values worked out from the profiles'
// published curves and matrices; untagged and sRGB pictures stay as they are; pixel formats
// other than 32-bit RGB are converted too; what is saved reads back as the same sRGB values.
#include "PictureTestSupport.h"
#include "platform/pictureio/ColourConversion.h"
#include "platform/pictureio/PictureDecoding.h"
#include "platform/pictureio/PictureLoader.h"
#include "platform/pictureio/PictureWriter.h"

#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace quillane;
using namespace quillane::testing;

namespace {

// A space's curve and its matrix into linear sRGB (both white points D65), as published.
struct Reference {
    double (*decode)(double);
    double matrix[9];
};

double srgbDecode(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double srgbEncode(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}
double adobeDecode(double v) {
    return std::pow(v, 563.0 / 256.0);
}

const Reference kDisplayP3{
    srgbDecode,
    {1.2249401, -0.2249404, 0.0, -0.0420569, 1.0420571, 0.0, -0.0196376, -0.0786361, 1.0982735}};
const Reference kAdobeRgb{adobeDecode,
                          {1.3982832, -0.3982831, 0.0, 0.0, 1.0, 0.0, 0.0, -0.0429383, 1.0429383}};

QRgb toSrgb(const Reference& space, QRgb pixel) {
    const double in[3] = {space.decode(qRed(pixel) / 255.0), space.decode(qGreen(pixel) / 255.0),
                          space.decode(qBlue(pixel) / 255.0)};
    int out[3];
    for (int row = 0; row < 3; ++row) {
        const double linear = space.matrix[row * 3] * in[0] + space.matrix[row * 3 + 1] * in[1] +
                              space.matrix[row * 3 + 2] * in[2];
        out[row] = int(std::lround(srgbEncode(linear) * 255));
    }
    return qRgba(out[0], out[1], out[2], qAlpha(pixel));
}

int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// Colours of everyday pictures, darks, whites and one beyond sRGB (clipped), each a 16 x 16
// block so that JPEG keeps it nearly flat.
const QList<QRgb> kColours = {qRgb(200, 100, 50),  qRgb(30, 160, 220), qRgb(128, 128, 128),
                              qRgb(255, 255, 255), qRgb(0, 0, 0),      qRgb(8, 12, 20),
                              qRgb(90, 200, 90),   qRgb(250, 20, 20)};
constexpr int kBlock = 16;

QImage swatches(const QColorSpace& space) {
    QImage image(kBlock * int(kColours.size()), kBlock, QImage::Format_RGB32);
    for (int i = 0; i < kColours.size(); ++i) {
        for (int y = 0; y < kBlock; ++y)
            for (int x = 0; x < kBlock; ++x)
                image.setPixel(i * kBlock + x, y, kColours[i]);
    }
    image.setColorSpace(space);
    return image;
}

QRgb swatchAt(const QImage& image, int index) {
    return image.pixel(index * kBlock + kBlock / 2, kBlock / 2);
}

} // namespace

class ColourConversionTest : public QObject {
    Q_OBJECT
private slots:
    void taggedFilesAreReadAsSrgb_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("space");
        for (const char* ext : {"png", "jpg", "tif"}) {
            QTest::addRow("%s Display P3", ext) << ext << int(QColorSpace::DisplayP3);
            QTest::addRow("%s Adobe RGB", ext) << ext << int(QColorSpace::AdobeRgb);
        }
    }
    void taggedFilesAreReadAsSrgb() {
        QFETCH(QString, extension);
        QFETCH(int, space);
        const Reference& reference = space == QColorSpace::DisplayP3 ? kDisplayP3 : kAdobeRgb;
        QTemporaryDir dir;
        const QString path = dir.filePath("tagged." + extension);
        QImageWriter writer(path);
        writer.setQuality(100);
        QVERIFY2(writer.write(swatches(QColorSpace::NamedColorSpace(space))),
                 qPrintable(writer.errorString()));

        // What the file holds, as stored: the values that the profile describes.
        QImage stored = QImageReader(path).read();
        QVERIFY(stored.colorSpace().isValid());
        QCOMPARE(stored.colorSpace(), QColorSpace(QColorSpace::NamedColorSpace(space)));

        PictureLoader loader; // the program's way: in the decoder helper
        const QImage read = loader.load(path);
        const QImage inProcess = decodePictureFile(path, kDefaultPixelBudget);
        for (int i = 0; i < kColours.size(); ++i) {
            const QRgb expected = toSrgb(reference, swatchAt(stored, i));
            QVERIFY2(channelDistance(swatchAt(read, i), expected) <= 1,
                     qPrintable(QString("colour %1: %2 instead of %3")
                                    .arg(i)
                                    .arg(swatchAt(read, i), 8, 16)
                                    .arg(expected, 8, 16)));
            QCOMPARE(swatchAt(inProcess, i), swatchAt(read, i));
        }
        // One lossless case pinned to figures, so that the reference itself is checked.
        if (extension == "png" && space == QColorSpace::DisplayP3)
            QVERIFY(channelDistance(swatchAt(read, 0), qRgb(215, 93, 31)) <= 1);
    }

    void untaggedAndSrgbPicturesStayAsTheyAre_data() {
        QTest::addColumn<bool>("tagged");
        QTest::newRow("untagged") << false;
        QTest::newRow("sRGB") << true;
    }
    void untaggedAndSrgbPicturesStayAsTheyAre() {
        QFETCH(bool, tagged);
        QTemporaryDir dir;
        const QString path = dir.filePath("plain.png");
        QImage picture = photoPicture(40, 30);
        picture.setColorSpace(tagged ? QColorSpace(QColorSpace::SRgb) : QColorSpace());
        QVERIFY(picture.save(path));
        const QImage read = PictureLoader().load(path);
        QCOMPARE(maxChannelDifference(read, photoPicture(40, 30)), 0);
    }

    void otherFormatsAreConvertedToo_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("indexed") << int(QImage::Format_Indexed8);
        QTest::newRow("64-bit") << int(QImage::Format_RGBA64);
        QTest::newRow("premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
    }
    void otherFormatsAreConvertedToo() {
        QFETCH(int, format);
        QImage picture = swatches(QColorSpace::DisplayP3).convertToFormat(QImage::Format(format));
        picture.setColorSpace(QColorSpace::DisplayP3);
        const QImage stored = picture.convertToFormat(QImage::Format_RGB32);
        convertToSrgb(picture);
        QCOMPARE(picture.colorSpace(), QColorSpace(QColorSpace::SRgb));
        for (int i = 0; i < kColours.size(); ++i)
            QVERIFY(channelDistance(swatchAt(picture, i),
                                    toSrgb(kDisplayP3, swatchAt(stored, i))) <= 1);
    }

    void savedPictureReadsBackAsTheSameSrgb() {
        QTemporaryDir dir;
        const QString tagged = dir.filePath("p3.png");
        QVERIFY(swatches(QColorSpace::DisplayP3).save(tagged));
        PictureLoader loader;
        const QImage shown = loader.load(tagged);
        for (const char* ext : {"png", "tif", "bmp"}) {
            const QString saved = dir.filePath(QString("saved.") + ext);
            writePictureFile(shown, saved);
            const QImage back = QImageReader(saved).read();
            QVERIFY(!back.colorSpace().isValid() || back.colorSpace() == QColorSpace::SRgb);
            QCOMPARE(maxChannelDifference(loader.load(saved), shown), 0);
        }
    }
};

QTEST_GUILESS_MAIN(ColourConversionTest)
#include "tst_colourconversion.moc"
