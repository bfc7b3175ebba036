// Slider steps on a picture larger than the view: the view gets a preview at once, the exact
// picture is made behind, only for the latest step, and every reader of the bitmap gets that
// exact picture. The worker is held up through the computation hook where a test needs a
// step to stay pending; nothing here depends on timing.
#include "ImageCompare.h"
#include "editing/Adjustment.h"
#include "editing/PictureControl.h"
#include "editing/SliderPipeline.h"
#include "platform/pixels/Downscale.h"
#include "platform/pixels/Rotation.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace quillane;
using namespace quillane::test;

namespace {

// Sharp marks on a gradient, so that a blur or a shifted rotation shows.
QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const bool mark = (x / 7 + y / 11) % 5 == 0;
            row[x] = mark ? qRgba(250, 240, 20, 255)
                          : qPremultiply(qRgba(x * 255 / width, y * 255 / height, 90, 200));
        }
    }
    return image;
}

Adjustment adjustment(const QString& kind, float value) {
    const SliderKind slider = kind == "Contrast"    ? SliderKind::Contrast
                              : kind == "HueAdjust" ? SliderKind::Hue
                              : kind == "BoxBlur"   ? SliderKind::Blur
                                                    : SliderKind::Rotation;
    return Adjustment::forSlider(slider, value);
}

QImage exact(const QString& kind, float value, const QImage& input) {
    QImage result;
    adjustment(kind, value).applyInto(input, result);
    return result;
}

// Counts full-resolution computations and can hold the first one up until released.
struct Computations {
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    bool holdFirst = false;
    bool firstHeld = false;
    bool released = false;

    std::function<void()> hook() {
        return [this] {
            std::unique_lock lock(mutex);
            const bool hold = holdFirst && started == 0;
            ++started;
            if (hold) {
                firstHeld = true;
                changed.notify_all();
                changed.wait(lock, [this] { return released; });
            }
        };
    }
    // The worker gets a step once the event loop runs.
    bool waitUntilFirstHeld() {
        return QTest::qWaitFor(
            [this] {
                std::lock_guard lock(mutex);
                return firstHeld;
            },
            20000);
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    int count() {
        std::lock_guard lock(mutex);
        return started;
    }
};

// Releases a held-up computation when a test ends early, before its pipeline (whose worker
// it holds) is destroyed: declared after the pipeline.
struct ReleaseAtEnd {
    Computations& computations;
    ~ReleaseAtEnd() { computations.release(); }
};

// A shown view of 200 x 150 and a picture of 1200 x 900: worth a preview in every mode.
struct View {
    QScrollArea scroll;
    PictureControl* control = new PictureControl;
    QImage input = picture(1200, 900);
    View() {
        control->setDesignSize(QSize(200, 150));
        scroll.setWidget(control);
        scroll.resize(204, 154);
        scroll.show();
        if (!QTest::qWaitForWindowExposed(&scroll))
            qFatal("view not shown");
        control->setBitmap(input);
        working = input;
    }
    // A step as the picture session makes it: the new working picture, shown by the control.
    PictureCopy working;
    void step(SliderPipeline& pipeline, const Adjustment& adjustment, const QImage& from) {
        working = pipeline.step(adjustment, from, working, control);
        control->showWorking(working);
    }
};

void addKinds() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<float>("value");
    QTest::newRow("contrast") << "Contrast" << 1.7f;
    QTest::newRow("hue") << "HueAdjust" << 0.6f;
    QTest::newRow("blur") << "BoxBlur" << 2.5f;
    QTest::newRow("rotation") << "rotation" << 33.f;
}

} // namespace

class SliderPipelineTest : public QObject {
    Q_OBJECT
private slots:
    // Older steps are held up or still queued when the reader comes: it gets the latest.
    void readerDuringPendingStepGetsTheLatestExactPicture_data() { addKinds(); }
    void readerDuringPendingStepGetsTheLatestExactPicture() {
        QFETCH(QString, kind);
        QFETCH(float, value);
        View view;
        Computations computations;
        computations.holdFirst = true;
        {
            SliderPipeline pipeline;
            pipeline.setComputationHook(computations.hook());
            const ReleaseAtEnd release{computations};
            view.step(pipeline, adjustment(kind, value / 3), view.input);
            QVERIFY(computations.waitUntilFirstHeld());
            view.step(pipeline, adjustment(kind, value / 2), view.input);
            view.step(pipeline, adjustment(kind, value), view.input);
            QVERIFY(view.control->hasPendingBitmap());
            QCOMPARE(view.control->pictureSize(), adjustment(kind, value).resultSize({1200, 900}));
            // The view shows the preview, at the view's resolution, without waiting.
            QVERIFY(view.control->displayImage().width() < 400);
            QVERIFY(view.control->hasPendingBitmap());

            QCOMPARE(maxChannelDifference(view.control->Bitmap(), exact(kind, value, view.input)),
                     0);
            QVERIFY(!view.control->hasPendingBitmap());
            computations.release();
        }                                  // the pipeline's worker is done once it is gone
        QCOMPARE(computations.count(), 2); // the held-up first and the latest, nothing between
    }

