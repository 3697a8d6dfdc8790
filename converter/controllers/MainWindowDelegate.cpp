#include "converter/controllers/MainWindowDelegate.h"

#include "appbase/shared/InputLoader.h"
#include "appbase/shared/MovieSurvey.h"
#include "converter/classes/MessageInterface.h"

#include "platform/foundation/FileManager.h"
#include "swc/store/db.h"

#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/AtomicFile.h"
#include "LowCoreBase/base/Counted.h"
#include "LowCoreBase/base/Str.h"
#include "flaer/options/Tuning.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace converter {

namespace fs = std::filesystem;
using platform::AlertRequest;
using platform::FormatArg;
using platform::FormatText;
using platform::plist::Value;

MainWindowDelegate::MainWindowDelegate(const app::AppServices& services, MainWindowView& view,
                                       OptionsTableDataSource& options, GlobalSettings& settings,
                                       std::string buildVersion, ConvertEngine engine)
    : m_Services(services), m_View(view), m_Options(options), m_Settings(settings),
      m_BuildVersion(std::move(buildVersion)), m_Engine(std::move(engine))
{
}

MainWindowDelegate::~MainWindowDelegate()
{
    // A run still going is waited for; its completion is dropped with it.
    m_Worker.reset();
    m_Ended.reset();
}

void MainWindowDelegate::showAlert(AlertRequest::Style style, const std::string& title,
                                   const std::string& message) const
{
    AlertRequest request;
    request.style = style;
    request.title = title;
    request.message = message;
    request.buttons = {Localized("OKButton")};
    platform::AlertPresenter& alerts = m_Services.alerts;
    m_Services.main.Perform([&] { alerts.Run(request); }, true);
}

bool MainWindowDelegate::applicationDidFinishLaunching()
{
    std::string why;
    const auto support = platform::FindSystemFolder(platform::SystemFolder::ApplicationSupport, &why);
    if (support) {
        const fs::path folder = *support / kComponentsFolder;
        bool existed = true;
        // The store is read by every conversion: it must be the user's own folder.
        if (platform::CreateDirectoryAtPath(folder, &existed, &why) && platform::IsFolderOwnedByUser(folder, &why)) {
            swc::db::path_to_db::set(folder.string());
            return !existed;
        }
    }
    m_View.systemLog("Can't create Components folder: " + why);
    return false;
}

std::optional<std::string> MainWindowDelegate::getFlashFolder(int code) const
{
    // The authoring tool of code 8 is found by its application, which no system here has.
    const char* home = std::getenv("HOME");
    if (code != 7 || home == nullptr || *home != '/')
        return std::nullopt;
    return (fs::path(home) / "Library/Application Support/Macromedia/Flash MX 2004/en/Configuration/Components")
        .string();
}

void MainWindowDelegate::dataToFields()
{
    m_View.setSwfName(m_Settings.text("swfName"));
    m_View.setFlaName(m_Settings.text("flaName"));
    const Value* stored = m_Settings.data().Find("curCategory");
    int category = stored ? static_cast<int>(stored->NumberValue().value_or(0)) : 0;
    if (category < 0 || category > static_cast<int>(m_Options.categories().size()))
        category = 0;
    m_Options.setCurrentCategory(category);
    m_Options.updateAllDependences(kValueColumn);
    m_View.reloadOptions();
    m_View.setCategory(category, category == 0 ? 1 : 0);
}

void MainWindowDelegate::categoryAction(int category)
{
    m_Options.setCurrentCategory(category);
    m_Settings.set("curCategory", Value(category));
    m_View.reloadOptions();
    // With every category shown, row 0 is a header.
    m_View.setCategory(category, category == 0 ? 1 : 0);
}

bool MainWindowDelegate::expertView() const
{
    return !m_Settings.data().Find("expertView") || m_Settings.flag("expertView");
}

void MainWindowDelegate::expertViewAction(bool firstMove)
{
    const bool shown = !expertView();
    m_Settings.set("expertView", Value(shown));
    m_View.showExpertView(shown, !firstMove);
}

std::vector<int> MainWindowDelegate::ExpertViewSteps(int height)
{
    constexpr int kStep = 30;
    std::vector<int> steps;
    for (int left = std::max(height, 0); left > 0; left -= kStep)
        steps.push_back(std::min(left, kStep));
    return steps;
}

