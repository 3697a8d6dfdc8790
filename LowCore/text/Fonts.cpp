/*
 * Reads and writes the DefineFont and DefineFont2 tags, whose glyph outlines sit behind an offset
 * table counted from the table's start. ReadGlyphs, which both tags share, follows each offset to
 * its outline. It keeps track of where glyph data ends and limits the total bytes read, so that
 * offsets which revisit the same data cannot make reading run without end. A font whose offsets
 * are not back to back is marked unclean, because writing lays the glyphs out contiguously.
 * DefineFont2 adds flags, a name, a code table and optional layout tables. When it writes, it
 * picks 16- or 32-bit offsets from the size of the outlines it has already serialized.
 */
#include "LowCore/text/Fonts.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/shapes/VectorSupport.h"

#include <algorithm>
#include <vector>

using Model::Clean;
using Model::InstallCopy;
using Model::IsSet;
using Model::ReadFlag;
using Model::SeekTo;
using Model::WriteFlag;

namespace {

// Glyphs of honest fonts read each byte once; twice the body leaves room for glyphs
// that share their data.
std::uint64_t GlyphBudget(const CSWFStream* s) { return 2 * static_cast<std::uint64_t>(s->GetSize()) + 64; }

} // namespace

// Glyph outlines are always created with item style 3.
CDefineFontTag::CDefineFontTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style), m_GlyphShapeTable(std::make_unique<CGlyphShapeTableItem>(parent, 3))
{
}

void CDefineFontTag::SetGlyphShapeTable(const CGlyphShapeTableItem* table)
{
    InstallCopy(m_GlyphShapeTable, table, m_Parent, 3);
}

bool CDefineFontTag::ReadGlyphs(CSWFStream* s, std::uint64_t table, std::uint64_t count, std::uint64_t entries,
                                unsigned entry, std::uint64_t& next, std::uint64_t& end)
{
    // The budget is twice the body size plus 64 bytes. For example, a 1,000-byte body allows 2,064
    // bytes of glyph reads in total.
    std::uint64_t budget = GlyphBudget(s);
    bool contiguous = true;
    // The first glyph is expected right after all `entries` offsets; the offsets are `entry` bytes
    // wide each.
    next = table + entry * entries;
    end = std::max<std::uint64_t>(end, next);
    for (std::uint64_t i = 0; i < count; ++i) {
        // Seeks to offset entry i; each offset counts from the start of the table, not from the
        // start of the body.
        SeekTo(s, table + entry * i);
        const std::uint64_t at = table + (entry == 4 ? s->GetU32() : s->GetU16());
        if (!Clean(s))
            return false;
        // Stays true only while each glyph starts exactly where the previous one ended, or after
        // the offset table for the first glyph.
        contiguous = contiguous && at == next;
        SeekTo(s, at);
        auto glyph = std::make_unique<CShapeItem>(m_Parent, 3);
        if (!Clean(s) || !glyph->ReadSWF(s))
            return false;
        // Counts the bytes this glyph actually consumed, so a glyph whose data is shared with
        // another is charged again each time it is read.
        const std::uint64_t used = s->GetPosition() - at;
        if (used > budget) {
            Report(kBadValue, 0, 4, "%s", "glyph offsets read the same data too often");
            return false;
        }
        budget -= used;
        // Next holds the end of this glyph, which the next offset must equal for the layout to
        // stay contiguous.
        next = s->GetPosition();
        end = std::max<std::uint64_t>(end, next);
        m_GlyphShapeTable->Append(std::move(glyph));
    }
    // Out-of-order or gapped offsets still read; they only mark the tag unclean, since WriteSWF
    // packs the glyphs.
    if (!contiguous)
        MarkUnclean();
    return true;
}

bool CDefineFontTag::ReadSWF(CSWFStream* s)
{
    // Clears the glyphs from any earlier read, so a second read does not append to them.
    m_GlyphShapeTable->SetEmpty();
    m_FontId = s->GetU16();
    if (!Clean(s))
        return false;
    // A font of no glyphs may end right after its id.
    if (s->GetDataRest() < 2)
        return true;
    const std::uint64_t table = s->GetPosition();
    // The first offset equals the table size, which gives the glyph count: a first offset of 6
    // means 3 glyphs.
    const std::uint64_t count = s->GetU16() / 2;
    std::uint64_t next = 0;
    // Starts `end` at the position after the first offset, so that a font with a count of 0
    // resumes there.
    std::uint64_t end = s->GetPosition();
    if (!ReadGlyphs(s, table, count, count, 2, next, end))
        return false;
    // Continues after the farthest byte any glyph read, not after the last glyph.
    SeekTo(s, end);
    return Clean(s);
}

