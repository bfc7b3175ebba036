// Whole slider steps and one-shot edits through the real main window's handlers on a
// 12-megapixel picture, each as a multiple of one plain memory copy of that picture.
#include "Bench.h"
#include "BenchUi.h"
#include "app/Program.h"
#include "app/QuillaneMain.h"

#include <QDir>
#include <QImageWriter>
#include <QPainter>

using namespace quillane;

namespace {

// Fills a premultiplied ARGB picture with a diagonal gradient and draws 40 white ellipse outlines,
// 9 pixels wide, whose centres step across it by wrapping (i = 5 gives the centre (485, 305) on
// 4000 x 3000), so the bench picture has both smooth tones and sharp edges.
QImage scene(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(200, 40, 60));
    gradient.setColorAt(1, QColor(30, 160, 220));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 9));
    for (int i = 0; i < 40; ++i)
        painter.drawEllipse(QPoint(i * 97 % width, i * 61 % height), 150, 90);
    return image;
}

} // namespace

QUILLANE_BENCH(handlers_pixels) {
    const QString folder = ctx.scratch() + "/handlers";
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
    const QString path = folder + "/scene.png";
    // The scene goes through a PNG file and LoadPicture, so the handlers work on the bitmap a real
    // open leaves in the view.
    QImageWriter(path, "png").write(scene(4000, 3000));
    bench::BenchUi ui;
    createWindows(ui, {});
    TMain1& m = *Main1;
    m.LoadPicture(path);
    // The baseline is sized from the bitmap as loaded, not from the scene, so every ratio compares
    // against a copy of the very bytes the handlers touch.
    const double copyMs = bench::Context::memcpyMs(m.Image1->Bitmap().sizeInBytes());
    ctx.value("memcpy of the 12 MP picture", copyMs, "ms");

    struct Step {
        const char* name;
        double goal;
        // Gets the call's index within one median, so a step can alternate between two values.
        std::function<void(int)> run;
    };
    const Step steps[] = {
        {"contrast", 5, [&](int i) { m.ToolBar1->TrackBar1->setValue(i % 2 ? 1.3f : 1.6f); }},
        {"brightness", 5, [&](int i) { m.ToolBar1->TrackBar2->setValue(i % 2 ? 0.2f : -0.1f); }},
        {"hue", 15, [&](int i) { m.ToolBar1->HueTrackBar1->setValue(i % 2 ? 0.3f : -0.4f); }},
        // Values alternate a hair apart, so that every call is a real change of value.
        {"blur (1)", 25, [&](int i) { m.ToolBar1->TrackBar3->setValue(i % 2 ? 1.0f : 0.999f); }},
        {"rotation (30)", 40, [&](int i) { m.ToolBar1->TrackBar4->setValue(i % 2 ? 30.f : 30.001f); }},
        {"flip", 4, [&](int) { m.FlipBtnClick(); }},
        {"monochrome display", 4,
         [&](int) {
             // The display is rebuilt inside the timed call, so the step counts the toggle and
             // what it costs on screen.
             m.MonoBtnClick();
             m.Image1->displayImage();
         }},
        {"invert display", 4,
         [&](int) {
             m.InvertBtnClick();
             m.Image1->displayImage();
         }},
    };
    for (const Step& step : steps) {
        int i = 0;
        // i starts at 0 for each step and rises on every timed call, so consecutive calls set
        // different values. For example, contrast goes 1.6, 1.3, 1.6 and so on.
        const double ms = ctx.medianMs(7, [&] { step.run(i++); });
        ctx.ratio(QStringLiteral("handler step %1").arg(step.name), ms, copyMs);
        // A step passes when its median is at most goal times the copy: with a 10 ms copy,
        // contrast may take 50 ms and rotation 400 ms.
        ctx.goal(QStringLiteral("handler step %1 within %2 x memcpy").arg(step.name).arg(step.goal),
                 ms <= step.goal * copyMs, QStringLiteral("%1 x").arg(ms / copyMs, 0, 'f', 2));
    }
    // Errors collected by BenchUi over all the steps turn into one failed goal only when any were
    // reported.
    if (!ui.errors.isEmpty())
        ctx.goal("handlers without errors", false, ui.errors.join("; "));
    destroyWindows();
}
