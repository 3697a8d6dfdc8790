// The quenby program as a user runs it: commands, exit statuses, stored options.
#include "platform/foundation/PropertyList.h"

#include "testing/helpers/TestSupport.h"
#include "testing/helpers/WindowRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

using testing_support::CommandResult;
using testing_support::LastLine;
using testing_support::RunCommand;
using testing_support::SystemPython;
using testing_support::TempDir;

namespace {

const std::string kQuenby = std::string(QUENBY_BINARY_DIR) + "/app/quenby";

// The user's folders of a run: settings under `config`, data and state beside it.
void UseFolders(const std::filesystem::path& config)
{
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", (config.parent_path() / "data").c_str(), 1);
    setenv("XDG_STATE_HOME", (config.parent_path() / "state").c_str(), 1);
}

// The component store of those folders made already: the run is not the first.
void NotTheFirstRun(const std::filesystem::path& config)
{
    std::filesystem::create_directories(config.parent_path() / "data/Orvanta Software/Quenby/Components");
}

// Runs quenby with its settings under `config`.
CommandResult Quenby(const std::filesystem::path& config, std::vector<std::string> args)
{
    UseFolders(config);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    args.insert(args.begin(), kQuenby);
    return RunCommand(args);
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(Program, SamplesAreWhatTheirGeneratorWrites)
{
    TempDir dir;
    const auto run = RunCommand({std::string(QUENBY_BINARY_DIR) + "/app/quenby_samples", dir.Path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testing_support::ReadBytes(dir / "shapes.swf"),
              testing_support::ReadBytes(testing_support::SourceDir() / "samples/shapes.swf"));

    // Options are never taken for the folder.
    const std::string samples = std::string(QUENBY_BINARY_DIR) + "/app/quenby_samples";
    const auto help = RunCommand({"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" --help", samples, dir.Path().string()});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_TRUE(Has(help.out, "usage: quenby_samples")) << help.out;
    const auto bogus = RunCommand({"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" --bogus", samples, dir.Path().string()});
    EXPECT_EQ(bogus.status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "--help"));
    EXPECT_FALSE(std::filesystem::exists(dir / "--bogus"));
}

TEST(Program, UsageAndRefusals)
{
    TempDir dir;
    std::ofstream(dir / "notes.txt") << "text";
    std::ofstream(dir / "broken.swf") << "not a movie at all";
    const std::string lzma = testing_support::CorpusPath("swf-tags/lzma.swf").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{"--help"}, 0, "quenby convert MOVIE", ""},
        {{}, 2, "", "usage:"},
        {{"frobnicate"}, 2, "", "unknown command"},
        {{"gui"}, 1, "", "no display to open the window on"},
        // Help and the version need no display, nor the application.
        {{"gui", "--help"}, 0, "usage: quenby gui", ""},
        {{"--version"}, 0, "quenby 0.1\n", ""},
        {{"convert", "--options", (dir / "notes.txt").string(), (dir / "broken.swf").string()}, 2, "",
         "notes.txt: it is not an option file: its XML is not well-formed at line 1\n"},
        {{"convert", "--help"}, 0, "Exit status", ""},
        {{"convert"}, 2, "", "no movie given"},
        {{"convert", "--bogus", "x.swf"}, 2, "", "unknown option --bogus"},
        // A movie refused is an error, not a note.
        {{"convert", (dir / "notes.txt").string()}, 1, "", "error: This file is not supported."},
        {{"extract", "--no", "--images=png", (dir / "notes.txt").string()}, 1, "Kinds: images png",
         "error: This file is not supported."},
        {{"extract", "--images=gif", (dir / "notes.txt").string()}, 2, "", "gif is not a format of images"},
        {{"convert", (dir / "broken.swf").string()}, 1, "Starting conversion...", "is not a valid SWF movie"},
        {{"convert", lzma}, 1, "Starting conversion...", "LZMA-compressed movies are not supported"},
        {{"extract", "--all", "-o", (dir / "lzma").string(), lzma}, 1, "", "LZMA-compressed movies are not supported"},
        {{"convert", "--set", "tabSize=many", (dir / "broken.swf").string()}, 2, "", "not a value for tabSize"},
        {{"options", "--help"}, 0, "quenby options show", ""},
        {{"options", "set", "nosuchkey=1"}, 2, "", "known option key"},
        {{"options", "patch", "nosuchpatch"}, 2, "", "no patch named"},
    };
    for (const Case& c : cases) {
        const auto r = Quenby(dir / "config", c.args);
        const std::string shown = c.args.empty() ? "(none)" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(r.status, c.status) << shown << "\n" << r.out << r.err;
        EXPECT_TRUE(Has(r.out, c.out)) << shown << "\n" << r.out;
        EXPECT_TRUE(Has(r.err, c.err)) << shown << "\n" << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "broken_conv.fla"));
}

// With a display and no command the program opens its window and stays with it
// (here on the offscreen display, until it is told to quit) instead of printing its
// usage. On a first run with no authoring tool about, nothing is asked: the window
// makes its empty component store and goes on.
TEST(Program, WithADisplayAndNoCommandTheWindowOpens)
{
    TempDir dir;
    UseFolders(dir / "config");
    setenv("HOME", dir.Path().c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto run = testing_support::RunWindowUntil({kQuenby}, dir / "data/Orvanta Software/Quenby/Components");
    unsetenv("QT_QPA_PLATFORM");
    const std::string said = run.result.out + run.result.err;
    EXPECT_TRUE(run.eventSeen) << "the window made its component store\n" << said;
    EXPECT_TRUE(run.runningAtEvent) << "still running, with its window\n" << said;
    EXPECT_FALSE(Has(said, "usage:")) << said;
    EXPECT_FALSE(Has(said, "quenby:")) << said;
}

// The program copied away from its build folder still shows its texts and options:
// it carries its resources and unpacks them into the user's data folder.
TEST(Program, ACopiedProgramFindsItsResources)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::copy_file(kQuenby, dir / "bin/quenby");
    UseFolders(dir / "config");
    unsetenv("QUENBY_RESOURCES");
    const std::string movie = (testing_support::SourceDir() / "samples/shapes.swf").string();
    const auto converted = RunCommand({(dir / "bin/quenby").string(), "convert", "-o", (dir / "out.fla").string(), movie});
    const auto shown = RunCommand({(dir / "bin/quenby").string(), "options", "show"});
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_TRUE(Has(converted.out, "Starting conversion...")) << converted.out;
    EXPECT_FALSE(Has(converted.out, "txtStartConvert")) << converted.out;
    EXPECT_TRUE(Has(shown.out, "tabSize")) << shown.out << shown.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "data/quenby/Resources/Localizable.strings"));
}

// A program copied away from its own files (lib/quenby beside its folder: the window
// program and the video recoder) says what it cannot do, and does the rest.
TEST(Program, ACopiedProgramWithoutItsOwnFilesSaysWhatItLacks)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::copy_file(kQuenby, dir / "bin/quenby");
    UseFolders(dir / "config");
    NotTheFirstRun(dir / "config");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto window = RunCommand({(dir / "bin/quenby").string()});
    unsetenv("QT_QPA_PLATFORM");
    EXPECT_EQ(window.status, 1);
    EXPECT_TRUE(Has(window.err, "quenby: cannot open the window: " + (dir / "lib/quenby/quenby_window").string() +
                                    " cannot be started: No such file or directory"))
        << window.err;

