#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

// Where work meant for the main thread (every user-interface effect) is handed over.
// A window toolkit posts to its own event loop; the console runs a MainQueue.
class MainThread {
public:
    virtual ~MainThread() = default;
    // Runs `task` on the main thread; with `wait`, returns once it has run. Called on
    // the main thread itself, the task runs at once.
    virtual void Perform(std::function<void()> task, bool wait) = 0;
    // Runs `task` on the main thread a moment later (kSoon at most), without waiting:
    // for work that would otherwise wake the main thread many times a moment, such as
    // showing a job's log lines, which one task then shows together. Tasks still run
    // in the order they were handed over: one handed over at once after it runs after
    // it. Called on the main thread itself, the task runs at once.
    virtual void PerformSoon(std::function<void()> task) { Perform(std::move(task), false); }
    static constexpr std::chrono::milliseconds kSoon{15};
    virtual bool IsMainThread() const = 0;
    // Whether a job's reports are taken in step with it: each new log line handed over as
    // it comes, and each progress step in its place among the lines (a console prints
    // them so). A window looks at a running job's log at its own pace and takes its
    // latest step. The job waits for neither.
    virtual bool TakesReportsInStep() const { return true; }
    // On the main thread: goes on running the main thread's work (handed-over tasks,
    // window events) until `done` answers true.
    virtual void RunUntil(const std::function<bool()>& done) = 0;
};

// A queue of tasks that the thread which made it runs in RunUntil.
class MainQueue : public MainThread {
public:
    MainQueue();

    void Perform(std::function<void()> task, bool wait) override;
    void PerformSoon(std::function<void()> task) override;
    bool IsMainThread() const override { return std::this_thread::get_id() == m_Owner; }

    // Runs queued tasks on the calling (main) thread until `done` answers true; `done`
    // is asked after every task and whenever Wake is called.
    void RunUntil(const std::function<bool()>& done) override;
    // Makes RunUntil look at its condition again.
    void Wake();

private:
    std::thread::id m_Owner;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    // The tasks in the order they came, each with the time it is due (the earliest
    // time for a task handed over at once), and how many are due at once.
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> m_Tasks;
    std::size_t m_AtOnce = 0;
    unsigned long m_Wakes = 0;
};

} // namespace platform
