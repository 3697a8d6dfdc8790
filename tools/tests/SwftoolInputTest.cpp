// swftool takes its input as the programs do: what is no regular file is refused
// without being opened, and a small movie at the head of a huge file is read only as
// far as its header says it goes.
#include "LowCore/core/TagTable.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"
#include "testing/helpers/ZlibEndDamage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <sys/stat.h>

using namespace testing_support;

namespace {

std::filesystem::path Swftool() { return std::filesystem::path(QUENBY_BINARY_DIR) / "tools" / "swftool"; }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One of the commands that read a movie, run on `movie`; what roundtrip writes goes into
// `dir`.
CommandResult Reading(const char* command, const std::string& movie, const TempDir& dir)
{
    std::vector<std::string> argv = {Swftool().string(), command, movie};
    if (std::string(command) == "roundtrip")
        argv.push_back((dir / "written.swf").string());
    return RunCommand(argv);
}

const char* const kReadingCommands[] = {"roundtrip", "dump", "actions", "decompile"};

} // namespace

TEST(SwftoolInput, WhatIsNoRegularFileIsRefusedUnopened)
{
    TempDir dir;
    const std::string pipe = (dir / "pipe.swf").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        std::string path;
        std::string reason;
    } cases[] = {
        {{"dump"}, pipe, "not a regular file"},
        {{"decompile"}, pipe, "not a regular file"},
        {{"actions"}, pipe, "not a regular file"},
        {{"dump"}, dir.Path().string(), "not a regular file"},
        {{"dump"}, (dir / "missing.swf").string(), "no such file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {"timeout", "120", Swftool().string()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.push_back(c.path);
        SCOPED_TRACE(c.args.front() + " " + c.path);
        // Opening a pipe nobody writes to would wait for ever: the bound only ends a
        // failing run.
        const CommandResult run = RunCommand(argv);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err, "swftool: cannot read " + c.path + ": " + c.reason + "\n");
    }
}

