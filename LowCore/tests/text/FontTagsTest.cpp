/*
 * Checks the font tags (DefineFont, DefineFont2/3, the font-info tags and align zones) by reading
 * hand-built bodies and writing them back. Most tests read a body with Read against a Doc and
 * assert the fields, the stop position and IsUnclean, then compare Write with the body. Tests that
 * wrap the body in a movie with ReadMovie check instead what the movie writer puts back. The
 * malformed or oversized cases assert that the read or the write fails, and count the sink's
 * reports by code and level.
 */
#include "LowCore/tests/support/VectorTestSupport.h"
#include "LowCore/text/FontAlignZones.h"
#include "LowCore/text/FontInfo.h"
#include "LowCore/text/Fonts.h"
#include "testing/helpers/SwfTestSupport.h"

#include <gtest/gtest.h>

using namespace vector_test;

namespace {

// Three glyph outlines: a style change selecting fill 1, a horizontal edge of 1, and
// an empty outline.
const Bytes kGlyph0 = {0x10, 0x0A, 0x00};
const Bytes kGlyph1 = {0x00, 0xC0, 0x40};
const Bytes kGlyph2 = {0x00, 0x00};

// Concatenates the parts in order.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Little-endian 16-bit value at `at`; the caller keeps at+1 inside `b`.
std::uint16_t U16(const Bytes& b, size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

// DefineFont2 of two glyphs, ANSI and italic, named "Abc", narrow codes 'A' 'B'.
const Bytes kFont2 = Join({{0x01, 0x00, 0x12, 0x00, 0x03, 0x41, 0x62, 0x63, 0x02, 0x00, 0x06, 0x00, 0x09, 0x00, 0x0C, 0x00},
                           kGlyph0, kGlyph1, {0x41, 0x42}});

// A DefineFont3 with layout and one glyph: wide codes, ascent 16, descent 5, leading
// -2, one advance of 1000, one empty bounds rectangle, two kerning pairs.
const Bytes kFont3 = Join({{0x01, 0x00, 0x84, 0x01, 0x01, 0x58, 0x01, 0x00, 0x04, 0x00, 0x07, 0x00},
                           kGlyph0,
                           {0x41, 0x00, 0x10, 0x00, 0x05, 0x00, 0xFE, 0xFF, 0xE8, 0x03, 0x00, 0x02, 0x00,
                            0x41, 0x00, 0x42, 0x00, 0xF6, 0xFF, 0x42, 0x00, 0x41, 0x00, 0x0A, 0x00}});

// The same with 8-bit codes: a kerning pair takes 4 bytes.
const Bytes kFont3Narrow = Join({{0x01, 0x00, 0x80, 0x01, 0x01, 0x58, 0x01, 0x00, 0x04, 0x00, 0x07, 0x00},
                                 kGlyph0,
                                 {0x41, 0x10, 0x00, 0x05, 0x00, 0xFE, 0xFF, 0xE8, 0x03, 0x00, 0x02, 0x00,
                                  0x41, 0x42, 0xF6, 0xFF, 0x42, 0x41, 0x0A, 0x00}});

} // namespace

TEST(FontTags, DefineFontOffsetsCountFromTheTable)
{
    // The three offsets after the id count from the start of the offset table. Three 2-byte
    // offsets put the first outline at 6, and the 3-byte kGlyph0 and kGlyph1 put the next ones at
    // 9 and 12.
    const Bytes body = Join({{0x01, 0x00, 0x06, 0x00, 0x09, 0x00, 0x0C, 0x00}, kGlyph0, kGlyph1, kGlyph2});
    Doc doc;
    CDefineFontTag font(doc.Parent(), kAnyStyle);
    const ReadResult r = Read(font, body);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.position, body.size());
    ASSERT_EQ(font.GetGlyphCount(), 3);
    EXPECT_EQ(font.m_GlyphShapeTable->GetGlyph(0)->GetSize(), 1);
    EXPECT_EQ(font.m_GlyphShapeTable->GetGlyph(1)->GetItem(0)->GetClassID(), ID_CStraightedEdgeRecordItem);
    EXPECT_EQ(font.m_GlyphShapeTable->GetGlyph(2)->GetSize(), 0);
    EXPECT_FALSE(font.IsUnclean());
    EXPECT_EQ(testing_support::HexBytes(Write(font)), testing_support::HexBytes(body));
}

