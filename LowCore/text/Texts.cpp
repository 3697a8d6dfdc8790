/*
 * Models a static text tag: a character id, bounds, a matrix and a list of records in which style
 * parts and glyph parts alternate. The records list owns the two bit widths that every glyph entry
 * is coded with. It hands them to each glyph part before that part is read or written, and each
 * glyph part hands them on to its entries. On write the widths are recomputed from the largest
 * glyph index and advance, and glyph parts longer than one count byte allows are split into
 * several records.
 */
#include "LowCore/text/Texts.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/shapes/VectorSupport.h"

#include <algorithm>

using Model::Clean;
using Model::InstallCopy;
using Model::IsSet;
using Model::ReadFlag;
using Model::WriteFlag;

namespace {

// The most glyphs one record's count byte holds.
constexpr int kMaxRun = 255;
// Runs longer than this are reported, as the authoring tool never makes them.
constexpr int kReportedRun = 250;

// A style part that changes nothing: a record type bit and no flags. It separates
// the records of a split run and stands in for an empty style part that is not
// the end.
constexpr std::uint8_t kPlainStylePart = 0x80;

} // namespace

bool CGlyphEntryItem::ReadSWF(CSWFStream* s)
{
    // A width over 32 cannot fill the 32-bit fields. The records write stops with a report before
    // it stores an advance width over 32.
    if (m_GlyphBits > 32 || m_AdvanceBits > 32)
        return false;
    unsigned long index = 0;
    m_GlyphIndex = s->ReadBits(&index, m_GlyphBits) ? static_cast<std::uint32_t>(index) : 1;
    long advance = 0;
    m_GlyphAdvance = s->ReadS(&advance, m_AdvanceBits) ? static_cast<std::int32_t>(advance) : 1;
    return Clean(s);
}

bool CGlyphEntryItem::WriteSWF(CSWFStream* s)
{
    return Model::WriteUnsigned(this, s, m_GlyphIndex, m_GlyphBits, "glyph index")
        && Model::WriteSigned(this, s, m_GlyphAdvance, m_AdvanceBits, "glyph advance");
}

void CGlyphEntryItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_GlyphIndex = m_GlyphIndex;
        c->m_GlyphAdvance = m_GlyphAdvance;
        // The widths are copied as well, so the copy can be written on its own with the same
        // coding.
        c->m_GlyphBits = m_GlyphBits;
        c->m_AdvanceBits = m_AdvanceBits;
    }
}

void CGlyphEntryItem::Describe(CObjectDescriber& d) const
{
    d.Field("index", static_cast<std::int64_t>(m_GlyphIndex));
    d.Field("advance", static_cast<std::int64_t>(m_GlyphAdvance));
}

CTextRecordType0Item::CTextRecordType0Item(CSWFObject* parent, unsigned char style)
    : CSWFItemsAutoCountable(parent, style)
{
    m_DefaultClassID = ID_CGlyphEntryItem;
}

// The count is a single byte, so a glyph part read from the file holds 0 to 255 entries; WriteSWF
// splits larger parts to stay within this.
bool CTextRecordType0Item::ReadSWFItemsCount(CSWFStream* s, unsigned long& count)
{
    std::uint8_t n = 0;
    const bool ok = s->ReadU8(&n);
    count = n;
    return ok;
}

bool CTextRecordType0Item::ItemReadSWF(CSWFStream* s, CSWFItem* item)
{
    // Only glyph entries receive the part's widths; other item kinds go to the base read as they
    // are.
    if (item->GetClassID() == ID_CGlyphEntryItem) {
        auto* entry = static_cast<CGlyphEntryItem*>(item);
        entry->m_GlyphBits = m_GlyphBits;
        entry->m_AdvanceBits = m_AdvanceBits;
    }
    return CSWFItemsAutoCountable::ItemReadSWF(s, item);
}

bool CTextRecordType0Item::ReadSWF(CSWFStream* s)
{
    const bool ok = CSWFItemsAutoCountable::ReadSWF(s);
    // A glyph part ends on a byte boundary, so the leftover bits of its last entry are dropped
    // before the next part is read.
    s->FlushBits();
    return Vector::ListReadClean(*this, ok, s);
}