bool CDefineFontTag::WriteSWF(CSWFStream* s)
{
    const int count = GetGlyphCount();
    // Offsets count from just after the 2-byte font id.
    const std::uint64_t table = s->GetPosition() + 2;
    if (!s->WriteU16(m_FontId))
        return false;
    // A font with no glyphs is written as its id followed by a single zero offset.
    if (count == 0)
        return s->WriteU16(0);
    if (!Model::Fits(this, 2ull * count, 16, "glyph offset table") || !s->WriteU16(static_cast<std::uint16_t>(2 * count)))
        return false;
    // The first entry already holds 2 × count, the size of the table; the remaining entries are
    // placeholders that the loop below fills in.
    for (int i = 1; i < count; ++i)
        if (!s->WriteU16(0))
            return false;
    for (int i = 0; i < count; ++i) {
        const std::uint64_t here = s->GetPosition();
        // Goes back to fill in entry i with this glyph's offset, then returns to the end of the
        // data to write the glyph.
        SeekTo(s, table + 2ull * i);
        const bool patched = Model::Fits(this, here - table, 16, "glyph offset")
            && s->WriteU16(static_cast<std::uint16_t>(here - table));
        SeekTo(s, here);
        CShapeItem* glyph = m_GlyphShapeTable->GetGlyph(i);
        if (!patched || glyph == nullptr)
            return false;
        // Forces style 3 on each glyph before it is written, whatever style it held.
        glyph->SetItemStyle(3);
        if (!glyph->WriteSWF(s))
            return false;
    }
    return Clean(s);
}

void CDefineFontTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_FontId = m_FontId;
        c->SetGlyphShapeTable(m_GlyphShapeTable.get());
    }
}

void CDefineFontTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("font id", static_cast<std::int64_t>(m_FontId));
    d.Field("glyphs", static_cast<std::int64_t>(GetGlyphCount()));
    d.Child("glyph shapes", m_GlyphShapeTable.get());
}

CDefineFont2Tag::CDefineFont2Tag(CSWFObject* parent, unsigned char style)
    : CDefineFontTag(parent, style),
      m_FontName(std::make_unique<CPascalStringItem>(parent, kAnyStyle)),
      m_CodeTable(std::make_unique<CFontCodeTableItem>(parent, kAnyStyle))
{
}

void CDefineFont2Tag::SetFontName(const CPascalStringItem* name)
{
    InstallCopy(m_FontName, name, m_Parent, m_ItemStyle);
}

void CDefineFont2Tag::SetCodeTable(const CFontCodeTableItem* table)
{
    InstallCopy(m_CodeTable, table, m_Parent, m_ItemStyle);
}

void CDefineFont2Tag::SetFontAdvancedTable(const CFontTableAdvancedItem* table)
{
    InstallCopy(m_FontAdvanceTable, table, m_Parent, m_ItemStyle);
}

void CDefineFont2Tag::SetFontBoundsTable(const CRectTableItem* table)
{
    InstallCopy(m_FontBoundsTable, table, m_Parent, m_ItemStyle);
}

void CDefineFont2Tag::SetKerningRecords(const CKerningRecordsItem* records)
{
    InstallCopy(m_KerningRecords, records, m_Parent, m_ItemStyle);
}

void CDefineFont2Tag::SetFontFlagsHasLayout(bool hasLayout)
{
    // Nothing happens when the flag already matches, unless layout is wanted but the tables are
    // missing.
    if (IsSet(m_FontFlagsHasLayout) == hasLayout && (!hasLayout || m_FontAdvanceTable))
        return;
    if (hasLayout) {
        // Turning layout on always installs fresh empty tables and drops any existing ones.
        m_FontAdvanceTable = std::make_unique<CFontTableAdvancedItem>(m_Parent, m_ItemStyle);
        m_FontBoundsTable = std::make_unique<CRectTableItem>(m_Parent, m_ItemStyle);
        m_KerningRecords = std::make_unique<CKerningRecordsItem>(m_Parent, m_ItemStyle);
    } else {
        m_FontAdvanceTable.reset();
        m_FontBoundsTable.reset();
        m_KerningRecords.reset();
    }
    m_FontFlagsHasLayout = hasLayout ? 1 : 0;
}

