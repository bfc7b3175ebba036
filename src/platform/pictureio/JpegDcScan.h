#pragma once

#include "platform/pictureio/JpegMarkers.h"

#include <QtGlobal>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillane {

// The samples of each component at an eighth of the picture's size: one per block from its
// DC value (a 1x1 inverse DCT), or 2x2 per block from the lowest coefficients where the
// component's scale is 2. A component's plane has MCUs-across x h x scale columns and
// MCUs-down x v x scale rows (MCU padding included).
struct JpegDcPlanes {
    std::array<std::vector<uint8_t>, 3> samples;
    std::array<int, 3> stride{};
};

// How the work is shared; the defaults are the program's, the rest lets a test reach each
// path.
struct JpegScanTuning {
    // Entropy-coded data of at least this many bytes is decoded by two threads (when the
    // machine has two cores; any value but the default forces them).
    std::size_t twoThreadsFrom = std::size_t(1) << 20;
    // Where the second thread starts, as a fraction of the entropy-coded data.
    double secondStart = 0.5;
    // Without restart markers: the second thread's guesses all made before the first thread
    // starts, so that a small scan's first thread does not finish before they come.
    bool secondAhead = false;
};

// What happened, for tests.
struct JpegScanReport {
    bool split = false;  // a second thread decoded part of the scan
    bool joined = false; // and its part was used
};

// Decodes the DC samples of the scan that starts at frame.scanStart. False for damaged data
// (a code not in its table, coefficients past a block's end, the data ending early, a
// restart marker missing or out of turn); the result never depends on the threads.
bool decodeJpegDcPlanes(const JpegFrame& frame, const uchar* data, std::size_t size,
                        JpegDcPlanes& planes, const JpegScanTuning& tuning = {},
                        JpegScanReport* report = nullptr);

} // namespace quillane
