#pragma once

#include "appbase/shared/AppServices.h"
#include "appbase/shared/ConvertStep.h"
#include "converter/controllers/GlobalSettings.h"
#include "converter/datasources/LogTableDataSource.h"
#include "converter/datasources/OptionsTableDataSource.h"
#include "platform/desktop/SystemLog.h"
#include "platform/threads/WorkerThread.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>


namespace converter {

class CMessageInterface;

using app::ConvertEngine;

// What the main window shows of the controller; called on the main thread. The log
// table and the progress bar are the window's.
class MainWindowView : public LogTable, public ProgressIndicator {
public:
    // The input and output fields.
    virtual std::string swfName() const = 0;
    virtual std::string flaName() const = 0;
    virtual void setSwfName(const std::string& path) = 0;
    virtual void setFlaName(const std::string& path) = 0;
    // Every control that starts or changes a run, except the options table.
    virtual void setControlsEnabled(bool /*enabled*/) {}
    // The options table shows its options again.
    virtual void reloadOptions() {}
    // The start button's animation: a timer that calls showButtonImage every 0.05 s.
    virtual void startButtonAnimation() {}
    virtual void stopButtonAnimation() {}
    // One frame of the animation: the start button's disabled image and the icon.
    virtual void setButtonImage(const std::string& /*name*/) {}
    // The run is over: the resting icon, and the user's attention asked for.
    virtual void restIcon() {}
    virtual void noteRecentDocument(const std::string& /*path*/) {}
    // The application is to end.
    virtual void terminate() {}
    // The category chosen in the category pop-up, and the option row to select.
    virtual void setCategory(int /*category*/, int /*selectRow*/) {}
    // The expert part of the window shown or hidden; `keepTop`: the window's top edge
    // stays where it is.
    virtual void showExpertView(bool /*shown*/, bool /*keepTop*/) {}
    // A line for the system's log.
    virtual void systemLog(const std::string& line) { platform::WriteSystemLog(line); }
};

// The menu items by tag.
enum MenuTag : int {
    kMenuOpenSWF = 12,
    kMenuChooseFLA = 13,
    kMenuPreferences = 14,
    kMenuLoadOptions = 21,
    kMenuStart = 22,
    kMenuSaveOptions = 23,
    kMenuDefaultOptions = 24,
    kMenuComponents = 25,
    kMenuExpertView = 43,
};

// A run's failure with its name and its translated reason.
struct RunFailure : std::exception {
    RunFailure(std::string n, std::string r) : name(std::move(n)), reason(std::move(r)) {}
    const char* what() const noexcept override { return reason.c_str(); }
    std::string name;
    std::string reason;
};

// The converter's main window without its widgets: opening files, the conversion run
// on a worker thread (one at a time, no cancellation) with its log and the log file,
// the start button's animation, the quit prompt and the option-file commands.
class MainWindowDelegate {
public:
    // Result codes: 1 sound; -1 options not applied or an unexpected failure; -2 input
    // not loadable; -3 data not copied or not a valid movie; -4 the conversion failed.
    enum : int { kSound = 1, kGeneral = -1, kUnreadable = -2, kBadData = -3, kEngineFailed = -4 };
    // The frames of the start button's animation.
    static constexpr unsigned kAnimationFrames = 36;

    MainWindowDelegate(const app::AppServices& services, MainWindowView& view, OptionsTableDataSource& options,
                       GlobalSettings& settings, std::string buildVersion, ConvertEngine engine);
    ~MainWindowDelegate();
    MainWindowDelegate(const MainWindowDelegate&) = delete;
    MainWindowDelegate& operator=(const MainWindowDelegate&) = delete;

    // Where the component store is kept, below the user's Application Support folder.
    static constexpr const char* kComponentsFolder = "Orvanta Software/Tavro Converter/Components";

    // The start of the program: the component store's folder made and given to the
    // conversions; true when it was made just now (the store is then empty). A folder
    // that cannot be made is said in the system log, and the program runs without a store.
    bool applicationDidFinishLaunching();
    // The authoring tool's component folder of a code (7 or 8), when there is one.
    std::optional<std::string> getFlashFolder(int code) const;

