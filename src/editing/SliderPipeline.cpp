#include "editing/SliderPipeline.h"

#include "platform/pixels/Downscale.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quillane {

SliderPipeline::SliderPipeline() : m_hook(std::make_shared<const Hook>()) {}

void SliderPipeline::setComputationHook(std::function<void()> hook) {
    m_hook = std::make_shared<const Hook>(std::move(hook));
}

PictureCopy SliderPipeline::step(const Adjustment& adjustment, const QImage& input,
                                 const PictureCopy& previous, const WorkingView* view) {
    // The older step's full picture will not be wanted: its work would only slow this
    // step's preview down.
    previous.pauseWork();
    const QSize size = adjustment.resultSize(input.size());
    const auto area = view ? view->previewArea(size) : std::nullopt;
    auto computeFull = [adjustment, input, hook = m_hook] {
        if (*hook)
            (*hook)();
        QImage result;
        adjustment.applyInto(input, result);
        return result;
    };
    if (!area)
        return computeFull();
    // A new buffer for every preview: the one the view shows now may still be drawn.
    QImage preview;
    if (area->region.size() == size) {
        // The whole picture, reduced. A rotation's result size follows its angle: a reduced
        // copy with some room to spare serves a whole drag.
        const double scale = std::max(double(area->pixels.width()) / size.width(),
                                      double(area->pixels.height()) / size.height());
        adjustment.reducedInto(reducedCopy(input, scale, adjustment.resizes()), input.size(),
                               preview);
    } else {
        adjustment.regionInto(input, area->region, preview);
    }
    auto pending = std::make_shared<PendingPicture>(size, std::move(computeFull));
    // Only if it is still wanted by then: a newer step or picture lets go of it.
    QTimer::singleShot(0, this, [this, wanted = std::weak_ptr<PendingPicture>(pending)] {
        if (auto picture = wanted.lock())
            m_worker.submit(std::move(picture));
    });
    return PictureCopy(std::move(pending), preview, area->region, previous.settled());
}

const QImage& SliderPipeline::reducedCopy(const QImage& input, double scale, bool headroom) {
    const bool fits = m_reducedKey == input.cacheKey() && !m_reduced.isNull() &&
                      m_reducedScale >= scale * 0.999 && m_reducedScale <= scale * 1.5;
    if (!fits) {
        m_reducedScale = std::min(1.0, scale * (headroom ? 1.2 : 1.0));
        const QSize reduced(std::max(1, int(std::lround(input.width() * m_reducedScale))),
                            std::max(1, int(std::lround(input.height() * m_reducedScale))));
        downscaledInto(input, reduced, m_reduced);
        m_reducedKey = input.cacheKey();
    }
    return m_reduced;
}

} // namespace quillane
