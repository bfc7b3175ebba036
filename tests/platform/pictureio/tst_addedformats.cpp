// The formats added to the designed eight (WebP, AVIF, HEIF/HEIC, JPEG XL): files made by
// Debian's reference encoders open through the decoder helper as they do in process, turned
// as the file says, within the pixel budget, and damaged ones give the load error.
#include "PictureTestSupport.h"
#include "ReferenceTools.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/PictureDecoding.h"
#include "platform/pictureio/PictureFormats.h"
#include "platform/pictureio/PictureLoader.h"
#include "platform/pictureio/PictureWriter.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTransform>
#include <libheif/heif.h>

using namespace quillane;
using namespace quillane::testing;

namespace {

// The 97 × 61 picture holds 5917 pixels, the exact budget pixelBudgetHolds gives the decoders,
// while 5916 must be refused.
constexpr int kWidth = 97; // odd sizes: the chroma planes of 4:2:0 do not divide evenly
constexpr int kHeight = 61;

// Data rows store a Source as an int column, as int(Source::Photo), and the tests turn it back
// with Source(source).
enum class Source { Photo, Translucent };

// Both pictures share the photo's default seed; the translucent one adds an alpha ramp, so its
// column 0 has alpha 255 * 0 / 96 = 0, which referenceFilesOpen checks.
QImage sourcePicture(Source source) {
    return source == Source::Photo ? photoPicture(kWidth, kHeight)
                                   : translucentPicture(kWidth, kHeight);
}

// A HEIC file of `picture` with the given EXIF-style orientation, written with libheif's own
// encoder (heif-enc offers no way to set one).
bool writeOrientedHeic(const QImage& picture, heif_orientation orientation, const QString& path) {
    // The HEIF image below is interleaved RGB at 8 bits, three bytes a pixel, so the picture goes
    // to RGB888 first and any alpha is dropped.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // Everything is allocated or zeroed up front so that one cleanup path at the end frees
    // whatever was made, whichever step failed.
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    // The && chain stops at the first step whose heif_error code is not heif_error_Ok, so a later
    // handle stays null and its release below is skipped.
    bool ok =
        heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code ==
            heif_error_Ok &&
        heif_encoder_set_lossy_quality(encoder, 95).code == heif_error_Ok &&
        heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, &image)
                .code == heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code ==
            heif_error_Ok;
    if (ok) {
        int stride = 0;
        // The plane's stride may be wider than its pixels, so each row goes to plane + y * stride,
        // and only width * 3 bytes are taken from the QImage line, which is padded to four bytes:
        // 97 * 3 = 291 bytes of pixels in a 292-byte line.
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(plane + y * stride, rgb.constScanLine(y), std::size_t(rgb.width()) * 3);
        // The pixels are stored unturned; the orientation travels in the encoding options, and
        // heicTurnedAsTheFileSays expects the decoders to apply it.
        options->image_orientation = orientation;
        // The file is written only after a successful encode, and ok carries either failure to the
        // caller's QVERIFY.
        ok = heif_context_encode_image(context, image, encoder, options, nullptr).code ==
                 heif_error_Ok &&
             heif_context_write_to_file(context, QFile::encodeName(path).constData()).code ==
                 heif_error_Ok;
    }
    // Options and context exist on every path; image and encoder only when their creation step ran
    // and succeeded.
    heif_encoding_options_free(options);
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

// The bits a luma sample of the primary picture of a HEIF file has; 0 when unreadable.
int heicLumaBits(const QString& path) {
    // bits stays 0 if the file cannot be read or has no primary image, so the caller's QCOMPARE
    // with 10 fails instead of reading a null handle.
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    int bits = 0;
    if (heif_context_read_from_file(context, QFile::encodeName(path).constData(), nullptr).code ==
            heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        bits = heif_image_handle_get_luma_bits_per_pixel(handle);
        // The handle is released only when it was obtained, before the context that owns it is
        // freed.
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return bits;
}

} // namespace

// One temporary folder and one loader serve every test, and QtTest runs the slots in the order
// declared: damagedFilesGiveTheLoadError damages the files the tests above left in the folder and
// needs at least four of them.
class AddedFormatsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made in initTestCase and reset in cleanupTestCase; because every test shares it, its
    // statistics add up across tests, so later checks compare with a count taken before.
    std::unique_ptr<PictureLoader> m_loader;

