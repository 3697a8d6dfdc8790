/*
 * Drives the main window. It keeps one current panel built by the panel factory, switches panels
 * under a shared flip lock, and runs each menu command only after checking it the same way the
 * menu does. Start-up rebuilds the panel named by the stored panel ID, restores its shrink state
 * and frame, and prepares the component store, offering on first run to fill it from the authoring
 * tool's folders. Opening a file, choosing an output and saving the log all go through the same
 * input and output keys in the user defaults. Quitting asks before stopping a running job, and
 * termination saves the window state with a single Synchronize.
 */
#include "app/application/QuenbyController.h"

#include "app/application/DefaultsKeys.h"
#include "app/jobs/ConvertController.h"
#include "appbase/components/ComponentsController.h"
#include "appbase/shared/InputLoader.h"

#include "LowCoreBase/base/AtomicFile.h"
#include "platform/desktop/SystemLog.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StringTable.h"

#include "swc/store/db.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace app {

namespace fs = std::filesystem;
using platform::plist::Value;

// Each entry pairs a menu, the command tag that performMenuCommand routes, and the string key of
// its title. The table is built once, on first call. validateMenuItem replaces the start entry's
// title for each panel.
const std::vector<MenuEntry>& MainMenu()
{
    static const std::vector<MenuEntry> menu = {
        {"menuApplication", kMenuShowAbout, "menuShowAbout"},
        {"menuApplication", kMenuComponents, "menuComponents"},
        {"menuApplication", kMenuQuit, "menuQuit"},
        {"menuFile", kMenuOpen, "menuOpen"},
        {"menuFile", kMenuChooseOutput, "menuChooseOutput"},
        {"menuFile", kMenuSaveLog, "menuSaveLog"},
        {"menuFile", kMenuStart, "menuConvertStart"},
        {"menuOptions", kMenuSaveOptions, "menuSaveOptions"},
        {"menuOptions", kMenuLoadOptions, "menuLoadOptions"},
        {"menuOptions", kMenuDefaultOptions, "menuDefaultOptions"},
        {"menuOptions", kMenuPatches, "menuPatches"},
        {"menuWindow", kMenuMinimize, "menuMinimize"},
        {"menuWindow", kMenuShowConvert, "menuShowConvert"},
        {"menuWindow", kMenuShowExtract, "menuShowExtract"},
        {"menuWindow", kMenuShrink, "menuConstrict"},
    };
    return menu;
}

// The header wording follows the panel: Convert for the Convert panel, Extract for any other. The
// version, input and output fill the three %@ slots, then each log line follows, then a blank
// line. Example: two entries give the header, two lines and an empty line.
std::string SavedLogText(const SavedLog& log, const std::string& buildVersion)
{
    const char* header = log.panelID == kConvertPanel ? "Build version %@. Converting %@ to %@ logs:\n"
                                                      : "Build version %@. Extracting from %@ to %@ logs:\n";
    std::string text = platform::FormatText(header, {buildVersion, log.input, log.output});
    for (const std::string& line : log.lines)
        text += line + "\n";
    return text + "\n";
}

// The default view has no other display, so system-log lines and notes both go to the system log.
void ApplicationView::systemLog(const std::string& line)
{
    platform::WriteSystemLog(line);
}

void ApplicationView::note(const std::string& line)
{
    platform::WriteSystemLog(line);
}

QuenbyController::QuenbyController(const AppServices& services, ApplicationView& view, PanelFactory factory)
    : m_Services(services), m_View(view), m_Factory(std::move(factory))
{
}

QuenbyController::~QuenbyController() = default;

// ---- start-up and quit ---------------------------------------------------------------

