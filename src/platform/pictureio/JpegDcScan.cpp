#include "platform/pictureio/JpegDcScan.h"
#include "platform/pictureio/JpegEntropy.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <pthread.h>
#include <thread>

namespace quillane {

namespace {

// The order of blocks in an MCU and where each one's sample goes.
struct McuLayout {
    int mcusX = 0, mcusY = 0;
    int64_t mcuCount = 0;
    int blocksPerMcu = 0;
    std::array<uint8_t, 10> slotComponent{};
    std::array<int, 10> slotOffset{}; // in its plane, from the MCU's first sample
    int quarterBlocksPerMcu = 0;      // blocks of components with 2x2 samples a block
};

// The decoder's fixed part, shared by the threads (read only, on cache lines of its own).
struct alignas(64) ScanDecoder {
    const JpegFrame& frame;
    const uchar* data;
    const uchar* end;
    JpegDcPlanes& planes;
    McuLayout layout;
    std::array<JpegHuffmanTable, 4> dcTables, acTables;

    // libjpeg's range limit of an inverse DCT's output: +128 and clamped (far out of range,
    // where only damaged data goes, its table wraps).
    static uint8_t rangeLimited(int64_t value) {
        const int index = int(value & 1023);
        return uint8_t(index < 128   ? index + 128
                       : index < 384 ? 255
                       : index < 896 ? 0
                                     : index - 896);
    }
    // The sample of a DC value, as libjpeg's 1x1 inverse DCT makes it.
    static uint8_t sample(int32_t dc, int quant) {
        return rangeLimited((int64_t(dc) * quant + 4) >> 3);
    }
    // The 2x2 samples of a block from its DC value and its three lowest AC values, as
    // libjpeg's 2x2 inverse DCT makes them from these (the higher odd coefficients it also
    // weighs in are left out: in a photo they are small).
    static void quarterSamples(int32_t dc, const std::array<int16_t, 3>& low,
                               const std::array<int, 5>& quant, uint8_t* out, int stride) {
        constexpr int bits = 13;       // fixed-point fraction
        constexpr int64_t odd = 29692; // sqrt(2) * (c1 + c3 + c5 + c7), fixed point
        const auto descale = [](int64_t x, int n) { return (x + (int64_t(1) << (n - 1))) >> n; };
        // Columns 0 and 1, rows 0 and 1 (the work values libjpeg keeps as int).
        const int64_t even0 = int64_t(dc) * quant[0] * (int64_t(1) << (bits + 2));
        const int64_t odd0 = int64_t(low[1]) * quant[2] * odd;
        const int64_t even1 = int64_t(low[0]) * quant[1] * (int64_t(1) << (bits + 2));
        const int64_t odd1 = int64_t(low[2]) * quant[4] * odd;
        const int32_t work[2][2] = {
            {int32_t(descale(even0 + odd0, bits)), int32_t(descale(even1 + odd1, bits))},
            {int32_t(descale(even0 - odd0, bits)), int32_t(descale(even1 - odd1, bits))}};
        for (int row = 0; row < 2; ++row) {
            const int64_t even = int64_t(work[row][0]) * (int64_t(1) << (bits + 2));
            const int64_t oddPart = int64_t(work[row][1]) * odd;
            out[row * stride] = rangeLimited(descale(even + oddPart, bits + 7));
            out[row * stride + 1] = rangeLimited(descale(even - oddPart, bits + 7));
        }
    }
};

// One decoder's state, between blocks; each thread's on cache lines of its own.
struct alignas(64) Cursor {
    JpegBitReader reader;
    int64_t mcu = 0;
    int slot = 0;
    std::array<int32_t, 3> predictor{};
    std::array<uint8_t*, 3> mcuOrigin{}; // the current MCU's first sample in each plane
    bool fresh = true;                   // just after the scan's start or a restart marker

