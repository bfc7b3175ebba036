#pragma once

#include <QSlider>

namespace quillane {

// A horizontal slider over a float range that takes any value in it, not only a coarse step.
// Dragging moves in fine steps; a value set by the program is kept exactly. valueChanged runs
// for every change (while dragging too) and never when set to the value it already has;
// exited runs when the input focus moves to another control, not when the window is merely
// deactivated or a pop-up opens.
class FloatSlider : public QSlider {
    Q_OBJECT
public:
    FloatSlider(float minimum, float maximum, float value, QWidget* parent = nullptr);

    float value() const { return m_value; }
    void setValue(float value);
    float minimum() const { return m_minimum; }
    float maximum() const { return m_maximum; }

signals:
    void valueChanged(float value);
    void exited();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    static constexpr int kSteps = 100000;
    int toPosition(float value) const;
    void onPositionChanged(int position);

    float m_minimum;
    float m_maximum;
    float m_value;
    bool m_settingPosition = false;
};

} // namespace quillane