namespace {

// The patches: each entry of the bundle's "patch" list names its item.
std::vector<std::pair<std::string, int>> PatchItems(const platform::Bundle& bundle)
{
    std::vector<std::pair<std::string, int>> items;
    const auto path = bundle.PathForResource("patch", "plist");
    // No resource, an unreadable file, or a top level that is not an array all give no patches.
    const auto list = path ? platform::plist::ReadFile(*path) : std::nullopt;
    if (!list || !list->AsArray())
        return items;
    for (const Value& entry : *list->AsArray()) {
        const auto* patch = entry.AsDictionary();
        const Value* name = patch ? patch->Find("name") : nullptr;
        // An entry without a string name still gets an item, labelled with the localized empty
        // key. This keeps tags in list order: the nth entry is kFirstPatchItem + n.
        const std::string key = name && name->AsString() ? *name->AsString() : std::string();
        items.emplace_back(bundle.LocalizedString(key), kFirstPatchItem + static_cast<int>(items.size()));
    }
    return items;
}

} // namespace

// The shared flip lock is attached before windowDidLoad runs, so the panel has it from its first
// load.
std::unique_ptr<CustomController> QuenbyController::makePanel(int panelID)
{
    std::unique_ptr<CustomController> panel = m_Factory(panelID);
    panel->setFlipLock(&m_FlipLock);
    panel->windowDidLoad();
    return panel;
}

// The order is patches menu, then panel, shrink state and frame, then the component store. The
// window appears only after the first-run question, and declining that question ends start-up with
// false.
bool QuenbyController::applicationDidFinishLaunching()
{
    m_View.setPatchesMenu(PatchItems(m_Services.bundle));

    const auto stored = m_Services.defaults.Get(keys::kMainWindowID);
    // Only a stored number equal to the Extract panel's ID picks Extract. A missing or non-numeric
    // value compares unequal and opens Convert.
    const bool extract = stored && stored->NumberValue() == std::optional<double>(kExtractPanel);
    m_Controller = makePanel(extract ? kExtractPanel : kConvertPanel);

    const auto shrunk = m_Services.defaults.Get(keys::kMainWindowIsShrinked);
    // A missing key or a non-number counts as 1, meaning shrunk. Only an explicit 0 skips the
    // constrict call.
    if (!shrunk || shrunk->NumberValue().value_or(1) != 0)
        m_Controller->constrictWindow(false);

    const std::string frame = m_Services.defaults.GetString(keys::kMainWindowFrame);
    // An empty stored frame means none was saved, so the window is centred instead.
    if (!frame.empty())
        m_View.setWindowFrame(frame);
    else
        m_View.centerWindow();

    bool isNew = false;
    setUpComponentStore(isNew);
    bool fill = false;
    std::error_code ec;
    // Either folder existing as a directory counts as found. An error from is_directory counts as
    // not found.
    const auto mx2004 = getFlashFolder(7), flash8 = getFlashFolder(8);
    const bool toolFound = (mx2004 && fs::is_directory(*mx2004, ec)) || (flash8 && fs::is_directory(*flash8, ec));
    // With nothing to collect there is nothing to ask: the store starts empty.
    if (isNew && !toolFound)
        m_View.note(m_Services.bundle.LocalizedString("alertFirstRunNoFolders"));
    if (isNew && toolFound) {
        const auto& bundle = m_Services.bundle;
        platform::AlertRequest offer;
        offer.style = platform::AlertRequest::Style::Informational;
        offer.title = bundle.LocalizedString("alertFirstRunTitle");
        offer.message = bundle.LocalizedString("alertFirstRunText");
        offer.buttons = {bundle.LocalizedString("alertFirstRunButton1"), bundle.LocalizedString("alertFirstRunButton2")};
        offer.yesButton = 0;
        offer.noButton = 1;
        // The offer is the application's: a job's --no is no answer to it.
        offer.answeredAhead = false;
        // m_Store is set at this point, because isNew is true only when setUpComponentStore stored
        // the folder. Any answer other than button 0 declines the offer.
        if (m_Services.alerts.Run(offer) == 0) {
            fill = true;
        } else {
            // Only the folder made now, and only while empty: the offer comes again next time.
            rmdir(m_Store->c_str());
            return false;
        }
    }
    // The store is filled after the window is shown, and only when the offer was accepted.
    m_View.showWindow(*m_Controller);
    if (fill)
        updateSWCDatabase();
    return true;
}