TEST(SwftoolInput, AHugeFileIsReadOnlyAsFarAsItsMovieGoes)
{
    TempDir dir;
    const Bytes movie = MakeMovie(8, {{SwfTag::ShowFrame, {}}});
    WriteBytes(dir / "huge.swf", movie);
    // 300 MB, all but the movie a hole: more than any movie may be.
    std::filesystem::resize_file(dir / "huge.swf", 300ull << 20);
    const CommandResult run = RunCommand({Swftool().string(), "dump", (dir / "huge.swf").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Has(run.err, "only the first " + std::to_string(movie.size()) + ", as far as the movie's header says it goes"))
        << run.err;
    EXPECT_TRUE(Has(run.out, "frame count")) << run.out;
}

// Zlib data damaged at its end is named once where it lies, as the programs name it: a
// compressed movie's body by every command that reads a movie, a bitmap's by the
// conversion; what else reads a bitmap leaves its damage to the model's report.
TEST(SwftoolInput, ZlibDataDamagedAtItsEndIsNamedOnce)
{
    TempDir dir;
    int n = 0;
    for (const ZlibEndDamage& c : ZlibEndDamageCases()) {
        const std::string movie = (dir / ("movie" + std::to_string(++n) + ".swf")).string();
        WriteBytes(movie, c.movie);
        for (const char* command : {"roundtrip", "dump", "actions", "decompile", "convert"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + command);
            const bool converting = std::string(command) == "convert";
            const CommandResult run =
                converting ? RunCommand({Swftool().string(), command, movie, (dir / "movie.fla").string()})
                           : Reading(command, movie, dir);
            EXPECT_EQ(run.status, 0) << run.err;
            std::vector<std::string> said;
            std::istringstream err(run.err);
            const std::string mine = "swftool: " + movie + ": ";
            for (std::string line; std::getline(err, line);) {
                if (line.starts_with(mine))
                    said.push_back(line.substr(mine.size()));
                else if (line.starts_with("warning: "))
                    said.push_back(line.substr(9));
            }
            std::vector<std::string> expected = converting ? c.conversion : std::vector<std::string>();
            if (!c.movieWarning.empty())
                expected.insert(expected.begin(), c.movieWarning);
            EXPECT_EQ(said, expected);
        }
    }
}

// What is missing of a movie is warned of as the programs warn of it, and a movie of
// which nothing can be used, or whose header gives a length that cannot be taken, is
// refused with the reason, in every command that reads one.
TEST(SwftoolInput, MissingPartsAreWarnedOfAndUnusableMoviesSayWhy)
{
    TempDir dir;
    const Bytes button = ReadBytes(CorpusPath("swf-tags/DefineButton-MX.swf"));
    Bytes noLength = button;
    std::fill(noLength.begin() + 4, noLength.begin() + 8, 0);
    Bytes hugeLength = button;
    hugeLength[7] = 0x20;   // 512 MiB and a little
    Bytes noCheck = testing_support::Compressed(button);
    noCheck.resize(noCheck.size() - 4);
    Bytes wrongCheck = testing_support::Compressed(button);
    wrongCheck.back() ^= 0xFF;
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint64_t fileSize;   // 0: the bytes alone; else the file is grown to this size
        std::string said;         // a line of standard error, after "swftool: PATH"
        bool fails;
        std::string report = {}; // the line of the model's report, when one is checked
    } cases[] = {
        {"half a movie", Bytes(button.begin(), button.begin() + 69), 0,
         ": The movie ends early: 69 bytes its header announces are missing; what precedes them is used.", false},
        {"a byte short", Bytes(button.begin(), button.end() - 1), 0,
         ": The movie ends early: 1 byte its header announces is missing; what precedes it is used.", false},
        {"compressed, without its check", noCheck, 0,
         ": The movie's compressed body lacks its zlib check; it is used as it inflates, unchecked.", false,
         "the compressed body is damaged: its zlib check is missing; every byte of it inflates (code 0x8003, level 2, "
         "value 0, in CSWFStream)"},
        {"compressed, with a wrong check", wrongCheck, 0,
         ": The movie's compressed body fails its zlib check; it is used as it inflates, and some of it may be wrong.",
         false, "the compressed body is damaged (code 0x8003, level 3, value 0, in CSWFStream)"},
        {"End tag after three tags", WithEndAfter(button, 3), 0,
         ": The movie's tag list ends early: its End tag comes after 0 of the 1 frame its header gives, and 34 bytes "
         "after its End tag are left unread; what precedes its End tag is used.",
         false},
        {"compressed, its body going on past its header's length", CompressedWithTail(button, 10000), 0,
         ": The movie's compressed body inflates further than the length its header gives: the bytes "
         "past that length are left unread.",
         false,
         "the header's file length does not match the file: the body inflates to more than the header's length; the "
         "rest is left out (code 0x8005, level 3, value 138, in CHeaderItem)"},
        {"End tag right after the header", WithEndAfter(button, 0), 0,
         " is not a readable SWF movie: its tag list ends right after its header, though the header gives 1 frame and "
         "115 bytes follow its End tag",
         true},
        {"header length 0", noLength, 0,
         " is not a readable SWF movie: the header gives a file length of 0, shorter than the header itself (code "
         "0x8005)",
         true},
        // The length matches the file: what is wrong is that it leaves no room for a movie.
        {"a file of its header's 8 bytes",
         {'F', 'W', 'S', 8, 8, 0, 0, 0},
         0,
         " is not a readable SWF movie: the header gives a file length of 8, no longer than the header itself (code "
         "0x8005)",
         true,
         "the header's file length leaves no room for a movie: the header gives a file length of 8, no longer than "
         "the header itself (code 0x8005, level 4, value 8, in CHeaderItem)"},
        {"header length over the cap in a larger file", hugeLength, 300ull << 20,
         " is not a readable SWF movie: the header gives a file length of 536871050 bytes, more than 256 MiB, the most "
         "allowed",
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string movie = (dir / ("movie" + std::to_string(++n) + ".swf")).string();
        WriteBytes(movie, c.bytes);
        if (c.fileSize != 0)
            std::filesystem::resize_file(movie, c.fileSize);
        for (const char* command : kReadingCommands) {
            SCOPED_TRACE(std::string(c.name) + ", " + command);
            const CommandResult run = Reading(command, movie, dir);
            EXPECT_EQ(run.status, c.fails ? 1 : 0) << run.err;
            EXPECT_TRUE(Has(run.err, "swftool: " + movie + c.said + "\n")) << run.err;
            // These two show the model's reports before the reason.
            const bool reports = std::string(command) == "roundtrip" || std::string(command) == "dump";
            if (reports && !c.report.empty()) {
                EXPECT_TRUE(Has("\n" + run.err, "\n" + c.report + "\n")) << run.err;
            }
        }
    }
}
