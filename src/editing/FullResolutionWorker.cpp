/*
 * Runs one thread whose loop sleeps on m_wake until submit sets m_next. It then moves that picture
 * into m_running and runs it outside the lock. A picture submitted before the thread takes it
 * overwrites the earlier one. The destructor cancels both, sets m_stopping and joins.
 */
#include "editing/FullResolutionWorker.h"

namespace quillane {

FullResolutionWorker::FullResolutionWorker() : m_thread([this] { loop(); }) {}

FullResolutionWorker::~FullResolutionWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Cancelling the running picture lets its computation stop early, so join does not wait
        // for a whole picture.
        for (const auto& picture : {m_next, m_running}) {
            if (picture)
                picture->cancel();
        }
        m_next.reset();
    }
    m_wake.notify_one();
    m_thread.join();
}

void FullResolutionWorker::submit(std::shared_ptr<PendingPicture> picture) {
    {
        std::lock_guard lock(m_mutex);
        m_next = std::move(picture);
    }
    m_wake.notify_one();
}

void FullResolutionWorker::loop() {
    for (;;) {
        std::shared_ptr<PendingPicture> picture;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_next; });
            if (m_stopping)
                return;
            picture = std::move(m_next);
            // Recorded so the destructor can reach the picture in progress.
            m_running = picture;
        }
        picture->runIfQueued();
        std::lock_guard lock(m_mutex);
        m_running.reset();
    }
}

} // namespace quillane
