#pragma once

#include "app/jobs/MessageInterface.h"
#include "app/jobs/OutputSnapshot.h"
#include "app/panels/CustomController.h"
#include "appbase/shared/AppServices.h"
#include "appbase/shared/JobLog.h"
#include "platform/threads/WorkerThread.h"

#include <atomic>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace app {

// A job failure with a name and a reason shown to the user.
struct JobFailure : std::exception {
    JobFailure(std::string n, std::string r) : name(std::move(n)), reason(std::move(r)) {}
    const char* what() const noexcept override { return reason.c_str(); }
    std::string name;
    std::string reason;
};

// The common road of a panel's job (Convert, Extract): one button starts the job,
// cancels it while it runs and, once it has ended, returns from the log to the
// settings. The job runs on a worker thread; failures become named exceptions whose
// reasons are logged and shown in an alert.
class JobController : public CustomController, public MessageDelegate {
public:
    // Result codes: 1 sound; -1 unexpected failure or options not applied; -2 input not
    // loadable; -3 data not copied or not a valid movie; -4 the engine failed.
    enum : int { kSound = 1, kGeneral = -1, kUnreadable = -2, kBadData = -3, kEngineFailed = -4 };

    // The texts of one kind of job: string-table keys and the untranslated log lines.
    struct Texts {
        const char* btnAction;
        const char* btnActionTooltip;
        const char* btnCancel;
        const char* btnCancelTooltip;
        const char* btnDone;
        const char* btnDoneTooltip;
        const char* menuStart;
        const char* menuCancel;
        const char* menuDone;
        const char* txtStart;
        const char* txtEnd;
        const char* txtCancel;
        const char* plainStart;
        const char* plainEnd;
        const char* plainCancel;
    };

    JobController(const AppServices& services, PanelView& view, const Texts& texts, int controllerID);
    ~JobController() override;
    JobController(const JobController&) = delete;
    JobController& operator=(const JobController&) = delete;

    // The action button (main thread).
    void mainAction() override;

    bool inProgress() const override { return m_InProgress; }
    int errorCode() const { return m_ErrorCode.load(); }
    // The last job was stopped by a cancel before it was complete.
    bool wasCancelled() const { return m_LastCancelled; }
    // The last job was cancelled after its last step that stops, and so is complete:
    // its output is whole, yet it opens nothing and asks for no attention.
    bool cancelledWhenComplete() const { return m_CancelledWhenComplete; }
    bool canSaveLog() const override { return m_Log.HasPlain(); }
    std::vector<std::string> logData() const override { return m_Log.Plain(); }
    std::string menuStartTitle() const override;
    // Shows the stored input and output paths.
    void updateFiles() override;
    const JobLog& log() const { return m_Log; }
    double progress() const { return m_Progress; }
    // True from the start of a job until its completion has run (main thread).
    bool jobActive() const { return m_Worker != nullptr; }
    // True once the thread of the job that ended last is done with it: what the job left
    // is freed. Also true when no job has run.
    bool jobLetGo() const { return m_Worker == nullptr && (m_Ended == nullptr || m_Ended->IsDoneWith()); }
    // Whether the next job is the last the program runs before it ends: what the job
    // is done with (its movie) is then left to the process's end, which frees it in one
    // step, instead of being taken apart after the job.
    void setLastOfTheRun(bool last) { m_LastOfTheRun = last; }
    // Waits until the thread of the job that ended has freed what the job left, so that
    // work the main thread does next does not stand on top of it (main thread).
    void waitForTheEndedJob() { m_Ended.reset(); }

    // The application quits while the job runs: the job is cancelled and waited for, as
    // a cancel from the button would. An extraction keeps the files it wrote whole, and
    // the log says how many; only what it left half-written is removed. A conversion
    // that had not finished removes what it wrote. Answers the paths removed. Main thread.
    std::vector<std::filesystem::path> stopForQuit() override;
    bool isStopping() const override { return m_InProgress && m_Stopping; }