    // Every file a test makes lands in the temporary folder, removed with the test object.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The source picture as a PNG for the reference encoders to read.
    QString writeSource(const QImage& picture, const QString& name) {
        // The ".source.png" suffix keeps these files out of the extension list that
        // damagedFilesGiveTheLoadError reads back.
        const QString file = path(name + QStringLiteral(".source.png"));
        // PNG holds straight alpha, so the premultiplied picture is saved as ARGB32; an empty
        // string on failure is what the callers' QVERIFY(!in.isEmpty()) catches.
        if (!picture.convertToFormat(QImage::Format_ARGB32).save(file, "png"))
            return {};
        return file;
    }

    // Runs a reference tool; its arguments name the source as %in and the result as %out.
    static bool encode(const QString& tool, QStringList arguments, const QString& in,
                       const QString& out) {
        // replaceInStrings changes every occurrence in every argument; the list is taken by value,
        // so the data row's own list keeps its placeholders.
        arguments.replaceInStrings(QStringLiteral("%in"), in);
        arguments.replaceInStrings(QStringLiteral("%out"), out);
        const ToolRun run = runTool(tool, arguments);
        // The tool's output is shown only on failure, and the result goes back for the caller's
        // QVERIFY.
        if (!run.ok)
            qWarning("%s: %s", qPrintable(tool), qPrintable(run.output));
        return run.ok;
    }

    // A saved file as its format's reference decoder reads it; null when it fails.
    QImage referenceDecode(const QString& saved) {
        // Only webp and avif are named: any other extension is read with djxl.
        const QString extension = pictureFileExtension(saved);
        // The decode lands beside the saved file with ".png" appended, as
        // "chosen-webp-as.avif.png".
        const QString decoded = saved + QStringLiteral(".png");
        // dwebp takes its output after "-o", while avifdec and djxl take input and output by
        // position.
        const bool read = extension == u"webp"
                              ? encode("dwebp", {"%in", "-o", "%out"}, saved, decoded)
                              : encode(extension == u"avif" ? "avifdec" : "djxl", {"%in", "%out"},
                                       saved, decoded);
        // A failed tool gives a null picture, so the caller's size comparison fails with both
        // sizes shown.
        return read ? QImage(decoded).convertToFormat(QImage::Format_ARGB32_Premultiplied)
                    : QImage();
    }

    // Loads through the helper and checks that an in-process decode gives the same pixels.
    QImage loadBothWays(const QString& file) {
        // A load error becomes a warning and a null picture, so the caller's QCOMPARE on the size
        // fails with a message instead of the slot ending on an exception.
        QImage viaHelper;
        try {
            viaHelper = m_loader->load(file);
        } catch (const FacilityError& error) {
            qWarning("%s", qPrintable(error.message()));
            return {};
        }
        // The in-process decode uses kDefaultPixelBudget, while the helper keeps the loader's own
        // budget.
        const QImage inProcess = decodePictureFile(file, kDefaultPixelBudget);
        // Both a wrong format from the helper and any channel difference between the two decodes
        // give a null picture.
        if (viaHelper.format() != QImage::Format_ARGB32_Premultiplied ||
            maxChannelDifference(viaHelper, inProcess) != 0) {
            qWarning("helper and in-process decodes of %s differ", qPrintable(file));
            return {};
        }
        return viaHelper;
    }

