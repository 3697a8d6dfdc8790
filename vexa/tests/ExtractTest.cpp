#include "vexa/tests/ExtractSupport.h"
#include "vexa/tests/MovieBuilder.h"
#include "vexa/tests/ScriptMovies.h"

#include "vexa/extractor/details/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

using namespace movie_builder;
using testing_support::TempDir;
using vexa::tree::resource_kind;

namespace {

// The folder removals of this program that the system refused: a job that tries to
// remove a folder holding its files asks the system in vain.
std::atomic<int> g_refusedRemovals{0};

} // namespace

// Every removal of a folder by name in this program comes here: removed as the system's
// own rmdir removes it, a refusal counted.
extern "C" int rmdir(const char* path)
{
    const int removed = unlinkat(AT_FDCWD, path, AT_REMOVEDIR);
    if (removed != 0)
        ++g_refusedRemovals;
    return removed;
}

namespace {

const Bytes kPixels(4 * 2 * 2, 0x40);

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// One image shown on every frame of a movie of `frames` frames, placed anew each frame.
Bytes LongMovie(int frames)
{
    std::vector<TagRecord> tags = {lossless(1, 1, 5, 2, 2, kPixels)};
    for (int frame = 0; frame < frames; ++frame) {
        tags.push_back(place(1, 1));
        tags.push_back(show_frame());
    }
    return movie(tags);
}

} // namespace

TEST(Extraction, NothingChosenWritesNothing)
{
    TempDir dir;
    RecordingInterface log;
    const auto all = Codes({});
    EXPECT_TRUE(Extract(movie({lossless(1, 1, 5, 2, 2, kPixels), show_frame()}), all, dir.Path(), log));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    EXPECT_TRUE(log.messages.empty());
    EXPECT_TRUE(log.warnings.empty());
}

TEST(Extraction, EachGroupGoesToItsFolderInPoolOrder)
{
    TempDir dir;
    RecordingInterface log;
    const Bytes bytes = movie({
        edit_text(9, "nine"),
        lossless(1, 1, 5, 2, 2, kPixels),
        shape3(2),
        define_text(4, {}),
        show_frame(),
    });
    const auto codes = Codes({{resource_kind::images, 2},
                              {resource_kind::texts, 3},
                              {resource_kind::shapes, 0},
                              {resource_kind::sounds, 2},
                              {resource_kind::morphs, 1}});
    ASSERT_TRUE(Extract(bytes, codes, dir.Path(), log));
    EXPECT_EQ(FilesBelow(dir.Path()), (std::vector<std::string>{"Images/Image 1.png", "Shapes/Shape 2.swf",
                                                                "Texts/Dynamic text 9.html", "Texts/Static text 4.html"}));
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Extracting Images/Image 1...", "Extracting Shapes/Shape 2...",
                                                      "Extracting Texts/Static text 4...",
                                                      "Extracting Texts/Dynamic text 9..."}));
    // Groups without resources say nothing and get no folder.
    EXPECT_EQ(log.warnings, std::vector<std::string>{});
    ASSERT_FALSE(log.percents.empty());
    EXPECT_EQ(log.percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(log.percents.begin(), log.percents.end()));
}

// The job lets the movie's bytes go once the document is read; every group still
// writes from the document alone. A movie that does not read keeps them, for the
// caller to tell why.
TEST(Extraction, TheMovieBytesGoOnceReadAndTheObjectsStillWrite)
{
    TempDir dir;
    RecordingInterface log;
    const Bytes bytes = movie({lossless(1, 1, 5, 2, 2, kPixels), shape3(2), edit_text(9, "nine"), show_frame()});
    CSWFStream stream;
    ASSERT_TRUE(stream.WriteBuf(bytes.data(), static_cast<unsigned long>(bytes.size())));
    const auto codes = Codes({{resource_kind::images, 2}, {resource_kind::shapes, 0}, {resource_kind::texts, 3}});
    ASSERT_TRUE(vexa::extractor::extract_all(&stream, codes, &log, dir.Path().string(), ConvertedDocuments()));
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_EQ(FilesBelow(dir.Path()),
              (std::vector<std::string>{"Images/Image 1.png", "Shapes/Shape 2.swf", "Texts/Dynamic text 9.html"}));
    EXPECT_EQ(log.warnings, std::vector<std::string>{});

    const Bytes garbage = {'Z', 'W', 'S', 13, 20, 0, 0, 0, 1, 2, 3};
    CSWFStream unread;
    ASSERT_TRUE(unread.WriteBuf(garbage.data(), static_cast<unsigned long>(garbage.size())));
    EXPECT_FALSE(vexa::extractor::extract_all(&unread, codes, &log, (dir.Path() / "unread").string(), {}));
    ASSERT_EQ(unread.GetSize(), garbage.size());
    EXPECT_EQ(Bytes(unread.GetData(), unread.GetData() + unread.GetSize()), garbage);
}

