#pragma once

#include <QImage>

namespace quillane {

// The five adjustment sliders, by what they change.
enum class SliderKind { Contrast, Brightness, Hue, Blur, Rotation };

// What one slider step does to its input picture, as a value that can be handed to another
// thread: contrast and brightness, hue, blur or a rotation. Besides the exact result it can
// give the two cheap stand-ins that the view shows while the exact result is being made.
// Every result keeps its input's colour space: the pixels are the file's values, adjusted.
class Adjustment {
public:
    // The step of a slider at `value`. Contrast leaves the brightness at 0; brightness comes
    // with a contrast of 1.5 (the default the contrast filter has).
    static Adjustment forSlider(SliderKind kind, float value);
    static Adjustment contrast(float contrast, float brightness);
    static Adjustment rotation(float degrees);

    QSize resultSize(QSize input) const;
    // Whether the result's size depends on the parameters (a rotation's does).
    bool resizes() const { return m_kind == Kind::Rotation; }

    // The exact result, as the filter or the rotation gives it.
    void applyInto(const QImage& input, QImage& target) const;

    // The adjustment of `copy`, a smaller copy of a whole input of size `original`, with its
    // reach measured on the copy: a blur step of so many picture pixels becomes the same part
    // of the copy. The result stands for the whole result, reduced.
    void reducedInto(const QImage& copy, QSize original, QImage& target) const;

    // The part `region` of the exact result (in its coordinates), computed from the input
    // around that part only.
    void regionInto(const QImage& input, QRect region, QImage& target) const;

private:
    enum class Kind { Contrast, HueAdjust, BoxBlur, Rotation };
    Adjustment(Kind kind, float first, float second)
        : m_kind(kind), m_first(first), m_second(second) {}

    Kind m_kind;
    float m_first;  // contrast, hue, blur amount or degrees
    float m_second; // brightness
};

} // namespace quillane
