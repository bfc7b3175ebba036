/*
 * Keeps a fixed table of filter kinds, each pairing its published description with the routine
 * that produces its output, and lets TFilter objects point into that table while holding their own
 * parameter values and input picture. Lookups by filter, parameter or picture name ignore letter
 * case and throw FacilityError when nothing matches; the output is recomputed from the input on
 * every request.
 */
#include "platform/pixels/Filters.h"

#include "platform/core/FacilityError.h"
#include "platform/pixels/Adjustments.h"

#include <algorithm>
#include <cmath>

namespace quillane {

struct TFilter::Kind {
    TFilterRec rec;
    // Writes the result for the given parameter values (in the order of rec) into target.
    void (*apply)(const QImage& input, const QList<float>& values, QImage& target);
};

namespace {

const QList<TFilter::Kind>& kinds() {
    // Built once on first use and never changed, so the Kind and rec pointers a TFilter keeps stay
    // valid for the rest of the process.
    static const QList<TFilter::Kind> all = {
        {{QStringLiteral("Contrast"),
          {{QStringLiteral("Brightness"), 0.0f, -1.0f, 1.0f},
           {QStringLiteral("Contrast"), 1.5f, 0.0f, 2.0f}}},
         [](const QImage& input, const QList<float>& values, QImage& target) {
             // Values follow rec order, Brightness then Contrast, while contrastInto takes
             // contrast first.
             contrastInto(input, values[1], values[0], target);
         }},
        {{QStringLiteral("BoxBlur"), {{QStringLiteral("BlurAmount"), 1.0f, 0.01f, 10.0f}}},
         [](const QImage& input, const QList<float>& values, QImage& target) {
             boxBlurInto(input, values[0], target);
         }},
        {{QStringLiteral("HueAdjust"), {{QStringLiteral("Hue"), 0.0f, -1.0f, 1.0f}}},
         [](const QImage& input, const QList<float>& values, QImage& target) {
             hueAdjustInto(input, values[0], target);
         }},
    };
    return all;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList TFilter::names() {
    QStringList result;
    for (const Kind& kind : kinds())
        result << kind.rec.Name;
    return result;
}

std::unique_ptr<TFilter> TFilter::create(const QString& name) {
    for (const Kind& kind : kinds()) {
        // The first kind whose name matches wins; new is used because the constructor is private.
        if (sameName(kind.rec.Name, name))
            return std::unique_ptr<TFilter>(new TFilter(kind));
    }
    throw FacilityError(QStringLiteral("Filter \"%1\" not found.").arg(name));
}

// Every parameter starts at its default, in rec order, so m_values is indexed like rec.Values.
TFilter::TFilter(const Kind& kind) : m_kind(&kind), m_rec(&kind.rec) {
    for (const TFilterValueRec& value : kind.rec.Values)
        m_values << value.Default;
}

int TFilter::indexOf(const QString& name) const {
    for (int i = 0; i < m_rec->Values.size(); ++i) {
        if (sameName(m_rec->Values[i].Name, name))
            return i;
    }
    throw FacilityError(
        QStringLiteral("Filter \"%1\" has no parameter \"%2\".").arg(m_rec->Name, name));
}

void TFilter::setValue(const QString& name, float value) {
    const int index = indexOf(name);
    const TFilterValueRec& rec = m_rec->Values[index];
    // Out-of-range values are clamped: a BlurAmount of 20 becomes 10, and one of 0 becomes 0.01.
    m_values[index] = std::isnan(value) ? rec.Default : std::clamp(value, rec.Min, rec.Max);
}

float TFilter::value(const QString& name) const {
    return m_values[indexOf(name)];
}

QImage TFilter::output() const {
    QImage result;
    outputInto(result);
    return result;
}

void TFilter::outputInto(QImage& target) const {
    m_kind->apply(m_input, m_values, target);
}

void TFilter::setImage(const QString& name, const QImage& image) {
    // Only the input can be set; "Output" here throws like any unknown name.
    if (!sameName(name, QStringLiteral("Input")))
        throw FacilityError(
            QStringLiteral("Filter \"%1\" has no input picture \"%2\".").arg(m_rec->Name, name));
    m_input = image;
}

QImage TFilter::image(const QString& name) const {
    // The output is computed afresh on every call and is not kept.
    if (sameName(name, QStringLiteral("Output")))
        return output();
    if (sameName(name, QStringLiteral("Input")))
        return m_input;
    throw FacilityError(
        QStringLiteral("Filter \"%1\" has no picture \"%2\".").arg(m_rec->Name, name));
}

} // namespace quillane
