#include "editing/AnimationPlayer.h"

#include <QEvent>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace quillane {

// The decoding thread: keeps up to kFramesAhead frames ready. Its stream (and with it the
// helper) is made and ended on this thread, which the helper's life is tied to.
class AnimationPlayer::Worker {
public:
    Worker(AnimationPlayer* player, quint64 generation, QString path, qint64 pixelBudget)
        : m_thread([this, player, generation, path = std::move(path), pixelBudget] {
              run(player, generation, path, pixelBudget);
          }) {}

    ~Worker() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            if (m_stream)
                m_stream->abandon(); // a decode under way ends now
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // The next frame, if one is ready; `over` when none will come any more.
    std::optional<AnimationStream::Frame> take(bool& over) {
        std::optional<AnimationStream::Frame> frame;
        {
            const std::lock_guard lock(m_mutex);
            if (!m_ahead.empty()) {
                frame = std::move(m_ahead.front());
                m_ahead.pop_front();
            }
            over = m_failed && m_ahead.empty() && !frame;
        }
        m_changed.notify_all();
        return frame;
    }

    qint64 helperProcessId() const { return m_helper; }

private:
    void run(AnimationPlayer* player, quint64 generation, const QString& path, qint64 pixelBudget) {
        AnimationStream stream(pixelBudget);
        m_helper = stream.helperProcessId();
        {
            const std::lock_guard lock(m_mutex);
            m_stream = &stream;
            if (m_stopping)
                stream.abandon();
        }
        for (bool first = true;; first = false) {
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock,
                               [this] { return m_stopping || m_ahead.size() < kFramesAhead; });
                if (m_stopping)
                    break;
            }
            std::optional<AnimationStream::Frame> frame;
            try {
                frame = first ? stream.open(path) : stream.next();
            } catch (...) { // the animation ends here; its first frame stays shown
            }
            {
                const std::lock_guard lock(m_mutex);
                if (frame)
                    m_ahead.push_back(std::move(*frame));
                else
                    m_failed = true;
            }
            QMetaObject::invokeMethod(
                player, [player, generation] { player->frameArrived(generation); },
                Qt::QueuedConnection);
            if (!frame)
                break;
        }
        const std::lock_guard lock(m_mutex);
        m_stream = nullptr;
        m_helper = 0;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<AnimationStream::Frame> m_ahead;
    AnimationStream* m_stream = nullptr;
    bool m_stopping = false;
    bool m_failed = false;
    std::atomic<qint64> m_helper{0};
    std::thread m_thread; // last: it starts once the rest is made
};

AnimationPlayer::AnimationPlayer(QWidget* view, qint64 pixelBudget)
    : QObject(view), m_view(view), m_pixelBudget(pixelBudget) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AnimationPlayer::showNext);
}

AnimationPlayer::~AnimationPlayer() {
    stop();
}

void AnimationPlayer::play(const QString& path) {
    stop();
    m_started = m_waiting = false;
    m_played = 0;
    m_window = m_view->window();
    m_window->installEventFilter(this);
    m_view->installEventFilter(this);
    m_worker = std::make_unique<Worker>(this, ++m_generation, path, m_pixelBudget);
    updatePause();
}

void AnimationPlayer::stop() {
    m_timer.stop();
    m_worker.reset();
    if (m_window)
        m_window->removeEventFilter(this);
    m_view->removeEventFilter(this);
}

qint64 AnimationPlayer::helperProcessId() const {
    return m_worker ? m_worker->helperProcessId() : 0;
}

void AnimationPlayer::frameArrived(quint64 generation) {
    if (generation != m_generation || !m_worker)
        return;
    if (!m_started) {
        // The view shows the first frame already (it is the picture): its time starts now.
        bool over = false;
        const std::optional<AnimationStream::Frame> first = m_worker->take(over);
        if (!first) {
            if (over)
                stop();
            return;
        }
        m_started = true;
        m_plays = first->plays;
        m_delay = shownDelay(first->delay);
        if (!m_paused)
            m_timer.start(m_delay);
        return;
    }
    if (m_waiting) {
        m_waiting = false;
        showNext();
    }
}

void AnimationPlayer::showNext() {
    if (!m_worker || m_paused)
        return;
    bool over = false;
    std::optional<AnimationStream::Frame> frame = m_worker->take(over);
    if (!frame) {
        if (over)
            stop();
        else
            m_waiting = true; // shown as soon as it comes
        return;
    }
    if (frame->index == 0 && m_plays != 0 && ++m_played >= m_plays) {
        stop();
        emit finished();
        return;
    }
    m_delay = shownDelay(frame->delay);
    emit frameShown(frame->picture, frame->index);
    m_timer.start(m_delay);
}

void AnimationPlayer::updatePause() {
    const bool paused =
        !m_view->isVisible() || (m_window && m_window->windowState() & Qt::WindowMinimized);
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (m_paused)
        m_timer.stop();
    else if (m_started && !m_waiting)
        m_timer.start(m_delay); // the frame shown gets its whole time again
}

bool AnimationPlayer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
        // After the event's own handling, once the visibility it tells of is in force.
        QMetaObject::invokeMethod(this, &AnimationPlayer::updatePause, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quillane
