// Camera frames through the real main window: one 1920 x 1080 frame from delivery to the
// working picture replaced and the view repainted, as a multiple of one plain memory copy of
// the frame's RGBA pixels; and a steady 30 frames a second for ten seconds (on request).
// Every timed run must really repaint the view, and the view's pixels in the window's backing
// store must show the last frame.
#include "Bench.h"
#include "BenchPrograms.h"
#include "BenchUi.h"
#include "app/Program.h"
#include "app/QuillaneMain.h"
#include "platform/camera/FrameConversion.h"
#include "platform/camera/FrameSourceFeed.h"
#include "platform/camera/TestFrameSource.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <atomic>
#include <chrono>
#include <thread>

using namespace quillane;

namespace {

const QSize kFrameSize(1920, 1080);

QImage scene(QSize size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(200, 40 + seed, 60));
    gradient.setColorAt(1, QColor(30, 160, 220 - seed));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 9));
    for (int i = 0; i < 30; ++i)
        painter.drawEllipse(QPoint((i * 97 + seed) % size.width(), i * 61 % size.height()), 150,
                            90);
    return image;
}

// Counts a widget's paint events: a timed run is known to have repainted the view.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The part of the picture that the view shows, as the window's backing store holds it now:
// what goes on screen.
QImage shownPicture(const PictureControl& view) {
    QWidget* window = view.window();
    auto* store = dynamic_cast<QImage*>(window->backingStore()->paintDevice());
    const QRect shown = view.pictureRect() & view.visibleRegion().boundingRect();
    if (!store || shown.isEmpty())
        return {};
    return store->copy(shown.translated(view.mapTo(window, QPoint(0, 0))))
        .convertToFormat(QImage::Format_RGB32);
}

// The mean difference per channel between the view's pixels and the picture scaled smoothly
// to the view: a few steps for the same picture, tens for another.
double meanDifference(const PictureControl& view, const QImage& picture) {
    const QImage shown = shownPicture(view);
    if (shown.isNull())
        return 255;
    const QRect visible = view.pictureRect() & view.visibleRegion().boundingRect();
    const QImage expected =
        picture.scaled(view.pictureRect().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .copy(visible.translated(-view.pictureRect().topLeft()))
            .convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
        }
    }
    return double(sum) / (3.0 * shown.width() * shown.height());
}

// The main window, shown, with its camera fed by hand and switched on.
struct CameraWindow {
    bench::BenchUi ui;
    TestFrameSource* source = nullptr;
    TMain1* main = nullptr;

    explicit CameraWindow(const QString& folder) {
        QDir().mkpath(folder);
        QDir::setCurrent(folder);
        createWindows(ui, {});
        main = Main1;
        auto fed = std::make_unique<TestFrameSource>();
        source = fed.get();
        main->CameraCmpnt1->setFeed(std::make_unique<FrameSourceFeed>(std::move(fed)));
        main->show();
        bench::waitForStartUp();
        main->CameraBtnClick();
    }
    ~CameraWindow() { destroyWindows(); }
};

} // namespace

QUILLANE_BENCH(camera) {
    CameraWindow window(ctx.scratch() + "/camera");
    TMain1& m = *window.main;
    const qsizetype frameBytes = qsizetype(kFrameSize.width()) * kFrameSize.height() * 4;
    const auto copy = bench::Context::oneCoreCopy(frameBytes);
    const double copyMs = bench::Context::medianMs(15, copy);
    ctx.value("memcpy of one 1920 x 1080 RGBA frame", copyMs, "ms");
    // The conversion runs on both cores; the goal stays one plain copy on one core, and this
    // figure shows what a copy gains from the second core here.
    ctx.value("memcpy of one 1920 x 1080 RGBA frame on both cores",
              bench::Context::twoCoreMemcpyMs(frameBytes), "ms");
    PaintCounter counter;
    m.Image1->installEventFilter(&counter);
    const QImage pictures[] = {scene(kFrameSize, 0), scene(kFrameSize, 40)};
    for (auto [name, format] : {std::pair{"NV12", QVideoFrameFormat::Format_NV12},
                                {"YUYV", QVideoFrameFormat::Format_YUYV},
                                {"I420", QVideoFrameFormat::Format_YUV420P}}) {
        const QVideoFrame frames[] = {encodeVideoFrame(pictures[0], format),
                                      encodeVideoFrame(pictures[1], format)};
        int i = 0;
        // Delivery: the queued hand-over runs the window's frame handler; then the view paints.
        // Each run is paired with a copy measured just before it, so that the ratio holds on
        // a machine whose speed drifts.
        std::vector<double> times;
        const int paintsBefore = counter.paints;
        const auto paired = bench::Context::pairedMs(31, copy, [&] {
            QElapsedTimer timer;
            timer.start();
            window.source->feed(frames[i++ % 2]);
            QCoreApplication::sendPostedEvents(window.source, QEvent::MetaCall);
            m.Image1->repaint();
            times.push_back(timer.nsecsElapsed() / 1e6);
        });
        const double frameMs = paired.ms;
        const int runs = int(times.size());
        const bool repainted = counter.paints - paintsBefore == runs;
        const double lastDifference = meanDifference(*m.Image1, pictures[(i - 1) % 2]);
        const double otherDifference = meanDifference(*m.Image1, pictures[i % 2]);
        QImage target;
        const double convertMs =
            ctx.medianMs(15, [&] { convertFrameInto(frames[i++ % 2], target); });
        ctx.ratio(QStringLiteral("camera frame %1, conversion alone").arg(name), convertMs, copyMs);
        ctx.ratio(QStringLiteral("camera frame %1, delivered to repainted").arg(name), frameMs,
                  copyMs);
        // On a busy machine the second core's half of the conversion waits for a time slice;
        // the fastest run shows the work itself.
        const double fastestMs = *std::min_element(times.begin() + 1, times.end()); // no warm-up
        ctx.ratio(QStringLiteral("camera frame %1, delivered to repainted, fastest run").arg(name),
                  fastestMs, copyMs);
        ctx.goal(QStringLiteral("camera frame %1 repainted and shown").arg(name),
                 repainted && lastDifference < 4 && otherDifference > 3 * lastDifference,
                 QStringLiteral("%1 repaints in %2 runs; the view differs from the last frame "
                                "by %3, from the one before by %4 per channel")
                     .arg(counter.paints - paintsBefore)
                     .arg(runs)
                     .arg(lastDifference, 0, 'f', 1)
                     .arg(otherDifference, 0, 'f', 1));
        ctx.value(QStringLiteral("camera frame %1, delivered to repainted, median of paired runs")
                      .arg(name),
                  paired.ratio, "x memcpy");
        ctx.goal(QStringLiteral("camera frame %1 within 5 x memcpy").arg(name),
                 paired.ratio <= 5 && m.Image1->Bitmap().size() == kFrameSize,
                 QStringLiteral("%1 x").arg(paired.ratio, 0, 'f', 2));
    }
    if (!window.ui.errors.isEmpty())
        ctx.goal("camera frames without errors", false, window.ui.errors.join("; "));
}

