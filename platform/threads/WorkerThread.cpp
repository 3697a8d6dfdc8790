#include "platform/threads/WorkerThread.h"

namespace platform {

WorkerThread::~WorkerThread()
{
    if (m_Thread.joinable())
        m_Thread.join();
}

void WorkerThread::Start(std::function<void(WorkerThread&)> body, std::function<void(WorkerThread&)> completion)
{
    m_Thread = std::thread([this, body = std::move(body), completion = std::move(completion)] {
        body(*this);
        m_Main.Perform(
            [this, completion] {
                // The completion may release this worker: nothing touches it afterwards.
                m_Finished.store(true);
                if (completion)
                    completion(*this);
            },
            false);
    });
}

} // namespace platform
