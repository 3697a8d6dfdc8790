#include "platform/threads/MainThread.h"

#include <future>

namespace platform {

MainQueue::MainQueue() : m_Owner(std::this_thread::get_id()) {}

void MainQueue::Perform(std::function<void()> task, bool wait)
{
    if (IsMainThread()) {
        task();
        return;
    }
    if (!wait) {
        {
            const std::lock_guard lock(m_Mutex);
            m_Tasks.push_back(std::move(task));
        }
        m_Changed.notify_all();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    {
        const std::lock_guard lock(m_Mutex);
        m_Tasks.push_back([task = std::move(task), done] {
            try {
                task();
                done->set_value();
            } catch (...) {
                done->set_exception(std::current_exception());
            }
        });
    }
    m_Changed.notify_all();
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
        m_Later.emplace_back(std::chrono::steady_clock::now() + kSoon, std::move(task));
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
            const unsigned long wakes = m_Wakes;
            // Waits for a task, a task due later coming due, or a wake; each new task
            // (one due later among them) is looked at afresh.
            for (;;) {
                if (!m_Tasks.empty()) {
                    task = std::move(m_Tasks.front());
                    m_Tasks.pop_front();
                    break;
                }
                if (!m_Later.empty() && m_Later.front().first <= std::chrono::steady_clock::now()) {
                    task = std::move(m_Later.front().second);
                    m_Later.pop_front();
                    break;
                }
                if (m_Wakes != wakes)
                    break;
                if (m_Later.empty())
                    m_Changed.wait(lock);
                else
                    m_Changed.wait_until(lock, m_Later.front().first);
            }
        }
        if (task)
            task();
    }
}

} // namespace platform
