// The application controller: start-up, the first-run offer, quitting (during a job too),
// what is stored for the next run, the menus, panel switching and the file commands.
#include "app/application/DefaultsKeys.h"
#include "app/application/QuenbyController.h"

#include "LowCoreBase/base/StopException.h"
#include "app/tests/ApplicationTestSupport.h"

#include "swc/store/db.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

using namespace app;
using platform::plist::Value;
namespace fs = std::filesystem;

namespace {

// Gives the path of a small corpus SWF movie, used wherever a test needs a real movie to open or
// convert.
std::string CorpusMovie()
{
    return testing_support::CorpusPath("swf-tags/DefineShape3.swf").string();
}

// A conversion that writes part of its output and then works on (logging, so that a
// cancel reaches it) until it is cancelled or released.
struct SlowEngine {
    // The returned conversion captures this, so the SlowEngine must outlive any job that runs it;
    // it writes the class folder and the project file first, and the document only at the end.
    ConvertEngine Engine()
    {
        return [this](CSWF*, const char* dir, const char* name, const Tavro::Tuning&, CInterface* iface) {
            const fs::path folder = dir;
            // Drops the last four characters of the name, so "movie_conv.fla" gives the stem
            // "movie_conv" and the outputs "movie_conv_as/A.as" and "movie_conv.flp".
            const std::string stem = std::string(name).substr(0, std::string(name).size() - 4);
            fs::create_directories(folder / (stem + "_as"));
            std::ofstream(folder / (stem + "_as") / "A.as") << "class A {}";
            std::ofstream(folder / (stem + ".flp")) << "<project/>";
            // Set only after the partial output exists, so a test waiting on started can rely on
            // A.as and the .flp being on disk.
            started = true;
            // Works until the test releases it, within a bound no busy machine reaches.
            for (int i = 0; i < 60000 && !release; ++i) {
                // Each pass logs once and sleeps 10 ms, so the 60000-pass bound comes to about ten
                // minutes.
                iface->SendMessage("Working...");
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // The document itself is written only after the loop ends, so a job stopped inside the
            // loop leaves no .fla behind, which the quit tests check.
            std::ofstream(folder / name) << "document";
            return true;
        };
    }
    // Atomic because the job runs on a thread other than the test's: the test blocks in RunUntil
    // while the loop sleeps, and then sets release from its own thread.
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
};

// Opens the corpus movie, chooses an output in the temporary folder and starts the job.
void StartConversion(Application& a, SlowEngine& engine, const fs::path& output)
{
    // ASSERT_TRUE in a void helper returns only from this helper when it fails, so the calling
    // test goes on unless it checks for fatal failures itself.
    ASSERT_TRUE(a.controller->openFile(CorpusMovie()));
    a.controller->setOutput(output.string());
    // Starts the job and then pumps the main loop until the conversion has begun, so on return the
    // job is in progress and its partial output exists.
    a.controller->startProcessAction();
    a.services.main.RunUntil([&] { return engine.started.load(); });
}

} // namespace

// With no folder of the authoring tool there is nothing to collect: the first launch
// asks nothing, says so in a note and goes on with an empty store.
TEST(Application, FirstLaunchShowsTheConvertPanelShrunkAndNotesThatNothingIsToCollect)
{
    // No defaults name a component folder here, so there is nothing to offer to collect.
    Application a;
    // The argument is the button chosen if a first-run offer appears; the next tests show 0
    // collects and 1 quits. Here no offer is made, so it goes unused.
    QuenbyController& app = a.Launched(1);
    EXPECT_TRUE(a.launched);
    ASSERT_NE(app.panel(), nullptr);
    EXPECT_EQ(app.panel()->controllerID(), kConvertPanel);
    EXPECT_TRUE(app.panel()->isShrinked());
    // With no stored frame the window is centred, and it is centred exactly once.
    EXPECT_EQ(a.view.centred, 1);
    EXPECT_EQ(a.view.shown, std::vector<int>{kConvertPanel});
    EXPECT_TRUE(a.services.alerts.requests.empty());
    ASSERT_EQ(a.view.notes.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix check on the note.
    EXPECT_EQ(a.view.notes[0].rfind("No component folder of the Flash authoring tool was found", 0), 0u)
        << a.view.notes[0];
    EXPECT_TRUE(fs::is_directory(a.StoreFolder()));
    EXPECT_EQ(app.componentStore(), a.StoreFolder());
    // The database path is the store folder with a trailing slash appended.
    EXPECT_EQ(swc::db::path_to_db::get(), a.StoreFolder().string() + "/");
    EXPECT_TRUE(swc::db::get_db().empty());

    // The next start finds the store and says nothing.
    app.applicationWillTerminate();
    a.view.notes.clear();
    a.Launched();
    EXPECT_TRUE(a.services.alerts.requests.empty());
    EXPECT_TRUE(a.view.notes.empty());
}

// Where the authoring tool's folder is found, the first launch offers to collect, and
// the offer takes yes and no as its own answers.
TEST(Application, FirstLaunchOffersToFillTheStoreAndDecliningRemovesOnlyTheNewEmptyFolderAndQuits)
{
    Application a;
    const fs::path mx2004 = a.services.dir / "MX 2004 Components";
    fs::create_directories(mx2004);
    // Naming an existing authoring-tool folder in the defaults is what makes the first launch
    // offer to collect.
    a.services.defaults.Set(keys::kFlashMX2004ComponentsFolder, Value(mx2004.string()));
    // Answers the offer with button 1, Quit.
    a.Launched(1);
    ASSERT_EQ(a.services.alerts.requests.size(), 1u);
    const auto& offer = a.services.alerts.requests[0];
    EXPECT_EQ(offer.title, "Collect the components?");
    EXPECT_EQ(offer.buttons, (std::vector<std::string>{"Collect", "Quit"}));
    EXPECT_EQ(offer.yesButton, 0);
    EXPECT_EQ(offer.noButton, 1);
    EXPECT_FALSE(offer.answeredAhead);
    EXPECT_TRUE(a.view.notes.empty());
    EXPECT_FALSE(a.launched);
    // Declining removes the store folder that was just created but keeps its parent.
    EXPECT_FALSE(fs::exists(a.StoreFolder()));
    EXPECT_TRUE(fs::is_directory(a.StoreFolder().parent_path()));
    EXPECT_TRUE(a.view.shown.empty());
    // The panel exists: quitting stores its state as always.
    a.controller->applicationWillTerminate();
    EXPECT_EQ(*a.services.defaults.Get(keys::kMainWindowID), Value(kConvertPanel));

    // A folder that is no longer empty when the answer comes is left alone.
    Application b;
    fs::create_directories(b.services.dir / "MX 2004 Components");
    b.services.defaults.Set(keys::kFlashMX2004ComponentsFolder, Value((b.services.dir / "MX 2004 Components").string()));
    // Runs while the alert is up. It puts a file into the store folder before the answer, which
    // shows the folder is created before the question is asked.
    b.services.alerts.onRun = [&](const platform::AlertRequest&) {
        std::ofstream(b.StoreFolder() / "mine.txt") << "kept";
    };
    b.Launched(1);
    EXPECT_FALSE(b.launched);
    // The folder held a file by the time the answer came, so declining left it and its content in
    // place.
    EXPECT_TRUE(fs::exists(b.StoreFolder() / "mine.txt"));
}

TEST(Application, AcceptingTheOfferFillsTheStoreFromTheAuthoringToolFolders)
{
    Application a;
    const fs::path mx2004 = a.services.dir / "MX 2004 Components";
    const fs::path flash8 = a.services.dir / "Flash 8";
    fs::create_directories(mx2004 / "User Interface");
    fs::create_directories(flash8 / "Configuration/Components");
    // A Python script builds the test packages into dir/packages. The test cannot go on without
    // them, hence ASSERT on the exit status.
    const auto packages = testing_support::RunCommand(
        {testing_support::SystemPython(), (testing_support::SourceDir() / "testing/swc_packages.py").string(),
         (a.services.dir / "packages").string()});
    ASSERT_EQ(packages.status, 0) << packages.err;
    fs::copy_file(a.services.dir / "packages/button.swc", mx2004 / "User Interface/Button.swc");
    // The package copied as broken.swc adds no class to the store, as the expected set below
    // shows.
    fs::copy_file(a.services.dir / "packages/text.swc", mx2004 / "broken.swc");
    // An upper-case .SWC extension is still collected: Label appears in the store.
    fs::copy_file(a.services.dir / "packages/Label.SWC", flash8 / "Configuration/Components/Label.SWC");
    a.services.defaults.Set(keys::kFlashMX2004ComponentsFolder, Value(mx2004.string()));
    a.services.defaults.Set(keys::kFlash8ApplicationFolder, Value(flash8.string()));

    // Button 0 is Collect, so the offer is accepted and the store is filled.
    a.Launched(0);
    ASSERT_EQ(a.services.alerts.requests.size(), 1u);
    // When a folder is found, the offer's message does not include the nothing-to-collect note.
    EXPECT_EQ(a.services.alerts.requests[0].message.find("No component folder"), std::string::npos);
    EXPECT_EQ(swc::db::get_db(), (std::set<std::string>{"mx.controls.Button", "mx.controls.Label"}));
    // For version 8 the components folder is the application folder's Configuration/Components.
    // Version 9 has no folder in the defaults, so the answer is nullopt.
    EXPECT_EQ(a.controller->getFlashFolder(8), (flash8 / "Configuration/Components").string());
    EXPECT_EQ(a.controller->getFlashFolder(9), std::nullopt);
}

// A store folder that is not the user's own folder is not used; the reason goes to the
// system log and the application runs on without components, offering nothing.
TEST(Application, AStoreFolderThatIsNotAPlainOwnFolderIsNotUsed)
{
    // Each case puts something at the store path before launch that is not a plain folder, and
    // names the words the logged reason must contain.
    const struct {
        const char* what;
        std::function<void(const fs::path& store)> plant;
        const char* reason;
    } cases[] = {
        {"link", [](const fs::path& store) {
             fs::create_directories(store.parent_path());
             fs::create_directories(store.parent_path() / "elsewhere");
             // The store path becomes a symbolic link to a real folder next to it, so it exists
             // and resolves to a directory but is still refused.
             fs::create_directory_symlink(store.parent_path() / "elsewhere", store);
         }, "symbolic link"},
        {"file", [](const fs::path& store) {
             fs::create_directories(store.parent_path());
             std::ofstream(store) << "not a folder";
         }, "not a folder"},
    };
    for (const auto& c : cases) {
        // A fresh Application for each case keeps one planted path from leaking into the next.
        Application a;
        c.plant(a.StoreFolder());
        a.Launched(0);
        EXPECT_TRUE(a.launched) << c.what;
        // No component store is set at all, so the run goes on without components.
        EXPECT_FALSE(a.controller->componentStore()) << c.what;
        EXPECT_TRUE(a.services.alerts.requests.empty()) << c.what;
        // Exactly one line reaches the system log: the prefix plus the reason.
        ASSERT_EQ(a.view.logged.size(), 1u) << c.what;
        EXPECT_EQ(a.view.logged[0].rfind("Can't create Components folder: ", 0), 0u) << a.view.logged[0];
        EXPECT_NE(a.view.logged[0].find(c.reason), std::string::npos) << a.view.logged[0];
        EXPECT_EQ(a.view.shown, std::vector<int>{kConvertPanel}) << c.what;
    }
}

TEST(Application, StartsWithTheStoredPanelAndWindow)
{
    // A missing value leaves its key unset. Judging by the flip record further down, IDs 1, 2 and
    // 3 are the Convert, Extract and About panels, so a stored 3 (About) still starts on Convert,
    // and a stored 1 keeps Convert but honours a stored not-shrunk state.
    const struct {
        std::optional<Value> id, shrunk, frame;
        int panel;
        bool isShrunk;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, kConvertPanel, true},
        {Value(2), Value(false), Value("{{10, 20}, {640, 480}}"), kExtractPanel, false},
        {Value(3), Value(true), std::nullopt, kConvertPanel, true},
        {Value(1), Value(false), std::nullopt, kConvertPanel, false},
    };
    for (const auto& c : cases) {
        Application a;
        // The store folder exists before launch, so no first-run offer or note gets in the way.
        fs::create_directories(a.StoreFolder()); // not the first run
        for (const auto& [key, value] : {std::pair{keys::kMainWindowID, c.id},
                                         std::pair{keys::kMainWindowIsShrinked, c.shrunk},
                                         std::pair{keys::kMainWindowFrame, c.frame}})
            if (value)
                a.services.defaults.Set(key, *value);
        a.Launched();
        EXPECT_EQ(a.controller->panel()->controllerID(), c.panel);
        EXPECT_EQ(a.controller->panel()->isShrinked(), c.isShrunk);
        // A stored frame string is applied as it stands and the window is not centred; only
        // without one is it centred once.
        EXPECT_EQ(a.view.centred, c.frame ? 0 : 1);
        EXPECT_EQ(a.view.frame, c.frame ? std::optional<std::string>(*c.frame->AsString()) : std::nullopt);
        // Every start shows the panel's first content view, whatever was stored.
        EXPECT_EQ(a.controller->panel()->currentContentViewID(), 0);
    }
}

// What the first run stores, Python's plistlib reads, and the next run starts from it.
TEST(Application, QuittingStoresTheWindowStateForTheNextRun)
{
    // Skips the test when python3 is not available, since the file is checked with Python's
    // plistlib.
    if (!testing_support::RequireTool(testing_support::SystemPython(), "python3"))
        return;
    Application a;
    QuenbyController& app = a.Launched();
    app.showExtractAction();
    app.shrinkWindowAction(); // was shrunk: opens
    a.view.frame = "{{5, 6}, {700, 500}}";
    auto* extract = dynamic_cast<ExtractController*>(app.panel());
    ASSERT_NE(extract, nullptr);
    // Turns the first export choice off, which shows up as ExportImages 0 in the stored export
    // options.
    extract->setChoice(0, {false, 0});
    app.applicationWillTerminate();
    // Terminating releases the panel.
    EXPECT_EQ(app.panel(), nullptr);

    // Reads the defaults file outside the application. repr shows the types, so 2 must be stored
    // as an integer and the shrunk flag as a boolean.
    const auto read = testing_support::RunCommand(
        {testing_support::SystemPython(), "-c",
         "import plistlib,sys\n"
         "d=plistlib.load(open(sys.argv[1],'rb'))\n"
         "print(repr(d['MainWindowID']), repr(d['MainWindowIsShrinked']), d['MainWindowFrame'],"
         " d['ExportOptions']['ExportImages'], d['ExportOptions']['ExportSounds'])\n",
         a.services.defaults.File().string()});
    ASSERT_EQ(read.status, 0) << read.err;
    // Extract panel, not shrunk, the frame as set, images off and sounds still on.
    EXPECT_EQ(read.out, "2 False {{5, 6}, {700, 500}} 0 1\n");

    platform::UserDefaults again(a.services.defaults.File());
    a.services.defaults.Remove(keys::kMainWindowID); // the next run reads the file, not this copy
    Application b;
    // The second application gets only what was read back from the file, so its start depends on
    // the stored types being right.
    b.services.defaults.Set(keys::kMainWindowID, *again.Get(keys::kMainWindowID));
    b.services.defaults.Set(keys::kMainWindowIsShrinked, *again.Get(keys::kMainWindowIsShrinked));
    fs::create_directories(b.StoreFolder());
    b.Launched();
    EXPECT_EQ(b.controller->panel()->controllerID(), kExtractPanel);
    EXPECT_FALSE(b.controller->panel()->isShrinked());
}

TEST(Application, QuittingDuringAJobAsksThenStopsTheJobAndRemovesWhatItWrote)
{
    SlowEngine engine;
    Application a(engine.Engine());
    QuenbyController& app = a.Launched();
    const fs::path out = a.services.dir / "out";
    fs::create_directories(out / "movie_conv_as");
    // This file predates the job in the class folder the job will write into, and must survive the
    // cleanup.
    std::ofstream(out / "movie_conv_as/Old.as") << "class Old {}"; // there before the job
    StartConversion(a, engine, out / "movie_conv.fla");
    ASSERT_TRUE(app.panel()->inProgress());
    // Cleared so that only the quit questions are counted below.
    a.services.alerts.requests.clear();

    // The default answer keeps the application and its job.
    a.services.alerts.answers = {0};
    // false means the application stays; the job is left running and its partial output is kept.
    EXPECT_FALSE(app.applicationShouldTerminate());
    EXPECT_TRUE(app.panel()->inProgress());
    EXPECT_TRUE(fs::exists(out / "movie_conv_as/A.as"));

    // Button 1 is "Yes".
    a.services.alerts.answers = {1};
    EXPECT_TRUE(app.applicationShouldTerminate());
    // The job has stopped by the time applicationShouldTerminate returns true, so the stop happens
    // within that call.
    EXPECT_FALSE(app.panel()->inProgress());
    ASSERT_EQ(a.services.alerts.requests.size(), 2u); // the two questions, no failure alert
    for (const auto& question : a.services.alerts.requests) {
        EXPECT_EQ(question.title, "A job is still running.");
        EXPECT_EQ(question.buttons, (std::vector<std::string>{"No", "Yes"}));
    }
    // A conversion stopped before its document: what it wrote is of no use and goes;
    // what was there before the job stays.
    EXPECT_FALSE(fs::exists(out / "movie_conv_as/A.as"));
    EXPECT_FALSE(fs::exists(out / "movie_conv.flp"));
    EXPECT_FALSE(fs::exists(out / "movie_conv.fla"));
    EXPECT_TRUE(fs::exists(out / "movie_conv_as/Old.as"));
    // The list holds exactly the two files the job created. A set is compared because the order of
    // removal is not checked.
    EXPECT_EQ(std::set<fs::path>(app.removedOnQuit().begin(), app.removedOnQuit().end()),
              (std::set<fs::path>{out / "movie_conv_as/A.as", out / "movie_conv.flp"}));
    // Cancelling by quitting ends the log with the user-cancel line rather than with a failure.
    const auto plain = app.panel()->logData();
    EXPECT_EQ(plain.back(), "SWF to FLA conversion cancelled by user.");
    app.applicationWillTerminate();
}

TEST(Application, QuittingWithoutAskingOrAfterTheJobEnded)
{
    {
        SlowEngine engine;
        Application a(engine.Engine());
        QuenbyController& app = a.Launched();
        const fs::path out = a.services.dir / "out";
        fs::create_directories(out);
        StartConversion(a, engine, out / "movie_conv.fla");
        a.services.alerts.requests.clear();
        // Passing false quits without the question: no alert is raised and the job is stopped at
        // once.
        EXPECT_TRUE(app.applicationShouldTerminate(false));
        EXPECT_TRUE(a.services.alerts.requests.empty());
        // The job made the class folder: it goes too, the output folder stays.
        EXPECT_FALSE(fs::exists(out / "movie_conv_as"));
        // The class folder is gone together with A.as and the .flp, and the output folder remains,
        // now empty.
        EXPECT_TRUE(fs::is_empty(out));
    }
    {
        SlowEngine engine;
        // With release already set, the loop runs no pass: the job writes everything and finishes
        // right after it starts.
        engine.release = true;
        Application a(engine.Engine());
        QuenbyController& app = a.Launched();
        const fs::path out = a.services.dir / "out";
        StartConversion(a, engine, out / "movie_conv.fla");
        // Waits for the job to end, so the quit below meets no running job and asks nothing.
        a.services.main.RunUntil([&] { return !app.panel()->inProgress(); });
        a.services.alerts.requests.clear();
        EXPECT_TRUE(app.applicationShouldTerminate());
        EXPECT_TRUE(a.services.alerts.requests.empty());
        // A finished job's output is all kept.
        EXPECT_TRUE(fs::exists(out / "movie_conv.fla"));
        EXPECT_TRUE(fs::exists(out / "movie_conv_as/A.as"));
    }
}

TEST(Application, MenuItemsFollowThePanelTheJobAndTheWindow)
{
    // Tag 9999 is not a menu item, so it must be disabled in every state.
    const std::vector<int> tags = {kMenuOpen,         kMenuChooseOutput,  kMenuComponents,  kMenuShowAbout,
                                   kMenuQuit,         kMenuSaveOptions,   kMenuLoadOptions, kMenuDefaultOptions,
                                   kMenuPatches,      kMenuStart,         kMenuSaveLog,     kMenuMinimize,
                                   kMenuShowConvert,  kMenuShowExtract,   kMenuShrink,      9999};
    // Reading the busy row: only Components, Quit, Patches, Start, Save Log, Minimize and Shrink
    // stay on, and Start becomes the cancel command.
    const struct {
        const char* state;
        const char* enabled; // one letter per tag above
        const char* startTitle;
        MenuKey toConvert, toExtract;
    } cases[] = {
        {"convert", "YYYYYYYYYYNYNYYN", "Convert", MenuKey::None, MenuKey::RightArrow},
        {"convert busy", "NNYNYNNNYYYYNNYN", "Cancel Conversion", MenuKey::None, MenuKey::RightArrow},
        {"convert miniaturised", "NYYYYYYYYYNNNNNN", "Convert", MenuKey::None, MenuKey::RightArrow},
        {"extract", "YYYYYNNNYYNYYNYN", "Extract", MenuKey::LeftArrow, MenuKey::None},
        {"about", "YYYYYNNNYNNYYYNN", "", MenuKey::RightArrow, MenuKey::LeftArrow},
    };
    for (const auto& c : cases) {
        SlowEngine engine;
        Application a(engine.Engine());
        QuenbyController& app = a.Launched();
        // Each case starts from a fresh launch on the shrunk Convert panel and is then put into
        // its state.
        const std::string state = c.state;
        if (state == "extract")
            app.showExtractAction();
        if (state == "about")
            app.showAboutAction();
        if (state == "convert miniaturised")
            app.minimizeAction();
        if (state == "convert busy")
            StartConversion(a, engine, a.services.dir / "out/movie_conv.fla");
        for (std::size_t i = 0; i < tags.size(); ++i)
            EXPECT_EQ(app.validateMenuItem(tags[i]).enabled, c.enabled[i] == 'Y') << c.state << " tag " << tags[i];
        EXPECT_EQ(app.validateMenuItem(kMenuStart).title.value_or("?"), c.startTitle) << c.state;
        EXPECT_EQ(app.validateMenuItem(kMenuShowConvert).key, c.toConvert) << c.state;
        EXPECT_EQ(app.validateMenuItem(kMenuShowExtract).key, c.toExtract) << c.state;
        // Releases the engine and waits, so the job of the busy case ends before its engine and
        // application go out of scope.
        engine.release = true;
        a.services.main.RunUntil([&] { return !app.panel()->inProgress(); });
        if (state == "convert busy") {
            // Once a conversion has ended and its log is shown, the Start item offers to go back
            // to the settings.
            EXPECT_EQ(app.validateMenuItem(kMenuStart).title, "Back to Settings") << "after the job";
        }
    }

    // The shrink command's title and key follow the shrink state.
    Application a;
    QuenbyController& app = a.Launched();
    // A first launch starts shrunk, so the command offers to show the options, bound to the down
    // arrow.
    ASSERT_TRUE(app.panel()->isShrinked());
    EXPECT_EQ(app.validateMenuItem(kMenuShrink).title, "Show Options");
    EXPECT_EQ(app.validateMenuItem(kMenuShrink).key, MenuKey::DownArrow);
    // The menu command toggles the shrink state; the title and key then flip to Hide and the up
    // arrow.
    app.performMenuCommand(kMenuShrink);
    EXPECT_EQ(app.validateMenuItem(kMenuShrink).title, "Hide Options");
    EXPECT_EQ(app.validateMenuItem(kMenuShrink).key, MenuKey::UpArrow);

    // Before launch there is no panel and nothing is enabled.
    Application none;
    // Make builds the controller without launching, so there is no panel to enable anything.
    none.Make();
    for (const int tag : tags)
        EXPECT_FALSE(none.controller->validateMenuItem(tag).enabled) << tag;
}

// The patches submenu and the outline's menu are the Convert panel's: patch items carry
// a check mark while their patch is on, and every option command rests while a job runs.
TEST(Application, PatchAndOutlineItemsAreTheConvertPanelsAndRestDuringAJob)
{
    SlowEngine engine;
    Application a(engine.Engine());
    QuenbyController& app = a.Launched();
    // A dynamic_cast on a reference throws rather than giving null, so a panel other than Convert
    // fails the test here.
    auto& convert = dynamic_cast<ConvertController&>(*app.panel());
    const int first = kFirstPatchItem;
    ASSERT_GT(convert.model().patchCount(), 0u);
    const bool wasOn = convert.model().patchIsOn(0);
    // The item's check mark mirrors whether the model has the patch on.
    EXPECT_EQ(app.validateMenuItem(first).checked, wasOn);
    EXPECT_TRUE(app.validateMenuItem(first).enabled);
    // Performing the item toggles the patch in the model.
    app.performMenuCommand(first);
    EXPECT_EQ(convert.model().patchIsOn(0), !wasOn);
    EXPECT_EQ(app.validateMenuItem(first).checked, !wasOn);
    // Tags 0 to 4 are the outline's own menu items, and all of them are enabled while no job runs.
    for (const int tag : {0, 1, 2, 3, 4})
        EXPECT_TRUE(convert.validateMenuItem(tag).enabled) << tag;

    StartConversion(a, engine, a.services.dir / "out/movie_conv.fla");
    EXPECT_FALSE(app.validateMenuItem(first).enabled);
    app.performMenuCommand(first); // refused: the options stay as the job read them
    EXPECT_EQ(convert.model().patchIsOn(0), !wasOn);
    const std::string enabled = [&] {
        std::string e;
        for (const int tag : {0, 1, 2, 3, 4})
            e += convert.validateMenuItem(tag).enabled ? 'Y' : 'N';
        return e;
    }();
    // While the job runs, only the first two outline items stay enabled.
    EXPECT_EQ(enabled, "YYNNN");
    engine.release = true;
    // Waits on the convert panel itself, which stays the shown panel for the whole job.
    a.services.main.RunUntil([&] { return !convert.inProgress(); });

    // Another panel shown: the patch items are off, and do nothing.
    convert.mainAction();
    app.showExtractAction();
    EXPECT_FALSE(app.validateMenuItem(first).enabled);
    // With another panel shown, the item carries no check state at all, not merely an unchecked
    // one.
    EXPECT_FALSE(app.validateMenuItem(first).checked.has_value());
}

TEST(Application, PanelsFlipInTheirDirectionUnderOneLock)
{
    // With IDs 1 Convert, 2 Extract and 3 About, the flip is forward exactly for 1 to 3, 2 to 1
    // and 3 to 2, that is, one step down the ring 1, 2, 3.
    const struct {
        int from, to;
        bool forward;
    } directions[] = {
        {kAboutPanel, kConvertPanel, false}, {kConvertPanel, kExtractPanel, false}, {kExtractPanel, kAboutPanel, false},
        {kConvertPanel, kAboutPanel, true},  {kExtractPanel, kConvertPanel, true},  {kAboutPanel, kExtractPanel, true},
    };
    // FlipsForward is static and depends only on the two IDs.
    for (const auto& d : directions)
        EXPECT_EQ(QuenbyController::FlipsForward(d.from, d.to), d.forward) << d.from << "->" << d.to;

    Application a;
    QuenbyController& app = a.Launched();
    ASSERT_TRUE(app.panel()->isShrinked());
    // The menu command does what showExtractAction does: a flip from 1 to 2.
    app.performMenuCommand(kMenuShowExtract);
    // A shrunk panel hands its state on; the About panel, which cannot shrink, opens.
    EXPECT_TRUE(app.panel()->isShrinked());
    app.showAboutAction();
    EXPECT_FALSE(app.panel()->isShrinked());
    app.showExtractAction();
    EXPECT_FALSE(app.panel()->isShrinked());
    app.showExtractAction(); // shown already: nothing
    using Flip = RecordingApplication::Flip;
    // Each entry is from, to and forward. The repeated showExtractAction adds no entry.
    EXPECT_EQ(a.view.flips, (std::vector<Flip>{{1, 2, false}, {2, 3, false}, {3, 2, true}}));
    app.showAboutAction();
    // The lock taken for a flip is released again once the flip is done.
    EXPECT_FALSE(app.flipLock().isLocked());

    // A panel's own navigation is dropped while a flip or slide holds the lock.
    ASSERT_TRUE(app.flipLock().tryLock());
    // Refused while locked: false is returned and the panel stays.
    EXPECT_FALSE(app.requestPanel(kConvertPanel));
    EXPECT_EQ(app.panel()->controllerID(), kAboutPanel);
    app.flipLock().unlock();
    EXPECT_TRUE(app.requestPanel(kConvertPanel));
    EXPECT_EQ(app.panel()->controllerID(), kConvertPanel);
    EXPECT_FALSE(app.flipLock().isLocked());

    // Leaving a panel stores its options.
    app.showExtractAction();
    // The choice is made on the Extract panel so that leaving it has something to store.
    dynamic_cast<ExtractController&>(*app.panel()).setChoice(0, {false, 0});
    app.showConvertAction();
    // The export options are stored as a dictionary under one key; ExportImages is 0 after the
    // choice above.
    const auto stored = a.services.defaults.Get(keys::kExportOptions);
    ASSERT_TRUE(stored && stored->AsDictionary());
    EXPECT_EQ(*stored->AsDictionary()->Find("ExportImages"), Value(0));
}

TEST(Application, PanelsAreNotSwitchedUnderARunningJob)
{
    SlowEngine engine;
    Application a(engine.Engine());
    QuenbyController& app = a.Launched();
    StartConversion(a, engine, a.services.dir / "out/movie_conv.fla");
    // Refused while the job runs: the panel stays Convert and no flip is recorded.
    app.showExtractAction();
    EXPECT_EQ(app.panel()->controllerID(), kConvertPanel);
    EXPECT_TRUE(a.view.flips.empty());
    engine.release = true;
    // Lets the job finish before the engine and the application are destroyed.
    a.services.main.RunUntil([&] { return !app.panel()->inProgress(); });
}

TEST(Application, OpeningFilesStoresThePathsOrRefusesTheFile)
{
    Application a;
    QuenbyController& app = a.Launched();
    const fs::path folder = a.services.dir / "movies";
    fs::create_directories(folder);
    // Only the copied movie is supported. The text file and the FLV are there to be refused.
    fs::copy_file(CorpusMovie(), folder / "intro.swf");
    std::ofstream(folder / "notes.txt") << "text";
    std::ofstream(folder / "clip.flv") << "FLV";

    // From the About panel, an opened movie flips to the Convert panel with its paths.
    app.showAboutAction();
    // Opening a movie from the About panel switches to the Convert panel.
    EXPECT_TRUE(app.openFile((folder / "intro.swf").string()));
    EXPECT_EQ(app.panel()->controllerID(), kConvertPanel);
    EXPECT_EQ(a.services.defaults.GetString(keys::kInputFile), (folder / "intro.swf").string());
    // The output is derived from the input: intro.swf in a folder gives intro_conv.fla there, and
    // the extraction folder intro beside it.
    EXPECT_EQ(a.services.defaults.GetString(keys::kOutputFile), (folder / "intro_conv.fla").string());
    EXPECT_EQ(a.services.defaults.GetString(keys::kOutputFolder), (folder / "intro").string());
    // The newest panel view shows the input's name as text and the output's full path as a
    // tooltip.
    EXPECT_EQ(a.panelViews.back()->paths.back().first.text, "intro.swf");
    EXPECT_EQ(a.panelViews.back()->paths.back().second.tooltip, (folder / "intro_conv.fla").string());

    // Refused: an alert naming the file, and the stored paths stay.
    for (const char* name : {"notes.txt", "clip.flv", "missing.swf"}) {
        a.services.alerts.requests.clear();
        EXPECT_FALSE(app.openFile((folder / name).string())) << name;
        ASSERT_EQ(a.services.alerts.requests.size(), 1u) << name;
        EXPECT_EQ(a.services.alerts.requests[0].title, "This file is not supported.");
        EXPECT_NE(a.services.alerts.requests[0].message.find(name), std::string::npos);
        EXPECT_EQ(a.services.defaults.GetString(keys::kInputFile), (folder / "intro.swf").string());
    }

    // Dropping three files of which only the second is a movie opens that movie.
    const std::vector<std::string> drop = {(folder / "notes.txt").string(), (folder / "intro.swf").string(),
                                           (folder / "clip.flv").string()};
    // Dropped names are filtered down to the movies. With none left the answer is nullopt and the
    // drop is refused.
    EXPECT_EQ(app.fileNamesForDrag(drop), std::vector<std::string>{(folder / "intro.swf").string()});
    EXPECT_TRUE(app.performDragOperation(drop));
    EXPECT_EQ(app.fileNamesForDrag({(folder / "notes.txt").string()}), std::nullopt);
    EXPECT_FALSE(app.performDragOperation({(folder / "notes.txt").string()}));

    // The choosers start at the stored paths; cancelling changes nothing.
    a.view.choices = {std::nullopt, (a.services.dir / "elsewhere.fla").string()};
    app.selectInputAction();
    app.selectOutputAction();
    // Each chooser starts at the path stored for it.
    EXPECT_EQ(a.view.starts, (std::vector<std::string>{(folder / "intro.swf").string(),
                                                        (folder / "intro_conv.fla").string()}));
    // Only the output changed; the cancelled input chooser left the input as it was.
    EXPECT_EQ(a.services.defaults.GetString(keys::kOutputFile), (a.services.dir / "elsewhere.fla").string());
    app.showExtractAction();
    a.view.choices = {(a.services.dir / "parts").string()};
    // On the Extract panel the output chooser sets the output folder rather than the output file.
    app.selectOutputAction();
    EXPECT_EQ(a.services.defaults.GetString(keys::kOutputFolder), (a.services.dir / "parts").string());
}

TEST(Application, FilesAreRefusedSilentlyWhileAJobRunsOrItsLogIsShown)
{
    SlowEngine engine;
    Application a(engine.Engine());
    QuenbyController& app = a.Launched();
    StartConversion(a, engine, a.services.dir / "out/movie_conv.fla");
    a.services.alerts.requests.clear();
    // Refused with no alert, because the job is running.
    EXPECT_FALSE(app.openFile(CorpusMovie()));
    engine.release = true;
    a.services.main.RunUntil([&] { return !app.panel()->inProgress(); });
    EXPECT_FALSE(app.openFile(CorpusMovie())); // the log is shown
    EXPECT_TRUE(a.services.alerts.requests.empty());
    app.startProcessAction(); // back to the settings
    // Back on the settings, the same movie is accepted.
    EXPECT_TRUE(app.openFile(CorpusMovie()));
}

TEST(Application, SaveLogWritesTheHeaderAndEveryLine)
{
    SlowEngine engine;
    engine.release = true;
    Application a(engine.Engine());
    QuenbyController& app = a.Launched();
    // Before any job there is no log, so nothing is saved and no chooser is needed.
    EXPECT_EQ(app.saveLogAction(), QuenbyController::SaveLogResult::NothingToSave);
    const fs::path output = a.services.dir / "out/movie_conv.fla";
    StartConversion(a, engine, output);
    a.services.main.RunUntil([&] { return !app.panel()->inProgress(); });

    // A cancelled chooser gives Cancelled and writes nothing.
    a.view.choices = {std::nullopt};
    EXPECT_EQ(app.saveLogAction(), QuenbyController::SaveLogResult::Cancelled);
    // A name outside ASCII is written as it stands.
    const fs::path saved = a.services.dir / "journal \xc3\xa9t\xc3\xa9.txt";
    a.view.choices = {saved.string()};
    EXPECT_EQ(app.saveLogAction(), QuenbyController::SaveLogResult::Saved);
    // The header names the build version, the input and the output. Then each log line follows
    // with a newline, and a final blank line ends the file.
    std::string expected = "Build version 0.1. Converting " + CorpusMovie() + " to " + output.string() + " logs:\n";
    for (const std::string& line : app.panel()->logData())
        expected += line + "\n";
    expected += "\n";
    const auto bytes = testing_support::ReadBytes(saved);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    // The log taken from the panel contains the conversion's start line, so the comparison covers
    // real content.
    EXPECT_NE(expected.find("\nStarting conversion...\n"), std::string::npos);

    a.services.alerts.requests.clear();
    // A path inside a folder that does not exist cannot be written: Failed, with one alert.
    a.view.choices = {(a.services.dir / "no such folder/log.txt").string()};
    EXPECT_EQ(app.saveLogAction(), QuenbyController::SaveLogResult::Failed);
    ASSERT_EQ(a.services.alerts.requests.size(), 1u);
    EXPECT_EQ(a.services.alerts.requests[0].title, "The log could not be saved.");

    // A log built by hand for the Extract panel shows the other wording: "Extracting from" the
    // movie "to" the folder.
    SavedLog extracting{kExtractPanel, "/Movies/intro.swf", "/Movies/intro", {"one", "two"}};
    // The version passed in is used as it stands in the header.
    EXPECT_EQ(SavedLogText(extracting, "7"),
              "Build version 7. Extracting from /Movies/intro.swf to /Movies/intro logs:\none\ntwo\n\n");
}

TEST(Application, TheAboutPanelShowsTheVersionAndBuild)
{
    Application a;
    QuenbyController& app = a.Launched();
    app.showAboutAction();
    // The version and the build text both read 0.1 here, the same build version the saved log
    // header shows.
    const auto* about = dynamic_cast<AboutController*>(app.panel());
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->versionText(), "Version 0.1");
    EXPECT_EQ(about->buildText(), "Build 0.1");
    // The About panel cannot shrink, which is why showing it opens the window.
    EXPECT_FALSE(about->canShrink());
}
