// Slider steps on a 100-megapixel picture in the shown main window, as the user sees them:
// from the change of value until the view has drawn the new picture, against the same step on
// a 1-megapixel picture. Then a drag of 30 steps ending in a commit, against one full step.
// Its own group: it holds a 400 MB picture and its results for about half a minute.
#include "Bench.h"
#include "BenchPrograms.h"
#include "BenchUi.h"
#include "app/Program.h"
#include "app/QuillaneMain.h"
#include "editing/Adjustment.h"
#include "platform/pixels/RecycledImage.h"
#include "platform/pixels/RowBands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <vector>

using namespace quillane;

namespace {

// Gradients with fine grain, made with both cores (a photo-like picture of this size would
// take longer to make than everything measured here).
QImage largePicture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    forEachRowBand(height, width, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
            quint32 noise = quint32(y) * 2654435761u;
            for (int x = 0; x < width; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int grain = int(noise >> 29);
                row[x] = 0xff000000u | quint32((x * 200 / width + grain) << 16) |
                         quint32((y * 200 / height + grain) << 8) | quint32(90 + grain);
            }
        }
    });
    return image;
}

double peakResidentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// What LoadPicture leaves behind, without a file of 400 MB to decode.
void show(TMain1& m, const QImage& picture) {
    m.ResetSliders();
    m.session().open(picture, QString());
    m.Image1->repaint();
}

struct Slider {
    const char* name;
    FloatSlider* slider;
    float a, b; // alternated, so that every step is a real change of value
};

} // namespace

QUILLANE_BENCH(sliders_100mp) {
    bench::BenchUi ui;
    createWindows(ui, {});
    TMain1& m = *Main1;
    m.resize(1280, 900);
    m.show();
    bench::waitForStartUp();
    std::atomic<int> computations{0};
    m.session().pipeline().setComputationHook([&] { ++computations; });

    const QImage small = largePicture(1224, 816);
    const QImage large = largePicture(12248, 8165);
    const Slider sliders[] = {{"contrast", m.ToolBar1->TrackBar1, 1.3f, 1.6f},
                              {"hue", m.ToolBar1->HueTrackBar1, 0.3f, -0.4f},
                              {"blur", m.ToolBar1->TrackBar3, 1.0f, 0.999f},
                              {"rotation", m.ToolBar1->TrackBar4, 30.f, 31.f}};
    // Steps take milliseconds: many of them, in blocks that alternate between the two
    // pictures, so that a slow patch of the machine falls on both alike.
    constexpr int Blocks = 5, Runs = 11;
    auto stepAsSeen = [&](const QImage& picture, const Slider& s) {
        show(m, picture);
        int i = 0;
        const double ms = ctx.medianMs(Runs, [&] {
            s.slider->setValue(i++ % 2 ? s.a : s.b);
            m.Image1->repaint();
        });
        m.Image1->Bitmap(); // the last step's work ends here, not in the next measurement
        return ms;
    };
    for (const Slider& s : sliders) {
        std::vector<double> smallTimes, largeTimes, ratios;
        for (int block = 0; block < Blocks; ++block) {
            smallTimes.push_back(stepAsSeen(small, s));
            largeTimes.push_back(stepAsSeen(large, s));
            ratios.push_back(largeTimes.back() / smallTimes.back());
        }
        const double smallMs = bench::median(smallTimes), largeMs = bench::median(largeTimes);
        const double ratio = bench::median(ratios);
        ctx.value(QStringLiteral("step as seen, %1, 1 MP").arg(s.name), smallMs, "ms");
        ctx.value(QStringLiteral("step as seen, %1, 100 MP").arg(s.name), largeMs, "ms");
        ctx.goal(QStringLiteral("step as seen %1: 100 MP within 1.2 x 1 MP").arg(s.name),
                 ratio <= 1.2,
                 QStringLiteral("%1 x, median of paired blocks").arg(ratio, 0, 'f', 2));
    }

    // A drag: 30 steps drawn one after the other, then the commit, which needs the exact
    // picture of the last step. Against one step made at full resolution with no view.
    struct Drag {
        const char* name;
        FloatSlider* slider;
        void (TMain1::*commit)();
        float from, by;
    };
    const Drag drags[] = {{"contrast", m.ToolBar1->TrackBar1, &TMain1::TrackBar1Exit, 1.0f, 0.02f},
                          {"rotation", m.ToolBar1->TrackBar4, &TMain1::TrackBar4Exit, 1.0f, 1.0f}};
    for (const Drag& d : drags) {
        show(m, large);
        const float last = d.from + 29 * d.by;
        const Adjustment adjustment = Adjustment::forSlider(
            d.slider == m.ToolBar1->TrackBar4 ? SliderKind::Rotation : SliderKind::Contrast, last);
        // Each drag is paired with one full-resolution step measured just before it, so that
        // the ratio holds on a machine whose speed drifts; the first pair warms up. The picture
        // is put back in the view before each drag, outside the timing: showing it is no part
        // of a drag.
        constexpr int Drags = 5;
        QImage target;
        const int before = computations;
        std::vector<double> fullTimes, dragTimes, ratios;
        for (int run = 0; run <= Drags; ++run) {
            QElapsedTimer timer;
            timer.start();
            adjustment.applyInto(large, target);
            const double fullMs = timer.nsecsElapsed() / 1e6;
            show(m, large);
            timer.restart();
            for (int i = 0; i < 30; ++i) {
                d.slider->setValue(d.from + i * d.by);
                m.Image1->repaint();
            }
            (m.*d.commit)();
            const double dragMs = timer.nsecsElapsed() / 1e6;
            if (run == 0)
                continue;
            fullTimes.push_back(fullMs);
            dragTimes.push_back(dragMs);
            ratios.push_back(dragMs / fullMs);
        }
        target = QImage();
        const double ratio = bench::median(ratios);
        ctx.value(QStringLiteral("drag of 30 %1 steps and commit, 100 MP").arg(d.name),
                  bench::median(dragTimes), "ms");
        ctx.value(QStringLiteral("one full-resolution %1 step, 100 MP").arg(d.name),
                  bench::median(fullTimes), "ms");
        ctx.value(QStringLiteral("full-resolution %1 computations per drag").arg(d.name),
                  (computations - before) / double(Drags + 1), "");
        ctx.goal(QStringLiteral("drag of 30 %1 steps and commit within 3 full steps").arg(d.name),
                 ratio <= 3,
                 QStringLiteral("%1 full steps, median of paired runs").arg(ratio, 0, 'f', 2));
    }
    if (!ui.errors.isEmpty())
        ctx.goal("sliders without errors", false, ui.errors.join("; "));
    destroyWindows();
    releaseRecycledMemory();
    ctx.value("peak resident memory", peakResidentMegabytes(), "MB");
}
