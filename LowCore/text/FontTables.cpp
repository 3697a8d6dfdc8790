/*
 * Implements the per-glyph tables of a font: glyph outlines, character codes, advances, bounds and
 * kerning pairs. The code and advance tables keep raw bytes, so their counts come from the byte
 * size divided by the entry width. The bounds and kerning lists are counted item lists; a read
 * succeeds only when the number of items equals the count set beforehand. Kerning records take
 * their code width from their list, both at creation and through SetFontFlagsWideCodes.
 * FirstValues prints the first raw values for the dumps.
 */
#include "LowCore/text/FontTables.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/shapes/VectorSupport.h"

#include <string>

using Model::Clean;

namespace {

// The first values of a little-endian table, for the dump.
std::string FirstValues(const CSWFStream& data, unsigned size, bool isSigned)
{
    std::string out;
    const std::uint8_t* p = data.GetData();
    // The count is rounded down, so a trailing odd byte in a 2-byte table is not shown.
    const unsigned long count = data.GetSize() / size;
    const unsigned long shown = count < 24 ? count : 24;
    for (unsigned long i = 0; i < shown; ++i) {
        // Little-endian: with size 2, the bytes 0x34 0x12 give 0x1234, which is 4660.
        long v = p[i * size];
        if (size == 2)
            v |= static_cast<long>(p[i * size + 1]) << 8;
        // The cast sign-extends, so the bytes 0xFF 0xFF print as -1 instead of 65535.
        if (isSigned && size == 2)
            v = static_cast<std::int16_t>(v);
        out += (i ? " " : "") + std::to_string(v);
    }
    // At most 24 values are printed; " ..." marks that more follow.
    if (shown < count)
        out += " ...";
    return out;
}

} // namespace

CGlyphShapeTableItem::CGlyphShapeTableItem(CSWFObject* parent, unsigned char)
    : CSWFItemsDefineCountable(parent, 3)
{
    m_DefaultClassID = ID_CShapeItem;
}

unsigned long CFontCodeTableItem::GetCount() const
{
    // The same bytes count differently by width: 6 bytes are 6 narrow codes or 3 wide ones.
    return m_Data->GetSize() / CodeSize();
}

void CFontCodeTableItem::SetCount(unsigned long count)
{
    // Only a count that differs from the current one resizes the next read, as count times the
    // code size.
    if (count != GetCount())
        SetReadingSize(count * CodeSize());
}

void CFontCodeTableItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CDumpItem>(this, parent, style, out))
        c->m_FontFlagsWideCodes = m_FontFlagsWideCodes;
}

void CFontCodeTableItem::Describe(CObjectDescriber& d) const
{
    d.Field("wide codes", static_cast<std::int64_t>(m_FontFlagsWideCodes));
    d.Field("codes", static_cast<std::int64_t>(GetCount()));
    d.Text("first codes", FirstValues(*m_Data, static_cast<unsigned>(CodeSize()), false));
}

void CFontTableAdvancedItem::SetCount(unsigned long count)
{
    if (count != GetCount())
        SetReadingSize(count * 2);
}

void CFontTableAdvancedItem::Describe(CObjectDescriber& d) const
{
    d.Field("advances", static_cast<std::int64_t>(GetCount()));
    d.Text("first advances", FirstValues(*m_Data, 2, true));
}

CRectTableItem::CRectTableItem(CSWFObject* parent, unsigned char style) : CSWFItemsDefineCountable(parent, style)
{
    m_DefaultClassID = ID_CRectItem;
}

bool CRectTableItem::ReadSWF(CSWFStream* s)
{
    // The list read must succeed, and the number of rectangles read must equal the count set
    // before the read.
    return Vector::ListReadClean(*this, CSWFItemsDefineCountable::ReadSWF(s), s)
        && static_cast<unsigned long>(GetSize()) == m_Count;
}

bool CKerningRecordItem::ReadSWF(CSWFStream* s)
{
    // The wide flag is set by the owning list before the read. It decides whether the two codes
    // take 16 or 8 bits each.
    if (m_FontFlagsWideCodes == 1) {
        m_FontKerningCode1 = s->GetU16();
        m_FontKerningCode2 = s->GetU16();
    } else {
        m_FontKerningCode1 = s->GetU8();
        m_FontKerningCode2 = s->GetU8();
    }
    // The adjustment is always signed 16-bit, whatever the code width.
    m_FontKerningAdjustment = s->GetS16();
    return Clean(s);
}

bool CKerningRecordItem::WriteSWF(CSWFStream* s)
{
    // The write uses the same width the read used, so a record read back comes out the same size.
    const unsigned bits = m_FontFlagsWideCodes == 1 ? 16 : 8;
    const auto code = [&](std::uint16_t c) {
        return bits == 16 ? s->WriteU16(c) : Model::WriteUnsigned(this, s, c, 8, "kerning code");
    };
    return code(m_FontKerningCode1) && code(m_FontKerningCode2) && s->WriteS16(m_FontKerningAdjustment);
}

void CKerningRecordItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_FontFlagsWideCodes = m_FontFlagsWideCodes;
        c->m_FontKerningCode1 = m_FontKerningCode1;
        c->m_FontKerningCode2 = m_FontKerningCode2;
        c->m_FontKerningAdjustment = m_FontKerningAdjustment;
    }
}

void CKerningRecordItem::Describe(CObjectDescriber& d) const
{
    d.Field("code 1", static_cast<std::int64_t>(m_FontKerningCode1));
    d.Field("code 2", static_cast<std::int64_t>(m_FontKerningCode2));
    d.Field("adjustment", static_cast<std::int64_t>(m_FontKerningAdjustment));
}

CKerningRecordsItem::CKerningRecordsItem(CSWFObject* parent, unsigned char style)
    : CSWFItemsDefineCountable(parent, style)
{
    m_DefaultClassID = ID_CKerningRecordItem;
}

bool CKerningRecordsItem::CreateItem(SWFItemPtr& out, int id)
{
    // Records made while the list reads take the list's width, so each one reads its codes with
    // the width the font gives.
    if (!CSWFItemsDefineCountable::CreateItem(out, id))
        return false;
    if (out->GetClassID() == ID_CKerningRecordItem)
        static_cast<CKerningRecordItem*>(out.get())->m_FontFlagsWideCodes = m_FontFlagsWideCodes;
    return true;
}

bool CKerningRecordsItem::ReadSWF(CSWFStream* s)
{
    // As with the bounds, the read fails unless the records read match the kerning count set
    // beforehand.
    return Vector::ListReadClean(*this, CSWFItemsDefineCountable::ReadSWF(s), s)
        && static_cast<unsigned long>(GetSize()) == m_Count;
}

void CKerningRecordsItem::SetFontFlagsWideCodes(bool wide)
{
    // Every record follows, also when the list's flag is unchanged: a record of the
    // other width would be written in a form the reader does not expect.
    const std::uint8_t flag = wide ? 1 : 0;
    // Stores the new width on the list first, so records created later inherit it through
    // CreateItem.
    m_FontFlagsWideCodes = flag;
    for (int i = 0; i < GetSize(); ++i)
        if (CSWFItem* item = GetItem(i); item && item->GetClassID() == ID_CKerningRecordItem)
            static_cast<CKerningRecordItem*>(item)->m_FontFlagsWideCodes = flag;
}

void CKerningRecordsItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItemsDefineCountable>(this, parent, style, out))
        c->m_FontFlagsWideCodes = m_FontFlagsWideCodes;
}
