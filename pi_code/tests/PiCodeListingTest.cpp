// Listings of small scripts written with the test assembler, line by line.
#include "pi_code/listing/details/stream.h"
#include "pi_code/listing/pi_code.h"

#include "LowCoreBase/base/Str.h"
#include "testing/helpers/ItemBytes.h"
#include "testing/helpers/PcodeAssembler.h"

#include <gtest/gtest.h>

namespace {

using testing_support::AssembleActions;

// Assembles the p-code text into an action list that belongs to a fresh document of the given
// movie version. It then lists it with the flag bits and converts the wide listing to UTF-8, so it
// compares directly with the literal expectations.
std::string Listing(const std::string& pcode, int flags, int version = 8)
{
    // The version changes how operands print: the version-5 row reads non-UTF-8 strings as
    // Windows-1252, and the version-4 row prints property indexes as plain numbers.
    auto document = testing_support::MakeDocument(static_cast<std::uint8_t>(version));
    auto list = AssembleActions(pcode, document.get());
    return Str::ConvertUnicodeToUtf8(pi_code::get_pi_code(*list, flags));
}

// One table row. "what" names the case in failure output, "pcode" is the assembler input, "flags"
// are the listing flags, and "listing" is the exact expected UTF-8 text.
struct Case {
    const char* what;
    const char* pcode;
    int flags;
    const char* listing;
    // Defaults to 8 so most rows can leave it out; only the rows about older movies give it, as
    // their last field.
    int version = 8;
};

// A parameterised fixture with no state of its own; each row of kCases becomes one test instance.
class Listings : public ::testing::TestWithParam<Case> {};

TEST_P(Listings, PrintAsExpected)
{
    const Case& c = GetParam();
    // The row's description is streamed into the failure message, so a failing row is named rather
    // than known only by its index.
    EXPECT_EQ(Listing(c.pcode, c.flags, c.version), c.listing) << c.what;
}

// Every expected line starts with an 8-column field holding either spaces or a label such as "#3:"
// padded to 8. The label number is the target's action index counted from 0: in "push, jump, play,
// stop", stop is #3. Actions without operands keep a trailing space after the mnemonic. The
// expectations show the flag bits as 1 listing, 2 byte dump, 4 indentation and 8 pool indexes.
const Case kCases[] = {
    {"labels name branch targets; lines without one start with 8 spaces", "push \"a\"; jump L3; play; L3: stop", 1,
     "        push \"a\"\n"
     "        jump #3\n"
     "        play \n"
     "#3:     stop \n"},
    {"a branch to the end of the list labels its end on a line of its own",
     "if done; play; play; play; play; play; play; play; play; play; done:", 1,
     "        if true goto #10\n"
     "        play \n        play \n        play \n        play \n        play \n"
     "        play \n        play \n        play \n        play \n"
     "#10:    \n"},
    {"registers and booleans", "push r:3, false", 1, "        push @reg3 false\n"},
    {"pool strings, without and with their index", "constantPool \"x\", \"y\"; push c:1; push c16:0, c:7", 1,
     "        constantPool 0:\"x\" 1:\"y\"\n"
     "        push \"y\"\n"
     "        push \"x\" \n"},
    {"pool strings with their index", "constantPool \"x\", \"y\"; push c:1", 9,
     "        constantPool 0:\"x\" 1:\"y\"\n"
     "        push \"y\"(1)\n"},
    {"a pool index before any pool prints nothing", "push c:0, 1", 9, "        push  1\n"},
    {"numbers: integers signed, doubles and floats in their shortest exact form",
     "push -7, 2147483647, 0.1, 1e300, -0.0, NaN, -Infinity, 1.5f, 0.1f", 1,
     "        push -7 2147483647 0.1 1e+300 -0 NaN -Infinity 1.5 0.10000000149011612\n"},
    {"strings keep the listing one line per action", "push \"say \\\"hi\\\"\\nC:\\\\dir\\ttab\\x01\"", 1,
     "        push \"say \\\"hi\\\"\\nC:\\\\dir\\ttab\\x01\"\n"},
    {"strings of version-5 movies that are not UTF-8 are Windows-1252", "push \"caf\\xE9 \\x80\"", 1,
     "        push \"caf\xC3\xA9 \xE2\x82\xAC\"\n", 5},
    {"property indexes of old movies print as numbers, 16384 included", "push f:3, f:16384, f:21", 1,
     "        push 3 16384 21\n", 4},
    {"defineFunction2: two spaces before the name and before the register count",
     "defineFunction2 f(r1:a, b) regs=3 { push 1; pop; push 2; pop; push 3; pop; push 4; pop }; stop", 1,
     "        defineFunction2  f(@reg1, b)  registers:3 ends at #9\n"
     "        push 1\n        pop \n        push 2\n        pop \n"
     "        push 3\n        pop \n        push 4\n        pop \n"
     "#9:     stop \n"},
    {"defineFunction, anonymous and named", "defineFunction (a, b) { }; defineFunction g() { push 1 }", 1,
     "        defineFunction (a, b)  ends at #1\n"
     "#1:     defineFunction  g()  ends at #3\n"
     "        push 1\n"
     "#3:     \n"},
    {"try with catch and finally, its body indented up to its end",
     "try \"e\" { push 1; pop; push 2; pop } catch { push 3; pop; play } finally { stop; play }; stop", 5,
     "        try  catch at #5  finally at #8  ends at #10\n"
     "          push 1\n          pop \n          push 2\n          pop \n"
     "#5:       push 3\n          pop \n          play \n"
     "#8:       stop \n          play \n"
     "#10:    stop \n"},
    {"getUrl2 flag words; the reserved method 3 shows as its number",
     "getURL2 get; getURL2 loadVariables; getURL2 post loadTarget; getURL2 flags=3", 1,
     "        getUrl2  method:GET target:window loadVars:false\n"
     "        getUrl2  target:window loadVars:true\n"
     "        getUrl2  method:POST target:sprite loadVars:false\n"
     "        getUrl2  method:3 target:window loadVars:false\n"},
    {"waitForFrame labels where execution goes on", "play; play; play; play; waitForFrame 2, 3; play; play; play; stop",
     1,
     "        play \n        play \n        play \n        play \n"
     "        waitForFrame 2  else goto #8\n"
     "        play \n        play \n        play \n"
     "#8:     stop \n"},
    {"operands of the remaining actions",
     "gotoFrame 12; getURL \"http://x/\", \"_blank\"; storeRegister 2; setTarget \"/a\"; gotoLabel \"go\";"
     "waitForFrame2 1; play; gotoFrame2 play bias=3; gotoFrame2; with { stop }",
     1,
     "        gotoFrame 12\n"
     "        getUrl \"http://x/\" target:\"_blank\"\n"
     "        storeReg @reg2\n"
     "        setTarget  \"/a\"\n"
     "        gotoLabel  \"go\"\n"
     "        waitForFrame2  else goto #7\n"
     "        play \n"
     "#7:     gotoFrame2  play:true sceneBias:3\n"
     "        gotoFrame2  play:false\n"
     "        with  ends at #11\n"
     "        stop \n"
     "#11:    \n"},
    {"mnemonics of plain actions, the table's own spellings included",
     "subtract; castOp; implementsOp; previousFrame; call; mbAsciiToChar", 1,
     "        substact \n        cast \n        implements \n        prevFrame \n        call \n"
     "        mbAsciiToChar \n"},
    {"an unknown code prints an empty mnemonic; its dump shows its bytes", "action 0xC0 01 02", 3,
     "         \n        C0 02 00 01 02\n"},
    {"dump lines: code, length and payload", "jump +2; stop; push \"ab\"", 2,
     "99 02 00 02 00\n07\n96 04 00 00 61 62 00\n"},
    {"a record kept as it came dumps the bytes it was read from", "action 0x96 00 61 00 FF", 2,
     "96 04 00 00 61 00 FF\n"},
    {"listing with dump and indentation: the dump lines up under its line", "defineFunction f() { push 1 }; stop", 15,
     "        defineFunction  f()  ends at #2\n"
     "        9B 06 00 66 00 00 00 08 00\n"
     "          push 1\n"
     "          96 05 00 07 01 00 00 00\n"
     "#2:     stop \n"
     "        07\n"},
    {"every block ending at one action closes there",
     "defineFunction a() { with { defineFunction b() { push 1 } } }; stop; play", 5,
     "        defineFunction  a()  ends at #4\n"
     "          with  ends at #4\n"
     "            defineFunction  b()  ends at #4\n"
     "              push 1\n"
     "#4:     stop \n"
     "        play \n"},
    {"ends and targets inside a record or outside the list show their distance in bytes, without a label",
     "jump +1; push 1; if -30; defineFunction f() size=2; with size=100; try \"e\" try=3 catch=1 finally=1; stop", 5,
     "        jump +1 byte\n"
     "        push 1\n"
     "        if true goto -30 bytes\n"
     "        defineFunction  f()  ends at +2 bytes\n"
     "        with  ends at +100 bytes\n"
     "        try  catch at +3 bytes  finally at +4 bytes  ends at +5 bytes\n"
     "        stop \n"},
    {"a block whose end lies inside another's closes with it",
     "defineFunction a() -> A; with B; push 1; A: push 2; B: stop; play", 5,
     "        defineFunction  a()  ends at #3\n"
     "          with  ends at #4\n"
     "            push 1\n"
     "#3:         push 2\n"
     "#4:     stop \n"
     "        play \n"},
};

// ValuesIn turns each row of kCases into its own PrintAsExpected test.
INSTANTIATE_TEST_SUITE_P(PiCode, Listings, ::testing::ValuesIn(kCases));

TEST(PiCode, LabelsFillTheirColumnAndLongerOnesAreWrittenWhole)
{
    using pi_code::details::manip::label;
    // A short label is padded with spaces to the 8-column field.
    EXPECT_EQ(label(3), L"#3:     ");
    EXPECT_EQ(label(12345), L"#12345: ");
    // "#123456:" fills exactly 8 columns with no room for a space; longer labels overflow the
    // column instead of being cut.
    EXPECT_EQ(label(123456), L"#123456:");
    EXPECT_EQ(label(1234567), L"#1234567:");
    // The largest unsigned 32-bit value still prints in full.
    EXPECT_EQ(label(4294967295u), L"#4294967295:");
}

TEST(PiCode, APushOfThreeHundredBytesShowsItsLengthLowByteFirst)
{
    // 298 characters plus the push's type byte and the closing NUL give a 300-byte payload,
    // 0x012C, so the length dumps as "2C 01".
    const std::string text(298, 'x');
    const std::string listing = Listing("push \"" + text + "\"", 2);
    EXPECT_EQ(listing.substr(0, 12), "96 2C 01 00 ");
    // Each of the 303 bytes (code, two length bytes and 300 payload bytes) takes two hex digits
    // and a space, the last ending in a newline instead. That gives 303 × 3 = 909 characters,
    // written here as 8 + 3 * 300 + 1.
    EXPECT_EQ(listing.size(), 8 + 3 * 300 + 1);
}

TEST(PiCode, WithoutIndentationFlagBlocksStayFlat)
{
    // With flag 1 alone, the function body stays at 8 columns, but the end label still appears.
    const std::string listing = Listing("defineFunction f() { push 1 }; stop", 1);
    EXPECT_EQ(listing, "        defineFunction  f()  ends at #2\n        push 1\n#2:     stop \n");
}

TEST(PiCode, AnEmptyListGivesNoText)
{
    // Empty assembly gives an empty list, and even with every flag, dump included, that yields no
    // text, not even a newline.
    EXPECT_EQ(Listing("", 15), "");
}

TEST(PiCode, BlocksNestedPastTheLastLevelKeepEveryLineAtThatLevel)
{
    // All of these nested with blocks end at label E, the stop after "push 1", so they all close
    // at the same action.
    constexpr int kBlocks = 200;
    std::string pcode;
    for (int i = 0; i < kBlocks; ++i)
        pcode += "with E; ";
    const std::string listing = Listing(pcode + "push 1; E: stop", 5);
    // Each level indents 2 more columns past the 8-column label field, up to max_level levels.
    const std::string deepest = std::string(8 + 2 * pi_code::details::stream::max_level, ' ');
    std::string expected;
    for (int i = 0; i < kBlocks; ++i)
        expected += std::string(8 + 2 * std::min(i, pi_code::details::stream::max_level), ' ') +
                    "with  ends at #" + std::to_string(kBlocks + 1) + "\n";
    // The 200 withs are actions 0 to 199 and push is 200, so stop is #201. Its label "#201:" is
    // padded to 8 columns by three spaces, and since stop closes every block it is back at level
    // 0.
    expected += deepest + "push 1\n#" + std::to_string(kBlocks + 1) + ":   stop \n";
    EXPECT_EQ(listing, expected);
}

} // namespace
