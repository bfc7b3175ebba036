/*
 * Splits a row range into contiguous bands run on the calling thread and short-lived helper
 * threads, and lets a thread-local flag installed by CancellationScope cut the work short.
 * forEachRowBand wraps the work so each band checks the flag every few rows, and runBands gathers
 * exceptions per band, joins every helper and rethrows.
 */
#include "platform/pixels/RowBands.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace quillane {

namespace {
// 2^18 = 262144 pixels: a band gets no fewer, so smaller jobs get fewer bands.
constexpr qint64 MinPixelsPerBand = 1 << 18;
constexpr unsigned MaxBands = 16;
// Cancellable work checks its flag about every megabyte of pixels: often enough that a
// cancelled step stops within a fraction of a millisecond, rarely enough to cost nothing.
constexpr qint64 PixelsPerCheck = 1 << 18;

thread_local const std::atomic<bool>* t_cancelled = nullptr;

void runBands(int rows, qint64 pixelsPerRow, const std::function<void(int, int)>& work);
} // namespace

// The scope that was current is saved and restored by the destructor, so scopes nest.
CancellationScope::CancellationScope(const std::atomic<bool>& cancelled) : m_outer(t_cancelled) {
    t_cancelled = &cancelled;
}

CancellationScope::~CancellationScope() {
    t_cancelled = m_outer;
}

void forEachRowBand(int rows, qint64 pixelsPerRow, const std::function<void(int, int)>& work) {
    const std::atomic<bool>* const cancelled = t_cancelled;
    if (!cancelled || rows <= 0) {
        runBands(rows, pixelsPerRow, work);
        return;
    }
    if (cancelled->load(std::memory_order_relaxed))
        throw WorkCancelled();
    // A row of 4000 pixels gives 262144 / 4000 = 65 rows between checks; a row of a million pixels
    // still gets one.
    const int rowsPerCheck =
        int(std::clamp<qint64>(PixelsPerCheck / std::max<qint64>(pixelsPerRow, 1), 1, rows));
    runBands(rows, pixelsPerRow, [&](int first, int end) {
        for (int from = first; from < end; from += rowsPerCheck) {
            if (cancelled->load(std::memory_order_relaxed))
                throw WorkCancelled();
            work(from, std::min(from + rowsPerCheck, end));
        }
    });
}

namespace {

void runBands(int rows, qint64 pixelsPerRow, const std::function<void(int, int)>& work) {
    if (rows <= 0)
        return;
    const qint64 pixels = qint64(rows) * std::max<qint64>(pixelsPerRow, 1);
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, MaxBands);
    // 12 million pixels give 45 bands, cut to the core count and to the row count.
    const int bands =
        int(std::clamp<qint64>(pixels / MinPixelsPerBand, 1, std::min<qint64>(cores, rows)));
    if (bands == 1) {
        work(0, rows);
        return;
    }
    std::vector<std::exception_ptr> failures(bands);
    auto runBand = [&](int band) {
        try {
            // Ten rows in 3 bands split as 0-3, 3-6 and 6-10.
            work(int(qint64(rows) * band / bands), int(qint64(rows) * (band + 1) / bands));
        } catch (...) {
            failures[band] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(bands - 1);
    int started = 1;
    try {
        for (; started < bands; ++started)
            helpers.emplace_back(runBand, started);
    } catch (const std::system_error&) {
        // No thread to be had: the bands left over run here instead.
    }
    runBand(0);
    for (int band = started; band < bands; ++band)
        runBand(band);
    for (std::thread& helper : helpers)
        helper.join();
    // Only after every helper has joined; the lowest band's exception is rethrown, the others
    // dropped.
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace

} // namespace quillane
