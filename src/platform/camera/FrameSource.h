#pragma once

#include <QMutex>
#include <QObject>
#include <QVideoFrame>
#include <atomic>

namespace quillane {

// A source of live video frames that can be switched on and off. Whatever thread a concrete
// source produces its frames on, they reach frameArrived on the thread this object lives in
// (the user-interface thread), and only while the source is on.
//
// Frames never queue up: while one frame is being handled, one more may wait, and any frame
// that arrives while one is already waiting is dropped.
class FrameSource : public QObject {
    Q_OBJECT
public:
    explicit FrameSource(QObject* parent = nullptr);
    ~FrameSource() override;

    // Switches capture on. A source without a usable device starts nothing and reports
    // nothing: no frame follows, and the source can be switched off and on again.
    void start();
    // Switches capture off: the device is released and no frame is delivered after this,
    // even one that was already on its way.
    void stop();
    bool isActive() const { return m_active.load(); }

    // Frames dropped because one was already waiting, since construction.
    int droppedFrames() const;

signals:
    void frameArrived(const QVideoFrame& frame);

protected:
    virtual void startCapture() = 0;
    virtual void stopCapture() = 0;
    // Hands a new frame over; callable from any thread.
    void offer(const QVideoFrame& frame);

private:
    void deliver();

    mutable QMutex m_mutex;
    QVideoFrame m_waiting;
    bool m_hasWaiting = false;
    int m_dropped = 0;
    std::atomic<bool> m_active{false};
    bool m_delivering = false;
    bool m_deliverAgain = false;
};

} // namespace quillane
