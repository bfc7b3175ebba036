// Opening pictures through the real main window: the whole Open command against one plain
// decode of the same file (a 24 MP JPEG and a 24 MP 16-bit PNG), and the memory that the thumbnail
// strip keeps.
#include "Bench.h"
#include "BenchPrograms.h"
#include "app/Program.h"
#include "app/QuillaneMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QRgba64>
#include <algorithm>

using namespace quillane;
using namespace quillane::bench;

namespace {

// A 24 MP 16-bit PNG as a camera's photo saved by an image editor holds it: a gradient under
// noise in every bit, so that the image data is Huffman-coded rather than stored.
QString writeNoisy16BitPng(const QString& path) {
    QImage picture(6000, 4000, QImage::Format_RGBX64);
    QRandomGenerator random(2525);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgba64*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const auto channel = [&](int level) {
                return quint16(std::clamp(level + int(random.bounded(12000)) - 6000, 0, 65535));
            };
            line[x] =
                qRgba64(channel(46000), channel(15000 + 8 * y), channel(46000 - 5 * x), 65535);
        }
    }
    QImageWriter writer(path, "png");
    writer.setCompression(10);
    writer.write(picture);
    return path;
}

// The whole Open command on copies of `source` against one plain Qt decode of it, paired.
bench::Context::Paired openAgainstDecode(Context& ctx, const QString& folder, const QString& source,
                                         int runs) {
    const QString name = QFileInfo(source).fileName();
    QStringList copies;
    // Each copy alone in a folder: the open decodes the next picture of its folder ahead, and
    // a copy found ready that way would not measure an open.
    for (int i = 0; i <= runs; ++i) {
        const QString alone = QStringLiteral("%1/alone-%2-%3").arg(folder, name).arg(i);
        QDir().mkpath(alone);
        copies << alone + QLatin1Char('/') + name;
        QFile::copy(source, copies.last());
    }
    Program program(folder);
    int next = 0;
    // Each open is paired with a decode just before it, so that the ratio holds on a machine
    // whose speed drifts.
    const auto paired = bench::Context::pairedMs(
        runs,
        [&] {
            QImageReader reader(source);
            reader.setAllocationLimit(0);
            QImage image = reader.read();
        },
        [&] {
            program.ui.openAnswers << copies[next++]; // a new path each time: a new thumbnail
            Main1->OpenBtnClick();
        });
    if (!program.ui.errors.isEmpty())
        ctx.goal(QStringLiteral("open %1 without errors").arg(name), false,
                 program.ui.errors.join("; "));
    return paired;
}

} // namespace

QUILLANE_BENCH(open_picture) {
    const QString folder = ctx.scratch() + "/open";
    QDir().mkpath(folder);
    const auto jpeg =
        openAgainstDecode(ctx, folder, writeJpeg(folder + "/source.jpg", 6000, 4000), 7);
    ctx.value("decode 24 MP jpeg (Qt, in process)", jpeg.baselineMs, "ms");
    ctx.value("open 24 MP jpeg (whole command)", jpeg.ms, "ms");
    ctx.value("open / decode, median of paired runs", jpeg.ratio, "x");
    ctx.goal("open 24 MP jpeg within 1.3 x one decode", jpeg.ratio <= 1.3,
             QStringLiteral("%1 x").arg(jpeg.ratio, 0, 'f', 2));
    // A PNG has no reduced decode: the open is the helper's whole decode and what follows it.
    const auto png = openAgainstDecode(ctx, folder, writeNoisy16BitPng(folder + "/source.png"), 5);
    ctx.value("decode 24 MP 16-bit png (Qt, in process)", png.baselineMs, "ms");
    ctx.value("open 24 MP 16-bit png (whole command)", png.ms, "ms");
    ctx.value("open / decode png, median of paired runs", png.ratio, "x");
    ctx.goal("open 24 MP 16-bit png within 0.7 x one decode", png.ratio <= 0.7,
             QStringLiteral("%1 x").arg(png.ratio, 0, 'f', 2));
}

QUILLANE_BENCH(open_memory) {
    const QString folder = ctx.scratch() + "/memory";
    QDir().mkpath(folder);
    const QString source = writeJpeg(folder + "/source.jpg", 4000, 3000);
    Program program(folder);
    const double before = bench::residentMegabytes();
    for (int i = 0; i < 100; ++i) {
        const QString path = QStringLiteral("%1/picture%2.jpg").arg(folder).arg(i);
        QFile::copy(source, path);
        Main1->LoadPicture(path);
        QFile::remove(path);
    }
    const double after = bench::residentMegabytes();
    ctx.value("resident memory before 100 loads", before, "MB");
    ctx.value("resident memory after 100 loads of 12 MP pictures", after, "MB");
    ctx.value("thumbnails in the strip", Main1->ListBox1->count(), "items");
    ctx.goal("resident memory under 400 MB after 100 loads", after < 400,
             QStringLiteral("%1 MB").arg(after, 0, 'f', 0));
}
