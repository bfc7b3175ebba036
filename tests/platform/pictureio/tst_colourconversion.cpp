// Colour is managed for the screen, not in the data: a picture read the program's way (in
// the decoder helper) keeps its file's pixel values and its colour space, and an untouched
// open-then-save gives the same values, with the same profile where the format keeps one;
// BMP, GIF and ICO, which carry none, get the values converted to sRGB.
#include "ColourFixtures.h"
#include "PictureTestSupport.h"
#include "platform/pictureio/ColourConversion.h"
#include "platform/pictureio/PictureLoader.h"
#include "platform/pictureio/PictureWriter.h"

#include <QColorSpace>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace quillane;
using namespace quillane::test;
using namespace quillane::testing;

namespace {

// The file's values as it stores them, with the space the file states (Qt's own reading).
QImage storedValues(const QString& path) {
    return QImageReader(path).read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

enum class Expect { Untagged, Srgb, OwnProfile };

} // namespace

Q_DECLARE_METATYPE(ColourSource)
Q_DECLARE_METATYPE(Expect)

class ColourConversionTest : public QObject {
    Q_OBJECT
private slots:
    void untouchedOpenThenSaveKeepsValuesAndProfile_data() {
        QTest::addColumn<ColourSource>("source");
        QTest::addColumn<Expect>("expect");
        QTest::addColumn<QString>("saveAs");
        const struct {
            const char* name;
            ColourSource source;
            Expect expect;
        } sources[] = {
            {"no colour information", ColourSource::Untagged, Expect::Untagged},
            {"ImageMagick gAMA 1/2.2 and cHRM", ColourSource::MagickGamma, Expect::Srgb},
            {"ImageMagick gAMA 1/2.2 alone", ColourSource::MagickGammaOnly, Expect::Srgb},
            {"sRGB chunk", ColourSource::SrgbChunk, Expect::Srgb},
            {"iCCP Display P3", ColourSource::DisplayP3Png, Expect::OwnProfile},
            {"iCCP Adobe RGB", ColourSource::AdobeRgbPng, Expect::OwnProfile},
            {"iCCP sRGB primaries with a 2.2 curve", ColourSource::Gamma22Png, Expect::OwnProfile},
            {"JPEG with Display P3", ColourSource::DisplayP3Jpeg, Expect::OwnProfile},
            {"TIFF with Adobe RGB", ColourSource::AdobeRgbTiff, Expect::OwnProfile},
        };
        for (const auto& source : sources) {
            for (const char* format : {"png", "tif", "bmp"})
                QTest::addRow("%s, saved as %s", source.name, format)
                    << source.source << source.expect << QString::fromLatin1(format);
        }
    }
    void untouchedOpenThenSaveKeepsValuesAndProfile() {
        QFETCH(ColourSource, source);
        QFETCH(Expect, expect);
        QFETCH(QString, saveAs);
        QTemporaryDir dir;
        QString error;
        const QString path =
            writeColourSource(source, photoPicture(64, 48), dir.filePath("source"), &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        const QImage stored = storedValues(path);

        PictureLoader loader;
        const QImage opened = loader.load(path);
        // Reading converts nothing: the values are the file's.
        QCOMPARE(maxChannelDifference(opened, stored), 0);
        switch (expect) {
        case Expect::Untagged:
            QVERIFY(!opened.colorSpace().isValid());
            break;
        case Expect::Srgb:
            QCOMPARE(opened.colorSpace(), QColorSpace(QColorSpace::SRgb));
            break;
        case Expect::OwnProfile:
            QVERIFY(!isSrgb(opened.colorSpace()));
            QCOMPARE(opened.colorSpace().iccProfile(), stored.colorSpace().iccProfile());
            break;
        }

        const QString saved = dir.filePath("saved." + saveAs);
        writePictureFile(opened, saved);
        const QImage back = loader.load(saved);
        if (saveAs == "bmp") {
            // No profile in the format: the values become sRGB ones.
            QVERIFY(!back.colorSpace().isValid());
            QImage converted = stored;
            if (expect == Expect::OwnProfile)
                converted.convertToColorSpace(QColorSpace::SRgb);
            QCOMPARE(maxChannelDifference(back, converted), 0);
            if (expect != Expect::OwnProfile)
                QCOMPARE(maxChannelDifference(back, stored), 0);
            return;
        }
        QCOMPARE(maxChannelDifference(back, stored), 0);
        if (expect == Expect::Untagged)
            QVERIFY(!back.colorSpace().isValid());
        else if (expect == Expect::Srgb)
            QCOMPARE(back.colorSpace(), QColorSpace(QColorSpace::SRgb));
        else // the very profile the file came with
            QCOMPARE(back.colorSpace().iccProfile(), stored.colorSpace().iccProfile());
    }

    // JPEG, JPEG XR: lossy, but the profile goes with the values; GIF and ICO: sRGB values.
    void otherFormatsKeepTheProfileOrConvert_data() {
        QTest::addColumn<QString>("saveAs");
        QTest::addColumn<bool>("keepsProfile");
        QTest::addColumn<double>("minimumPsnr");
        QTest::newRow("jpg") << "jpg" << true << 34.0; // quality 90 on a noisy photo
        QTest::newRow("wmp") << "wmp" << true << 38.0;
        QTest::newRow("gif") << "gif" << false << 28.0;
        QTest::newRow("ico") << "ico" << false << 99.0;
    }
    void otherFormatsKeepTheProfileOrConvert() {
        QFETCH(QString, saveAs);
        QFETCH(bool, keepsProfile);
        QFETCH(double, minimumPsnr);
        QTemporaryDir dir;
        QString error;
        const QString path = writeColourSource(ColourSource::DisplayP3Png, photoPicture(64, 48),
                                               dir.filePath("p3"), &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        PictureLoader loader;
        const QImage opened = loader.load(path);
        const QString saved = dir.filePath("saved." + saveAs);
        writePictureFile(opened, saved);
        const QImage back = loader.load(saved);
        if (keepsProfile) {
            QCOMPARE(back.colorSpace().iccProfile(), opened.colorSpace().iccProfile());
            QVERIFY2(psnr(back, opened) >= minimumPsnr,
                     qPrintable(QString::number(psnr(back, opened))));
        } else {
            QVERIFY(isSrgb(back.colorSpace()));
            const QImage converted = opened.convertedToColorSpace(QColorSpace::SRgb);
            QVERIFY2(psnr(back, converted) >= minimumPsnr,
                     qPrintable(QString::number(psnr(back, converted))));
        }
    }

    // Only a gAMA/cHRM space stands for sRGB: a file that embeds a profile keeps it, even a
    // profile with sRGB's primaries and a 2.2 curve (it is converted for the screen).
    void onlyGammaChunksAreTakenAsSrgb() {
        QCOMPARE(isSrgb(QColorSpace()), true);
        QCOMPARE(isSrgb(QColorSpace(QColorSpace::SRgb)), true);
        QCOMPARE(isSrgb(QColorSpace(QColorSpace::Primaries::SRgb, 2.2f)), false);
        QCOMPARE(isSrgb(QColorSpace(QColorSpace::SRgbLinear)), false);
        QCOMPARE(isSrgb(QColorSpace(QColorSpace::DisplayP3)), false);
        // A PNG with gAMA 1/1.8 (as old Macs wrote) on sRGB's primaries is not sRGB.
        QTemporaryDir dir;
        const QString path = dir.filePath("gamma18.png");
        QImage plain = photoPicture(16, 16);
        QVERIFY(plain.save(path));
        QByteArray gamma(4, '\0');
        qToBigEndian<quint32>(55556, gamma.data());
        QVERIFY(insertPngChunk(path, "gAMA", gamma));
        const QImage opened = PictureLoader().load(path);
        QVERIFY(!isSrgb(opened.colorSpace()));
        QCOMPARE(maxChannelDifference(opened, plain), 0);
    }
};

QTEST_GUILESS_MAIN(ColourConversionTest)
#include "tst_colourconversion.moc"
