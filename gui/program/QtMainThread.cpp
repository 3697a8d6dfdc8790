/*
 * Runs tasks on the thread that built this object, by queuing lambdas on m_Receiver, which lives
 * there. PerformSoon numbers its tasks in m_Soon and runs them after a kSoon delay. Perform first
 * runs every soon task numbered below the count it saw, which keeps the hand-over order. RunUntil
 * spins a nested event loop that checks its predicate.
 */
#include "gui/program/QtMainThread.h"

#include <QEventLoop>
#include <QTimer>

namespace gui {

QtMainThread::QtMainThread() : m_Owner(std::this_thread::get_id()) {}

void QtMainThread::Perform(std::function<void()> task, bool wait)
{
    if (IsMainThread()) {
        task();
        return;
    }
    // The tasks handed over soon before this one run first, as they came.
    std::uint64_t upto = 0;
    {
        const std::lock_guard lock(m_SoonMutex);
        // A snapshot of the count: with a count of 3, soon tasks 0, 1 and 2 run before this task.
        upto = m_SoonCount;
    }
    QMetaObject::invokeMethod(
        &m_Receiver,
        [this, upto, task = std::move(task)] {
            RunSoonTasks(upto);
            task();
        },
        wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void QtMainThread::PerformSoon(std::function<void()> task)
{
    if (IsMainThread()) {
        task();
        return;
    }
    std::uint64_t upto = 0;
    {
        const std::lock_guard lock(m_SoonMutex);
        // The task takes its number before the count goes up, so upto (number plus one) includes
        // it.
        m_Soon.emplace_back(m_SoonCount++, std::move(task));
        upto = m_SoonCount;
    }
    QObject* receiver = &m_Receiver;
    QMetaObject::invokeMethod(
        receiver, [this, receiver, upto] { QTimer::singleShot(kSoon, receiver, [this, upto] { RunSoonTasks(upto); }); },
        Qt::QueuedConnection);
}

void QtMainThread::RunSoonTasks(std::uint64_t upto)
{
    for (;;) {
        std::function<void()> task;
        {
            const std::lock_guard lock(m_SoonMutex);
            // Stops at the first task numbered at or above upto; later tasks wait for their own
            // call.
            if (m_Soon.empty() || m_Soon.front().first >= upto)
                return;
            task = std::move(m_Soon.front().second);
            m_Soon.pop_front();
        }
        // Runs outside the lock, so a task can hand over more tasks.
        task();
    }
}

void QtMainThread::RunUntil(const std::function<bool()>& done)
{
    if (done())
        return;
    QEventLoop loop;
    // Looked at after every pass of events, and at least this often.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start();
    loop.exec();
}

} // namespace gui
