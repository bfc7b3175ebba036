// Window styles through the real program: start-up with a stored style against start-up with
// a stored name that names no file, and a click in the open options window's style list
// against one repaint of the main window without a style change.
#include "Bench.h"
#include "BenchPrograms.h"
#include "BenchUi.h"
#include "app/Program.h"
#include "app/QuillaneMain.h"
#include "options/SetOptions.h"
#include "platform/style/StyleManager.h"
#include "platform/style/StyleSheetFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <vector>

using namespace quillane;

namespace {

// Counts the paint events that cover the whole of a widget: a window repainted from top to
// bottom, not one control of it.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint &&
            static_cast<QPaintEvent*>(event)->region().contains(m_widget->rect()))
            ++paints;
        return false;
    }

private:
    QWidget* m_widget;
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
    Main1->options().STYLE_NAME = style;
    Main1->options().STARTUP_PICTURE = picture;
    Main1->options().WINLEFT = 50;
    Main1->options().WINTOP = 50;
    Main1->options().WINHEIGHT = 650;
    Main1->options().WINWIDTH = 900;
    Main1->UpDateOptionsFile();
    destroyWindows();
}

// One start of the program in `folder` until the main window has been shown and drawn whole;
// the windows are gone again afterwards and no style is in force.
double startMs(const QString& folder, bench::BenchUi& ui) {
    setStyleInForce(QString());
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
    // Each styled start is paired with a plain one just before it, so that the ratio holds on
    // a machine whose speed drifts.
    startMs(plain, ui);
    startMs(styled, ui);
    std::vector<double> plainMs, styledMs, ratios;
    for (int i = 0; i < 21; ++i) {
        plainMs.push_back(startMs(plain, ui));
        styledMs.push_back(startMs(styled, ui));
        ratios.push_back(styledMs.back() / plainMs.back());
    }
    const double without = bench::median(plainMs);
    const double with = bench::median(styledMs);
    const double ratio = bench::median(ratios);
    ctx.value("first start in a fresh folder (writes the styles)", firstMs, "ms");
    ctx.value("start-up, stored style names no file", without, "ms");
    ctx.value("start-up, stored style Dark.style", with, "ms");
    ctx.value("styled / plain start-up, median of paired runs", ratio, "x");
    ctx.goal("start-up with a stored style within 1.15 x start-up without", ratio <= 1.15,
             QStringLiteral("%1 x").arg(ratio, 0, 'f', 2));
    if (!ui.errors.isEmpty())
        ctx.goal("start without errors", false, ui.errors.join("; "));
}

QUILLANE_BENCH(styles_apply) {
    bench::BenchUi ui;
    const QString folder = ctx.scratch() + "/styles-apply";
    const QString picture = writePicture(ctx.scratch() + "/styles-apply.png");
    storeOptions(folder, QStringLiteral("Air.Style"), picture, ui);
    setStyleInForce(QString());
    QDir::setCurrent(folder);
    createWindows(ui, {});
    PaintWatch watch(Main1);
    Main1->show();
    waitForPaint(watch, 0);
    bench::waitForStartUp();
    // The list is clicked in the open options window, which wears the style too.
    SetOptn1->show();
    QApplication::processEvents();
    const QString styles = Main1->folders().STYLE_PATH;
    // Each click changes the style, as a user going down the list does.
    const QStringList names = {"Dark.style", "Copper.style", "Light.Style", "Vapor.Style"};
    auto item = [&](int i) {
        return SetOptn1->ListBox1->findItems(names[i % names.size()], Qt::MatchExactly).value(0);
    };

    // Each click is paired with a plain repaint measured just before it, so that the ratio
    // holds on a machine whose speed drifts.
    int next = 0;
    const auto paired = bench::Context::pairedMs(
        21, [&] { Main1->repaint(); },
        [&] {
            const int before = watch.paints;
            SetOptn1->ListBox1ItemClick(item(next++));
            waitForPaint(watch, before);
        });
    const double repaintMs = paired.baselineMs, applyMs = paired.ms;
    // The same clicks until the options window, drawn after the main window, has caught up.
    PaintWatch optionsWatch(SetOptn1);
    const auto bothPaired = bench::Context::pairedMs(
        21, [&] { Main1->repaint(); },
        [&] {
            const int before = watch.paints, optionsBefore = optionsWatch.paints;
            SetOptn1->ListBox1ItemClick(item(next++));
            waitForPaint(watch, before);
            waitForPaint(optionsWatch, optionsBefore);
        });
    // Where the time goes: reading and checking the file, restyling the windows, the first
    // paint in the new style.
    const double readMs =
        ctx.medianMs(21, [&] { readStyleSheet(styles + names[next++ % names.size()]); });
    std::vector<double> restyle, paint;
    for (int i = 0; i < 21; ++i) {
        const QString sheet = *readStyleSheet(styles + names[next++ % names.size()]);
        const int before = watch.paints;
        QElapsedTimer timer;
        timer.start();
        setStyleInForce(sheet);
        restyle.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        waitForPaint(watch, before);
        paint.push_back(timer.nsecsElapsed() / 1e6);
    }
    SetOptn1->hide();
    destroyWindows();
    QApplication::processEvents();
    setStyleInForce(QString());

    ctx.value("repaint of the main window", repaintMs, "ms");
    ctx.value("style list click until the main window has repainted", applyMs, "ms");
    ctx.value("  reading and checking the style file", readMs, "ms");
    ctx.value("  restyling the open windows", bench::median(restyle), "ms");
    ctx.value("  first paint of the open windows in the new style", bench::median(paint), "ms");
    ctx.value("apply / repaint, median of paired runs", paired.ratio, "x");
    ctx.value("  until the options window has repainted too", bothPaired.ratio, "x");
    ctx.goal("applying a style within 5 x one repaint", paired.ratio <= 5,
             QStringLiteral("%1 x").arg(paired.ratio, 0, 'f', 2));
    if (!ui.errors.isEmpty())
        ctx.goal("apply without errors", false, ui.errors.join("; "));
}
