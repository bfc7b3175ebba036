#include "platform/pixels/Rotation.h"
#include "platform/pixels/RowBands.h"
#include "platform/pixels/TargetImage.h"
#include "platform/pixels/WideRotation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillane {

namespace {

struct Turn {
    double cosine;
    double sine;
};

// Quarter turns get exact values, so that they move whole pixels without any blending.
Turn turnOf(float degrees) {
    double angle = std::fmod(double(degrees), 360.0);
    if (angle < 0)
        angle += 360.0;
    if (angle == 90.0)
        return {0.0, 1.0};
    if (angle == 180.0)
        return {-1.0, 0.0};
    if (angle == 270.0)
        return {0.0, -1.0};
    const double radians = angle * std::numbers::pi / 180.0;
    return {std::cos(radians), std::sin(radians)};
}

QSize boundingSize(QSize size, const Turn& turn) {
    // The tiny allowance keeps a size that is whole in exact arithmetic from losing a pixel
    // to rounding.
    const double c = std::abs(turn.cosine), s = std::abs(turn.sine);
    return QSize(int(std::floor(size.width() * c + size.height() * s + 1e-6)),
                 int(std::floor(size.width() * s + size.height() * c + 1e-6)));
}

// Weighted mean of two premultiplied pixels, weight 0..256 on b, two channels at a time.
inline quint32 blend(quint32 a, quint32 b, quint32 weight) {
    const quint32 keep = 256 - weight;
    const quint32 redBlue =
        (((a & 0x00ff00ffu) * keep + (b & 0x00ff00ffu) * weight + 0x00800080u) >> 8) & 0x00ff00ffu;
    const quint32 alphaGreen =
        (((a >> 8) & 0x00ff00ffu) * keep + ((b >> 8) & 0x00ff00ffu) * weight + 0x00800080u) &
        0xff00ff00u;
    return redBlue | alphaGreen;
}

// Positions in the source are fixed-point numbers with 32 fractional bits, stepped along
// each target row; the blend weights are their fractions rounded to 1/256 of a pixel.
constexpr int FractionBits = 32;
constexpr double FixedOne = double(qint64(1) << FractionBits);

// A target row crosses the source on a slant, touching a new source row every pixel or two;
// the target is walked in tiles of a few rows, so that the source rows a tile reads stay in the
// caches. A near-vertical turn reads down the source's columns, and wants more rows per tile so
// that each cache line it reads serves several of them. (Sizes measured over many angles.)
struct Tiles {
    int rows, columns;
};
constexpr int MaxTileRows = 32;
Tiles tilesFor(const Turn& turn) {
    return std::abs(turn.cosine) * 4 < std::abs(turn.sine) ? Tiles{MaxTileRows, 128}
                                                           : Tiles{8, 512};
}

// The columns [begin, end) of a target row, within [0, width), where a + b x lies strictly
// between lo and hi.
struct Span {
    int begin, end;
};
Span spanWhere(double a, double b, double lo, double hi, int width) {
    if (std::abs(b) < 1e-12)
        return lo < a && a < hi ? Span{0, width} : Span{0, 0};
    double from = (lo - a) / b, to = (hi - a) / b;
    if (from > to)
        std::swap(from, to);
    from = std::clamp(std::ceil(from), 0.0, double(width));
    to = std::clamp(std::floor(to) + 1, 0.0, double(width));
    return {int(from), int(to)};
}

Span intersection(Span a, Span b) {
    const int begin = std::max(a.begin, b.begin);
    return {begin, std::max(begin, std::min(a.end, b.end))};
}

class RotationSampler {
public:
    explicit RotationSampler(const QImage& source)
        : m_bits(source.constBits()), m_stride(source.bytesPerLine()), m_width(source.width()),
          m_height(source.height()) {}

    int width() const { return m_width; }
    int height() const { return m_height; }

    // A point whose four neighbours all lie inside the picture.
    quint32 inside(qint64 fixedX, qint64 fixedY) const {
        const Point p = split(fixedX, fixedY);
        const quint32* top = row(p.y) + p.x;
        const quint32* bottom = row(p.y + 1) + p.x;
#if defined(__SSE2__)
        // The same two blends, all four channels of both rows at once in 16-bit lanes:
        // (a (256 - w) + b w + 128) >> 8 per channel, across first, then down, written as
        // (a 256 + (b - a) w + 128) >> 8, whose sum lies within 0..65535 even though its
        // terms wrap around in 16 bits.
        const __m128i zero = _mm_setzero_si128();
        const __m128i pairs =
            _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom)));
        const __m128i left = _mm_unpacklo_epi8(pairs, zero);  // top[0], bottom[0]
        const __m128i right = _mm_unpackhi_epi8(pairs, zero); // top[1], bottom[1]
        const __m128i weights = _mm_cvtsi32_si128(int(p.fx | (p.fy << 16)));
        const __m128i wx = _mm_shuffle_epi32(_mm_shufflelo_epi16(weights, 0x00), 0);
        const __m128i wy = _mm_shuffle_epi32(_mm_shufflelo_epi16(weights, 0x55), 0);
        const __m128i half = _mm_set1_epi16(128);
        const __m128i across = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(left, 8),
                                        _mm_mullo_epi16(_mm_sub_epi16(right, left), wx)),
                          half),
            8);
        const __m128i lower = _mm_srli_si128(across, 8);
        const __m128i down = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(across, 8),
                                        _mm_mullo_epi16(_mm_sub_epi16(lower, across), wy)),
                          half),
            8);
        return quint32(_mm_cvtsi128_si32(_mm_packus_epi16(down, down)));
