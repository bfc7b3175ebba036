#pragma once

#include "platform/pictureio/AnimationStream.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

class QWidget;

namespace quillane {

// Plays an animated picture (GIF, WebP, APNG) at its frames' timing, as often as its file
// says. Display only: frameShown() hands each frame to the view, and nothing else changes.
//
// The frames are decoded on a thread of the player's own by an AnimationStream (one decoder
// helper, which keeps the file open), at most kFramesAhead ahead of the one shown: the window
// never waits for a decode, and memory holds a few frames whatever the animation's length.
// Playing pauses while the view's window is minimised or the view hidden; stop() ends the
// thread and its helper before it returns.
class AnimationPlayer : public QObject {
    Q_OBJECT
public:
    static constexpr int kFramesAhead = 2;

    // `view`: where the frames are shown; its visibility and window state pause playing.
    explicit AnimationPlayer(QWidget* view, qint64 pixelBudget = kDefaultPixelBudget);
    ~AnimationPlayer() override;

    // Plays the animation of `path`, whose first frame the view shows already: the second
    // comes after the first's delay. A file that fails to play stops it, silently: the first
    // frame stays, as a still picture.
    void play(const QString& path);
    void stop();
    bool isPlaying() const { return bool(m_worker); }
    bool isPaused() const { return m_paused; }

    // How long a frame stays: the file's delay, except that delays of 10 ms and less, which
    // many files carry meaning "as fast as possible", are 100 ms as in web browsers.
    static int shownDelay(int fileDelay) { return fileDelay <= 10 ? 100 : fileDelay; }

    // The helper decoding the frames, 0 when none (for tests).
    qint64 helperProcessId() const;

signals:
    void frameShown(const QImage& frame, int index);
    // The animation has played as often as its file says; its last frame stays.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Worker;
    void frameArrived(quint64 generation);
    void showNext();
    void updatePause();

    QWidget* m_view;
    QPointer<QWidget> m_window; // whose minimising pauses
    qint64 m_pixelBudget;
    std::unique_ptr<Worker> m_worker;
    QTimer m_timer;
    quint64 m_generation = 0;
    bool m_started = false; // the first frame has come
    bool m_waiting = false; // its time came before the next frame did
    bool m_paused = false;
    int m_delay = 100; // of the frame shown
    int m_plays = 0;
    int m_played = 0;
};

} // namespace quillane
