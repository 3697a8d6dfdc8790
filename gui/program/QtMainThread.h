#pragma once

#include "platform/threads/MainThread.h"

#include <QObject>

#include <thread>

namespace gui {

// The main thread of a window program: work handed over from a job's thread is queued
// on the Qt event loop (and waited for when asked), so the window never waits for a job
// and a job's progress and log lines reach the window in order; the window looks at a
// job's log at its own pace, and a job hands over its latest step without waiting.
class QtMainThread : public platform::MainThread {
public:
    QtMainThread();

    void Perform(std::function<void()> task, bool wait) override;
    bool IsMainThread() const override { return std::this_thread::get_id() == m_Owner; }
    bool TakesReportsInStep() const override { return false; }
    // Runs the event loop (windows included) until `done` answers true.
    void RunUntil(const std::function<bool()>& done) override;

private:
    std::thread::id m_Owner;
    QObject m_Receiver;
};

} // namespace gui