    void placeMcu(const ScanDecoder& d) {
        const int64_t row = mcu / d.layout.mcusX, column = mcu % d.layout.mcusX;
        for (int c = 0; c < d.frame.componentCount; ++c) {
            const JpegComponent& component = d.frame.components[std::size_t(c)];
            mcuOrigin[std::size_t(c)] =
                d.planes.samples[std::size_t(c)].data() +
                row * component.v * component.scale * d.planes.stride[std::size_t(c)] +
                column * component.h * component.scale;
        }
    }
    // Adds a block's DC difference and stores its samples (`low`: its lowest AC values, for
    // a component of 2x2 samples a block); on to the next block.
    void store(const ScanDecoder& d, int difference, const std::array<int16_t, 3>* low) {
        const int c = d.layout.slotComponent[std::size_t(slot)];
        const JpegComponent& component = d.frame.components[std::size_t(c)];
        int32_t& value = predictor[std::size_t(c)];
        value = int32_t(uint32_t(value) + uint32_t(difference)); // damaged data may overflow
        uint8_t* at = mcuOrigin[std::size_t(c)] + d.layout.slotOffset[std::size_t(slot)];
        if (low)
            ScanDecoder::quarterSamples(value, *low, component.quant, at,
                                        d.planes.stride[std::size_t(c)]);
        else
            *at = ScanDecoder::sample(value, component.quant[0]);
        if (++slot == d.layout.blocksPerMcu) {
            slot = 0;
            ++mcu;
            if (mcu < d.layout.mcuCount)
                placeMcu(d);
        }
    }
};

// Reads the block of the cursor's slot; `low` gets its lowest AC values where its
// component has 2x2 samples a block.
bool readBlock(const ScanDecoder& d, JpegBitReader& reader, int slot, int& difference,
               std::array<int16_t, 3>& low, bool& quarter) {
    const JpegComponent& component = d.frame.components[d.layout.slotComponent[std::size_t(slot)]];
    const JpegHuffmanTable& dcTable = d.dcTables[std::size_t(component.dcTable)];
    const JpegHuffmanTable& acTable = d.acTables[std::size_t(component.acTable)];
    quarter = component.scale == 2;
    return quarter ? skipJpegBlock(reader, dcTable, acTable, difference, low)
                   : skipJpegBlock(reader, dcTable, acTable, difference);
}

// Steps over a restart marker, which must be the one due; the DC predictors start again.
bool passRestart(const ScanDecoder& d, Cursor& cursor) {
    if (!cursor.reader.withinData())
        return false;
    const uchar* at = cursor.reader.next();
    while (d.end - at >= 2 && at[0] == 0xFF && at[1] == 0xFF)
        ++at;
    const int due = int((cursor.mcu / d.frame.restartInterval - 1) & 7);
    if (d.end - at < 2 || at[0] != 0xFF || at[1] != 0xD0 + due)
        return false;
    cursor.reader.restartAt(at + 2);
    cursor.predictor = {};
    return true;
}

enum class Outcome { Done, Failed, Stopped };

// Decodes blocks until MCU `mcuEnd`, or until `stopBefore` says so at a block's start.
template <class StopBefore>
Outcome decodeBlocks(const ScanDecoder& d, Cursor& cursor, int64_t mcuEnd, StopBefore stopBefore) {
    const int interval = d.frame.restartInterval;
    while (cursor.mcu < mcuEnd) {
        if (cursor.slot == 0) {
            if (interval > 0 && cursor.mcu % interval == 0 && !cursor.fresh &&
                !passRestart(d, cursor))
                return Outcome::Failed;
            cursor.fresh = false;
            if (!cursor.reader.withinData())
                return Outcome::Failed;
        }
        if (stopBefore(cursor))
            return Outcome::Stopped;
        int difference;
        std::array<int16_t, 3> low;
        bool quarter;
        if (!readBlock(d, cursor.reader, cursor.slot, difference, low, quarter))
            return Outcome::Failed;
        cursor.store(d, difference, quarter ? &low : nullptr);
    }
    return cursor.reader.withinData() ? Outcome::Done : Outcome::Failed;
}

Outcome decodeBlocks(const ScanDecoder& d, Cursor& cursor, int64_t mcuEnd) {
    return decodeBlocks(d, cursor, mcuEnd, [](const Cursor&) { return false; });
}

// A thread with a small stack (the decoder helper runs under an address-space limit),
// joined when it goes out of scope whatever happened.
class Worker {
public:
    explicit Worker(std::function<void()> work) : m_work(std::move(work)) {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0)
            return;
        pthread_attr_setstacksize(&attributes, 256 * 1024);
        m_started = pthread_create(&m_thread, &attributes, &Worker::run, this) == 0;
        pthread_attr_destroy(&attributes);
    }
    ~Worker() { join(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    bool started() const { return m_started; }
    void join() {
        if (m_started)
            pthread_join(m_thread, nullptr);
        m_started = false;
    }

private:
    static void* run(void* self) {
        static_cast<Worker*>(self)->m_work();
        return nullptr;
    }
    std::function<void()> m_work;
    pthread_t m_thread{};
    bool m_started = false;
};

// 0xFF bytes in [from, to): in entropy-coded data each is a stuffed pair's first byte.
std::size_t countFF(const uchar* from, const uchar* to) {
    std::size_t count = 0;
    for (; to - from >= 8; from += 8) {
        uint64_t word;
        std::memcpy(&word, from, 8);
        const uint64_t inverted = ~word; // 0xFF bytes are zero bytes here
        const uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
        count += std::size_t(__builtin_popcountll(~(((inverted & low7) + low7) | inverted | low7)));
    }
    for (; from < to; ++from)
        count += *from == 0xFF;
    return count;
}

// A block as the second decoder met it, starting from an assumed state part-way through the
// data: where it began (in bits of data without stuffing, from the second decoder's start),
// its place in the MCU, its DC difference, and which of the decoder's attempts it belongs to.
struct Guess {
    uint32_t position;
    int16_t difference;
    uint8_t slot;
    uint8_t attempt;
};

// What the second decoder shares with the first; what each writes often is on a cache line
// of its own, so that the other's reads do not slow it.
struct Guesses {
    std::unique_ptr<Guess[]> guesses;
    std::size_t capacity = 0;
    // The lowest AC values of the blocks of 2x2 samples among them, in turn.
    std::unique_ptr<std::array<int16_t, 3>[]> lows;
    std::size_t lowCapacity = 0;
    // Its start in the first decoder's bits, once it has counted them.
    alignas(64) std::atomic<uint64_t> origin{UINT64_MAX};
    alignas(64) std::atomic<std::size_t> published{0}; // guesses readable
    alignas(64) std::atomic<bool> stop{false};
    // Once it has finished: where its last block ended, and whether within the data.
    uint64_t lastEnd = 0;
    bool lastEndWithinData = false;
    uint8_t lastAttempt = 0;
};

// The second decoder without restart markers: from a byte near the middle it decodes as if a
// block began there at the first slot of an MCU, noting every block. Huffman codes fall into
// step with the true blocks after a few; where a code is not in the table it tries again
// from the next byte.
void guessBlocks(const ScanDecoder& d, const uchar* scan, const uchar* start, Guesses& out) {
    out.origin.store(8 * (uint64_t(start - scan) - countFF(scan, start)),
                     std::memory_order_release);
    const uchar* attemptStart = start;
    uint64_t attemptOrigin = 0; // this attempt's start, from the first attempt's
    uint8_t attempt = 0;
    JpegBitReader reader(start, d.end);
    int slot = 0;
    std::size_t count = 0, lowCount = 0;
    uint64_t lastEnd = 0;
    bool lastEndWithinData = false;
    uint8_t lastAttempt = 0;
    for (;;) {
        if (count % 256 == 0) {
            out.published.store(count, std::memory_order_release);
            if (out.stop.load(std::memory_order_relaxed))
                break;
        }
        const uint64_t position = attemptOrigin + reader.position();
        if (reader.atDataEnd() || count == out.capacity || position > UINT32_MAX)
            break;
        int difference;
        std::array<int16_t, 3> low;
        bool quarter;
        if (!readBlock(d, reader, slot, difference, low, quarter)) {
            const uchar* next = reader.next() + 1;
            while (next < d.end && next[-1] == 0xFF)
                ++next;
            if (reader.pastData() || next >= d.end || attempt == 255)
                break;
            attemptOrigin += 8 * (uint64_t(next - attemptStart) - countFF(attemptStart, next));
            attemptStart = next;
            reader = JpegBitReader(next, d.end);
            slot = 0;
            ++attempt;
            continue;
        }
        if (quarter) {
            if (lowCount == out.lowCapacity)
                break;
            out.lows[lowCount++] = low;
        }
        out.guesses[count++] = {uint32_t(position), int16_t(difference), uint8_t(slot), attempt};
        lastEnd = attemptOrigin + reader.position();
        lastEndWithinData = reader.withinData();
        lastAttempt = attempt;
        if (++slot == d.layout.blocksPerMcu)
            slot = 0;
    }
    out.lastEnd = lastEnd;
    out.lastEndWithinData = lastEndWithinData;
    out.lastAttempt = lastAttempt;
    out.published.store(count, std::memory_order_release);
}

// The scan without restart markers on two threads; false for damaged data.
bool decodeGuessing(const ScanDecoder& d, const uchar* scan, const JpegScanTuning& tuning,
                    JpegScanReport* report) {
    Cursor first;
    first.reader = JpegBitReader(scan, d.end);
    first.placeMcu(d);
    const int64_t totalBlocks = d.layout.mcuCount * d.layout.blocksPerMcu;

    Guesses guesses;
    try {
        guesses.guesses.reset(new Guess[std::size_t(totalBlocks)]);
        guesses.capacity = std::size_t(totalBlocks);
        guesses.lowCapacity = std::size_t(d.layout.mcuCount * d.layout.quarterBlocksPerMcu);
        guesses.lows.reset(new std::array<int16_t, 3>[guesses.lowCapacity]);
    } catch (const std::bad_alloc&) {
        return decodeBlocks(d, first, d.layout.mcuCount) == Outcome::Done;
    }
    const std::size_t length = std::size_t(d.end - scan);
    const uchar* start = scan + std::clamp(std::size_t(double(length) * tuning.secondStart),
                                           std::size_t(1), length - 1);
    while (start < d.end && start[-1] == 0xFF)
        ++start;
    Worker second([&] { guessBlocks(d, scan, start, guesses); });
    if (!second.started())
        return decodeBlocks(d, first, d.layout.mcuCount) == Outcome::Done;
    if (report)
        report->split = true;
    if (tuning.secondAhead)
        second.join();

    // The first decoder looks, at each block it starts past the second one's start, for a
    // block the second one began at the same bit in the same slot: from there on both read
    // the same codes, and only the DC predictors differ.
    std::size_t match = 0;
    const auto sameBlock = [&](const Cursor& cursor) {
        const uint64_t position = cursor.reader.position();
        const uint64_t origin = guesses.origin.load(std::memory_order_acquire);
        if (position < origin || cursor.reader.pastData())
            return false;
        const std::size_t published = guesses.published.load(std::memory_order_acquire);
        const uint64_t relative = position - origin;
        while (match < published && guesses.guesses[match].position < relative)
            ++match;
        return match < published && guesses.guesses[match].position == relative &&
               guesses.guesses[match].slot == cursor.slot;
    };
    const Outcome outcome = decodeBlocks(d, first, d.layout.mcuCount, sameBlock);
    if (outcome != Outcome::Stopped) {
        guesses.stop.store(true, std::memory_order_relaxed);
        return outcome == Outcome::Done;
    }
    second.join();

    // The guesses from the match on are the true blocks if they reach the last block within
    // one attempt and the data; otherwise the first decoder simply goes on alone.
    const std::size_t count = guesses.published.load(std::memory_order_acquire);
    const std::size_t needed =
        std::size_t(totalBlocks - (first.mcu * d.layout.blocksPerMcu + first.slot));
    const uint8_t attempt = guesses.guesses[match].attempt;
    const bool enough =
        match + needed <= count && guesses.guesses[match + needed - 1].attempt == attempt &&
        (match + needed < count ? guesses.guesses[match + needed].attempt == attempt
                                : guesses.lastEndWithinData && guesses.lastAttempt == attempt);
    if (!enough)
        return decodeBlocks(d, first, d.layout.mcuCount) == Outcome::Done;
    const auto quarter = [&](const Guess& guess) {
        return d.frame.components[d.layout.slotComponent[guess.slot]].scale == 2;
    };
    std::size_t low =
        std::size_t(std::count_if(&guesses.guesses[0], &guesses.guesses[match], quarter));
    for (std::size_t i = match; i < match + needed; ++i) {
        const Guess& guess = guesses.guesses[i];
        first.store(d, guess.difference, quarter(guess) ? &guesses.lows[low++] : nullptr);
    }
    if (report)
        report->joined = true;
    return true;
}

// The scan with restart markers on two threads: the second starts after the marker nearest
// the middle, exactly where a serial decode would be there.
bool decodeRestartHalves(const ScanDecoder& d, const uchar* scan, const JpegScanTuning& tuning,
                         JpegScanReport* report, bool& split) {
    const std::size_t length = std::size_t(d.end - scan);
    const uchar* marker = scan + std::size_t(double(length) * tuning.secondStart);
    while ((marker = static_cast<const uchar*>(
                std::memchr(marker, 0xFF, std::size_t(d.end - marker)))) &&
           d.end - marker >= 2 && (marker[1] < 0xD0 || marker[1] > 0xD7))
        ++marker;
    if (!marker || d.end - marker < 2)
        return split = false;
    std::size_t markersBefore = 0;
    for (const uchar* at = scan;
         (at = static_cast<const uchar*>(std::memchr(at, 0xFF, std::size_t(marker - at)))); ++at)
        markersBefore += at[1] >= 0xD0 && at[1] <= 0xD7;
    const int64_t secondMcu = int64_t(markersBefore + 1) * d.frame.restartInterval;
    if (secondMcu >= d.layout.mcuCount || marker[1] != 0xD0 + int(markersBefore & 7))
        return split = false;

    Cursor second;
    second.reader = JpegBitReader(marker + 2, d.end);
    second.mcu = secondMcu;
    second.placeMcu(d);
    bool secondDone = false;
    Worker worker(
        [&] { secondDone = decodeBlocks(d, second, d.layout.mcuCount) == Outcome::Done; });
    if (!worker.started())
        return split = false;
    split = true;
    if (report)
        report->split = true;

    Cursor first;
    first.reader = JpegBitReader(scan, d.end);
    first.placeMcu(d);
    if (decodeBlocks(d, first, secondMcu) != Outcome::Done)
        return false; // the worker is joined on the way out
    const uchar* at = first.reader.next();
    while (d.end - at >= 2 && at[0] == 0xFF && at[1] == 0xFF)
        ++at;
    worker.join();
    if (at == marker) {
        if (report)
            report->joined = true;
        return secondDone;
    }
    return decodeBlocks(d, first, d.layout.mcuCount) == Outcome::Done;
}

void makeLayout(const JpegFrame& frame, McuLayout& layout, JpegDcPlanes& planes) {
    layout.mcusX = (frame.width + 8 * frame.maxH - 1) / (8 * frame.maxH);
    layout.mcusY = (frame.height + 8 * frame.maxV - 1) / (8 * frame.maxV);
    layout.mcuCount = int64_t(layout.mcusX) * layout.mcusY;
    layout.blocksPerMcu = 0;
    for (int c = 0; c < frame.componentCount; ++c) {
        const JpegComponent& component = frame.components[std::size_t(c)];
        const int scale = component.scale;
        const int stride = layout.mcusX * component.h * scale;
        planes.stride[std::size_t(c)] = stride;
        planes.samples[std::size_t(c)].assign(
            std::size_t(stride) * layout.mcusY * component.v * scale, 0);
        for (int y = 0; y < component.v; ++y) {
            for (int x = 0; x < component.h; ++x) {
                layout.slotComponent[std::size_t(layout.blocksPerMcu)] = uint8_t(c);
                layout.slotOffset[std::size_t(layout.blocksPerMcu)] =
                    y * scale * stride + x * scale;
                ++layout.blocksPerMcu;
                layout.quarterBlocksPerMcu += scale == 2;
            }
        }
    }
}

} // namespace

bool decodeJpegDcPlanes(const JpegFrame& frame, const uchar* data, std::size_t size,
                        JpegDcPlanes& planes, const JpegScanTuning& tuning,
                        JpegScanReport* report) {
    if (frame.scanStart >= size)
        return false;
    ScanDecoder d{frame, data, data + size, planes, {}, {}, {}};
    for (int c = 0; c < frame.componentCount; ++c) {
        const JpegComponent& component = frame.components[std::size_t(c)];
        if (!d.dcTables[std::size_t(component.dcTable)].build(
                frame.dcTables[std::size_t(component.dcTable)], true) ||
            !d.acTables[std::size_t(component.acTable)].build(
                frame.acTables[std::size_t(component.acTable)], false))
            return false;
    }
    try {
        makeLayout(frame, d.layout, planes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const uchar* scan = data + frame.scanStart;
    const bool forced = tuning.twoThreadsFrom != JpegScanTuning{}.twoThreadsFrom;
    const bool twoThreads =
        size - frame.scanStart >= std::max<std::size_t>(tuning.twoThreadsFrom, 16) &&
        (forced || std::thread::hardware_concurrency() > 1);
    if (twoThreads && frame.restartInterval > 0) {
        bool split = false;
        const bool done = decodeRestartHalves(d, scan, tuning, report, split);
        if (split)
            return done;
    } else if (twoThreads) {
        return decodeGuessing(d, scan, tuning, report);
    }
    Cursor cursor;
    cursor.reader = JpegBitReader(scan, d.end);
    cursor.placeMcu(d);
    return decodeBlocks(d, cursor, d.layout.mcuCount) == Outcome::Done;
}

} // namespace quillane