void CDefineFont2Tag::SetLanguageCode(unsigned char code)
{
    if (code == m_LanguageCode)
        return;
    m_LanguageCode = code;
    // A nonzero language code is reported when the parent movie's version is 5 or lower; the code
    // is kept either way.
    if (code != 0 && m_Parent != nullptr && m_Parent->GetClassID() == ID_CSWF
        && static_cast<const CSWF*>(m_Parent)->m_Header->m_Version <= 5)
        Report(kBadValue, 0, 2, "Language code");
}

bool CDefineFont2Tag::ReadSWF(CSWFStream* s)
{
    m_GlyphShapeTable->SetEmpty();
    m_FontId = s->GetU16();
    // The setter runs during the read, so layout tables exist before ReadLayout needs them.
    SetFontFlagsHasLayout(s->GetU(1) == 1);
    m_FontFlagsShiftJIS = ReadFlag(s);
    m_FontFlagsSmallText = ReadFlag(s);
    m_FontFlagsANSI = ReadFlag(s);
    // The offset width is not stored in the model; WriteSWF works it out again from the size of
    // the outlines.
    const bool wideOffsets = s->GetU(1) == 1;
    m_CodeTable->m_FontFlagsWideCodes = ReadFlag(s);
    m_FontFlagsItalic = ReadFlag(s);
    m_FontFlagsBold = ReadFlag(s);
    SetLanguageCode(s->GetU8());
    if (!m_FontName->ReadSWF(s))
        return false;
    const std::uint64_t glyphs = s->GetU16();
    // Glyph offsets count from this position, which is just after the glyph count.
    const std::uint64_t base = s->GetPosition();
    if (!Clean(s))
        return false;
    // Device fonts without glyphs may end right after the glyph count, without the
    // code-table offset. They read as they are; the body is written back as it came.
    if (glyphs == 0 && s->GetDataRest() == 0 && !IsSet(m_FontFlagsHasLayout)) {
        m_CodeTable->SetEmpty();
        MarkUnclean();
        return true;
    }
    // Each glyph has an offset entry, and one more entry follows for the code table, so the first
    // glyph is expected after glyphs + 1 entries.
    const unsigned entry = wideOffsets ? 4 : 2;
    std::uint64_t next = 0;
    std::uint64_t end = 0;
    if (!ReadGlyphs(s, base, glyphs, glyphs + 1, entry, next, end))
        return false;
    // The entry after the glyph offsets points at the code table.
    SeekTo(s, base + entry * glyphs);
    // The code-table offset is read from the last entry, the one right after the glyph offsets.
    const std::uint64_t codes = base + (wideOffsets ? s->GetU32() : s->GetU16());
    if (!Clean(s))
        return false;
    // Glyph data apart from the code table has no place in the model either.
    if (codes != next)
        MarkUnclean();
    SeekTo(s, codes);
    // Exactly one code per glyph: 10 glyphs are 10 bytes of narrow codes or 20 bytes of wide ones.
    const unsigned long codeBytes = static_cast<unsigned long>(glyphs * m_CodeTable->CodeSize());
    m_CodeTable->SetReadingSize(codeBytes);
    // A code table shorter than expected fails the read.
    if (!m_CodeTable->ReadSWF(s) || m_CodeTable->m_Data->GetSize() != codeBytes)
        return false;
    if (!IsSet(m_FontFlagsHasLayout))
        return Clean(s);
    // Layout is read only when the has-layout flag is set; the code width is passed on to the
    // kerning records.
    return ReadLayout(s, static_cast<unsigned long>(glyphs), IsSet(m_CodeTable->m_FontFlagsWideCodes));
}

bool CDefineFont2Tag::ReadLayout(CSWFStream* s, unsigned long glyphs, bool wideCodes)
{
    // Ascent, descent and leading, each signed 16-bit, come before the advance table.
    m_FontAscent = s->GetS16();
    m_FontDescent = s->GetS16();
    m_FontLeading = s->GetS16();
    // Two bytes per glyph for the advances; anything shorter fails the read.
    m_FontAdvanceTable->SetReadingSize(glyphs * 2);
    if (!m_FontAdvanceTable->ReadSWF(s) || m_FontAdvanceTable->GetCount() != glyphs || !Clean(s))
        return false;
    unsigned long kernings = 0;
    // A body that ends after the advances is accepted and reported as too short, with empty bounds
    // and no kerning pairs.
    if (s->GetDataRest() > 0) {
        m_FontBoundsTable->SetCount(glyphs);
        if (!m_FontBoundsTable->ReadSWF(s))
            return false;
        kernings = s->GetU16();
    } else {
        Report(kFontTooShort, m_LanguageCode, 3, "The rest of data is too short");
        m_FontBoundsTable->SetCount(0);
        m_FontBoundsTable->SetEmpty();
    }
    // Sets the width before the count and the read, so that records created during the read take
    // it.
    m_KerningRecords->SetFontFlagsWideCodes(wideCodes);
    m_KerningRecords->SetCount(kernings);
    return Clean(s) && m_KerningRecords->ReadSWF(s);
}