TEST(Extraction, RepeatedNamesAreNumberedInOrder)
{
    TempDir dir;
    RecordingInterface log;
    const Bytes bytes = movie({
        lossless(1, 3, 5, 1, 1, Bytes(4, 0)),
        lossless(1, 3, 5, 2, 2, kPixels),
        lossless(1, 3, 5, 3, 3, Bytes(4 * 9, 0)),
        show_frame(),
    });
    ASSERT_TRUE(Extract(bytes, Codes({{resource_kind::images, 2}}), dir.Path(), log));
    EXPECT_EQ(FilesBelow(dir.Path()), (std::vector<std::string>{"Images/Image 3 (2).png", "Images/Image 3 (3).png",
                                                                "Images/Image 3.png"}));
    // The latest definition, which the movie shows, keeps the plain name.
    auto width = [&](const std::string& name) {
        const Bytes png = testing_support::ReadBytes(dir.Path() / "Images" / name);
        return png.size() > 20 ? png[19] : -1;
    };
    EXPECT_EQ(width("Image 3.png"), 3);
    EXPECT_EQ(width("Image 3 (2).png"), 2);
    EXPECT_EQ(width("Image 3 (3).png"), 1);
}

TEST(Extraction, AWriterThatWritesNothingIsReportedAndTheJobGoesOn)
{
    TempDir dir;
    RecordingInterface log;
    const Bytes bytes = movie({
        lossless(1, 5, 5, 4, 4, Bytes(8, 0)), // far shorter than 4 x 4 pixels
        lossless(1, 6, 5, 2, 2, kPixels),
        lossless(1, 7, 5, 40000, 40000, Bytes(16, 0)), // over the pixel cap
        // Whole, but only the checksum shows that two of its bytes are wrong.
        {20, BitWriter().u16(8).u8(5).u16(2).u16(2).bytes(zlib_failing_check(kPixels)).done()},
        show_frame(),
    });
    ASSERT_TRUE(Extract(bytes, Codes({{resource_kind::images, 2}}), dir.Path(), log));
    EXPECT_EQ(FilesBelow(dir.Path()), (std::vector<std::string>{"Images/Image 6.png"}));
    EXPECT_EQ(log.messages.size(), 4u);
    EXPECT_TRUE(Contains(log.warnings, "Images/Image 5 was not written: the pixel data is shorter than the bitmap needs."))
        << log.warnings.front();
    EXPECT_TRUE(Contains(log.warnings, "Images/Image 7 was not written: the bitmap has more pixels than allowed."));
    EXPECT_TRUE(Contains(log.warnings, "Images/Image 8 was not written: the pixel data fails its zlib check."));
    EXPECT_EQ(log.warnings.back(), "3 of 4 resources were not written.");
}