#else
        return blend(blend(top[0], top[1], p.fx), blend(bottom[0], bottom[1], p.fx), p.fy);
#endif
    }

    // Points as inside() gives them, as many of [begin, end) as the processor's wide vectors
    // take (all but the last few there, none elsewhere); returns the first one left.
    int wideRun(qint64 startX, qint64 startY, qint64 stepX, qint64 stepY, int begin, int end,
                quint32* out) const {
        // The wide sampler counts pixels from the first in 32 bits.
        if (m_stride / 4 * qint64(m_height) >= std::numeric_limits<qint32>::max())
            return begin;
        return wideInsideRun(m_bits, m_stride, startX, startY, stepX, stepY, begin, end, out);
    }

    // Any point; pixels beyond the picture count as transparent.
    quint32 anywhere(qint64 fixedX, qint64 fixedY) const {
        const Point p = split(fixedX, fixedY);
        if (p.x < -1 || p.x >= m_width || p.y < -1 || p.y >= m_height)
            return 0;
        return blend(blend(pixel(p.x, p.y), pixel(p.x + 1, p.y), p.fx),
                     blend(pixel(p.x, p.y + 1), pixel(p.x + 1, p.y + 1), p.fx), p.fy);
    }

private:
    struct Point {
        qint64 x, y;    // the top-left neighbour
        quint32 fx, fy; // weights of the right and lower neighbours, 0..255
    };
    static Point split(qint64 fixedX, qint64 fixedY) {
        constexpr qint64 Half = qint64(1) << (FractionBits - 9);
        const qint64 x256 = (fixedX + Half) >> (FractionBits - 8);
        const qint64 y256 = (fixedY + Half) >> (FractionBits - 8);
        return {x256 >> 8, y256 >> 8, quint32(x256 & 255), quint32(y256 & 255)};
    }
    const quint32* row(qint64 y) const {
        return reinterpret_cast<const quint32*>(m_bits + y * m_stride);
    }
    quint32 pixel(qint64 x, qint64 y) const {
        if (x < 0 || x >= m_width || y < 0 || y >= m_height)
            return 0;
        return row(y)[x];
    }

    const uchar* m_bits;
    qsizetype m_stride;
    int m_width, m_height;
};

// One target row: the source point of column x is (startX + x stepX, startY + x stepY). Its
// columns fall in five runs: transparency before the picture's footprint, checked sampling
// along its edge, unchecked sampling well inside it, checked sampling along the other edge,
// transparency after. The runs are found once per row, with a margin, so that the checked
// ones take in every doubtful column.
struct RowRuns {
    qint64 startX, startY;
    int outerBegin, innerBegin, innerEnd, outerEnd; // 0 <= ... <= width
};

RowRuns rowRuns(const RotationSampler& sampler, qint64 startX, qint64 startY, qint64 stepX,
                qint64 stepY, int width) {
    const double x0 = startX / FixedOne, y0 = startY / FixedOne;
    const double dx = stepX / FixedOne, dy = stepY / FixedOne;
    constexpr double Margin = 0.01;
    const Span near =
        intersection(spanWhere(x0, dx, -1 - Margin, sampler.width() + Margin, width),
                     spanWhere(y0, dy, -1 - Margin, sampler.height() + Margin, width));
    const Span outer = {std::max(0, near.begin - 1), std::min(width, near.end + 1)};
    if (outer.begin >= outer.end)
        return {startX, startY, width, width, width, width};
    const Span deep = intersection(spanWhere(x0, dx, Margin, sampler.width() - 1 - Margin, width),
                                   spanWhere(y0, dy, Margin, sampler.height() - 1 - Margin, width));
    Span inner = intersection({deep.begin + 1, deep.end - 1}, outer);
    if (inner.begin >= inner.end)
        inner = {outer.end, outer.end}; // checked all along
    return {startX, startY, outer.begin, inner.begin, inner.end, outer.end};
}