MainWindowDelegate::MenuState MainWindowDelegate::validateMenuItem(int tag, bool sheetShown) const
{
    switch (tag) {
    case kMenuOpenSWF:
    case kMenuChooseFLA:
    case kMenuPreferences:
    case kMenuLoadOptions:
    case kMenuSaveOptions:
    case kMenuDefaultOptions:
    case kMenuComponents: return {!isConverting() && !sheetShown, false};
    case kMenuStart: return {!isConverting(), false};
    case kMenuExpertView: return {true, expertView()};
    default: return {true, false};
    }
}

bool MainWindowDelegate::windowWillClose(const std::string& appPath)
{
    // Both go into one file: the second write carries the first's values too.
    m_Settings.save(appPath);
    std::string why;
    if (m_Options.saveOptionsToDefaults(&why))
        return true;
    showAlert(AlertRequest::Style::Warning, Localized("CantStoreSettingsTitle"),
              platform::Sentence(why) + "\n" + Localized("CantStoreSettingsMessage"));
    return false;
}

bool MainWindowDelegate::openFile(const std::string& path)
{
    if (isConverting())
        return false;
    // A file that is not there is taken by its name; the start then says it is missing.
    std::error_code ec;
    const bool named = !fs::exists(path, ec) && app::isMovieName(path);
    if (!named && !app::isCorrectFile(path)) {
        showAlert(AlertRequest::Style::Critical, Localized("NotSupportedFileTitle"),
                  Localized("NotSupportedFileMessage"));
        return false;
    }
    const std::string output = app::ProposeOutputs(path).outputFile;
    m_Settings.set("swfName", Value(path));
    m_View.setSwfName(path);
    m_Settings.set("flaName", Value(output));
    m_View.setFlaName(output);
    m_View.noteRecentDocument(path);
    m_View.setNumberValue(0.0);
    return true;
}

void MainWindowDelegate::chooseOutput(const std::string& path)
{
    const std::string output = app::WithDocumentExtension(path);
    m_Settings.set("flaName", Value(output));
    m_View.setFlaName(output);
    m_View.setNumberValue(0.0);
}

bool MainWindowDelegate::checkFields()
{
    const std::string input = m_View.swfName();
    if (input.empty()) {
        showAlert(AlertRequest::Style::Critical, Localized("SelectFileTitle"), "");
        return false;
    }
    std::error_code ec;
    if (!fs::exists(input, ec)) {
        showAlert(AlertRequest::Style::Critical, FormatText(Localized("FileNotFoundTitle"), {input}),
                  Localized("FileNotFoundMessage"));
        return false;
    }
    // The output is checked too: a run that cannot write its document would fail only
    // after the whole conversion, and one that names the movie would write over it.
    const std::string output = m_View.flaName();
    if (output.empty()) {
        showAlert(AlertRequest::Style::Critical, Localized("SelectFLATitle"), "");
        return false;
    }
    const fs::path absolute = fs::absolute(output, ec);
    const fs::path folder = absolute.parent_path();
    if (!fs::is_directory(folder, ec)) {
        showAlert(AlertRequest::Style::Critical, FormatText(Localized("FolderNotFoundTitle"), {folder.string()}),
                  Localized("FolderNotFoundMessage"));
        return false;
    }
    if (fs::is_directory(absolute, ec) || fs::equivalent(absolute, input, ec)) {
        showAlert(AlertRequest::Style::Critical, Localized("BadOutputTitle"), Localized("BadOutputMessage"));
        return false;
    }
    // A folder that takes no new file (read-only, or not the user's) would fail the run
    // only once the whole movie is converted.
    FileFailure refused;
    if (auto probe = TemporaryFile::Create(OutputPath::Of(absolute), &refused)) {
        probe->Discard();
    } else {
        const std::string system = std::strerror(refused.code);
        showAlert(AlertRequest::Style::Critical,
                  FormatText(Localized("OutputNotWritableTitle"),
                             {absolute.string(), refused.reason.ends_with(": " + system) ? system : refused.reason}),
                  Localized("OutputNotWritableMessage"));
        return false;
    }
    m_Input = input;
    m_Output = absolute.string();
    return true;
}

