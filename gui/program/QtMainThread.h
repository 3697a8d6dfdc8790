#pragma once

#include "platform/threads/MainThread.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace gui {

// The main thread of a window program: work handed over from a job's thread is queued
// on the Qt event loop (and waited for when asked), so the window never waits for a job
// and a job's progress and log lines reach the window in order; the window looks at a
// job's log at its own pace, and a job hands over its latest step without waiting.
class QtMainThread : public platform::MainThread {
public:
    QtMainThread();

    void Perform(std::function<void()> task, bool wait) override;
    void PerformSoon(std::function<void()> task) override;
    bool IsMainThread() const override { return std::this_thread::get_id() == m_Owner; }
    bool TakesReportsInStep() const override { return false; }
    // Runs the event loop (windows included) until `done` answers true.
    void RunUntil(const std::function<bool()>& done) override;

private:
    // Runs the tasks handed over soon that came before the `upto`th.
    void RunSoonTasks(std::uint64_t upto);

    std::thread::id m_Owner;
    QObject m_Receiver;
    std::mutex m_SoonMutex;
    // Tasks handed over soon, numbered in the order they came; how many have come.
    std::deque<std::pair<std::uint64_t, std::function<void()>>> m_Soon;
    std::uint64_t m_SoonCount = 0;
};

} // namespace gui
