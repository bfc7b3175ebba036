// Window styles through the real program: start-up with a stored style against start-up with
// a stored name that names no file, and applying a style (what a click in the options
// window's list does) against one repaint of the main window without a style change.
#include "Bench.h"
#include "BenchUi.h"
#include "app/Program.h"
#include "app/QuillaneMain.h"
#include "platform/style/StyleManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <vector>

using namespace quillane;

namespace {

// Counts the paint events a widget receives.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Processes events until `watch` has seen a paint (bounded, in case nothing is exposed).
void waitForPaint(const PaintWatch& watch, int before) {
    QElapsedTimer bound;
    bound.start();
    while (watch.paints == before && bound.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// A working folder whose options table stores `style`, `picture` as the start-up picture and
// a 900 x 650 window.
void storeOptions(const QString& folder, const QString& style, const QString& picture,
                  bench::BenchUi& ui) {
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
    createWindows(ui, {});
    Main1->STYLE_NAME = style;
    Main1->STARTUP_PICTURE = picture;
    Main1->WINLEFT = 50;
    Main1->WINTOP = 50;
    Main1->WINHEIGHT = 650;
    Main1->WINWIDTH = 900;
    Main1->UpDateOptionsFile();
    destroyWindows();
}

// One start of the program in `folder` until the main window has been drawn; the windows are
// gone again afterwards and no style is in force.
double startMs(const QString& folder, bench::BenchUi& ui) {
    qApp->setStyleSheet(QString());
    QApplication::processEvents();
    QDir::setCurrent(folder);
    QElapsedTimer timer;
    timer.start();
    createWindows(ui, {});
    PaintWatch watch(Main1);
    Main1->show();
    waitForPaint(watch, 0);
    const double ms = timer.nsecsElapsed() / 1e6;
    destroyWindows();
    QApplication::processEvents();
    return ms;
}

QString writePicture(const QString& path) {
    QImage image(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor(40, 90, 150));
    gradient.setColorAt(1, QColor(220, 170, 80));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    image.save(path);
    return path;
}

} // namespace

QUILLANE_BENCH(styles_startup) {
    bench::BenchUi ui;
    const QString picture = writePicture(ctx.scratch() + "/styles-start.png");
    const QString plain = ctx.scratch() + "/styles-plain";
    const QString styled = ctx.scratch() + "/styles-styled";
    storeOptions(plain, QStringLiteral("None.Style"), picture, ui);
    storeOptions(styled, QStringLiteral("Dark.style"), picture, ui);
    // The first start in a fresh folder also writes the 25 style files.
    const QString fresh = ctx.scratch() + "/styles-fresh";
    QDir().mkpath(fresh);
    const double firstMs = startMs(fresh, ui);
    // Alternate the two kinds so that a slow patch of the machine hits both alike.
    std::vector<double> plainMs, styledMs;
    startMs(plain, ui);
    startMs(styled, ui);
    for (int i = 0; i < 9; ++i) {
        plainMs.push_back(startMs(plain, ui));
        styledMs.push_back(startMs(styled, ui));
    }
    const double without = bench::median(plainMs);
    const double with = bench::median(styledMs);
    ctx.value("first start in a fresh folder (writes the styles)", firstMs, "ms");
    ctx.value("start-up, stored style names no file", without, "ms");
    ctx.value("start-up, stored style Dark.style", with, "ms");
    ctx.value("styled / plain start-up", with / without, "x");
    ctx.goal("start-up with a stored style within 1.15 x start-up without", with <= 1.15 * without,
             QStringLiteral("%1 x").arg(with / without, 0, 'f', 2));
    if (!ui.errors.isEmpty())
        ctx.goal("start without errors", false, ui.errors.join("; "));
}

QUILLANE_BENCH(styles_apply) {
    bench::BenchUi ui;
    const QString folder = ctx.scratch() + "/styles-apply";
    const QString picture = writePicture(ctx.scratch() + "/styles-apply.png");
    storeOptions(folder, QStringLiteral("Air.Style"), picture, ui);
    qApp->setStyleSheet(QString());
    QDir::setCurrent(folder);
    createWindows(ui, {});
    PaintWatch watch(Main1);
    Main1->show();
    waitForPaint(watch, 0);
    const QString styles = Main1->STYLE_PATH;

    const double repaintMs = ctx.medianMs(21, [&] { Main1->repaint(); });
    // Each click changes the style, as a user going down the list does.
    const QStringList names = {"Dark.style", "Copper.style", "Light.Style", "Vapor.Style"};
    int next = 0;
    const double applyMs = ctx.medianMs(21, [&] {
        const int before = watch.paints;
        applyStyleFile(styles + names[next++ % names.size()]);
        waitForPaint(watch, before);
    });
    destroyWindows();
    QApplication::processEvents();
    qApp->setStyleSheet(QString());

    ctx.value("repaint of the main window", repaintMs, "ms");
    ctx.value("apply a style until the main window has repainted", applyMs, "ms");
    ctx.value("apply / repaint", applyMs / repaintMs, "x");
    ctx.goal("applying a style within 5 x one repaint", applyMs <= 5 * repaintMs,
             QStringLiteral("%1 x").arg(applyMs / repaintMs, 0, 'f', 2));
    if (!ui.errors.isEmpty())
        ctx.goal("apply without errors", false, ui.errors.join("; "));
}