void MainWindowDelegate::startAction()
{
    if (isConverting() || !checkFields())
        return;
    m_Converting = true;
    m_CurImage = 0;
    setControlsEnabled(false);
    m_View.startButtonAnimation();
    m_View.setNumberValue(0.0);
    m_View.dataSource().logArray().Clear();
    m_View.reloadData();
    m_ResultCode = kSound;
    // The run works on a copy: nothing changed while it runs reaches it.
    m_RunOptions = m_Options.optionsForRun();
    m_Ended.reset();
    m_Worker = std::make_unique<platform::WorkerThread>(m_Services.main);
    if (m_LastOfTheRun)
        m_Worker->LeaveToTheProcessEnd();
    if (m_Services.givesMemoryBackAfterEachJob)
        m_Worker->GiveMemoryBackAfterTheJob();
    m_Worker->Start([this](platform::WorkerThread& w) { body(w); }, [this](platform::WorkerThread&) { finished(); });
}

void MainWindowDelegate::fail(int code, const std::string& name, const std::string& reason)
{
    m_ResultCode = code;
    throw RunFailure(name, reason);
}

void MainWindowDelegate::runSteps(CMessageInterface& messages)
{
    const std::vector<FormatArg> pathArg{m_Input};
    Tavro::Tuning tuning;
    std::vector<std::string> warnings;
    if (!app::OptionModel::configureTuning(m_RunOptions ? &*m_RunOptions : nullptr, TavroOptionKeys(), tuning,
                                           warnings))
        fail(kGeneral, "InternalError", Localized("OtherInternalErrorMessage"));
    // This program carries the converter's build of the engines.
    tuning.profile = EngineProfile::Converter;
    for (const std::string& w : warnings)
        messages.SendWarning("%s", w.c_str());

    std::string note;
    CSWFStream data;
    if (!app::readContentsOfSWF(m_Input, data, &note)) {
        // A movie whose header gives a length that cannot be taken says why.
        if (!note.empty()) {
            messages.SendWarning("%s%s.", kMovieCannotBeRead, note.c_str());
            fail(kBadData, "ConversationError", FormatText(Localized("BadSwfFileMessage"), pathArg));
        }
        fail(kUnreadable, "OtherError", FormatText(Localized("BadProjectorMessage"), pathArg));
    }
    if (!note.empty())
        messages.SendWarning("%s", note.c_str());

    // Surveyed before the document is read, so that the bytes are not held twice.
    const app::MovieSurvey survey = app::SurveyMovie({data.GetData(), data.GetSize()});
    CCollectingSink reading;
    // Taken apart once the run's end is shown; the sink it would know by then is gone.
    const CFreedAfterTheJob<CSWF> movie(messages, std::make_unique<CSWF>(nullptr, kAnyStyle, true),
                                        [](CSWF& m) { m.m_Sink = nullptr; });
    CSWF& document = *movie;
    document.m_Profile = EngineProfile::Converter;
    document.m_OneUse = true;
    // The conversion reads a shape's records as it draws the shape and lets them go
    // once drawn.
    document.m_ReadBulkLater = true;
    const std::uint64_t size = data.GetSize();
    // The document holds copies of what it needs: the file's bytes go as they are read.
    const LoadResult loaded = LoadMovie(document, std::move(data), &reading);
    if (loaded == LoadResult::Unreadable)
        fail(kBadData, "ConversationError",
             FormatText(Localized("BadDataMessage"),
                        {m_Input, Str::Counted(size, "byte", "bytes")}));
    // A known format this build does not read: nothing for the developers to look at.
    if (loaded == LoadResult::LzmaCompressed)
        fail(kBadData, "OtherError", FormatText(Localized("LzmaSwfFileMessage"), pathArg));
    // The reader says what is wrong with the movie; a movie that read but holds
    // nothing to convert fails the same way.
    std::optional<std::string> unusable;
    if (loaded != LoadResult::Loaded)
        unusable = DescribeReadFailure(reading);
    else
        unusable = app::NothingToUse(survey);
    if (unusable) {
        messages.SendWarning("%s%s.", kMovieCannotBeRead, unusable->c_str());
        fail(kBadData, "ConversationError", FormatText(Localized("BadSwfFileMessage"), pathArg));
    }
    for (const std::string& w : app::MissingPartWarnings(survey))
        messages.SendWarning("%s", w.c_str());

    if (!app::RunConvertEngine(m_Engine, &document, m_Output, tuning, &messages)) {
        // The user's No to an error stopped the engine: no fault to send anyone.
        if (messages.StoppedByAnswer()) {
            const std::string stopped = FormatText(Localized("StoppedByAnswerMessage"), pathArg);
            messages.SendCriticalError("%s", stopped.c_str());
            fail(kEngineFailed, "OtherError", stopped);
        }
        // A document that could not be written has its reason in the log already: that is no
        // fault of the program's.
        const app::JobLog& log = m_View.dataSource().logArray();
        const bool reasonLogged = log.LocalCount(app::LogKind::Error) + log.LocalCount(app::LogKind::CriticalError) > 0;
        fail(kEngineFailed, reasonLogged ? "OtherError" : "ConversationError",
             FormatText(Localized("ErrorFlaConverterMessage"), pathArg));
    }
}