bool CTextRecordType0Item::WriteSWF(CSWFStream* s)
{
    const int size = GetSize();
    if (size > kReportedRun)
        if (CSWFMessageSink* sink = GetSink())
            sink->SendText("tTextRecordType0Item is more 250");
    int done = 0;
    // Writes the entries in records of at most 255, each after its count byte, and puts a plain
    // style part before every record after the first, so that the reader's alternation of style
    // and glyph parts still holds. For 600 entries the output is: count 255 and 255 entries, 0x80,
    // count 255 and 255 entries, 0x80, count 90 and 90 entries. An empty part still writes one
    // count byte of 0, because the do loop always runs once.
    do {
        if (done > 0 && !s->WriteU8(kPlainStylePart))
            return false;
        const int run = std::min(size - done, kMaxRun);
        if (!s->WriteU8(static_cast<std::uint8_t>(run)))
            return false;
        for (int i = done; i < done + run; ++i) {
            auto* entry = static_cast<CGlyphEntryItem*>(GetItem(i));
            // A missing or foreign item fails the write instead of being skipped, because the
            // count byte has already promised `run` entries.
            if (entry == nullptr || entry->GetClassID() != ID_CGlyphEntryItem)
                return false;
            entry->m_GlyphBits = m_GlyphBits;
            entry->m_AdvanceBits = m_AdvanceBits;
            if (!entry->WriteSWF(s))
                return false;
        }
        // Each record is padded to a byte before the next count or style byte is written.
        s->FlushBits();
        done += run;
    } while (done < size);
    return Clean(s);
}

void CTextRecordType0Item::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItemsAutoCountable>(this, parent, style, out)) {
        c->m_GlyphBits = m_GlyphBits;
        c->m_AdvanceBits = m_AdvanceBits;
    }
}

bool CTextRecordType1Item::IsEmpty() const
{
    // Empty means that the type bit, the reserved bits and every flag are zero and there is no
    // color, which is the form of a zero byte. The font id, offset and height values are not
    // checked.
    return m_TextRecordType == 0 && m_Reserved == 0 && m_StyleFlagsHasFont == 0 && m_StyleFlagsHasXOffset == 0
        && m_StyleFlagsHasYOffset == 0 && !m_TextColor;
}

void CTextRecordType1Item::SetEmpty()
{
    m_TextRecordType = m_Reserved = 0;
    m_StyleFlagsHasFont = m_StyleFlagsHasXOffset = m_StyleFlagsHasYOffset = 0;
    m_TextColor.reset();
}

void CTextRecordType1Item::SetXOffset(short offset)
{
    // The flag is raised only when the value differs from the stored one; storing the same value
    // again leaves the flag as it was, raised or not.
    if (offset == m_XOffset)
        return;
    m_XOffset = offset;
    m_StyleFlagsHasXOffset = 1;
}

void CTextRecordType1Item::SetYOffset(short offset)
{
    if (offset == m_YOffset)
        return;
    m_YOffset = offset;
    m_StyleFlagsHasYOffset = 1;
}

void CTextRecordType1Item::SetStyleFlagHasColor(bool hasColor)
{
    // Color presence is held as whether m_TextColor exists, not as a flag. A new color is made
    // with this item's parent and style, and an existing color is kept when color is asked for
    // again.
    if (hasColor == (m_TextColor != nullptr))
        return;
    if (hasColor)
        m_TextColor = std::make_unique<CColorItem>(m_Parent, m_ItemStyle);
    else
        m_TextColor.reset();
}

void CTextRecordType1Item::SetTextColor(const CColorItem* color)
{
    InstallCopy(m_TextColor, color, m_Parent, m_ItemStyle);
}

