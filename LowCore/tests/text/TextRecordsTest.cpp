/*
 * Checks how DefineText and DefineText2 encode their list of text records. The list alternates
 * style parts (type 1) and glyph runs (type 0), and the glyph and advance bit widths are chosen
 * from the data. AddStyle and AddRun append parts to a CTextRecordsItem, and BuildRedText uses
 * them to fill one style and one run. TextVectors pairs such builds with exact bodies for
 * CheckBothWays. The later tests read a movie, write lists with parts out of turn or with overlong
 * runs, and cut bodies short to check that the read fails.
 */
#include "LowCore/tests/support/VectorTestSupport.h"
#include "LowCore/text/Texts.h"
#include "testing/helpers/SwfTestSupport.h"

#include <gtest/gtest.h>

using namespace vector_test;

namespace {

// Style 3 gives DefineText2, whose colours carry alpha; any other style gives DefineText. The
// table uses 2 and 3.
std::unique_ptr<CTextTag> MakeText(CSWFObject* parent, unsigned char style)
{
    if (style == 3)
        return std::make_unique<CDefineText2Tag>(parent, style);
    return std::make_unique<CDefineTextTag>(parent, style);
}

CTextRecordType1Item& AddStyle(CTextRecordsItem& records)
{
    SWFItemPtr part;
    records.CreateItem(part, ID_CTextRecordType1Item);
    // The raw pointer is taken before ownership moves into the list, so the returned reference
    // names the part now held by the list.
    auto* raw = static_cast<CTextRecordType1Item*>(part.get());
    // Type 1 makes the part write as a style part even with no style flags set: a lone 0x80 byte.
    raw->m_TextRecordType = 1;
    records.Append(std::move(part));
    return *raw;
}

CTextRecordType0Item& AddRun(CTextRecordsItem& records, std::initializer_list<std::pair<int, int>> glyphs)
{
    // Add(0) on the list appends a part that is used here as a glyph run. Add(0) on the run
    // appends a glyph entry.
    auto& run = *static_cast<CTextRecordType0Item*>(records.Add(0));
    for (const auto& [index, advance] : glyphs) {
        auto* entry = static_cast<CGlyphEntryItem*>(run.Add(0));
        entry->m_GlyphIndex = static_cast<std::uint32_t>(index);
        entry->m_GlyphAdvance = advance;
    }
    return run;
}

// Font 1 at 320 twips, red, 322 twips down, then glyphs 0, 1, 0 advancing 145, 203.
void BuildRedText(CTextTag& tag, int alpha)
{
    tag.m_CharacterId = 2;
    auto& style = AddStyle(*tag.m_TextRecords);
    style.m_StyleFlagsHasFont = 1;
    style.m_FontId = 1;
    style.m_TextHeight = 320;
    style.SetStyleFlagHasColor(true);
    // This value is written as FF 00 00, red first.
    style.m_TextColor->SetColor(0x0000FF);
    style.m_TextColor->m_Alpha = static_cast<std::uint8_t>(alpha);
    style.SetYOffset(322);
    AddRun(*tag.m_TextRecords, {{0, 145}, {1, 203}});
}

// DefineText and DefineText2: id, empty bounds, identity matrix, glyph bits 1 and
// advance bits 9, one record, the end byte.
const std::vector<RecordVector<CTextTag>>& TextVectors()
{
    // First entry: id 02 00, bounds 00, matrix 00, glyph bits 01 (largest index 1), advance bits
    // 09 (203 needs 8 bits plus a sign). Then flags 8E (style with font, colour, y offset), font
    // 01 00, colour FF 00 00, y offset 42 01 (322), height 40 01 (320), count 02, and the 10-bit
    // entries 0|010010001 and 1|011001011 packed as 24 6C B0, then the end byte. DefineText2 adds
    // alpha 80 after the colour. "no records" leaves the id and both widths 0.
    static const std::vector<RecordVector<CTextTag>> table = {
        {"DefineText, RGB", 2, [](CTextTag& t) { BuildRedText(t, 255); },
         {0x02, 0x00, 0x00, 0x00, 0x01, 0x09, 0x8E, 0x01, 0x00, 0xFF, 0x00, 0x00, 0x42, 0x01, 0x40, 0x01,
          0x02, 0x24, 0x6C, 0xB0, 0x00}},
        {"DefineText2, RGBA", 3, [](CTextTag& t) { BuildRedText(t, 0x80); },
         {0x02, 0x00, 0x00, 0x00, 0x01, 0x09, 0x8E, 0x01, 0x00, 0xFF, 0x00, 0x00, 0x80, 0x42, 0x01, 0x40,
          0x01, 0x02, 0x24, 0x6C, 0xB0, 0x00}},
        {"no records", 2, [](CTextTag&) {}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    return table;
}

} // namespace

TEST(TextRecords, VectorsBothWays)
{
    CheckBothWays(TextVectors(), MakeText);
}

TEST(TextRecords, WidthsFollowTheLargestIndexAndAdvance)
{
    Doc doc;
    CDefineTextTag tag(doc.Parent(), 2);
    AddStyle(*tag.m_TextRecords);
    // Largest index 40 (binary 101000) needs 6 glyph bits. The advances are signed, and 500 needs
    // 9 bits plus a sign, so the advance width is 10.
    AddRun(*tag.m_TextRecords, {{40, -300}, {3, 500}});
    bool ok = false;
    const Bytes bytes = Write(tag, &ok);
    ASSERT_TRUE(ok);
    // Bytes 4 and 5 hold the two widths, after the two-byte id, the one-byte bounds and the
    // one-byte matrix.
    EXPECT_EQ(bytes[4], 6);
    EXPECT_EQ(bytes[5], 10);
    CDefineTextTag read(doc.Parent(), 2);
    ASSERT_TRUE(Read(read, bytes).ok);
    EXPECT_EQ(Dump(read), Dump(tag));
}

// A record whose glyph run is empty is an ordinary record: the records after it are
// read, and the list written back keeps them.
TEST(TextRecords, EmptyGlyphRunDoesNotEndTheRecords)
{
    // Widths are 1 and 2. Style 81 with x offset 0A 00 (10), then run count 00. Style 81 with x
    // offset 14 00 (20), then run count 01 with glyph A0 = 1|01|00000, index 1, advance 1. Then
    // the end byte 00.
    const Bytes body = {0x02, 0x00, 0x00, 0x00, 0x01, 0x02, 0x81, 0x0A, 0x00, 0x00,
                        0x81, 0x14, 0x00, 0x01, 0xA0, 0x00};
    // Code 11 is DefineText. A maximum level of 0 means the empty run raised no report.
    testing_support::ReadMovie read(testing_support::MakeMovie(6, {{11, body}}, 0));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.sink.MaxLevel(), 0) << read.Reports();
    auto* tag = static_cast<CTextTag*>(read.swf->m_Tags->GetTag(0));
    ASSERT_EQ(tag->m_TextRecords->GetSize(), 4);
    EXPECT_EQ(static_cast<CTextRecordType0Item*>(tag->m_TextRecords->GetItem(1))->GetSize(), 0);
    auto* second = static_cast<CTextRecordType1Item*>(tag->m_TextRecords->GetItem(2));
    EXPECT_EQ(second->m_XOffset, 20);
    auto* entry = static_cast<CGlyphEntryItem*>(static_cast<CTextRecordType0Item*>(tag->m_TextRecords->GetItem(3))->GetItem(0));
    EXPECT_EQ(entry->m_GlyphIndex, 1u);
    EXPECT_EQ(entry->m_GlyphAdvance, 1);
    // No original body is kept, so the matching bytes come from re-encoding the four parts.
    EXPECT_FALSE(tag->HasOriginalBody());
    EXPECT_EQ(testing_support::TagBody(testing_support::WriteMovie(*read.swf), 11), body);
}

// Parts out of turn get a neutral part of the due kind, and an empty style part
// inside the list goes out as a plain one, so nothing reads as the end too soon.
TEST(TextRecords, PartsOutOfTurnAreCompletedOnWriting)
{
    Doc doc;
    CDefineTextTag tag(doc.Parent(), 2);
    SWFItemPtr empty;
    // Unlike AddStyle, this part never gets m_TextRecordType set.
    tag.m_TextRecords->CreateItem(empty, ID_CTextRecordType1Item);
    tag.m_TextRecords->Append(std::move(empty));
    AddRun(*tag.m_TextRecords, {{1, 1}});
    AddRun(*tag.m_TextRecords, {{1, 1}});
    auto& last = AddStyle(*tag.m_TextRecords);
    last.SetXOffset(5);
    bool ok = false;
    const Bytes bytes = Write(tag, &ok);
    ASSERT_TRUE(ok);
    // Reading the hex: 80 is the first style written as a plain part, and 01 A0 is the first run.
    // 80 is a neutral style put between the two runs, and 01 A0 is the second run. 81 05 00 is the
    // last style with x offset 5, 00 is an empty run added to pair with it, and 00 ends the list.
    EXPECT_EQ(testing_support::HexBytes(bytes),
              "00 00 00 00 01 02 80 01 A0 80 01 A0 81 05 00 00 00");
    CDefineTextTag read(doc.Parent(), 2);
    ASSERT_TRUE(Read(read, bytes).ok);
    // Six parts come back, because the two added parts read as ordinary ones.
    EXPECT_EQ(read.m_TextRecords->GetSize(), 6);
}

TEST(TextRecords, OffsetSettersRaiseTheirFlagOnlyOnChange)
{
    Doc doc;
    CTextRecordType1Item part(doc.Parent(), 2);
    // Setting 0 on a fresh part leaves both flags clear, so no offset is written.
    part.SetXOffset(0);
    part.SetYOffset(0);
    EXPECT_EQ(part.m_StyleFlagsHasXOffset, 0);
    EXPECT_EQ(part.m_StyleFlagsHasYOffset, 0);
    part.m_TextRecordType = 1;
    EXPECT_EQ(Write(part), (Bytes{0x80}));
    part.SetXOffset(20);
    EXPECT_EQ(part.m_StyleFlagsHasXOffset, 1);
    // The flag byte gains 0x01 for the x offset, and 14 00 is 20.
    EXPECT_EQ(Write(part), (Bytes{0x81, 0x14, 0x00}));
    part.SetStyleFlagHasColor(true);
    // The size is 1 flag byte, 2 offset bytes and 3 colour bytes; style 2 colours carry no alpha.
    EXPECT_EQ(Write(part).size(), 6u);
}

// Runs of more than 250 glyphs are reported; runs longer than the count byte can hold
// are written as several records (a plain style part between them), which keeps
// every glyph.
TEST(TextRecords, LongRunsAreReportedAndSplit)
{
    // 251 is just over the reported limit but still fits one count byte. 300 and 600 need 2 and 3
    // records.
    for (const int glyphs : {251, 300, 600}) {
        SCOPED_TRACE(glyphs);
        Doc doc;
        CDefineTextTag tag(doc.Parent(), 2);
        AddStyle(*tag.m_TextRecords).SetXOffset(7);
        auto& run = AddRun(*tag.m_TextRecords, {});
        for (int i = 0; i < glyphs; ++i) {
            auto* entry = static_cast<CGlyphEntryItem*>(run.Add(0));
            entry->m_GlyphIndex = static_cast<std::uint32_t>(i % 7);
            entry->m_GlyphAdvance = 100 + i % 3;
        }
        bool ok = false;
        const Bytes bytes = Write(tag, &ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(doc.HasText("tTextRecordType0Item is more 250"));
        // Byte 9 is the first run's count, after the id, bounds, matrix, both widths, flag 81 and
        // the x offset in bytes 7 and 8. It is capped at 255.
        EXPECT_EQ(bytes[9], std::min(glyphs, 255));
        CDefineTextTag read(doc.Parent(), 2);
        ASSERT_TRUE(Read(read, bytes).ok);
        std::vector<std::pair<std::uint32_t, std::int32_t>> entries;
        int runs = 0;
        for (int i = 0; i < read.m_TextRecords->GetSize(); ++i) {
            const CSWFItem* part = read.m_TextRecords->GetItem(i);
            if (part->GetClassID() != ID_CTextRecordType0Item)
                continue;
            ++runs;
            const auto* r = static_cast<const CTextRecordType0Item*>(part);
            for (int k = 0; k < r->GetSize(); ++k) {
                const auto* e = static_cast<const CGlyphEntryItem*>(r->GetItem(k));
                entries.emplace_back(e->m_GlyphIndex, e->m_GlyphAdvance);
            }
        }
        // (glyphs + 254) / 255 rounds up: 251 gives 1, 300 gives 2, 600 gives 3.
        EXPECT_EQ(runs, (glyphs + 254) / 255);
        ASSERT_EQ(entries.size(), static_cast<size_t>(glyphs));
        // The repeating index and advance patterns show that the glyphs come back in order across
        // the split.
        for (int i = 0; i < glyphs; ++i)
            EXPECT_EQ(entries[static_cast<size_t>(i)], std::make_pair(static_cast<std::uint32_t>(i % 7), 100 + i % 3));
    }
}

TEST(TextRecords, BadGlyphDataFailsTheRead)
{
    struct Case {
        const char* name;
        Bytes body;
    };
    // Both bodies use glyph widths from byte 4 and a plain style 80. With widths 8 and 8, each
    // entry is two bytes, so 05 06 is the whole first glyph. 0x40 is 64 glyph bits.
    const std::vector<Case> cases = {
        // A run of two glyphs cut after the first.
        {"entry cut short", {0x02, 0x00, 0x00, 0x00, 0x08, 0x08, 0x80, 0x02, 0x05, 0x06}},
        // Glyph indexes wider than any field can be.
        {"glyph bits above 32", {0x02, 0x00, 0x00, 0x00, 0x40, 0x08, 0x80, 0x01, 0x05, 0x06, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc;
        CDefineTextTag tag(doc.Parent(), 2);
        EXPECT_FALSE(Read(tag, c.body).ok);
    }
    Doc doc;
    CGlyphEntryItem entry(doc.Parent(), 2);
    entry.m_GlyphBits = 8;
    entry.m_AdvanceBits = 8;
    // One byte supplies the 8-bit index but not the advance, so the read fails. The index it did
    // read stays 5.
    EXPECT_FALSE(Read(entry, {0x05}).ok);
    EXPECT_EQ(entry.m_GlyphIndex, 5u);
    EXPECT_EQ(entry.m_GlyphAdvance, 1);
}
