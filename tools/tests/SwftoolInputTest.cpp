// swftool takes its input as the programs do: what is no regular file is refused
// without being opened, and a small movie at the head of a huge file is read only as
// far as its header says it goes.
#include "LowCore/core/TagTable.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace testing_support;

namespace {

std::filesystem::path Swftool() { return std::filesystem::path(QUENBY_BINARY_DIR) / "tools" / "swftool"; }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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
