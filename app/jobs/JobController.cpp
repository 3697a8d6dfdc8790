#include "app/jobs/JobController.h"
#include "app/jobs/LastLog.h"
#include "app/jobs/NamedFormats.h"

#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/StopException.h"
#include "platform/desktop/SystemLog.h"
#include "platform/foundation/StringTable.h"

#include <algorithm>

namespace app {

JobController::JobController(const AppServices& services, PanelView& view, const Texts& texts, int controllerID)
    : CustomController(view, controllerID, true), m_Services(services), m_Texts(texts)
{
}

JobController::~JobController()
{
    // A job still running is told to stop and waited for; its completion is dropped.
    if (m_Worker) {
        m_Worker->Cancel();
        m_Worker.reset();
    }
    m_Ended.reset();
}

std::string JobController::menuStartTitle() const
{
    if (isStopping())
        return "menuStopping";
    if (m_InProgress)
        return m_Texts.menuCancel;
    return currentContentViewID() == 1 ? m_Texts.menuDone : m_Texts.menuStart;
}

void JobController::updateFiles()
{
    auto field = [this](const char* key) {
        const std::string path = m_Services.defaults.GetString(key);
        return path.empty() ? PathField{} : PathField{std::filesystem::path(path).filename().string(), path};
    };
    m_View.showPaths(field("InputFile"), field(outputKey()));
}

void JobController::setActionTitle(const char* title, const char* tooltip)
{
    const std::string t = Localized(title), tip = Localized(tooltip);
    PanelView& view = m_View;
    m_Services.main.Perform([&view, t, tip] { view.setActionTitle(t, tip); }, false);
}

void JobController::showAlert(const std::string& title, const std::string& message) const
{
    platform::AlertRequest request;
    request.style = platform::AlertRequest::Style::Critical;
    request.title = title;
    request.message = message;
    request.buttons = {Localized("OKButton")};
    platform::AlertPresenter& alerts = m_Services.alerts;
    m_Services.main.Perform([&] { alerts.Run(request); }, true);
}

void JobController::mainAction()
{
    if (m_InProgress) {
        // The job stops at its next step, which may be a while away: the button says so
        // at once, and takes no second press meanwhile.
        if (m_Worker && !m_Stopping) {
            m_Worker->Cancel();
            m_Stopping = true;
            m_View.setActionTitle(Localized("btnStopping"), Localized("btnStoppingTooltip"));
            m_View.setActionEnabled(false);
        }
        return;
    }
    if (currentContentViewID() == 1) {
        showContentView1();
        setActionTitle(m_Texts.btnAction, m_Texts.btnActionTooltip);
        m_Progress = 0;
        m_View.setProgressValue(0);
        m_Log.Clear();
        return;
    }
    start();
}

void JobController::start()
{
    if (!prepareJob())
        return;
    m_Progress = 0;
    m_View.setProgressValue(0);
    m_ErrorCode = kSound;
    m_LastCancelled = false;
    m_CancelledWhenComplete = false;
    m_StepsDone = false;
    m_Stopping = false;
    m_Outputs = OutputSnapshot::Take(outputLocations());
    m_InProgress = true;
    showContentView2();
    // Here rather than from the job's thread, so that a cancel pressed at once is not
    // followed by this title arriving late.
    m_View.setActionTitle(Localized(m_Texts.btnCancel), Localized(m_Texts.btnCancelTooltip));
    m_Ended.reset();
    m_Worker = std::make_unique<platform::WorkerThread>(m_Services.main, &m_Thread);
    if (m_LastOfTheRun)
        m_Worker->LeaveToTheProcessEnd();
    if (m_Services.givesMemoryBackAfterEachJob)
        m_Worker->GiveMemoryBackAfterTheJob();
    m_Worker->Start([this](platform::WorkerThread& w) { body(w); },
                    [this](platform::WorkerThread& w) { finished(w); });
}

void JobController::fail(int code, const std::string& plainLine, const std::string& name, const std::string& reason)
{
    m_ErrorCode = code;
    if (!plainLine.empty())
        m_Log.AppendPlain(plainLine);
    throw JobFailure(name, reason);
}

namespace {

// Thrown by endWithNothingDone, past every failure's alert.
struct NothingDone {};

} // namespace

void JobController::endWithNothingDone(const std::string& plainLine, const std::string& lineKey)
{
    m_ErrorCode = kGeneral;
    m_Log.Append(plainLine, Localized(lineKey), LogKind::Error);
    throw NothingDone();
}

void JobController::body(platform::WorkerThread& worker)
{
    m_Log.Clear();
    CMessageInterface messages(m_Services);
    messages.SetDelegate(this);
    messages.SetLogArray(&m_Log);
    messages.SetThread(&worker);

    m_Log.Append(m_Texts.plainStart, Localized(m_Texts.txtStart), LogKind::Message);
    m_Services.main.Perform([this] { reloadLogArray(); }, false);
    try {
        try {
            runSteps(messages, worker);
        } catch (const JobFailure&) {
            throw;
        } catch (const stop_exception&) {
            // Only a cancelled job's messages throw this; the handler logs the cancel.
            throw JobFailure("OtherError", "");
        } catch (const std::exception&) {
            // Our own steps failing unexpectedly (the engine's call is guarded on its own).
            m_ErrorCode = kGeneral;
            m_Log.AppendPlain("Internal Error.");
            throw JobFailure("InternalError", Localized("errOtherInternalErrorMessage"));
        }
        m_StepsDone = true;
        m_Log.Append(m_Texts.plainEnd, Localized(m_Texts.txtEnd), LogKind::Message);
    } catch (const JobFailure& failure) {
        handleFailure(failure, worker);
    } catch (const NothingDone&) {
    }
    m_Services.main.Perform([this] { reloadLogArray(); }, false);
}

bool JobController::reasonLogged() const
{
    return m_Log.LocalCount(LogKind::Error) + m_Log.LocalCount(LogKind::CriticalError) > 0;
}

bool JobController::loggedLineStarting(const std::string& prefix) const
{
    return m_Log.AnyPlain([&](std::string_view l) { return l.starts_with(prefix); });
}

void JobController::failUnreadable(const std::string& movie)
{
    const std::vector<platform::FormatArg> pathArg{movie};
    fail(kBadData, platform::FormatText("Bad SWF file %@. It does not follow the SWF file format.", pathArg),
         "OtherError", platform::FormatText(Localized("errBadSwfFileMessage"), pathArg));
}

void JobController::failLzma(const std::string& movie)
{
    const std::vector<platform::FormatArg> pathArg{movie};
    fail(kBadData, platform::FormatText(std::string("Bad SWF file %@. ") + kLzmaNotSupported + ".", pathArg),
         "OtherError", platform::FormatText(Localized("errLzmaSwfFileMessage"), pathArg));
}

void JobController::handleFailure(const JobFailure& failure, platform::WorkerThread& worker)
{
    if (worker.IsCancelled()) {
        m_Log.Append(m_Texts.plainCancel, Localized(m_Texts.txtCancel), LogKind::Error);
        return;
    }
    if (m_ErrorCode.load() >= 1)
        m_ErrorCode = kGeneral;
    m_Log.AppendLocal(failure.reason, LogKind::CriticalError);
    m_Services.main.Perform([this] { reloadLogArray(); }, false);
    showAlert(failure.reason, alertMessageFor(failure.name));
    if (endsApplication(failure.name)) {
        m_InProgress = false;
        PanelView& view = m_View;
        m_Services.main.Perform([&view] { view.terminate(); }, false);
    }
}

void JobController::finished(platform::WorkerThread& worker)
{
    const bool cancelled = worker.IsCancelled();
    const bool complete = m_StepsDone && m_ErrorCode.load() > 0;
    m_LastCancelled = cancelled && !complete;
    m_CancelledWhenComplete = cancelled && complete;
    // A full bar reads as success: a failed or cancelled job keeps the bar where it
    // stopped. A cancel that came once the output was whole does not undo it.
    if (complete) {
        m_Progress = 100;
        m_View.setProgressValue(100);
    }
    m_InProgress = false;
    m_Stopping = false;
    // The whole log shows now, whatever the window had still to take in.
    m_View.reloadLog();
    jobFinished(complete && !cancelled);
    if (!m_QuitKeepsLog)
        keepLog();
    setActionTitle(m_Texts.btnDone, m_Texts.btnDoneTooltip);
    m_View.setActionEnabled(true);
    // Kept, not released: its thread goes on to free what the job left, and the user
    // need not wait for that. This completion runs from the worker's own hand-off.
    m_Ended = std::move(m_Worker);
}

std::vector<std::filesystem::path> JobController::stopForQuit()
{
    if (!m_Worker)
        return {};
    // The job's completion leaves the log to the quit, which keeps it once, with what it
    // adds: an extraction's log can be long, and the main thread writes it.
    m_QuitKeepsLog = true;
    m_Worker->Cancel();
    m_Services.main.RunUntil([this] { return !jobActive(); });
    m_QuitKeepsLog = false;
    // A conversion stopped short has no document: what it wrote is of no use without it
    // and goes. An extraction's files each stand on their own: the writers discard the
    // file they had not finished, a temporary file still left goes with any folder left
    // empty, and the whole files are kept.
    if (!m_StepsDone && !keepsFinishedFiles()) {
        keepLog();
        return m_Outputs.RemoveMadeSince();
    }
    std::vector<std::filesystem::path> removed = m_Outputs.RemoveUnfinishedMadeSince();
    const long long kept = static_cast<long long>(m_Outputs.FilesMadeSince().size());
    const char* said = kept == 1 ? "txtQuitKeptOne" : "txtQuitKept";
    m_Log.Append(platform::FormatText(NamedFormats().at(said), {kept}), platform::FormatText(Localized(said), {kept}),
                 LogKind::Message);
    m_View.reloadLog();
    keepLog();
    return removed;
}

void JobController::keepLog() const
{
    if (!m_Services.keepsEachJobsLog)
        return;
    const platform::UserDefaults& defaults = m_Services.defaults;
    SavedLog log{controllerID(), defaults.GetString("InputFile"), defaults.GetString(outputKey()), m_Log.Plain()};
    std::string why;
    if (!KeepLastLog(std::move(log), &why))
        platform::WriteSystemLog("The log could not be kept for 'quenby log save': " + why);
}

void JobController::setProgress(int percent)
{
    // The bar only ever moves forward during a job. An engine may count its work done
    // before the saving that can still fail: the full bar is the completion's to show.
    percent = std::min(percent, 99);
    // Once stopping, the bar stays where the job was when the cancel came.
    if (m_Stopping)
        return;
    if (percent > m_Progress) {
        m_Progress = percent;
        m_View.setProgressValue(m_Progress);
    }
}

void JobController::reloadLogArray()
{
    // A console's job does not wait for its steps to be shown: they come with the lines,
    // each shown after the lines logged before it, and later lines wait for the next
    // hand-off, which brings the steps that come among them.
    const JobLog::TakenSteps taken = m_Log.TakeSteps();
    for (const LogStep& step : taken.steps) {
        m_View.reloadLogThrough(step.line);
        setProgress(step.percent);
    }
    m_View.reloadLogThrough(taken.lines);
}

} // namespace app
