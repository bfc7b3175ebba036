#include "platform/pictureio/PicturePrefetcher.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/PictureLoader.h"

#include <QFileInfo>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace quillane {

FileStamp FileStamp::of(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {path, -1, {}, {}};
    return {path, info.size(), info.lastModified(), info.metadataChangeTime()};
}

namespace {

constexpr int kBackgroundNiceness = 5; // above the window's

// The pixels come mapped from the helper's shared memory; the first read of each page costs
// a page fault. Taking them here spares the window that work when it shows the picture.
void touchPages(const QImage& picture) {
    const auto* bytes = reinterpret_cast<const volatile uchar*>(picture.constBits());
    const qsizetype size = picture.sizeInBytes();
    uchar sum = 0;
    for (qsizetype i = 0; i < size; i += 4096)
        sum ^= bytes[i];
    Q_UNUSED(sum);
}

} // namespace

PicturePrefetcher::PicturePrefetcher(qint64 pixelBudget) : m_pixelBudget(pixelBudget) {}

PicturePrefetcher::~PicturePrefetcher() {
    {
        const std::lock_guard lock(m_gate->mutex);
        m_gate->owner = nullptr;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        // A picture may take its helper up to the time limit (or hang it): end the helper
        // rather than wait for it.
        if (m_loader)
            m_loader->abandon();
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // Whoever still waits for a picture gets the load error rather than waiting for ever.
    for (const std::shared_ptr<Job>& job : m_jobs)
        job->settle({}, std::make_exception_ptr(FacilityError(loadErrorMessage(job->path()))));
}

QImage PicturePrefetcher::Job::wait() {
    if (m_gate)
        m_gate->open();
    std::unique_lock lock(m_mutex);
    m_settled.wait(lock, [this] { return m_done; });
    if (m_failure)
        std::rethrow_exception(m_failure);
    return m_picture;
}

bool PicturePrefetcher::Job::done() const {
    const std::lock_guard lock(m_mutex);
    return m_done;
}

void PicturePrefetcher::Job::settle(QImage picture, std::exception_ptr failure) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_done)
            return;
        m_picture = std::move(picture);
        m_failure = std::move(failure);
        m_done = true;
    }
    m_settled.notify_all();
    if (m_whenDone)
        m_whenDone();
}

void PicturePrefetcher::finish(std::shared_ptr<Job> job) {
    job->m_gate = m_gate; // set before anyone but its maker can wait for it
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        startThread();
    }
    m_changed.notify_all();
}

void PicturePrefetcher::hold() {
    const std::lock_guard lock(m_mutex);
    m_held = true;
}

void PicturePrefetcher::release() {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_held)
            return;
        m_held = false;
        if (!m_jobs.empty() || !m_wanted.isEmpty())
            startThread();
    }
    m_changed.notify_all();
}

void PicturePrefetcher::Gate::open() {
    const std::lock_guard lock(mutex);
    if (owner)
        owner->release();
}

void PicturePrefetcher::startThread() {
    if (!m_thread.joinable() && !m_held)
        m_thread = std::thread([this] { run(); });
}

void PicturePrefetcher::runJob(PictureLoader& loader, const std::shared_ptr<Job>& job) {
    try {
        QImage picture = loader.load(job->path());
        touchPages(picture);
        job->settle(std::move(picture), nullptr);
    } catch (...) {
        job->settle({}, std::current_exception());
    }
}

void PicturePrefetcher::request(const QString& path, QSize cover) {
    {
        const std::lock_guard lock(m_mutex);
        if (path == m_working || (m_done && path == m_donePath))
            return;
        m_wanted = path;
        m_wantedCover = cover;
        startThread();
    }
    m_changed.notify_all();
}

std::optional<PicturePrefetcher::Result> PicturePrefetcher::take(const QString& path) {
    std::unique_lock lock(m_mutex);
    if (m_wanted == path) { // not started yet: the caller decodes it sooner itself
        m_wanted.clear();
        return std::nullopt;
    }
    m_changed.wait(lock, [&] { return m_working != path; });
    if (!m_done || m_donePath != path)
        return std::nullopt;
    std::optional<Result> result = std::move(m_done);
    m_done.reset();
    m_donePath.clear();
    return result;
}

PrefetchState PicturePrefetcher::state(const QString& path) const {
    const std::lock_guard lock(m_mutex);
    if (path == m_wanted || path == m_working)
        return PrefetchState::Pending;
    if (m_done && path == m_donePath)
        return m_done->picture.isNull() ? PrefetchState::Failed : PrefetchState::Ready;
    return PrefetchState::NotAsked;
}

int PicturePrefetcher::decodes() const {
    const std::lock_guard lock(m_mutex);
    return m_decodes;
}

bool PicturePrefetcher::idle() const {
    const std::lock_guard lock(m_mutex);
    return m_working.isEmpty() && m_wanted.isEmpty();
}

bool PicturePrefetcher::busy() const {
    const std::lock_guard lock(m_mutex);
    return !m_working.isEmpty();
}

void PicturePrefetcher::run() {
    // What is decoded here is wanted soon, not now: under load it yields to the window (and
    // to the first look at a picture, decoded elsewhere). The helper, started from this
    // thread, takes the same standing.
    const auto self = id_t(gettid());
    errno = 0;
    if (const int niceness = getpriority(PRIO_PROCESS, self); errno == 0)
        setpriority(PRIO_PROCESS, self, niceness + kBackgroundNiceness);
    // The helper belongs to this thread: it is started and ended here.
    PictureLoader loader(m_pixelBudget);
    std::unique_lock lock(m_mutex);
    m_loader = &loader;
    for (;;) {
        m_changed.wait(lock, [this] {
            return m_stopping || (!m_held && (!m_wanted.isEmpty() || !m_jobs.empty()));
        });
        if (m_stopping) {
            m_loader = nullptr;
            return;
        }
        if (!m_jobs.empty()) {
            const std::shared_ptr<Job> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            if (job.use_count() > 1) // else nobody wants it any more
                runJob(loader, job);
            lock.lock();
            continue;
        }
        m_working = std::exchange(m_wanted, QString());
        m_done.reset();
        m_donePath.clear();
        const QString path = m_working;
        const QSize cover = m_wantedCover;
        lock.unlock();
        Result result{FileStamp::of(path), {}, {}, {}};
        try {
            if (cover.isEmpty()) {
                result.picture = loader.load(path, &result.metadata);
                result.fullSize = result.picture.size();
            } else {
                result.picture = loader.loadReduced(path, cover, result.fullSize, &result.metadata);
            }
            touchPages(result.picture);
        } catch (const std::exception&) {
            // Left to the reader, who decodes it again and reports the failure.
        }
        lock.lock();
        ++m_decodes;
        m_done = std::move(result);
        m_donePath = path;
        m_working.clear();
        m_changed.notify_all();
    }
}

} // namespace quillane