    // Files the tests made are the fuzzers' seeds, one folder a format.
    static void keepAsFuzzSeed(const QString& file) {
#ifdef QUILLANE_FUZZ_SEEDS
        // Each seed goes to a folder named by its extension, as QUILLANE_FUZZ_SEEDS "/heic" for a
        // HEIC file; without the macro nothing is copied.
        keepCopyIn(QStringLiteral(QUILLANE_FUZZ_SEEDS "/") + pictureFileExtension(file), file);
#else
        Q_UNUSED(file);
#endif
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

    // Rows give the format, the reference encoder with its arguments, the source picture and the
    // two bounds the decode is held to.
    void referenceFilesOpen_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("source");
        // Lossless: 0 and 99 dB; lossy: a floor for the PSNR on the noisy photo.
        QTest::addColumn<int>("tolerance");
        // A lossy row sets tolerance 255, which no channel difference exceeds, so only its PSNR
        // floor judges it; a lossless row sets 0 and 99 dB, which psnr returns only for identical
        // pictures.
        QTest::addColumn<double>("minimumPsnr");
        const auto photo = int(Source::Photo);
        const auto translucent = int(Source::Translucent);
        QTest::newRow("webp lossy")
            << "webp"
            << "cwebp" << QStringList{"-q", "90", "%in", "-o", "%out"} << photo << 255 << 30.0;
        QTest::newRow("webp lossless, translucent")
            << "webp"
            << "cwebp" << QStringList{"-lossless", "-exact", "%in", "-o", "%out"} << translucent
            << 0 << 99.0;
        QTest::newRow("avif lossy")
            << "avif"
            << "avifenc" << QStringList{"-s", "8", "%in", "%out"} << photo << 255 << 30.0;
        QTest::newRow("avif lossless, translucent")
            << "avif"
            << "avifenc" << QStringList{"-s", "8", "--lossless", "%in", "%out"} << translucent << 0
            << 99.0;
        QTest::newRow("heic") << "heic"
                              << "heif-enc" << QStringList{"-q", "90", "%in", "-o", "%out"} << photo
                              << 255 << 30.0;
        // psnr compares premultiplied colour, so on the translucent picture alpha errors count
        // through the colour values too.
        QTest::newRow("heic translucent")
            << "heic"
            << "heif-enc" << QStringList{"-q", "90", "%in", "-o", "%out"} << translucent << 255
            << 28.0;
        QTest::newRow("heif") << "heif"
                              << "heif-enc" << QStringList{"-q", "90", "%in", "-o", "%out"} << photo
                              << 255 << 30.0;
        QTest::newRow("jxl lossy")
            << "jxl"
            << "cjxl" << QStringList{"-d", "1", "%in", "%out"} << photo << 255 << 30.0;
        QTest::newRow("jxl lossless, translucent")
            << "jxl"
            << "cjxl" << QStringList{"-d", "0", "%in", "%out"} << translucent << 0 << 99.0;
    }
    void referenceFilesOpen() {
        QFETCH(QString, extension);
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        QFETCH(int, source);
        QFETCH(int, tolerance);
        QFETCH(double, minimumPsnr);
        const QImage original = sourcePicture(Source(source));
        // The tag with blanks turned to dashes names the files: "webp lossless, translucent" gives
        // "webp-lossless,-translucent.source.png" and "webp-lossless,-translucent.webp".
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const QString in = writeSource(original, name);
        const QString out = path(name + u'.' + extension);
        QVERIFY(!in.isEmpty());
        QVERIFY(encode(tool, arguments, in, out));
        // The file is kept as a seed before it is decoded, so a file our decoders reject still
        // reaches the fuzzer.
        keepAsFuzzSeed(out);

        const QImage back = loadBothWays(out);
        QCOMPARE(back.size(), original.size());
        const int difference = maxChannelDifference(back, original);
        const double quality = psnr(back, original);
        qInfo("%s: largest channel difference %d, PSNR %.1f dB", QTest::currentDataTag(),
              difference, quality);
        QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
        QVERIFY2(quality >= minimumPsnr, qPrintable(QString::number(quality)));
        // On the translucent picture column 0 is fully transparent; the check reads it halfway
        // down, at y = 30.
        if (Source(source) == Source::Translucent) // transparent stays transparent
            QCOMPARE(qAlpha(back.pixel(0, kHeight / 2)), 0);
    }

