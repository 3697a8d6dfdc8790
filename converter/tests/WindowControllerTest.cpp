// The main window's controller beyond the run: the component store at start-up, the
// expert view, the menus, the category choice, the end of the program and the log file
// emptied from the preferences.
#include "converter/controllers/MainWindowDelegate.h"

#include "converter/tests/ConverterTestSupport.h"
#include "testing/helpers/ScopedEnv.h"

#include "flaer/convert/Convert.h"
#include "swc/store/db.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

using converter::MainWindowDelegate;
using platform::plist::Value;

namespace fs = std::filesystem;

namespace {

// Window is a test double over RecordingWindow that keeps what the delegate asks of it. A
// shownCategory of {-1, -1} means setCategory was never called, expert keeps each showExpertView
// call in order, and logged keeps each system log line.
struct Window : RecordingWindow {
    void setCategory(int category, int row) override { shownCategory = {category, row}; }
    void showExpertView(bool shown, bool keepTop) override { expert.push_back({shown, keepTop}); }
    void systemLog(const std::string& line) override { logged.push_back(line); }
    void reloadOptions() override { ++optionReloads; }
    std::pair<int, int> shownCategory{-1, -1};
    std::vector<std::pair<bool, bool>> expert;
    std::vector<std::string> logged;
    int optionReloads = 0;
};

// The TavroServices base is built first, so bundle and defaults exist when options and settings
// take them. The members are then built in declaration order, which leaves delegate last, after
// every object it is handed.
struct Controller : TavroServices {
    Controller() : options(bundle, defaults), settings(defaults), services(Services()),
                   delegate(services, window, options, settings, "9.9", ConvertSwfToFla)
    {
        // Both settings and options are initialised before any test calls the delegate.
        settings.initOptions();
        options.initOptions();
    }
    converter::OptionsTableDataSource options;
    converter::GlobalSettings settings;
    Window window;
    app::AppServices services;
    MainWindowDelegate delegate;
};

} // namespace

TEST(WindowController, TheComponentStoreIsTheProgramsOwnFolderMadeAtStartUp)
{
    Controller c;
    // ScopedEnv points XDG_DATA_HOME at the test folder for this scope, so the store path is
    // expected beneath it.
    const ScopedEnv data("XDG_DATA_HOME", (c.dir / "data").string());
    const fs::path store = c.dir / "data" / MainWindowDelegate::kComponentsFolder;
    // true only when the folder is made by this call; the second call returns false because it is
    // already there.
    EXPECT_TRUE(c.delegate.applicationDidFinishLaunching()) << "made now: the store is empty";
    EXPECT_TRUE(fs::is_directory(store));
    // The database path is the store folder with a trailing slash.
    EXPECT_EQ(swc::db::path_to_db::get(), store.string() + "/");
    EXPECT_FALSE(c.delegate.applicationDidFinishLaunching()) << "there already";

    // A file where the folder should be: said in the system log, the program goes on.
    const ScopedEnv other("XDG_DATA_HOME", (c.dir / "blocked").string());
    fs::create_directories(c.dir / "blocked/Orvanta Software/Tavro Converter");
    std::ofstream(c.dir / "blocked" / MainWindowDelegate::kComponentsFolder) << "x";
    // A plain file at the folder's place makes the call return false and write exactly one system
    // log line.
    EXPECT_FALSE(c.delegate.applicationDidFinishLaunching());
    ASSERT_EQ(c.window.logged.size(), 1u);
    // rfind from position 0 can only match at the start, so this checks that the line begins with
    // the prefix.
    EXPECT_EQ(c.window.logged[0].rfind("Can't create Components folder: ", 0), 0u) << c.window.logged[0];
}

