// Reading and writing picture files of every offered format, through the decoder helper.
#include "PictureTestSupport.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/PictureFormats.h"
#include "platform/pictureio/PictureLoader.h"
#include "platform/pictureio/PictureWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace quillane;
using namespace quillane::testing;

namespace {

// Selects which fixture picture a round-trip row uses; the rows carry it as an int and roundTrip
// turns it back into a Kind.
enum class Kind { Photo, Translucent, FewColours, OpaqueFewColours };

// Every kind is 97 x 61 pixels. The opaque few-colour kind is the same call with false as the
// third argument, which the GIF rows name as the picture without its transparent band.
QImage pictureOf(Kind kind) {
    switch (kind) {
    case Kind::Photo:
        return photoPicture(97, 61);
    case Kind::Translucent:
        return translucentPicture(97, 61);
    case Kind::FewColours:
        return fewColourPicture(97, 61);
    case Kind::OpaqueFewColours:
        return fewColourPicture(97, 61, false);
    }
    // Reached only for a value outside the four kinds, and then gives a null image.
    return {};
}

// A PNG that is only a signature and a header claiming width x height.
QByteArray pngHeaderOnly(quint32 width, quint32 height) {
    // The IHDR chunk's type and data, built together because the chunk CRC covers both. Width and
    // height follow as four bytes each, most significant first: 60000 is 0x0000EA60, giving the
    // bytes 00 00 EA 60.
    QByteArray ihdr("IHDR");
    for (quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.append(char((v >> shift) & 0xff));
    // With these five bytes the data is 4 + 4 + 5 = 13 bytes, the length written before the chunk
    // further down.
    ihdr.append("\x08\x06\x00\x00\x00", 5); // 8 bit RGBA, no interlace
    // CRC-32 as PNG defines it: start from all ones, take each byte's bits lowest first with the
    // reflected polynomial 0xedb88320, and invert at the end.
    quint32 crc = 0xffffffffu;              // the chunk CRC, so that decoders go on reading
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only on a set bit, with no branch.
    for (char c : ihdr) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    // The final inversion the PNG CRC requires.
    crc ^= 0xffffffffu;
    // The explicit lengths here and on the next line matter because the length field begins with
    // zero bytes, where appending a plain C string would stop.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The length field counts only the 13 data bytes, not the type or the CRC.
    png.append("\x00\x00\x00\x0d", 4).append(ihdr);
    // The CRC goes last, big-endian. No IDAT or IEND chunk follows, so a decoder that trusts the
    // header's size before reading pixels meets the end of the file.
    for (int shift = 24; shift >= 0; shift -= 8)
        png.append(char((crc >> shift) & 0xff));
    return png;
}

// A GIF whose logical screen and only frame claim 65535 x 65535 pixels.
QByteArray gifHeaderOnly() {
    // Signature, then the logical screen width and height, little-endian 0xffff each (65535). The
    // packed field is zero, so there is no global colour table. The explicit 13 is needed because
    // of the zero bytes.
    QByteArray gif("GIF89a\xff\xff\xff\xff\x00\x00\x00", 13);
    // The image descriptor: separator, left and top 0, width and height 65535, packed 0, then 2 as
    // the LZW minimum code size. No data sub-blocks or trailer follow.
    gif.append(",\x00\x00\x00\x00\xff\xff\xff\xff\x00\x02", 11);
    return gif;
}

// A BMP header claiming 50000 x 50000 pixels of 32 bits, without the pixels.
QByteArray bmpHeaderOnly() {
    // 54 bytes: the 14-byte file header plus the 40-byte info header, zeroed so every field not
    // set below is 0, including compression.
    QByteArray bmp(54, '\0');
    // BMP fields are little-endian: the lowest byte is written first.
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xff);
    };
    // The 'BM' signature.
    bmp[0] = 'B';
    bmp[1] = 'M';
    // The file size field claims 54 bytes, the headers alone, so there are no pixels behind them.
    put32(2, 54);
    // Pixel data would start right after the headers.
    put32(10, 54);
    // A 40-byte info header.
    put32(14, 40);
    // 50000 x 50000 at 4 bytes is 10,000,000,000 bytes, more than 32 bits can count. A decoder has
    // to refuse this from the header.
    put32(18, 50000);
    put32(22, 50000);
    // The low byte of the 16-bit planes field, which must be 1.
    bmp[26] = 1;
    // The low byte of the bits-per-pixel field.
    bmp[28] = 32;
    return bmp;
}

} // namespace

