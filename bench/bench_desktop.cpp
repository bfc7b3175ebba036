// The desktop features: the next picture of a folder of 24 MP photos, shown after the user
// looked at the current one as long as one decode takes (so it was decoded ahead), against
// one decode; and a 12 MP picture with a Display P3 or Adobe RGB profile turned into sRGB,
// against one memory copy of it.
#include "Bench.h"
#include "BenchPictures.h"
#include "BenchUi.h"
#include "app/Program.h"
#include "app/QuillaneMain.h"
#include "desktop/DesktopInput.h"
#include "platform/pictureio/ColourConversion.h"
#include "platform/pictureio/PictureLoader.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QThread>

using namespace quillane;

namespace {

// Lets the window go on (painting, the prefetch finishing) for `ms` milliseconds, as a user
// looking at the picture would, and then, when `ahead` is given, until that many decodes
// ahead are done: on a busy machine the decode ahead can take longer than the one measured.
void lookAt(double ms, int ahead = 0) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms ||
           (ahead > 0 && Main1->picturesDecodedAhead() < ahead && timer.elapsed() < 20000)) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

} // namespace

QUILLANE_BENCH(desktop_browse) {
    const QString folder = ctx.scratch() + "/browse";
    QDir().mkpath(folder);
    const int pictures = 3;
    QStringList paths;
    for (int i = 0; i < pictures; ++i) {
        paths << QStringLiteral("%1/photo%2.jpg").arg(folder).arg(i + 1);
        QImageWriter writer(paths.last(), "jpg");
        writer.setQuality(90);
        writer.write(bench::photo(6000, 4000, quint32(i)));
    }
    PictureLoader loader;
    const double decodeMs = ctx.medianMs(5, [&] { loader.load(paths[1]); });

    bench::BenchUi ui;
    QDir::setCurrent(folder);
    createWindows(ui, {});
    Main1->show();
    PictureBrowser& browser = Main1->desktopInput()->browser();
    using Step = FolderPictures::Step;
    // Each round: the first picture opened by name, then Next twice, each after looking at
    // the picture for one decode's time. Shown = the Open steps done and the view repainted.
    std::vector<double> prefetched, prefetchedStrict, cold;
    std::vector<double> paints;
    const auto showNext = [&] {
        QElapsedTimer timer;
        timer.start();
        browser.browse(Step::Next);
        const qint64 opened = timer.nsecsElapsed();
        Main1->Image1->repaint();
        paints.push_back(double(timer.nsecsElapsed() - opened) / 1e6);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    for (int round = 0; round < 3; ++round) {
        browser.openNamed(paths[0]);
        lookAt(decodeMs, Main1->picturesDecodedAhead() + 1);
        prefetched.push_back(showNext());
        lookAt(decodeMs, Main1->picturesDecodedAhead() + 1);
        prefetched.push_back(showNext());
    }
    // The same with the look cut at exactly one decode's time, whatever the machine's load.
    for (int round = 0; round < 3; ++round) {
        browser.openNamed(paths[0]);
        lookAt(decodeMs);
        prefetchedStrict.push_back(showNext());
        lookAt(decodeMs);
        prefetchedStrict.push_back(showNext());
    }
    // For comparison: Next at once, before the picture ahead is decoded.
    for (int round = 0; round < 3; ++round) {
        browser.openNamed(paths[0]);
        cold.push_back(showNext());
    }
    const double nextMs = bench::median(prefetched);
    const double coldMs = bench::median(cold);
    ctx.value("decode 24 MP jpeg (decoder helper)", decodeMs, "ms");
    ctx.value("next picture, decoded ahead", nextMs, "ms");
    ctx.value("of which the view's repaint", bench::median(paints), "ms");
    ctx.value("next picture, look cut at one decode's time", bench::median(prefetchedStrict), "ms");
    ctx.value("next picture at once (decode waited for)", coldMs, "ms");
    ctx.value("next picture decoded ahead / decode", nextMs / decodeMs, "x");
    ctx.value("reads served by a prefetch", Main1->picturesPrefetched(), "");
    ctx.goal("next 24 MP picture within 0.2 x one decode", nextMs <= 0.2 * decodeMs,
             QStringLiteral("%1 x").arg(nextMs / decodeMs, 0, 'f', 3));
    if (!ui.errors.isEmpty())
        ctx.goal("browse without errors", false, ui.errors.join("; "));
    destroyWindows();
}

QUILLANE_BENCH(desktop_colour) {
    QImage picture = bench::photo(4000, 3000, 3);
    const double copyMs = ctx.memcpyMs(picture.sizeInBytes());
    for (auto space : {QColorSpace::DisplayP3, QColorSpace::AdobeRgb}) {
        const QString name = space == QColorSpace::DisplayP3 ? "Display P3" : "Adobe RGB";
        const QColorSpace profile(space);
        // In place, as in the decoder: the picture is tagged anew before each run.
        const double ms = ctx.medianMs(5, [&] {
            picture.setColorSpace(profile);
            convertToSrgb(picture);
        });
        ctx.ratio(QStringLiteral("12 MP %1 to sRGB").arg(name), ms, copyMs);
        ctx.goal(QStringLiteral("12 MP %1 to sRGB within 10 x one copy").arg(name),
                 ms <= 10 * copyMs, QStringLiteral("%1 x").arg(ms / copyMs, 0, 'f', 2));
    }
}
