/*
 * Tests the string helpers. UTF-8 decoding is compared with Python's decoder run as a separate
 * process, and ASCII conversion with Python's canonical decompositions, both after RequireTool
 * checks for python3. The encoders, movie-text decoding by version, number formatting and
 * positional substring matching are checked against fixed expectations.
 */
#include "LowCoreBase/base/Str.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using testing_support::RunCommand;
using testing_support::SystemPython;

namespace {

// Hex form of raw bytes for failure messages, so invalid sequences print readably.
std::string Hex(const std::string& bytes)
{
    return testing_support::HexBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Python's own decoder, with ill-formed input replaced, gives the code points the
// same bytes must decode to.
std::wstring PythonDecode(const std::string& bytes)
{
    // The bytes go in on standard input and the code points come back as decimal numbers separated
    // by spaces; 'replace' puts U+FFFD wherever the input is ill-formed.
    const auto r = RunCommand({SystemPython(), "-c",
        "import sys\n"
        "s = sys.stdin.buffer.read().decode('utf-8', 'replace')\n"
        "print(' '.join(str(ord(c)) for c in s))\n"}, bytes);
    EXPECT_EQ(r.status, 0) << r.err;
    std::wstring out;
    std::istringstream in(r.out);
    unsigned long cp;
    // Reads numbers until the stream runs out, so empty output, as for empty input, gives an empty
    // string.
    while (in >> cp)
        out += static_cast<wchar_t>(cp);
    return out;
}

} // namespace

TEST(Utf8, DecodesLikeAnIndependentDecoder)
{
    ASSERT_TRUE(testing_support::RequireTool(SystemPython(), "python3"));
    // The cases cover each way UTF-8 can be ill-formed, so the decoder must match Python in how
    // many U+FFFD each bad run yields, not only in the valid characters.
    const std::vector<std::string> cases = {
        "",
        "plain ascii",
        "\xC3\xA9t\xC3\xA9",                       // valid two-byte
        "\xE2\x82\xAC 100",                        // valid three-byte
        "\xF0\x9F\x98\x80 smile",                  // valid four-byte
        "\xC3\x28",                                // lead without continuation
        "\xC0\xAF",                                // overlong two-byte
        "\xE0\x80\xAF",                            // overlong three-byte
        "\xF0\x80\x80\xAF",                        // overlong four-byte
        "\xED\xA0\x80",                            // UTF-16 surrogate
        "\xED\xBF\xBF\xED\xA0\x80x",               // two surrogates
        "\xE2\x82",                                // truncated at the end
        "ab\xF0\x9F\x98",                          // truncated four-byte
        "\xF4\x90\x80\x80",                        // above U+10FFFF
        "\xF5\x80\x80\x80",                        // impossible lead
        "\xFF\xFE\xFD",                            // bytes never in UTF-8
        "\x80\xBF\x80",                            // lone continuations
        "\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41",    // the standard's maximal-subpart example
        std::string("a\0b", 3),                    // an embedded zero is a character
    };
    for (const auto& bytes : cases)
        EXPECT_EQ(Str::ConvertUtf8ToUnicode(bytes), PythonDecode(bytes)) << "bytes: " << Hex(bytes);
}

TEST(Utf8, ValidityMatchesDecoding)
{
    // A genuine U+FFFD is valid input, so validity cannot be judged by whether the decoded text
    // holds U+FFFD.
    EXPECT_TRUE(Str::IsValidUtf8("\xC3\xA9"));
    EXPECT_TRUE(Str::IsValidUtf8("\xEF\xBF\xBD"));   // a real U+FFFD
    EXPECT_FALSE(Str::IsValidUtf8("\xC3\x28"));
    EXPECT_FALSE(Str::IsValidUtf8("\xED\xA0\x80"));
}

TEST(Utf8, ToAsciiKeepsEveryCharacterAndStopsAtZero)
{
    EXPECT_EQ(Str::ConvertUtf8ToSystem("abc"), "abc");
    // Conversion ends at the first zero character, so b is lost.
    EXPECT_EQ(Str::ConvertUtf8ToSystem(std::string("a\0b", 3)), "a");
    // Accents are dropped, and Ł, which has no canonical decomposition, still becomes L.
    EXPECT_EQ(Str::ConvertUtf8ToSystem("Caf\xC3\xA9 \xC5\x81\xC3\xB3" "d\xC5\xBA"), "Cafe Lodz");
    // Each character with no ASCII form becomes one ?.
    EXPECT_EQ(Str::ConvertUtf8ToSystem("\xE6\x97\xA5\xE6\x9C\xAC"), "??");
    // The ill-formed lead C3 becomes one ?, and the ( after it is kept as a character.
    EXPECT_EQ(Str::ConvertUtf8ToSystem("x\xC3\x28y"), "x?(y");
}

TEST(Utf8, AccentsAreDroppedAsUnicodeDecomposesThem)
{
    ASSERT_TRUE(testing_support::RequireTool(SystemPython(), "python3"));
    // For every Latin-1 and Latin Extended-A letter with a canonical decomposition,
    // the ASCII form is the decomposition's base letter.
    const auto r = RunCommand({SystemPython(), "-c",
        "import unicodedata\n"
        "for cp in range(0xC0, 0x180):\n"
        "    d = unicodedata.normalize('NFD', chr(cp))\n"
        "    if len(d) > 1 and d[0].isascii():\n"
        "        print(cp, d[0])\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    size_t pos = 0, checked = 0;
    while (pos < r.out.size()) {
        const size_t eol = r.out.find('\n', pos);
        const std::string line = r.out.substr(pos, eol - pos);
        pos = eol + 1;
        // stoi reads the leading number and stops at the space, and the base letter is the line's
        // last character.
        const auto cp = static_cast<wchar_t>(std::stoi(line));
        const char base = line.back();
        EXPECT_EQ(Str::ConvertUtf8ToSystem(Str::ConvertUnicodeToUtf8(std::wstring(1, cp))), std::string(1, base))
            << "U+" << std::hex << static_cast<int>(cp);
        ++checked;
    }
    // Guards against the script printing nothing, which would let the loop pass without checking
    // anything.
    EXPECT_GT(checked, 100u);
}

TEST(Unicode, EncodesUtf8AndUtf16WithSurrogatePairs)
{
    EXPECT_EQ(Str::ConvertUnicodeToUtf8(L"\u00E9\u20AC\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(Str::ConvertUnicodeToSystem(L"\u00E9"), "\xC3\xA9");
    // U+1F600 needs the surrogate pair D83D DE00 in UTF-16.
    EXPECT_EQ(Str::ConvertUnicodeToUtf16(L"A\U0001F600"), (std::u16string{u'A', 0xD83D, 0xDE00}));
    // Not scalar values: a lone surrogate and a value above U+10FFFF.
    const std::wstring bad{static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)};
    EXPECT_EQ(Str::ConvertUnicodeToUtf16(bad), (std::u16string{0xFFFD, 0xFFFD}));
    EXPECT_EQ(Str::ConvertUnicodeToUtf8(bad), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(Str::ConvertUnicodeToUtf8(L""), "");
}

TEST(Unicode, Windows1252)
{
    // é and € take their Windows-1252 bytes E9 and 80, ™ becomes 99, and a character outside the
    // code page becomes ?.
    EXPECT_EQ(Str::ConvertUnicodeToWindows1252(L"a\u00E9\u20AC\u2122\u4E00"), "a\xE9\x80\x99?");
}

TEST(MovieText, DecodesByVersion)
{
    struct Case { std::string bytes; int version; std::string utf8; };
    // Valid UTF-8 is kept at every version. Otherwise, versions 5 and below in these cases read
    // the bytes as Windows-1252, while version 6 puts U+FFFD in place of each bad byte.
    const std::vector<Case> cases = {
        {"caf\xC3\xA9", 6, "caf\xC3\xA9"},     // valid UTF-8 stays, any version
        {"caf\xC3\xA9", 5, "caf\xC3\xA9"},
        {"caf\xE9", 5, "caf\xC3\xA9"},         // old movies: Windows-1252
        {"\x80" "5", 4, "\xE2\x82\xAC" "5"},
        {"caf\xE9", 6, "caf\xEF\xBF\xBD"},     // new movies: U+FFFD, never an empty text
        {"", 6, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Str::DecodeMovieText(c.bytes, c.version), c.utf8) << Hex(c.bytes) << " v" << c.version;
}

TEST(Numbers, IntToStrAndFormat)
{
    EXPECT_EQ(Str::IntToStr(-42), "-42");
    EXPECT_EQ(Str::IntToStr(0), "0");
    EXPECT_EQ(Str::IntToStr(1234567), "1234567");
    EXPECT_EQ(Str::Format("%s=%d", "x", 5), "x=5");
}

TEST(SubString, MatchesOnlyAtThePosition)
{
    const std::string text = "xxab";
    // The needle must sit exactly at the position: at 2, ab matches the end of the text; at 1 and
    // 3 it does not.
    EXPECT_TRUE(Str::IsSubString(std::string("ab"), text, 2));
    EXPECT_FALSE(Str::IsSubString(std::string("ab"), text, 3));
    EXPECT_FALSE(Str::IsSubString(std::string("ab"), text, 1));
    // An empty needle matches at position 1, the end of a one-character text, but not past it at
    // 2.
    EXPECT_TRUE(Str::IsSubString(std::string(""), std::string("x"), 1));
    EXPECT_FALSE(Str::IsSubString(std::string(""), std::string("x"), 2));
    // The largest unsigned position is out of range and gives false.
    EXPECT_FALSE(Str::IsSubString(std::string("a"), text, static_cast<unsigned long>(-1)));
}