    // MessageDelegate, on the main thread.
    void setProgress(int percent) override;
    void reloadLogArray() override;

protected:
    // On the main thread before the job starts: copies what the job needs (paths,
    // options), so nothing it reads can change under it. False: nothing starts.
    virtual bool prepareJob() = 0;
    // The job's steps on the worker thread; failures throw JobFailure (see fail).
    virtual void runSteps(CMessageInterface& messages, platform::WorkerThread& worker) = 0;
    // The message of the failure alert for a failure of this name.
    virtual std::string alertMessageFor(const std::string& name) const = 0;
    // Whether a failure of this name ends the application.
    virtual bool endsApplication(const std::string& /*name*/) const { return false; }
    // On the main thread after the job, once the bar is full; `succeeded` when the
    // result is sound and the job was not cancelled, not even once complete.
    virtual void jobFinished(bool succeeded) = 0;
    // The user-defaults key of the panel's output path ("OutputFile", "OutputFolder").
    virtual const char* outputKey() const = 0;
    // Where the prepared job writes (files and folders, what is below them included).
    virtual std::vector<std::filesystem::path> outputLocations() const = 0;
    // Whether each file the job finished is of use without the rest (the objects of an
    // extraction), so that a quit keeps them as a cancel does; a job whose outputs make
    // one whole (a document and its class files) has them removed.
    virtual bool keepsFinishedFiles() const { return false; }

    // Sets the result code, logs the plain line and throws the named failure.
    [[noreturn]] void fail(int code, const std::string& plainLine, const std::string& name, const std::string& reason);
    // Ends a job that was not to do anything, the user told already: no success (the
    // bar stays empty and nothing is opened), no second alert; the line says what came
    // of it.
    [[noreturn]] void endWithNothingDone(const std::string& plainLine, const std::string& lineKey);

    // Whether the job has logged an error of its own, so that the reason of a failure
    // is already told and the failure is not one to send to the developers.
    bool reasonLogged() const;
    // Whether a line of the job's log starts with `prefix`.
    bool loggedLineStarting(const std::string& prefix) const;
    // The failures of a movie that did not read, every job's alike: the reader has said
    // why, and the movie is at fault, not the program.
    [[noreturn]] void failUnreadable(const std::string& movie);
    [[noreturn]] void failLzma(const std::string& movie);

    std::string Localized(const std::string& key) const { return m_Services.bundle.LocalizedString(key); }
    void setActionTitle(const char* title, const char* tooltip);
    // Shows a one-button alert on the main thread and waits for it.
    void showAlert(const std::string& title, const std::string& message) const;

    const AppServices& m_Services;
    JobLog m_Log;

private:
    void start();
    void body(platform::WorkerThread& worker);
    void finished(platform::WorkerThread& worker);
    void handleFailure(const JobFailure& failure, platform::WorkerThread& worker);
    // Keeps the log for `quenby log save`, where the program keeps each job's.
    void keepLog() const;

    const Texts& m_Texts;
    // Where every job of the panel runs: one thread for a run of many movies. It
    // outlives the workers, which wait for their jobs on it.
    platform::JobThread m_Thread;
    std::unique_ptr<platform::WorkerThread> m_Worker;
    // The worker of the job that ended, whose thread may still be freeing what the job
    // left: released (waited for) before the next job starts, so that two jobs' movies
    // are never held at once.
    std::unique_ptr<platform::WorkerThread> m_Ended;
    bool m_LastOfTheRun = false;
    std::atomic<int> m_ErrorCode{kSound};
    std::atomic<bool> m_InProgress{false};
    // Set by the worker once the job's steps have all run.
    std::atomic<bool> m_StepsDone{false};
    // Set by a cancel on the main thread until the job's completion: the button says the
    // job is stopping and the bar stays where it was.
    bool m_Stopping = false;
    bool m_LastCancelled = false;
    bool m_CancelledWhenComplete = false;
    // Set while a quit waits for the job it stopped: the quit keeps the log, not the
    // job's completion.
    bool m_QuitKeepsLog = false;
    double m_Progress = 0;
    OutputSnapshot m_Outputs;
};

} // namespace app
