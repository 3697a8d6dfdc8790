#pragma once

#include "platform/threads/MainThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// Keeps `object` to the end of the process, which gives its memory back with the rest in
// one step: for a large model the program is done with at its end, whose freeing object
// by object would only keep the user waiting. Any thread.
void LeaveToTheProcessEnd(std::shared_ptr<void> object);

// A thread that runs the work handed to it one piece after another: the jobs of one
// panel, so that a run of many movies starts one thread, and one heap of small objects
// comes with it, rather than one per movie. It starts with the first piece of work.
class JobThread {
public:
    JobThread() = default;
    // Lets the work handed over run, then ends the thread.
    ~JobThread();
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    // Runs `work` on this thread once the work handed over before it has run.
    void Run(std::function<void()> work);

private:
    void Serve();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Work;
    bool m_Ending = false;
    std::thread m_Thread;
};

// Runs one job's body on a thread of its own (or on a JobThread) and then its
// completion on the main thread. Any thread may mark it cancelled; the body looks at the
// flag when it can.
class WorkerThread {
public:
    explicit WorkerThread(MainThread& main, JobThread* thread = nullptr) : m_Main(main), m_JobThread(thread) {}
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts `body` on a new thread (or the JobThread); once it has returned,
    // `completion` is performed on the main thread. A worker runs one body in its life;
    // it may be released by its own completion.
    void Start(std::function<void(WorkerThread&)> body, std::function<void(WorkerThread&)> completion);

    // On the worker's thread, from the body: `object` is freed on this thread once the
    // completion has been handed over, so that the user does not wait for a large
    // model to be taken apart. Its memory came from this thread's heap, where freeing is
    // cheapest. Whoever releases the worker waits for that.
    void FreeAfterTheCompletion(std::shared_ptr<void> object) { m_Leftovers.push_back(std::move(object)); }
    // Before Start: what the body leaves is kept to the process's end instead (the
    // last job of a program that ends with it).
    void LeaveToTheProcessEnd() { m_LeaveToTheEnd = true; }
    // Before Start: once what the body left is freed, the memory goes back to the system,
    // for a program that waits between its jobs (a window): the heap would keep what
    // each job left free, a little further on after each, and a long session would hold
    // more and more. Without it the heap keeps that memory for the next job, which in a
    // run of movies one after another takes it up again at once, where memory given back
    // would be faulted in anew at every movie.
    void GiveMemoryBackAfterTheJob() { m_GiveMemoryBack = true; }

    void Cancel() { m_Cancelled.store(true); }
    bool IsCancelled() const { return m_Cancelled.load(); }
    // True once the body has returned and its completion is running or has run.
    bool IsFinished() const { return m_Finished.load(); }
    // True once, after that, what the body left has been freed (or kept to the process's
    // end) and, where asked, its memory given back: the thread is done with the job.
    bool IsDoneWith() const
    {
        return m_Done.valid() && m_Done.wait_for(std::chrono::seconds{0}) == std::future_status::ready;
    }

    MainThread& Main() const { return m_Main; }

private:
    MainThread& m_Main;
    JobThread* m_JobThread;
    std::thread m_Thread;
    // Ready once the job and what it left are done with.
    std::future<void> m_Done;
    std::atomic<bool> m_Cancelled{false};
    std::atomic<bool> m_Finished{false};
    std::vector<std::shared_ptr<void>> m_Leftovers;
    bool m_LeaveToTheEnd = false;
    bool m_GiveMemoryBack = false;
};

} // namespace platform
