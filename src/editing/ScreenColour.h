#pragma once

#include "editing/SrgbRowTransform.h"

#include <QColorSpace>
#include <QImage>
#include <memory>

namespace quillane {

// What the screen is given for a picture. A picture keeps its file's pixel values in the
// file's colour space (a Display P3 or Adobe RGB photo is not turned into sRGB when read), so
// what is shown is converted for the screen, taken as sRGB. Holders convert once per change
// of what they show and keep the result, so that painting never converts; the buffer of the
// last result is reused for the next picture of its size (a fresh picture-sized allocation
// costs more than the conversion itself).
class ScreenColour {
public:
    // `picture` as the screen must get it: the picture itself when its values are sRGB already
    // (untagged or sRGB), else a copy converted to sRGB.
    QImage forScreen(const QImage& picture);

    // How many pictures were converted (for tests and the benchmark).
    int conversions() const { return m_conversions; }

private:
    QImage m_buffer;
    QColorSpace m_space;                      // the space m_rows converts from
    std::shared_ptr<SrgbRowTransform> m_rows; // null: Qt's transform does it
    int m_conversions = 0;
};

} // namespace quillane
