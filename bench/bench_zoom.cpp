// Zoom and pan of the picture view at any picture size, on the real view offscreen: a zoom step
// (until the view has repainted) on a 100 MP picture against the same step on 1 MP, fitted and
// at 100 %; a pan step of 50 px on 100 MP at 100 % against one plain repaint of the view (the
// picture and its scroll bars, which a pan repaints); the memory of the reduced copies the
// zoomed-out view draws from, against the picture's own.
#include "Bench.h"
#include "BenchPictures.h"
#include "editing/PictureControl.h"
#include "editing/PictureViewBox.h"
#include "editing/PictureZoom.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QThread>
#include <memory>

using namespace quillane;

namespace {

const QSize kView(1024, 768);

// The main window's picture view with one picture, shown.
struct View {
    PictureViewBox box{nullptr};
    explicit View(const QImage& picture) {
        box.resize(kView);
        box.Image1->setBitmap(picture);
        box.show();
        settle();
    }
    PictureControl& picture() { return *box.Image1; }
    PictureZoom& zoom() { return *box.Zoom; }
    // Until what is pending (the reduced copies, posted updates) is done, within a bound.
    void settle() {
        QElapsedTimer timer;
        timer.start();
        do {
            QApplication::processEvents();
            QApplication::sendPostedEvents();
            if (picture().wrapMode() != PictureControl::WrapMode::Zoom ||
                picture().zoom() * picture().devicePixelRatioF() >= 0.5 || picture().pyramidReady())
                break;
            QThread::msleep(5);
        } while (timer.elapsed() < 60000);
    }
    // The view painted again as the window system would have it: the paints a change left
    // pending, done now.
    void flush() { QApplication::processEvents(); }
    // One plain repaint of the view, nothing changed: the picture and the scroll bars.
    void repaint() {
        picture().update();
        box.horizontalScrollBar()->update();
        box.verticalScrollBar()->update();
        flush();
    }
    // One zoom step about the view's centre, in on even turns and out on odd ones, repainted.
    std::function<void()> zoomSteps() {
        auto turn = std::make_shared<int>(0);
        return [this, turn] {
            const QPointF centre(box.viewport()->width() / 2.0, box.viewport()->height() / 2.0);
            const double scale = picture().zoom();
            zoom().zoomAbout((*turn)++ % 2 ? scale / 1.25 : scale * 1.25, centre);
            flush();
        };
    }
};

QString times(double ratio, double limit) {
    return QStringLiteral("%1 x, goal <= %2 x").arg(ratio, 0, 'f', 2).arg(limit, 0, 'f', 2);
}

} // namespace

QUILLANE_BENCH(zoom_pan_100mp) {
    View large(bench::patternedPhoto(10000, 10000, 3));
    View small(bench::patternedPhoto(1000, 1000, 3));

    // Zoomed out to the whole picture, and at 100 %: the two places a user zooms from.
    const struct {
        const char* name;
        void (PictureZoom::*start)();
    } places[] = {{"fitted", &PictureZoom::fit}, {"at 100 %", &PictureZoom::actualPixels}};
    for (const auto& place : places) {
        (large.zoom().*place.start)();
        (small.zoom().*place.start)();
        large.settle();
        small.settle();
        const auto paired = bench::Context::pairedMs(15, small.zoomSteps(), large.zoomSteps());
        ctx.value(QStringLiteral("zoom step %1, 100 MP").arg(place.name), paired.ms, "ms");
        ctx.value(QStringLiteral("zoom step %1, 1 MP").arg(place.name), paired.baselineMs, "ms");
        ctx.goal(QStringLiteral("zoom step %1 on 100 MP within 1.2 x 1 MP").arg(place.name),
                 paired.ratio <= 1.2, times(paired.ratio, 1.2));
    }

    // Panning at 100 %, to and fro by 50 px, against the view repainted as it is.
    large.zoom().actualPixels();
    large.settle();
    QScrollBar* bar = large.box.horizontalScrollBar();
    bar->setValue(bar->maximum() / 2);
    large.repaint();
    auto turn = std::make_shared<int>(0);
    const auto pan = bench::Context::pairedMs(
        25, [&] { large.repaint(); },
        [&, turn] {
            bar->setValue(bar->value() + ((*turn)++ % 2 ? -50 : 50));
            large.flush();
        });
    ctx.value("pan step 50 px, 100 MP", pan.ms, "ms");
    ctx.value("plain repaint of the view, 100 MP", pan.baselineMs, "ms");
    ctx.goal("pan step on 100 MP within 1.5 x one plain repaint", pan.ratio <= 1.5,
             times(pan.ratio, 1.5));

    // The reduced copies, made for the zoomed-out view.
    large.zoom().fit();
    large.settle();
    const double pictureBytes = double(large.picture().Bitmap().sizeInBytes());
    const double share =
        large.picture().pyramidReady() ? double(large.picture().pyramidBytes()) / pictureBytes : -1;
    ctx.value("pyramid memory, 100 MP", large.picture().pyramidBytes() / 1048576.0, "MB");
    ctx.goal("pyramid memory within 0.4 x the picture", share >= 0 && share <= 0.4,
             share < 0 ? QStringLiteral("pyramid never made")
                       : QStringLiteral("%1 x, goal <= 0.40 x").arg(share, 0, 'f', 2));
}