// Clears the store, then creates the components folder under the user's application support folder
// if needed and requires the user to own it. On success the database path points at it and isNew
// tells whether it was just made. On any failure m_Store stays empty and the reason goes to the
// system log.
void QuenbyController::setUpComponentStore(bool& isNew)
{
    isNew = false;
    m_Store.reset();
    std::string why;
    const auto support = platform::FindSystemFolder(platform::SystemFolder::ApplicationSupport, &why);
    bool existed = true;
    if (support) {
        const fs::path folder = *support / kComponentsFolder;
        // The store is read by every conversion: it must be the user's own folder.
        if (platform::CreateDirectoryAtPath(folder, &existed, &why) && platform::IsFolderOwnedByUser(folder, &why)) {
            swc::db::path_to_db::set(folder.string());
            m_Store = folder;
            isNew = !existed;
            return;
        }
    }
    m_View.systemLog("Can't create Components folder: " + why);
}

// Codes 7 and 8 map to a components folder, and any other code has none. Code 7 uses the stored
// folder, or a fixed path under HOME; an unset or relative HOME gives none. Code 8 needs a stored
// application folder and appends Configuration/Components. Normalizing is purely lexical, so the
// result may not exist.
std::optional<std::string> QuenbyController::getFlashFolder(int code) const
{
    fs::path folder;
    if (code == 7) {
        folder = m_Services.defaults.GetString(keys::kFlashMX2004ComponentsFolder);
        if (folder.empty()) {
            const char* home = std::getenv("HOME");
            if (home == nullptr || *home != '/')
                return std::nullopt;
            folder = fs::path(home) / "Library/Application Support/Macromedia/Flash MX 2004/en/Configuration/Components";
        }
    } else if (code == 8) {
        const fs::path application = m_Services.defaults.GetString(keys::kFlash8ApplicationFolder);
        if (application.empty())
            return std::nullopt;
        folder = application / "Configuration" / "Components";
    } else {
        return std::nullopt;
    }
    return folder.lexically_normal().string();
}

// A folder that getFlashFolder cannot give is skipped. merge moves each copy's reported names into
// one set, so a name reported by both copies appears once.
std::set<std::string> QuenbyController::updateSWCDatabase()
{
    std::set<std::string> taken;
    for (const int code : {7, 8})
        if (const auto folder = getFlashFolder(code))
            taken.merge(swc::db::copy_to_db_recursive(*folder));
    return taken;
}

bool QuenbyController::applicationShouldTerminate(bool ask)
{
    // Cleared first so that a refused or trivial quit leaves no list from an earlier call.
    m_RemovedOnQuit.clear();
    if (!m_Controller || !m_Controller->inProgress())
        return true;
    if (ask) {
        const auto& bundle = m_Services.bundle;
        platform::AlertRequest question;
        question.style = platform::AlertRequest::Style::Warning;
        question.title = bundle.LocalizedString("allertQuitInProccessTitle");
        question.message = bundle.LocalizedString("allertQuitInProccessMessage");
        question.buttons = {bundle.LocalizedString("NoButton"), bundle.LocalizedString("YesButton")};
        question.noButton = 0;
        question.yesButton = 1;
        // The question is the running job's: a job that ends while it is up takes it
        // down, and the quit goes on as it does when no job runs.
        question.withdrawnWhen = [this] { return !m_Controller->inProgress(); };
        const int answer = m_Services.alerts.Run(question);
        // No, or any other answer, keeps the application and the job running.
        if (answer != question.yesButton && answer != platform::AlertPresenter::kWithdrawn)
            return false;
    }
    // The job does not simply die with the process: it is stopped and cleaned up after.
    m_RemovedOnQuit = m_Controller->stopForQuit();
    return true;
}

