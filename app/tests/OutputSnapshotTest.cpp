// What a job made or replaced at its output locations is told apart from what was there,
// and removal never reaches outside the locations, through a link or otherwise.
#include "app/jobs/OutputSnapshot.h"

#include "testing/helpers/TestSupport.h"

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

// After a stopped job only the unfinished goes: a temporary file it left and a folder it
// made that holds nothing. Its whole files are kept and counted, a file's own name that
// merely starts with a dot among them; what was there before is untouched.
TEST(OutputSnapshot, RemovingTheUnfinishedKeepsTheWholeFiles)
{
    TempDir dir;
    const fs::path out = dir / "out";
    fs::create_directories(out / "Images");
    std::ofstream(out / "Images/.old.Ab12Cd") << "there before, with a temporary's form";
    const auto snapshot = app::OutputSnapshot::Take({out});

    fs::create_directories(out / "Sounds");
    fs::create_directories(out / "Texts");
    std::ofstream(out / "Images/Image 1.png") << "whole";
    std::ofstream(out / "Images/.hidden") << "whole, a name of its own";
    std::ofstream(out / "Texts/Text 1.txt") << "whole";
    std::ofstream(out / "Images/.Image 2.png.x9Y8z7") << "half";
    std::ofstream(out / "Texts/.Text 2.txt.QQQQQQ") << "half";

    const auto whole = snapshot.FilesMadeSince();
    EXPECT_EQ(std::set<fs::path>(whole.begin(), whole.end()),
              (std::set<fs::path>{out / "Images/Image 1.png", out / "Images/.hidden", out / "Texts/Text 1.txt"}));
    const auto removed = snapshot.RemoveUnfinishedMadeSince();
    EXPECT_EQ(std::set<fs::path>(removed.begin(), removed.end()),
              (std::set<fs::path>{out / "Images/.Image 2.png.x9Y8z7", out / "Texts/.Text 2.txt.QQQQQQ",
                                  out / "Sounds"}));
    for (const char* kept : {"Images/Image 1.png", "Images/.hidden", "Texts/Text 1.txt", "Images/.old.Ab12Cd"})
        EXPECT_TRUE(fs::exists(out / kept)) << kept;
    // A second look finds nothing more to remove and the same whole files.
    EXPECT_TRUE(snapshot.RemoveUnfinishedMadeSince().empty());
    EXPECT_EQ(snapshot.FilesMadeSince().size(), 3u);
}