bool CTextRecordType1Item::ReadSWF(CSWFStream* s)
{
    // The flags byte holds, in order: the type bit, three reserved bits, has font, has color, has
    // Y offset and has X offset. The fields then follow as font id, color, X offset, Y offset and
    // height, so X comes before Y even though its flag comes after.
    m_TextRecordType = ReadFlag(s);
    unsigned long reserved = 0;
    CheckReserved(this, s, 3, &reserved, 0);
    m_Reserved = static_cast<std::uint8_t>(reserved);
    m_StyleFlagsHasFont = ReadFlag(s);
    SetStyleFlagHasColor(s->GetU(1) == 1);
    m_StyleFlagsHasYOffset = ReadFlag(s);
    m_StyleFlagsHasXOffset = ReadFlag(s);
    // Without the font flag the font id is set to 0, while the offsets and the height keep
    // whatever values they had before this read.
    m_FontId = IsSet(m_StyleFlagsHasFont) ? s->GetU16() : 0;
    if (m_TextColor) {
        m_TextColor->SetItemStyle(m_ItemStyle);
        if (!m_TextColor->ReadSWF(s))
            return false;
    }
    if (IsSet(m_StyleFlagsHasXOffset))
        m_XOffset = s->GetS16();
    if (IsSet(m_StyleFlagsHasYOffset))
        m_YOffset = s->GetS16();
    if (IsSet(m_StyleFlagsHasFont))
        m_TextHeight = s->GetU16();
    // Style parts end on a byte boundary, like glyph parts.
    s->FlushBits();
    return Clean(s);
}

bool CTextRecordType1Item::WriteSWF(CSWFStream* s)
{
    // The flags are written in the same order as they are read, with the color bit taken from
    // whether m_TextColor exists.
    bool ok = WriteFlag(s, m_TextRecordType) && Model::WriteUnsigned(this, s, m_Reserved, 3, "reserved bits")
        && WriteFlag(s, m_StyleFlagsHasFont) && s->WriteBits(m_TextColor ? 1 : 0, 1)
        && WriteFlag(s, m_StyleFlagsHasYOffset) && WriteFlag(s, m_StyleFlagsHasXOffset);
    if (ok && IsSet(m_StyleFlagsHasFont))
        ok = s->WriteU16(m_FontId);
    if (ok && m_TextColor) {
        m_TextColor->SetItemStyle(m_ItemStyle);
        ok = m_TextColor->WriteSWF(s);
    }
    if (ok && IsSet(m_StyleFlagsHasXOffset))
        ok = s->WriteS16(m_XOffset);
    if (ok && IsSet(m_StyleFlagsHasYOffset))
        ok = s->WriteS16(m_YOffset);
    if (ok && IsSet(m_StyleFlagsHasFont))
        ok = s->WriteU16(m_TextHeight);
    return ok;
}

void CTextRecordType1Item::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_FontId = m_FontId;
        c->m_StyleFlagsHasFont = m_StyleFlagsHasFont;
        c->m_StyleFlagsHasYOffset = m_StyleFlagsHasYOffset;
        c->m_StyleFlagsHasXOffset = m_StyleFlagsHasXOffset;
        // The color is copied under the new parent and style, or left null when this part has
        // none.
        c->m_TextColor = Model::CopyOrNull(m_TextColor, parent, style);
        c->m_XOffset = m_XOffset;
        c->m_YOffset = m_YOffset;
        c->m_TextHeight = m_TextHeight;
        c->m_Reserved = m_Reserved;
        c->m_TextRecordType = m_TextRecordType;
    }
}

void CTextRecordType1Item::Describe(CObjectDescriber& d) const
{
    // An empty style part is listed only as the end.
    if (IsEmpty()) {
        d.Field("end", true);
        return;
    }
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
    if (IsSet(m_StyleFlagsHasFont)) {
        d.Field("font id", static_cast<std::int64_t>(m_FontId));
        d.Field("height", static_cast<std::int64_t>(m_TextHeight));
    }
    if (m_TextColor)
        d.Child("color", m_TextColor.get());
    if (IsSet(m_StyleFlagsHasXOffset))
        d.Field("x offset", static_cast<std::int64_t>(m_XOffset));
    if (IsSet(m_StyleFlagsHasYOffset))
        d.Field("y offset", static_cast<std::int64_t>(m_YOffset));
}

CTextRecordsItem::CTextRecordsItem(CSWFObject* parent, unsigned char style) : CSWFItemsUnCountable(parent, style)
{
    m_DefaultClassID = ID_CTextRecordType0Item;
}

// The list stops at an empty style part, which is how a zero byte in a style position reads back.
bool CTextRecordsItem::IsLastItem(const CSWFItem* item) const
{
    return item != nullptr && item->GetClassID() == ID_CTextRecordType1Item && item->IsEmpty();
}