bool QuenbyController::applicationWillTerminate(std::string* why)
{
    // With no panel there is nothing to save. Because the panel is released at the end, a second
    // call also returns true without saving.
    if (!m_Controller)
        return true;
    platform::UserDefaults& defaults = m_Services.defaults;
    // The frame is saved only when the view can report one; the shrink state and panel ID are
    // always saved.
    if (const auto frame = m_View.windowFrame())
        defaults.Set(keys::kMainWindowFrame, Value(*frame));
    defaults.Set(keys::kMainWindowIsShrinked, Value(m_Controller->isShrinked()));
    defaults.Set(keys::kMainWindowID, Value(m_Controller->controllerID()));
    m_Controller->close();
    // The panel's own write is part of this one: the whole of the settings goes at once.
    const bool stored = defaults.Synchronize(why);
    m_Controller.reset();
    return stored;
}

// The reason is made into a sentence and shown above the localized message.
void QuenbyController::alertSettingsNotSaved(const std::string& why) const
{
    alert("allertSettingsNotSavedTitle", "allertSettingsNotSavedMessage", platform::Sentence(why));
}

// ---- menus and panels ----------------------------------------------------------------

MenuItemState QuenbyController::validateMenuItem(int tag) const
{
    // With no panel, every item gets the default state.
    MenuItemState state;
    if (!m_Controller)
        return state;
    const CustomController& panel = *m_Controller;
    const bool busy = panel.inProgress();
    const bool miniaturized = m_View.isMiniaturized();
    const int id = panel.controllerID();
    // A running job blocks the file and panel commands, and a miniaturized window blocks those
    // that act on visible content. Components, Quit and Patches always stay enabled.
    switch (tag) {
    case kMenuOpen: state.enabled = !busy && !miniaturized; break;
    case kMenuChooseOutput:
    case kMenuShowAbout: state.enabled = !busy; break;
    case kMenuComponents:
    case kMenuQuit:
    case kMenuPatches: state.enabled = true; break;
    case kMenuSaveOptions:
    case kMenuLoadOptions:
    case kMenuDefaultOptions: state.enabled = id == kConvertPanel && !busy; break;
    case kMenuStart: {
        // A panel without a job (About) has no start command to offer; a job that is
        // stopping takes no second cancel.
        const std::string title = panel.menuStartTitle();
        state.enabled = !title.empty() && !panel.isStopping();
        state.title = title.empty() ? std::string() : m_Services.bundle.LocalizedString(title);
        break;
    }
    case kMenuSaveLog: state.enabled = panel.canSaveLog(); break;
    case kMenuMinimize: state.enabled = !miniaturized; break;
    case kMenuShowConvert:
        state.enabled = !busy && !miniaturized && id != kConvertPanel;
        // Arrows follow the cycle About → Convert → Extract → About: right moves to the next
        // panel, left to the previous one.
        state.key = id == kExtractPanel ? MenuKey::LeftArrow : id == kAboutPanel ? MenuKey::RightArrow : MenuKey::None;
        break;
    case kMenuShowExtract:
        state.enabled = !busy && !miniaturized && id != kExtractPanel;
        state.key = id == kConvertPanel ? MenuKey::RightArrow : id == kAboutPanel ? MenuKey::LeftArrow : MenuKey::None;
        break;
    case kMenuShrink:
        state.enabled = panel.canShrink() && !miniaturized;
        // The title and arrow show what the command will do: Expand with a down arrow when shrunk,
        // Constrict with an up arrow otherwise.
        state.title = m_Services.bundle.LocalizedString(panel.isShrinked() ? "menuExpand" : "menuConstrict");
        state.key = panel.isShrinked() ? MenuKey::DownArrow : MenuKey::UpArrow;
        break;
    default:
        // The patches are the Convert panel's: with another panel shown they are off.
        if (tag >= kFirstPatchItem && tag < kFirstPatchItem + 99)
            if (const auto* convert = dynamic_cast<const ConvertController*>(&panel))
                state = convert->validateMenuItem(tag);
        break;
    }
    return state;
}

