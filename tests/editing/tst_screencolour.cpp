// What the screen gets: a picture in its own colour space (Display P3, Adobe RGB) converted
// to sRGB, against values worked out from the spaces' published curves and matrices; sRGB and
// untagged pictures passed on untouched; a large picture converted in stretches exactly as a
// whole; the painted view showing the converted colours, converted once and not per paint.
#include "ImageCompare.h"
#include "editing/PictureControl.h"
#include "editing/ScreenColour.h"
#include "editing/SrgbRowTransform.h"

#include <QColorSpace>
#include <QTest>
#include <cmath>

using namespace quillane;
using test::maxChannelDifference;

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

// Pure red (beyond sRGB: it stays pure red, clipped), everyday colours, darks and white, each
// a block of kBlock x kBlock.
const QList<QRgb> kColours = {qRgb(255, 0, 0),     qRgb(200, 100, 50),  qRgb(30, 160, 220),
                              qRgb(128, 128, 128), qRgb(255, 255, 255), qRgb(8, 12, 20),
                              qRgb(90, 200, 90),   qRgb(0, 0, 255)};
constexpr int kBlock = 16;

QImage swatches(const QColorSpace& space) {
    QImage image(kBlock * int(kColours.size()), kBlock, QImage::Format_ARGB32_Premultiplied);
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

QString describe(QRgb shown, QRgb expected) {
    return QStringLiteral("%1 instead of %2").arg(shown, 8, 16).arg(expected, 8, 16);
}

} // namespace

class ScreenColourTest : public QObject {
    Q_OBJECT
private slots:
    void profiledPicturesAreConvertedToSrgb_data() {
        QTest::addColumn<int>("space");
        QTest::newRow("Display P3") << int(QColorSpace::DisplayP3);
        QTest::newRow("Adobe RGB") << int(QColorSpace::AdobeRgb);
    }
    void profiledPicturesAreConvertedToSrgb() {
        QFETCH(int, space);
        const Reference& reference = space == QColorSpace::DisplayP3 ? kDisplayP3 : kAdobeRgb;
        const QImage picture = swatches(QColorSpace::NamedColorSpace(space));
        ScreenColour screen;
        const QImage shown = screen.forScreen(picture);
        QCOMPARE(shown.colorSpace(), QColorSpace(QColorSpace::SRgb));
        for (int i = 0; i < kColours.size(); ++i) {
            const QRgb expected = toSrgb(reference, kColours[i]);
            QVERIFY2(channelDistance(swatchAt(shown, i), expected) <= 1,
                     qPrintable(describe(swatchAt(shown, i), expected)));
        }
        // One figure pinned, so that the reference itself is checked.
        if (space == QColorSpace::DisplayP3)
            QVERIFY(channelDistance(swatchAt(shown, 1), qRgb(215, 93, 31)) <= 1);
        QCOMPARE(swatchAt(picture, 1), kColours[1]); // the picture's own values stay
        QCOMPARE(screen.conversions(), 1);
    }

    void srgbAndUntaggedPicturesPassUntouched_data() {
        QTest::addColumn<bool>("tagged");
        QTest::newRow("untagged") << false;
        QTest::newRow("sRGB") << true;
    }
    void srgbAndUntaggedPicturesPassUntouched() {
        QFETCH(bool, tagged);
        const QImage picture = swatches(tagged ? QColorSpace(QColorSpace::SRgb) : QColorSpace());
        ScreenColour screen;
        const QImage shown = screen.forScreen(picture);
        QCOMPARE(shown.cacheKey(), picture.cacheKey()); // the same pixels, not a copy
        QCOMPARE(screen.conversions(), 0);
    }

