#include "vexa/extractor/formats.h"

#include "testing/helpers/MediaJudge.h"
#include "testing/helpers/OwnHome.h"
#include "testing/helpers/TagBuilder.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <sys/inotify.h>
#include <unistd.h>

using testing_support::RunCommand;
using testing_support::TempDir;

namespace {

// `quenby extract` as a user runs it, with settings of its own; `environment` adds
// variables of its own ("NAME=VALUE").
testing_support::CommandResult Quenby(const TempDir& home, std::vector<std::string> args,
                                      const std::vector<std::string>& environment = {})
{
    std::vector<std::string> argv = testing_support::WithOwnHome(home.Path());
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.insert(argv.end(), {std::string(QUENBY_BINARY_DIR) + "/app/quenby", "extract"});
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv);
}

std::string Movie() { return testing_support::CorpusPath("ruffle-avm1/click_block/test.swf").string(); }

} // namespace

TEST(ExtractCommand, WritesTheNamedKindsAndRemembersThem)
{
    TempDir home;
    const auto out = home / "out";
    auto run = Quenby(home, {"--images", "png", "--texts", "html", "-o", out.string(), Movie()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Extracting Images/Image 5..."), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("SWF objects extraction complete."), std::string::npos);
    EXPECT_NE(run.out.find("Output folder: " + out.string()), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(out / "Images/Image 5.png"));
    EXPECT_TRUE(std::filesystem::exists(out / "Texts/Dynamic text 10.html"));

    // Without kinds the remembered ones are used.
    const auto again = home / "again";
    run = Quenby(home, {"-o", again.string(), Movie()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(again / "Texts/Dynamic text 10.html"));
    EXPECT_FALSE(std::filesystem::exists(again / "Texts/Dynamic text 10.txt"));
}

TEST(ExtractCommand, UsageAndFailures)
{
    TempDir home;
    const auto help = Quenby(home, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("texts    txt, html, rtf"), std::string::npos);

    const auto badFormat = Quenby(home, {"--images", "gif", Movie()});
    EXPECT_EQ(badFormat.status, 2);
    EXPECT_NE(badFormat.err.find("gif is not a format of images"), std::string::npos) << badFormat.err;
    EXPECT_EQ(Quenby(home, {}).status, 2);

    const auto notMovie = home / "notmovie.swf";
    testing_support::WriteBytes(notMovie, {'h', 'e', 'l', 'l', 'o'});
    const auto failed = Quenby(home, {"--images", "png", "-o", (home / "x").string(), notMovie.string()});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("The movie cannot be read"), std::string::npos) << failed.err;
    EXPECT_FALSE(std::filesystem::exists(home / "x/Images"));

    // A movie without any object of the chosen kinds names no folder it did not make.
    const auto none = Quenby(home, {"--images", "png", "-o", (home / "none").string(),
                                    testing_support::SourceDir().string() + "/samples/shapes.swf"});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_NE(none.out.find("Nothing was extracted"), std::string::npos) << none.out;
    EXPECT_EQ(none.out.find("Output folder"), std::string::npos) << none.out;
    EXPECT_FALSE(std::filesystem::exists(home / "none"));
}

namespace {

// The command's name of each kind, in the order of its help and its "Kinds:" line.
const std::pair<vexa::tree::resource_kind, std::string> kKindOptions[] = {
    {vexa::tree::resource_kind::images, "images"},   {vexa::tree::resource_kind::texts, "texts"},
    {vexa::tree::resource_kind::sounds, "sounds"},   {vexa::tree::resource_kind::video, "video"},
    {vexa::tree::resource_kind::scripts, "scripts"}, {vexa::tree::resource_kind::shapes, "shapes"},
    {vexa::tree::resource_kind::morphs, "morphs"},   {vexa::tree::resource_kind::fonts, "fonts"},
    {vexa::tree::resource_kind::buttons, "buttons"}, {vexa::tree::resource_kind::sprites, "sprites"},
    {vexa::tree::resource_kind::frames, "frames"},
};

// The format names the help lists for each kind, in its order: the lines of its
// --KIND FORMAT paragraph, without their notes in parentheses.
std::map<std::string, std::vector<std::string>> HelpFormats(const std::string& help)
{
    const std::size_t from = help.find("  --KIND FORMAT");
    const std::size_t to = help.find("  --all", from);
    std::string section = help.substr(from, to - from);
    for (std::size_t open; (open = section.find('(')) != std::string::npos;)
        section.erase(open, section.find(')', open) + 1 - open);
    std::map<std::string, std::vector<std::string>> listed;
    std::istringstream lines(section);
    std::string line;
    std::getline(lines, line);
    const auto split = [](const std::string& list) {
        std::vector<std::string> names;
        std::istringstream items(list);
        for (std::string item; std::getline(items, item, ',');) {
            item.erase(0, item.find_first_not_of(' '));
            item.erase(item.find_last_not_of(' ') + 1);
            if (!item.empty())
                names.push_back(item);
        }
        return names;
    };
    while (std::getline(lines, line)) {
        const std::size_t kinds = line.find_first_not_of(' ');
        const std::size_t gap = line.find("  ", kinds);
        if (kinds == std::string::npos || gap == std::string::npos)
            continue;
        for (const std::string& kind : split(line.substr(kinds, gap - kinds)))
            listed[kind] = split(line.substr(gap));
    }
    return listed;
}

} // namespace

// The command takes every format of every kind's table by its name, under its kind's
// option, and remembers it; the help lists each kind's formats, the one --all
// chooses first.
TEST(ExtractCommand, EveryFormatOfTheTablesIsListedTakenAndRemembered)
{
    TempDir home;
    const auto help = HelpFormats(Quenby(home, {"--help"}).out);
    std::size_t positions = 0;
    for (const auto& [kind, option] : kKindOptions) {
        const vexa::extractor::format_table& table = vexa::extractor::formats_of(kind);
        positions = std::max(positions, table.rows.size());
        std::vector<std::string> names;
        for (const vexa::extractor::format_row& row : table.rows)
            names.push_back(row.option);
        ASSERT_TRUE(help.count(option)) << option << " is not on the help";
        std::vector<std::string> listed = help.at(option);
        ASSERT_FALSE(listed.empty()) << option;
        EXPECT_EQ(listed.front(), table.find(table.for_all)->option) << option;
        std::sort(listed.begin(), listed.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(listed, names) << option;
    }
    EXPECT_EQ(help.size(), std::size(kKindOptions));

    // Run after run, every kind in the format at one place of its table.
    const std::string movie = testing_support::CorpusPath("swf-tags/DefineShape3.swf").string();
    for (std::size_t place = 0; place < positions; ++place) {
        std::vector<std::string> args = {"-o", (home / ("out" + std::to_string(place))).string(), movie};
        std::string kinds;
        for (const auto& [kind, option] : kKindOptions) {
            const auto* row = vexa::extractor::formats_of(kind).find(static_cast<vexa::extractor::format>(place));
            if (row == nullptr)
                continue;
            args.insert(args.end(), {"--" + option, row->option});
            kinds += (kinds.empty() ? "" : ", ") + option + " " + row->option;
        }
        SCOPED_TRACE(kinds);
        const auto run = Quenby(home, args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("Kinds: " + kinds + " (as given)\n", 0), 0u) << run.out;
        const auto remembered = Quenby(home, {"-o", (home / "again").string(), movie});
        EXPECT_EQ(remembered.out.rfind("Kinds: " + kinds + " (chosen last time", 0), 0u) << remembered.out;
    }
}

// Two movies of one name from two folders each get a folder of their own.
TEST(ExtractCommand, MoviesOfOneNameGetNumberedFolders)
{
    TempDir home;
    const auto first = testing_support::CorpusPath("ruffle-avm1/click_block/test.swf");
    const auto second = testing_support::CorpusPath("ruffle-avm1/watch/test.swf");
    const auto out = home / "out";
    const auto run = Quenby(home, {"--scripts", "hex", "-o", out.string(), first.string(), second.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Output folder: " + (out / "test").string() + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Output folder: " + (out / "test (2)").string() + "\n"), std::string::npos) << run.out;
    // Each movie's scripts are in its own folder.
    EXPECT_TRUE(std::filesystem::exists(out / "test (2)/Scripts/Sprite 1/InitClip.hex.txt"));
    EXPECT_FALSE(std::filesystem::exists(out / "test/Scripts/Sprite 1/InitClip.hex.txt"));
}

namespace {

// The UTF-16LE bytes of ASCII text.
std::string Utf16(const std::string& ascii)
{
    std::string out;
    for (char c : ascii)
        out += {c, '\0'};
    return out;
}

std::string ReadFile(const std::filesystem::path& path)
{
    const auto bytes = testing_support::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// Every format into one folder, one run after the other: each keeps its own files.
TEST(ExtractCommand, ScriptsInEachOfTheirFormats)
{
    struct Case {
        const char* format;
        const char* file;
        std::vector<const char*> holds;
        std::vector<const char*> lacks;
    };
    const Case cases[] = {
        {"as", "Scripts/Button 5/On press.as", {"on (press)", "gotoAndStop(2);"}, {"gotoFrame"}},
        {"pcode", "Scripts/Button 5/On press.pcode.txt", {"//On press", "        gotoFrame 1\n"}, {"81 02 00 01 00"}},
        {"hex", "Scripts/Button 5/On press.hex.txt", {"//On press", "\n81 02 00 01 00\n"}, {"gotoFrame"}},
        {"pcodehex", "Scripts/Button 5/On press.pcodehex.txt", {"        gotoFrame 1\n        81 02 00 01 00\n"}, {}},
    };
    const std::string movie = testing_support::CorpusPath("ruffle-avm1/button_keypress/test.swf").string();
    TempDir home;
    for (const Case& c : cases) {
        const auto run = Quenby(home, {"--scripts", c.format, "-o", (home / "out").string(), movie});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("Extracting Scripts/Button 5/On keyPress \"<Enter>\"..."), std::string::npos) << run.out;
    }
    for (const Case& c : cases) {
        const std::string text = ReadFile(home / "out" / c.file);
        EXPECT_EQ(text.substr(0, 2), "\xFF\xFE") << c.format;
        for (const char* part : c.holds)
            EXPECT_NE(text.find(Utf16(part)), std::string::npos) << c.format << ": " << part;
        for (const char* part : c.lacks)
            EXPECT_EQ(text.find(Utf16(part)), std::string::npos) << c.format << ": " << part;
    }
}

// A video is recoded by a module that the program loads, and FFmpeg with it, only for
// that: an extraction that recodes nothing never loads FFmpeg (the dynamic loader's
// own report says which libraries it loaded), and the recoded files are what ffprobe
// reads as the format asked for.
TEST(ExtractCommand, FfmpegIsLoadedOnlyToRecodeAVideo)
{
    TempDir home;
    const std::string movie = testing_support::CorpusPath("swf-tags/DefineVideoStream.swf").string();
    const struct {
        const char* format;
        const char* file;
        const char* codec;
        bool recoded;
    } cases[] = {
        {"flv", "Video 1.flv", "flv1", false},
        {"avi", "Video 1.avi", "rawvideo", true},
        {"mpeg", "Video 1.mpg", "mpeg1video", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const auto out = home / c.format;
        const auto run = Quenby(home, {"--video", c.format, "-o", out.string(), movie}, {"LD_DEBUG=files"});
        // The loader's report fills standard error: only the program's own lines are shown.
        std::string said;
        std::istringstream lines(run.err);
        for (std::string line; std::getline(lines, line);)
            if (line.find("file=") == std::string::npos && line.find(":\t") == std::string::npos)
                said += line + "\n";
        EXPECT_EQ(run.status, 0) << said;
        EXPECT_EQ(said.find("was not written"), std::string::npos) << said;
        EXPECT_EQ(run.err.find("file=libavcodec") != std::string::npos, c.recoded) << "whether FFmpeg was loaded";
        EXPECT_EQ(media_judge::ProbeField(out / "Videos" / c.file, "v", "codec_name"), c.codec);
    }
}

// Every reader of a job's log sees its lines alike: the console as they come (messages,
// "warning: " and "error: " lines), the file --log writes, the log 'quenby log save'
// writes afterwards, and the closing line's count of warnings.
TEST(ExtractCommand, TheConsoleTheLogFileAndTheSavedLogHoldTheSameLines)
{
    using namespace movie_builder;
    TempDir home;
    std::vector<TagRecord> tags = {font2(1, "Arial", {}), define_sound(2, {7, 1, true, false}, 0, ramp(64)),
                                   font2(3, "Times", {})};
    for (std::uint16_t id = 10; id < 400; ++id)
        tags.push_back(shape3(id));
    tags.push_back(show_frame());
    const auto movie = home / "lines.swf";
    testing_support::WriteBytes(movie, movie_builder::movie(tags));
    const auto out = home / "out";
    const auto logFile = home / "run.log";
    // Standard error into standard output: the console flushes each line, so the lines
    // stand in the order they were logged.
    const auto run = Quenby(home, {"--shapes", "swf", "--fonts", "swf", "--sounds", "wav", "-o", out.string(),
                                   "--log", logFile.string(), movie.string()});
    auto mergedArgv = testing_support::WithOwnHome(home.Path());
    mergedArgv.insert(mergedArgv.end(),
                      {"sh", "-c", "exec \"$@\" 2>&1", "sh", std::string(QUENBY_BINARY_DIR) + "/app/quenby", "extract",
                       "-o", (home / "again").string(), movie.string()});
    const auto merged = RunCommand(mergedArgv);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(merged.status, 0) << merged.out;

    // The job's lines as the console printed them, and the warnings among them.
    std::vector<std::string> printed;
    std::size_t warnings = 0;
    std::string closing;
    std::istringstream lines(merged.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("Kinds: ") || line.starts_with("Movie: ") || line.starts_with("progress: ") ||
            line.starts_with("note: "))
            continue;
        if (line.starts_with("Output folder: ")) {
            closing = line;
            continue;
        }
        if (line.starts_with("warning: ")) {
            ++warnings;
            line.erase(0, 9);
        } else if (line.starts_with("error: ")) {
            line.erase(0, 7);
        }
        printed.push_back(line);
    }
    // Two fonts without glyphs, the sound not written, and the sum of what was not written.
    EXPECT_EQ(warnings, 4u) << merged.out;
    EXPECT_EQ(closing, "Output folder: " + (home / "again").string() + " (" + std::to_string(warnings) + " warnings)");
    ASSERT_GT(printed.size(), 390u);
    EXPECT_EQ(printed.front(), "SWF objects extraction started.");
    EXPECT_EQ(printed.back(), "SWF objects extraction complete.");

    // The first run's log file: its header, then the lines the console printed.
    std::ifstream logText(logFile);
    std::string header;
    std::getline(logText, header);
    EXPECT_TRUE(header.starts_with("Build version ")) << header;
    std::vector<std::string> logged;
    for (std::string line; std::getline(logText, line);)
        logged.push_back(line);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), "");
    logged.pop_back();
    EXPECT_EQ(logged, printed);
    EXPECT_NE(run.out.find("Output folder: " + out.string() + " (4 warnings)"), std::string::npos) << run.out;

    // The log kept for 'quenby log save' is the last run's, as --log would have written it.
    const auto saved = home / "saved.log";
    auto saveArgv = testing_support::WithOwnHome(home.Path());
    saveArgv.insert(saveArgv.end(), {std::string(QUENBY_BINARY_DIR) + "/app/quenby", "log", "save", saved.string()});
    const auto save = RunCommand(saveArgv);
    ASSERT_EQ(save.status, 0) << save.err;
    std::string savedHeader;
    std::ifstream savedText(saved);
    std::getline(savedText, savedHeader);
    EXPECT_NE(savedHeader.find((home / "again").string()), std::string::npos) << savedHeader;
    std::vector<std::string> kept;
    for (std::string line; std::getline(savedText, line);)
        kept.push_back(line);
    ASSERT_FALSE(kept.empty());
    kept.pop_back();
    EXPECT_EQ(kept, printed);
}

// A run over many movies writes the settings (each movie changes the input and the
// output stored) and the log kept for 'quenby log save' once, when it ends; what they
// hold is then what the last movie left.
TEST(ExtractCommand, ARunOfManyMoviesWritesItsSettingsAndItsLogOnce)
{
    const std::vector<std::string> movies = {
        testing_support::CorpusPath("ruffle-avm1/click_block/test.swf").string(),
        testing_support::CorpusPath("swf-tags/DefineShape.swf").string(),
        testing_support::CorpusPath("swf-tags/DefineSprite.swf").string(),
        testing_support::CorpusPath("swf-tags/DefineShape3.swf").string(),
    };
    for (const std::string command : {"extract", "convert"}) {
        SCOPED_TRACE(command);
        TempDir home;
        const std::vector<std::string> env = testing_support::WithOwnHome(home.Path());
        const auto quenby = [&](std::vector<std::string> args) {
            std::vector<std::string> argv = env;
            argv.insert(argv.end(), {std::string(QUENBY_BINARY_DIR) + "/app/quenby", command});
            argv.insert(argv.end(), args.begin(), args.end());
            return RunCommand(argv);
        };
        // A first run lays out the folders the files are written into.
        const auto first = quenby({"--no", "-o", (home / "first/").string(), movies[0]});
        ASSERT_EQ(first.status, 0) << first.err;

        // Every finished write renames a whole file over the old one.
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, (home / "config/quenby").c_str(), IN_MOVED_TO), 0);
        ASSERT_GE(inotify_add_watch(watch, (home / "state/quenby").c_str(), IN_MOVED_TO), 0);
        std::vector<std::string> args = {"--no", "-o", (home / "out/").string()};
        args.insert(args.end(), movies.begin(), movies.end());
        const auto run = quenby(args);
        ASSERT_EQ(run.status, 0) << run.err;
        std::map<std::string, int> written;
        alignas(inotify_event) char buffer[16384];
        for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len > 0)
                    ++written[event->name];
                p += sizeof(inotify_event) + event->len;
            }
        close(watch);
        EXPECT_EQ(written["Quenby.plist"], 1);
        EXPECT_EQ(written["LastLog.plist"], 1);

        std::ifstream settings(home / "config/quenby/Quenby.plist");
        const std::string stored(std::istreambuf_iterator<char>(settings), {});
        EXPECT_NE(stored.find(movies.back()), std::string::npos) << stored;
        const auto saved = home / "saved.log";
        std::vector<std::string> save = env;
        save.insert(save.end(), {std::string(QUENBY_BINARY_DIR) + "/app/quenby", "log", "save", saved.string()});
        ASSERT_EQ(RunCommand(save).status, 0);
        std::ifstream savedText(saved);
        std::string header;
        std::getline(savedText, header);
        EXPECT_NE(header.find(movies.back()), std::string::npos) << header;
    }
}

// A projector without an extension ("Intro") is extracted to a folder beside it that is
// not the projector itself, by default, and the run names it.
TEST(ExtractCommand, AProjectorWithoutAnExtensionHasAFolderOfItsOwn)
{
    TempDir home;
    const auto projector = home / "Intro";
    testing_support::WriteBytes(projector, testing_support::MacProjectorOf(testing_support::ReadBytes(Movie())));
    const auto run = Quenby(home, {"--images", "png", projector.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    const auto folder = home / "Intro_objects";
    EXPECT_TRUE(std::filesystem::exists(folder / "Images/Image 5.png")) << run.out << run.err;
    EXPECT_NE(run.out.find("Output folder: " + folder.string()), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("Not a directory"), std::string::npos) << run.err;
    EXPECT_EQ(testing_support::ReadBytes(projector), testing_support::MacProjectorOf(testing_support::ReadBytes(Movie())));
}
