/*
 * Lets other threads hand tasks to the thread that built a MainQueue, which runs them in RunUntil.
 * Each queued task carries a due time: the earliest time point for tasks due at once, which are
 * counted in m_AtOnce, and now plus kSoon for soon ones. Tasks leave the deque in arrival order
 * under m_Mutex, and m_Changed wakes the runner.
 */
#include "platform/threads/MainThread.h"

#include <future>

namespace platform {

MainQueue::MainQueue() : m_Owner(std::this_thread::get_id()) {}

void MainQueue::Perform(std::function<void()> task, bool wait)
{
    // On the owner thread the task runs inline; queuing it with wait here would block on a task
    // only this thread runs.
    if (IsMainThread()) {
        task();
        return;
    }
    if (!wait) {
        {
            const std::lock_guard lock(m_Mutex);
            m_Tasks.emplace_back(std::chrono::steady_clock::time_point::min(), std::move(task));
            ++m_AtOnce;
        }
        m_Changed.notify_all();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    {
        const std::lock_guard lock(m_Mutex);
        m_Tasks.emplace_back(std::chrono::steady_clock::time_point::min(), [task = std::move(task), done] {
            try {
                task();
                done->set_value();
            } catch (...) {
                done->set_exception(std::current_exception());
            }
        });
        ++m_AtOnce;
    }
    m_Changed.notify_all();
    // Rethrows on the caller any exception the task threw.
    finished.get();
}

void MainQueue::PerformSoon(std::function<void()> task)
{
    if (IsMainThread()) {
        task();
        return;
    }
    {
        const std::lock_guard lock(m_Mutex);
        m_Tasks.emplace_back(std::chrono::steady_clock::now() + kSoon, std::move(task));
    }
    m_Changed.notify_all();
}

void MainQueue::Wake()
{
    {
        const std::lock_guard lock(m_Mutex);
        ++m_Wakes;
    }
    m_Changed.notify_all();
}

void MainQueue::RunUntil(const std::function<bool()>& done)
{
    for (;;) {
        if (done())
            return;
        std::function<void()> task;
        {
            std::unique_lock lock(m_Mutex);
            // A changed count means Wake was called during the wait.
            const unsigned long wakes = m_Wakes;
            // The first task runs once it is due, or once a task due at once waits
            // behind it; a wake only asks `done` again.
            for (;;) {
                // m_AtOnce lets a soon task at the front run early, so order holds: a soon task
                // followed by an at-once task runs both without waiting 15 ms.
                if (!m_Tasks.empty() &&
                    (m_AtOnce > 0 || m_Tasks.front().first <= std::chrono::steady_clock::now())) {
                    if (m_Tasks.front().first == std::chrono::steady_clock::time_point::min())
                        --m_AtOnce;
                    task = std::move(m_Tasks.front().second);
                    m_Tasks.pop_front();
                    break;
                }
                if (m_Wakes != wakes)
                    break;
                if (m_Tasks.empty())
                    m_Changed.wait(lock);
                else
                    m_Changed.wait_until(lock, m_Tasks.front().first);
            }
        }
        // Runs outside the lock so the task may queue more; after a wake it is empty and done is
        // asked again.
        if (task)
            task();
    }
}

} // namespace platform