TEST(FontTags, DefineFontWithoutGlyphs)
{
    // A body of the id alone and one with a zero 16-bit field both read as no glyphs. Both write
    // the four-byte form, so the shorter body does not come back as it was.
    for (const Bytes& body : {Bytes{0x01, 0x00}, Bytes{0x01, 0x00, 0x00, 0x00}}) {
        Doc doc;
        CDefineFontTag font(doc.Parent(), kAnyStyle);
        ASSERT_TRUE(Read(font, body).ok);
        EXPECT_EQ(font.GetGlyphCount(), 0);
        EXPECT_EQ(Write(font), (Bytes{0x01, 0x00, 0x00, 0x00}));
    }
}

// Glyphs that share their data or lie out of order are read, and the body is kept as
// it came because the model would write them apart and in order.
TEST(FontTags, DefineFontWithSharedGlyphDataKeepsItsBody)
{
    // Both offsets are 4, so the two glyphs read the same kGlyph1 bytes.
    const Bytes body = Join({{0x01, 0x00, 0x04, 0x00, 0x04, 0x00}, kGlyph1});
    testing_support::ReadMovie read(testing_support::MakeMovie(6, {{10, body}}));
    ASSERT_TRUE(read.ok);
    auto* font = static_cast<CDefineFontTag*>(read.swf->m_Tags->GetTag(0));
    ASSERT_EQ(font->GetClassID(), ID_CDefineFontTag);
    EXPECT_EQ(font->GetGlyphCount(), 2);
    EXPECT_TRUE(font->IsUnclean());
    // The movie writer returns the body exactly as read, not the model's separate copy of each
    // glyph.
    EXPECT_EQ(testing_support::TagBody(testing_support::WriteMovie(*read.swf), 10), body);
}

// Every offset may point at the same long outline; the glyphs together may read each
// byte of the body only a bounded number of times, so such a font fails cleanly.
TEST(FontTags, OffsetsRepeatingOneLongGlyphAreBounded)
{
    Doc doc;
    CShapeItem longGlyph(doc.Parent(), 3);
    for (int i = 0; i < 2000; ++i)
        static_cast<CStraightedEdgeRecordItem*>(longGlyph.Add(1))->m_DeltaX = 1000 + i;
    const Bytes glyph = Write(longGlyph);
    const int count = 30000;
    // Each of the 30000 offsets is 2 * count = 60000, the end of the offset table, so every glyph
    // points at the one 2000-edge outline placed there.
    Bytes body = {0x01, 0x00};
    for (int i = 0; i < count; ++i)
        body.insert(body.end(), {static_cast<std::uint8_t>(2 * count), static_cast<std::uint8_t>((2 * count) >> 8)});
    body.insert(body.end(), glyph.begin(), glyph.end());
    CDefineFontTag font(doc.Parent(), kAnyStyle);
    // The read must give up early: fewer than 100 glyphs are kept, and at least one kBadValue is
    // reported at level 4.
    EXPECT_FALSE(Read(font, body).ok);
    EXPECT_LT(font.GetGlyphCount(), 100);
    EXPECT_GE(doc.Count(kBadValue, 4), 1);
}

TEST(FontTags, DefineFontGlyphDataBeyond64KFailsTheWrite)
{
    Doc doc;
    CDefineFontTag font(doc.Parent(), kAnyStyle);
    // Two glyphs of 14000 wide edges each, whose outline data together go past what 16-bit offsets
    // can reach, so the plain DefineFont write must fail and report kItemWriteFailed.
    for (int g = 0; g < 2; ++g) {
        auto* glyph = static_cast<CShapeItem*>(font.m_GlyphShapeTable->Add(0));
        for (int i = 0; i < 14000; ++i) {
            auto* edge = static_cast<CStraightedEdgeRecordItem*>(glyph->Add(1));
            edge->m_DeltaX = 30000;
            edge->m_DeltaY = -30000;
        }
    }
    bool ok = true;
    Write(font, &ok);
    EXPECT_FALSE(ok);
    EXPECT_GE(doc.sink.Count(kItemWriteFailed), 1);
}

TEST(FontTags, DefineFont2BothWays)
{
    Doc doc;
    CDefineFont2Tag font(doc.Parent(), kAnyStyle);
    // kFont2 must read to its end, give the name, flags and code table of its comment, and write
    // back byte for byte.
    const ReadResult r = Read(font, kFont2);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.position, kFont2.size());
    EXPECT_EQ(font.m_FontName->GetStr(), "Abc");
    EXPECT_EQ(font.m_FontFlagsANSI, 1);
    EXPECT_EQ(font.m_FontFlagsItalic, 1);
    EXPECT_EQ(font.m_FontFlagsBold, 0);
    EXPECT_EQ(font.GetGlyphCount(), 2);
    EXPECT_EQ(font.m_CodeTable->GetCount(), 2u);
    EXPECT_EQ(font.m_CodeTable->m_FontFlagsWideCodes, 0);
    EXPECT_FALSE(font.IsUnclean());
    EXPECT_EQ(testing_support::HexBytes(Write(font)), testing_support::HexBytes(kFont2));
}

