#pragma once

#include <QImage>
#include <QList>
#include <atomic>

namespace quillane {

// Reduced copies of a picture, each half the size of the one before (a 2 x 2 mean), down to
// about a screen's size. A view that shows the picture smaller than it is draws from the level
// just above the size on screen: a smooth scale by less than two has no aliasing, and it reads
// only as many pixels as the screen shows, however large the picture. Together the levels
// take a third of the picture's own memory.
class PicturePyramid {
public:
    PicturePyramid() = default;
    // Builds the levels of `picture` (32-bit, as the view draws); stops early, leaving the
    // pyramid empty, once `cancelled` is set.
    static PicturePyramid build(const QImage& picture,
                                const std::atomic<bool>* cancelled = nullptr);

    bool isEmpty() const { return m_levels.isEmpty(); }
    // Level 0 is the picture itself; level k is about 1/2^k of its width and height.
    int levelCount() const { return int(m_levels.size()); }
    const QImage& level(int index) const { return m_levels.at(index); }
    // The level to draw from when the picture is shown at `scale` (screen pixels per picture
    // pixel): the smallest one that still has at least as many pixels as the screen shows.
    int levelFor(double scale) const;
    // Bytes held by the reduced levels (the picture itself is not counted: it is shared).
    qint64 reducedBytes() const;

    // The smallest level kept: about this many pixels on its longer side.
    static constexpr int kSmallestSide = 256;

private:
    QList<QImage> m_levels;
};

// Each target pixel the rounded mean of the 2 x 2 block above it; an odd last row or column
// is taken with its neighbour. `source` is 32-bit premultiplied.
QImage halved(const QImage& source);

} // namespace quillane
