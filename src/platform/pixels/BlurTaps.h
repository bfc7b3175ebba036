#pragma once

#include <QImage>
#include <vector>

namespace quillane {

// The blur works in whole numbers, so that every processor gives the same pixels to the bit:
// a channel's byte is held as a 16-bit word, the byte times 128, and each tap adds
// (word * weight + 16384) >> 15, its product rounded to the nearest 1/128 of a level (what a
// rounding 16-bit multiply instruction computes). Weights are in 1/32768ths and those of the
// whole cross add up to exactly 32768, so a flat area stays flat; a sum starts at half a level
// and its byte is sum >> 7. No sum can pass 255 * 128 + 64 + (number of taps) / 2, which fits.
constexpr int BlurWordShift = 7;
constexpr int BlurWeightOne = 32768;

// One weighted sample at a whole-pixel offset along a row or a column of the blur's cross.
struct Tap {
    int offset;
    int weight; // 1 .. 32767
};

// (word * weight + 16384) >> 15, in the form in which compilers recognise the instruction.
inline int blurTerm(int word, int weight) {
    return (((word * weight) >> 14) + 1) >> 1;
}

// The largest distance of a tap from the pixel.
int reach(const std::vector<Tap>& taps);

// Converts one row to words with `margin` copies of its edge pixels on either side, so that
// samples beyond the edge read the nearest edge pixel. `padded` has room for BlurRowSlack
// words more, which are set to zero, so that a vector may read past the row's end.
constexpr int BlurRowSlack = 64;
void padRow(const uchar* row, int width, int margin, qint16* padded);

// The cross (the row taps on each row, the column taps on each column, summed) into target's
// pixels, on processors with 512-bit vectors of words. False, with nothing written, on the
// others.
bool wideBoxBlur(const QImage& input, const std::vector<Tap>& rowTaps,
                 const std::vector<Tap>& columnTaps, uchar* targetBits, qsizetype targetStride);

} // namespace quillane
