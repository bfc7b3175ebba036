/*
 * Builds the eighth-size draft of a baseline JPEG from the DC planes of its scan.
 * decodeJpegDcDraft reads the frame header and checks the pixel budget, then has
 * decodeJpegDcPlanes fill one sample plane per component. pixelsOf then turns those planes into
 * opaque ARGB32 pixels, converting YCbCr with libjpeg's integer tables. Failure anywhere,
 * allocation included, gives a null image.
 */
#include "platform/pictureio/JpegDcDraft.h"
#include "platform/pictureio/JpegMarkers.h"

#include <QColorSpace>
#include <algorithm>
#include <new>

namespace quillane {

namespace {

// libjpeg's integer YCbCr to RGB tables (16 fractional bits), so that the draft's colours
// are those of the decode that follows it.
struct YccTables {
    // crToR and cbToB hold the final offsets added to luma; the two green tables stay in 16-bit
    // fixed point so their sum is shifted, and rounded, only once.
    int crToR[256], cbToB[256], crToG[256], cbToG[256];
    YccTables() {
        constexpr int bits = 16;
        constexpr int64_t half = int64_t(1) << (bits - 1);
        // Rounds a coefficient to 16 fractional bits, e.g. fix(1.402) is 91881; for Cr 255 (x
        // 127), crToR is (91881*127 + 32768) >> 16 = 178.
        const auto fix = [](double x) { return int64_t(x * (int64_t(1) << bits) + 0.5); };
        for (int i = 0; i < 256; ++i) {
            const int64_t x = i - 128;
            crToR[i] = int((fix(1.40200) * x + half) >> bits);
            cbToB[i] = int((fix(1.77200) * x + half) >> bits);
            crToG[i] = int(-fix(0.71414) * x);
            // Only cbToG carries the rounding half, so the sum of the two green terms is rounded
            // exactly once.
            cbToG[i] = int(-fix(0.34414) * x + half);
        }
    }
};

uchar clamped(int value) {
    return uchar(std::clamp(value, 0, 255));
}

QImage pixelsOf(const JpegFrame& frame, const JpegDcPlanes& planes) {
    // One pixel per 8x8 block, each side rounded up: a width of 1001 gives 126 columns.
    const int width = (frame.width + 7) / 8, height = (frame.height + 7) / 8;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // The tables are built once, on first use, and only read after that.
    static const YccTables tables;
    // The column of each component's sample under each pixel: chroma covering two luma
    // pixels is repeated over both.
    std::array<std::vector<int>, 3> columns;
    for (int c = 0; c < frame.componentCount; ++c) {
        const JpegComponent& component = frame.components[std::size_t(c)];
        columns[std::size_t(c)].resize(std::size_t(width));
        for (int x = 0; x < width; ++x)
            columns[std::size_t(c)][std::size_t(x)] =
                x * component.h * component.scale / frame.maxH;
    }
    for (int y = 0; y < height; ++y) {
        std::array<const uint8_t*, 3> rows{};
        for (int c = 0; c < frame.componentCount; ++c) {
            const JpegComponent& component = frame.components[std::size_t(c)];
            const int row = y * component.v * component.scale / frame.maxV;
            rows[std::size_t(c)] = planes.samples[std::size_t(c)].data() +
                                   std::size_t(row) * std::size_t(planes.stride[std::size_t(c)]);
        }
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (frame.colours == JpegColours::Grey) {
            for (int x = 0; x < width; ++x)
                line[x] = qRgb(rows[0][x], rows[0][x], rows[0][x]);
            continue;
        }
        const int* c1 = columns[1].data();
        const int* c2 = columns[2].data();
        if (frame.colours == JpegColours::Rgb) {
            for (int x = 0; x < width; ++x)
                line[x] = qRgb(rows[0][columns[0][std::size_t(x)]], rows[1][c1[x]], rows[2][c2[x]]);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const int luma = rows[0][columns[0][std::size_t(x)]];
            const int cb = rows[1][c1[x]], cr = rows[2][c2[x]];
            line[x] = qRgb(clamped(luma + tables.crToR[cr]),
                           clamped(luma + ((tables.cbToG[cb] + tables.crToG[cr]) >> 16)),
                           clamped(luma + tables.cbToB[cb]));
        }
    }
    return image;
}

} // namespace

QImage decodeJpegDcDraft(const uchar* data, std::size_t size, qint64 pixelBudget,
                         const JpegScanTuning& tuning, JpegScanReport* report) {
    JpegFrame frame;
    // The budget counts the full picture's pixels, multiplied in qint64, and is checked before
    // anything is allocated.
    if (!data || !readJpegFrame(data, size, frame) ||
        qint64(frame.width) * frame.height > pixelBudget)
        return {};
    try {
        JpegDcPlanes planes;
        if (!decodeJpegDcPlanes(frame, data, size, planes, tuning, report))
            return {};
        QImage image = pixelsOf(frame, planes);
        // The colour space is set only when the frame carries an ICC profile; otherwise the image
        // keeps Qt's default.
        if (!image.isNull() && !frame.iccProfile.isEmpty())
            image.setColorSpace(QColorSpace::fromIccProfile(frame.iccProfile));
        return image;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace quillane