bool CTextRecordsItem::GetSWFItem(CSWFStream* s, SWFItemPtr& out, int)
{
    // Parts alternate, starting with a style part. The flag says which kind is due and flips on
    // every call, so items 0, 2, 4 and so on are style parts and items 1, 3, 5 and so on are glyph
    // parts.
    const bool glyphPart = m_GlyphPartDue;
    m_GlyphPartDue = !m_GlyphPartDue;
    if (!CreateItem(out, glyphPart ? ID_CTextRecordType0Item : ID_CTextRecordType1Item))
        return false;
    if (glyphPart) {
        auto* part = static_cast<CTextRecordType0Item*>(out.get());
        part->m_GlyphBits = m_GlyphBits;
        part->m_AdvanceBits = m_AdvanceBits;
    }
    return ItemReadSWF(s, out.get());
}

bool CTextRecordsItem::ReadSWF(CSWFStream* s)
{
    // Both widths come as whole bytes before any part, and a stream that is not clean after them
    // fails before any part is read.
    m_GlyphBits = s->GetU8();
    m_AdvanceBits = s->GetU8();
    if (!Clean(s))
        return false;
    // The flag is reset so that every read starts with a style part, even when this item has been
    // read before.
    m_GlyphPartDue = false;
    return Vector::ListReadClean(*this, CSWFItemsUnCountable::ReadSWF(s), s);
}

bool CTextRecordsItem::ItemWriteSWF(CSWFStream* s, CSWFItem* item)
{
    if (item->GetClassID() == ID_CTextRecordType0Item) {
        auto* part = static_cast<CTextRecordType0Item*>(item);
        part->m_GlyphBits = m_GlyphBits;
        part->m_AdvanceBits = m_AdvanceBits;
    }
    return CSWFItemsUnCountable::ItemWriteSWF(s, item);
}

bool CTextRecordsItem::WriteSWF(CSWFStream* s)
{
    std::uint64_t largestIndex = 0;
    std::int64_t largestAdvance = 0;
    for (int i = 0; i < GetSize(); ++i) {
        const CSWFItem* part = GetItem(i);
        if (part == nullptr || part->GetClassID() != ID_CTextRecordType0Item)
            continue;
        const auto* run = static_cast<const CTextRecordType0Item*>(part);
        for (int k = 0; k < run->GetSize(); ++k) {
            const CSWFItem* item = run->GetItem(k);
            if (item == nullptr || item->GetClassID() != ID_CGlyphEntryItem)
                continue;
            const auto* entry = static_cast<const CGlyphEntryItem*>(item);
            largestIndex = std::max<std::uint64_t>(largestIndex, entry->m_GlyphIndex);
            largestAdvance = std::max(largestAdvance, Vector::MaxAbs(entry->m_GlyphAdvance, 0));
        }
    }
    // The index is sized as unsigned and the advance as signed. The widths found here replace the
    // stored ones and are then written as the two header bytes.
    const unsigned glyphBits = GetBitsCount(static_cast<std::int64_t>(largestIndex), false);
    const unsigned advanceBits = GetBitsCount(largestAdvance, true);
    // An advance width over 32 fails with a report, because glyph entries refuse to read such a
    // width.
    if (advanceBits > 32) {
        Report(kItemWriteFailed, static_cast<int>(advanceBits), 4, "%s", "glyph advance too wide for its field");
        return false;
    }
    m_GlyphBits = static_cast<std::uint8_t>(glyphBits);
    m_AdvanceBits = static_cast<std::uint8_t>(advanceBits);
    if (!s->WriteU8(m_GlyphBits) || !s->WriteU8(m_AdvanceBits))
        return false;
    // Style and glyph parts alternate in the file. A part where the other kind is due
    // gets a neutral part of that kind first, and an empty style part inside the list
    // is written as a plain one, so that nothing reads as the end before the end.
    bool glyphPartDue = false;
    for (int i = 0; i < GetSize(); ++i) {
        CSWFItem* part = GetItem(i);
        const bool isGlyphPart = part->GetClassID() == ID_CTextRecordType0Item;
        // When the part that comes next is not the kind that is due, a filler is written first: 0
        // as an empty glyph part, or 0x80 as a plain style part. For the parts style A, style B,
        // glyphs G the output is: A, then 0, B, then G.
        if (isGlyphPart != glyphPartDue && !s->WriteU8(glyphPartDue ? 0 : kPlainStylePart))
            return false;
        // An empty style part would go out as 0 and read back as the end of the list, so it is
        // written as 0x80 instead; it then reads back as a non-empty part with the type bit set.
        const bool ok = (!isGlyphPart && part->IsEmpty()) ? s->WriteU8(kPlainStylePart) : PostSWFItem(s, part);
        if (!ok)
            return false;
        glyphPartDue = !isGlyphPart;
    }
    // A list that ends on a style part gets an empty glyph part (count 0), so that a glyph part
    // comes just before the end.
    if (glyphPartDue && !s->WriteU8(0))
        return false;
    return PostLastItem(s);
}

void CTextRecordsItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItemsUnCountable>(this, parent, style, out)) {
        c->m_GlyphBits = m_GlyphBits;
        c->m_AdvanceBits = m_AdvanceBits;
    }
}

void CTextRecordsItem::Describe(CObjectDescriber& d) const
{
    d.Field("glyph bits", static_cast<std::int64_t>(m_GlyphBits));
    d.Field("advance bits", static_cast<std::int64_t>(m_AdvanceBits));
    CSWFItems::Describe(d);
}

// Bounds and matrix are made with kAnyStyle, while the records take the tag's style. ReadSWF and
// WriteSWF hand the records the tag's style again before each use.
CTextTag::CTextTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style),
      m_TextBounds(std::make_unique<CRectItem>(parent, kAnyStyle)),
      m_TextMatrix(std::make_unique<CMatrixItem>(parent, kAnyStyle)),
      m_TextRecords(std::make_unique<CTextRecordsItem>(parent, style))
{
}

void CTextTag::SetTextBounds(const CRectItem* bounds)
{
    InstallCopy(m_TextBounds, bounds, m_Parent, m_ItemStyle);
}

void CTextTag::SetTextMatrix(const CMatrixItem* matrix)
{
    InstallCopy(m_TextMatrix, matrix, m_Parent, m_ItemStyle);
}

void CTextTag::SetTextRecords(const CTextRecordsItem* records)
{
    InstallCopy(m_TextRecords, records, m_Parent, m_ItemStyle);
}

bool CTextTag::ReadSWF(CSWFStream* s)
{
    m_CharacterId = s->GetU16();
    m_TextRecords->SetItemStyle(m_ItemStyle);
    if (!m_TextBounds->ReadSWF(s) || !m_TextMatrix->ReadSWF(s))
        return false;
    return m_TextRecords->ReadSWF(s);
}

bool CTextTag::WriteSWF(CSWFStream* s)
{
    m_TextRecords->SetItemStyle(m_ItemStyle);
    return s->WriteU16(m_CharacterId) && m_TextBounds->WriteSWF(s) && m_TextMatrix->WriteSWF(s)
        && m_TextRecords->WriteSWF(s);
}

void CTextTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_CharacterId = m_CharacterId;
        // The setters copy each part under the copy's own parent and style, not under this tag's.
        c->SetTextBounds(m_TextBounds.get());
        c->SetTextMatrix(m_TextMatrix.get());
        c->SetTextRecords(m_TextRecords.get());
    }
}

void CTextTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("character id", static_cast<std::int64_t>(m_CharacterId));
    d.Child("bounds", m_TextBounds.get());
    d.Child("matrix", m_TextMatrix.get());
    d.Child("records", m_TextRecords.get());
}

// Each style part that names a font reports that font id as shown, so a font named by several
// parts is reported once per part. Glyph parts fail the cast and are skipped.
void CTextTag::ForEachUsedCharacterId(const CharacterIdVisitor& visit)
{
    if (!m_TextRecords)
        return;
    for (int i = 0; i < m_TextRecords->GetSize(); ++i)
        if (auto* style = dyn_cast<CTextRecordType1Item>(m_TextRecords->GetItem(i));
            style && style->m_StyleFlagsHasFont)
            visit(style->m_FontId, CharacterUse::Shows);
}
