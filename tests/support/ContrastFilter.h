#pragma once

#include "platform/pixels/Filters.h"

#include <QImage>

namespace quillane::test {

// What one contrast-slider step must produce: the "Contrast" filter with brightness 0.
inline QImage contrast(const QImage& input, float k) {
    auto filter = TFilter::create("Contrast");
    filter->setValue("Contrast", k);
    filter->setValue("Brightness", 0);
    filter->setInput(input);
    return filter->output();
}

} // namespace quillane::test
