#pragma once

#include "jobs/AppServices.h"
#include "jobs/JobLog.h"
#include "jobs/MessageInterface.h"
#include "threads/WorkerThread.h"

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace app {

// What a window (or the console) shows of a job panel. Called on the main thread.
class PanelView {
public:
    virtual ~PanelView() = default;
    virtual void setActionTitle(const std::string& /*title*/, const std::string& /*tooltip*/) {}
    virtual void setProgressValue(double /*value*/) {}
    virtual void reloadLog() {}
    // 0: the settings, 1: the log.
    virtual void showContentView(int /*id*/) {}
    virtual void requestAttention(bool /*critical*/) {}
    // The application is to end (after an internal error).
    virtual void terminate() {}
    // Runs the input chooser; true when an input was chosen and stored.
    virtual bool selectInput() { return false; }
};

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
class JobController : public MessageDelegate {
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

    JobController(const AppServices& services, PanelView& view, const Texts& texts);
    ~JobController() override;
    JobController(const JobController&) = delete;
    JobController& operator=(const JobController&) = delete;

    // The action button (main thread).
    void mainAction();

    bool inProgress() const { return m_InProgress; }
    int errorCode() const { return m_ErrorCode.load(); }
    // The last job was stopped by a cancel before it was complete.
    bool wasCancelled() const { return m_LastCancelled; }
    // The last job was cancelled after its last step that stops, and so is complete:
    // its output is whole, yet it opens nothing and asks for no attention.
    bool cancelledWhenComplete() const { return m_CancelledWhenComplete; }
    int currentContentViewID() const { return m_VisibleView; }
    bool canSaveLog() const { return m_Log.HasPlain(); }
    std::vector<std::string> logData() const { return m_Log.Plain(); }
    std::string menuStartTitle() const;
    const JobLog& log() const { return m_Log; }
    double progress() const { return m_Progress; }
    // True from the start of a job until its completion has run (main thread).
    bool jobActive() const { return m_Worker != nullptr; }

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

    // Sets the result code, logs the plain line and throws the named failure.
    [[noreturn]] void fail(int code, const std::string& plainLine, const std::string& name, const std::string& reason);

    std::string Localized(const std::string& key) const { return m_Services.bundle.LocalizedString(key); }
    void setActionTitle(const char* title, const char* tooltip);
    void showContentView1();
    void showContentView2();
    // Shows a one-button alert on the main thread and waits for it.
    void showAlert(const std::string& title, const std::string& message) const;

    const AppServices& m_Services;
    PanelView& m_View;
    JobLog m_Log;

private:
    void start();
    void body(platform::WorkerThread& worker);
    void finished(platform::WorkerThread& worker);
    void handleFailure(const JobFailure& failure, platform::WorkerThread& worker);

    const Texts& m_Texts;
    std::unique_ptr<platform::WorkerThread> m_Worker;
    std::atomic<int> m_ErrorCode{kSound};
    std::atomic<bool> m_InProgress{false};
    std::atomic<bool> m_Completed{false};   // the steps of the running job all ran
    bool m_LastCancelled = false;
    bool m_CancelledWhenComplete = false;
    int m_VisibleView = -1;
    double m_Progress = 0;
};

} // namespace app