    const std::string movie = testing_support::CorpusPath("swf-tags/DefineVideoStream.swf").string();
    const auto avi = RunCommand({(dir / "bin/quenby").string(), "extract", movie, "--video", "avi", "-o",
                                 (dir / "avi").string()});
    EXPECT_TRUE(Has(avi.err, "Videos/Video 1 was not written: the video recoder cannot be loaded")) << avi.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "avi/Videos/Video 1.avi"));
    const auto flv = RunCommand({(dir / "bin/quenby").string(), "extract", movie, "--video", "flv", "-o",
                                 (dir / "flv").string()});
    EXPECT_EQ(flv.status, 0) << flv.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "flv/Videos/Video 1.flv"));
}

// Movies of one name from several folders, converted into one folder, each keep their
// own document instead of the last overwriting the others.
TEST(Program, MoviesOfOneNameDoNotOverwriteEachOther)
{
    TempDir dir;
    const auto sample = testing_support::SourceDir() / "samples/shapes.swf";
    for (const char* sub : {"a", "b"}) {
        std::filesystem::create_directories(dir / sub);
        std::filesystem::copy_file(sample, dir / sub / "shapes.swf");
    }
    const std::string a = (dir / "a/shapes.swf").string(), b = (dir / "b/shapes.swf").string();

    auto r = Quenby(dir / "config", {"convert", "--yes", "-o", (dir / "fla").string() + "/", a, b});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "fla/shapes_conv.fla")) << r.out;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "fla/shapes_conv (2).fla")) << r.out;
}

