// The application's life as a user meets it on the console: the first-run offer, what one
// run stores for the next, the component commands, Save log, a damaged settings file, the
// system check and quitting during a job.
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using testing_support::CommandResult;
using testing_support::RunCommand;
using testing_support::SystemPython;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

const std::string kQuenby = std::string(QUENBY_BINARY_DIR) + "/app/quenby";

// quenby with the user's folders below `home` (and no terminal to ask on).
CommandResult Quenby(const TempDir& home, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"env",
                                     "-u", "DISPLAY",
                                     "-u", "WAYLAND_DISPLAY",
                                     "HOME=" + (home / "home").string(),
                                     "XDG_CONFIG_HOME=" + (home / "config").string(),
                                     "XDG_DATA_HOME=" + (home / "data").string(),
                                     "XDG_STATE_HOME=" + (home / "state").string(),
                                     kQuenby};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv);
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Values of the stored settings as Python's plistlib reads them, one repr per key.
std::string Stored(const TempDir& home, const std::string& keys)
{
    const auto r = RunCommand({SystemPython(), "-c",
                               "import plistlib,sys\n"
                               "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                               "print(' '.join(repr(d.get(k)) for k in sys.argv[2].split()))\n",
                               (home / "config/quenby/Quenby.plist").string(), keys});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// The packages of testing/swc_packages.py in `folder`.
bool MakePackages(const fs::path& folder)
{
    const auto made = RunCommand(
        {SystemPython(), (testing_support::SourceDir() / "testing/swc_packages.py").string(), folder.string()});
    EXPECT_EQ(made.status, 0) << made.err;
    return made.status == 0;
}

std::string Movie()
{
    return testing_support::CorpusPath("ruffle-avm1/click_block/test.swf").string();
}

fs::path Store(const TempDir& home)
{
    return home / "data/Orvanta Software/Quenby/Components";
}

} // namespace

