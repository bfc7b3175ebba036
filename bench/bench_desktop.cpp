// The desktop features: the next picture of a folder of 24 MP photos, shown after the user
// looked at the current one as long as one decode takes (so it was decoded ahead), against
// one decode; and a 12 MP picture with a Display P3 or Adobe RGB profile converted for the
// screen, against one memory copy of it, once per change of the picture and not per paint.
#include "Bench.h"
#include "BenchPictures.h"
#include "BenchPrograms.h"
#include "BenchUi.h"
#include "app/Program.h"
#include "app/QuillaneMain.h"
#include "desktop/DesktopInput.h"
#include "editing/PictureControl.h"
#include "editing/ScreenColour.h"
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
    bench::waitForStartUp();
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
    const QImage photo = bench::photo(4000, 3000, 3);
    const auto copy = bench::Context::oneCoreCopy(photo.sizeInBytes());
    for (auto space : {QColorSpace::DisplayP3, QColorSpace::AdobeRgb}) {
        const QString name = space == QColorSpace::DisplayP3 ? "Display P3" : "Adobe RGB";
        QImage picture = photo;
        picture.setColorSpace(space);
        // As the view does at a change of picture: the last screen copy let go, a new one made.
        ScreenColour screen;
        QImage shown;
        const auto paired = bench::Context::pairedMs(7, copy, [&] {
            shown = QImage();
            shown = screen.forScreen(picture);
        });
        ctx.value(QStringLiteral("12 MP %1 display conversion").arg(name), paired.ms, "ms");
        ctx.value(QStringLiteral("12 MP %1 display conversion / copy").arg(name), paired.ratio,
                  "x");
        ctx.goal(QStringLiteral("12 MP %1 display conversion within 10 x one copy").arg(name),
                 paired.ratio <= 10, QStringLiteral("%1 x").arg(paired.ratio, 0, 'f', 2));
    }

    // The view converts once per change of its picture, never per paint.
    QImage picture = photo;
    picture.setColorSpace(QColorSpace::DisplayP3);
    PictureControl view;
    view.setDesignSize(QSize(1200, 800));
    view.setBitmap(picture);
    constexpr int Paints = 20;
    const double paintMs = ctx.medianMs(Paints, [&] { view.grab(); });
    const int perPicture = view.displayComputations();
    view.setBitmap(picture.copy()); // a change: converted once more
    for (int i = 0; i < Paints; ++i)
        view.grab();
    const int afterChange = view.displayComputations() - perPicture;
    ctx.value("paint of the view showing a 12 MP Display P3 picture", paintMs, "ms");
    ctx.value("screen copies made for 2 pictures, each painted 20 times or more",
              perPicture + afterChange, "");
    ctx.goal("display conversion once per change, never per paint",
             perPicture == 1 && afterChange == 1,
             QStringLiteral("%1 + %2 conversions").arg(perPicture).arg(afterChange));
}