bool CDefineFont2Tag::WriteSWF(CSWFStream* s)
{
    const int glyphs = GetGlyphCount();
    if (!Model::Fits(this, static_cast<std::uint64_t>(glyphs), 16, "glyph count"))
        return false;
    // The outlines go into a buffer of their own first: the offset width depends on
    // their size.
    CSWFStream shapes;
    // The temporary stream shares the message sink, so messages from the glyph writes still
    // arrive.
    shapes.m_Sink = s->m_Sink;
    std::vector<std::uint64_t> positions;
    for (int i = 0; i < glyphs; ++i) {
        // Records where each outline starts inside the shape buffer; the table size is added to
        // this later.
        positions.push_back(shapes.GetPosition());
        CShapeItem* glyph = m_GlyphShapeTable->GetGlyph(i);
        if (glyph == nullptr)
            return false;
        glyph->SetItemStyle(3);
        if (!glyph->WriteSWF(&shapes))
            return false;
    }
    const std::uint64_t shapeBytes = shapes.GetSize();
    // The offsets switch to 32 bits once the table plus the outlines go past 0xFFFF. For example,
    // 10 glyphs with 65,000 shape bytes give 22 + 65,000 = 65,022, which is narrow, while 65,520
    // bytes give 65,542, which is wide.
    const bool wideOffsets = 2ull * (glyphs + 1) + shapeBytes > 0xFFFF;
    // The glyph offsets plus the one code-table offset, at 4 or 2 bytes each.
    const std::uint64_t table = (glyphs + 1ull) * (wideOffsets ? 4 : 2);
    // Even 32-bit offsets cannot point past 0xFFFFFFFF bytes.
    if (table + shapeBytes > 0xFFFFFFFFu) {
        Report(kItemWriteFailed, glyphs, 4, "%s", "glyph data too large for 32-bit offsets");
        return false;
    }
    const unsigned long codeBytes = static_cast<unsigned long>(glyphs) * m_CodeTable->CodeSize();
    // Checks before any byte is written that the code table holds exactly one code per glyph, so a
    // mismatch leaves the output untouched.
    if (m_CodeTable->m_Data->GetSize() != codeBytes) {
        Report(kItemWriteFailed, glyphs, 4, "%s", "the code table does not hold one code per glyph");
        return false;
    }
    // The bit order matches ReadSWF: has layout, Shift-JIS, small text, ANSI, wide offsets, wide
    // codes, italic, bold.
    bool ok = s->WriteU16(m_FontId) && WriteFlag(s, m_FontFlagsHasLayout) && WriteFlag(s, m_FontFlagsShiftJIS)
        && WriteFlag(s, m_FontFlagsSmallText) && WriteFlag(s, m_FontFlagsANSI) && s->WriteBits(wideOffsets, 1)
        && WriteFlag(s, m_CodeTable->m_FontFlagsWideCodes) && WriteFlag(s, m_FontFlagsItalic)
        && WriteFlag(s, m_FontFlagsBold) && s->WriteU8(m_LanguageCode) && m_FontName->WriteSWF(s)
        && s->WriteU16(static_cast<std::uint16_t>(glyphs));
    // One extra position, the end of the outlines, becomes the offset of the code table.
    positions.push_back(shapeBytes);
    for (const std::uint64_t at : positions)
        ok = ok && (wideOffsets ? s->WriteU32(static_cast<std::uint32_t>(table + at))
                                : s->WriteU16(static_cast<std::uint16_t>(table + at)));
    // Rewinds the buffer before its bytes are copied after the offset table.
    shapes.SetPosition(0);
    ok = ok && s->WriteBuf(shapes.GetData(), static_cast<unsigned long>(shapeBytes)) && m_CodeTable->WriteSWF(s);
    if (!ok)
        return false;
    if (!IsSet(m_FontFlagsHasLayout))
        return Clean(s);
    return WriteLayout(s, static_cast<unsigned long>(glyphs));
}