    // A drag of 30 steps whose first is held up: each step cancels the one before, so only
    // the held-up one (cancelled) and the last are ever started; a mirror holding the same
    // pending picture reads the same result.
    void dragCancelsOlderWork() {
        View view;
        PictureCopy mirror;
        Computations computations;
        computations.holdFirst = true;
        {
            SliderPipeline pipeline;
            pipeline.setComputationHook(computations.hook());
            const ReleaseAtEnd release{computations};
            for (int i = 1; i <= 30; ++i) {
                view.step(pipeline, Adjustment::rotation(float(i)), view.input);
                mirror = view.working;
                if (i == 1)
                    QVERIFY(computations.waitUntilFirstHeld());
            }
            computations.release();
            QCOMPARE(maxChannelDifference(mirror.Bitmap(), rotated(view.input, 30)), 0);
            QVERIFY(view.control->Bitmap() == mirror.Bitmap());
        }
        QCOMPARE(computations.count(), 2);
    }

    // A step left to the worker alone arrives in the control by itself.
    void finishedWorkSettlesWithoutAReader() {
        View view;
        SliderPipeline pipeline;
        view.step(pipeline, adjustment("HueAdjust", -0.4f), view.input);
        QVERIFY(view.control->hasPendingBitmap());
        QTRY_VERIFY_WITH_TIMEOUT(!view.control->hasPendingBitmap(), 20000);
        QCOMPARE(
            maxChannelDifference(view.control->Bitmap(), exact("HueAdjust", -0.4f, view.input)), 0);
    }

    // A picture written into the control while a step is pending (a camera frame, a received
    // picture) replaces it: the pending work is cancelled and never read.
    void newPictureSupersedesPendingStep() {
        View view;
        Computations computations;
        computations.holdFirst = true;
        const QImage frame = picture(320, 240).mirrored(true, false);
        {
            SliderPipeline pipeline;
            pipeline.setComputationHook(computations.hook());
            const ReleaseAtEnd release{computations};
            view.step(pipeline, adjustment("Contrast", 0.4f), view.input);
            QVERIFY(computations.waitUntilFirstHeld());
            view.control->setBitmap(frame);
            QVERIFY(!view.control->hasPendingBitmap());
            QVERIFY(view.control->Bitmap() == frame);
            QCOMPARE(view.control->displayImage(), frame); // no preview of the old step left
            computations.release();
        }
        QCOMPARE(computations.count(), 1);
        QVERIFY(view.control->Bitmap() == frame);
    }

    // Unscaled, the preview is the visible part of the result, pixel for pixel.
    void unscaledPreviewIsTheVisiblePartExactly_data() { addKinds(); }
    void unscaledPreviewIsTheVisiblePartExactly() {
        QFETCH(QString, kind);
        QFETCH(float, value);
        View view;
        view.control->setWrapMode(PictureControl::WrapMode::Original);
        QCoreApplication::processEvents();
        view.scroll.horizontalScrollBar()->setValue(500);
        view.scroll.verticalScrollBar()->setValue(300);
        Computations computations;
        computations.holdFirst = true;
        SliderPipeline pipeline;
        pipeline.setComputationHook(computations.hook());
        const ReleaseAtEnd release{computations};
        view.step(pipeline, adjustment(kind, value), view.input);
        QVERIFY(computations.waitUntilFirstHeld());
        const QRect visible = view.control->visibleRegion().boundingRect();
        QVERIFY(visible.width() < 300 && visible.x() >= 400);
        const QImage shown = view.control->displayImage();
        QCOMPARE(shown.size(), visible.size());
        QCOMPARE(maxChannelDifference(shown, exact(kind, value, view.input).copy(visible)), 0);
        computations.release();
        QCOMPARE(maxChannelDifference(view.control->Bitmap(), exact(kind, value, view.input)), 0);
    }

    // Scaled, the preview is the step on a reduced copy with its reach reduced alike: it
    // looks like the exact result reduced, also for a wide blur.
    void reducedPreviewLooksLikeTheResult_data() { addKinds(); }
    void reducedPreviewLooksLikeTheResult() {
        QFETCH(QString, kind);
        QFETCH(float, value);
        View view;
        SliderPipeline pipeline;
        view.step(pipeline, adjustment(kind, value * 2), view.input);
        const QImage shown = view.control->displayImage();
        const QSize onScreen = view.control->pictureRect().size();
        QVERIFY(std::abs(shown.width() - onScreen.width()) <= 2 * onScreen.width() / 10 + 1);
        QImage reference;
        downscaledInto(view.control->Bitmap(), shown.size(), reference);
        double total = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                total += std::abs(qGray(shown.pixel(x, y)) - qGray(reference.pixel(x, y)));
        QVERIFY2(total / (shown.width() * shown.height()) < 12,
                 qPrintable(QString::number(total / (shown.width() * shown.height()))));
    }

    // Shown at about its own resolution, a step is made exactly at once.
    void smallPictureIsMadeAtOnce() {
        View view;
        const QImage small = view.input.copy(0, 0, 180, 130);
        SliderPipeline pipeline;
        view.step(pipeline, adjustment("BoxBlur", 3), small);
        QVERIFY(!view.control->hasPendingBitmap());
        QCOMPARE(maxChannelDifference(view.control->Bitmap(), exact("BoxBlur", 3, small)), 0);
    }
};

QTEST_MAIN(SliderPipelineTest)
#include "tst_sliderpipeline.moc"
