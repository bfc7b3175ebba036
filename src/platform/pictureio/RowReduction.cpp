/*
 * Shrinks a picture by a whole factor one row at a time. addRow adds each row's pixels into
 * per-block channel sums, two channels to a 64-bit word. When a block row's last row arrives,
 * writeBlockRow divides those sums into the target's pixels and clears them for the next block
 * row. Rows must come in order from 0.
 */
#include "platform/pictureio/RowReduction.h"

#include <algorithm>

namespace quillane {

namespace {

// Two 8-bit channels 16 bits apart (as in 0x00ff00ff) moved into the two 32-bit lanes.
inline std::uint64_t spread(std::uint32_t pair) {
    // Byte 0 stays in bits 0..7 and byte 2 moves to bits 32..39, so each lane can sum up to 4096 x
    // 4096 bytes of 255 without carrying into the other.
    return (pair & 0xffu) | (std::uint64_t(pair & 0xff0000u) << 16);
}

inline std::uint32_t mean(std::uint64_t sums, int shift, std::uint32_t count) {
    // Rounded to the nearest whole: a sum of 10 over 4 pixels gives (10 + 2) / 4 = 3.
    return std::uint32_t((((sums >> shift) & 0xffffffffu) + count / 2) / count);
}

} // namespace

QSize RowReduction::reducedSize(QSize full, int factor) {
    return QSize((full.width() + factor - 1) / factor, (full.height() + factor - 1) / factor);
}

RowReduction::RowReduction(QSize full, int factor, QImage& target)
    : m_full(full), m_factor(factor), m_target(target),
      m_sums(std::size_t(reducedSize(full, factor).width()) * 2, 0) {}

void RowReduction::addRow(int y, const QRgb* row) {
    const int width = m_full.width();
    std::uint64_t* sums = m_sums.data();
    for (int x = 0; x < width; x += m_factor, sums += 2) {
        std::uint64_t redBlue = 0;
        std::uint64_t alphaGreen = 0;
        const int end = std::min(x + m_factor, width);
        for (int i = x; i < end; ++i) {
            const std::uint32_t pixel = row[i];
            redBlue += spread(pixel & 0x00ff00ffu);
            alphaGreen += spread((pixel >> 8) & 0x00ff00ffu);
        }
        sums[0] += redBlue;
        sums[1] += alphaGreen;
    }
    // With factor 2 and height 5, rows 1, 3 and 4 each close a block row; row 4 writes block row 2
    // from its single row.
    const bool lastOfBlock = (y + 1) % m_factor == 0 || y + 1 == m_full.height();
    if (lastOfBlock)
        writeBlockRow(y / m_factor, y % m_factor + 1);
}

void RowReduction::writeBlockRow(int blockRow, int rowsInBlock) {
    auto* out = reinterpret_cast<QRgb*>(m_target.scanLine(blockRow));
    const int blocks = m_target.width();
    for (int b = 0; b < blocks; ++b) {
        const int columns = std::min(m_factor, m_full.width() - b * m_factor);
        const auto count = std::uint32_t(columns * rowsInBlock);
        const std::uint64_t redBlue = m_sums[2 * std::size_t(b)];
        const std::uint64_t alphaGreen = m_sums[2 * std::size_t(b) + 1];
        out[b] = mean(alphaGreen, 32, count) << 24 | mean(redBlue, 32, count) << 16 |
                 mean(alphaGreen, 0, count) << 8 | mean(redBlue, 0, count);
    }
    std::fill(m_sums.begin(), m_sums.end(), 0);
}

} // namespace quillane
