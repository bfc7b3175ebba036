#include "editing/DisplayEffects.h"
#include "platform/pixels/Filters.h"
#include "platform/pixels/ToneEffects.h"

namespace quillane {

namespace {

QImage throughFilter(const char* name, const char* parameter, float value, const QImage& picture,
                     QImage& buffer) {
    auto filter = TFilter::create(QLatin1String(name));
    filter->setValue(QLatin1String(parameter), value);
    filter->setInput(picture);
    filter->outputInto(buffer);
    return buffer;
}

} // namespace

// Each effect keeps its last result's buffer: the view drops its copy before asking again,
// so the buffer is reused instead of allocating a whole picture at every change.

QImage ContrastEffect::apply(const QImage& picture) const {
    auto filter = TFilter::create(QStringLiteral("Contrast"));
    filter->setValue(QStringLiteral("Brightness"), Brightness);
    filter->setValue(QStringLiteral("Contrast"), Contrast);
    filter->setInput(picture);
    filter->outputInto(m_buffer);
    return m_buffer;
}

QImage HueAdjustEffect::apply(const QImage& picture) const {
    if (Hue == 0)
        return picture; // a turn by nothing: spare the pass
    return throughFilter("HueAdjust", "Hue", Hue, picture, m_buffer);
}

QImage BlurEffect::apply(const QImage& picture) const {
    return throughFilter("BoxBlur", "BlurAmount", Softness, picture, m_buffer);
}

QImage MonochromeEffect::apply(const QImage& picture) const {
    monochromeInto(picture, m_buffer);
    return m_buffer;
}

QImage InvertEffect::apply(const QImage& picture) const {
    invertInto(picture, m_buffer);
    return m_buffer;
}

} // namespace quillane
