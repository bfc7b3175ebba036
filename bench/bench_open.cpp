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
    const int runs = 5;
    QStringList copies;
    for (int i = 0; i <= runs; ++i) {
        copies << QStringLiteral("%1/copy%2.jpg").arg(folder).arg(i);
        QFile::copy(source, copies.last());
    }
    const double decodeMs = ctx.medianMs(runs, [&] {
        QImageReader reader(source);
        reader.setAllocationLimit(0);
        QImage image = reader.read();
    });
    Program program(folder);
    int next = 0;
    const double openMs = ctx.medianMs(runs, [&] {
        program.ui.openAnswers << copies[next++]; // a new path each time: a new thumbnail
        Main1->OpenBtnClick();
    });
    ctx.value("decode 24 MP jpeg (Qt, in process)", decodeMs, "ms");
    ctx.value("open 24 MP jpeg (whole command)", openMs, "ms");
    ctx.value("open / decode", openMs / decodeMs, "x");
    ctx.goal("open 24 MP jpeg within 1.3 x one decode", openMs <= 1.3 * decodeMs,
             QStringLiteral("%1 x").arg(openMs / decodeMs, 0, 'f', 2));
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
