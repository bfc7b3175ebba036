// Picture files: opening through the decoder helper against a plain in-process decode, and
// saving (temporary file, then rename) against a plain encode by the same library.
#include "Bench.h"
#include "BenchPictures.h"
#include "platform/pictureio/JpegXrCodec.h"
#include "platform/pictureio/PictureCodecs.h"
#include "platform/pictureio/PictureEncoding.h"
#include "platform/pictureio/PictureLoader.h"
#include "platform/pictureio/PictureWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <functional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using quillane::bench::Context;

// Median times of several functions measured in turns (one warm-up call each), so that a
// busy machine slows them alike.
std::vector<double> medianMsInTurns(int runs, const std::vector<std::function<void()>>& fns) {
    // One sample vector per function, in the same order as fns, so ms[i] below always belongs to
    // fns[i].
    std::vector<std::vector<double>> times(fns.size());
    // An untimed warm-up call for each function keeps first-call costs out of the medians, such as
    // a cold file cache or a helper still starting.
    for (const auto& fn : fns)
        fn();
    // Each run times every function once, one after another. With 9 runs and 3 functions that is
    // 27 timed calls, 9 samples per function.
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < fns.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            fns[i]();
            // nsecsElapsed() / 1e6 gives milliseconds with fractions, which keeps calls under a
            // millisecond apart.
            times[i].push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    std::vector<double> medians;
    for (auto& t : times)
        medians.push_back(quillane::bench::median(std::move(t)));
    return medians;
}

// Formats the ratio and its limit to two decimals. For example, 13 ms against a 10 ms baseline
// with a limit of 1.3 gives "1.30 x, goal <= 1.30 x".
QString goalDetail(double ms, double baselineMs, double limit) {
    return QStringLiteral("%1 x, goal <= %2 x")
        .arg(ms / baselineMs, 0, 'f', 2)
        .arg(limit, 0, 'f', 2);
}

} // namespace

QUILLANE_BENCH(pictureio_open) {
    // The JPEG is written once, before any timing, so every decode reads the same bytes.
    const QString file = ctx.scratch() + QStringLiteral("/photo-24mp.jpg");
    {
        QImageWriter writer(file, "jpeg");
        writer.setQuality(90);
        writer.write(quillane::bench::patternedPhoto(6000, 4000, 12345));
    }
    // The baseline is one memory copy of 6000 * 4000 * 4 = 96,000,000 bytes, the size of the
    // decoded 32-bit picture. The product is computed in qsizetype.
    const double copyMs = Context::memcpyMs(qsizetype(6000) * 4000 * 4);

    quillane::PictureLoader loader; // its helper starts now, ahead of the first picture
    const auto plainQt = [&] {
        QImageReader reader(file, "jpeg");
        // Qt's allocation limit is raised to 1024 MB so the reader does not refuse a picture of
        // this size.
        reader.setAllocationLimit(1024);
        const QImage image = reader.read();
        // Q_ASSERT checks only in debug builds, so release timings include no check.
        Q_ASSERT(!image.isNull());
    };
    const auto inProcess = [&] {
        // Each lambda holds its decoded image in a local. Its allocation and its release therefore
        // both fall inside the timed call, for all three alike.
        const QImage image = quillane::decodePictureFile(file, quillane::kDefaultPixelBudget);
    };
    const auto throughHelper = [&] { const QImage image = loader.load(file); };
    // The order here fixes the indexes read on the next line.
    const std::vector<double> ms = medianMsInTurns(9, {plainQt, inProcess, throughHelper});
    const double qtMs = ms[0], inProcessMs = ms[1], helperMs = ms[2];

    ctx.ratio(QStringLiteral("open 24 MP JPEG, plain Qt decode in process"), qtMs, copyMs);
    ctx.ratio(QStringLiteral("open 24 MP JPEG, decodePictureFile in process"), inProcessMs, copyMs);
    ctx.ratio(QStringLiteral("open 24 MP JPEG, PictureLoader through the helper"), helperMs,
              copyMs);
    ctx.value(QStringLiteral("open through the helper / plain Qt decode"), helperMs / qtMs,
              QStringLiteral("x"));
    // The helper may take at most 1.3 times the plain Qt decode. For example, 400 ms for Qt allows
    // 520 ms through the helper.
    ctx.goal(QStringLiteral("pictureio open 24 MP JPEG through the helper"), helperMs <= 1.3 * qtMs,
             goalDetail(helperMs, qtMs, 1.3));
}

