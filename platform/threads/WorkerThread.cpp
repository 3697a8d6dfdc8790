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

WorkerThread::~WorkerThread()
{
    if (m_Thread.joinable())
        m_Thread.join();
}

void WorkerThread::Start(std::function<void(WorkerThread&)> body, std::function<void(WorkerThread&)> completion)
{
    m_Thread = std::thread([this, body = std::move(body), completion = std::move(completion)] {
        body(*this);
        // Taken first: the completion may release this worker, and nothing touches it
        // once the completion is handed over.
        std::vector<std::shared_ptr<void>> leftovers = std::move(m_Leftovers);
        const bool toTheEnd = m_LeaveToTheEnd;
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
        // The job's memory is free now, but the heap would keep it: a session of one job
        // after another would hold more after each, as what every job leaves free in the
        // heap lies a little further on.
        if (!toTheEnd)
            GiveMemoryBackToTheSystem();
    });
}

} // namespace platform