// Fills the columns [begin, end) of a target row; its transparent runs go past the caches
// when `past` says so (see writeOut).
void rotateStretch(const RotationSampler& sampler, const RowRuns& runs, qint64 stepX, qint64 stepY,
                   int begin, int end, bool past, quint32* out) {
    const qint64 startX = runs.startX, startY = runs.startY;
    auto part = [&](int from, int to) {
        return std::pair{std::max(begin, from), std::min(end, to)};
    };
    auto zero = [&](int from, int to) {
        const auto [b, e] = part(from, to);
        if (b < e)
            clearOut(out + b, e - b, past);
    };
    auto checked = [&](int from, int to) {
        const auto [b, e] = part(from, to);
        for (int x = b; x < e; ++x)
            out[x] = sampler.anywhere(startX + x * stepX, startY + x * stepY);
    };
    zero(0, runs.outerBegin);
    checked(runs.outerBegin, runs.innerBegin);
    if (const auto [b, e] = part(runs.innerBegin, runs.innerEnd); b < e) {
        int x = sampler.wideRun(startX, startY, stepX, stepY, b, e, out);
        for (; x < e; ++x)
            out[x] = sampler.inside(startX + x * stepX, startY + x * stepY);
    }
    checked(std::max(runs.innerEnd, runs.innerBegin), runs.outerEnd);
    zero(runs.outerEnd, std::numeric_limits<int>::max());
}

} // namespace

QSize rotatedSize(QSize size, float degrees) {
    if (degrees == 0.0f || size.isEmpty())
        return size;
    return boundingSize(size, turnOf(degrees));
}

namespace {

// Writes the part `region` of the rotated picture (in the coordinates of the whole result,
// whose size is `size`) into target, which becomes region.size().
void rotateRegion(const QImage& input, const Turn& turn, QSize size, QRect region, QImage& target) {
    uchar* const targetBits = prepareTargetFor(input, target, region.size());
    const qsizetype targetStride = target.bytesPerLine();
    const RotationSampler sampler(input);

    // The target pixel centre (x + 0.5, y + 0.5), taken relative to the target's centre and
    // turned back by the angle, gives the point relative to the source's centre; source
    // pixel centres lie at whole coordinates.
    const double c = turn.cosine, s = turn.sine;
    const double targetCentreX = size.width() / 2.0, targetCentreY = size.height() / 2.0;
    const double sourceCentreX = input.width() / 2.0 - 0.5;
    const double sourceCentreY = input.height() / 2.0 - 0.5;
    const qint64 stepX = std::llround(c * FixedOne);
    const qint64 stepY = std::llround(-s * FixedOne);
    const int width = region.width();
    const Tiles tiles = tilesFor(turn);
    // Tiles are taken in the order that reads the source forwards along each row, as
    // readsBackwards says.
    const bool backwards = readsBackwards(stepX, stepY);
    const int tileCount = (width + tiles.columns - 1) / tiles.columns;
    const bool past = writesPastCaches(target);
    forEachRowBand(region.height(), width, [&](int first, int end) {
        RowRuns runs[MaxTileRows];
        for (int tileTop = first; tileTop < end; tileTop += tiles.rows) {
            const int rows = std::min(tileTop + tiles.rows, end) - tileTop;
            for (int k = 0; k < rows; ++k) {
                const double dx = region.x() + 0.5 - targetCentreX;
                const double dy = region.y() + tileTop + k + 0.5 - targetCentreY;
                runs[k] =
                    rowRuns(sampler, std::llround((dx * c + dy * s + sourceCentreX) * FixedOne),
                            std::llround((-dx * s + dy * c + sourceCentreY) * FixedOne), stepX,
                            stepY, width);
            }
            for (int t = 0; t < tileCount; ++t) {
                const int tileLeft = (backwards ? tileCount - 1 - t : t) * tiles.columns;
                const int tileRight = std::min(tileLeft + tiles.columns, width);
                // Its rows from the last up (measured: on every slant as fast as the best
                // order, and up to a third faster than the other).
                for (int k = rows - 1; k >= 0; --k)
                    rotateStretch(
                        sampler, runs[k], stepX, stepY, tileLeft, tileRight, past,
                        reinterpret_cast<quint32*>(targetBits + (tileTop + k) * targetStride));
            }
        }
        finishPast();
    });
}

} // namespace

void rotatedInto(const QImage& source, float degrees, QImage& target) {
    if (degrees == 0.0f || source.isNull()) {
        target = source;
        return;
    }
    const QImage input = sourcePixels(source);
    const Turn turn = turnOf(degrees);
    const QSize size = boundingSize(input.size(), turn);
    rotateRegion(input, turn, size, QRect(QPoint(0, 0), size), target);
}

void rotatedRegionInto(const QImage& source, float degrees, QRect region, QImage& target) {
    const QImage input = sourcePixels(source);
    const QSize size = rotatedSize(input.size(), degrees);
    region &= QRect(QPoint(0, 0), size);
    if (region.isEmpty()) {
        target = QImage();
        return;
    }
    if (degrees == 0.0f) {
        target = input.copy(region);
        return;
    }
    rotateRegion(input, turnOf(degrees), size, region, target);
}

QImage rotated(const QImage& source, float degrees) {
    QImage result;
    rotatedInto(source, degrees, result);
    return result;
}

} // namespace quillane
