#include "vexa/tests/ExtractSupport.h"
#include "vexa/tests/MovieBuilder.h"
#include "vexa/tests/TextJudge.h"

#include "vexa/extractor/details/text/converters.h"
#include "vexa/extractor/details/text/html_text.h"
#include "vexa/tree/swf.h"
#include "vexa/tree/text.h"

#include <gtest/gtest.h>

using namespace movie_builder;
using testing_support::TempDir;
using vexa::tree::resource_kind;
namespace text = vexa::extractor::details::text;

namespace {

// Two fonts on two lines, the second line coloured; its glyphs and its font's name
// hold characters each format must escape.
Bytes TwoLineMovie()
{
    return movie({
        font2(1, "Arial", {'A', 'B'}, false, true),
        font2(2, "Odd;{x}\"", {'C', '<', '&', '}', 0xE9}, true),
        define_text(4, {{1, 240, 240, -1, {0, 1}}, {2, 480, 520, 0x0A0BFF, {0, 1, 2, 3, 4}}, {-1, 480, -1, -1, {9}}}),
        edit_text(9, "a<b & c\r\nline 2 \xEF\xBC\x81", false, 1, 400, 0x102030),
        edit_text(10, "<P ALIGN=\"LEFT\"><FONT FACE=\"Arial\" SIZE=\"12\" COLOR=\"#FF0000\">Hi &amp; <SCRIPT>x</SCRIPT>"
                      "<B onclick=\"y\">bold</P><br>tail & more",
                  true),
        edit_text(11, ""),
        show_frame(),
    });
}

} // namespace

TEST(TextExport, StaticTextInEachFormat)
{
    auto tree = tree_of(TwoLineMovie());
    ASSERT_TRUE(tree);
    auto& t = static_cast<vexa::tree::static_text&>(*tree->get_texts().find(4));
    // The first line sits at 240: the text starts with it, not with a line end. The
    // last run shares the second line and names a glyph its font does not have; in
    // HTML it follows that line's text with no break, which a browser would show as
    // a space.
    EXPECT_EQ(text::to_txt().convert(t), L"AB\nC<&}\u00E9?\n");
    EXPECT_EQ(text::to_html().convert(t),
              L"<font name=\"Arial\"><i><font size=12>AB</font></i></font>"
              L"<font name=\"Odd;{x}&quot;\"><b><font size=24><font color=#0a0bff><br>\n"
              L"C&lt;&amp;}\u00E9</font></font></b></font>?\n");
    EXPECT_EQ(text::to_rtf().convert(t),
              "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Odd\\'3b\\{x\\}\";}}"
              "{\\colortbl;\\red10\\green11\\blue255;}\\sectd\\pard\\plain "
              "\\f0\\fs24 AB\n\\f1\\fs48\\cf1\\par C<&\\}\\u233\\'3f\n?\n\\par}");
}

TEST(TextExport, DynamicTextInEachFormat)
{
    auto tree = tree_of(TwoLineMovie());
    ASSERT_TRUE(tree);
    auto& plain = static_cast<vexa::tree::dynamic_text&>(*tree->get_texts().find(9));
    auto& html = static_cast<vexa::tree::dynamic_text&>(*tree->get_texts().find(10));
    auto& empty = static_cast<vexa::tree::dynamic_text&>(*tree->get_texts().find(11));

    EXPECT_EQ(text::to_txt().convert(plain), L"a<b & c\nline 2 \uFF01\n");
    EXPECT_EQ(text::to_html().convert(plain),
              L"<html>\n<head><title>Dynamic text 9</title></head>\n<body>\n"
              L"<font name=\"Arial\"><i><font size=20><font color=#102030>a&lt;b &amp; c<br>\nline 2 \uFF01"
              L"</font></font></i></font>\n</body>\n</html>\n");
    EXPECT_EQ(text::to_rtf().convert(plain),
              "{\\rtf1\\ansi\\deff0{\\fonttbl}{\\colortbl;}\\sectd\\pard\\plain a<b & c\\par line 2 \\u-255\\'3f\\par}");

    // Field HTML keeps the tags the player knows, drops the others and closes what
    // it leaves open; plain text and RTF show what the player shows.
    EXPECT_EQ(text::to_html().convert(html),
              L"<html>\n<head><title>Dynamic text 10</title></head>\n<body>\n"
              L"<p align=\"LEFT\"><font face=\"Arial\" size=\"12\" color=\"#FF0000\">Hi &amp; x<b>bold</b></font></p>"
              L"<br>tail &amp; more\n</body>\n</html>\n");
    EXPECT_EQ(text::to_txt().convert(html), L"Hi & xbold\n\ntail & more\n");

    // An empty field writes a line end alone.
    TempDir dir;
    RecordingInterface log;
    ASSERT_TRUE(Extract(movie({edit_text(11, ""), show_frame()}), Codes({{resource_kind::texts, 2}}), dir.Path(), log));
    EXPECT_EQ(testing_support::ReadBytes(dir / "Texts/Dynamic text 11.txt"), (Bytes{0xFF, 0xFE, '\n', 0}));
    EXPECT_EQ(text::to_txt().convert(empty), L"\n");
}

