// Opening pictures through the real main window: the whole Open command against one plain
// decode of the same file, and the memory that the thumbnail strip keeps.
#include "Bench.h"
#include "BenchPrograms.h"
#include "app/Program.h"
#include "app/QuillaneMain.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

using namespace quillane;
using namespace quillane::bench;

QUILLANE_BENCH(open_picture) {
    const QString folder = ctx.scratch() + "/open";
    QDir().mkpath(folder);
    const QString source = writeJpeg(folder + "/source.jpg", 6000, 4000);
    const int runs = 7;
    QStringList copies;
    // Each copy alone in a folder: the open decodes the next picture of its folder ahead, and
    // a copy found ready that way would not measure an open.
    for (int i = 0; i <= runs; ++i) {
        const QString alone = QStringLiteral("%1/alone%2").arg(folder).arg(i);
        QDir().mkpath(alone);
        copies << alone + QStringLiteral("/copy.jpg");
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
    const double decodeMs = paired.baselineMs, openMs = paired.ms;
    ctx.value("decode 24 MP jpeg (Qt, in process)", decodeMs, "ms");
    ctx.value("open 24 MP jpeg (whole command)", openMs, "ms");
    ctx.value("open / decode, median of paired runs", paired.ratio, "x");
    ctx.goal("open 24 MP jpeg within 1.3 x one decode", paired.ratio <= 1.3,
             QStringLiteral("%1 x").arg(paired.ratio, 0, 'f', 2));
    if (!program.ui.errors.isEmpty())
        ctx.goal("open without errors", false, program.ui.errors.join("; "));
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
