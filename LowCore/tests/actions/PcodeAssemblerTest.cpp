/*
 * Checks the text assembler used to build action bytes for other tests: each form against bytes
 * worked out by hand, the offsets and record indexes its labels give, the line that its errors
 * name, and, through an independent lister, that the bytes decode as the actions written. The last
 * check writes each script as a movie in a temporary directory and compares the lister's parsed
 * lines.
 */
#include "LowCore/tests/support/ActionListingSupport.h"
#include "testing/helpers/PcodeAssembler.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::AssemblePcode;
using testing_support::PcodeError;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Reads two-digit hex pairs and skips spaces, so a pair must not be split by a space.
Bytes FromHex(const std::string& hex)
{
    Bytes b;
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        b.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return b;
}

// Scripts and the bytes they assemble to, worked out by hand from the record layouts.
struct AssemblyCase {
    const char* text;
    const char* hex;
};

// Unless told otherwise the assembler closes each script with an End, the final 00 of most rows;
// branch distances count from the end of the branching record, so in if L; play; L: stop the
// offset 1 skips the one-byte play, and L: play; jump L gives FA FF, -6, since the jump ends six
// bytes after L.
const AssemblyCase kCases[] = {
    {"push \"x\"", "96 03 00 00 78 00 00"},
    {"push 1, -2", "96 0A 00 07 01 00 00 00 07 FE FF FF FF 00"},
    {"push 1.5f, 2.5", "96 0E 00 01 00 00 C0 3F 06 00 00 04 40 00 00 00 00 00"},
    {"push null, undefined, true, false, b:7, r:3, c:1, c:300, c8:2, c16:2",
     "96 14 00 02 03 05 01 05 00 05 07 04 03 08 01 09 2C 01 08 02 09 02 00 00"},
    {"push NaN, -Infinity", "96 12 00 06 00 00 F8 7F 00 00 00 00 06 00 00 F0 FF 00 00 00 00 00"},
    {"push d:3, i:0x10, f:13", "96 13 00 06 00 00 08 40 00 00 00 00 07 10 00 00 00 01 00 00 50 41 00"},
    {"constantPool \"a\", \"bc\"", "88 07 00 02 00 61 00 62 63 00 00"},
    {"if L; play; L: stop", "9D 02 00 01 00 06 07 00"},
    {"L: play; jump L", "06 99 02 00 FA FF 00"},
    {"jump -5\nif +3", "99 02 00 FB FF 9D 02 00 03 00 00"},
    {"defineFunction f(a) { push 1; return }",
     "9B 08 00 66 00 01 00 61 00 09 00 96 05 00 07 01 00 00 00 3E 00"},
    {"defineFunction (\"a b\") -> E\nplay\nE:", "9B 09 00 00 01 00 61 20 62 00 01 00 06 00"},
    {"defineFunction2 g(r1:x, y) regs=3 preloadThis suppressSuper preloadGlobal { return }",
     "8E 0F 00 67 00 02 00 03 21 01 01 78 00 00 79 00 01 00 3E 00"},
    {"try \"e\" { play } catch { stop } finally { nextFrame }",
     "8F 09 00 03 01 00 01 00 01 00 65 00 06 07 04 00"},
    {"try r:2 {\n  play\n}\ncatch {\n  stop\n}", "8F 08 00 05 01 00 01 00 00 00 02 06 07 00"},
    {"try e try=A finally=B\nplay\nA: stop\nB:", "8F 09 00 02 01 00 00 00 01 00 65 00 06 07 00"},
    {"with { play }", "94 02 00 01 00 06 00"},
    {"with W; play; W: stop", "94 02 00 01 00 06 07 00"},
    {"waitForFrame 3, L; play; stop; L: end", "8A 03 00 03 00 02 06 07 00 00"},
    {"waitForFrame2 1", "8D 01 00 01 00"},
    {"gotoFrame2 play bias=5", "9F 03 00 03 05 00 00"},
    {"gotoFrame2 reserved=1", "9F 01 00 04 00"},
    {"getURL2 post loadVariables", "9A 01 00 82 00"},
    {"getURL \"u\", \"\"", "83 03 00 75 00 00 00"},
    {"gotoFrame 5; storeRegister 1", "81 02 00 05 00 87 01 00 01 00"},
    {"setTarget \"t\"; gotoLabel \"l\"", "8B 02 00 74 00 8C 02 00 6C 00 00"},
    {"call; CALL", "9E 00 00 9E 00 00 00"},
    {"action 0xC0 01 0203; action 0x70", "C0 03 00 01 02 03 70 00"},
    {"bytes 96 07 00 \"ok\" 00 // raw\n", "96 07 00 6F 6B 00 00"},
    {"push \"a\\\"\\n\\x41\"", "96 06 00 00 61 22 0A 41 00 00"},
};

