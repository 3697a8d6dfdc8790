#pragma once

#include "app/jobs/LastLog.h"
#include "app/panels/CustomController.h"
#include "appbase/components/ComponentsController.h"
#include "appbase/shared/AppServices.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace app {

class ConvertController;

// The tags of the main menu's items; validateMenuItem enables each by its tag.
enum MenuTag : int {
    kMenuOpen = 1100,
    kMenuChooseOutput = 1200,
    kMenuComponents = 1700,
    kMenuShowAbout = 2100,
    kMenuQuit = 2200,
    kMenuSaveOptions = 2300,
    kMenuLoadOptions = 2400,
    kMenuDefaultOptions = 2500,
    kMenuPatches = 2600,
    kMenuStart = 2700,
    kMenuSaveLog = 2800,
    kMenuMinimize = 4100,
    kMenuShowConvert = 4200,
    kMenuShowExtract = 4300,
    kMenuShrink = 4400,
    // The patches submenu's items are kFirstPatchItem + the patch's index.
    kFirstPatchItem = 2601,
};

// One item of the main menu: which menu it is in, its tag and its title's string-table key.
struct MenuEntry {
    const char* menu;
    int tag;
    const char* titleKey;
};
// The main menu, in order (the windows build it from this).
const std::vector<MenuEntry>& MainMenu();

// The text of a saved log: the header line ("Build version %@. Converting %@ to %@ logs:"
// for the Convert panel, "... Extracting from %@ to %@ logs:" otherwise), each line with
// a line feed, and one more line feed.
std::string SavedLogText(const SavedLog& log, const std::string& buildVersion);

// What the application controller needs of the front end (the windows, or the console).
// Main thread.
class ApplicationView {
public:
    virtual ~ApplicationView() = default;
    // The window's frame as a frame string; nothing when there is no window.
    virtual std::optional<std::string> windowFrame() const { return std::nullopt; }
    virtual void setWindowFrame(const std::string& /*frame*/) {}
    virtual void centerWindow() {}
    virtual void showWindow(CustomController& /*panel*/) {}
    virtual bool isMiniaturized() const { return false; }
    virtual void miniaturize() {}
    // Turns the window from one panel to the other; returns when the turn has ended.
    virtual void flip(CustomController& /*from*/, CustomController& /*to*/, bool /*forward*/) {}
    // The patches submenu: titles (translated) with their tags.
    virtual void setPatchesMenu(const std::vector<std::pair<std::string, int>>& /*items*/) {}
    // The choosers; nothing when cancelled. `start` is the proposed path.
    virtual std::optional<std::string> chooseInputFile(const std::string& /*start*/) { return std::nullopt; }
    virtual std::optional<std::string> chooseOutputFile(const std::string& /*start*/) { return std::nullopt; }
    virtual std::optional<std::string> chooseOutputFolder(const std::string& /*start*/) { return std::nullopt; }
    virtual std::optional<std::string> chooseLogFile() { return std::nullopt; }
    virtual std::optional<std::string> chooseOptionsFile(bool /*forSaving*/) { return std::nullopt; }
    // The Components window's view, and running that window until it is closed.
    virtual ComponentsView& componentsView() { return m_NoComponentsWindow; }
    virtual void runComponentsWindow(ComponentsController& /*components*/) {}
    virtual void noteRecentDocument(const std::string& /*path*/) {}
    // A line for the system log.
    virtual void systemLog(const std::string& line);
    // A note the user reads in passing: nothing waits for it.
    virtual void note(const std::string& line);

private:
    ComponentsView m_NoComponentsWindow;
};

// The application controller: start-up and quit, the panel shown in the window, the
// menu commands and their enabling, opening files, and the component store. Free of
// any window toolkit; the windows and the console both drive it. Main thread.
class QuenbyController {
public:
    // Makes the panel of an ID (its window loaded by the front end).
    using PanelFactory = std::function<std::unique_ptr<CustomController>(int panelID)>;

    // Below the user's Application Support folder.
    static constexpr const char* kComponentsFolder = "Orvanta Software/Quenby/Components";

    QuenbyController(const AppServices& services, ApplicationView& view, PanelFactory factory);
    ~QuenbyController();
    QuenbyController(const QuenbyController&) = delete;
    QuenbyController& operator=(const QuenbyController&) = delete;