// A text file ends its lines with LF, as text files here do, whatever a field ends
// them with: CR as the authoring tool writes, CR LF as scripts may.
TEST(TextExport, PlainTextEndsLinesWithLineFeeds)
{
    struct Case {
        const char* field;
        bool html;
        std::wstring txt;
    };
    const Case cases[] = {
        {"Line1\rLine2", false, L"Line1\nLine2\n"},
        {"a\r\nb\nc", false, L"a\nb\nc\n"},
        {"\r\rend\r", false, L"\n\nend\n\n"},
        {"a\n\rb", false, L"a\n\nb\n"},
        {"<p>one\rtwo</p><p>three</p>", true, L"one\ntwo\nthree\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TempDir dir;
        RecordingInterface log;
        ASSERT_TRUE(Extract(movie({edit_text(3, c.field, c.html), show_frame()}), Codes({{resource_kind::texts, 2}}),
                            dir.Path(), log));
        Bytes expected = {0xFF, 0xFE};
        for (wchar_t ch : c.txt) {
            expected.push_back(static_cast<std::uint8_t>(ch & 0xFF));
            expected.push_back(static_cast<std::uint8_t>(ch >> 8));
        }
        EXPECT_EQ(testing_support::ReadBytes(dir / "Texts/Dynamic text 3.txt"), expected);
    }
}

TEST(TextExport, RtfEscapes)
{
    EXPECT_EQ(text::escape_rtf(L"a\\b{c}\td"), "a\\\\b\\{c\\}\\tab d");
    EXPECT_EQ(text::escape_rtf(L"\u00E9\uFF01"), "\\u233\\'3f\\u-255\\'3f");
    // A character past 16 bits goes as its two UTF-16 halves.
    EXPECT_EQ(text::escape_rtf(L"\U0001F600"), "\\u-10179\\'3f\\u-8704\\'3f");
    EXPECT_EQ(text::escape_rtf(L"1\r\n2\r3\n4"), "1\\par 2\\par 3\\par 4");
}

TEST(TextExport, FieldHtmlIsBalancedWhateverItHolds)
{
    struct Case {
        std::wstring in;
        std::wstring out;
    };
    const Case cases[] = {
        {L"<b><i>x</b>y</i>", L"<b><i>x</i></b>y"},
        {L"</font>stray", L"stray"},
        {L"<p>open", L"<p>open</p>"},
        {L"a < b && c > d", L"a &lt; b &amp;&amp; c &gt; d"},
        {L"<!-- gone -->kept&#169;&unknown;", L"kept&#169;&unknown;"},
        {L"<a href='x\"y' onmouseover=bad>l</a>", L"<a href=\"x&quot;y\">l</a>"},
        {L"<img src=pic.jpg>", L"<img src=\"pic.jpg\">"},
        {L"<font", L"&lt;font"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::filter_html(c.in), c.out);
    EXPECT_EQ(text::html_to_plain(L"<p>a&lt;b&#x41;&nbsp;</p><p>c</p>"), L"a<bA\u00A0\nc");
}

TEST(TextExport, IndependentReadersGetTheSameText)
{
    TempDir dir;
    const Bytes bytes = TwoLineMovie();
    for (const auto& [code, name] : {std::pair{2, "txt"}, std::pair{3, "html"}, std::pair{4, "rtf"}}) {
        RecordingInterface log;
        ASSERT_TRUE(Extract(bytes, Codes({{resource_kind::texts, code}}), dir / name, log));
        EXPECT_TRUE(log.warnings.empty());
    }
    const auto texts = JudgeTexts(dir / "txt/Texts");
    const auto pages = JudgeTexts(dir / "html/Texts");
    const auto rtf = JudgeTexts(dir / "rtf/Texts");
    ASSERT_EQ(texts.size(), 4u);
    for (const auto& [stem, shown] : texts) {
        SCOPED_TRACE(stem);
        EXPECT_EQ(WithoutSpaces(pages.at(stem)), WithoutSpaces(shown));
        EXPECT_EQ(WithoutSpaces(rtf.at(stem)), WithoutSpaces(shown));
    }
}
