// The Scripts group: one file per script node with the printout of its subtree, a
// folder per node with children, UTF-16LE text after its byte-order mark.
#include "ExtractSupport.h"
#include "ScriptMovies.h"

#include "base/Str.h"

#include <gtest/gtest.h>

using namespace movie_builder;
using namespace script_movies;
using testing_support::TempDir;
using vexa::tree::resource_kind;

namespace {

constexpr std::uint32_t kLoad = 1u << 0, kPress = 1u << 10, kKeyPress = 1u << 17;

std::vector<std::string> Export(const Bytes& bytes, int format, const std::filesystem::path& folder,
                                RecordingInterface& log)
{
    EXPECT_TRUE(Extract(bytes, Codes({{resource_kind::scripts, format}}), folder, log));
    return FilesBelow(folder);
}

} // namespace

TEST(ScriptExport, AFrameScriptGivesTheFrameFileAndAFolderWithTheScriptFile)
{
    TempDir dir;
    RecordingInterface log;
    const auto files = Export(movie({do_action("stop"), show_frame()}), 0, dir.Path(), log);
    EXPECT_EQ(files, (std::vector<std::string>{"Scripts/Frame 0.as", "Scripts/Frame 0/Action tag #0.as"}));
    EXPECT_EQ(ReadScript(dir / "Scripts/Frame 0.as"), "//Frame 0\n//  Action tag #0\n\nstop();\n\n");
    EXPECT_EQ(ReadScript(dir / "Scripts/Frame 0/Action tag #0.as"), "//Action tag #0\n\nstop();\n\n");
    EXPECT_EQ(log.messages,
              (std::vector<std::string>{"Extracting Scripts/Frame 0...", "Extracting Scripts/Frame 0/Action tag #0..."}));
    EXPECT_TRUE(log.warnings.empty());
    ASSERT_FALSE(log.percents.empty());
    EXPECT_EQ(log.percents.back(), 100);
}

TEST(ScriptExport, ASpriteFileIndentsItsNodesByDepth)
{
    TempDir dir;
    RecordingInterface log;
    const Bytes bytes = movie({define_sprite(5, {do_action("play"), show_frame()}), do_init(5, "stop"), show_frame()});
    Export(bytes, 0, dir.Path(), log);
    EXPECT_EQ(ReadScript(dir / "Scripts/Sprite 5.as"), "//Sprite 5\n"
                                                         "//  InitClip\n\n#initclip 0\nstop();\n#endinitclip\n"
                                                         "//  Frame 0\n"
                                                         "//    Action tag #0\n\nplay();\n\n");
    EXPECT_EQ(ReadScript(dir / "Scripts/Sprite 5/Frame 0.as"), "//Frame 0\n//  Action tag #0\n\nplay();\n\n");
    EXPECT_EQ(FilesBelow(dir.Path()),
              (std::vector<std::string>{"Scripts/Sprite 5.as", "Scripts/Sprite 5/Frame 0.as",
                                        "Scripts/Sprite 5/Frame 0/Action tag #0.as", "Scripts/Sprite 5/InitClip.as"}));
}

TEST(ScriptExport, ListingFormatsHoldTheirLinesOnly)
{
    const Bytes bytes = movie({do_action(R"(constantPool "a"; push c:0; trace)"), show_frame()});
    struct Case {
        int format;
        const char* text;
    };
    const Case cases[] = {
        {1, "//Action tag #0\n\n        constantPool 0:\"a\"\n        push \"a\"(0)\n        trace \n\n"},
        {2, "//Action tag #0\n\n88 04 00 01 00 61 00\n96 02 00 08 00\n26\n\n"},
        {3, "//Action tag #0\n\n        constantPool 0:\"a\"\n        88 04 00 01 00 61 00\n"
            "        push \"a\"(0)\n        96 02 00 08 00\n        trace \n        26\n\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        RecordingInterface log;
        EXPECT_EQ(Export(bytes, c.format, dir.Path(), log),
                  (std::vector<std::string>{"Scripts/Frame 0.txt", "Scripts/Frame 0/Action tag #0.txt"}));
        EXPECT_EQ(ReadScript(dir / "Scripts/Frame 0/Action tag #0.txt"), c.text) << c.format;
    }
}

TEST(ScriptExport, AMovieWithoutScriptsMakesNoFolder)
{
    TempDir dir;
    RecordingInterface log;
    EXPECT_TRUE(Export(movie({shape3(1), show_frame()}), 0, dir.Path(), log).empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(ScriptExport, NamesAreSafeAndRepeatedSiblingsAreNumbered)
{
    TempDir dir;
    RecordingInterface log;
    const Bytes bytes = movie({
        define_sprite(3, {show_frame()}),
        place_clip(1, 3, {{kLoad, "stop"}, {kLoad, "play"}, {kKeyPress, "stop", '/'}, {kPress | kKeyPress, "play", '.'}}),
        show_frame(),
    });
    const auto files = Export(bytes, 0, dir.Path(), log);
    const std::string folder = "Scripts/Frame 0/ClipEvent for Sprite 3 at Layer 1/";
    EXPECT_EQ(files, (std::vector<std::string>{"Scripts/Frame 0.as", "Scripts/Frame 0/ClipEvent for Sprite 3 at Layer 1.as",
                                               folder + "On keyPress \".\", press.as", folder + "On keyPress \"_\".as",
                                               folder + "On load (2).as", folder + "On load.as"}));
    // The printouts keep the real names.
    EXPECT_EQ(ReadScript(dir / (folder + "On keyPress \"_\".as")),
              "//On keyPress \"/\"\n\non(keyPress \"/\")\n{\n    stop();\n}\n\n");
    EXPECT_EQ(ReadScript(dir / (folder + "On load (2).as")), "//On load\n\nonClipEvent(load)\n{\n    play();\n}\n\n");
}

TEST(ScriptExport, AFileThatCannotBeWrittenIsReportedAndTheOthersAreWritten)
{
    TempDir dir;
    RecordingInterface log;
    // A folder where the frame's file would go.
    std::filesystem::create_directories(dir / "Scripts" / "Frame 0.as");
    const auto files = Export(movie({do_action("stop"), show_frame()}), 0, dir.Path(), log);
    EXPECT_EQ(files, (std::vector<std::string>{"Scripts/Frame 0/Action tag #0.as"}));
    EXPECT_EQ(log.warnings, (std::vector<std::string>{"Scripts/Frame 0 was not written.",
                                                      "1 of 1 resources were not written."}));
}