TEST(WindowController, TheExpertViewMovesInStepsOf30AndTheChoiceIsKept)
{
    struct Case {
        int height;
        std::vector<int> steps;
    } cases[] = {{0, {}}, {30, {30}}, {95, {30, 30, 30, 5}}, {121, {30, 30, 30, 30, 1}}};
    // Heights split into steps of 30 with the remainder last: 95 gives 30, 30, 30, 5; 121 gives
    // four 30s and 1; 0 gives no steps.
    for (const Case& c : cases)
        EXPECT_EQ(MainWindowDelegate::ExpertViewSteps(c.height), c.steps) << c.height;

    Controller c;
    EXPECT_TRUE(c.delegate.expertView()) << "shown by default";
    // With the setting at false, the call with an argument records {true, false} and the call
    // without one records {false, true}; the setting ends false.
    c.settings.set("expertView", Value(false));
    c.delegate.expertViewAction(true);
    c.delegate.expertViewAction();
    EXPECT_EQ(c.window.expert, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
    EXPECT_FALSE(c.settings.flag("expertView"));
}

TEST(WindowController, MenusFollowTheRunAndTheSheets)
{
    Controller c;
    struct Case {
        int tag;
        bool sheet;
        bool enabled;
    } idle[] = {{converter::kMenuOpenSWF, false, true}, {converter::kMenuOpenSWF, true, false},
                {converter::kMenuComponents, true, false}, {converter::kMenuStart, true, true},
                {converter::kMenuExpertView, true, true}, {99, true, true}};
    // While a sheet is shown, Open SWF and Components are disabled; Start, Expert view and the
    // unknown tag 99 stay enabled.
    for (const Case& m : idle)
        EXPECT_EQ(c.delegate.validateMenuItem(m.tag, m.sheet).enabled, m.enabled) << m.tag << " " << m.sheet;
    // The check mark of Expert view follows the expertView setting.
    EXPECT_TRUE(c.delegate.validateMenuItem(converter::kMenuExpertView, false).checked);
    c.settings.set("expertView", Value(false));
    EXPECT_FALSE(c.delegate.validateMenuItem(converter::kMenuExpertView, false).checked);
}

TEST(WindowController, TheCategoryChoiceIsStoredAndSelectsAnOptionRow)
{
    Controller c;
    // categoryAction stores the category in the options and shows it: category 2 selects row 0,
    // category 0 selects row 1.
    c.delegate.categoryAction(2);
    EXPECT_EQ(c.options.currentCategory(), 2);
    EXPECT_EQ(c.window.shownCategory, std::make_pair(2, 0));
    c.delegate.categoryAction(0);
    EXPECT_EQ(c.window.shownCategory, std::make_pair(0, 1)) << "row 0 is a header";

    // The end of the program stores the category and the options; the next start shows them.
    c.settings.set("curCategory", Value(3));
    ASSERT_EQ(c.options.setOptionValue("tabSize", Value(7)), app::OptionModel::Entry::Stored);
    // windowWillClose stores the settings, the options and the given program path into the
    // defaults.
    c.delegate.windowWillClose("/opt/tavro");
    // Read back from the same defaults file, as the next start reads them.
    converter::GlobalSettings settings(c.defaults);
    settings.initOptions();
    EXPECT_EQ(settings.data().Find("curCategory")->NumberValue(), 3);
    EXPECT_EQ(c.defaults.GetString("appPath"), "/opt/tavro");
    converter::OptionsTableDataSource options(c.bundle, c.defaults);
    options.initOptions();
    EXPECT_EQ(options.options().Find("tabSize")->NumberValue(), 7);
}

// Settings that cannot be written when the window closes are said, with the reason; the
// window closes all the same.
TEST(WindowController, SettingsThatCannotBeStoredAtTheEndAreSaid)
{
    Controller c;
    // A folder with something in it where the settings file goes.
    fs::create_directories(c.dir / "defaults.plist/kept");
    // A non-empty folder in place of defaults.plist makes the close fail and raise one alert with
    // the system's reason.
    EXPECT_FALSE(c.delegate.windowWillClose("/opt/tavro"));
    ASSERT_EQ(c.alerts.requests.size(), 1u);
    EXPECT_EQ(c.alerts.requests[0].title, "The settings could not be saved.");
    EXPECT_EQ(c.alerts.requests[0].message, "\"" + (c.dir / "defaults.plist").string() +
                                                "\" could not be written: Is a directory.\nThe options and the "
                                                "preferences are not kept for the next start.");
    // The folder and its content are left as they were.
    EXPECT_TRUE(fs::is_directory(c.dir / "defaults.plist/kept"));

    fs::remove_all(c.dir / "defaults.plist");
    // Once the path is free, the close succeeds and no further alert is raised.
    EXPECT_TRUE(c.delegate.windowWillClose("/opt/tavro"));
    EXPECT_EQ(c.alerts.requests.size(), 1u);
}

TEST(WindowController, ClearingTheLogLeavesAnEmptyFileOnlyWhereThereWasOne)
{
    testing_support::TempDir dir;
    const fs::path log = dir / "log.txt";
    // With no file present, the call still returns true and makes nothing.
    EXPECT_TRUE(converter::GlobalSettings::ClearLogFile(log.string()));
    EXPECT_FALSE(fs::exists(log)) << "nothing is made where there was no file";
    std::ofstream(log) << "an entry\n";
    // An existing file is truncated to zero bytes, not removed.
    EXPECT_TRUE(converter::GlobalSettings::ClearLogFile(log.string()));
    ASSERT_TRUE(fs::exists(log));
    EXPECT_EQ(fs::file_size(log), 0u);
}