// A sprite and its frames are one resource of the job: the count of those not written
// takes the sprite once, however many of its frames fail with it.
TEST(Extraction, ASpriteCountsOnceWithItsFrames)
{
    // Sprite N nests N levels deep; past 64 the movie of the sprite, and of each frame
    // that shows the one below it, is refused.
    std::vector<TagRecord> nested = {define_sprite(1, {show_frame()})};
    for (std::uint16_t id = 2; id <= 66; ++id)
        nested.push_back(define_sprite(id, {place(id - 1, 1), show_frame(), show_frame(), show_frame()}));
    nested.push_back(show_frame());
    TempDir dir;
    RecordingInterface log;
    ASSERT_TRUE(
        Extract(movie(nested), Codes({{resource_kind::sprites, 0}, {resource_kind::frames, 0}}), dir.Path(), log));
    const auto refused = std::count_if(log.warnings.begin(), log.warnings.end(), [](const std::string& warning) {
        return warning.find(" was not written: its sprites and buttons nest more than 64 levels deep.") !=
               std::string::npos;
    });
    EXPECT_EQ(refused, 5) << "Sprite 65, Sprite 66 and its three frames";
    EXPECT_EQ(log.warnings.back(), "2 of 67 resources were not written.");
}

TEST(Extraction, AMovieThatCannotBeReadFails)
{
    TempDir dir;
    RecordingInterface log;
    const Bytes garbage = {'F', 'W', 'S', 8, 20, 0, 0, 0, 1, 2, 3};
    EXPECT_FALSE(Extract(garbage, Codes({{resource_kind::images, 2}}), dir.Path(), log));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_EQ(log.warnings[0].rfind("The movie cannot be read: ", 0), 0u) << log.warnings[0];
}

TEST(Extraction, ACancelStopsAtTheNextMessage)
{
    TempDir dir;
    RecordingInterface log;
    log.cancelAt = 1;
    const Bytes bytes = movie({lossless(1, 1, 5, 2, 2, kPixels), lossless(1, 2, 5, 2, 2, kPixels),
                               lossless(1, 3, 5, 2, 2, kPixels), show_frame()});
    EXPECT_FALSE(Extract(bytes, Codes({{resource_kind::images, 2}}), dir.Path(), log));
    // What was written stays; nothing half-written or temporary is left.
    EXPECT_EQ(FilesBelow(dir.Path()), (std::vector<std::string>{"Images/Image 1.png"}));
    // The work given up is not reported as done.
    EXPECT_EQ(std::count(log.percents.begin(), log.percents.end(), 100), 0);
}

// The reading of a movie and the building of its tree ask at every tag whether to
// stop: a cancel during either ends the job there, before any object is written.
TEST(Extraction, ACancelStopsTheReadingAndTheBuildingOfTheTree)
{
    const int frames = 2000;
    const Bytes bytes = LongMovie(frames);
    TempDir dir;
    RecordingInterface whole;
    ASSERT_TRUE(Extract(bytes, Codes({{resource_kind::images, 2}}), dir.Path() / "whole", whole));
    // Once per tag while reading, once per tag while cutting the frames.
    ASSERT_GE(whole.polls, 2 * (1 + 2 * frames));
    for (const int stop : {10, whole.polls - 10}) {
        SCOPED_TRACE(stop);
        RecordingInterface log;
        log.stopAtPoll = stop;
        EXPECT_FALSE(Extract(bytes, Codes({{resource_kind::images, 2}}), dir.Path() / "stopped", log));
        EXPECT_EQ(log.polls, stop);
        EXPECT_TRUE(log.messages.empty());
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "stopped"));
    }
}

// A long movie moves the bar while it is read (up to 15%) and while its timelines are
// walked (up to 20%), before the first object is written; the bar never goes back.
TEST(Extraction, TheBarMovesWhileTheMovieIsReadAndItsObjectsGathered)
{
    const Bytes bytes = LongMovie(5000);
    TempDir dir;
    RecordingInterface prepared;
    prepared.cancelAt = 0;  // at the first object: what was reported came before it
    EXPECT_FALSE(Extract(bytes, Codes({{resource_kind::images, 2}}), dir.Path() / "first", prepared));
    const auto& before = prepared.percents;
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(std::is_sorted(before.begin(), before.end())) << ::testing::PrintToString(before);
    EXPECT_LT(before.front(), 15) << ::testing::PrintToString(before);
    EXPECT_GE(before.back(), 18) << ::testing::PrintToString(before);
    EXPECT_LE(before.back(), 20) << ::testing::PrintToString(before);
    EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](int p) { return p > 0 && p < 15; }));
    EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](int p) { return p > 15 && p <= 20; }));

    RecordingInterface whole;
    ASSERT_TRUE(Extract(bytes, Codes({{resource_kind::images, 2}}), dir.Path() / "whole", whole));
    EXPECT_TRUE(std::is_sorted(whole.percents.begin(), whole.percents.end()));
    EXPECT_EQ(whole.percents.back(), 100);
}