TEST(ApplicationProgram, TheFirstRunOffersTheStoreAndTheNextRunSeesWhatItStored)
{
    if (!testing_support::RequireTool(SystemPython(), "python3"))
        return;
    TempDir home;
    const auto out = home / "out";
    const auto first = Quenby(home, {"extract", "--texts", "txt", "-o", out.string(), Movie()});
    ASSERT_EQ(first.status, 0) << first.err;
    // Nothing of the authoring tool here: one note, no question, and the job runs.
    EXPECT_TRUE(Has(first.err, "note: No component folder of the Flash authoring tool was found")) << first.err;
    EXPECT_FALSE(Has(first.err, "Collect the components?")) << first.err;
    EXPECT_FALSE(Has(first.err, "answered: ")) << first.err;
    EXPECT_TRUE(fs::is_directory(Store(home)));
    EXPECT_EQ(Stored(home, "MainWindowID MainWindowIsShrinked InputFile OutputFolder"),
              "2 True '" + Movie() + "' '" + out.string() + "'\n");

    const auto listed = Quenby(home, {"components", "list"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_FALSE(Has(listed.err, "Collect the components?")) << listed.err;
    EXPECT_TRUE(Has(listed.out, "holds no components")) << listed.out;

    // The last job's log, saved in a later run.
    const auto saved = Quenby(home, {"log", "save", (home / "extract.txt").string()});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const auto bytes = testing_support::ReadBytes(home / "extract.txt");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("Build version 0.1. Extracting from " + Movie() + " to " + out.string() +
                             " logs:\nSWF objects extraction started.\n",
                         0),
              0u)
        << text;
    const std::string end = "\nSWF objects extraction complete.\n\n";
    EXPECT_TRUE(text.size() > end.size() && text.substr(text.size() - end.size()) == end) << text;

    const auto converted = Quenby(home, {"convert", "-o", (home / "x.fla").string(), Movie()});
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(Stored(home, "MainWindowID OutputFile"), "1 '" + (home / "x.fla").string() + "'\n");
}

// Where the authoring tool's components are, the first run asks before it collects
// them (without a terminal the offer is accepted) and stores what it found.
TEST(ApplicationProgram, TheFirstRunWithTheAuthoringToolFoundOffersToCollect)
{
    TempDir home;
    const auto tool = home / "home/Library/Application Support/Macromedia/Flash MX 2004/en/Configuration/Components";
    ASSERT_TRUE(MakePackages(home / "packages"));
    fs::create_directories(tool);
    fs::copy_file(home / "packages/button.swc", tool / "Button.swc");
    const auto first = Quenby(home, {"components", "list"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(Has(first.err, "note: Collect the components?")) << first.err;
    EXPECT_TRUE(Has(first.err, "answered: Collect")) << first.err;
    EXPECT_FALSE(Has(first.err, "No component folder")) << first.err;
    EXPECT_TRUE(fs::exists(Store(home) / "mx.controls.Button.cm"));
}

TEST(ApplicationProgram, NothingToSaveBeforeTheFirstJob)
{
    TempDir home;
    const auto r = Quenby(home, {"log", "save", (home / "log.txt").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "no job has run yet")) << r.err;
    EXPECT_FALSE(fs::exists(home / "log.txt"));
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out;
    } usage[] = {
        {{"log", "--help"}, 0, "quenby log save FILE"},
        {{"log", "show"}, 2, ""},
        {{"components", "--help"}, 0, "quenby components list"},
        {{"components", "frobnicate"}, 2, ""},
        {{"components", "add"}, 2, ""},
        {{"--help"}, 0, "quenby components list|add PATH...|fill|folders"},
    };
    for (const auto& u : usage) {
        const auto run = Quenby(home, u.args);
        EXPECT_EQ(run.status, u.status) << u.args[0] << " " << u.args[1] << run.err;
        EXPECT_TRUE(Has(run.out, u.out)) << run.out;
    }
}

// A job whose log cannot be kept leaves no log to save: not the one kept for the job
// before it, which `quenby log save` would save as the last job's.
TEST(ApplicationProgram, AJobWhoseLogCannotBeKeptLeavesNoEarlierLogToSave)
{
    TempDir home;
    const auto first = Quenby(home, {"extract", "--texts", "txt", "-o", (home / "first").string(), Movie()});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(Quenby(home, {"log", "save", (home / "first.log").string()}).status, 0);

    // A control character in the movie's name is one a property list cannot carry.
    const auto movie = home / "second\x01.swf";
    fs::copy_file(Movie(), movie);
    const auto second = Quenby(home, {"extract", "--texts", "txt", "-o", (home / "second").string(), movie.string()});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(Has(second.err, "warning: the log could not be kept for 'quenby log save': ")) << second.err;

    const auto saved = Quenby(home, {"log", "save", (home / "saved.log").string()});
    EXPECT_EQ(saved.status, 1) << saved.out;
    EXPECT_TRUE(Has(saved.err, "there is no log to save")) << saved.err;
    EXPECT_FALSE(fs::exists(home / "saved.log"));
}

TEST(ApplicationProgram, ComponentPackagesAreAddedListedAndCollected)
{
    TempDir home;
    const auto packages = home / "packages";
    ASSERT_TRUE(MakePackages(packages));

    const auto added = Quenby(home, {"components", "add", (packages / "button.swc").string(),
                                  (packages / "traversal.swc").string(), (packages / "deep").string()});
    EXPECT_EQ(added.status, 1) << added.err;
    EXPECT_TRUE(Has(added.err, "traversal.swc was not added: its catalog.xml names the class \"../../escaped\""))
        << added.err;
    EXPECT_TRUE(Has(added.out, "mx.controls.Button  New\nmx.controls.Nested  New\n")) << added.out;
    EXPECT_EQ(testing_support::ReadBytes(Store(home) / "mx.controls.Button.cm"),
              testing_support::ReadBytes(packages / "button.swc"));

    const auto listed = Quenby(home, {"components", "list"});
    EXPECT_TRUE(Has(listed.out, "mx.controls.Button  Stored\nmx.controls.Nested  Stored\n")) << listed.out;

    // Nothing of the authoring tool is set up: collecting says so.
    const auto nothing = Quenby(home, {"components", "fill"});
    EXPECT_EQ(nothing.status, 0) << nothing.err;
    EXPECT_TRUE(Has(nothing.out, "No component folder of the Flash authoring tool was found")) << nothing.out;

    const auto set = Quenby(home, {"components", "folders", "--mx2004", packages.string()});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(Has(set.out, "Flash MX 2004  " + packages.string() + "\n")) << set.out;
    EXPECT_TRUE(Has(set.out, "Flash 8        (not set)")) << set.out;
    const auto filled = Quenby(home, {"components", "fill"});
    EXPECT_EQ(filled.status, 0) << filled.err;
    for (const char* row : {"mx.controls.Button  Updated\n", "mx.controls.First   New\n",
                            "mx.controls.Nested  Updated\n", "mx.core.Hidden      New\n"})
        EXPECT_TRUE(Has(filled.out, row)) << row << "\n" << filled.out;
    EXPECT_FALSE(fs::exists(home / "escaped.cm"));
}

// Adding a folder names each package in it that was not taken, as adding the files one
// by one does, and fails; files of other kinds in the folder are passed over quietly.
TEST(ApplicationProgram, AFoldersPackagesNotTakenAreNamedWithTheirReasons)
{
    TempDir home;
    const auto packages = home / "packages";
    ASSERT_TRUE(MakePackages(packages));
    const auto folder = home / "folder";
    fs::create_directories(folder / "sub");
    fs::copy_file(packages / "button.swc", folder / "button.swc");
    fs::copy_file(packages / "text.swc", folder / "sub/text.swc");
    fs::copy_file(packages / "encrypted.swc", folder / "encrypted.swc");
    testing_support::WriteBytes(folder / "readme.txt", {0x6e, 0x6f, 0x0a});

    const auto added = Quenby(home, {"components", "add", folder.string()});
    EXPECT_EQ(added.status, 1) << added.err;
    EXPECT_TRUE(Has(added.err, (folder / "sub/text.swc").string() + " was not added: it is not a ZIP archive\n"))
        << added.err;
    EXPECT_TRUE(Has(added.err, (folder / "encrypted.swc").string() + " was not added: its catalog.xml is encrypted\n"))
        << added.err;
    EXPECT_FALSE(Has(added.err, "readme.txt")) << added.err;
    EXPECT_TRUE(Has(added.out, "mx.controls.Button  New\n")) << added.out;
    EXPECT_TRUE(fs::exists(Store(home) / "mx.controls.Button.cm"));
}

TEST(ApplicationProgram, ADamagedSettingsFileIsMovedAsideAndTheDefaultsUsed)
{
    if (!testing_support::RequireTool(SystemPython(), "python3"))
        return;
    TempDir home;
    fs::create_directories(home / "config/quenby");
    const std::string damaged = "<plist><dict><key>InputFile</key>";
    std::ofstream(home / "config/quenby/Quenby.plist") << damaged;
    const auto r = Quenby(home, {"options", "show"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "it was moved to " + (home / "config/quenby/Quenby.plist.damaged").string())) << r.err;
    EXPECT_TRUE(Has(r.out, "tabSize                        4")) << r.out;
    const auto kept = testing_support::ReadBytes(home / "config/quenby/Quenby.plist.damaged");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), damaged);
    EXPECT_EQ(Stored(home, "MainWindowID"), "1\n");
}