// With both streams in one file, as a user piping the output sees them: each movie's
// lines come under its own start line, and a failed movie says why and shows no full bar.
TEST(Program, EachMovieLogsUnderItsOwnStartAndFailuresSayWhy)
{
    TempDir dir;
    // A movie with ActionScript 3 code, which the extraction warns about.
    const std::string sample = testing_support::CorpusPath("swf-tags/DefineSound.swf").string();
    std::ofstream(dir / "file") << "not a folder";
    UseFolders(dir / "config");
    NotTheFirstRun(dir / "config");
    auto merged = [&](const std::string& output) {
        return RunCommand({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", kQuenby, "extract", sample, sample, "--all",
                           "-o", output});
    };

    const auto sound = merged((dir / "out").string());
    ASSERT_EQ(sound.status, 0) << sound.out;
    std::vector<std::string> lines;
    std::istringstream in(sound.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    // The kinds in force come first, and each movie is named before its job starts.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("Kinds: images png, texts txt,")) << sound.out;
    EXPECT_EQ(lines[1], "Movie: " + sample) << sound.out;
    EXPECT_EQ(lines[2], "SWF objects extraction started.") << sound.out;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Movie: " + sample), 2) << sound.out;
    int movies = 0;
    bool inside = false;
    for (const std::string& line : lines) {
        if (line == "SWF objects extraction started.") {
            ++movies;
            inside = true;
        } else if (line == "SWF objects extraction complete.") {
            inside = false;
        } else if (Has(line, "warning: ")) {
            EXPECT_TRUE(inside) << "a warning outside its movie's lines:\n" << sound.out;
        }
    }
    EXPECT_EQ(movies, 2) << sound.out;
    EXPECT_TRUE(Has(sound.out, "warning: ActionScript 3 is not extracted")) << sound.out;

    const auto failed = merged((dir / "file/sub").string());
    EXPECT_EQ(failed.status, 1) << failed.out;
    const auto reason = failed.out.find("error: Cannot create folder \"" + (dir / "file/sub").string());
    EXPECT_NE(reason, std::string::npos) << failed.out;
    EXPECT_LT(reason, failed.out.find("error: Could not extract the objects of " + sample + ".")) << failed.out;
    EXPECT_FALSE(Has(failed.out, "progress: 100%")) << failed.out;

    // A conversion whose movie is all distilled but whose document cannot be saved: a
    // folder stands where it goes.
    std::filesystem::create_directories(dir / "taken/x.fla/inside");
    const auto unsaved = RunCommand({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", kQuenby, "convert", "--yes", sample,
                                     "-o", (dir / "taken/x").string()});
    EXPECT_TRUE(Has(unsaved.out, "error: Could not make an FLA document")) << unsaved.out;
    EXPECT_FALSE(Has(unsaved.out, "progress: 100%")) << unsaved.out;
}

// Without a terminal the progress comes as plain lines among the log on standard
// output; standard error holds the warnings alone.
TEST(Program, WithoutATerminalProgressLinesGoWithTheLog)
{
    TempDir dir;
    UseFolders(dir / "config");
    NotTheFirstRun(dir / "config");
    // A movie with ActionScript 3 code, which the extraction warns about.
    const std::string sample = testing_support::CorpusPath("swf-tags/DefineSound.swf").string();
    const auto run = Quenby(dir / "config", {"extract", sample, "--all", "-o", (dir / "out").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Has(run.err, "warning: ActionScript 3 is not extracted")) << run.err;
    EXPECT_FALSE(Has(run.err, "progress")) << run.err;
    const auto done = run.out.find("progress: 100%\n");
    EXPECT_NE(done, std::string::npos) << run.out;
    EXPECT_LT(done, run.out.find("Output folder: ")) << run.out;
}

// Stored options go through an option file that Python's plistlib reads and writes.
TEST(Program, OptionsAreStoredSavedAndLoaded)
{
    if (!testing_support::RequireTool(SystemPython(), "python3"))
        return;
    TempDir dir;
    const auto config = dir / "config";
    auto r = Quenby(config, {"options", "set", "tabSize=99", "useTabs=yes", "clipLayerName=Masks"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "out of range")) << r.err;
    r = Quenby(config, {"options", "save", (dir / "mine.tvo").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCommand({SystemPython(), "-c",
                    "import plistlib,sys\n"
                    "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                    "assert d['tabSize']==16 and type(d['tabSize']) is int, d['tabSize']\n"
                    "assert d['useTabs'] is True and d['clipLayerName']=='Masks'\n"
                    "assert type(d['allowedDeviation']) is float\n"
                    "d['tabSize']=2; d['showRulers']=True\n"
                    "plistlib.dump(d,open(sys.argv[2],'wb'))\n",
                    (dir / "mine.tvo").string(), (dir / "theirs.tvo").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Quenby(config, {"options", "load", (dir / "theirs.tvo").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Quenby(config, {"options", "show"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "tabSize                        2  [disabled]")) << r.out;
    EXPECT_TRUE(Has(r.out, "rulerUnits                     5 (Pixels)\n")) << r.out;
    // Every option offered is one the conversion reads: none comes with a warning.
    EXPECT_TRUE(Has(r.out, "clipLayerName                  \"Masks\"\n")) << r.out;
    EXPECT_FALSE(Has(r.out, "[not read")) << r.out;
    EXPECT_TRUE(Has(r.out, "motionEnabled                  yes\n")) << r.out;
    // The stored settings are one property list of the program.
    const auto stored = platform::plist::ReadFile(config / "quenby/Quenby.plist");
    ASSERT_TRUE(stored);
    const auto* options = stored->AsDictionary()->Find("ConvertOptions");
    ASSERT_TRUE(options && options->AsDictionary());
    EXPECT_EQ(*options->AsDictionary()->Find("showRulers"), platform::plist::Value(true));
    r = Quenby(config, {"options", "reset"});
    r = Quenby(config, {"options", "show"});
    EXPECT_TRUE(Has(r.out, "tabSize                        4\n")) << r.out;
}

namespace {

// A stored conversion option; nothing when there is no settings file or no such option.
std::optional<platform::plist::Value> StoredOption(const std::filesystem::path& config, const std::string& key)
{
    const auto stored = platform::plist::ReadFile(config / "quenby/Quenby.plist");
    const auto* settings = stored ? stored->AsDictionary() : nullptr;
    const auto* options = settings ? settings->Find("ConvertOptions") : nullptr;
    const auto* value = options && options->AsDictionary() ? options->AsDictionary()->Find(key) : nullptr;
    return value ? std::optional<platform::plist::Value>(*value) : std::nullopt;
}

} // namespace

// A value the settings file cannot hold is refused with its reason, and one read from an
// option file falls back to its default while the rest is stored; settings that cannot
// be written fail a command that is there to store them (status 1, the system's reason
// last), and are a warning after a job, whose own outcome stands.
TEST(Program, SettingsThatCannotBeStoredAreRefusedOrFail)
{
    TempDir dir;
    const std::string movie = testing_support::CorpusPath("swf-tags/DefineShape.swf").string();
    std::ofstream(dir / "control.tvo") << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                          "<key>clipLayerName</key><string>Mask&#1;layer</string>"
                                          "<key>tabSize</key><integer>8</integer></dict></plist>";
    using platform::plist::Value;
    const auto blocked = [](const std::filesystem::path& config) {
        std::filesystem::create_directories(config);
        std::ofstream(config / "quenby") << "a file in the settings folder's place";
    };
    // A settings file edited by hand: a key that no option manages holds a control character.
    const auto handEdited = [](const std::filesystem::path& config) {
        std::filesystem::create_directories(config / "quenby");
        std::ofstream(config / "quenby/Quenby.plist") << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                                         "<key>MainWindowFrame</key><string>0 0 640&#1;480</string>"
                                                         "</dict></plist>";
    };
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& config)> setUp;
        std::vector<std::string> args;
        int status;
        std::string lastError; // "@" stands for the settings folder
        std::string lastOut;   // starts the last line of standard output; empty: not checked
        std::string key;       // a stored option afterwards, and its value; no key: no settings file
        std::optional<Value> value;
    };
    std::vector<Case> cases = {
        {"a control character in a value", {}, {"options", "set", "tabSize=6", "clipLayerName=Mask\x01layer"}, 2,
         "quenby: clipLayerName: the text holds the control character U+0001, which the settings file cannot hold",
         "", "tabSize", Value(4)},
        {"an option file holding one", {}, {"options", "load", (dir / "control.tvo").string()}, 0,
         "warning: Option \"clipLayerName\": the text holds the control character U+0001, which the settings file "
         "cannot hold; the default is used.",
         "", "tabSize", Value(8)},
        {"an option file holding one, the default kept", {}, {"options", "load", (dir / "control.tvo").string()}, 0,
         "", "", "clipLayerName", Value("Mask layer")},
        {"an option file that cannot be written", {}, {"options", "save", (dir / "nowhere/x.tvo").string()}, 1,
         "quenby options: the options were not saved to " + (dir / "nowhere/x.tvo").string() + ": \"" +
             (dir / "nowhere").string() + "\": No such file or directory",
         "", "tabSize", Value(4)},
        {"a file in the settings folder's place", blocked, {"options", "set", "tabSize=3"}, 1,
         "quenby options: the options were not stored: the folder \"@\" cannot be made: Not a directory", "", "", {}},
        {"the defaults where the settings cannot go", blocked, {"options", "reset"}, 1,
         "quenby options: the options were not stored: the folder \"@\" cannot be made: Not a directory", "", "", {}},
        {"the component folders where the settings cannot go", blocked,
         {"components", "folders", "--mx2004", dir.Path().string()}, 1,
         "quenby components folders: the folders were not stored: the folder \"@\" cannot be made: Not a directory",
         "", "", {}},
        {"a conversion where the settings cannot go", blocked, {"convert", "--yes", "-o", (dir / "x.fla").string(), movie},
         0, "warning: the settings could not be saved: the folder \"@\" cannot be made: Not a directory",
         "FLA document: " + (dir / "x.fla").string(), "", {}},
    };
    // Read without what it cannot hold again, the file takes the next write.
    cases.push_back(
        {"a hand-edited key holding one", handEdited, {"options", "set", "tabSize=3"}, 0, "", "", "tabSize", Value(3)});
    cases.push_back({"a conversion after a hand-edited key holding one",
                     handEdited,
                     {"convert", "--yes", "-o", (dir / "edited.fla").string(), movie},
                     0,
                     "",
                     "FLA document: " + (dir / "edited.fla").string(),
                     "tabSize",
                     Value(4)});
    const testing_support::SealedFolder sealed(dir / "sealed/config/quenby", "a settings folder without room");
    if (sealed.Sealed())
        cases.push_back({"a settings folder that takes no file", {}, {"options", "set", "tabSize=3"}, 1,
                         "quenby options: the options were not stored: \"@/Quenby.plist\" cannot be created: "
                         "Operation not permitted",
                         "", "", {}});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool inSealed = std::string(c.name) == "a settings folder that takes no file";
        const auto config = inSealed ? dir / "sealed/config" : dir / ("home" + std::to_string(++n)) / "config";
        if (c.setUp)
            c.setUp(config);
        NotTheFirstRun(config);
        const auto r = Quenby(config, c.args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        std::string expected = c.lastError;
        if (const auto at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, (config / "quenby").string());
        if (!expected.empty()) {
            EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
        }
        if (c.status != 0) {
            EXPECT_EQ(LastLine(r.err), expected) << r.err;
        }
        if (!c.lastOut.empty()) {
            EXPECT_TRUE(LastLine(r.out).starts_with(c.lastOut)) << r.out;
        }
        if (c.key.empty()) {
            EXPECT_FALSE(std::filesystem::exists(config / "quenby/Quenby.plist"));
        } else {
            EXPECT_EQ(StoredOption(config, c.key), c.value);
        }
    }
}

namespace {

// The text of a tmux pane.
std::string Pane(const std::string& socket)
{
    return RunCommand({"tmux", "-S", socket, "capture-pane", "-p", "-t", "quenby"}).out;
}

// Starts `dir`/run.sh in a detached tmux session named quenby; false when it did not start.
bool StartInTmux(const std::filesystem::path& dir, const std::string& socket)
{
    return RunCommand({"tmux", "-S", socket, "new-session", "-d", "-s", "quenby", "-x", "150", "-y", "50", "sh",
                       (dir / "run.sh").string()})
               .status == 0;
}

bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 1200; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace

// In a terminal the bar lives on the last line only while a job runs: after each job,
// failed or done, the job's closing line stands there instead.
TEST(Program, NoBarStaysOnTheTerminalAfterAJob)
{
    if (!testing_support::RequireTool("tmux", "tmux"))
        return;
    TempDir dir;
    NotTheFirstRun(dir / "config");
    const std::string sample = testing_support::CorpusPath("ruffle-avm1/click_block/test.swf").string();
    const std::string lzma = testing_support::CorpusPath("swf-tags/lzma.swf").string();
    {
        std::ofstream script(dir / "run.sh");
        script << "export XDG_CONFIG_HOME='" << (dir / "config").string() << "' XDG_DATA_HOME='"
               << (dir / "data").string() << "' XDG_STATE_HOME='" << (dir / "state").string() << "'\n"
               << "'" << kQuenby << "' convert '" << sample << "' -o '" << (dir / "doc.fla").string() << "'\n"
               << "'" << kQuenby << "' extract '" << lzma << "' '" << sample << "' --all -o '"
               << (dir / "out").string() << "/'\n"
               << "echo \"exit=$?\" > '" << (dir / "status").string() << "'\n"
               << "sleep 60\n";
    }
    const std::string socket = (dir / "tmux.sock").string();
    ASSERT_TRUE(StartInTmux(dir.Path(), socket));
    const bool ended = WaitFor([&] { return std::filesystem::exists(dir / "status"); });
    const std::string pane = RunCommand({"tmux", "-S", socket, "capture-pane", "-p", "-S", "-", "-t", "quenby"}).out;
    RunCommand({"tmux", "-S", socket, "kill-server"});
    ASSERT_TRUE(ended) << pane;
    std::vector<std::string> lines;
    std::istringstream in(pane);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    for (const std::string& line : lines)
        EXPECT_FALSE(Has(line, "[#") || Has(line, "[.")) << "a bar left behind:\n" << pane;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.starts_with("FLA document: " + (dir / "doc.fla").string()); }))
        << pane;
    EXPECT_TRUE(Has(pane, "error: The file " + lzma + " is LZMA-compressed: LZMA-compressed movies are not supported."))
        << pane;
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("Output folder: " + (dir / "out/test").string())) << pane;
}

// In a terminal, Ctrl-C during the conversion of a large movie ends the job at the
// engine's next step: the cancelled line, no failure alert, and no document (nor a
// half-written one) left in the output folder.
TEST(Program, CtrlCInATerminalCancelsCleanly)
{
    if (!testing_support::RequireTool("tmux", "tmux"))
        return;
    TempDir dir;
    const auto made = RunCommand({std::string(QUENBY_BINARY_DIR) + "/app/quenby_samples", "--large", "60000",
                                  dir.Path().string()});
    ASSERT_EQ(made.status, 0) << made.err;
    std::filesystem::create_directory(dir / "out");
    {
        // A handler (not an ignored signal) keeps the shell alive to write the status;
        // the program gets the default disposition back when it starts.
        std::ofstream script(dir / "run.sh");
        NotTheFirstRun(dir / "config");
        script << "trap 'true' INT\n"
               << "XDG_CONFIG_HOME='" << (dir / "config").string() << "' XDG_DATA_HOME='" << (dir / "data").string()
               << "' XDG_STATE_HOME='" << (dir / "state").string() << "' '" << kQuenby << "' convert '"
               << (dir / "large.swf").string() << "' -o '" << (dir / "out").string() << "/'\n"
               << "echo \"exit=$?\" > '" << (dir / "status").string() << "'\n"
               << "sleep 60\n";
    }
    const std::string socket = (dir / "tmux.sock").string();
    ASSERT_TRUE(StartInTmux(dir.Path(), socket));
    const bool running = WaitFor([&] { return Pane(socket).find("Starting conversion...") != std::string::npos; });
    EXPECT_TRUE(running) << Pane(socket);
    RunCommand({"tmux", "-S", socket, "send-keys", "-t", "quenby", "C-c"});
    const bool ended = WaitFor([&] { return std::filesystem::exists(dir / "status"); });
    const std::string pane = Pane(socket);
    RunCommand({"tmux", "-S", socket, "kill-server"});
    ASSERT_TRUE(ended) << pane;
    std::ifstream status(dir / "status");
    std::string line;
    std::getline(status, line);
    EXPECT_EQ(line, "exit=130") << pane;
    EXPECT_NE(pane.find("SWF to FLA conversion cancelled by user."), std::string::npos) << pane;
    EXPECT_EQ(pane.find("Could not make an FLA document"), std::string::npos) << pane;
    EXPECT_EQ(pane.find("If this keeps happening"), std::string::npos) << pane;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out")) << pane;
}