bool CDefineFont2Tag::WriteLayout(CSWFStream* s, unsigned long glyphs)
{
    // A layout font must have all three layout tables; SetFontFlagsHasLayout(true) creates them.
    if (!m_FontAdvanceTable || !m_FontBoundsTable || !m_KerningRecords)
        return false;
    // The advance table must hold 2 bytes per glyph, or the write fails.
    if (m_FontAdvanceTable->m_Data->GetSize() != 2ull * glyphs) {
        Report(kItemWriteFailed, static_cast<int>(glyphs), 4, "%s", "the advance table does not hold one advance per glyph");
        return false;
    }
    if (!s->WriteS16(m_FontAscent) || !s->WriteS16(m_FontDescent) || !s->WriteS16(m_FontLeading)
        || !m_FontAdvanceTable->WriteSWF(s))
        return false;
    const auto bounds = static_cast<unsigned long>(m_FontBoundsTable->GetSize());
    // Layout that ended after the advances is written the same way, so that it reads
    // back as it came.
    if (bounds == 0 && glyphs != 0 && m_KerningRecords->GetSize() == 0)
        return Clean(s);
    if (bounds != glyphs) {
        Report(kItemWriteFailed, static_cast<int>(bounds), 4, "%s", "the bounds table does not hold one rectangle per glyph");
        return false;
    }
    // Sets the count to the glyph count; the check above has already made sure it matches.
    m_FontBoundsTable->SetCount(glyphs);
    // The kerning records take the code table's width, which is the width written in the flags.
    m_KerningRecords->SetFontFlagsWideCodes(IsSet(m_CodeTable->m_FontFlagsWideCodes));
    return m_FontBoundsTable->WriteSWF(s)
        && Model::Fits(this, static_cast<std::uint64_t>(m_KerningRecords->GetSize()), 16, "kerning count")
        && s->WriteU16(static_cast<std::uint16_t>(m_KerningRecords->GetSize()))
        && m_KerningRecords->WriteSWF(s);
}

void CDefineFont2Tag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // Layout is switched on in the copy before the tables are installed, because turning it on
    // replaces any tables the copy holds.
    if (auto* c = CopyAs<CDefineFontTag>(this, parent, style, out)) {
        c->m_FontFlagsShiftJIS = m_FontFlagsShiftJIS;
        c->m_FontFlagsANSI = m_FontFlagsANSI;
        c->m_FontFlagsItalic = m_FontFlagsItalic;
        c->m_FontFlagsBold = m_FontFlagsBold;
        c->SetLanguageCode(m_LanguageCode);
        c->SetFontName(m_FontName.get());
        c->SetCodeTable(m_CodeTable.get());
        c->m_FontAscent = m_FontAscent;
        c->m_FontDescent = m_FontDescent;
        c->m_FontLeading = m_FontLeading;
        c->SetFontFlagsHasLayout(IsSet(m_FontFlagsHasLayout));
        if (IsSet(m_FontFlagsHasLayout)) {
            c->SetFontAdvancedTable(m_FontAdvanceTable.get());
            c->SetFontBoundsTable(m_FontBoundsTable.get());
            c->SetKerningRecords(m_KerningRecords.get());
        }
        c->m_FontFlagsSmallText = m_FontFlagsSmallText;
    }
}

void CDefineFont2Tag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("font id", static_cast<std::int64_t>(m_FontId));
    d.Text("name", m_FontName->GetStr());
    d.Field("has layout", static_cast<std::int64_t>(m_FontFlagsHasLayout));
    d.Field("shift jis", static_cast<std::int64_t>(m_FontFlagsShiftJIS));
    d.Field("small text", static_cast<std::int64_t>(m_FontFlagsSmallText));
    d.Field("ansi", static_cast<std::int64_t>(m_FontFlagsANSI));
    d.Field("italic", static_cast<std::int64_t>(m_FontFlagsItalic));
    d.Field("bold", static_cast<std::int64_t>(m_FontFlagsBold));
    d.Field("language code", static_cast<std::int64_t>(m_LanguageCode));
    d.Field("glyphs", static_cast<std::int64_t>(GetGlyphCount()));
    d.Child("glyph shapes", m_GlyphShapeTable.get());
    d.Child("code table", m_CodeTable.get());
    // The layout values and tables are listed only when the has-layout flag is set.
    if (IsSet(m_FontFlagsHasLayout)) {
        d.Field("ascent", static_cast<std::int64_t>(m_FontAscent));
        d.Field("descent", static_cast<std::int64_t>(m_FontDescent));
        d.Field("leading", static_cast<std::int64_t>(m_FontLeading));
        d.Child("advances", m_FontAdvanceTable.get());
        d.Child("bounds", m_FontBoundsTable.get());
        d.Child("kerning", m_KerningRecords.get());
    }
}