TEST(Extraction, AFolderThatCannotBeMadeIsNamedWithItsReason)
{
    TempDir dir;
    std::ofstream(dir.Path() / "file") << "not a folder";
    std::ofstream(dir.Path() / "Images") << "not a folder either";
    const Bytes bytes = movie({lossless(1, 1, 5, 2, 2, kPixels), show_frame()});
    // A folder that refuses new entries, even to the administrator these tests run as.
    const auto sealed = dir.Path() / "sealed";
    std::filesystem::create_directory(sealed);
    const bool sealable = testing_support::RunCommand({"chattr", "+i", sealed.string()}).status == 0;
    struct Unseal {
        std::filesystem::path folder;
        ~Unseal() { testing_support::RunCommand({"chattr", "-i", folder.string()}); }
    } unseal{sealed};
    std::filesystem::create_symlink("nowhere", dir.Path() / "dangling");
    struct Case {
        std::filesystem::path output;
        std::string warning; // the folder, then the system's reason
        bool group;          // the group's folder, not the output folder itself
    } cases[] = {
        // A parent of the output folder is a file.
        {dir.Path() / "file/sub",
         "Cannot create folder \"" + (dir.Path() / "file/sub/Images").string() + "\": Not a directory.", false},
        // The output folder is a link that leads nowhere.
        {dir.Path() / "dangling",
         "Cannot create folder \"" + (dir.Path() / "dangling").string() +
             "\": it is a symbolic link to \"nowhere\", which does not exist.",
         false},
        // The group's folder is taken by a file.
        {dir.Path(),
         "Cannot create folder \"" + (dir.Path() / "Images").string() + "\": \"" + (dir.Path() / "Images").string() +
             "\" is not a folder.",
         true},
        // The output folder refuses the group's folder: the reason is said once.
        {sealed, "Cannot create folder \"" + (sealed / "Images").string() + "\": Operation not permitted.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.string());
        if (c.output == sealed && !sealable) {
            std::fprintf(stderr, "note: chattr cannot seal a folder here; the refusal of the system is not tried\n");
            continue;
        }
        RecordingInterface log;
        EXPECT_FALSE(Extract(bytes, Codes({{resource_kind::images, 2}}), c.output, log));
        // The output folder itself ends the job at once; a group's folder leaves that
        // group out, and with no other group nothing at all was written.
        const std::vector<std::string> expected =
            c.group ? std::vector<std::string>{c.warning + " Nothing is written into it; the extraction goes on.",
                                               "1 of 1 resource was not written.",
                                               "No object could be written into " + c.output.string() + "."}
                    : std::vector<std::string>{c.warning};
        EXPECT_EQ(log.warnings, expected);
        if (!c.group) {
            EXPECT_EQ(std::count(log.percents.begin(), log.percents.end(), 100), 0);
        }
    }
}

// One group's folder refused (a link planted in its place) leaves that group out,
// said once with the reason, and every other group is still written; nothing goes
// through the link. A script folder refused below the group's takes the scripts
// beneath it along, at any depth; a sprite's frames folder refused leaves its frames
// out, and the sprite counts as not written. No folder that files went into is tried
// for removal.
TEST(Extraction, AGroupWhoseFolderIsRefusedIsLeftOutAndTheOthersAreWritten)
{
    const Bytes bytes = movie({lossless(1, 1, 5, 2, 2, kPixels), lossless(1, 2, 5, 2, 2, kPixels), shape3(3),
                               define_sprite(4, {script_movies::do_action("play"), show_frame()}),
                               edit_text(9, "nine"), script_movies::do_action("stop"), show_frame()});
    const auto codes = Codes({{resource_kind::images, 2},
                              {resource_kind::shapes, 0},
                              {resource_kind::sprites, 0},
                              {resource_kind::frames, 0},
                              {resource_kind::texts, 2},
                              {resource_kind::scripts, 0}});
    const std::vector<std::string> all = {"Frames/Frame 0.swf",
                                          "Images/Image 1.png",
                                          "Images/Image 2.png",
                                          "Scripts/Frame 0.as",
                                          "Scripts/Frame 0/Action tag #0.as",
                                          "Scripts/Sprite 4.as",
                                          "Scripts/Sprite 4/Frame 0.as",
                                          "Scripts/Sprite 4/Frame 0/Action tag #0.as",
                                          "Shapes/Shape 3.swf",
                                          "Sprites/Sprite 4.swf",
                                          "Sprites/Sprite 4/Frame 0.swf",
                                          "Texts/Dynamic text 9.txt"};
    struct Case {
        std::string folder;
        std::size_t notWritten;
    } cases[] = {{"Images", 2}, {"Shapes", 1},  {"Sprites", 1},         {"Sprites/Sprite 4", 1},
                 {"Texts", 1},  {"Scripts", 2}, {"Scripts/Sprite 4", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        TempDir dir, elsewhere;
        std::filesystem::create_directories((dir / c.folder).parent_path());
        std::filesystem::create_directory_symlink(elsewhere.Path(), dir / c.folder);
        RecordingInterface log;
        const int refusedBefore = g_refusedRemovals;
        EXPECT_TRUE(Extract(bytes, codes, dir.Path(), log));
        EXPECT_EQ(g_refusedRemovals - refusedBefore, 0) << "a folder holding files was to be removed";
        std::vector<std::string> expected;
        std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                     [&](const std::string& file) { return !file.starts_with(c.folder + "/"); });
        EXPECT_EQ(FilesBelow(dir.Path()), expected);
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
        if (log.warnings.size() != 2u) {
            ADD_FAILURE() << testing::PrintToString(log.warnings);
            continue;
        }
        const std::string refused = "Cannot create folder \"" + (dir / c.folder).string() + "\": ";
        EXPECT_TRUE(log.warnings[0].starts_with(refused)) << log.warnings[0];
        EXPECT_TRUE(log.warnings[0].ends_with(". Nothing is written into it; the extraction goes on.")) << log.warnings[0];
        EXPECT_EQ(log.warnings[1], std::to_string(c.notWritten) + " of 8 resources " +
                                       (c.notWritten == 1 ? "was" : "were") + " not written.");
    }
}

TEST(Extraction, OutputFolderIsMadeWithItsParents)
{
    TempDir dir;
    RecordingInterface log;
    const auto folder = dir.Path() / "a" / "b";
    ASSERT_TRUE(Extract(movie({edit_text(1, "x"), show_frame()}), Codes({{resource_kind::texts, 2}}), folder, log));
    EXPECT_EQ(FilesBelow(folder), (std::vector<std::string>{"Texts/Dynamic text 1.txt"}));
}

// What a format cannot show is refused with its reason, or written with a warning when
// the file still holds it; a movie none of whose objects was written failed, and a kind
// folder left empty is removed, while the folders files went into are not tried.
TEST(Extraction, ObjectsAFormatCannotShowAreSaidSo)
{
    const Bytes nelly = ramp(64);
    struct Case {
        const char* what;
        std::vector<TagRecord> tags;
        vexa::extractor::format_codes codes;
        bool extracted;
        std::vector<std::string> files;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"a G.711 sound as a document",
         {define_sound(1, {7, 1, true, false}, 0, nelly), show_frame()},
         Codes({{resource_kind::sounds, 1}}),
         false,
         {},
         {"Sounds/Sound 1 was not written: the sound is G.711 A-law, which an FLA document cannot hold.",
          "1 of 1 resource was not written.", "None of the movie's objects could be written."}},
        {"a Nellymoser sound as a document",
         {define_sound(1, {6, 1, true, false}, 0, nelly), show_frame()},
         Codes({{resource_kind::sounds, 1}}),
         false,
         {},
         {"Sounds/Sound 1 was not written: the sound is Nellymoser, which an FLA document cannot hold.",
          "1 of 1 resource was not written.", "None of the movie's objects could be written."}},
        // A code that is no format of the sounds', as a settings file edited by hand may
        // hold, writes the document, and the document can hold no more than before.
        {"a Nellymoser sound under a code of no sound format",
         {define_sound(1, {6, 1, true, false}, 0, nelly), show_frame()},
         Codes({{resource_kind::sounds, 9}}),
         false,
         {},
         {"Sounds/Sound 1 was not written: the sound is Nellymoser, which an FLA document cannot hold.",
          "1 of 1 resource was not written.", "None of the movie's objects could be written."}},
        {"a G.711 sound beside a shape",
         {shape3(2), define_sound(1, {7, 1, true, false}, 0, nelly), show_frame()},
         Codes({{resource_kind::sounds, 2}, {resource_kind::shapes, 0}}),
         true,
         {"Shapes/Shape 2.swf"},
         {"Sounds/Sound 1 was not written: the sound is G.711 A-law, which has no file kind.",
          "1 of 2 resources was not written."}},
        {"a device font as a movie",
         {font2(1, "Arial", {}), show_frame()},
         Codes({{resource_kind::fonts, 0}}),
         true,
         {"Fonts/Font 1.swf"},
         {"Fonts/Font 1: the font has no glyphs to show."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto out = dir / "out/movie";
        RecordingInterface log;
        const int refusedBefore = g_refusedRemovals;
        EXPECT_EQ(Extract(movie(c.tags), c.codes, out, log), c.extracted);
        EXPECT_EQ(g_refusedRemovals - refusedBefore, 0) << "a folder holding files was to be removed";
        EXPECT_EQ(log.warnings, c.warnings);
        if (c.files.empty()) {
            EXPECT_FALSE(std::filesystem::exists(dir / "out")) << "a folder the job made stays";
        } else {
            EXPECT_EQ(FilesBelow(out), c.files);
        }
        EXPECT_FALSE(std::filesystem::exists(out / "Sounds"));
    }
}

// A folder whose names are forgotten gives them out again; a neighbour whose name only
// starts like it keeps its own.
TEST(Extraction, ForgottenFoldersGiveTheirNamesAgainAndOnlyThey)
{
    TempDir dir;
    vexa::extractor::details::output out(dir.Path());
    struct Step {
        const char* folder;
        const char* stem;
        const char* before;
        const char* after;  // once "Scripts/Frame 1" is forgotten
    } steps[] = {
        {"Scripts", "Frame 1", "Frame 1", "Frame 1 (2)"},
        {"Scripts/Frame 1", "a", "a", "a"},
        {"Scripts/Frame 1/x", "c", "c", "c"},
        {"Scripts/Frame 1 (2)", "b", "b", "b (2)"},
        {"Scripts/Frame 10", "d", "d", "d (2)"},
    };
    for (const Step& s : steps)
        EXPECT_EQ(out.unique_stem(s.folder, s.stem), s.before) << s.folder;
    out.forget_names_below("Scripts/Frame 1");
    for (const Step& s : steps)
        EXPECT_EQ(out.unique_stem(s.folder, s.stem), s.after) << s.folder;
}

// The folders a job made and left empty go at its end, the deepest first; a folder
// holding a file stays, and so do the folders above it.
TEST(Extraction, EmptyFoldersTheJobMadeAreRemoved)
{
    TempDir dir;
    const auto root = dir / "out";
    vexa::extractor::details::output out(root);
    for (const char* folder : {"a/b/c", "a/d", "e", "a/b/f g"})
        out.make_folder(folder);
    std::ofstream(root / "a/d/kept.txt") << "x";
    out.remove_empty_folders();
    EXPECT_EQ(FilesBelow(dir.Path()), (std::vector<std::string>{"out/a/d/kept.txt"}));
    for (const char* gone : {"out/a/b", "out/e"})
        EXPECT_FALSE(std::filesystem::exists(dir / gone)) << gone;
    // Nothing kept: the output folder itself goes too.
    TempDir other;
    vexa::extractor::details::output empty(other / "new/out");
    empty.make_folder("x/y");
    empty.remove_empty_folders();
    EXPECT_FALSE(std::filesystem::exists(other / "new"));
}
