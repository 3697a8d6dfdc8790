#pragma once

#include "platform/threads/MainThread.h"

#include <atomic>
#include <functional>
#include <memory>

namespace app {

// A notice a job's thread gives the main thread (new log lines, a progress step)
// without waiting for it, and only once while the main thread has not yet taken the
// last one: a job may report thousands of times a second, and the main thread reads
// what is new whenever it takes the notice. The task runs after the notice is marked
// taken, so that whatever comes while it runs brings another. A notice given `soon` is
// taken a moment later (MainThread::PerformSoon): a main thread with nothing else to do
// then takes many notices at once rather than waking for each.
class HandOff {
public:
    void Give(platform::MainThread& main, std::function<void()> task, bool soon = false)
    {
        if (m_Pending->exchange(true))
            return;
        // The state is shared with the hand-off, which may run after its giver has gone.
        auto notice = [pending = m_Pending, task = std::move(task)] {
            *pending = false;
            task();
        };
        if (soon)
            main.PerformSoon(std::move(notice));
        else
            main.Perform(std::move(notice), false);
    }

private:
    std::shared_ptr<std::atomic<bool>> m_Pending = std::make_shared<std::atomic<bool>>(false);
};

} // namespace app