    // Large enough for both cores and many stretches: translucent pixels as Qt converts them,
    // opaque ones (converted as RGB32) within a level of it.
    void aLargePictureIsConvertedAsAWhole_data() {
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<int>("space");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<bool>("rgb32");
        QTest::newRow("translucent, Adobe RGB")
            << false << int(QColorSpace::AdobeRgb) << 0 << false;
        QTest::newRow("opaque, Adobe RGB") << true << int(QColorSpace::AdobeRgb) << 1 << false;
        QTest::newRow("opaque, Display P3") << true << int(QColorSpace::DisplayP3) << 1 << false;
        QTest::newRow("opaque, ProPhoto RGB")
            << true << int(QColorSpace::ProPhotoRgb) << 1 << false;
        QTest::newRow("RGB32, Display P3") << true << int(QColorSpace::DisplayP3) << 1 << true;
    }
    void aLargePictureIsConvertedAsAWhole() {
        QFETCH(bool, opaque);
        QFETCH(int, space);
        QFETCH(int, tolerance);
        QFETCH(bool, rgb32);
        QImage picture(1500, 700, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = qPremultiply(
                    qRgba(x % 256, y % 256, (x * 7 + y) % 256, opaque ? 255 : 255 - y % 200));
        }
        if (rgb32)
            picture = picture.convertToFormat(QImage::Format_RGB32);
        picture.setColorSpace(QColorSpace::NamedColorSpace(space));
        const QImage whole = picture.convertedToColorSpace(QColorSpace::SRgb);
        ScreenColour screen;
        QImage shown = screen.forScreen(picture);
        QVERIFY(maxChannelDifference(shown, whole) <= tolerance);
        // Once let go, the buffer serves the next picture of the size: no new allocation.
        const uchar* buffer = shown.constBits();
        shown = QImage();
        QImage next = picture.copy();
        next.setColorSpace(QColorSpace::DisplayP3);
        shown = screen.forScreen(next);
        QCOMPARE(shown.constBits(), buffer);
        QVERIFY(maxChannelDifference(shown, next.convertedToColorSpace(QColorSpace::SRgb)) <=
                tolerance);
    }

    // The quick path serves the spaces photos come in, as named and as read from a file's
    // profile, and agrees with Qt's transform over colours spread through the whole cube.
    void theQuickPathServesPhotoSpaces_data() {
        QTest::addColumn<QColorSpace>("space");
        QTest::newRow("Display P3") << QColorSpace(QColorSpace::DisplayP3);
        QTest::newRow("Adobe RGB") << QColorSpace(QColorSpace::AdobeRgb);
        QTest::newRow("ProPhoto RGB") << QColorSpace(QColorSpace::ProPhotoRgb);
        QTest::newRow("P3 from a profile")
            << QColorSpace::fromIccProfile(QColorSpace(QColorSpace::DisplayP3).iccProfile());
        QTest::newRow("gamma 1.8, sRGB primaries")
            << QColorSpace(QColorSpace::Primaries::SRgb, 1.8f);
    }
    void theQuickPathServesPhotoSpaces() {
        QFETCH(QColorSpace, space);
        const auto transform = SrgbRowTransform::derive(space);
        QVERIFY(transform);
        QImage picture(256, 256, QImage::Format_RGB32);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                picture.setPixel(x, y, qRgb(x, y, (x * 37 + y * 101) % 256));
        QImage ours = picture.copy();
        transform->convert(reinterpret_cast<const quint32*>(picture.constBits()),
                           reinterpret_cast<quint32*>(ours.bits()), 256 * 256);
        picture.setColorSpace(space);
        QVERIFY(maxChannelDifference(ours, picture.convertedToColorSpace(QColorSpace::SRgb)) <= 1);
    }

    // The painted view shows the Display P3 picture's colours as their sRGB values, while the
    // picture itself keeps its own; repaints do not convert again.
    void theViewPaintsTheConvertedColours() {
        PictureControl control;
        control.setDesignSize(QSize(200, 40));
        control.setWrapMode(PictureControl::WrapMode::Original);
        const QImage picture = swatches(QColorSpace::DisplayP3);
        control.setBitmap(picture);
        const QImage painted = control.grab().toImage();
        const QImage again = control.grab().toImage();
        for (int i = 0; i < kColours.size(); ++i) {
            const QRgb expected = toSrgb(kDisplayP3, kColours[i]);
            QVERIFY2(channelDistance(swatchAt(painted, i), expected) <= 1,
                     qPrintable(describe(swatchAt(painted, i), expected)));
        }
        QCOMPARE(swatchAt(painted, 0), qRgb(255, 0, 0)); // pure P3 red: sRGB's purest red
        QVERIFY(again == painted);
        QCOMPARE(control.displayComputations(), 1);
        QVERIFY(control.Bitmap() == picture);
    }
};

QTEST_MAIN(ScreenColourTest)
#include "tst_screencolour.moc"