TEST(ApplicationProgram, ASystemWithoutAHomeForTheSettingsIsRefused)
{
    const auto r = RunCommand({"env", "-u", "HOME", "-u", "XDG_CONFIG_HOME", "-u", "XDG_DATA_HOME", kQuenby,
                               "options", "show"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "quenby cannot run on this system")) << r.err;
    EXPECT_TRUE(Has(r.err, "a home folder for the settings")) << r.err;
    // Help needs nothing.
    const auto help = RunCommand({"env", "-u", "HOME", "-u", "XDG_CONFIG_HOME", "-u", "XDG_DATA_HOME", "-u",
                                  "XDG_STATE_HOME", kQuenby, "--help"});
    EXPECT_EQ(help.status, 0) << help.err;
}

namespace {

// large.swf of 60,000 frames in `home`, long enough to work on that a signal finds the
// job running; the settings' folder is made too.
bool MakeLargeMovie(const TempDir& home)
{
    const auto made = RunCommand({std::string(QUENBY_BINARY_DIR) + "/app/quenby_samples", "--large", "60000",
                                  home.Path().string()});
    EXPECT_EQ(made.status, 0) << made.err;
    fs::create_directories(Store(home));
    return made.status == 0;
}

} // namespace

// SIGTERM during a conversion quits the application: the job is stopped and waited for,
// what it wrote in part is removed, and the state is stored as on any quit.
TEST(ApplicationProgram, TerminatingDuringAJobQuitsCleanly)
{
    TempDir home;
    ASSERT_TRUE(MakeLargeMovie(home));
    fs::create_directories(home / "out");
    const std::string script =
        "HOME=\"$1/home\" XDG_CONFIG_HOME=\"$1/config\" XDG_DATA_HOME=\"$1/data\" XDG_STATE_HOME=\"$1/state\" "
        "\"$0\" convert \"$1/large.swf\" -o \"$1/out/\" >\"$1/log\" 2>&1 & pid=$!\n"
        "i=0; while ! grep -q 'Starting conversion' \"$1/log\" && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
        "kill -TERM $pid; wait $pid; echo \"exit=$?\"\n";
    const auto r = RunCommand({"/bin/sh", "-c", script, kQuenby, home.Path().string()});
    const auto logBytes = testing_support::ReadBytes(home / "log");
    const std::string log(logBytes.begin(), logBytes.end());
    EXPECT_EQ(r.out, "exit=143\n") << log;
    EXPECT_TRUE(Has(log, "SWF to FLA conversion cancelled by user.")) << log;
    EXPECT_TRUE(fs::is_empty(home / "out")) << log;
    EXPECT_TRUE(fs::exists(home / "config/quenby/Quenby.plist"));
}