// Most slots share one loader. Those that need a smaller pixel budget build their own
// PictureLoader with the budget as its argument.
class PictureFilesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Held by pointer so it is made only after the temporary folder is checked, and ended in
    // cleanupTestCase rather than when the test object goes.
    std::unique_ptr<PictureLoader> m_loader;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Loads through the helper and checks that an in-process decode gives the same pixels.
    QImage loadBothWays(const QString& file) {
        // A load failure throws here and ends the calling slot. The in-process decode below is
        // reached only with a picture in hand.
        const QImage viaHelper = m_loader->load(file);
        const QImage inProcess = decodePictureFile(file, kDefaultPixelBudget);
        // Both the helper's output format and every channel must match exactly: a difference of
        // even 1 fails.
        if (viaHelper.format() != QImage::Format_ARGB32_Premultiplied ||
            maxChannelDifference(viaHelper, inProcess) != 0) {
            const QByteArray message =
                "helper and in-process decodes of " + file.toUtf8() + " differ";
            // QVERIFY ends with a bare return, which a function returning a QImage cannot use.
            // qFail records the failure here, and the picture is still returned.
            QTest::qFail(message.constData(), __FILE__, __LINE__);
        }
        return viaHelper;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_loader = std::make_unique<PictureLoader>();
        // The shared loader gets ten seconds per load; a slot that builds its own loader does not
        // set one.
        m_loader->setTimeLimit(std::chrono::seconds(10));
    }
    void cleanupTestCase() { m_loader.reset(); }

    // The dialogs' filters come from the format table; the designed entries stand as they
    // always did, character for character, and the added formats follow them.
    void dialogFilters_data() {
        // Filters alternate a label and its patterns between bars. The entry numbers count from 1:
        // in the open filter, Bitmap is 1, Wmp 8, All Files 9, Heic 12 and All Pictures 16.
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("everyPictureEntry");
        QTest::newRow("open") << int(PictureDialog::Open)
                              << "Bitmap|*.bmp;|Icon|*.ico;|Jpg|*.jpg;|Jpeg|*.jpeg;|Png|*.png;"
                                 "|Gif|*.gif;|Tif|*.tif;|Wmp|*.wmp;|All Files|*.bmp;*.ico;*.jpg;"
                                 "*.jpeg;*.png;*.gif;*.tif;*.wmp"
                                 "|Webp|*.webp;|Avif|*.avif;|Heic|*.heic;|Heif|*.heif;|Jxl|*.jxl;"
                                 "|Camera Raw|*.dng;*.cr2;*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2;"
                                 "|All Pictures|*.bmp;*.ico;*.jpg;*.jpeg;*.png;*.gif;*.tif;*.wmp;"
                                 "*.webp;*.avif;*.heic;*.heif;*.jxl;*.dng;*.cr2;*.cr3;*.nef;*.arw;"
                                 "*.raf;*.orf;*.rw2"
                              << 16;
        // Save labels have a blank on each side of the bar, and HEIC, HEIF and Camera Raw are left
        // out. That gives 13 entries, the last being All Pictures.
        QTest::newRow("save") << int(PictureDialog::Save)
                              << "Bitmap | *.bmp;|Icon | *.ico;|Jpg | *.jpg;|Jpeg | *.jpeg;"
                                 "|Png | *.png;|Gif | *.gif;|Tif | *.tif;|Wmp | *.wmp;"
                                 "|All Files | *.bmp;*.ico;*.jpg;*.jpeg;*.png;*.gif;*.tif;*.wmp"
                                 "|Webp | *.webp;|Avif | *.avif;|Jxl | *.jxl;|All Pictures | "
                                 "*.bmp;*.ico;*.jpg;*.jpeg;*.png;*.gif;*.tif;*.wmp;*.webp;*.avif;"
                                 "*.jxl"
                              << 13;
    }
    void dialogFilters() {
        QFETCH(int, dialog);
        QFETCH(QString, filter);
        QFETCH(int, everyPictureEntry);
        QCOMPARE(pictureDialogFilter(PictureDialog(dialog)), filter);
        QCOMPARE(pictureDialogEveryPictureEntry(PictureDialog(dialog)), everyPictureEntry);
        // wmp is the eighth entry in both dialogs. tiff is a readable extension without an entry
        // of its own, and gets 0.
        QCOMPARE(pictureDialogEntryOf("wmp", PictureDialog(dialog)), 8);
        QCOMPARE(pictureDialogEntryOf("tiff", PictureDialog(dialog)), 0);
    }

    // Every format of the table is read, in any case of its extension; all but HEIF and
    // camera RAW are written too.
    void everyFormatRead() {
        QStringList extensions;
        for (const PictureFormat& format : pictureFormats()) {
            const QString extension = QString::fromLatin1(format.extension);
            extensions << extension;
            // Checked with the extension in upper case, so lookup must not depend on case.
            QVERIFY2(isReadableExtension(extension.toUpper()), format.extension);
        }
        // The table's order: the eight designed extensions, then tiff, then the added formats.
        QCOMPARE(extensions,
                 QStringList({"bmp",  "ico",  "jpg",  "jpeg", "png",  "gif", "tif", "wmp",
                              "tiff", "webp", "avif", "heic", "heif", "jxl", "dng", "cr2",
                              "cr3",  "nef",  "arw",  "raf",  "orf",  "rw2"}));
        const QStringList readOnly{"heic", "heif", "dng", "cr2", "cr3",
                                   "nef",  "arw",  "raf", "orf", "rw2"};
        // Writable exactly when not in the read-only list; the comparison fails both for a
        // read-only format that writes and for a writable one that does not.
        for (const QString& extension : extensions)
            QVERIFY2(isWritableExtension(extension) != readOnly.contains(extension),
                     qPrintable(extension));
        QCOMPARE(pictureDialogEntryOf("heic", PictureDialog::Open), 12);
        // An unknown extension and an empty one are both refused.
        QVERIFY(!isReadableExtension(QStringLiteral("txt")));
        QVERIFY(!isWritableExtension(QString()));
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("kind");
        // Lossless formats: 0. JPEG (quality 90) and JPEG XR: the largest channel difference
        // on noisy photo pixels, and a floor for the PSNR below.
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<double>("minimumPsnr");

        // Lossless rows ask for no channel difference at all, with a PSNR floor of 99 dB.
        QTest::newRow("bmp photo") << "bmp" << int(Kind::Photo) << 0 << 99.0;
        QTest::newRow("png photo") << "png" << int(Kind::Photo) << 0 << 99.0;
        QTest::newRow("png translucent") << "png" << int(Kind::Translucent) << 0 << 99.0;
        QTest::newRow("tif translucent") << "tif" << int(Kind::Translucent) << 0 << 99.0;
        QTest::newRow("tiff photo") << "tiff" << int(Kind::Photo) << 0 << 99.0;
        // GIF can be exact only because these pictures have few enough colours for its palette,
        // and alpha values of 0 or 255, the only ones it keeps (see gifAlphaIsOneBit).
        QTest::newRow("gif few colours, transparent band")
            << "gif" << int(Kind::FewColours) << 0 << 99.0;
        QTest::newRow("gif few colours, opaque")
            << "gif" << int(Kind::OpaqueFewColours) << 0 << 99.0;
        QTest::newRow("ico translucent") << "ico" << int(Kind::Translucent) << 0 << 99.0;
        // JPEG's 24 / 34 dB margin is wider than JPEG XR's 16 / 40 dB below.
        QTest::newRow("jpg photo") << "jpg" << int(Kind::Photo) << 24 << 34.0;
        QTest::newRow("jpeg photo") << "jpeg" << int(Kind::Photo) << 24 << 34.0;
        QTest::newRow("wmp photo") << "wmp" << int(Kind::Photo) << 16 << 40.0;
        QTest::newRow("wmp translucent") << "wmp" << int(Kind::Translucent) << 16 << 40.0;
        QTest::newRow("wmp few colours") << "wmp" << int(Kind::FewColours) << 16 << 40.0;
    }
    void roundTrip() {
        QFETCH(QString, extension);
        QFETCH(int, kind);
        QFETCH(int, tolerance);
        QFETCH(double, minimumPsnr);
        const QImage original = pictureOf(Kind(kind));
        // Each row writes its own file, named after its data tag with the row's extension
        // appended, so blanks and commas in the name are exercised too.
        const QString file =
            path(QStringLiteral("round trip, %1.%2")
                     .arg(QString::fromLatin1(QTest::currentDataTag()), extension));
        writePictureFile(original, file);
        // Besides round-tripping, the file must decode the same through the helper and in process.
        const QImage back = loadBothWays(file);
        QCOMPARE(back.size(), original.size());
        QCOMPARE(back.format(), QImage::Format_ARGB32_Premultiplied);
        const int difference = maxChannelDifference(back, original);
        const double quality = psnr(back, original);
        // The measured margins are logged, so a change in encoder quality is visible even while
        // the test passes.
        qInfo("%s: largest channel difference %d, PSNR %.1f dB", QTest::currentDataTag(),
              difference, quality);
        QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
        QVERIFY2(quality >= minimumPsnr, qPrintable(QString::number(quality)));
    }

    // Alpha survives exactly where the format stores it losslessly (JPEG XR stores its alpha
    // plane losslessly too), and the fully transparent parts stay fully transparent.
    void alphaKept_data() {
        QTest::addColumn<QString>("extension");
        // Only formats that store alpha; JPEG XR is included even though its colour channels are
        // lossy in roundTrip.
        for (const char* ext : {"png", "tif", "ico", "wmp"})
            QTest::newRow(ext) << QString::fromLatin1(ext);
    }
    void alphaKept() {
        QFETCH(QString, extension);
        const QImage original = translucentPicture(40, 20);
        const QString file = path(QStringLiteral("alpha.") + extension);
        writePictureFile(original, file);
        // Every pixel's alpha must come back exactly; the colour channels are not compared here.
        const QImage back = m_loader->load(file);
        QCOMPARE(back.size(), original.size());
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x)
                QCOMPARE(qAlpha(back.pixel(x, y)), qAlpha(original.pixel(x, y)));
    }

    // An opaque picture is written without alpha; one translucent pixel anywhere (the check
    // looks at several pixels at once) keeps the alpha channel.
    void singleTranslucentPixelKept_data() {
        QTest::addColumn<int>("width");
        for (int width : {1, 7, 8, 9, 17})
            QTest::addRow("%d wide", width) << width;
    }
    void singleTranslucentPixelKept() {
        QFETCH(int, width);
        // One file is overwritten on every pass.
        const QString file = path(QStringLiteral("one-pixel.png"));
        // Each column of each width gets the translucent pixel in turn: 1 + 7 + 8 + 9 + 17 = 42
        // writes and loads.
        for (int x = 0; x < width; ++x) {
            QImage picture = photoPicture(width, 3);
            // The stored value is premultiplied; the alpha of 100 must come back exactly.
            picture.setPixel(x, 1, qPremultiply(qRgba(10, 200, 30, 100)));
            writePictureFile(picture, file);
            QCOMPARE(qAlpha(m_loader->load(file).pixel(x, 1)), 100);
        }
    }

    // GIF holds one bit of alpha: less than half opaque becomes transparent, the rest opaque.
    void gifAlphaIsOneBit() {
        const QString file = path(QStringLiteral("ramp.gif"));
        writePictureFile(translucentPicture(64, 8), file);
        const QImage back = m_loader->load(file);
        for (int x = 0; x < 64; ++x) {
            // The ramp the check expects across the picture. x = 31 gives 255 * 31 / 63 = 125, so
            // transparent; x = 32 gives 129, so opaque.
            const int alpha = 255 * x / 63;
            QCOMPARE(qAlpha(back.pixel(x, 4)), alpha < 128 ? 0 : 255);
        }
    }

    // A photo as GIF still looks like the photo: a palette chosen for it and dithering, not a
    // fixed palette that bands.
    void gifPhotoLooksLikeThePhoto() {
        // Thresholds: at least 28 dB pixel by pixel, and 36 dB after both are scaled to 80 x 50, a
        // quarter of each side.
        const QImage photo = photoPicture(320, 200);
        const QString file = path(QStringLiteral("photo.gif"));
        writePictureFile(photo, file);
        const QImage back = m_loader->load(file);
        QCOMPARE(back.size(), photo.size());
        // Blur both a little: dithering trades pixel error for the right local average.
        const QImage smoothBack =
            back.scaled(80, 50, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage smoothPhoto =
            photo.scaled(80, 50, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double pixelPsnr = psnr(back, photo), smoothPsnr = psnr(smoothBack, smoothPhoto);
        qInfo("GIF photo: PSNR %.1f dB, %.1f dB at a quarter of the size", pixelPsnr, smoothPsnr);
        QVERIFY(pixelPsnr >= 28);
        QVERIFY(smoothPsnr >= 36);
        // And a transparent corner stays transparent.
        QImage corner = photo;
        corner.fill(Qt::transparent);
        QImage mixed = photo;
        // The top-left 50 x 50 block is set to pixel value 0, fully transparent.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                mixed.setPixel(x, y, 0);
        writePictureFile(mixed, file);
        const QImage mixedBack = m_loader->load(file);
        // (10, 10) lies inside the cleared block, and (100, 100) outside it, in the opaque photo.
        QCOMPARE(qAlpha(mixedBack.pixel(10, 10)), 0);
        QCOMPARE(qAlpha(mixedBack.pixel(100, 100)), 255);
    }

    // Formats without alpha put transparent parts on white, not black.
    void transparentBecomesWhite_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("tolerance");
        // JPEG may drift by 6 per channel; BMP must be exact.
        QTest::newRow("jpg") << "jpg" << 6;
        QTest::newRow("jpeg") << "jpeg" << 6;
        QTest::newRow("bmp") << "bmp" << 0;
    }
    void transparentBecomesWhite() {
        QFETCH(QString, extension);
        QFETCH(int, tolerance);
        // The left half stays transparent, the right half is opaque red, and an 8 x 8
        // half-transparent black square sits in the top-left corner.
        QImage picture(64, 32, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        for (int y = 0; y < 32; ++y)
            for (int x = 32; x < 64; ++x)
                picture.setPixel(x, y, qRgb(200, 30, 30));
        // a half-transparent black square: grey over white
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                picture.setPixel(x, y, qPremultiply(qRgba(0, 0, 0, 128)));
        const QString file = path(QStringLiteral("on-white.") + extension);
        writePictureFile(picture, file);
        const QImage back = m_loader->load(file);
        // Also requires full opacity: these formats keep no alpha, so every pixel must come back
        // opaque.
        const auto near = [&](QRgb got, QRgb want) {
            return qAlpha(got) == 255 && std::abs(qRed(got) - qRed(want)) <= tolerance &&
                   std::abs(qGreen(got) - qGreen(want)) <= tolerance &&
                   std::abs(qBlue(got) - qBlue(want)) <= tolerance;
        };
        QVERIFY(near(back.pixel(20, 20), qRgb(255, 255, 255)));
        QVERIFY(near(back.pixel(50, 20), qRgb(200, 30, 30)));
        // Black at alpha 128 over white: 255 - 128 = 127 per channel.
        QVERIFY(near(back.pixel(3, 3), qRgb(127, 127, 127)));
    }

    void iconScaledToFit_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expected");
        // The longer side becomes 256 and the other keeps the ratio: 600 x 300 becomes 256 x 128.
        QTest::newRow("wide") << QSize(600, 300) << QSize(256, 128);
        QTest::newRow("tall") << QSize(300, 600) << QSize(128, 256);
        // 10 * 256 / 1000 = 2.56 comes out as 3, so the short side is rounded, not cut down.
        QTest::newRow("thin line") << QSize(1000, 10) << QSize(256, 3);
        QTest::newRow("exactly 256") << QSize(256, 256) << QSize(256, 256);
        // Pictures already within 256 pixels keep their size.
        QTest::newRow("small stays") << QSize(48, 30) << QSize(48, 30);
    }
    void iconScaledToFit() {
        QFETCH(QSize, size);
        QFETCH(QSize, expected);
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(qRgb(0, 90, 200));
        const QString file = path(QStringLiteral("icon.ico"));
        writePictureFile(picture, file);
        const QImage back = m_loader->load(file);
        QCOMPARE(back.size(), expected);
        // The fill is uniform, so the centre keeps its exact colour even after scaling.
        QCOMPARE(back.pixel(back.width() / 2, back.height() / 2), qRgb(0, 90, 200));
    }

    // Photos are shown upright: the EXIF orientation is applied while reading.
    void exifOrientationApplied() {
        // The left square is red and the right one blue; after a quarter turn clockwise the red
        // one must be at the top.
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                picture.setPixel(x, y, qRgb(255, 0, 0));
        const QString file = path(QStringLiteral("rotated.jpg"));
        QImageWriter writer(file, "jpeg");
        // The pixels are stored unturned with the orientation recorded beside them. The loader
        // must apply it, giving 10 x 20.
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(picture));
        const QImage back = m_loader->load(file);
        QCOMPARE(back.size(), QSize(10, 20));
        QVERIFY(qRed(back.pixel(5, 2)) > 200 && qBlue(back.pixel(5, 2)) < 60);
        QVERIFY(qBlue(back.pixel(5, 17)) > 200 && qRed(back.pixel(5, 17)) < 60);
    }

    // A first look: a JPEG decoded reduced by eighths to the least that still fills the view
    // (upright), anything else whole, and so is a picture of a few megapixels that would keep
    // more than half its width; the full size always told.
    void reducedLoad_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<bool>("turned"); // EXIF orientation: a quarter turn
        QTest::addColumn<QSize>("cover");
        QTest::addColumn<QSize>("reduced");
        QTest::addColumn<QSize>("full");
        // The cover is compared with the picture fitted inside it. With 400 x 400, the 4:3 picture
        // fits as 400 x 300, which two eighths gives exactly.
        const QSize big(1600, 1200);
        QTest::newRow("an eighth")
            << "a.jpg" << big << false << QSize(200, 150) << QSize(200, 150) << big;
        QTest::newRow("a quarter, height to spare")
            << "b.jpg" << big << false << QSize(400, 400) << QSize(400, 300) << big;
        // 1601 / 8 and 1203 / 8 round down to 200 x 150, enough for the fitted picture of about
        // 200 x 150 within 201 x 150.
        QTest::newRow("uneven size") << "c.jpeg" << QSize(1601, 1203) << false << QSize(201, 150)
                                     << QSize(200, 150) << QSize(1601, 1203);
        QTest::newRow("upright after a turn")
            << "d.jpg" << big << true << QSize(150, 200) << QSize(150, 200) << QSize(1200, 1600);
        // Five eighths, 1000 x 750, would keep more than half the width of a 1.92-megapixel
        // picture, so it comes whole. The same fraction of the 7.68-megapixel picture in the next
        // row is taken.
        QTest::newRow("little to gain: whole")
            << "h.jpg" << big << false << QSize(1000, 750) << big << big;
        QTest::newRow("little to gain on a large picture: reduced")
            << "i.jpg" << QSize(3200, 2400) << false << QSize(2000, 1500) << QSize(2000, 1500)
            << QSize(3200, 2400);
        // The fit inside 1500 x 1200 is 1500 x 1125, beyond seven eighths (1400 wide), so only the
        // whole picture covers it.
        QTest::newRow("nothing to gain")
            << "e.jpg" << big << false << QSize(1500, 1200) << big << big;
        QTest::newRow("a png of a few megapixels comes whole")
            << "f.png" << big << false << QSize(200, 150) << big << big;
        // A 4.32-megapixel PNG is reduced by a whole factor of 8, to 300 x 225; the 1.92-megapixel
        // one above stays whole even for a small cover.
        QTest::newRow("a large png, reduced by a whole factor")
            << "j.png" << QSize(2400, 1800) << false << QSize(300, 225) << QSize(300, 225)
            << QSize(2400, 1800);
        QTest::newRow("no cover") << "g.jpg" << big << false << QSize() << big << big;
    }
    void reducedLoad() {
        QFETCH(QString, name);
        QFETCH(QSize, stored);
        QFETCH(bool, turned);
        QFETCH(QSize, cover);
        QFETCH(QSize, reduced);
        QFETCH(QSize, full);
        const QString file = path(name);
        // The format comes from the file's suffix, so the .png rows write PNG.
        QImageWriter writer(file);
        if (turned)
            writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(photoPicture(stored.width(), stored.height())));
        QSize fullSize;
        // fullSize gets the upright size of the whole picture, after any turn, whatever size the
        // draft has.
        const QImage draft = m_loader->loadReduced(file, cover, fullSize);
        QCOMPARE(draft.size(), reduced);
        QCOMPARE(fullSize, full);
        QCOMPARE(draft.format(), QImage::Format_ARGB32_Premultiplied);
        // The same picture, only smaller: compared with the whole one reduced.
        const QImage whole = m_loader->load(file);
        QCOMPARE(whole.size(), full);
        // The draft must look like a smooth reduction of the whole picture, above 28 dB, not just
        // have the right size.
        const QImage expected =
            whole.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY2(psnr(draft, expected) > 28, qPrintable(QString::number(psnr(draft, expected))));
    }

    // A reduced decode refuses what a whole one refuses: the whole picture's budget rules,
    // and damaged or mislabelled files fail alike.
    void reducedLoadFailsAsAWholeOne_data() {
        QTest::addColumn<QString>("file");
        const QString data = QStringLiteral(QUILLANE_TEST_DATA "/pictureio/");
        QTest::newRow("truncated") << data + "truncated.jpg";
        QTest::newRow("png content") << data + "png-with-jpeg-extension.jpg";
        // This row has no file; the slot writes a 1600 x 1200 photo for it.
        QTest::newRow("over the budget") << QString();
    }
    void reducedLoadFailsAsAWholeOne() {
        QFETCH(QString, file);
        // One pixel under 1600 x 1200, so that picture is just over this loader's budget.
        PictureLoader small(1600 * 1200 - 1);
        if (file.isEmpty()) {
            file = path(QStringLiteral("over.jpg"));
            writePictureFile(photoPicture(1600, 1200), file);
        }
        // Any load error becomes an invalid size, so two outcomes compare as one value.
        const auto outcome = [&](auto&& load) -> QSize {
            try {
                return load().size();
            } catch (const FacilityError& error) {
                return QSize(-1, -1);
            }
        };
        QSize fullSize;
        const QSize whole = outcome([&] { return small.load(file); });
        // An 8 x 6 draft would be tiny, yet it must fail when the whole picture is over the
        // budget.
        const QSize draft = outcome([&] { return small.loadReduced(file, QSize(8, 6), fullSize); });
        QCOMPARE(draft.isValid(), whole.isValid());
        // When both succeed, the size reported beside the draft must equal the whole load's size.
        if (whole.isValid())
            QCOMPARE(fullSize, whole);
    }

    // Blanks and letters beyond ASCII in folder and file names.
    void unusualPathNames() {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Ferien Übersicht/фото 2024")));
        // A leading and a trailing blank, and letters of three scripts, in the file name.
        const QString file = path(QStringLiteral("Ferien Übersicht/фото 2024/ 海 day 1 .png"));
        const QImage picture = fewColourPicture(30, 20);
        writePictureFile(picture, file);
        QVERIFY(QFile::exists(file));
        // PNG is lossless, so the loaded picture must match exactly.
        QCOMPARE(maxChannelDifference(m_loader->load(file), picture), 0);
    }

    // The budget is checked on the header, before any pixel is allocated, in every decoder.
    void pixelBudgetRespected_data() {
        QTest::addColumn<QString>("extension");
        for (const char* ext : {"png", "jpg", "bmp", "gif", "tif", "wmp", "ico"})
            QTest::newRow(ext) << QString::fromLatin1(ext);
    }
    void pixelBudgetRespected() {
        QFETCH(QString, extension);
        // A budget of 1000 pixels: 40 x 25 is exactly 1000 and loads, while 41 x 25 is 1025 and
        // must be refused.
        PictureLoader small(1000);
        const QString fits = path(QStringLiteral("fits.") + extension);
        const QString over = path(QStringLiteral("over.") + extension);
        writePictureFile(photoPicture(40, 25), fits);
        writePictureFile(photoPicture(41, 25), over);
        QCOMPARE(small.load(fits).size(), QSize(40, 25));
        QVERIFY_THROWS_EXCEPTION(FacilityError, small.load(over));
    }

    // Small files kept under tests/data, each named after the fault it guards.
    void fixtures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size"); // invalid: the load error is expected
        QTest::addColumn<bool>("eitherWay");
        QTest::newRow("png content, jpeg name")
            << "png-with-jpeg-extension.jpg" << QSize() << false;
        QTest::newRow("empty") << "empty.png" << QSize() << false;
        QTest::newRow("text named gif") << "text-with-gif-extension.gif" << QSize() << false;
        QTest::newRow("huge png header") << "huge-dimensions.png" << QSize() << false;
        QTest::newRow("huge bmp header") << "huge-dimensions.bmp" << QSize() << false;
        QTest::newRow("huge gif header") << "huge-dimensions.gif" << QSize() << false;
        // A decoder may show what arrived before the cut, at the full size.
        QTest::newRow("truncated jpeg") << "truncated.jpg" << QSize(64, 48) << true;
        QTest::newRow("truncated png") << "truncated.png" << QSize(64, 48) << true;
        QTest::newRow("truncated wmp") << "truncated.wmp" << QSize(64, 48) << true;
        QTest::newRow("wmp gray from another encoder")
            << "gray-8bit-jxrencapp.wmp" << QSize(33, 17) << false;
        QTest::newRow("wmp alpha from another encoder")
            << "bgra-alpha-jxrencapp.wmp" << QSize(33, 17) << false;
    }
    void fixtures() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(bool, eitherWay);
        const QString file = QStringLiteral(QUILLANE_TEST_DATA "/pictureio/") + name;
        QVERIFY2(QFile::exists(file), qPrintable(file));
        QImage picture;
        bool failed = false;
        try {
            picture = m_loader->load(file);
        } catch (const FacilityError& error) {
            failed = true;
            // The exact message, with the file's path in parentheses.
            QCOMPARE(error.message(), QStringLiteral("Loading bitmap failed (%1).").arg(file));
        }
        if (!size.isValid()) {
            QVERIFY(failed);
        } else if (!failed || !eitherWay) {
            QVERIFY(!failed);
            QCOMPARE(picture.size(), size);
        }
    }

    // JPEG XR files from libjxr's own encoder tool (lossless), in layouts ours does not write:
    // 8-bit grey, BGRA with planar alpha, 48-bit RGB. The first two were made from these very
    // pictures.
    void otherEncoderFiles() {
        const QString data = QStringLiteral(QUILLANE_TEST_DATA "/pictureio/");
        const QImage gray = m_loader->load(data + QStringLiteral("gray-8bit-jxrencapp.wmp"));
        const QImage expectedGray = photoPicture(33, 17)
                                        .convertToFormat(QImage::Format_Grayscale8)
                                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The grey file must match the photo converted to 8-bit grey and back, with no difference
        // at all.
        QCOMPARE(maxChannelDifference(gray, expectedGray), 0);
        const QImage bgra = m_loader->load(data + QStringLiteral("bgra-alpha-jxrencapp.wmp"));
        // The first column is transparent and the last opaque, as in the translucent fixture,
        // which the file must match within 1.
        QCOMPARE(qAlpha(bgra.pixel(0, 5)), 0);
        QCOMPARE(qAlpha(bgra.pixel(32, 5)), 255);
        QVERIFY(maxChannelDifference(bgra, translucentPicture(33, 17)) <= 1);
        // 16 bits a channel: decoded through libjxr's converter to 8 bits (a red, green and
        // blue ramp from black at the top left to white at the bottom right).
        const QImage deep = m_loader->load(data + QStringLiteral("rgb-48bit-jxrencapp.wmp"));
        QCOMPARE(deep.size(), QSize(33, 17));
        QCOMPARE(deep.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(deep.pixel(32, 16), qRgb(255, 255, 255));
        // The middle of the ramp from black to white.
        QCOMPARE(deep.pixel(16, 8), qRgb(127, 127, 127));
    }

    void badInput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        // PNG bytes written in memory, given below names that do not match them.
        const QByteArray png = [] {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            photoPicture(64, 48).save(&buffer, "png");
            return bytes;
        }();
        QTest::newRow("unknown extension") << "picture.txt" << png;
        QTest::newRow("no extension") << "picture" << png;
        QTest::newRow("jpeg name, png content") << "picture.jpeg" << png;
        QTest::newRow("wmp name, png content") << "picture.wmp" << png;
        QTest::newRow("empty wmp") << "empty.wmp" << QByteArray();
        QTest::newRow("png header only, 60000 x 60000")
            << "huge.png" << pngHeaderOnly(60000, 60000);
        // Width 1, but a height of 2^31 - 1 pixels.
        QTest::newRow("png header only, 1 x 2^31") << "tall.png" << pngHeaderOnly(1, 0x7fffffff);
        QTest::newRow("gif header only, 65535 x 65535") << "huge.gif" << gifHeaderOnly();
        QTest::newRow("bmp header only, 50000 x 50000") << "huge.bmp" << bmpHeaderOnly();
        // 3000 identical bytes under a TIFF name.
        QTest::newRow("random bytes as tif") << "noise.tif" << QByteArray(3000, '\x5a');
    }
    void badInput() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString file = path(name);
        QVERIFY(writeFileContents(file, content));
        QVERIFY_THROWS_EXCEPTION(FacilityError, m_loader->load(file));
    }

    // Names that are not regular files: nothing is read, and a FIFO must not block.
    void notARegularFile() {
        const QString missing = path(QStringLiteral("missing.png"));
        QVERIFY_THROWS_EXCEPTION(FacilityError, m_loader->load(missing));
        // A folder that carries a picture name.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.png")));
        QVERIFY_THROWS_EXCEPTION(FacilityError, m_loader->load(path(QStringLiteral("folder.png"))));
        const QString fifo = path(QStringLiteral("pipe.png"));
        // Opening a FIFO for reading waits for a writer, so the loader has to refuse it without
        // reading it. 0600 gives the owner read and write.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY_THROWS_EXCEPTION(FacilityError, m_loader->load(fifo));
        // An empty path is refused too.
        QVERIFY_THROWS_EXCEPTION(FacilityError, m_loader->load(QString()));
    }
};

// Builds a QCoreApplication and runs the private slots in order: initTestCase first and
// cleanupTestCase last.
QTEST_GUILESS_MAIN(PictureFilesTest)
#include "tst_picturefiles.moc"
