#include "platform/camera/RowRuns.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace quillane {

namespace {

// An idle helper ends after this long, so that nothing lingers once frames stop coming.
constexpr int HelperIdleMs = 1000;

QThreadPool& helper() {
    static QThreadPool pool;
    static const bool ready = [] {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(HelperIdleMs);
        return true;
    }();
    Q_UNUSED(ready);
    return pool;
}

// Shared with the helper, which may start only after the caller has returned: then every run
// is claimed already and it touches nothing but this.
struct Runs {
    int rows;
    int rowsPerRun;
    int count;
    const std::function<void(int, int)>* work;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable allDone;

    void claim() {
        for (int run = next.fetch_add(1); run < count; run = next.fetch_add(1)) {
            (*work)(run * rowsPerRun, std::min(rows, (run + 1) * rowsPerRun));
            if (done.fetch_add(1) + 1 == count) {
                std::lock_guard lock(mutex);
                allDone.notify_all();
            }
        }
    }
};

} // namespace

void forEachRowRun(int rows, int rowsPerRun, const std::function<void(int, int)>& work) {
    if (rows <= 0)
        return;
    rowsPerRun = std::max(rowsPerRun, 1);
    auto runs = std::make_shared<Runs>();
    runs->rows = rows;
    runs->rowsPerRun = rowsPerRun;
    runs->count = (rows + rowsPerRun - 1) / rowsPerRun;
    runs->work = &work;
    if (runs->count > 1)
        helper().start([runs] { runs->claim(); });
    runs->claim();
    // Only runs that the helper claimed and still works on are waited for.
    std::unique_lock lock(runs->mutex);
    runs->allDone.wait(lock, [&] { return runs->done.load() == runs->count; });
}

} // namespace quillane
