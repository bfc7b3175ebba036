/*
 * Keeps a computation in states Queued, Running, Done or Failed under m_mutex. Either the worker
 * (runIfQueued) or a reader (wait) runs it, always with the lock released. cancel only raises a
 * flag that the computation sees; a cancelled run returns to Queued with its function kept, so a
 * later wait runs it again. Listeners are posted once the picture is done.
 */
#include "editing/PendingPicture.h"
#include "platform/pixels/RowBands.h"

#include <QMetaObject>

namespace quillane {

PendingPicture::PendingPicture(QSize size, std::function<QImage()> compute)
    : m_size(size), m_compute(std::move(compute)) {}

QImage PendingPicture::wait() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        switch (m_state) {
        case State::Done:
            return m_result;
        case State::Failed:
            std::rethrow_exception(m_failure);
        case State::Queued:
            // Cleared so that this reader's own run is not abandoned.
            m_cancelled = false; // someone needs it after all
            run(lock);
            break;
        case State::Running:
            // Another thread is computing. run's notify_all wakes this reader; if that run was
            // cancelled, the state is Queued again and this reader runs it itself.
            m_changed.wait(lock);
            break;
        }
    }
}

void PendingPicture::cancel() {
    m_cancelled = true;
}

void PendingPicture::runIfQueued() {
    std::unique_lock lock(m_mutex);
    if (m_state == State::Queued && !m_cancelled)
        run(lock);
}

// Called with the lock held, in state Queued; returns with it held, in any state.
void PendingPicture::run(std::unique_lock<std::mutex>& lock) {
    m_state = State::Running;
    // Unlocked so that wait, notifyWhenReady and forget are not blocked for the whole computation.
    lock.unlock();
    QImage result;
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        // WorkCancelled thrown inside this scope counts as cancellation, not failure.
        const CancellationScope scope(m_cancelled);
        result = m_compute();
    } catch (const WorkCancelled&) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    if (cancelled) {
        // m_compute is kept, so wait or runIfQueued can start it again.
        m_state = State::Queued;
    } else if (failure) {
        m_state = State::Failed;
        m_failure = failure;
        m_compute = nullptr;
    } else {
        m_state = State::Done;
        m_result = result;
        m_compute = nullptr; // lets go of the input
        // Each listener is posted to its context's thread and then cleared, so it runs once.
        for (const auto& [context, notify] : m_listeners)
            QMetaObject::invokeMethod(context, notify, Qt::QueuedConnection);
        m_listeners.clear();
    }
    m_changed.notify_all();
}

void PendingPicture::notifyWhenReady(QObject* context, std::function<void()> notify) {
    std::lock_guard lock(m_mutex);
    if (m_state == State::Done)
        QMetaObject::invokeMethod(context, notify, Qt::QueuedConnection);
    else
        m_listeners.append({context, std::move(notify)});
}

void PendingPicture::forget(QObject* context) {
    std::lock_guard lock(m_mutex);
    // Removes every listener registered for that context.
    m_listeners.removeIf([context](const auto& listener) { return listener.first == context; });
}

} // namespace quillane