TEST(FontTags, DefineFont3LayoutAndKerningByCodeWidth)
{
    // The wide and narrow bodies must read the same layout and kerning values. Each must write
    // back its own bytes, both directly and through a copy.
    for (const Bytes* body : {&kFont3, &kFont3Narrow}) {
        const bool wide = body == &kFont3;
        SCOPED_TRACE(wide ? "wide codes" : "narrow codes");
        Doc doc;
        CDefineFont2Tag font(doc.Parent(), kAnyStyle);
        const ReadResult r = Read(font, *body);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.position, body->size());
        EXPECT_EQ(font.m_FontAscent, 16);
        EXPECT_EQ(font.m_FontDescent, 5);
        EXPECT_EQ(font.m_FontLeading, -2);
        EXPECT_EQ(font.m_FontAdvanceTable->GetCount(), 1u);
        EXPECT_EQ(font.m_FontBoundsTable->GetSize(), 1);
        ASSERT_EQ(font.m_KerningRecords->GetSize(), 2);
        auto* pair = static_cast<CKerningRecordItem*>(font.m_KerningRecords->GetItem(0));
        EXPECT_EQ(pair->m_FontKerningCode1, 'A');
        EXPECT_EQ(pair->m_FontKerningCode2, 'B');
        EXPECT_EQ(pair->m_FontKerningAdjustment, -10);
        EXPECT_EQ(testing_support::HexBytes(Write(font)), testing_support::HexBytes(*body));
        auto copy = font.Copy<CDefineFont2Tag>(doc.Parent(), kAnyStyle);
        EXPECT_EQ(Write(*copy), *body);
    }
}

// A narrow kerning code above 255 cannot be written into 8 bits.
TEST(FontTags, NarrowKerningCodeTooWideFailsTheWrite)
{
    Doc doc;
    CDefineFont2Tag font(doc.Parent(), kAnyStyle);
    ASSERT_TRUE(Read(font, kFont3Narrow).ok);
    // kFont3Narrow keeps 8-bit codes, so 0x141 cannot be written and the write must fail.
    static_cast<CKerningRecordItem*>(font.m_KerningRecords->GetItem(1))->m_FontKerningCode2 = 0x141;
    bool ok = true;
    Write(font, &ok);
    EXPECT_FALSE(ok);
}

// Layout that ends after the advances reads with 0x801A and is written back the same
// way, so that it reads back as it came.
TEST(FontTags, LayoutEndingAfterTheAdvances)
{
    // The first 25 bytes of kFont3, cut right after the advance table. The read succeeds with one
    // kFontTooShort at level 3, the bounds and kerning tables stay empty, and the write must
    // reproduce the cut body.
    const Bytes body(kFont3.begin(), kFont3.begin() + 25);
    Doc doc;
    CDefineFont2Tag font(doc.Parent(), kAnyStyle);
    ASSERT_TRUE(Read(font, body).ok);
    EXPECT_EQ(doc.Count(kFontTooShort, 3), 1);
    EXPECT_TRUE(doc.HasText("The rest of data is too short"));
    EXPECT_EQ(font.m_FontBoundsTable->GetSize(), 0);
    EXPECT_EQ(font.m_KerningRecords->GetSize(), 0);
    EXPECT_EQ(testing_support::HexBytes(Write(font)), testing_support::HexBytes(body));
}

