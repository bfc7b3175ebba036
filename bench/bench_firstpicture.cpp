// The first picture on screen: the program started in a fresh folder with a 24 MP JPEG to
// open, until the view has painted that picture, against one plain decode of the same file
// in the same run.
#include "Bench.h"
#include "BenchPrograms.h"
#include "app/Program.h"
#include "app/QuillaneMain.h"
#include "desktop/FirstPicture.h"
#include "platform/pictureio/PictureDecoding.h"
#include "platform/pictureio/PictureLoader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

using namespace quillane;
using namespace quillane::bench;

namespace {

// Ends `loop` once the view is about to paint a picture (the paint then runs before the
// loop returns).
class PaintWatch : public QObject {
public:
    PaintWatch(PictureControl* view, QEventLoop& loop) : m_view(view), m_loop(loop) {
        view->installEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_view && event->type() == QEvent::Paint && !painted &&
            !m_view->pictureSize().isEmpty()) {
            painted = true;
            QMetaObject::invokeMethod(&m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    PictureControl* m_view;
    QEventLoop& m_loop;
};

struct Launch {
    double madeMs = 0;    // windows made
    double startMs = 0;   // windows made and shown
    double openMs = 0;    // the open command done
    double paintedMs = 0; // the picture painted
    double exactMs = 0;   // the whole picture in the view
};

// One launch in `folder` (a folder of its own: options, tables and styles made anew), with
// `picture` opened as the command line's --open does. Teardown is not timed.
Launch launch(const QString& folder, const QString& picture) {
    Launch times;
    QElapsedTimer timer;
    timer.start();
    BenchUi ui;
    QDir::setCurrent(folder);
    CommandLine line;
    line.openFile = picture;
    decodeNamedPictureAhead(line); // as main() does, before the windows
    createWindows(ui, {});
    times.madeMs = timer.nsecsElapsed() / 1e6;
    Main1->show();
    times.startMs = timer.nsecsElapsed() / 1e6;
    openNamedPicture(picture);
    times.openMs = timer.nsecsElapsed() / 1e6;
    // A window manager frames a new window, and so resizes it, before its first paint.
    Main1->resize(Main1->size() - QSize(0, 20));
    QEventLoop loop;
    PaintWatch watch(Main1->Image1, loop);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    times.paintedMs = watch.painted ? timer.nsecsElapsed() / 1e6 : 1e9;
    QElapsedTimer limit;
    limit.start();
    while (Main1->Image1->hasPendingBitmap() && limit.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    times.exactMs = timer.nsecsElapsed() / 1e6;
    destroyWindows();
    return times;
}

} // namespace

QUILLANE_BENCH(first_picture) {
    const QString root = ctx.scratch() + "/first";
    QDir().mkpath(root);
    const QString source = writeJpeg(root + "/source.jpg", 6000, 4000);
    const int runs = 7;
    const auto decode = [&] { decodePictureFile(source, kDefaultPixelBudget); };
    int next = 0;
    const auto once = [&] {
        // A fresh folder each time, the picture alone in its own (nothing to decode ahead).
        const QString folder = QStringLiteral("%1/run%2").arg(root).arg(next++);
        QDir().mkpath(folder + "/pictures");
        const QString picture = folder + "/pictures/photo.jpg";
        QFile::copy(source, picture);
        return launch(folder, picture);
    };
    decode();
    once(); // warm-up: plugins loaded, files cached
    std::vector<double> decodes, made, starts, opened, painted, exact, ratios;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        decode();
        decodes.push_back(timer.nsecsElapsed() / 1e6);
        const Launch times = once();
        made.push_back(times.madeMs);
        starts.push_back(times.startMs);
        opened.push_back(times.openMs);
        painted.push_back(times.paintedMs);
        exact.push_back(times.exactMs);
        ratios.push_back(times.paintedMs / decodes.back());
    }
    // The floor: the draft alone, in process and through the helper.
    std::vector<double> drafts, helperDrafts;
    {
        PictureLoader loader;
        for (int i = 0; i < runs; ++i) {
            QFile file(source);
            file.open(QIODevice::ReadOnly);
            QSize fullSize;
            QElapsedTimer timer;
            timer.start();
            decodePictureReduced(file, "jpg", kDefaultPixelBudget, QSize(797, 500), fullSize);
            drafts.push_back(timer.nsecsElapsed() / 1e6);
            timer.start();
            loader.loadReduced(source, QSize(797, 500), fullSize);
            helperDrafts.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    ctx.value("draft of a 24 MP jpeg for a 797 x 500 view (in process)", median(drafts), "ms");
    ctx.value("the same through the decoder helper", median(helperDrafts), "ms");
    const double ratio = median(ratios);
    ctx.value("decode 24 MP jpeg (in process)", median(decodes), "ms");
    ctx.value("launch: windows made", median(made), "ms");
    ctx.value("launch: windows made and shown", median(starts), "ms");
    ctx.value("launch: open command done", median(opened), "ms");
    ctx.value("launch: 24 MP jpeg painted", median(painted), "ms");
    ctx.value("launch: whole 24 MP picture in the view", median(exact), "ms");
    ctx.value("launch to picture painted / decode, median of paired runs", ratio, "x");
    // The fastest viewers take about two decodes from launch to picture (a process start
    // included); the aim is 0.6 of theirs: 1.2 decodes with the process start, of which
    // 0.8 decodes is left here without it.
    ctx.goal("24 MP jpeg painted within 0.8 x one decode of it after launch", ratio <= 0.8,
             QStringLiteral("%1 x").arg(ratio, 0, 'f', 2));
}
