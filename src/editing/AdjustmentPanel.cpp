/*
 * Builds the side panel's sliders, captions and command buttons at fixed places, and ties each
 * slider to its handlers. connectSlider sends ordinary changes through the error guard, but while
 * reset() runs, a change that throws a std::exception only sets m_resetFailed, which reset() reads
 * after each setValue to stop early. slider() maps each adjustment kind to its widget.
 */
#include "editing/AdjustmentPanel.h"

#include "platform/core/Guard.h"

namespace quillane {

QPushButton* makeCommandButton(const QString& name, const QString& text, QRect geometry,
                               QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setFocusPolicy(Qt::StrongFocus); // a click takes the focus, committing a slider
    return button;
}

void chainTabOrder(const QList<QWidget*>& widgets) {
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

AdjustmentPanel::AdjustmentPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ToolBar1"));
    // Templated lambda defaulting to FloatSlider, so plain calls make float sliders and the hue
    // call names HueSlider explicitly; each slider is 110 by 19 pixels at x 6.
    auto slider = [this]<class Slider = FloatSlider>(const char* name, float min, float max,
                                                     float value, int y) {
        auto* s = new Slider(min, max, value, this);
        s->setObjectName(QLatin1String(name));
        s->setGeometry(6, y, 110, 19);
        return s;
    };
    auto label = [this](const char* name, const char* text, int x, int y) {
        auto* l = new QLabel(QLatin1String(text), this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, 110, 19);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    TrackBar1 = slider("TrackBar1", 0, 2, 1, 10);
    Label1 = label("Label1", "Contrast", 4, 26);
    TrackBar2 = slider("TrackBar2", -1, 1, 0, 48);
    Label2 = label("Label2", "Brightness", 8, 62);
    HueTrackBar1 = slider.operator()<HueSlider>("HueTrackBar1", -1, 1, 0, 88);
    Label3 = label("Label3", "Hue", 6, 102);
    TrackBar3 = slider("TrackBar3", 0.01f, 10, 1, 124);
    Label4 = label("Label4", "Blur", 8, 140);
    // The rotation slider runs from 0 to 360 and starts at 1.
    TrackBar4 = slider("TrackBar4", 0, 360, 1, 164);
    Label5 = label("Label5", "Rotate", 6, 178);
    // A screen reader names each slider by its caption.
    Label1->setBuddy(TrackBar1);
    Label2->setBuddy(TrackBar2);
    Label3->setBuddy(HueTrackBar1);
    Label4->setBuddy(TrackBar3);
    Label5->setBuddy(TrackBar4);
    auto button = [this](const char* name, const char* text, int y) {
        return makeCommandButton(QLatin1String(name), QLatin1String(text), QRect(20, y, 80, 22),
                                 this);
    };
    CropBtn = button("CropBtn", "Crop", 204);
    FlipBtn = button("FlipBtn", "Flip", 230);
    InvertBtn = button("InvertBtn", "Invert", 256);
    MonoBtn = button("MonoBtn", "Mono", 282);
    // Tab order is not the layout's top-to-bottom order: after Invert comes Crop, then the
    // rotation slider, then Mono.
    chainTabOrder({TrackBar1, TrackBar2, HueTrackBar1, TrackBar3, FlipBtn, InvertBtn, CropBtn,
                   TrackBar4, MonoBtn});
}

void AdjustmentPanel::connectSlider(FloatSlider* slider, std::function<void()> change,
                                    std::function<void()> exit, Ui& ui) {
    // The Ui is captured by reference, so it must outlive the panel; the connection ends with the
    // panel, its context object.
    connect(slider, &FloatSlider::valueChanged, this, [this, change, &ui] {
        if (!m_resetting)
            return runGuarded(ui, window(), change);
        // Only failures derived from std::exception are absorbed during a reset; reset() reads the
        // flag right after the setValue that caused this change returns.
        try {
            change();
        } catch (const std::exception&) {
            m_resetFailed = true;
        }
    });
    connect(slider, &FloatSlider::exited, this,
            [this, exit, &ui] { runGuarded(ui, window(), exit); });
}

void AdjustmentPanel::reset(std::span<const std::pair<SliderKind, float>> values) {
    m_resetting = true;
    // Cleared first so that a failure in an earlier reset does not stop this one; a failing slider
    // ends the loop, leaving the later sliders at their old values.
    m_resetFailed = false;
    for (const auto& [kind, value] : values) {
        slider(kind)->setValue(value);
        if (m_resetFailed)
            break;
    }
    m_resetting = false;
}

FloatSlider* AdjustmentPanel::slider(SliderKind kind) const {
    switch (kind) {
    case SliderKind::Contrast:
        return TrackBar1;
    case SliderKind::Brightness:
        return TrackBar2;
    case SliderKind::Hue:
        return HueTrackBar1;
    case SliderKind::Blur:
        return TrackBar3;
    case SliderKind::Rotation:
        // Rotation goes on to the return after the switch, which also answers any value outside
        // the enum's five kinds.
        break;
    }
    return TrackBar4;
}

} // namespace quillane