    // The fields, the category and the options as the settings have them.
    void dataToFields();
    // The category pop-up: 0 every category, k category k - 1 alone.
    void categoryAction(int category);
    // The expert part of the window shown or hidden, the choice stored; `firstMove`: at
    // start-up, when the window is still being placed.
    void expertViewAction(bool firstMove = false);
    bool expertView() const;
    // How far the window moves at each step of showing or hiding a part `height` high.
    static std::vector<int> ExpertViewSteps(int height);

    // Whether a menu item can be chosen now, and whether it has its check mark.
    struct MenuState {
        bool enabled = true;
        bool checked = false;
    };
    MenuState validateMenuItem(int tag, bool sheetShown) const;

    // The main window closes: the settings (with the program's path) and the options
    // are stored; false, with an alert that says why, when they could not be written.
    bool windowWillClose(const std::string& appPath);

    // A file opened by the panel, a drop or the desktop: a movie or projector becomes
    // the input and its NAME_conv.fla the output. Refused (with an alert) when it is
    // not one; refused silently while converting.
    bool openFile(const std::string& path);
    // The output chosen in the save panel (".fla" added when it has another extension).
    void chooseOutput(const std::string& path);

    // The start button: checks the fields and starts the run.
    void startAction();
    bool isConverting() const { return m_Converting.load(); }
    int resultCode() const { return m_ResultCode.load(); }
    // True from the start of a run until its completion has run.
    bool runActive() const { return m_Worker != nullptr; }
    // Whether the next run is the last before the program ends: its movie is then left
    // to the process's end, which frees it in one step, instead of being taken apart
    // after the run.
    void setLastOfTheRun(bool last) { m_LastOfTheRun = last; }
    // The paths of the running or last run.
    const std::string& runInput() const { return m_Input; }
    const std::string& runOutput() const { return m_Output; }

    // One step of the start button's animation (every 0.05 s while it runs).
    void showButtonImage();
    unsigned currentImage() const { return m_CurImage; }
    // The image of an animation frame.
    static std::string ImageName(unsigned frame);

    void setControlsEnabled(bool enabled);
    bool isControlsEnabled() const { return m_ControlsEnabled; }

    // Closing the main window (or quitting): true to close now. A conversion that ends
    // while its question is up takes the question down, and the window closes.
    bool windowShouldClose();

    // Appends the log to the log file under its header; false (and an alert) when it
    // could not be written.
    bool writeLog();

    // The option-file and reset commands, each with its alerts. What a loaded file held
    // that could not be used goes to `warnings`.
    bool saveSettings(const std::string& path);
    bool loadSettings(const std::string& path, std::vector<std::string>& warnings);
    void defaultAction();

private:
    bool checkFields();
    void body(platform::WorkerThread& worker);
    void runSteps(CMessageInterface& messages);
    void handleFailure(const RunFailure& failure);
    void finished();
    [[noreturn]] void fail(int code, const std::string& name, const std::string& reason);
    std::string Localized(const std::string& key) const { return m_Services.bundle.LocalizedString(key); }
    // A one-button alert on the main thread; the caller waits for it.
    void showAlert(platform::AlertRequest::Style style, const std::string& title, const std::string& message) const;

    const app::AppServices& m_Services;
    MainWindowView& m_View;
    OptionsTableDataSource& m_Options;
    GlobalSettings& m_Settings;
    std::string m_BuildVersion;
    ConvertEngine m_Engine;

    std::unique_ptr<platform::WorkerThread> m_Worker;
    // The worker of the run that ended, whose thread may still be freeing the run's
    // movie: released (waited for) before the next run starts.
    std::unique_ptr<platform::WorkerThread> m_Ended;
    bool m_LastOfTheRun = false;
    std::atomic<int> m_ResultCode{kSound};
    std::atomic<bool> m_Converting{false};
    unsigned m_CurImage = 0;
    bool m_ControlsEnabled = true;
    std::string m_Input;
    std::string m_Output;
    std::optional<platform::plist::Dictionary> m_RunOptions;
};

} // namespace converter
