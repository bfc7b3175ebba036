// Camera RAW: a 24 MP DNG (6000 x 4000, 16-bit Bayer mosaic, a 1600 x 1067 JPEG preview) made
// here with libtiff, opened through the decoder helper.
// - Whole process against whole process: PictureLoader::load (the helper reads the file,
//   develops it with libraw and hands the pixels over in shared memory; the helper is started
//   ahead, as the program always has one waiting) against libraw's own dcraw_emu with the same
//   choices (camera white balance, sRGB curve, 8 bits), from its start to its PPM file in the
//   scratch folder. Both use libraw's default demosaicing (AHD) on all cores.
// - The first look: loadReduced for a 1280 x 800 view (the embedded preview) against the
//   whole decode above, through the same helper.
#include "Bench.h"
#include "DngFile.h"
#include "platform/pictureio/PictureLoader.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>

namespace {

using quillane::bench::Context;

bool runProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

QUILLANE_BENCH(pictureio_raw) {
    const QString file = ctx.scratch() + QStringLiteral("/camera-24mp.dng");
    quillane::testing::DngRecipe recipe;
    recipe.size = QSize(6000, 4000);
    recipe.previewSize = QSize(1600, 1067);
    recipe.jpegPreview = true;
    if (!quillane::testing::writeTestDng(file, recipe)) {
        ctx.goal(QStringLiteral("open 24 MP DNG within 1.3 x dcraw_emu"), false,
                 QStringLiteral("could not write the DNG"));
        return;
    }
    ctx.value(QStringLiteral("24 MP DNG file"), double(QFileInfo(file).size()) / (1 << 20),
              QStringLiteral("MB"));
    quillane::PictureLoader loader; // its helper starts now, ahead of the first picture
    const QStringList referenceArguments{
        "-w", "-g", "2.4", "12.92", "-Z", ctx.scratch() + QStringLiteral("/developed.ppm"), file};
    bool opened = true;
    const auto reference = [&] { opened &= runProgram("dcraw_emu", referenceArguments); };
    const auto whole = [&] { opened &= loader.load(file).size() == QSize(6000, 4000); };
    const Context::Paired full = Context::pairedMs(3, reference, whole);
    ctx.value(QStringLiteral("open 24 MP DNG, PictureLoader through the helper"), full.ms,
              QStringLiteral("ms"));
    ctx.value(QStringLiteral("open 24 MP DNG, dcraw_emu"), full.baselineMs, QStringLiteral("ms"));
    ctx.goal(QStringLiteral("open 24 MP DNG within 1.3 x dcraw_emu"), opened && full.ratio <= 1.3,
             QStringLiteral("%1 x, goal <= 1.30 x%2")
                 .arg(full.ratio, 0, 'f', 2)
                 .arg(opened ? QString() : QStringLiteral(", a decode failed")));

    QSize fullSize;
    bool previewed = true;
    const auto preview = [&] {
        const QImage first = loader.loadReduced(file, QSize(1280, 800), fullSize);
        previewed &= first.width() <= 1280 && fullSize == QSize(6000, 4000);
    };
    const Context::Paired first = Context::pairedMs(3, whole, preview);
    ctx.value(QStringLiteral("24 MP DNG embedded preview for a 1280 x 800 view"), first.ms,
              QStringLiteral("ms"));
    ctx.goal(QStringLiteral("24 MP DNG preview within 0.2 x the whole decode"),
             previewed && first.ratio <= 0.2,
             QStringLiteral("%1 x, goal <= 0.20 x%2")
                 .arg(first.ratio, 0, 'f', 3)
                 .arg(previewed ? QString() : QStringLiteral(", no preview came")));
}