// A camera delivering 30 frames a second for ten seconds from a thread of its own, as a real
// one does: how many frames were shown or dropped, how long a frame waited before the window
// handled it, and resident memory at the start and the end.
QUILLANE_BENCH_ON_REQUEST(camera_stream) {
    CameraWindow window(ctx.scratch() + "/camera_stream");
    TMain1& m = *window.main;
    const QVideoFrame frames[] = {
        encodeVideoFrame(scene(kFrameSize, 0), QVideoFrameFormat::Format_NV12),
        encodeVideoFrame(scene(kFrameSize, 40), QVideoFrameFormat::Format_NV12)};
    QElapsedTimer clock;
    std::vector<double> waits;
    int shown = 0;
    QObject::connect(window.source, &FrameSource::frameArrived, &m, [&](const QVideoFrame& frame) {
        waits.push_back((clock.nsecsElapsed() / 1000 - frame.startTime()) / 1e3);
    });
    QObject::connect(m.CameraCmpnt1, &CameraComponent::SampleBufferReady, &m, [&] { ++shown; });
    PaintCounter counter;
    m.Image1->installEventFilter(&counter);
    std::atomic<bool> running{true};
    std::atomic<int> fed{0};
    double startMb = 0, peakMb = 0;
    clock.start();
    std::thread camera([&] {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        for (int i = 0; running && i < 300; ++i) {
            std::this_thread::sleep_until(start + microseconds(i * 1000000 / 30));
            QVideoFrame frame = frames[i % 2];
            frame.setStartTime(clock.nsecsElapsed() / 1000);
            window.source->feed(frame);
            ++fed;
        }
    });
    // The window's event loop runs as in the program, repainting as frames replace the picture.
    while (fed < 300 && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double mb = bench::residentMegabytes();
        if (fed >= 30 && startMb == 0)
            startMb = mb; // after the first second: buffers and caches in place
        peakMb = std::max(peakMb, mb);
    }
    running = false;
    camera.join();
    QCoreApplication::processEvents();
    const double endMb = bench::residentMegabytes();
    const int dropped = window.source->droppedFrames();
    ctx.value("camera stream frames fed", fed, "frames");
    ctx.value("camera stream frames shown", shown, "frames");
    ctx.value("camera stream frames dropped", dropped, "frames");
    ctx.value("camera stream repaints of the view", counter.paints, "repaints");
    ctx.value("camera stream median wait before handling", bench::median(waits), "ms");
    ctx.value("camera stream longest wait before handling",
              *std::max_element(waits.begin(), waits.end()), "ms");
    ctx.value("camera stream resident memory after 1 s", startMb, "MB");
    ctx.value("camera stream resident memory at the end", endMb, "MB");
    ctx.value("camera stream resident memory peak", peakMb, "MB");
    ctx.goal("camera stream without a queue", shown + dropped == fed,
             QStringLiteral("%1 shown + %2 dropped of %3").arg(shown).arg(dropped).arg(fed));
    ctx.goal("camera stream memory flat", peakMb - startMb < 40,
             QStringLiteral("%1 MB growth").arg(peakMb - startMb, 0, 'f', 1));
}