TEST(PcodeAssembler, AssemblesEveryFormToItsBytes)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(testing_support::HexBytes(AssemblePcode(c.text).bytes), testing_support::HexBytes(FromHex(c.hex)));
    }
}

TEST(PcodeAssembler, LabelsGiveOffsetsAndRecordIndexes)
{
    // push "x" takes six bytes and trace one, so middle is at 6 and, past the five-byte jump, fin
    // at 12; fin's index 3 counts the three records before it.
    const auto script = AssemblePcode("start: push \"x\"\nmiddle: trace\njump start\nfin:");
    EXPECT_EQ(script.labelOffsets.at("start"), 0u);
    EXPECT_EQ(script.labelOffsets.at("middle"), 6u);
    EXPECT_EQ(script.labelOffsets.at("fin"), 12u);
    EXPECT_EQ(script.labelIndexes.at("start"), 0);
    EXPECT_EQ(script.labelIndexes.at("middle"), 1);
    EXPECT_EQ(script.labelIndexes.at("fin"), 3);
    // A false second argument leaves off the closing End.
    EXPECT_EQ(AssemblePcode("play", false).bytes, (Bytes{0x06}));
}

TEST(PcodeAssembler, MistakesNameTheirLine)
{
    struct Case {
        std::string text;
        int line;
    };
    const Case cases[] = {
        {"play\njump nowhere", 2},
        {"L: play\nL: stop", 2},
        {"play\n\nfrobnicate", 3},
        {"push \"x", 1},
        {"push 1 2", 1},
        {"if L\nbytes " + std::string(80000, '0') + "\nL: stop", 1},
        {"try { play", 1},
        {"}", 1},
        {"W: play\nwaitForFrame2 W", 2},
        {"storeRegister 256", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        try {
            AssemblePcode(c.text);
            // Reaching here means no PcodeError was thrown for bad input.
            ADD_FAILURE() << "assembled without complaint";
        } catch (const PcodeError& e) {
            EXPECT_EQ(e.Line(), c.line) << e.what();
        }
    }
}

// The independent decoder reads the assembler's bytes as the actions that were asked
// for: operands, distances and block sizes included.
TEST(PcodeAssembler, AgreesWithYaswfp)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {R"(constantPool "x", "y"
            push c:0, 1, "s", 2.5, null, true, r:1
            getVariable
            if L1
            push "a"
            trace
            L1: defineFunction f(a, b) { push r:1; return }
            defineFunction2 g(r1:x) regs=2 suppressThis { return }
            getURL "u", "t")",
         {"88 2 78 79", "96 8 0", "96 7 1", "96 0 73", "96 6 0000000000000440", "96 2 -", "96 5 1", "96 4 1", "1C",
          "9D 7", "96 0 61", "26", "9B 66 2 61 62 6", "96 4 1", "3E", "8E 67 1 2 000000100 0 1:78 1", "3E",
          "83 75 74"}},
        {R"(jump L
            with { play }
            L: try "e" { stop } finally { nextFrame }
            gotoFrame 3; storeRegister 2; waitForFrame2 0; gotoFrame2 play; getURL2 get)",
         {"99 raw 0600", "94 raw 0100", "06", "8F raw 020100000001006500", "07", "04", "81 raw 0300", "87 raw 02",
          "8D raw 00", "9F raw 01", "9A raw 01"}},
    };
    // Each script gets its own movie file so the lister can be run once over all of them.
    testing_support::TempDir dir;
    std::vector<std::string> movies;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto path = dir / ("script" + std::to_string(i) + ".swf");
        testing_support::WriteBytes(path, testing_support::MakeScriptMovie(cases[i].text));
        movies.push_back(path.string());
    }
    const auto listing = action_listing::ParseListing(action_listing::RunYaswfpListing(movies));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        const auto movie = listing.find(movies[i]);
        ASSERT_NE(movie, listing.end());
        // Each movie is expected to hold its whole script in one DoAction unit listed under the
        // key 0.
        const auto unit = movie->second.find("0");
        ASSERT_NE(unit, movie->second.end());
        EXPECT_EQ(unit->second.tag, "DoAction");
        // The expected lines are in the lister's own format, one per action, with function bodies
        // listed as actions of their own after the definition.
        EXPECT_EQ(unit->second.lines, cases[i].lines);
    }
}

} // namespace
