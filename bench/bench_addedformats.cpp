// Opening the formats added to the designed ones (WebP, AVIF, HEIC, JPEG XL) through the
// decoder helper, each against its reference decoder from Debian run on the same file in the
// same turn: dwebp, avifdec, heif-convert and djxl, each with all cores and the cheapest
// output it offers (raw samples where it can, an uncompressed PNG for avifdec, a PNG for
// heif-convert, which offers neither).
#include "Bench.h"
#include "BenchPictures.h"
#include "platform/pictureio/PictureLoader.h"

#include <QImage>
#include <QProcess>

namespace {

using quillane::bench::Context;

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

struct Format {
    const char* extension;
    const char* encoder;
    QStringList encoderArguments; // %in, %out
    const char* decoder;
    QStringList decoderArguments; // %in, %out
    const char* decodedExtension;
};

QStringList filled(QStringList arguments, const QString& in, const QString& out) {
    arguments.replaceInStrings(QStringLiteral("%in"), in);
    arguments.replaceInStrings(QStringLiteral("%out"), out);
    return arguments;
}

} // namespace

QUILLANE_BENCH(pictureio_added_formats) {
    const QString source = ctx.scratch() + QStringLiteral("/photo-12mp.png");
    quillane::bench::patternedPhoto(4000, 3000, 4242).save(source, "png", 80);
    const Format formats[] = {
        {"webp",
         "cwebp",
         {"-q", "90", "%in", "-o", "%out"},
         "dwebp",
         {"-mt", "-pam", "%in", "-o", "%out"},
         "pam"},
        {"avif",
         "avifenc",
         {"-s", "8", "-j", "all", "%in", "%out"},
         "avifdec",
         {"-j", "all", "--png-compress", "0", "%in", "%out"},
         "png"},
        {"heic",
         "heif-enc",
         {"-q", "90", "%in", "-o", "%out"},
         "heif-convert",
         {"--quiet", "%in", "%out"},
         "png"},
        {"jxl", "cjxl", {"-d", "1", "%in", "%out"}, "djxl", {"%in", "%out"}, "ppm"},
    };
    quillane::PictureLoader loader; // its helper starts now, ahead of the first picture
    for (const Format& format : formats) {
        const QString extension = QString::fromLatin1(format.extension);
        const QString file = ctx.scratch() + QStringLiteral("/photo-12mp.") + extension;
        const QString decoded = ctx.scratch() + QStringLiteral("/decoded.") +
                                QLatin1StringView(format.decodedExtension);
        const QString name = QStringLiteral("open 12 MP %1").arg(extension);
        if (!run(QString::fromLatin1(format.encoder),
                 filled(format.encoderArguments, source, file))) {
            ctx.goal(name + QStringLiteral(" within 1.3 x its reference decoder"), false,
                     QStringLiteral("%1 could not make the file").arg(format.encoder));
            continue;
        }
        const QStringList decoderArguments = filled(format.decoderArguments, file, decoded);
        const auto reference = [&] { run(QString::fromLatin1(format.decoder), decoderArguments); };
        const auto ours = [&] { const QImage image = loader.load(file); };
        const Context::Paired paired = Context::pairedMs(5, reference, ours);
        ctx.value(name + QStringLiteral(", PictureLoader through the helper"), paired.ms,
                  QStringLiteral("ms"));
        ctx.value(name + QStringLiteral(", %1").arg(format.decoder), paired.baselineMs,
                  QStringLiteral("ms"));
        ctx.goal(name + QStringLiteral(" within 1.3 x its reference decoder"), paired.ratio <= 1.3,
                 QStringLiteral("%1 x, goal <= 1.30 x").arg(paired.ratio, 0, 'f', 2));
    }
}
