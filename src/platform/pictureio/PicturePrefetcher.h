#pragma once

#include "platform/pictureio/PictureFormats.h"
#include "platform/pictureio/PictureMetadata.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace quillane {

class PictureLoader;

// What identifies one version of a file: reading it again is only skipped while all of
// these are unchanged.
struct FileStamp {
    QString path;
    qint64 size = -1; // -1: no such file
    QDateTime modified;
    QDateTime changed;
    bool operator==(const FileStamp&) const = default;
    static FileStamp of(const QString& path);
};

// How far a picture asked for ahead has come.
enum class PrefetchState {
    NotAsked, // not the last request (or already taken)
    Pending,  // waiting for its turn or being decoded
    Ready,    // decoded: taking it waits for nothing
    Failed,   // its decode failed: reading it would only report the error
};

// Decodes pictures on a thread of its own: pictures to finish (a reduction of them is on
// screen and the whole one is wanted soon), then one picture ahead of need.
//
// Decodes one picture ahead of need, in a decoder helper of its own driven from a thread of
// its own, while the window goes on; the picture is then taken when it is asked for. A newer
// request replaces one not yet started. The thread and its helper start at the first
// request and end with the prefetcher, which does not wait for a decode under way: its
// helper is ended. While it is held, what is asked for waits and no helper is started.
class PicturePrefetcher {
    struct Gate;

public:
    explicit PicturePrefetcher(qint64 pixelBudget = kDefaultPixelBudget);
    ~PicturePrefetcher();
    PicturePrefetcher(const PicturePrefetcher&) = delete;
    PicturePrefetcher& operator=(const PicturePrefetcher&) = delete;

    // Asks for `path` ahead; with a `cover`, at no more than a view of that size needs (a
    // large JPEG then comes as a draft, its exact pixels decoded once it is shown).
    void request(const QString& path, QSize cover = {});

    // Until release(), nothing is decoded and the thread and its helper are not started: a
    // window's first paint has the cores to itself. Whoever waits for a job releases the hold.
    void hold();
    void release();

    // One picture to be decoded whole, before any prefetch, in the order asked.
    class Job {
    public:
        // `whenDone` runs on the prefetcher's thread once the picture is decoded or failed.
        explicit Job(QString path, std::function<void()> whenDone = {})
            : m_path(std::move(path)), m_whenDone(std::move(whenDone)) {}
        void setWhenDone(std::function<void()> whenDone) { m_whenDone = std::move(whenDone); }
        const QString& path() const { return m_path; }
        // The picture, once decoded; a failure to decode it (FacilityError) is thrown.
        QImage wait();
        bool done() const;

    private:
        friend class PicturePrefetcher;
        void settle(QImage picture, std::exception_ptr failure);

        const QString m_path;
        std::shared_ptr<Gate> m_gate; // the prefetcher's, while it has the job
        std::function<void()> m_whenDone;
        mutable std::mutex m_mutex;
        std::condition_variable m_settled;
        bool m_done = false;
        QImage m_picture;
        std::exception_ptr m_failure;
    };
    // Queues `job`. While nobody but the prefetcher holds it any more, it is dropped undone.
    void finish(std::shared_ptr<Job> job);

    struct Result {
        FileStamp stamp; // of the file as it was before it was read
        QImage picture;  // null when it could not be decoded
        PictureMetadata metadata;
        QSize fullSize; // the whole picture's: larger than `picture` when that is a draft
    };
    // The picture of `path` when it was the last request: waits for its decode if it is
    // still running. Nothing for any other path. The result is handed out once.
    std::optional<Result> take(const QString& path);

    PrefetchState state(const QString& path) const;
    int decodes() const;
    bool busy() const; // a decode is under way
    bool idle() const; // no decode under way nor asked for and still to start

private:
    // What a job waited for releases its prefetcher through, for as long as that exists.
    struct Gate {
        explicit Gate(PicturePrefetcher* prefetcher) : owner(prefetcher) {}
        std::mutex mutex;
        PicturePrefetcher* owner;
        void open();
    };
    void run();
    void startThread();
    void runJob(PictureLoader& loader, const std::shared_ptr<Job>& job);

    qint64 m_pixelBudget;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_wanted; // requested, not yet started
    QSize m_wantedCover;
    QString m_working; // being decoded
    std::optional<Result> m_done;
    QString m_donePath;
    bool m_stopping = false;
    bool m_held = false;
    const std::shared_ptr<Gate> m_gate = std::make_shared<Gate>(this);
    int m_decodes = 0;
    std::deque<std::shared_ptr<Job>> m_jobs;
    PictureLoader* m_loader = nullptr; // the thread's, while it runs
    std::thread m_thread;
};

} // namespace quillane
