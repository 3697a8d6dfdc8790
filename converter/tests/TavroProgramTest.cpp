// The tavro program as a user runs it: usage, refusals, conversions of the corpus,
// option files shared with quenby, and the log file.
#include "platform/foundation/PropertyList.h"

#include "testing/helpers/CompoundFileJudge.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TagBuilder.h"
#include "testing/helpers/TestSupport.h"
#include "testing/helpers/WindowRun.h"
#include "testing/helpers/ZlibEndDamage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using testing_support::CommandResult;
using testing_support::RunCommand;
using testing_support::TempDir;

namespace {

// Both programs are found in the build tree the tests were configured with.
const std::string kTavro = std::string(QUENBY_BINARY_DIR) + "/converter/tavro";
const std::string kQuenby = std::string(QUENBY_BINARY_DIR) + "/app/quenby";
// Any movie the converter accepts will do where a test needs one; this one converts.
std::string Movie()
{
    return testing_support::CorpusPath("swf-tags/DefineShape.swf").string();
}

// Runs a program with its settings, data and state under `home` and no desktop to open
// documents with.
CommandResult Program(const fs::path& home, const std::string& program, std::vector<std::string> args,
                  const std::string& input = {})
{
    // The variables are changed in this test process itself, so they stay as set here after the
    // call, until a later test changes them.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    // With no display variables and no Qt platform, the gui use has nothing to open a window on.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    // The program's path becomes the first argument, as a shell would pass it.
    args.insert(args.begin(), program);
    return RunCommand(args, input);
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(TavroProgram, UsageAndRefusals)
{
    TempDir dir;
    std::ofstream(dir / "notes.txt") << "text";
    std::ofstream(dir / "broken.swf") << "not a movie at all";
    // Each case gives substrings that must appear in the output; an empty substring always
    // matches, since find of "" returns 0.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{"--help"}, 0, "tavro MOVIE [-o OUTPUT.fla]", ""},
        {{}, 2, "", "usage: tavro"},
        {{"gui"}, 1, "", "no display to open the window on"},
        {{"gui", "--help"}, 0, "usage: tavro gui [MOVIE]", ""},
        {{"--version"}, 0, "tavro 0.1\n", ""},
        {{"gui", Movie(), Movie()}, 2, "", "one movie at most"},
        {{"--bogus", Movie()}, 2, "", "unknown option --bogus"},
        {{Movie(), Movie()}, 2, "", "one movie at a time"},
        {{"-o"}, 2, "", "-o needs a path"},
        // An input or output refused is an error, not a note.
        {{(dir / "notes.txt").string()}, 1, "", "error: This file is not supported."},
        {{(dir / "gone.swf").string()}, 1, "", "error: The file " + (dir / "gone.swf").string() + " does not exist."},
        {{(dir / "broken.swf").string()}, 1, "", "is not a valid SWF movie"},
        {{Movie(), "-o", (dir / "nowhere/out.fla").string()},
         1,
         "",
         "error: The folder " + (dir / "nowhere").string() + " does not exist."},
        {{Movie(), "--set", "tabSize=many"}, 2, "", "not a value for tabSize"},
        {{Movie(), "--set", "openFLA=yes"}, 2, "", "known option key"},
        {{Movie(), "--options", (dir / "notes.txt").string()}, 2, "", "does not hold options"},
        {{"options", "--help"}, 0, "tavro options show", ""},
        {{"options", "set", "nosuchkey=1"}, 2, "", "known option key"},
        {{"options", "frobnicate"}, 2, "", "unknown use"},
    };
    for (const Case& c : cases) {
        const auto r = Program(dir.Path(), kTavro, c.args);
        // Only the first argument names the case in failure messages, because the movie paths are
        // long.
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(r.status, c.status) << shown << "\n" << r.out << r.err;
        EXPECT_TRUE(Has(r.out, c.out)) << shown << "\n" << r.out;
        EXPECT_TRUE(Has(r.err, c.err)) << shown << "\n" << r.err;
    }
    // The broken movie was refused without leaving a document named after it.
    EXPECT_FALSE(fs::exists(dir / "broken_conv.fla"));

    // No home folder for the settings: the program does not start.
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    // RunCommand is called directly here because Program would set HOME again; the state and cache
    // variables that earlier calls set are still in place.
    const auto homeless = RunCommand({kTavro, Movie()});
    EXPECT_EQ(homeless.status, 1);
    EXPECT_TRUE(Has(homeless.err, "tavro cannot run on this system")) << homeless.err;
}

TEST(TavroProgram, WithADisplayAndNoArgumentsTheWindowOpens)
{
    TempDir dir;
    // Program is not used here because it unsets QT_QPA_PLATFORM, and this run needs the offscreen
    // platform in order to have a display.
    setenv("HOME", dir.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The window stays up until it is closed: here, until it is told to quit once it
    // has made its component store, however long a busy machine takes for that.
    const auto store = dir / "data/Orvanta Software/Tavro Converter/Components";
    const auto run = testing_support::RunWindowUntil({kTavro}, store);
    // The variables are cleared so that later tests in this process do not run with the offscreen
    // platform.
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(run.eventSeen) << "the window made its component store\n" << run.result.err;
    EXPECT_TRUE(run.runningAtEvent) << "still running, with its window\n" << run.result.err;
    EXPECT_FALSE(Has(run.result.err, "usage:")) << run.result.err;
    EXPECT_TRUE(fs::is_directory(store));
}

TEST(TavroProgram, ConvertsTheCorpusIntoDocumentsThatOpenStrictly)
{
    TempDir dir;
    auto movies = testing_support::CorpusFiles("swf-tags", ".swf");
    for (const char* sample : {"avm1-samples", "ruffle-avm1"}) {
        const auto more = testing_support::CorpusFiles(sample, ".swf");
        // From each sample set this takes every twelfth movie, at indices 0, 12, 24 and so on.
        for (std::size_t i = 0; i < more.size(); i += 12)
            movies.push_back(more[i]);
    }
    std::vector<fs::path> documents;
    int refused = 0;
    for (const fs::path& movie : movies) {
        // Outputs are numbered by the movies tried so far: after 3 documents and 1 refusal, the
        // next output is 4.fla.
        const fs::path out = dir / (std::to_string(documents.size() + refused) + ".fla");
        // --yes answers any question, so no run waits for input.
        const auto r = Program(dir.Path(), kTavro, {movie.string(), "-o", out.string(), "--yes"});
        if (r.status == 0) {
            EXPECT_TRUE(Has(r.out, "FLA document: " + out.string())) << movie << "\n" << r.out;
            EXPECT_TRUE(Has(r.out, "File conversion finished.")) << movie;
            documents.push_back(out);
        } else {
            // A movie it does not take is said so, with no document left behind.
            EXPECT_EQ(r.status, 1) << movie << "\n" << r.err;
            EXPECT_TRUE(Has(r.err, "error: ")) << movie << "\n" << r.err;
            EXPECT_FALSE(fs::exists(out)) << movie;
            ++refused;
        }
    }
    // The integer division rounds down: with 100 movies the bound is 75, so at least 76 must
    // convert.
    EXPECT_GT(documents.size(), movies.size() * 3 / 4);
    // Each document comes back with a problem text, and an empty text means it opened strictly.
    for (const auto& [file, problem] : testing_support::JudgeCompoundFiles(documents))
        EXPECT_EQ(problem, "") << file;
}

TEST(TavroProgram, AMovieOfActionScript3IsSaidToLoseIt)
{
    TempDir dir;
    const struct {
        const char* movie;
        const char* warning;
    } cases[] = {
        {"swf-tags/Avm2Dummy.swf",
         "warning: ActionScript 3 is not converted: the movie's ActionScript 3 code (1 block) is left out."},
        {"swf-tags/DefineShape.swf",
         "warning: ActionScript 3 is not converted: the movie is marked as one of ActionScript 3, the document is one "
         "of ActionScript 1 and 2."},
    };
    for (const auto& c : cases) {
        const auto r = Program(dir.Path(), kTavro,
                               {testing_support::CorpusPath(c.movie).string(), "-o", (dir / "out.fla").string()});
        EXPECT_EQ(r.status, 0) << c.movie << "\n" << r.err;
        // The warning may go to either stream, so both are searched together.
        EXPECT_TRUE(Has(r.out + r.err, c.warning)) << c.movie << "\n" << r.out << r.err;
    }
}

TEST(TavroProgram, OptionFilesTravelBetweenBothPrograms)
{
    TempDir dir;
    // The converter's options, read by the main program.
    ASSERT_EQ(Program(dir.Path(), kTavro, {"options", "set", "tabSize=7", "gridColor=#ff000080"}).status, 0);
    ASSERT_EQ(Program(dir.Path(), kTavro, {"options", "save", (dir / "tavro.tvo").string()}).status, 0);
    auto r = Program(dir.Path(), kQuenby, {"options", "load", (dir / "tavro.tvo").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Program(dir.Path(), kQuenby, {"options", "show"});
    // The show command pads each key to a fixed column before its value.
    EXPECT_TRUE(Has(r.out, "tabSize                        7")) << r.out;
    ASSERT_EQ(Program(dir.Path(), kQuenby, {"options", "save", (dir / "quenby.tvo").string()}).status, 0);

    // The main program's, read by the converter: its version 9 becomes version 8.
    ASSERT_EQ(Program(dir.Path(), kQuenby, {"options", "set", "tabSize=5", "fileType=4", "openFLA=no"}).status, 0);
    ASSERT_EQ(Program(dir.Path(), kQuenby, {"options", "save", (dir / "main.tvo").string()}).status, 0);
    r = Program(dir.Path(), kTavro, {"options", "load", (dir / "main.tvo").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Loading mentions fileType because its value is changed, yet the file does not count as
    // lacking options.
    EXPECT_TRUE(Has(r.err, "fileType")) << r.err;
    EXPECT_FALSE(Has(r.err, "lacks some options")) << r.err;
    r = Program(dir.Path(), kTavro, {"options", "show"});
    EXPECT_TRUE(Has(r.out, "tabSize                        5")) << r.out;
    // The loaded fileType 4 is shown as 3.
    EXPECT_TRUE(Has(r.out, "fileType                       3")) << r.out;
    ASSERT_EQ(Program(dir.Path(), kTavro, {"options", "save", (dir / "back.tvo").string()}).status, 0);

    // An independent reader takes every file; what one program does not know, it keeps.
    const auto check = RunCommand({testing_support::SystemPython(), "-c",
                                   "import plistlib, sys\n"
                                   "q = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                   "b = plistlib.load(open(sys.argv[2], 'rb'))\n"
                                   "print(q['tabSize'], q['gridColor'].hex(),\n"
                                   "      b['tabSize'], b['openFLA'], b['fileType'])\n",
                                   (dir / "quenby.tvo").string(), (dir / "back.tvo").string()});
    ASSERT_EQ(check.status, 0) << check.err;
    // gridColor arrives as data, printed by hex(), and openFLA is still False in back.tvo although
    // tavro has no such option.
    EXPECT_EQ(check.out, "7 ff000080 5 False 3\n");
}

TEST(TavroProgram, AnOptionFileThatLacksOptionsIsAskedAbout)
{
    TempDir dir;
    // A file holding only tabSize lacks every other option.
    platform::plist::Dictionary partial;
    partial.Set("tabSize", platform::plist::Value(6));
    ASSERT_TRUE(platform::plist::WriteFile(dir / "partial.tvo", platform::plist::Value(partial)));
    const std::string out = (dir / "out.fla").string();
    // Answering no to the question ends the run with status 2 and writes no document.
    auto r = Program(dir.Path(), kTavro, {Movie(), "-o", out, "--options", (dir / "partial.tvo").string(), "--no"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, "lacks some options")) << r.err;
    EXPECT_FALSE(fs::exists(out));
    r = Program(dir.Path(), kTavro, {Movie(), "-o", out, "--options", (dir / "partial.tvo").string(), "--yes"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(out));
}

TEST(TavroProgram, TheLogFileHoldsOneEntryPerRun)
{
    TempDir dir;
    const fs::path log = dir / "log.txt";
    // A movie whose texts hold bytes that are not UTF-8 still gives a UTF-8 log.
    for (const std::string& movie : {Movie(), testing_support::CorpusPath("swf-tags/DefineText2-MX.swf").string()}) {
        const auto r = Program(dir.Path(), kTavro, {movie, "-o", (dir / "out.fla").string(), "--log", log.string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // A run on a missing movie fails; the log is read after it.
    const auto r = Program(dir.Path(), kTavro, {(dir / "gone.swf").string(), "--log", log.string()});
    EXPECT_EQ(r.status, 1);
    const std::string text = ReadText(log);
    // decode('utf-8') raises on any bytes that are not UTF-8, which makes the check's status
    // non-zero.
    const auto check = RunCommand({testing_support::SystemPython(), "-c",
                                   "import sys\n"
                                   "t = open(sys.argv[1], 'rb').read().decode('utf-8')\n"
                                   "print(t.count('Build version 0.1. Converting '), t.count(' logs:\\n'))\n",
                                   log.string()});
    ASSERT_EQ(check.status, 0) << check.err;
    // Only the two successful runs produced entries with these phrases, so both counts are 2.
    EXPECT_EQ(check.out, "2 2\n") << text;
    EXPECT_TRUE(Has(text, "Converting " + Movie() + " to " + (dir / "out.fla").string() + " logs:\n")) << text;
}

TEST(TavroProgram, StoredSettingsAskForTheLogFile)
{
    TempDir dir;
    const fs::path log = dir / "stored.txt";
    // A value that is not a yes or no and a key that is not a setting are both refused with status
    // 2.
    EXPECT_EQ(Program(dir.Path(), kTavro, {"settings", "set", "openFLA=maybe"}).status, 2);
    EXPECT_EQ(Program(dir.Path(), kTavro, {"settings", "set", "colour=red"}).status, 2);
    // The log is switched on and named in one command.
    ASSERT_EQ(Program(dir.Path(), kTavro, {"settings", "set", "createLog=yes", "logFileName=" + log.string()}).status, 0);
    const auto shown = Program(dir.Path(), kTavro, {"settings", "show"});
    EXPECT_TRUE(Has(shown.out, "createLog                      yes")) << shown.out;
    EXPECT_TRUE(Has(shown.out, "\"" + log.string() + "\"")) << shown.out;
    // Without a log file on the command line, runs go to the stored one.
    const auto r = Program(dir.Path(), kTavro, {Movie(), "-o", (dir / "out.fla").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadText(log).starts_with("Build version 0.1. Converting " + Movie())) << ReadText(log);
}

TEST(TavroProgram, ColourOptionsNeverChangeTheDocument)
{
    TempDir dir;
    // The time is fixed for both runs so the two documents can be compared byte for byte.
    setenv("SOURCE_DATE_EPOCH", "1000000000", 1);
    const std::string movie = testing_support::CorpusPath("swf-tags/DefineButton2-CS6.swf").string();
    ASSERT_EQ(Program(dir.Path(), kTavro, {movie, "-o", (dir / "a.fla").string()}).status, 0);
    const auto b = Program(dir.Path(), kTavro,
                           {movie, "-o", (dir / "b.fla").string(), "--set", "gridColor=#12345678", "--set",
                            "guidesColor=#ffffff"});
    ASSERT_EQ(b.status, 0) << b.err;
    // Cleared before the comparison, so later tests run with the real time.
    unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(testing_support::ReadBytes(dir / "a.fla"), testing_support::ReadBytes(dir / "b.fla"));
}

// A document that cannot be saved fails the run in both programs: nothing is asked
// (going on could not save it), the bar never shows full, and nothing is left behind.
TEST(TavroProgram, ADocumentThatCannotBeSavedFailsWithoutAQuestion)
{
    TempDir dir;
    const std::string classes = testing_support::CorpusPath("ruffle-avm1/as2_super_and_this_v6/test.swf").string();
    // The same failure is checked in both programs and on both movies, four runs in all.
    for (const std::string& program : {kTavro, kQuenby}) {
        for (const std::string& movie : {Movie(), classes}) {
            SCOPED_TRACE(program + " " + movie);
            const fs::path out = dir / "out";
            // The folder is emptied before each run, so the is_empty check at the end belongs to
            // this run alone.
            fs::remove_all(out);
            fs::create_directories(out);
            // One byte longer than a folder entry may be.
            const std::string name = std::string(252, 'n') + ".fla";
            std::vector<std::string> args = {movie, "-o", (out / name).string()};
            if (program == kQuenby)
                args.insert(args.begin(), "convert");
            const auto r = Program(dir.Path(), program, args);
            EXPECT_EQ(r.status, 1) << r.out << r.err;
            EXPECT_TRUE(Has(r.err, "error: Cannot create \"" + name + "\" file: File name too long.\n")) << r.err;
            EXPECT_FALSE(Has(r.out + r.err, "Do you want to continue")) << r.out << r.err;
            // The system's refusal is no fault of the program's.
            EXPECT_FALSE(Has(r.err, "please send")) << r.err;
            EXPECT_FALSE(Has(r.out, "progress: 100%")) << r.out;
            EXPECT_TRUE(fs::is_empty(out));
        }
    }
}

// A folder that takes no new file is refused before the run, with the system's reason:
// it is not a fault of the program's.
TEST(TavroProgram, AnOutputFolderThatTakesNoFileIsRefusedBeforeTheRun)
{
    TempDir dir;
    const testing_support::SealedFolder folder(dir / "sealed", "a folder without room");
    // When the folder cannot be sealed on this system, the test ends early without checking
    // anything.
    if (!folder.Sealed())
        return;
    const fs::path& sealed = folder.Path();
    const auto r = Program(dir.Path(), kTavro, {Movie(), "-o", (sealed / "out.fla").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "error: The FLA document " + (sealed / "out.fla").string() +
                               " cannot be written: Operation not permitted.\n"))
        << r.err;
    EXPECT_FALSE(Has(r.err, "please send")) << r.err;
    // The refusal comes before the conversion starts.
    EXPECT_FALSE(Has(r.out, "Starting conversion")) << r.out;
    EXPECT_TRUE(fs::is_empty(sealed));
}

// A value the settings file cannot hold is refused with its reason, and one read from an
// option file falls back to its default while the rest is stored; settings that cannot
// be written fail the command (status 1, the system's reason last) and store nothing.
TEST(TavroProgram, SettingsThatCannotBeStoredAreRefusedOrFail)
{
    TempDir dir;
    // The file is written by hand so that its string holds U+0001, given as the numeric reference
    // &#1;.
    std::ofstream(dir / "control.tvo") << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                          "<key>clipLayerName</key><string>Mask&#1;layer</string>"
                                          "<key>tabSize</key><integer>8</integer></dict></plist>";
    const auto blocked = [](const fs::path& home) {
        fs::create_directories(home / "config");
        // A plain file stands where the settings folder belongs, so the folder cannot be made and
        // the system answers "Not a directory".
        std::ofstream(home / "config/tavro") << "a file in the settings folder's place";
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path& home)> setUp;
        std::vector<std::string> args;
        int status;
        std::string said;  // in standard error; "@" stands for the settings folder
        std::string shown; // in 'options show' or 'settings show' afterwards; empty: no settings file
    } cases[] = {
        {"a control character in an option", {}, {"options", "set", "tabSize=6", "clipLayerName=Mask\x01layer"}, 2,
         "tavro: clipLayerName: the text holds the control character U+0001, which the settings file cannot hold",
         ""},
        {"a control character in a setting", {}, {"settings", "set", "createLog=yes", "logFileName=log\x02.txt"}, 2,
         "tavro settings: logFileName: the text holds the control character U+0002, which the settings file cannot "
         "hold",
         ""},
        {"an option file holding one", {}, {"options", "load", (dir / "control.tvo").string()}, 0,
         "warning: Option \"clipLayerName\": the text holds the control character U+0001, which the settings file "
         "cannot hold; the default is used.",
         "clipLayerName                  \"Mask layer\""},
        {"the rest of that file stored", {}, {"options", "load", (dir / "control.tvo").string()}, 0, "",
         "tabSize                        8"},
        {"options where the settings cannot go", blocked, {"options", "set", "tabSize=3"}, 1,
         "tavro options: the options were not stored: the folder \"@\" cannot be made: Not a directory", ""},
        {"an option file where the settings cannot go", blocked, {"options", "load", (dir / "control.tvo").string()},
         1, "tavro options: the options were not stored: the folder \"@\" cannot be made: Not a directory", ""},
        {"settings where the settings cannot go", blocked, {"settings", "set", "openFLA=no"}, 1,
         "tavro settings: the settings were not stored: the folder \"@\" cannot be made: Not a directory", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh home, home1 to home7, so nothing stored by one case is seen by
        // another; that is why the second load case loads the file again.
        const fs::path home = dir / ("home" + std::to_string(++n));
        if (c.setUp)
            c.setUp(home);
        const auto r = Program(home, kTavro, c.args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        std::string said = c.said;
        if (const auto at = said.find('@'); at != std::string::npos)
            said.replace(at, 1, (home / "config/tavro").string());
        EXPECT_TRUE(Has(r.err, said)) << r.err;
        if (c.status != 0) {
            // For a failing case, the reason must be the last line of standard error.
            EXPECT_TRUE(r.err.ends_with(said + "\n")) << r.err;
        }
        if (c.shown.empty()) {
            // Cases without a shown text must leave no settings file behind.
            EXPECT_FALSE(fs::exists(home / "config/tavro/Tavro.plist"));
            continue;
        }
        // c.args[0] is "options" or "settings", so the show runs in the same group the case
        // changed.
        const auto shown = Program(home, kTavro, {c.args[0], "show"});
        EXPECT_TRUE(Has(shown.out, c.shown)) << shown.out;
    }
}

// A movie whose zlib data is damaged at its end, in its own body or in a bitmap's, is
// named once where the damage lies, as quenby names it.
TEST(TavroProgram, ZlibDataDamagedAtItsEndIsNamedOnce)
{
    TempDir dir;
    int n = 0;
    for (const auto& c : testing_support::ZlibEndDamageCases()) {
        SCOPED_TRACE(c.name);
        const fs::path movie = dir / ("movie" + std::to_string(++n) + ".swf");
        const fs::path document = dir / ("movie" + std::to_string(n) + ".fla");
        testing_support::WriteBytes(movie, c.movie);
        // --no-open keeps the finished document from being opened.
        const auto r = Program(dir.Path(), kTavro, {movie.string(), "-o", document.string(), "--no-open"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(fs::exists(document));
        std::vector<std::string> said;
        std::istringstream err(r.err);
        for (std::string line; std::getline(err, line);)
            if (line.starts_with("warning: "))
                said.push_back(line.substr(9));
        std::vector<std::string> expected = c.conversion;
        if (!c.movieWarning.empty())
            expected.insert(expected.begin(), c.movieWarning);
        EXPECT_EQ(said, expected);
    }
}

// What is missing of a movie is warned of as quenby warns of it; a movie that does not
// read, or of which nothing can be used, fails with the reader's reason before the
// error line, and leaves no document.
TEST(TavroProgram, MissingPartsAreWarnedOfAndUnusableMoviesSayWhy)
{
    TempDir dir;
    const auto button = testing_support::ReadBytes(testing_support::CorpusPath("swf-tags/DefineButton-MX.swf"));
    auto noLength = button;
    // Bytes 4 to 7 of an SWF header give the file length; zeroing them announces a length of 0.
    std::fill(noLength.begin() + 4, noLength.begin() + 8, 0);
    auto noCheck = testing_support::Compressed(button);
    // Dropping the last four bytes removes the Adler-32 check that ends a zlib stream.
    noCheck.resize(noCheck.size() - 4);
    auto wrongCheck = testing_support::Compressed(button);
    // Flipping every bit of the last byte leaves the check present but wrong.
    wrongCheck.back() ^= 0xFF;
    struct Case {
        const char* name;
        testing_support::Bytes bytes;
        std::string warning;   // a whole line of standard error
        bool fails;
    } cases[] = {
        {"half a movie", testing_support::Bytes(button.begin(), button.begin() + 69),
         "warning: The movie ends early: 69 bytes its header announces are missing; what precedes them is used.",
         false},
        {"a byte short", testing_support::Bytes(button.begin(), button.end() - 1),
         "warning: The movie ends early: 1 byte its header announces is missing; what precedes it is used.", false},
        {"compressed, without its check", noCheck,
         "warning: The movie's compressed body lacks its zlib check; it is used as it inflates, unchecked.", false},
        {"compressed, with a wrong check", wrongCheck,
         "warning: The movie's compressed body fails its zlib check; it is used as it inflates, and some of it may be "
         "wrong.",
         false},
        {"a bitmap without its check",
         movie_builder::movie({{36, movie_builder::BitWriter()
                                        .u16(1)
                                        .u8(5)
                                        .u16(1)
                                        .u16(1)
                                        .bytes(movie_builder::zlib_without_check({0xFF, 1, 2, 3}))
                                        .done()},
                               movie_builder::show_frame()}),
         "warning: Bitmap #1: its data lacks its zlib check; its pixels are kept as they inflate, unchecked.", false},
        {"End tag after three tags", testing_support::WithEndAfter(button, 3),
         "warning: The movie's tag list ends early: its End tag comes after 0 of the 1 frame its header gives, and 34 "
         "bytes after its End tag are left unread; what precedes its End tag is used.",
         false},
        {"compressed, its body going on past its header's length", testing_support::CompressedWithTail(button, 10000),
         "warning: The movie's compressed body inflates further than the length its header gives: the bytes "
         "past that length are left unread.",
         false},
        {"End tag right after the header", testing_support::WithEndAfter(button, 0),
         "warning: The movie cannot be read: its tag list ends right after its header, though the header gives 1 "
         "frame and 115 bytes follow its End tag.",
         true},
        {"header length 0", noLength,
         "warning: The movie cannot be read: the header gives a file length of 0, shorter than the header itself "
         "(code 0x8005).",
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path movie = dir / ("movie" + std::to_string(++n) + ".swf");
        const fs::path document = dir / ("movie" + std::to_string(n) + ".fla");
        testing_support::WriteBytes(movie, c.bytes);
        const auto r = Program(dir.Path(), kTavro, {movie.string(), "-o", document.string(), "--no-open"});
        EXPECT_EQ(r.status, c.fails ? 1 : 0) << r.out << r.err;
        EXPECT_TRUE(Has(r.err, c.warning + "\n")) << r.err;
        // A movie that fails leaves no document, and one that reads leaves one.
        EXPECT_EQ(fs::exists(document), !c.fails);
        if (c.fails)
            EXPECT_TRUE(r.err.ends_with("error: The file " + movie.string() + " is not a valid SWF movie.\n")) << r.err;
        else
            EXPECT_TRUE(Has(r.out, "FLA document: " + document.string())) << r.out;
    }
}