void MainWindowDelegate::body(platform::WorkerThread& worker)
{
    try {
        CMessageInterface messages(m_Services);
        messages.SetThread(&worker);
        messages.SetLogTable(&m_View);
        messages.SetProgressIndicator(&m_View);
        try {
            runSteps(messages);
        } catch (const RunFailure&) {
            throw;
        } catch (const std::exception&) {
            // The run's own steps failing unexpectedly (the engine's call is guarded).
            throw RunFailure("InternalError", Localized("OtherInternalErrorMessage"));
        }
    } catch (const RunFailure& failure) {
        handleFailure(failure);
    }
    if (m_Settings.flag("createLog"))
        writeLog();
    if (!m_Converting) {
        MainWindowView& view = m_View;
        m_Services.main.Perform([&view] { view.terminate(); }, false);
    }
}

void MainWindowDelegate::handleFailure(const RunFailure& failure)
{
    if (m_ResultCode.load() >= 1)
        m_ResultCode = kGeneral;
    std::string message;
    if (failure.name == "ConversationError" || failure.name == "InternalError") {
        app::JobLog& log = m_View.dataSource().logArray();
        // The reason stands in the log as a plain line.
        log.AppendLocal(failure.reason, app::LogKind::CriticalError, app::LogStyle{});
        MainWindowView& view = m_View;
        const std::size_t last = log.LocalSize() - 1;
        m_Services.main.Perform(
            [&view, last] {
                view.reloadData();
                view.scrollRowToVisible(last);
            },
            false);
        // A damaged movie is no fault of the program's: nothing to send the developers.
        if (m_ResultCode.load() != kBadData)
            message = Localized("SendMailMessage");
        if (failure.name == "InternalError")
            message += Localized("QuitAppMessage");
    }
    showAlert(AlertRequest::Style::Critical, failure.reason, message);
    if (failure.name == "InternalError")
        m_Converting = false;
}

void MainWindowDelegate::finished()
{
    // A full bar reads as success: a failed run keeps the bar where it stopped.
    const bool succeeded = m_ResultCode.load() > 0;
    if (succeeded)
        m_View.setNumberValue(100.0);
    if (succeeded && m_Settings.flag("openFLA") && m_Services.openDocument)
        m_Services.openDocument(m_Output);
    m_Converting = false;
    // Kept, not released: its thread goes on to free the run's movie, and the user need
    // not wait for that. This completion runs from the worker's own hand-off.
    m_Ended = std::move(m_Worker);
}

std::string MainWindowDelegate::ImageName(unsigned frame)
{
    return Str::Format(frame <= 9 ? "Logo0%u.png" : "Logo%u.png", frame);
}

void MainWindowDelegate::showButtonImage()
{
    m_View.setButtonImage(ImageName(m_CurImage));
    m_CurImage = m_CurImage + 1 >= kAnimationFrames ? 0 : m_CurImage + 1;
    // The animation always ends its cycle before the controls come back.
    if (!isConverting() && m_CurImage == 0) {
        m_View.stopButtonAnimation();
        setControlsEnabled(true);
        m_View.restIcon();
    }
}

