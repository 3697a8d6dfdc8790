#include "platform/threads/WorkerThread.h"

#include "LowCoreBase/base/SystemMemory.h"

#include <mutex>

namespace platform {

void LeaveToTheProcessEnd(std::shared_ptr<void> object)
{
    // Never destroyed: what it holds stays reachable to the very end.
    static std::mutex guard;
    static auto* left = new std::vector<std::shared_ptr<void>>();
    const std::lock_guard lock(guard);
    left->push_back(std::move(object));
}

JobThread::~JobThread()
{
    {
        const std::lock_guard lock(m_Mutex);
        m_Ending = true;
    }
    m_Changed.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

void JobThread::Run(std::function<void()> work)
{
    {
        const std::lock_guard lock(m_Mutex);
        m_Work.push_back(std::move(work));
        if (!m_Thread.joinable())
            m_Thread = std::thread([this] { Serve(); });
    }
    m_Changed.notify_all();
}

void JobThread::Serve()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_Mutex);
            m_Changed.wait(lock, [this] { return m_Ending || !m_Work.empty(); });
            if (m_Work.empty())
                return;
            work = std::move(m_Work.front());
            m_Work.pop_front();
        }
        work();
    }
}

WorkerThread::~WorkerThread()
{
    if (m_Thread.joinable())
        m_Thread.join();
    else if (m_Done.valid())
        m_Done.wait();
}

void WorkerThread::Start(std::function<void(WorkerThread&)> body, std::function<void(WorkerThread&)> completion)
{
    auto run = [this, body = std::move(body), completion = std::move(completion)] {
        body(*this);
        // Taken first: the completion may release this worker, and nothing touches it
        // once the completion is handed over.
        std::vector<std::shared_ptr<void>> leftovers = std::move(m_Leftovers);
        const bool toTheEnd = m_LeaveToTheEnd;
        const bool giveBack = m_GiveMemoryBack && !toTheEnd;
        m_Main.Perform(
            [this, completion] {
                m_Finished.store(true);
                if (completion)
                    completion(*this);
            },
            false);
        for (std::shared_ptr<void>& leftover : leftovers) {
            if (toTheEnd)
                platform::LeaveToTheProcessEnd(std::move(leftover));
            else
                leftover.reset();
        }
        if (giveBack)
            GiveMemoryBackToTheSystem();
    };
    // Held by the work itself, so that telling of its end touches nothing of a worker
    // its completion may have released.
    auto done = std::make_shared<std::promise<void>>();
    m_Done = done->get_future();
    auto work = [run = std::move(run), done] {
        run();
        done->set_value();
    };
    if (m_JobThread == nullptr)
        m_Thread = std::thread(std::move(work));
    else
        m_JobThread->Run(std::move(work));
}

} // namespace platform
