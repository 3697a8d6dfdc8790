#pragma once

#include "platform/threads/MainThread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace platform {

// Keeps `object` to the end of the process, which gives its memory back with the rest in
// one step: for a large model the program is done with at its end, whose freeing object
// by object would only keep the user waiting. Any thread.
void LeaveToTheProcessEnd(std::shared_ptr<void> object);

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

    // On the worker's thread, from the body: `object` is freed on this thread once the
    // completion has been handed over, so that the user does not wait for a large
    // model to be taken apart, and the memory goes back to the system. Its memory came
    // from this thread's heap, where freeing is cheapest. Whoever releases the worker
    // waits for that.
    void FreeAfterTheCompletion(std::shared_ptr<void> object) { m_Leftovers.push_back(std::move(object)); }
    // Before Start: what the body leaves is kept to the process's end instead (the
    // last job of a program that ends with it).
    void LeaveToTheProcessEnd() { m_LeaveToTheEnd = true; }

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
    std::vector<std::shared_ptr<void>> m_Leftovers;
    bool m_LeaveToTheEnd = false;
};

} // namespace platform
