#pragma once

#include "editing/Adjustment.h"
#include "editing/FloatSlider.h"
#include "editing/HueSlider.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <span>
#include <utility>

namespace quillane {

class Ui;

// The side panel of the main window: the five adjustment sliders with their captions and the
// four one-shot commands, laid out as designed. A click on any of its buttons takes the focus,
// so a slider that had it commits before the command runs.
class AdjustmentPanel : public QWidget {
    Q_OBJECT
public:
    explicit AdjustmentPanel(QWidget* parent);

    FloatSlider* slider(SliderKind kind) const;
    // Runs `change` at every change of the slider's value and `exit` when it loses the focus,
    // each in the error guard; while reset() runs, a failing change ends the reset silently.
    void connectSlider(FloatSlider* slider, std::function<void()> change,
                       std::function<void()> exit, Ui& ui);
    // Sets the sliders in turn; each setting that changes a value runs that slider's change.
    void reset(std::span<const std::pair<SliderKind, float>> values);

    FloatSlider* TrackBar1; // contrast
    FloatSlider* TrackBar2; // brightness
    HueSlider* HueTrackBar1;
    FloatSlider* TrackBar3; // blur
    FloatSlider* TrackBar4; // rotation
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QPushButton* CropBtn;
    QPushButton* FlipBtn;
    QPushButton* InvertBtn;
    QPushButton* MonoBtn;

private:
    bool m_resetting = false;
    bool m_resetFailed = false;
};

// A command button as the main window has them: placed by hand, taking the focus when clicked.
QPushButton* makeCommandButton(const QString& name, const QString& text, QRect geometry,
                               QWidget* parent);
// Orders Tab through `widgets` as listed.
void chainTabOrder(const QList<QWidget*>& widgets);

} // namespace quillane
