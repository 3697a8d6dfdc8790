#pragma once

#include "LowCoreBase/base/Interface.h"
#include "appbase/shared/AppServices.h"
#include "appbase/shared/HandOff.h"
#include "appbase/shared/JobLog.h"
#include "platform/threads/WorkerThread.h"

#include <atomic>
#include <cstdarg>
#include <limits>
#include <memory>

namespace app {

// The panel that runs a job, told of progress and of new log lines on the main thread.
class MessageDelegate {
public:
    virtual ~MessageDelegate() = default;
    virtual void setProgress(int percent) = 0;
    // Shows the new lines, and the progress steps that came among them in their places.
    virtual void reloadLogArray() = 0;
};

// The program's engine callback: every engine line goes into the plain log as sent and
// into the shown log translated and styled; errors and questions become alerts on the
// main thread; once the job's worker is cancelled, each log call logs its line and
// then throws stop_exception. Made on the job's thread, one per job.
//
// A console is told of new lines without waiting, a moment later, once while it has not
// yet taken them, however many come meanwhile (an extraction logs a line per object, tens
// of thousands of them). Its progress steps go into the log in their places among the
// lines, and come with them, so that it shows each in order without the job waiting.
// A window's job never waits for it either: the window looks at the log at its own
// pace, and is handed the furthest step once while it has not taken the last.
class CMessageInterface : public CInterface {
public:
    explicit CMessageInterface(const AppServices& services);

    void SetDelegate(MessageDelegate* delegate) { m_Delegate = delegate; }
    void SetLogArray(JobLog* log) { m_Log = log; }
    void SetThread(platform::WorkerThread* worker) { m_Worker = worker; }

    void SetPercentDone(char percent) override;
    void SendMessage(const char* format, ...) override QUENBY_PRINTF(2, 3);
    void SendWarning(const char* format, ...) override QUENBY_PRINTF(2, 3);
    int SendError(const char* format, ...) override QUENBY_PRINTF(2, 3);
    void AskUser(AskUserMessage& answer, const char* format, ...) override QUENBY_PRINTF(3, 4);
    void SendCriticalError(const char* format, ...) override QUENBY_PRINTF(2, 3);
    void StopIfCancelled() override;
    // Freed on the job's thread once the job's end is shown.
    void FreeAfterTheJob(std::shared_ptr<void> object) override;

    // The common step of the four log calls; may throw stop_exception.
    void AddLogMessage(const char* format, va_list args, LogKind kind);

private:
    // Logs the line; true when the job is cancelled and must stop.
    bool LogLine(const char* format, va_list args, LogKind kind);
    // Tells the console of what was logged, once while it has not taken the last.
    void HandOverLog();
    bool IsBound() const { return m_Delegate != nullptr && m_Log != nullptr; }
    std::string Translated(const char* format, va_list args) const;

    const AppServices& m_Services;
    HandOff m_LogHandOff;
    HandOff m_StepHandOff;
    // The furthest step so far, read when the main thread takes the progress hand-off.
    std::shared_ptr<std::atomic<int>> m_Percent =
        std::make_shared<std::atomic<int>>(std::numeric_limits<int>::min());
    MessageDelegate* m_Delegate = nullptr;
    JobLog* m_Log = nullptr;
    platform::WorkerThread* m_Worker = nullptr;
};

} // namespace app