    // What we write, the reference decoders read: the pixels of their PNG match the picture
    // (exactly when lossless, at quality 100), and our own decoder agrees with theirs.
    void savedFilesReadByReferenceDecoders_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<double>("minimumPsnr");
        const auto photo = int(Source::Photo);
        const auto translucent = int(Source::Translucent);
        const QStringList dwebp{"%in", "-o", "%out"};
        const QStringList others{"%in", "%out"};
        QTest::newRow("webp 90") << "webp" << 90 << photo << "dwebp" << dwebp << 255 << 32.0;
        QTest::newRow("webp lossless, translucent")
            << "webp" << 100 << translucent << "dwebp" << dwebp << 0 << 99.0;
        QTest::newRow("avif 90") << "avif" << 90 << photo << "avifdec" << others << 255 << 32.0;
        QTest::newRow("avif lossless, translucent")
            << "avif" << 100 << translucent << "avifdec" << others << 0 << 99.0;
        QTest::newRow("jxl 90") << "jxl" << 90 << photo << "djxl" << others << 255 << 32.0;
        QTest::newRow("jxl lossless, translucent")
            << "jxl" << 100 << translucent << "djxl" << others << 0 << 99.0;
    }
    // Our own writer makes the file, the format's reference decoder judges it against the
    // original, and then our decoder must agree with the reference.
    void savedFilesReadByReferenceDecoders() {
        QFETCH(QString, extension);
        QFETCH(int, quality);
        QFETCH(int, source);
        QFETCH(QString, decoder);
        QFETCH(QStringList, arguments);
        QFETCH(int, tolerance);
        QFETCH(double, minimumPsnr);
        const QImage original = sourcePicture(Source(source));
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        // The "saved-" prefix keeps these files apart from referenceFilesOpen's, which share tags
        // such as "webp lossless, translucent".
        const QString saved = path(QStringLiteral("saved-") + name + u'.' + extension);
        writePictureFile(original, saved, quality);
        const QString decoded = path(QStringLiteral("saved-") + name + QStringLiteral(".png"));
        QVERIFY(encode(decoder, arguments, saved, decoded));
        const QImage reference =
            QImage(decoded).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(reference.size(), original.size());
        const int difference = maxChannelDifference(reference, original);
        const double measuredPsnr = psnr(reference, original);
        qInfo("%s: largest channel difference %d, PSNR %.1f dB, %lld bytes",
              QTest::currentDataTag(), difference, measuredPsnr, QFileInfo(saved).size());
        QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
        QVERIFY2(measuredPsnr >= minimumPsnr, qPrintable(QString::number(measuredPsnr)));
        const QImage ours = loadBothWays(saved);
        // Our decode is held within 2 of the reference decoder's output, not of the original,
        // since a lossy file differs from the original in both.
        QVERIFY2(maxChannelDifference(ours, reference) <= 2,
                 qPrintable(QString::number(maxChannelDifference(ours, reference))));
    }

    // The quality chooses the file's size: lower is smaller, and 100 is lossless.
    void qualityChoosesTheSize_data() {
        QTest::addColumn<QString>("extension");
        for (const char* extension : {"webp", "avif", "jxl"})
            QTest::newRow(extension) << QString::fromLatin1(extension);
    }
    void qualityChoosesTheSize() {
        QFETCH(QString, extension);
        const QImage original = photoPicture(kWidth, kHeight);
        // previous starts at 0, so the first size need only be positive; each later quality must
        // give a strictly larger file: 30, then 70, then 95.
        qint64 previous = 0;
        for (int quality : {30, 70, 95}) {
            const QString file = path(QStringLiteral("quality-%1.%2").arg(quality).arg(extension));
            writePictureFile(original, file, quality);
            const qint64 size = QFileInfo(file).size();
            QVERIFY2(size > previous, qPrintable(QStringLiteral("%1 at quality %2: %3 bytes")
                                                     .arg(extension)
                                                     .arg(quality)
                                                     .arg(size)));
            previous = size;
        }
    }

    // The user's choices per format reach the encoder of that format only: the format set to
    // lossless comes back from its reference decoder unchanged while the others, lossy at a
    // low quality, do not; and the format's lossy quality sets its size.
    void chosenQualitiesPerFormat_data() {
        QTest::addColumn<QString>("extension");
        for (const char* extension : {"webp", "avif", "jxl"})
            QTest::newRow(extension) << QString::fromLatin1(extension);
    }
    void chosenQualitiesPerFormat() {
        QFETCH(QString, extension);
        const QImage original = photoPicture(kWidth, kHeight);
        // All three formats start lossy at quality 20, and only the format under test is then set
        // to lossless.
        SaveQualities qualities;
        for (FormatQuality* format : {&qualities.webp, &qualities.avif, &qualities.jxl})
            *format = {20, false};
        FormatQuality& chosen = extension == "webp"   ? qualities.webp
                                : extension == "avif" ? qualities.avif
                                                      : qualities.jxl;
        chosen = {20, true}; // the quality kept under a lossless choice plays no part
        // The same settings write the picture in each of the three formats, as
        // "chosen-avif-as.webp"; only the format set to lossless may come back exact, and the two
        // still at lossy quality 20 must differ.
        for (const QString other : {"webp", "avif", "jxl"}) {
            const QString saved = path("chosen-" + extension + "-as." + other);
            writePictureFile(original, saved, qualities);
            const QImage back = referenceDecode(saved);
            QCOMPARE(back.size(), original.size());
            const int difference = maxChannelDifference(back, original);
            QVERIFY2(
                other == extension ? difference == 0 : difference > 0,
                qPrintable(QStringLiteral("%1: largest difference %2").arg(other).arg(difference)));
        }
        qint64 previous = 0;
        // The other formats stay at lossy 20 while only the chosen one changes, from 20 to 80, and
        // its file must grow.
        for (int quality : {20, 80}) {
            chosen = {quality, false};
            const QString file =
                path(QStringLiteral("chosen-lossy-%1.%2").arg(quality).arg(extension));
            writePictureFile(original, file, qualities);
            QVERIFY2(QFileInfo(file).size() > previous, qPrintable(QString::number(quality)));
            previous = QFileInfo(file).size();
        }
    }

    // AVIF's rotation and mirror properties, written by avifenc on a lossless file: irot
    // turns anticlockwise, imir mode 0 exchanges top and bottom, 1 left and right.
    void avifTurnedAsTheFileSays_data() {
        QTest::addColumn<QStringList>("properties");
        QTest::addColumn<QTransform>("turn");
        QTest::addColumn<bool>("mirrorLeftRight");
        QTest::addColumn<bool>("mirrorTopBottom");
        // QTransform turns clockwise for positive angles in Qt's downward y, so -90 is an
        // anticlockwise quarter turn, matching irot 1.
        QTest::newRow("irot 1") << QStringList{"--irot", "1"} << QTransform().rotate(-90) << false
                                << false;
        QTest::newRow("irot 2") << QStringList{"--irot", "2"} << QTransform().rotate(180) << false
                                << false;
        QTest::newRow("imir 0") << QStringList{"--imir", "0"} << QTransform() << false << true;
        QTest::newRow("imir 1") << QStringList{"--imir", "1"} << QTransform() << true << false;
        // The expected picture is turned first and mirrored after, in the order the row lists the
        // properties.
        QTest::newRow("irot 3 then imir 1") << QStringList{"--irot", "3", "--imir", "1"}
                                            << QTransform().rotate(-270) << true << false;
    }
    void avifTurnedAsTheFileSays() {
        QFETCH(QStringList, properties);
        QFETCH(QTransform, turn);
        QFETCH(bool, mirrorLeftRight);
        QFETCH(bool, mirrorTopBottom);
        const QImage original = photoPicture(kWidth, kHeight);
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const QString in = writeSource(original, name);
        const QString out = path(name + QStringLiteral(".avif"));
        // The properties sit between the fixed options and the placeholders, and --lossless makes
        // any pixel difference a fault of the turn.
        QVERIFY(
            encode("avifenc",
                   QStringList{"-s", "8", "--lossless"} + properties + QStringList{"%in", "%out"},
                   in, out));
        // mirrored takes left-right first and top-bottom second, the order of the row's two flags.
        const QImage expected =
            original.transformed(turn).mirrored(mirrorLeftRight, mirrorTopBottom);
        const QImage back = loadBothWays(out);
        QCOMPARE(back.size(), expected.size());
        QCOMPARE(maxChannelDifference(back, expected), 0);
    }

    // HEIF's transforms: our decode matches libheif's reference converter, which applies
    // them, and a turn by 90 degrees exchanges width and height.
    void heicTurnedAsTheFileSays_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::newRow("rotate 90 clockwise")
            << int(heif_orientation_rotate_90_cw) << QSize(kHeight, kWidth);
        QTest::newRow("mirror left and right")
            << int(heif_orientation_flip_horizontally) << QSize(kWidth, kHeight);
        QTest::newRow("rotate 90 then mirror")
            << int(heif_orientation_rotate_90_cw_then_flip_vertically) << QSize(kHeight, kWidth);
    }
    void heicTurnedAsTheFileSays() {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        const QImage original = photoPicture(kWidth, kHeight);
        const QString file = path(QStringLiteral("oriented-%1.heic").arg(orientation));
        QVERIFY(writeOrientedHeic(original, heif_orientation(orientation), file));
        const QString reference = path(QStringLiteral("oriented-%1.png").arg(orientation));
        // heif-convert's PNG is the reference that has the file's transform applied.
        const ToolRun converted = runTool("heif-convert", {file, reference});
        QVERIFY2(converted.ok, qPrintable(converted.output));
        const QImage expected(reference);
        QCOMPARE(expected.size(), size);
        const QImage back = loadBothWays(file);
        QCOMPARE(back.size(), size);
        // Both sides decode the same lossy file, so the two decoders may differ by one per
        // channel.
        QVERIFY2(maxChannelDifference(back, expected) <= 1,
                 qPrintable(QString::number(maxChannelDifference(back, expected))));
        keepAsFuzzSeed(file);
    }

    // A 10-bit HEIC is shown in 8 bits a channel, close to its 16-bit source.
    void deepHeicShownInEightBits() {
        const QImage original = photoPicture(kWidth, kHeight);
        const QString in = path(QStringLiteral("deep.source.png"));
        // The source is saved as RGBX64, sixteen bits a channel, so heif-enc's "-b 10" has deeper
        // input to keep.
        QVERIFY(original.convertToFormat(QImage::Format_RGBX64).save(in, "png"));
        const QString out = path(QStringLiteral("deep.heic"));
        QVERIFY(encode("heif-enc", {"-b", "10", "-q", "95", "%in", "-o", "%out"}, in, out));
        // heicLumaBits shows the file really stores 10 bits, so the decode path for deep samples
        // is the one tested.
        QCOMPARE(heicLumaBits(out), 10);
        const QImage back = loadBothWays(out);
        QCOMPARE(back.size(), original.size());
        // The 8-bit decode is compared with the 8-bit photo the deep source came from.
        QVERIFY2(psnr(back, original) >= 30.0, qPrintable(QString::number(psnr(back, original))));
    }

    // The pixel budget holds from the header: exactly the picture's pixels decode, one fewer
    // gives the load error, through the helper as in process.
    void pixelBudgetHolds_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("webp") << "webp"
                              << "cwebp" << QStringList{"%in", "-o", "%out"};
        QTest::newRow("avif") << "avif"
                              << "avifenc" << QStringList{"-s", "9", "%in", "%out"};
        QTest::newRow("heic") << "heic"
                              << "heif-enc" << QStringList{"%in", "-o", "%out"};
        QTest::newRow("jxl") << "jxl"
                             << "cjxl" << QStringList{"%in", "%out"};
    }
    void pixelBudgetHolds() {
        QFETCH(QString, extension);
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        const QString name = QStringLiteral("budget-") + extension;
        // These "budget-" files stay in the folder and are damaged later with the others.
        const QString in = writeSource(photoPicture(kWidth, kHeight), name);
        const QString out = path(name + u'.' + extension);
        QVERIFY(encode(tool, arguments, in, out));
        const qint64 pixels = qint64(kWidth) * kHeight;
        // A budget of exactly 5917 pixels decodes in full, and one fewer, 5916, must throw.
        QCOMPARE(decodePictureFile(out, pixels).size(), QSize(kWidth, kHeight));
        QVERIFY_THROWS_EXCEPTION(FacilityError, decodePictureFile(out, pixels - 1));
        // A loader with the same tight budget must give the load error through the helper, and
        // helperCrashes staying 0 shows the refusal was reported, not a crash.
        PictureLoader tight(pixels - 1);
        QVERIFY_THROWS_EXCEPTION(FacilityError, tight.load(out));
        QCOMPARE(tight.statistics().helperCrashes, 0);
    }

    // Damaged files (cut short, bytes flipped) give the load error or a picture, never a
    // crash of the helper that goes unreported, and the helper serves the next file.
    void damagedFilesGiveTheLoadError() {
        QDir folder(m_dir.path());
        // The list is taken before any damaged file is written, so only sound files made by
        // earlier tests are damaged, in name order.
        const QStringList made = folder.entryList({"*.webp", "*.avif", "*.heic", "*.heif", "*.jxl"},
                                                  QDir::Files, QDir::Name);
        QVERIFY(made.size() >= 4);
        // A fixed seed gives the same damage on every run.
        QRandomGenerator random(20261213);
        int errors = 0, pictures = 0;
        for (const QString& name : made) {
            const QByteArray original = fileContents(folder.filePath(name));
            const QString extension = pictureFileExtension(name);
            for (int i = 0; i < 12; ++i) {
                // Pass 0 keeps the first half of the file; passes 1 to 11 flip bytes of a whole
                // copy.
                QByteArray damaged = i == 0 ? original.left(original.size() / 2) : original;
                // At least one byte changes, as 0 < 1 + bounded(4) always holds on the first pass;
                // the bound is drawn again on each pass. XOR with 1 to 255 always changes the
                // chosen byte.
                for (int f = 0; i > 0 && f < 1 + int(random.bounded(4)); ++f)
                    damaged[qsizetype(random.bounded(quint32(damaged.size())))] ^=
                        char(1 + random.bounded(255));
                // The damaged files' names repeat per extension, so each pass overwrites the last
                // file of its kind.
                const QString file = path(QStringLiteral("damaged-%1.%2").arg(i).arg(extension));
                QVERIFY(writeFileContents(file, damaged));
                try {
                    const QImage picture = m_loader->load(file);
                    QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
                    ++pictures;
                } catch (const FacilityError& error) {
                    // A refusal must carry exactly the message loadErrorMessage gives for that
                    // file.
                    QCOMPARE(error.message(), loadErrorMessage(file));
                    ++errors;
                }
            }
        }
        // Found by the fuzzer: item locations that make libheif allocate about 2 GB on the
        // way. The helper's memory cap bounds that, and the helper does not hang on it.
        const int timeoutsBefore = m_loader->statistics().helperTimeouts;
        // Any load error is accepted here; what counts is that the helper timeout count does not
        // grow.
        try {
            m_loader->load(
                QStringLiteral(QUILLANE_TEST_DATA "/pictureio/heic-claiming-gigabytes.heic"));
        } catch (const FacilityError&) {
        }
        QCOMPARE(m_loader->statistics().helperTimeouts, timeoutsBefore);
        qInfo("damaged files: %d load errors, %d pictures", errors, pictures);
        // At least one damaged file must reach the load error, so the damage did reach the
        // decoders.
        QVERIFY(errors > 0);
        // The helper still decodes a sound file afterwards.
        QVERIFY(!m_loader->load(folder.filePath(made.first())).isNull());
    }
};

// QTEST_MAIN runs the slots in declared order; the moc include supplies Q_OBJECT's code for a
// class declared in a .cpp file.
QTEST_MAIN(AddedFormatsTest)
#include "tst_addedformats.moc"
