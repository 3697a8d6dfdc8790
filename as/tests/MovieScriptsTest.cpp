// Finding every script of a movie, and printing them with their handler heads with
// swftool decompile.
#include "LowCore/inspect/MovieScripts.h"
#include "testing/helpers/PcodeAssembler.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using testing_support::Bytes;

namespace {

// Assembles p-code text with the test assembler and keeps only the action bytes.
Bytes Script(const std::string& pcode)
{
    return testing_support::AssemblePcode(pcode).bytes;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Short tag records of a sprite's own list.
Bytes Tag(std::uint16_t code, const Bytes& body)
{
    // Short tag header: the code sits above the low 6 bits, which hold the length, so the body
    // must stay under 63 bytes. For example, code 12 with a 10-byte body gives 12 << 6 | 10 = 778
    // = 0x030A.
    const auto head = static_cast<std::uint16_t>(code << 6 | body.size());
    // The header is written low byte first, so 0x030A becomes 0A 03, followed by the body.
    return Join({{static_cast<std::uint8_t>(head), static_cast<std::uint8_t>(head >> 8)}, body});
}

// A version 6 movie with a script in every place a script can sit.
Bytes MovieWithScripts()
{
    // Sprite 5 with a frame count of 2. Its own tag list gives each frame a DoAction (12) and a
    // ShowFrame (1), and the two zero bytes at the end are the End tag.
    const Bytes sprite = Join({{5, 0, 2, 0}, Tag(12, Script(R"(push "s1"; trace)")), Tag(1, {}),
                               Tag(12, Script(R"(push "s2"; trace)")), Tag(1, {}), {0, 0}});
    // The init action names sprite 5 before its script, which gives the place "init-clip of sprite
    // 5".
    const Bytes init = Join({{5, 0}, Script(R"(push "init"; trace)")});
    // Button 6: its id, then the zero byte that ends its empty record list, then the action, which
    // prints as on (press).
    const Bytes button = Join({{6, 0, 0}, Script(R"(push "b"; trace)")});
    // Id, menu flag, offset to the conditions (past the closing byte of the button
    // records), that byte, then one condition: release, its script.
    const Bytes button2 = Join({{7, 0, 0, 3, 0, 0}, {0, 0, 0x08, 0x00}, Script(R"(push "b2"; trace)")});
    // Clip actions at depth 3: reserved, all events, one record (load) of 4-byte
    // events, its size and script, the closing events.
    const Bytes actions = Script(R"(push "load"; trace)");
    // One byte holds the size because the script is short. It fills the low byte of the four-byte
    // size field that follows the event flags.
    const auto size = static_cast<std::uint8_t>(actions.size());
    const Bytes place = Join({{0x80, 3, 0}, {0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, size, 0, 0, 0}, actions, {0, 0, 0, 0}});
    // Three ShowFrame tags split the movie into frames. The definitions and the button tags fall
    // in frame 2, and the PlaceObject2 (26) falls in frame 3, as the expected place names show.
    return testing_support::MakeMovie(6, {{12, Script(R"(push "f1"; trace)")},
                                          {1, {}},
                                          {12, Script(R"(push "f2"; trace)")},
                                          {39, sprite},
                                          {59, init},
                                          {7, button},
                                          {34, button2},
                                          {1, {}},
                                          {26, place},
                                          {1, {}}},
                                      3);
}

} // namespace

TEST(MovieScripts, FindsEveryScriptWithItsPlace)
{
    testing_support::ReadMovie movie(MovieWithScripts());
    ASSERT_TRUE(movie.ok) << movie.Reports();
    std::vector<std::string> places;
    // The expected list fixes the order of collection: main frames, sprite frames, init action,
    // buttons, then clip events.
    for (const MovieScript& script : CollectMovieScripts(*movie.swf))
        places.push_back(script.place);
    EXPECT_EQ(places, (std::vector<std::string>{"frame 1", "frame 2", "frame 1 of sprite 5", "frame 2 of sprite 5",
                                                 "init-clip of sprite 5", "button 6", "button 7, condition 1",
                                                 "clip event 1 of the object at depth 3 in frame 3"}));
}

TEST(MovieScripts, SwftoolPrintsEachScriptUnderItsPlaceWithItsHead)
{
    const std::filesystem::path tool = std::filesystem::path(QUENBY_BINARY_DIR) / "tools" / "swftool";
    // Checks the build first, so a missing tool fails with its path rather than as a run error.
    ASSERT_TRUE(std::filesystem::exists(tool)) << "build the swftool target: " << tool;
    testing_support::TempDir dir;
    testing_support::WriteBytes(dir / "scripts.swf", MovieWithScripts());
    const auto result = testing_support::RunCommand({tool.string(), "decompile", (dir / "scripts.swf").string()});
    EXPECT_EQ(result.status, 0) << result.err;
    // Each script is printed under a "// place" comment, with a blank line after it. Button and
    // clip scripts get their handler head and braces, and init actions get #initclip with the
    // sprite's depth argument.
    EXPECT_EQ(result.out, "// frame 1\ntrace(\"f1\");\n\n// frame 2\ntrace(\"f2\");\n\n"
                          "// frame 1 of sprite 5\ntrace(\"s1\");\n\n// frame 2 of sprite 5\ntrace(\"s2\");\n\n"
                          "// init-clip of sprite 5\n#initclip 0\ntrace(\"init\");\n#endinitclip\n\n"
                          "// button 6\non (press)\n{\n    trace(\"b\");\n}\n\n"
                          "// button 7, condition 1\non (release)\n{\n    trace(\"b2\");\n}\n\n\n"
                          "// clip event 1 of the object at depth 3 in frame 3\n"
                          "onClipEvent(load)\n{\n    trace(\"load\");\n}\n");
    EXPECT_EQ(result.err, "");
}

TEST(MovieScripts, SwftoolDecompilesSeveralMoviesInOneCall)
{
    const std::filesystem::path tool = std::filesystem::path(QUENBY_BINARY_DIR) / "tools" / "swftool";
    testing_support::TempDir dir;
    testing_support::WriteBytes(dir / "a.swf", MovieWithScripts());
    testing_support::WriteBytes(dir / "b.swf", testing_support::MakeScriptMovie(R"(push 1; trace)"));
    // A file of just the three signature bytes, too short to read as a movie.
    testing_support::WriteBytes(dir / "broken.swf", {'F', 'W', 'S'});
    const std::string a = (dir / "a.swf").string();
    const std::string b = (dir / "b.swf").string();
    const std::string broken = (dir / "broken.swf").string();
    // The single-file output of a is the expected body of its section in the combined run.
    const auto one = testing_support::RunCommand({tool.string(), "decompile", a});
    const auto result = testing_support::RunCommand({tool.string(), "decompile", a, broken, b});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "//// " + a + "\n" + one.out + "\n//// " + broken + "\n\n//// " + b +
                              "\n// frame 1\ntrace(1);\n");
    EXPECT_EQ(result.err, "swftool: " + broken + " is not a readable SWF movie: it is not a SWF movie\n");
}