void MainWindowDelegate::setControlsEnabled(bool enabled)
{
    m_ControlsEnabled = enabled;
    m_Options.setEnabled(enabled, kValueColumn);
    if (enabled)
        m_Options.updateAllDependences(kValueColumn);
    m_View.setControlsEnabled(enabled);
}

bool MainWindowDelegate::windowShouldClose()
{
    if (!isConverting())
        return true;
    AlertRequest request;
    request.style = AlertRequest::Style::Warning;
    request.title = Localized("QuitPromtTitle");
    request.message = Localized("QuitPromtMsg");
    request.buttons = {Localized("NoButton"), Localized("YesButton")};
    request.yesButton = 1;
    request.noButton = 0;
    // The question is the running conversion's: one that ends while it is up takes it
    // down, and the window closes as it does when no conversion runs.
    request.withdrawnWhen = [this] { return !isConverting(); };
    const int answer = m_Services.alerts.Run(request);
    if (answer == platform::AlertPresenter::kWithdrawn)
        return true;
    if (answer == 0)
        return false;
    m_Converting = false;
    m_View.stopButtonAnimation();
    return true;
}

bool MainWindowDelegate::writeLog()
{
    const auto lines = m_View.dataSource().logArray().Local();
    if (lines.empty())
        return true;
    // The header names the paths this run used, which the stored settings need not hold.
    std::string text = FormatText(Localized("LogHeaderFormat"), {m_BuildVersion, m_Input, m_Output});
    for (const app::StyledLine& line : lines)
        text += line.text + "\n";
    text += "\n";
    // Texts of a movie may hold bytes that are not UTF-8; the file holds UTF-8 only.
    if (!Str::IsValidUtf8(text))
        text = Str::DecodeMovieText(text, 6);
    const std::string path = m_Settings.text("logFileName");
    std::string reason;
    if (std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "ab")) {
        if (std::fwrite(text.data(), 1, text.size(), f) != text.size())
            reason = std::strerror(errno);
        if (std::fclose(f) != 0 && reason.empty())
            reason = std::strerror(errno);
    } else {
        reason = path.empty() ? "no log file is set" : std::strerror(errno);
    }
    if (reason.empty())
        return true;
    showAlert(AlertRequest::Style::Warning, Localized("CantWriteLogTitle"),
              FormatText(Localized("CantWriteLogMessage"), {path, reason}));
    return false;
}

bool MainWindowDelegate::saveSettings(const std::string& path)
{
    std::string why;
    if (m_Options.saveOptionsToFile(path, &why))
        return true;
    showAlert(AlertRequest::Style::Critical, Localized("CantSaveSettingsTitle"),
              FormatText(Localized("CantSaveSettingsMessage"), {path}) + " " + why + ".");
    return false;
}

bool MainWindowDelegate::loadSettings(const std::string& path, std::vector<std::string>& warnings)
{
    std::string error;
    auto file = m_Options.readOptionsFromFile(path, &error);
    bool loaded = false;
    if (!file) {
        showAlert(AlertRequest::Style::Critical, Localized("CantLoadSettingsCriticalTitle"),
                  FormatText(Localized("CantLoadSettingsCriticalMessage"), {path}));
    } else if (file->complete ||
               app::AskYesNo(m_Services, AlertRequest::Style::Warning, Localized("CantLoadSettingsTitle"),
                             FormatText(Localized("CantLoadSettingsMessage"), {path}))) {
        warnings.insert(warnings.end(), file->warnings.begin(), file->warnings.end());
        m_Options.setOptions(std::move(file->options), warnings);
        loaded = true;
    }
    m_Options.updateAllDependences(kValueColumn);
    m_View.reloadOptions();
    return loaded;
}

void MainWindowDelegate::defaultAction()
{
    AlertRequest request;
    request.style = AlertRequest::Style::Warning;
    request.title = Localized("SetDefaultMessage");
    request.buttons = {Localized("NoButton"), Localized("YesButton")};
    request.yesButton = 1;
    request.noButton = 0;
    if (m_Services.alerts.Run(request) != 1)
        return;
    m_Options.resetOptions();
    m_View.reloadOptions();
}

} // namespace converter
