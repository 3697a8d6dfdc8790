#pragma once

#include "LowCoreBase/base/Interface.h"
#include "appbase/shared/AppServices.h"
#include "appbase/shared/HandOff.h"
#include "appbase/shared/JobLog.h"
#include "converter/datasources/LogTableDataSource.h"
#include "platform/threads/WorkerThread.h"

#include <atomic>
#include <cstdarg>
#include <memory>
#include <string>

namespace converter {

// The converter's engine callback, one per run, made on the run's worker thread: every
// engine line is translated (its format looked up in the string table) and added to the
// main window's log in the style of its kind; progress goes to the progress bar; errors
// and questions become alerts on the main thread. Unlike the main program's callback it
// keeps no untranslated log, filters no line and has no cancellation.
//
// The run never waits for a line to be shown: new lines are handed to the main thread
// without waiting, and only once while the main thread has not taken them yet, however
// many come meanwhile. Nor does it wait for a step to be shown: a window is handed the
// latest the same way, and a console's steps go into the log in their places among the
// lines and come with them.
class CMessageInterface : public CInterface {
public:
    explicit CMessageInterface(const app::AppServices& services);

    // The log the lines go into is the table's data source's.
    void SetLogTable(LogTable* table);
    void SetProgressIndicator(ProgressIndicator* indicator) { m_Progress = indicator; }
    // The run's worker, on whose thread what the run is done with is freed after it.
    void SetThread(platform::WorkerThread* worker) { m_Worker = worker; }

    void SetPercentDone(char percent) override;
    void SendMessage(const char* format, ...) override QUENBY_PRINTF(2, 3);
    void SendWarning(const char* format, ...) override QUENBY_PRINTF(2, 3);
    // Without a log: 1 (go on), nothing shown. Otherwise the line, then a Yes/No alert:
    // 1 for Yes, 0 for No.
    int SendError(const char* format, ...) override QUENBY_PRINTF(2, 3);
    // Whether the user answered No to an error, which stops the engine.
    bool StoppedByAnswer() const { return m_StoppedByAnswer; }
    // Asks even without a log; the answer word is 1 for Yes, 2 for No.
    void AskUser(AskUserMessage& answer, const char* format, ...) override QUENBY_PRINTF(3, 4);
    void SendCriticalError(const char* format, ...) override QUENBY_PRINTF(2, 3);
    // Freed on the run's thread once the run's end is shown.
    void FreeAfterTheJob(std::shared_ptr<void> object) override;

private:
    // Adds the line to the log when there is one, and answers its text.
    std::string AddLogLine(const char* format, va_list args, app::LogKind kind);
    // Tells the main thread of what was logged, once while it has not taken the last.
    void HandOverLog();

    const app::AppServices& m_Services;
    app::HandOff m_LogHandOff;
    app::HandOff m_StepHandOff;
    // The latest step, read when the main thread takes the progress hand-off.
    std::shared_ptr<std::atomic<double>> m_Value = std::make_shared<std::atomic<double>>(0);
    LogTable* m_Table = nullptr;
    app::JobLog* m_Log = nullptr;
    ProgressIndicator* m_Progress = nullptr;
    platform::WorkerThread* m_Worker = nullptr;
    bool m_StoppedByAnswer = false;
};

} // namespace converter
