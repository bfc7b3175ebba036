// The first look at a 24 MP JPEG: the draft at an eighth of its size from the blocks' DC
// values (the program's path) against Qt's decode by eighths (libjpeg's DCT scaling), which
// the draft replaced. Wall and CPU time, paired in one run.
#include "Bench.h"
#include "platform/pictureio/PictureDecoding.h"
#include "platform/pictureio/PictureFormats.h"

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <ctime>
#include <vector>

namespace {

using quillane::bench::Context;

double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

} // namespace

QUILLANE_BENCH(jpeg_draft) {
    // Noise at quality 90, 4:4:4, no restart markers: every block full of coefficients, the
    // hardest case for skipping them.
    const QString file = ctx.scratch() + QStringLiteral("/noise-24mp.jpg");
    if (QProcess::execute(QStringLiteral("convert"),
                          {"-size", "6000x4000", "xc:#b43cb4", "-attenuate", "0.6", "+noise",
                           "Gaussian", "-quality", "90", file}) != 0) {
        ctx.goal("24 MP JPEG draft within 0.5 x Qt's decode by eighths", false,
                 "ImageMagick's convert could not make the picture");
        return;
    }
    const QSize view(797, 500);
    QImage draft, qtEighth;
    const auto ours = [&] {
        QFile device(file);
        device.open(QIODevice::ReadOnly);
        QSize fullSize;
        draft = quillane::decodePictureReduced(device, QStringLiteral("jpg"),
                                               quillane::kDefaultPixelBudget, view, fullSize);
    };
    const auto qt = [&] {
        QImageReader reader(file, "jpeg");
        const QSize size = reader.size();
        reader.setScaledSize(size / 8);
        qtEighth = reader.read();
    };
    const Context::Paired wall = Context::pairedMs(9, qt, ours);
    std::vector<double> cpuRatios;
    for (int run = 0; run < 9; ++run) {
        double start = cpuMs();
        qt();
        const double qtCpu = cpuMs() - start;
        start = cpuMs();
        ours();
        cpuRatios.push_back((cpuMs() - start) / qtCpu);
    }
    ctx.value("24 MP JPEG draft, DC values on two threads", wall.ms, "ms");
    ctx.value("24 MP JPEG draft, Qt's decode by eighths", wall.baselineMs, "ms");
    ctx.value("24 MP JPEG draft / Qt's decode by eighths, wall", wall.ratio, "x");
    ctx.value("24 MP JPEG draft / Qt's decode by eighths, CPU", quillane::bench::median(cpuRatios),
              "x");
    const bool same = draft.size() == qtEighth.size();
    ctx.goal("24 MP JPEG draft within 0.5 x Qt's decode by eighths", same && wall.ratio <= 0.5,
             same ? QStringLiteral("%1 x, goal <= 0.50 x").arg(wall.ratio, 0, 'f', 2)
                  : QStringLiteral("the draft is not of the eighth's size"));
}
