#pragma once

#include "editing/FloatSlider.h"

namespace quillane {

// The hue slider: its track shows the colour that pure red turns into at each position.
class HueSlider : public FloatSlider {
    Q_OBJECT
public:
    using FloatSlider::FloatSlider;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quillane