// A 24 MP PNG of each common kind (8-bit RGB as screenshots are, 16-bit RGB as ImageMagick
// writes photos) through the helper, against Qt's own decode of it in process.
QUILLANE_BENCH(pictureio_open_png) {
    const QImage photo = quillane::bench::patternedPhoto(6000, 4000, 12345);
    quillane::PictureLoader loader;
    // One file of 8-bit RGB32 and one of 16-bit RGBX64, both converted from the same photo so only
    // the depth differs.
    for (const auto& [name, format] :
         {std::pair{"8-bit", QImage::Format_RGB32}, std::pair{"16-bit", QImage::Format_RGBX64}}) {
        const QString file = ctx.scratch() + QStringLiteral("/photo-24mp-%1.png").arg(name);
        {
            QImageWriter writer(file, "png");
            // Low compression keeps writing the set-up file quick.
            writer.setCompression(1);
            writer.write(photo.convertToFormat(format));
        }
        const auto plainQt = [&] {
            QImageReader reader(file, "png");
            reader.setAllocationLimit(1024);
            const QImage image = reader.read();
            Q_ASSERT(!image.isNull());
        };
        const auto throughHelper = [&] { const QImage image = loader.load(file); };
        // What the helper did before the row-by-row decoder: Qt's decode and its conversion.
        const auto qtPath = [&] {
            QFile device(file);
            device.open(QIODevice::ReadOnly);
            // Decodes the opened file with the entry found for "png", with the default pixel
            // budget and nullptr as the last argument.
            const QImage image = quillane::decodeWithQtPlugin(
                device, *quillane::findPictureFormat(QStringLiteral("png")),
                quillane::kDefaultPixelBudget, nullptr);
        };
        // 5 runs per PNG kind; the results are in the order plainQt, throughHelper, qtPath.
        const std::vector<double> ms = medianMsInTurns(5, {plainQt, throughHelper, qtPath});
        ctx.value(QStringLiteral("open 24 MP %1 PNG, Qt's decode and conversion in process (the "
                                 "helper's work before)")
                      .arg(name),
                  ms[2], QStringLiteral("ms"));
        ctx.value(QStringLiteral("open 24 MP %1 PNG, plain Qt decode in process").arg(name), ms[0],
                  QStringLiteral("ms"));
        ctx.value(QStringLiteral("open 24 MP %1 PNG through the helper").arg(name), ms[1],
                  QStringLiteral("ms"));
        ctx.goal(QStringLiteral("open 24 MP %1 PNG through the helper within 0.9 x a plain Qt "
                                "decode")
                     .arg(name),
                 ms[1] <= 0.9 * ms[0], goalDetail(ms[1], ms[0], 0.9));
        // Removing each file after its measurements leaves at most one 24 MP PNG in the scratch
        // folder at a time.
        QFile::remove(file);
    }
}

QUILLANE_BENCH(pictureio_save) {
    const QImage picture = quillane::bench::patternedPhoto(4000, 3000, 12345);
    // The baseline copies the picture's own byte count, 4000 x 3000 in its format.
    const double copyMs = Context::memcpyMs(qsizetype(picture.sizeInBytes()));
    struct Format {
        const char* extension;
        const char* qtFormat; // nullptr: libjxr through our codec
        // A quality of -1 is passed to setQuality for TIFF, and the codec path for WMP does not
        // read it.
        int quality;
        // Runs per format: PNG gets 5, the others 9.
        int runs;
    };
    const Format formats[] = {{"png", "png", 80, 5},
                              {"jpg", "jpeg", 90, 9},
                              {"tif", "tiff", -1, 9},
                              {"wmp", nullptr, -1, 9}};
    for (const Format& format : formats) {
        const QString ext = QString::fromLatin1(format.extension);
        const QString plainFile = ctx.scratch() + QStringLiteral("/plain.") + ext;
        const QString savedFile = ctx.scratch() + QStringLiteral("/saved.") + ext;

        const auto library = [&] { // the library alone, the picture as it is, a plain file
            QFile out(plainFile);
            // WriteOnly truncates the file, so each call writes it afresh.
            out.open(QIODevice::WriteOnly);
            // When qtFormat is nullptr, the picture goes to encodeJpegXr instead of a
            // QImageWriter.
            if (format.qtFormat) {
                QImageWriter writer(&out, format.qtFormat);
                writer.setQuality(format.quality);
                writer.write(picture);
            } else {
                quillane::encodeJpegXr(picture, out);
            }
        };
        const auto encode = [&] { // our encoding, format preparation included, a plain file
            QFile out(plainFile);
            out.open(QIODevice::WriteOnly);
            quillane::encodePicture(picture, ext, out);
        };
        const auto synced = [&] { // the same made durable (QSaveFile syncs before the rename)
            QFile out(plainFile);
            out.open(QIODevice::WriteOnly);
            quillane::encodePicture(picture, ext, out);
            // flush() has to come before fdatasync. Otherwise bytes still held in QFile's buffer
            // would not reach the descriptor being synced.
            out.flush();
            fdatasync(out.handle());
        };
        // the whole save: temporary file beside the target, synced, renamed over it
        const auto save = [&] { quillane::writePictureFile(picture, savedFile); };
        const std::vector<double> ms =
            medianMsInTurns(format.runs, {library, encode, synced, save});
        const double libraryMs = ms[0], encodeMs = ms[1], syncedMs = ms[2], saveMs = ms[3];

        const QString name = QStringLiteral("save 12 MP %1").arg(ext);
        ctx.ratio(name + QStringLiteral(", plain library encode"), libraryMs, copyMs);
        ctx.ratio(name + QStringLiteral(", encodePicture into a plain file"), encodeMs, copyMs);
        ctx.ratio(name + QStringLiteral(", encodePicture into a plain file + fdatasync"), syncedMs,
                  copyMs);
        ctx.ratio(name + QStringLiteral(", writePictureFile"), saveMs, copyMs);
        ctx.value(name + QStringLiteral(", writePictureFile / plain library encode"),
                  saveMs / libraryMs, QStringLiteral("x"));
        // The save is compared with encodePicture, not with the library alone, so only the
        // temporary file, the sync and the rename count. For example, a 100 ms encode allows a 110
        // ms save.
        ctx.goal(QStringLiteral("pictureio save %1: temporary file and rename add <= 10%").arg(ext),
                 saveMs <= 1.10 * encodeMs, goalDetail(saveMs, encodeMs, 1.10));
    }
}