// SIGTERM or SIGHUP during an extraction quit as Ctrl-C cancels: every object file
// finished stays, whole, and only the one being written goes.
TEST(ApplicationProgram, TerminatingDuringAnExtractionKeepsTheFinishedFiles)
{
    TempDir home;
    ASSERT_TRUE(MakeLargeMovie(home));
    for (const auto& [signal, status] : {std::pair{"TERM", 143}, std::pair{"HUP", 129}}) {
        SCOPED_TRACE(signal);
        fs::remove_all(home / "out");
        // Emptied here: the last run's lines would otherwise be counted before this run
        // empties the log.
        std::ofstream(home / "log").close();
        // Waits for the twentieth object written, then sends the signal.
        const std::string script =
            std::string("HOME=\"$1/home\" XDG_CONFIG_HOME=\"$1/config\" XDG_DATA_HOME=\"$1/data\" ") +
            "XDG_STATE_HOME=\"$1/state\" \"$0\" extract \"$1/large.swf\" --frames swf -o \"$1/out\" >\"$1/log\" 2>&1 & "
            "pid=$!\n"
            "i=0; while [ \"$(grep -c 'Extracting Frames/' \"$1/log\")\" -lt 20 ] && [ $i -lt 1200 ]; do sleep 0.1; "
            "i=$((i+1)); done\n"
            "kill -" + signal + " $pid; wait $pid; echo \"exit=$?\"\n";
        const auto r = RunCommand({"/bin/sh", "-c", script, kQuenby, home.Path().string()});
        const auto logBytes = testing_support::ReadBytes(home / "log");
        const std::string log(logBytes.begin(), logBytes.end());
        EXPECT_EQ(r.out, "exit=" + std::to_string(status) + "\n") << log;
        EXPECT_FALSE(Has(log, "removed the partial output")) << log;
        std::size_t kept = 0;
        for (const auto& entry : fs::directory_iterator(home / "out/Frames")) {
            // Whole: a movie, which uncompressed states the file's own length.
            const auto bytes = testing_support::ReadBytes(entry.path());
            ASSERT_GE(bytes.size(), 8u) << entry.path();
            const std::string signature(bytes.begin(), bytes.begin() + 3);
            EXPECT_TRUE(signature == "FWS" || signature == "CWS") << entry.path();
            if (signature == "FWS") {
                EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<std::size_t>(bytes[7]) << 24,
                          bytes.size())
                    << entry.path();
            }
            ++kept;
        }
        EXPECT_GE(kept, 20u) << log;
        EXPECT_TRUE(testing_support::TemporaryFilesBelow(home / "out").empty()) << log;
    }
}
