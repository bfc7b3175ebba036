#pragma once

#include <QImage>
#include <vector>

namespace quillane {

// One weighted sample at a whole-pixel offset along a row or a column of the blur's cross.
struct Tap {
    int offset;
    float weight;
};

// The largest distance of a tap from the pixel.
int reach(const std::vector<Tap>& taps);

// Converts one row to floats with `margin` copies of its edge pixels on either side, so that
// samples beyond the edge read the nearest edge pixel.
void padRow(const uchar* row, int width, int margin, float* padded);

// The cross (the row taps on each row, the column taps on each column, summed) into target's
// pixels, on processors with 512-bit vectors. False, with nothing written, on the others.
bool wideBoxBlur(const QImage& input, const std::vector<Tap>& rowTaps,
                 const std::vector<Tap>& columnTaps, uchar* targetBits, qsizetype targetStride);

} // namespace quillane
