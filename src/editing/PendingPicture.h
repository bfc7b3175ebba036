#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

namespace quillane {

// A picture still being computed, shared by whoever holds it. Reading it waits for it: if
// nobody has started the computation yet, or it was cancelled, the reader runs it on its own
// thread. So cancelling only spares work; a reader always gets the exact result.
class PendingPicture {
public:
    // `compute` makes the picture; it may be abandoned with WorkCancelled (RowBands.h).
    PendingPicture(QSize size, std::function<QImage()> compute);
    PendingPicture(const PendingPicture&) = delete;
    PendingPicture& operator=(const PendingPicture&) = delete;

    // The size the picture will have, known before it is made.
    QSize size() const { return m_size; }

    // The picture, once made; its failure (say, no memory) is thrown again.
    QImage wait();

    // Asks an unfinished computation to stop soon; a later wait() starts it again.
    void cancel();

    // For the worker thread: runs the computation unless someone has taken it or it was
    // cancelled before it started.
    void runIfQueued();

    // `notify` is posted to `context`'s thread once the picture is made (at once when it is
    // already), unless forget(context) came first.
    void notifyWhenReady(QObject* context, std::function<void()> notify);
    void forget(QObject* context);

private:
    enum class State { Queued, Running, Done, Failed };
    void run(std::unique_lock<std::mutex>& lock);

    const QSize m_size;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Queued;
    std::atomic<bool> m_cancelled{false};
    std::function<QImage()> m_compute;
    QImage m_result;
    std::exception_ptr m_failure;
    QList<std::pair<QObject*, std::function<void()>>> m_listeners;
};

} // namespace quillane