void QuenbyController::performMenuCommand(int tag)
{
    // Commands pass the same check as the menu, so a disabled item does nothing even when its tag
    // arrives directly.
    if (!validateMenuItem(tag).enabled)
        return;
    switch (tag) {
    case kMenuOpen: selectInputAction(); break;
    case kMenuChooseOutput: selectOutputAction(); break;
    case kMenuComponents: componentsAction(); break;
    case kMenuShowAbout: showAboutAction(); break;
    case kMenuSaveOptions: saveConvertOptionsAction(); break;
    case kMenuLoadOptions: loadConvertOptionsAction(); break;
    case kMenuDefaultOptions: defaultConvertOptionsAction(); break;
    case kMenuStart: startProcessAction(); break;
    case kMenuSaveLog: saveLogAction(); break;
    case kMenuMinimize: minimizeAction(); break;
    case kMenuShowConvert: showConvertAction(); break;
    case kMenuShowExtract: showExtractAction(); break;
    case kMenuShrink: shrinkWindowAction(); break;
    default:
        // Quitting is the front end's.
        if (tag >= kFirstPatchItem)
            if (auto* convert = dynamic_cast<ConvertController*>(m_Controller.get()))
                convert->corruptedItemAction(tag);
        break;
    }
}

// Gives false only for About to Convert, Convert to Extract and Extract to About; every other pair
// gives true. The view uses this value as the flip direction.
bool QuenbyController::FlipsForward(int fromID, int toID)
{
    const bool follows = (fromID == kAboutPanel && toID == kConvertPanel) ||
                         (fromID == kConvertPanel && toID == kExtractPanel) ||
                         (fromID == kExtractPanel && toID == kAboutPanel);
    return !follows;
}

bool QuenbyController::requestPanel(int panelID)
{
    // A failed tryLock means a switch is already under way. The && then skips showPanelWithLock,
    // so nothing is shown.
    return m_FlipLock.tryLock() && showPanelWithLock(panelID);
}

bool QuenbyController::showPanelWithLock(int panelID)
{
    // The lock is released whatever showPanel decided.
    const bool switched = showPanel(panelID);
    m_FlipLock.unlock();
    return switched;
}

bool QuenbyController::showPanel(int panelID)
{
    // A panel whose job runs is never closed under it.
    if (!m_Controller || m_Controller->controllerID() == panelID || m_Controller->inProgress())
        return false;
    switchFrom(makePanel(panelID));
    return true;
}

void QuenbyController::switchFrom(std::unique_ptr<CustomController> next)
{
    // The new panel inherits the old one's shrunk state before the flip. The old panel is closed
    // after the flip, then replaced, which frees it.
    CustomController& old = *m_Controller;
    if (old.isShrinked())
        next->constrictWindow(false);
    m_View.flip(old, *next, FlipsForward(old.controllerID(), next->controllerID()));
    old.close();
    m_Controller = std::move(next);
    m_FlipLock.unlock();
    // The About panel after a shrunk one: it cannot stay shrunk, so it opens.
    if (!m_Controller->canShrink() && m_Controller->isShrinked())
        m_Controller->shrinkAction();
}

// ---- files ----------------------------------------------------------------------------

void QuenbyController::alert(const std::string& titleKey, const std::string& messageKey, const std::string& extra,
                             platform::AlertRequest::Style style) const
{
    // The localized title and message come from the given keys. A non-empty extra goes first, with
    // the message on the next line: extra "a.swf" with message "Unsupported" gives
    // "a.swf\nUnsupported". An empty localized message leaves only extra. There is one OK button.
    platform::AlertRequest request;
    request.style = style;
    request.title = m_Services.bundle.LocalizedString(titleKey);
    request.message = m_Services.bundle.LocalizedString(messageKey);
    if (!extra.empty())
        request.message = extra + (request.message.empty() ? "" : "\n" + request.message);
    request.buttons = {m_Services.bundle.LocalizedString("OKButton")};
    m_Services.alerts.Run(request);
}

