#pragma once

#include <QtGlobal>
#include <atomic>
#include <exception>
#include <functional>

namespace quillane {

// Runs work(firstRow, endRow) over the rows [0, rows), split into one contiguous band per
// core: the calling thread takes the first band, helper threads the others. Small jobs
// (fewer than about a quarter megapixel) run on the calling thread alone, where starting
// threads would cost more than it saves. An exception from any band is rethrown here.
void forEachRowBand(int rows, qint64 pixelsPerRow, const std::function<void(int, int)>& work);

// Thrown by forEachRowBand when the work it runs was cancelled (see CancellationScope).
class WorkCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "picture work cancelled"; }
};

// Makes the picture work of this thread abandonable: while the scope lives, forEachRowBand
// hands its bands over in short runs of rows and, once `cancelled` is set, stops at the next
// run with WorkCancelled instead of finishing. Without a scope nothing is ever cancelled.
class CancellationScope {
public:
    explicit CancellationScope(const std::atomic<bool>& cancelled);
    ~CancellationScope();
    CancellationScope(const CancellationScope&) = delete;
    CancellationScope& operator=(const CancellationScope&) = delete;

private:
    const std::atomic<bool>* m_outer;
};

} // namespace quillane