    // ---- start-up and quit ----
    // The launch steps: the patches menu, the stored panel and window state, the
    // component store and, on the first run, the offer to fill it. False when the
    // application is to end (the offer was declined); applicationWillTerminate follows.
    bool applicationDidFinishLaunching();
    // Whether the application may end now: while a job runs, the user is asked (unless
    // `ask` is false, when the decision is made), and a job that is to end with the
    // application is cancelled, waited for and its partial output removed.
    bool applicationShouldTerminate(bool ask = true);
    // Stores the window state and the panel's options, and closes the panel; false (and
    // why) when the settings could not be written.
    bool applicationWillTerminate(std::string* why = nullptr);
    // Tells the user, in an alert, that the settings could not be written and why.
    void alertSettingsNotSaved(const std::string& why) const;

    // Fills the store from the authoring tool's component folders; the names taken.
    std::set<std::string> updateSWCDatabase();
    // The authoring tool's component folder: 7 Flash MX 2004's, 8 Flash 8's.
    std::optional<std::string> getFlashFolder(int code) const;
    // The store folder, when there is a store.
    const std::optional<std::filesystem::path>& componentStore() const { return m_Store; }
    // What the last removal of partial output took away (quitting during a job).
    const std::vector<std::filesystem::path>& removedOnQuit() const { return m_RemovedOnQuit; }

    // ---- menus and panels ----
    MenuItemState validateMenuItem(int tag) const;
    void showAboutAction() { showPanel(kAboutPanel); }
    void showConvertAction() { showPanel(kConvertPanel); }
    void showExtractAction() { showPanel(kExtractPanel); }
    // A panel's own navigation button: switches only when the flip lock is free.
    bool requestPanel(int panelID);
    // For a caller that has taken the flip lock itself (a window defers the switch until
    // its button's click has ended): shows the panel and releases the lock.
    bool showPanelWithLock(int panelID);
    // Whether the new panel's turn goes forward (false when it follows the old one in
    // the cycle About, Convert, Extract).
    static bool FlipsForward(int fromID, int toID);

    CustomController* panel() const { return m_Controller.get(); }
    FlipLock& flipLock() { return m_FlipLock; }

    // ---- files ----
    // Opens an input from the file manager, the open panel or a drop: true when taken.
    bool openFile(const std::string& path);
    void selectInputAction();
    void selectOutputAction();
    // The output chosen for the shown panel ("OutputFile" or "OutputFolder").
    void setOutput(const std::string& path);
    // The dragged files that can be opened; nothing when none can.
    std::optional<std::vector<std::string>> fileNamesForDrag(const std::vector<std::string>& names) const;
    bool performDragOperation(const std::vector<std::string>& names);

    // ---- the log ----
    // The shown panel's log with the paths its header names.
    SavedLog logToSave() const;
    enum class SaveLogResult { NothingToSave, Cancelled, Saved, Failed };
    SaveLogResult saveLogAction();
    // Writes the shown panel's log to `path`; false (with an alert) when it cannot.
    bool saveLogTo(const std::string& path, std::string* why = nullptr);
    std::string buildVersion() const;

    // ---- the other commands ----
    void minimizeAction();
    void componentsAction();
    void saveConvertOptionsAction();
    void loadConvertOptionsAction();
    void defaultConvertOptionsAction();
    void startProcessAction();
    void shrinkWindowAction();
    // Runs the command of a menu item, when it is enabled.
    void performMenuCommand(int tag);

private:
    bool showPanel(int panelID);
    std::unique_ptr<CustomController> makePanel(int panelID);
    void switchFrom(std::unique_ptr<CustomController> next);
    void setUpComponentStore(bool& isNew);
    // The Convert panel while it is shown and no job runs.
    ConvertController* idleConvertPanel() const;
    void alert(const std::string& titleKey, const std::string& messageKey, const std::string& extra = {},
               platform::AlertRequest::Style style = platform::AlertRequest::Style::Warning) const;

    const AppServices& m_Services;
    ApplicationView& m_View;
    PanelFactory m_Factory;
    std::unique_ptr<CustomController> m_Controller;
    FlipLock m_FlipLock;
    std::optional<std::filesystem::path> m_Store;
    // The names the Components window listed last; they live as long as the application.
    std::set<std::string> m_ListedComponents;
    std::vector<std::filesystem::path> m_RemovedOnQuit;
};

} // namespace app
