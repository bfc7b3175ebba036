#pragma once

#include "editing/Adjustment.h"
#include "editing/FullResolutionWorker.h"
#include "editing/PictureCopy.h"
#include "editing/WorkingView.h"

#include <QImage>
#include <QObject>
#include <functional>
#include <memory>

namespace quillane {

// Slider steps that the view follows at once however large the picture: a step adjusts a
// copy of its input at the resolution the view shows and makes that the preview of a pending
// picture; the exact, full-resolution result is made on the worker threads, for the latest
// step only (a new step cancels the unfinished one). Anyone reading the result's bitmap waits
// for it (see PictureCopy). Without a view, or when the view shows the picture at about its
// own resolution, the step is made exactly, at once.
//
// The full-resolution work starts once the interface thread is idle, after the view has
// drawn the step: while steps follow each other without a pause (the interface thread
// busy), none starts at all, and the cores are left to the steps the user sees.
class SliderPipeline : public QObject {
    Q_OBJECT
public:
    SliderPipeline();

    // The adjustment of `input` (not empty) as `view` would show it; `previous` is the working
    // picture it replaces, whose unfinished work it lets stop, and which stays when making
    // the new one fails.
    PictureCopy step(const Adjustment& adjustment, const QImage& input, const PictureCopy& previous,
                     const WorkingView* view);

    // Runs at the start of every full-resolution computation, on the thread that makes it
    // (so tests can count computations, or hold one up).
    void setComputationHook(std::function<void()> hook);

private:
    const QImage& reducedCopy(const QImage& input, double scale, bool headroom);

    using Hook = std::function<void()>;
    std::shared_ptr<const Hook> m_hook;
    QImage m_reduced;              // the latest input reduced for previews
    qint64 m_reducedKey = 0;       // which input it was made from
    double m_reducedScale = 0;     // and at which scale
    FullResolutionWorker m_worker; // last: stopped before the rest goes
};

} // namespace quillane