bool QuenbyController::openFile(const std::string& path)
{
    // Refused when there is no panel or the panel cannot take a file.
    if (!m_Controller || !m_Controller->canOpenFile())
        return false;
    // The file is refused, not just noted: a job given it fails.
    if (!isCorrectFile(path)) {
        alert("allertNotsupportedFileTitle", "allertNotsupportedFileMessage", path,
              platform::AlertRequest::Style::Critical);
        return false;
    }
    std::error_code ec;
    // On error absolute returns an empty path, and that empty path is what gets stored as the
    // input.
    const std::string input = fs::absolute(path, ec).lexically_normal().string();
    const ProposedOutputs outputs = ProposeOutputs(input);
    platform::UserDefaults& defaults = m_Services.defaults;
    defaults.Set(keys::kInputFile, Value(input));
    defaults.Set(keys::kOutputFile, Value(outputs.outputFile));
    defaults.Set(keys::kOutputFolder, Value(outputs.outputFolder));
    // The input and both proposed outputs are written together before the panel rereads them.
    defaults.Synchronize();
    m_View.noteRecentDocument(input);
    // The About panel shows no paths, so a file opened there first switches to Convert.
    if (m_Controller->controllerID() == kAboutPanel)
        showConvertAction();
    m_Controller->updateFiles();
    return true;
}

