#pragma once

#include "platform/threads/MainThread.h"

#include <atomic>
#include <functional>
#include <thread>

namespace platform {

// Runs one job's body on a thread of its own and then its completion on the main
// thread. Any thread may mark it cancelled; the body looks at the flag when it can.
class WorkerThread {
public:
    explicit WorkerThread(MainThread& main) : m_Main(main) {}
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts `body` on a new thread; once it has returned, `completion` is performed
    // on the main thread. A worker runs one body in its life; it may be released by
    // its own completion.
    void Start(std::function<void(WorkerThread&)> body, std::function<void(WorkerThread&)> completion);

    void Cancel() { m_Cancelled.store(true); }
    bool IsCancelled() const { return m_Cancelled.load(); }
    // True once the body has returned and its completion is running or has run.
    bool IsFinished() const { return m_Finished.load(); }

    MainThread& Main() const { return m_Main; }

private:
    MainThread& m_Main;
    std::thread m_Thread;
    std::atomic<bool> m_Cancelled{false};
    std::atomic<bool> m_Finished{false};
};

} // namespace platform