// Offsets are 16-bit while the offset table and the outlines stay within 0xFFFF
// bytes; one byte more and every offset, the code-table offset too, is 32-bit.
TEST(FontTags, DefineFont2WideOffsetsOnlyWhenNeeded)
{
    // `larger` is how many glyphs get a style-change record instead of an empty outline. With one
    // such glyph the data stay within 0xFFFF bytes, and with two they pass it, so only the second
    // pass must switch to wide offsets.
    for (const int larger : {1, 2}) {
        SCOPED_TRACE(larger);
        Doc doc;
        CDefineFont2Tag font(doc.Parent(), kAnyStyle);
        const int glyphs = 16383;
        for (int i = 0; i < glyphs; ++i) {
            auto* glyph = static_cast<CShapeItem*>(font.m_GlyphShapeTable->Add(0));
            if (i < larger) {
                auto* change = static_cast<CStyleChangeRecordItem*>(glyph->Add(0));
                change->m_StateFillStyle0 = 1;
                change->m_FillStyle0 = 1;
            }
        }
        // One narrow code per glyph keeps the code table matching the glyph count, which the write
        // requires.
        font.m_CodeTable->SetBytes(Bytes(glyphs, 'x').data(), glyphs);
        bool ok = false;
        const Bytes bytes = Write(font, &ok);
        ASSERT_TRUE(ok);
        // Bit 0x08 of the flags byte at index 2 tells whether the written offsets are 32-bit.
        const bool wide = (bytes[2] & 0x08) != 0;
        // 2 x 16384 offset bytes + 16383 outlines of 2 bytes + the larger ones.
        EXPECT_EQ(wide, larger == 2);
        // Position of the first offset, just after the fixed fields before the offset table, with
        // an empty name.
        const size_t base = 2 + 1 + 1 + 1 + 0 + 2;
        const std::uint64_t first = wide ? (U16(bytes, base) | static_cast<std::uint64_t>(U16(bytes, base + 2)) << 16)
                                         : U16(bytes, base);
        // The first offset is the size of the offset table including the code-table offset: (16383
        // + 1) * 2 = 32768 when narrow, or * 4 = 65536 when wide.
        EXPECT_EQ(first, (glyphs + 1u) * (wide ? 4u : 2u));
        // Whichever width was chosen, the written body must read back cleanly into all 16383
        // glyphs.
        CDefineFont2Tag reread(doc.Parent(), kAnyStyle);
        ASSERT_TRUE(Read(reread, bytes).ok);
        EXPECT_EQ(reread.GetGlyphCount(), glyphs);
        EXPECT_FALSE(reread.IsUnclean());
    }
}

TEST(FontTags, TablesThatDoNotMatchTheGlyphsFailTheWrite)
{
    Doc doc;
    CDefineFont2Tag font(doc.Parent(), kAnyStyle);
    ASSERT_TRUE(Read(font, kFont3).ok);
    bool ok = false;
    Write(font, &ok);
    ASSERT_TRUE(ok);
    // One more glyph without a matching code, advance or bounds entry must make the write fail.
    font.m_GlyphShapeTable->Add(0);
    Write(font, &ok);
    EXPECT_FALSE(ok);
    EXPECT_GE(doc.sink.Count(kItemWriteFailed), 1);
}

// Device fonts of no glyphs may end after the glyph count, without the code-table
// offset: such a font reads cleanly and its body goes back as it came.
TEST(FontTags, DeviceFontWithoutCodeTableOffset)
{
    const Bytes body = {0x01, 0x00, 0x04, 0x01, 0x06, 0x5F, 0x73, 0x61, 0x6E, 0x73, 0x00, 0x00, 0x00};
    testing_support::ReadMovie read(testing_support::MakeMovie(8, {{75, body}}, 0));
    ASSERT_TRUE(read.ok);
    auto* font = static_cast<CDefineFont2Tag*>(read.swf->m_Tags->GetTag(0));
    ASSERT_EQ(font->GetClassID(), ID_CDefineFont2Tag);
    EXPECT_EQ(font->m_TagCode, 75);
    EXPECT_EQ(font->m_FontName->GetStr(), "_sans");
    EXPECT_EQ(font->GetGlyphCount(), 0);
    // MaxLevel 0 means the short body raised no report above level 0.
    EXPECT_EQ(read.sink.MaxLevel(), 0) << read.Reports();
    EXPECT_EQ(testing_support::TagBody(testing_support::WriteMovie(*read.swf), 75), body);
}

TEST(FontTags, LanguageCodeIsReportedOnlyInOldMovies)
{
    for (const int version : {5, 6}) {
        Doc doc(static_cast<std::uint8_t>(version));
        CDefineFont2Tag font(doc.Parent(), kAnyStyle);
        // Setting 0 and then 1 leaves 1 in both versions. Only the version-5 movie gets one
        // kBadValue at level 2 with the "Language code" text.
        font.SetLanguageCode(0);
        font.SetLanguageCode(1);
        EXPECT_EQ(font.m_LanguageCode, 1);
        EXPECT_EQ(doc.Count(kBadValue, 2), version == 5 ? 1 : 0);
        EXPECT_EQ(doc.HasText("Language code"), version == 5);
    }
}

