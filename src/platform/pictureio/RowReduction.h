#pragma once

#include <QImage>
#include <QRgb>
#include <cstdint>
#include <vector>

namespace quillane {

// A picture reduced by a whole factor as its rows come, top to bottom: each pixel of the
// result is the rounded mean of the factor x factor pixels it stands for (fewer at the right
// and bottom edges). Premultiplied pixels stay premultiplied, a mean never making a colour
// exceed its alpha. Nothing of the whole picture is kept but the sums of one row of blocks.
class RowReduction {
public:
    // The result's size for `full` reduced by `factor` (at least 1): every edge pixel kept.
    static QSize reducedSize(QSize full, int factor);

    // `factor` from 1 to kLargestFactor; `target` must be premultiplied ARGB32 of
    // reducedSize(full, factor).
    RowReduction(QSize full, int factor, QImage& target);

    // The largest factor whose sums stay within their 32-bit lanes.
    static constexpr int kLargestFactor = 4096;

    // Row `y` of the whole picture, `full.width()` premultiplied pixels; rows come in order.
    void addRow(int y, const QRgb* row);

private:
    void writeBlockRow(int blockRow, int rowsInBlock);

    QSize m_full;
    int m_factor;
    QImage& m_target;
    // Per block of the current row of blocks: red and blue, then alpha and green, each in a
    // 32-bit lane of a 64-bit sum, so that one addition adds two channels.
    std::vector<std::uint64_t> m_sums;
};

} // namespace quillane
