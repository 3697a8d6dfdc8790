// What a job made or replaced at its output locations is told apart from what was there,
// and removal never reaches outside the locations, through a link or otherwise.
#include "jobs/OutputSnapshot.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace fs = std::filesystem;
using testing_support::TempDir;

TEST(OutputSnapshot, RemovesWhatWasMadeOrReplacedAndNothingElse)
{
    TempDir dir;
    const fs::path out = dir / "out", outside = dir / "outside";
    fs::create_directories(out / "kept folder");
    fs::create_directories(outside);
    std::ofstream(out / "kept.txt") << "before";
    std::ofstream(out / "replaced.txt") << "before";
    std::ofstream(outside / "victim.txt") << "theirs";
    fs::create_directory_symlink(outside, out / "link");
    const fs::path document = dir / "doc.fla"; // a location that is one file
    const auto snapshot = app::OutputSnapshot::Take({out, document});
    ASSERT_TRUE(snapshot.complete());

    // The job: new files and folders, a replaced file, files written through the link
    // (they land outside), a new link.
    fs::create_directories(out / "made/deeper");
    std::ofstream(out / "made/deeper/new.txt") << "new";
    std::ofstream(out / "new.txt") << "new";
    std::ofstream(out / "kept folder/new.txt") << "new";
    std::ofstream(out / ".replaced.tmp") << "after";
    fs::rename(out / ".replaced.tmp", out / "replaced.txt");
    std::ofstream(out / "link/through.txt") << "outside";
    fs::create_symlink(outside / "victim.txt", out / "new link");
    std::ofstream(document) << "document";

    const auto removed = snapshot.RemoveMadeSince();
    EXPECT_EQ(std::set<fs::path>(removed.begin(), removed.end()),
              (std::set<fs::path>{out / "made/deeper/new.txt", out / "made/deeper", out / "made", out / "new.txt",
                                  out / "kept folder/new.txt", out / "replaced.txt", out / "new link", document}));
    EXPECT_TRUE(fs::exists(out / "kept.txt"));
    EXPECT_TRUE(fs::is_directory(out / "kept folder"));
    EXPECT_TRUE(fs::is_symlink(out / "link"));
    EXPECT_TRUE(fs::exists(outside / "victim.txt"));
    EXPECT_TRUE(fs::exists(outside / "through.txt"));
}

TEST(OutputSnapshot, ALocationMadeByTheJobGoesWhole)
{
    TempDir dir;
    const fs::path out = dir / "out";
    const auto snapshot = app::OutputSnapshot::Take({out});
    fs::create_directories(out / "Images");
    std::ofstream(out / "Images/Image 1.png") << "png";
    snapshot.RemoveMadeSince();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(fs::exists(dir.Path()));
}