TEST(FontTags, FontInfoCodesTakeTheRestOfTheBody)
{
    // There is no count before the codes: the ten bytes read as five wide codes or ten narrow
    // ones, as the flag byte says, and must write back unchanged.
    const Bytes codes = {0x2D, 0x00, 0x5F, 0x00, 0x41, 0x00, 0x42, 0x00, 0x43, 0x00};
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide);
        const Bytes body = Join({{0x01, 0x00, 0x05, 'H', 'e', 'l', 'l', 'o', static_cast<std::uint8_t>(wide ? 0x01 : 0x00), 0x01},
                                 codes});
        Doc doc;
        CDefineFontInfo2Tag info(doc.Parent(), kAnyStyle);
        ASSERT_TRUE(Read(info, body).ok);
        EXPECT_EQ(info.m_FontName->GetStr(), "Hello");
        EXPECT_EQ(info.m_LanguageCode, 1);
        EXPECT_EQ(info.m_CodeTable->GetCount(), wide ? 5u : 10u);
        EXPECT_EQ(Write(info), body);
    }
}

// The third bit before the font-info flags is small text (kept); the two above it are
// reserved: reported at level 1, and the body is kept because the model drops them.
TEST(FontTags, FontInfoFlagBits)
{
    struct Case {
        std::uint8_t flags;
        bool smallText, italic, wide, unclean;
    };
    // 0x20 sets only small text. 0x85 has a reserved bit, so it reports kReserved at level 1 and
    // is marked unclean. 0x16 reads cleanly.
    for (const Case c : {Case{0x20, true, false, false, false}, Case{0x85, false, true, true, true},
                         Case{0x16, false, true, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        const Bytes body = {0x01, 0x00, 0x01, 'V', c.flags, 0x41};
        Doc doc;
        CDefineFontInfoTag info(doc.Parent(), kAnyStyle);
        ASSERT_TRUE(Read(info, body).ok);
        EXPECT_EQ(info.m_FontFlagsSmallText, c.smallText);
        EXPECT_EQ(info.m_FontFlagsItalic, c.italic);
        EXPECT_EQ(info.m_FontFlagsWideCodes, c.wide);
        EXPECT_EQ(info.IsUnclean(), c.unclean);
        EXPECT_EQ(doc.Count(kReserved, 1), c.unclean ? 1 : 0);
        Bytes expected = body;
        // The direct write drops the two top bits of the flags byte, so 0x85 comes back as 0x05.
        expected[4] &= 0x3F;
        EXPECT_EQ(Write(info), expected);
    }
    // Inside a movie, the unclean tag's body is written back as read, reserved bits included.
    const Bytes body = {0x01, 0x00, 0x01, 'V', 0x85, 0x41, 0x00};
    testing_support::ReadMovie read(testing_support::MakeMovie(6, {{13, body}}));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(testing_support::TagBody(testing_support::WriteMovie(*read.swf), 13), body);
}

TEST(FontTags, AlignZonesReadAsManyRecordsAsTheBodyHolds)
{
    // One 10-byte zone record, repeated 0, 1 or 2 times. The number of records comes only from how
    // many bytes follow the hint byte.
    const Bytes record = {0x02, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x03};
    for (const int records : {0, 1, 2}) {
        SCOPED_TRACE(records);
        Bytes body = {0x01, 0x00, 0x40};
        for (int i = 0; i < records; ++i)
            body.insert(body.end(), record.begin(), record.end());
        Doc doc;
        CDefineFontAlignZonesTag zones(doc.Parent(), kAnyStyle);
        ASSERT_TRUE(Read(zones, body).ok);
        // The hint byte 0x40 reads as a hint of 1 in every case, even with no records.
        EXPECT_EQ(zones.m_CSMTableHint, 1);
        ASSERT_EQ(zones.m_ZoneTable->GetSize(), records);
        if (records) {
            auto* zone = static_cast<CZoneRecordItem*>(zones.m_ZoneTable->GetItem(0));
            ASSERT_EQ(zone->GetSize(), 2);
            auto* data = static_cast<CZoneDataItem*>(zone->GetItem(0));
            EXPECT_EQ(data->m_AlignmentCoordinate->m_Value, 1.0f);
            EXPECT_EQ(static_cast<CZoneDataItem*>(zone->GetItem(1))->m_Range->m_Value, 2.0f);
            EXPECT_EQ(zone->m_ZoneMaskX, 1);
            EXPECT_EQ(zone->m_ZoneMaskY, 1);
        }
        EXPECT_EQ(Write(zones), body);
    }
    Doc doc;
    CDefineFontAlignZonesTag zones(doc.Parent(), kAnyStyle);
    // Three bytes of a record are not enough, so the read must fail.
    EXPECT_FALSE(Read(zones, {0x01, 0x00, 0x40, 0x02, 0x00, 0x3C}).ok);
}
