#pragma once

#include "editing/PendingPicture.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace quillane {

// One thread that makes pending pictures (spread over the cores by the picture operations),
// only ever the latest one handed to it: a picture handed over while another waits replaces
// it. It runs at the interface's priority: a reader waiting for its picture must not wait on
// a thread that anything else on the machine can hold up.
class FullResolutionWorker {
public:
    FullResolutionWorker();
    ~FullResolutionWorker();
    FullResolutionWorker(const FullResolutionWorker&) = delete;
    FullResolutionWorker& operator=(const FullResolutionWorker&) = delete;

    void submit(std::shared_ptr<PendingPicture> picture);

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<PendingPicture> m_next;
    std::shared_ptr<PendingPicture> m_running;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace quillane
