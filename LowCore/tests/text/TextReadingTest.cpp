#include "LowCore/tests/support/VectorTestSupport.h"
#include "LowCore/text/FontInfo.h"
#include "LowCore/text/TextReading.h"
#include "LowCore/text/Texts.h"

#include <gtest/gtest.h>

using namespace vector_test;

// Font codes read as characters without the C library's locale: the Windows code page
// for ANSI codes, Unicode for wide ones, Japanese codes left as they are.
TEST(TextReading, FontCodesReadInTheirEncoding)
{
    const struct {
        std::uint16_t code;
        Model::FontEncoding encoding;
        char32_t character;
    } cases[] = {
        {0x41, Model::FontEncoding::Ansi, U'A'},
        {0x93, Model::FontEncoding::Ansi, U'\u201C'},
        {0x80, Model::FontEncoding::Ansi, U'\u20AC'},
        {0x81, Model::FontEncoding::Ansi, 0x81},
        {0xE9, Model::FontEncoding::Ansi, U'\u00E9'},
        {0x93, Model::FontEncoding::Wide, 0x93},
        {0x0416, Model::FontEncoding::Wide, U'\u0416'},
        {0x93, Model::FontEncoding::ShiftJis, 0x93},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Model::FontCodeToChar(c.code, c.encoding), c.character) << c.code;
}

TEST(TextReading, CodeTablesGiveOneCodePerGlyph)
{
    const Bytes codes = {0x2D, 0x00, 0x16, 0x04, 0x41};
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide);
        Bytes body = {0x01, 0x00, 0x01, 'F', static_cast<std::uint8_t>(wide ? 0x01 : 0x00)};
        body.insert(body.end(), codes.begin(), codes.end());
        Doc doc;
        CDefineFontInfoTag info(doc.Parent(), kAnyStyle);
        ASSERT_TRUE(Read(info, body).ok);
        EXPECT_EQ(Model::EncodingOf(info), wide ? Model::FontEncoding::Wide : Model::FontEncoding::Ansi);
        // A wide table's odd last byte is no code.
        EXPECT_EQ(Model::ReadFontCodes(info.m_CodeTable.get()),
                  wide ? std::vector<std::uint16_t>({0x2D, 0x0416}) : std::vector<std::uint16_t>({0x2D, 0, 0x16, 4, 0x41}));
    }
    EXPECT_TRUE(Model::ReadFontCodes(nullptr).empty());
}

// Runs pair a style record with the glyph record after it, up to the first place the
// pattern breaks.
TEST(TextReading, RunsStopWhereTheRecordsStopPairing)
{
    Doc doc;
    CDefineTextTag text(doc.Parent(), 2);
    CTextRecordsItem& records = *text.m_TextRecords;
    const auto addStyle = [&](std::uint16_t font) {
        SWFItemPtr part;
        records.CreateItem(part, ID_CTextRecordType1Item);
        static_cast<CTextRecordType1Item*>(part.get())->m_FontId = font;
        records.Append(std::move(part));
    };
    addStyle(1);
    records.Add(0);
    addStyle(2);
    records.Add(0);
    addStyle(3);
    addStyle(4);
    records.Add(0);
    std::vector<std::uint16_t> fonts;
    Model::ForEachTextRun(text, [&](const Model::TextRun& run) { fonts.push_back(run.style.m_FontId); });
    EXPECT_EQ(fonts, (std::vector<std::uint16_t>{1, 2}));
}
