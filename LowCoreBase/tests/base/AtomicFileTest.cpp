// Files written below an output folder: whole or not at all, never through a link,
// never left half-written.
#include "LowCoreBase/base/AtomicFile.h"
#include "LowCoreBase/base/Stream.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::FolderSnapshot;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::TemporaryFilesBelow;

namespace {

std::string Text(const fs::path& file)
{
    const auto bytes = ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

// An output folder "out" beside a folder "victim" that links inside "out" point into.
struct PlantedLinks {
    PlantedLinks()
    {
        fs::create_directories(dir / "victim");
        fs::create_directories(dir / "out/real");
        std::ofstream(dir / "victim/thesis.txt") << "years of work";
        std::ofstream(dir / "victim/Old.as") << "class Old {}";
        std::ofstream(dir / "out/file") << "a file, not a folder";
        fs::create_directory_symlink("../victim", dir / "out/link");
        fs::create_symlink("../victim/thesis.txt", dir / "out/real/Thesis.as");
    }
    TempDir dir;
    fs::path out = dir / "out";
};

} // namespace

// A link below the output folder, wherever it sits on a path, stops the operation: no
// folder is made, no file written and nothing removed where it points.
TEST(OutputPaths, NothingIsReachedThroughALinkBelowTheFolder)
{
    PlantedLinks tree;
    const auto victim = FolderSnapshot(tree.dir / "victim");
    struct Case {
        const char* what;
        std::function<bool(FileFailure&)> run;
        int code;
    } cases[] = {
        {"make a folder in a link", [&](FileFailure& f) { return MakeFolders({tree.out, "link/new"}, &f); }, ELOOP},
        {"make a linked folder", [&](FileFailure& f) { return MakeFolders({tree.out, "link"}, &f); }, ELOOP},
        {"make a folder in a file", [&](FileFailure& f) { return MakeFolders({tree.out, "file/new"}, &f); }, ENOTDIR},
        {"write into a link",
         [&](FileFailure& f) { return WriteFileAtomically({tree.out, "link/New.as"}, "x", 1, &f); }, ELOOP},
        {"write above the folder",
         [&](FileFailure& f) { return WriteFileAtomically({tree.out, "../victim/New.as"}, "x", 1, &f); }, EINVAL},
        {"remove through a link", [&](FileFailure& f) { return RemoveRegularFile({tree.out, "link/Old.as"}, &f); },
         ELOOP},
        {"remove a link to a file", [&](FileFailure& f) { return RemoveRegularFile({tree.out, "real/Thesis.as"}, &f); },
         EPERM},
        {"remove a folder as a file", [&](FileFailure& f) { return RemoveRegularFile({tree.out, "real"}, &f); },
         EPERM},
    };
    for (const Case& c : cases) {
        FileFailure failure;
        EXPECT_FALSE(c.run(failure)) << c.what;
        EXPECT_EQ(failure.code, c.code) << c.what << ": " << failure.reason;
        EXPECT_FALSE(failure.reason.empty()) << c.what;
    }
    FileFailure linked;
    MakeFolders({tree.out, "link/new"}, &linked);
    EXPECT_EQ(linked.reason, "\"" + (tree.out / "link").string() + "\" is a symbolic link, which is not followed");
    EXPECT_FALSE(RemoveEmptyFolder({tree.out, "link"}));
    EXPECT_TRUE(fs::is_symlink(tree.out / "link"));
    EXPECT_TRUE(fs::is_symlink(tree.out / "real/Thesis.as"));
    EXPECT_EQ(FolderSnapshot(tree.dir / "victim"), victim);
    EXPECT_EQ(Text(tree.dir / "victim/thesis.txt"), "years of work");
    EXPECT_TRUE(TemporaryFilesBelow(tree.dir.Path()).empty());
}

// The folder the user names is taken as named, links and all; below it, a file
// written over a link replaces the link itself and leaves its target alone.
TEST(OutputPaths, TheNamedFolderMayBeALinkAndALinkInTheWayIsReplaced)
{
    PlantedLinks tree;
    fs::create_directory_symlink(tree.out, tree.dir / "named");
    ASSERT_TRUE(MakeFolders({tree.dir / "named", "a/b"}));
    EXPECT_TRUE(fs::is_directory(tree.out / "a/b"));
    ASSERT_TRUE(WriteFileAtomically({tree.dir / "named", "real/Thesis.as"}, "new", 3));
    EXPECT_FALSE(fs::is_symlink(tree.out / "real/Thesis.as"));
    EXPECT_EQ(Text(tree.out / "real/Thesis.as"), "new");
    EXPECT_EQ(Text(tree.dir / "victim/thesis.txt"), "years of work");
    // Removals below a regular path work as before, and only empty folders go.
    ASSERT_TRUE(RemoveRegularFile({tree.out, "real/Thesis.as"}));
    EXPECT_FALSE(RemoveEmptyFolder({tree.out, "a"}));
    EXPECT_TRUE(RemoveEmptyFolder({tree.out, "a/b"}));
    EXPECT_TRUE(RemoveEmptyFolder({tree.out, "a"}));
    EXPECT_FALSE(fs::exists(tree.out / "a"));
}

// A folder held open is what a writer given its path reaches, though the folder is
// moved away and a link to another planted in its place meanwhile; a link met on the
// way to it is not held.
TEST(OutputPaths, AHeldFolderIsReachedWhateverIsRenamedOnTheWay)
{
    PlantedLinks tree;
    const auto victim = FolderSnapshot(tree.dir / "victim");
    FileFailure failure;
    EXPECT_EQ(HeldFolder::Open({tree.out, "link"}, &failure), nullptr);
    EXPECT_EQ(failure.code, ELOOP) << failure.reason;

    const auto held = HeldFolder::Open({tree.out, "real"});
    ASSERT_NE(held, nullptr);
    fs::rename(tree.out / "real", tree.out / "moved");
    fs::create_directory_symlink("../victim", tree.out / "real");
    std::ofstream(held->PathOf("Written.as")) << "class Written {}";
    EXPECT_EQ(Text(tree.out / "moved/Written.as"), "class Written {}");
    EXPECT_EQ(FolderSnapshot(tree.dir / "victim"), victim);

    // A temporary file's own path leads to it the same way while it is written.
    auto file = TemporaryFile::Create({tree.out, "moved/Video.avi"});
    ASSERT_NE(file, nullptr);
    fs::rename(tree.out / "moved", tree.out / "again");
    std::ofstream(file->Path()) << "frames";
    ASSERT_TRUE(file->Publish());
    EXPECT_EQ(Text(tree.out / "again/Video.avi"), "frames");
    EXPECT_TRUE(TemporaryFilesBelow(tree.dir.Path()).empty());
}

// While a job reuses its folders, each is reached once: a folder replaced by a link
// afterwards is not followed, its files and new folders go on into the folder first
// reached; one that was removed (and made again) is reached again by its path. Without
// reuse the link stops the write, as always.
TEST(OutputPaths, ReusedFoldersAreReachedOnceAndNeverThroughALink)
{
    PlantedLinks tree;
    const auto victim = FolderSnapshot(tree.dir / "victim");
    {
        ReusedFolders reused;
        ASSERT_TRUE(WriteFileAtomically({tree.out, "real/First.as"}, "1", 1));
        fs::rename(tree.out / "real", tree.out / "moved");
        fs::create_directory_symlink("../victim", tree.out / "real");
        FileFailure failure;
        ASSERT_TRUE(WriteFileAtomically({tree.out, "real/Second.as"}, "2", 1, &failure)) << failure.reason;
        EXPECT_EQ(Text(tree.out / "moved/Second.as"), "2");

        fs::create_directories(tree.out / "kind");
        ASSERT_TRUE(WriteFileAtomically({tree.out, "kind/A.as"}, "a", 1));
        fs::remove_all(tree.out / "kind");
        fs::create_directories(tree.out / "kind");
        ASSERT_TRUE(WriteFileAtomically({tree.out, "kind/B.as"}, "b", 1, &failure)) << failure.reason;
        EXPECT_EQ(Text(tree.out / "kind/B.as"), "b");

        ASSERT_TRUE(MakeFolders({tree.out, "made/deep"}, &failure)) << failure.reason;
        fs::rename(tree.out / "made", tree.out / "made away");
        fs::create_directory_symlink("../victim", tree.out / "made");
        ASSERT_TRUE(MakeFolders({tree.out, "made/deep/deeper"}, &failure)) << failure.reason;
        ASSERT_TRUE(WriteFileAtomically({tree.out, "made/deep/deeper/C.as"}, "c", 1, &failure)) << failure.reason;
        EXPECT_EQ(Text(tree.out / "made away/deep/deeper/C.as"), "c");

        ASSERT_TRUE(MakeFolders({tree.out, "gone/deep"}, &failure)) << failure.reason;
        fs::remove_all(tree.out / "gone");
        ASSERT_TRUE(MakeFolders({tree.out, "gone/deep/deeper"}, &failure)) << failure.reason;
        EXPECT_TRUE(fs::is_directory(tree.out / "gone/deep/deeper"));
    }
    FileFailure failure;
    EXPECT_FALSE(WriteFileAtomically({tree.out, "real/Third.as"}, "3", 1, &failure));
    EXPECT_EQ(failure.code, ELOOP) << failure.reason;
    EXPECT_EQ(FolderSnapshot(tree.dir / "victim"), victim);
    EXPECT_TRUE(TemporaryFilesBelow(tree.dir.Path()).empty());
}

// Many jobs making one folder tree at once all get it: an existing level is taken,
// whoever made it, and each level is told as made to the one job that made it.
TEST(OutputPaths, FoldersMadeAtTheSameTimeByOthersAreTaken)
{
    TempDir dir;
    for (int round = 0; round < 20; ++round) {
        const std::string relative = "round" + std::to_string(round) + "/movie_as/com/site";
        std::atomic<int> made{0};
        std::vector<std::vector<fs::path>> levels(6);
        std::vector<std::thread> jobs;
        for (auto& levelsMade : levels)
            jobs.emplace_back([&] {
                FileFailure failure;
                if (MakeFolders({dir.Path(), relative}, &failure, 0775, &levelsMade))
                    ++made;
                else
                    ADD_FAILURE() << failure.reason;
            });
        for (auto& j : jobs)
            j.join();
        EXPECT_EQ(made.load(), 6);
        std::vector<fs::path> all;
        for (const auto& levelsMade : levels)
            all.insert(all.end(), levelsMade.begin(), levelsMade.end());
        std::sort(all.begin(), all.end());
        const fs::path top = "round" + std::to_string(round);
        EXPECT_EQ(all, (std::vector<fs::path>{top, top / "movie_as", top / "movie_as/com", top / "movie_as/com/site"}));
    }
}

// A temporary name adds eight bytes to the target's, but a target of the longest name
// a folder allows can still be written: the temporary name is cut instead.
TEST(TemporaryFiles, TargetsOfTheLongestNamesCanBeWritten)
{
    TempDir dir;
    std::string accented;
    while (accented.size() < 254)
        accented += "\xC3\xA9";
    for (const std::string& name : {std::string(247, 'a'), std::string(248, 'b'), std::string(255, 'c'), accented}) {
        SCOPED_TRACE(name.size());
        FileFailure failure;
        EXPECT_TRUE(WriteFileAtomically({dir.Path(), name}, "whole", 5, &failure)) << failure.reason;
        EXPECT_EQ(Text(dir / name), "whole");
        CFileStream stream;
        ASSERT_TRUE(stream.Open((dir / ("z" + name.substr(1))).string(), CFileStream::modeWrite))
            << stream.GetErrorText();
        EXPECT_EQ(stream.Write("streamed", 8), 8);
        EXPECT_TRUE(stream.Close()) << stream.GetErrorText();
    }
    EXPECT_TRUE(TemporaryFilesBelow(dir.Path()).empty());
    FileFailure tooLong;
    EXPECT_FALSE(WriteFileAtomically({dir.Path(), std::string(256, 'd')}, "x", 1, &tooLong));
    EXPECT_EQ(tooLong.code, ENAMETOOLONG) << tooLong.reason;
    EXPECT_TRUE(TemporaryFilesBelow(dir.Path()).empty());
}

// A program that must end at once removes the files it is still writing first, in
// both forms, and leaves the complete ones alone.
TEST(TemporaryFiles, EndingAtOnceRemovesTheFilesStillBeingWritten)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileAtomically({dir.Path(), "done.fla"}, "complete", 8));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto open = TemporaryFile::Create({dir.Path(), "half.fla"});
        std::string tempPath;
        std::FILE* byPath = OpenTemporaryBeside((dir / "half.mpg").string(), tempPath);
        if (!open || !byPath || std::fputs("half of it", open->File()) < 0 || std::fflush(open->File()) != 0 ||
            TemporaryFilesBelow(dir.Path()).size() != 2)
            _exit(9);
        ExitRemovingTemporaries(130);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_TRUE(TemporaryFilesBelow(dir.Path()).empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);
    EXPECT_EQ(Text(dir / "done.fla"), "complete");
}

// The names the writers give their files while they are written are told from other
// names, long targets' cut names among them.
TEST(TemporaryFiles, TheirNamesAreToldApart)
{
    TempDir dir;
    for (const std::string& target : {std::string("Image 1.png"), std::string("a"), std::string(255, 'l')}) {
        const auto file = TemporaryFile::Create({dir.Path(), target});
        ASSERT_NE(file, nullptr) << target.size();
        const auto made = TemporaryFilesBelow(dir.Path());
        ASSERT_EQ(made.size(), 1u);
        EXPECT_TRUE(IsTemporaryName(fs::path(made[0]).filename().string())) << made[0];
    }
    for (const char* other : {"Image 1.png", ".hidden", ".a.b", ".x.12345", ".x.1234567", "x.abcdef", ".x.ab-def",
                              "..abcdef", ""})
        EXPECT_FALSE(IsTemporaryName(other)) << other;
}