namespace {

// A chooser starts at the stored path, otherwise at HOME, otherwise at an empty path.
std::string StartingPath(const std::string& stored)
{
    if (!stored.empty())
        return stored;
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

} // namespace

void QuenbyController::selectInputAction()
{
    const auto chosen = m_View.chooseInputFile(StartingPath(m_Services.defaults.GetString(keys::kInputFile)));
    if (!chosen)
        return;
    // A movie the user asked for is not dropped because a finished job's log is shown:
    // the log gives way to the settings, as Done would, and the movie is taken there.
    if (m_Controller && !m_Controller->inProgress() && m_Controller->currentContentViewID() == 1)
        m_Controller->mainAction();
    // openFile makes its own checks, so a chosen file may still be refused there.
    openFile(*chosen);
}

void QuenbyController::selectOutputAction()
{
    if (!m_Controller)
        return;
    std::optional<std::string> chosen;
    // Only the Convert and Extract panels choose an output. Any other panel leaves chosen empty,
    // and nothing is stored.
    if (m_Controller->controllerID() == kConvertPanel) {
        chosen = m_View.chooseOutputFile(StartingPath(m_Services.defaults.GetString(keys::kOutputFile)));
        // The document is an FLA whatever name was typed ("out.v2" becomes "out.v2.fla").
        if (chosen)
            chosen = WithDocumentExtension(*chosen);
    } else if (m_Controller->controllerID() == kExtractPanel) {
        chosen = m_View.chooseOutputFolder(StartingPath(m_Services.defaults.GetString(keys::kOutputFolder)));
    }
    if (chosen)
        setOutput(*chosen);
}

void QuenbyController::setOutput(const std::string& path)
{
    // The choice is stored under the shown panel's key and saved at once, then the panel rereads
    // its paths.
    if (!m_Controller || m_Controller->controllerID() == kAboutPanel)
        return;
    m_Services.defaults.Set(m_Controller->controllerID() == kConvertPanel ? keys::kOutputFile : keys::kOutputFolder,
                            Value(path));
    m_Services.defaults.Synchronize();
    m_Controller->updateFiles();
}

std::optional<std::vector<std::string>> QuenbyController::fileNamesForDrag(const std::vector<std::string>& names) const
{
    // Keeps, in order, only the names isCorrectFile accepts. If none pass, nullopt lets the drag
    // be refused.
    std::vector<std::string> accepted;
    for (const std::string& name : names)
        if (isCorrectFile(name))
            accepted.push_back(name);
    if (accepted.empty())
        return std::nullopt;
    return accepted;
}

bool QuenbyController::performDragOperation(const std::vector<std::string>& names)
{
    const auto accepted = fileNamesForDrag(names);
    // Only the first accepted file is opened; the others are dropped.
    return accepted && openFile(accepted->front());
}

// ---- the log --------------------------------------------------------------------------

SavedLog QuenbyController::logToSave() const
{
    SavedLog log;
    if (!m_Controller)
        return log;
    log.panelID = m_Controller->controllerID();
    log.input = m_Services.defaults.GetString(keys::kInputFile);
    // OutputFile for the Convert panel and OutputFolder for any other, matching the header wording
    // SavedLogText chooses.
    log.output = m_Services.defaults.GetString(log.panelID == kConvertPanel ? keys::kOutputFile : keys::kOutputFolder);
    log.lines = m_Controller->logData();
    return log;
}

std::string QuenbyController::buildVersion() const
{
    return m_Services.bundle.InfoString("CFBundleVersion");
}

QuenbyController::SaveLogResult QuenbyController::saveLogAction()
{
    // Four outcomes: nothing to save, chooser cancelled, saved, or failed. A failure has already
    // been alerted by saveLogTo.
    if (!m_Controller || !m_Controller->canSaveLog())
        return SaveLogResult::NothingToSave;
    const auto path = m_View.chooseLogFile();
    if (!path)
        return SaveLogResult::Cancelled;
    return saveLogTo(*path) ? SaveLogResult::Saved : SaveLogResult::Failed;
}

bool QuenbyController::saveLogTo(const std::string& path, std::string* why)
{
    const std::string text = SavedLogText(logToSave(), buildVersion());
    if (WriteFileAtomically(path, text.data(), text.size()))
        return true;
    // errno is read right after the failed write. The alert appears even when the caller also
    // asked for the reason in why.
    const std::string reason = path + ": " + std::strerror(errno);
    if (why != nullptr)
        *why = reason;
    alert("allertSaveLogFailedTitle", "", reason);
    return false;
}

// ---- the other commands ---------------------------------------------------------------

void QuenbyController::minimizeAction()
{
    m_View.miniaturize();
}

void QuenbyController::componentsAction()
{
    // The components window receives m_ListedComponents and finds its folders through
    // getFlashFolder. It exists only for this call.
    ComponentsController components(m_Services, m_View.componentsView(), m_ListedComponents,
                                    [this](int code) { return getFlashFolder(code); });
    components.windowDidLoad();
    m_View.runComponentsWindow(components);
}

ConvertController* QuenbyController::idleConvertPanel() const
{
    auto* convert = dynamic_cast<ConvertController*>(m_Controller.get());
    // Returns the Convert panel only when it is shown and idle. The three options commands do
    // nothing otherwise.
    return convert != nullptr && !convert->inProgress() ? convert : nullptr;
}

void QuenbyController::saveConvertOptionsAction()
{
    auto* convert = idleConvertPanel();
    if (convert == nullptr)
        return;
    const auto path = m_View.chooseOptionsFile(true);
    std::string error;
    // A cancelled chooser skips the save. A failed save shows its error, ended with a full stop.
    if (path && !convert->model().saveOptionsFile(*path, &error))
        alert("allertSaveOptionsFailedTitle", "", error + ".");
}

void QuenbyController::loadConvertOptionsAction()
{
    auto* convert = idleConvertPanel();
    if (convert == nullptr)
        return;
    const auto path = m_View.chooseOptionsFile(false);
    std::vector<std::string> warnings;
    std::string error;
    // Warnings from a successful load are discarded here. Only a failure alerts, with the path
    // first.
    if (path && !convert->model().loadOptionsFile(*path, warnings, &error))
        alert("allertLoadOptionsFailedTitle", "", *path + ": " + error);
}

void QuenbyController::defaultConvertOptionsAction()
{
    auto* convert = idleConvertPanel();
    if (convert == nullptr)
        return;
    const auto& bundle = m_Services.bundle;
    platform::AlertRequest question;
    question.title = bundle.LocalizedString("allertDefaultTitle");
    question.message = bundle.LocalizedString("allertDefaultMessage");
    question.buttons = {bundle.LocalizedString("NoButton"), bundle.LocalizedString("YesButton")};
    question.noButton = 0;
    question.yesButton = 1;
    // Button 1 is Yes, and only it resets the options to their defaults.
    if (m_Services.alerts.Run(question) == 1)
        convert->model().defaultOptions();
}

void QuenbyController::startProcessAction()
{
    // The panel decides what its main action does, in the same way the menu's start title comes
    // from menuStartTitle.
    if (m_Controller)
        m_Controller->mainAction();
}

void QuenbyController::shrinkWindowAction()
{
    if (m_Controller)
        m_Controller->shrinkAction();
}

} // namespace app
