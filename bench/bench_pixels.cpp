// One whole slider step (or edit, or display effect) on a 12-megapixel picture, as a window
// handler runs it, against one plain memory copy of the same picture split over both cores
// (a single-core copy leaves half the memory bandwidth unused, so it flatters two-core work).
#include "Bench.h"

#include "platform/pixels/Filters.h"
#include "platform/pixels/Flip.h"
#include "platform/pixels/ImageBufferPool.h"
#include "platform/pixels/Rotation.h"
#include "platform/pixels/ToneEffects.h"

#include <QImage>
#include <cmath>
#include <cstdio>

namespace {

using quillane::ImageBufferPool;
using quillane::TFilter;

// Smooth gradients, a few soft discs and fine noise: neither flat nor random, like a photo.
QImage photoLikePicture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    quint32 noise = 12345;
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28) - 8;
            const double u = double(x) / width, v = double(y) / height;
            const double disc = std::exp(-(std::pow(u - 0.3, 2) + std::pow(v - 0.6, 2)) * 20);
            auto level = [&](double value) { return std::clamp(int(value * 255) + grain, 0, 255); };
            row[x] = qRgb(level(0.2 + 0.6 * u * (1 - disc) + 0.2 * disc),
                          level(0.3 + 0.5 * v * disc), level(0.7 - 0.5 * u * v));
        }
    }
    return image;
}

// The four copies a handler works with.
struct Pictures {
    QImage working, committed, mirror;
    ImageBufferPool pool;
};

} // namespace

QUILLANE_BENCH(pixels_steps) {
    const QImage loaded = photoLikePicture(4000, 3000);
    Pictures p;
    p.working = p.committed = p.mirror = loaded;
    const qsizetype bytes = loaded.sizeInBytes();
    constexpr int Runs = 15;

    struct Step {
        const char* name;
        double limit; // in two-core copies
        std::function<void(int)> run;
    };
    int turn = 0;
    auto filterStep = [&](const char* filterName, const char* parameter, float a, float b) {
        return [&p, filterName, parameter, a, b](int turn) {
            auto filter = TFilter::create(QString::fromLatin1(filterName));
            filter->setValue(QString::fromLatin1(parameter), turn % 2 ? a : b);
            filter->setInput(p.committed);
            QImage& target = p.pool.acquire(p.committed.size());
            filter->outputInto(target);
            p.working = target;
            p.mirror = p.working;
        };
    };
    QImage display;
    const std::vector<Step> steps = {
        {"contrast", 1.5, filterStep("Contrast", "Contrast", 1.8f, 0.7f)},
        {"brightness", 1.5, filterStep("Contrast", "Brightness", 0.2f, -0.3f)},
        {"hue", 3, filterStep("HueAdjust", "Hue", 0.4f, -0.7f)},
        {"blur", 4, filterStep("BoxBlur", "BlurAmount", 1.0f, 1.0f)},
        {"rotation by 30", 8,
         [&](int) {
             QImage& target = p.pool.acquire(quillane::rotatedSize(p.committed.size(), 30.0f));
             quillane::rotatedInto(p.committed, 30.0f, target);
             p.working = target;
             p.mirror = p.working;
         }},
        {"flip", 1.5,
         [&](int) {
             QImage& target = p.pool.acquire(p.working.size());
             quillane::flipHorizontalInto(p.working, target);
             p.working = target;
             p.mirror = p.working;
             p.committed = p.working;
         }},
        {"monochrome display", 1.5, [&](int) { quillane::monochromeInto(p.working, display); }},
        {"invert display", 1.5, [&](int) { quillane::invertInto(p.working, display); }},
    };
    const auto copy = quillane::bench::Context::twoCoreCopy(bytes);
    for (const Step& step : steps) {
        p.working = p.committed = p.mirror = loaded;
        const auto paired =
            quillane::bench::Context::pairedMs(Runs, copy, [&] { step.run(turn++); });
        const QString name = QStringLiteral("step %1").arg(QLatin1String(step.name));
        std::printf("%s: %.2f ms, two-core memcpy %.2f ms, %.2f x memcpy (median of paired runs)\n",
                    qPrintable(name), paired.ms, paired.baselineMs, paired.ratio);
        ctx.goal(name, paired.ratio <= step.limit,
                 QStringLiteral("%1 x two-core memcpy, at most %2")
                     .arg(paired.ratio, 0, 'f', 2)
                     .arg(step.limit));
    }

    // For information: the blur's cost grows with its reach and with steps that fall between
    // pixels (twice the taps).
    p.working = p.committed = p.mirror = loaded;
    const double copyMs = quillane::bench::Context::twoCoreMemcpyMs(bytes);
    for (const float amount : {3.3f, 10.0f}) {
        const auto step = filterStep("BoxBlur", "BlurAmount", amount, amount);
        ctx.ratio(QStringLiteral("step blur (%1)").arg(amount),
                  quillane::bench::Context::medianMs(Runs, [&] { step(turn++); }), copyMs);
    }
}
