#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <memory>

namespace quillane {

// One float parameter of a filter, as the filter publishes it.
struct TFilterValueRec {
    QString Name;
    float Default;
    float Min;
    float Max;
};

// A filter's description: its name and its float parameters in their fixed order.
struct TFilterRec {
    QString Name;
    QList<TFilterValueRec> Values;
};

// A picture filter created by name: "Contrast" (Brightness, Contrast), "BoxBlur"
// (BlurAmount) and "HueAdjust" (Hue). Besides its float parameters every filter has the
// picture parameters "Input" and "Output"; the output has the input's size. Filter and
// parameter names are matched without regard to letter case.
class TFilter {
public:
    // The names of all filters, in a fixed order.
    static QStringList names();
    // A new filter with its parameters at their defaults; FacilityError for an unknown name.
    static std::unique_ptr<TFilter> create(const QString& name);

    const TFilterRec& rec() const { return *m_rec; }

    // Sets a float parameter, brought into its range (NaN gives the default); FacilityError
    // for an unknown parameter.
    void setValue(const QString& name, float value);
    float value(const QString& name) const;

    void setInput(const QImage& input) { m_input = input; }
    const QImage& input() const { return m_input; }

    // The result, computed from the input at every call (empty for an empty input).
    QImage output() const;
    // The result written into target, reusing its buffer when no other QImage shares it and
    // it already has the input's size and premultiplied ARGB32 format (see ImageBufferPool).
    void outputInto(QImage& target) const;

    // The picture parameters by name: "Input" can be set and read, "Output" read.
    // FacilityError for any other name.
    void setImage(const QString& name, const QImage& image);
    QImage image(const QString& name) const;

    struct Kind;

private:
    explicit TFilter(const Kind& kind);
    int indexOf(const QString& name) const;

    const Kind* m_kind;
    const TFilterRec* m_rec;
    QList<float> m_values;
    QImage m_input;
};

} // namespace quillane
