/*
 * Models the two SWF line style forms and their list. A LINESTYLE2 record holds either a colour or
 * a fill, and its setters keep one of the two in step with m_HasFillFlag. Reading a LINESTYLE2
 * takes the width, then the shared stroke bits, and the fill flag among those bits picks which
 * paint is read next. The list fixes its record form from the item style it is made with, converts
 * records between forms through the two converters here when copied, and refuses to write while it
 * holds a record of the other form.
 */
#include "LowCore/shapes/LineStyles.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/shapes/LineStroke.h"
#include "LowCore/shapes/VectorSupport.h"

using Model::Clean;
using Model::InstallCopy;
using Model::IsSet;

namespace {

// LINESTYLE has the meaning of a LINESTYLE2 with round caps and joins and no flags.
SWFItemPtr ToSecondForm(const CSWFItem& record, CSWFObject* parent, unsigned char style)
{
    // Any record that is not a plain LINESTYLE yields null and is left unconverted.
    if (record.GetClassID() != ID_CLineStyleItem)
        return nullptr;
    const auto& first = static_cast<const CLineStyleItem&>(record);
    auto second = std::make_unique<CLineStyle2Item>(parent, style);
    second->m_Width = first.m_Width;
    second->SetColor(first.m_Color.get());
    return second;
}

// A LINESTYLE2 with a colour keeps its width and colour; the stroke details that
// LINESTYLE cannot express are dropped. One with a fill has no LINESTYLE form.
SWFItemPtr ToFirstForm(const CSWFItem& record, CSWFObject* parent, unsigned char style)
{
    if (record.GetClassID() != ID_CLineStyle2Item)
        return nullptr;
    const auto& second = static_cast<const CLineStyle2Item&>(record);
    // A style missing its colour is refused too, because the LINESTYLE form has no other paint to
    // carry.
    if (IsSet(second.m_HasFillFlag) || !second.m_Color)
        return nullptr;
    auto first = std::make_unique<CLineStyleItem>(parent, style);
    first->m_Width = second.m_Width;
    first->SetColor(second.m_Color.get());
    return first;
}

} // namespace

CLineStyleItem::CLineStyleItem(CSWFObject* parent, unsigned char style)
    : TFieldRecord(parent, style), m_Color(std::make_unique<CColorItem>(parent, style))
{
}

void CLineStyleItem::SetColor(const CColorItem* color)
{
    InstallCopy(m_Color, color, m_Parent, m_ItemStyle);
}

void CLineStyle2Item::SetColor(const CColorItem* color)
{
    // A null colour leaves the style untouched rather than removing its current paint.
    if (color == nullptr)
        return;
    CLineStyleItem::SetColor(color);
    m_FillType.reset();
    m_HasFillFlag = 0;
}

void CLineStyle2Item::SetFillType(const CFillStyleItem* fill)
{
    if (fill == nullptr)
        return;
    InstallCopy(m_FillType, fill, m_Parent, m_ItemStyle);
    m_Color.reset();
    m_HasFillFlag = 1;
}

void CLineStyle2Item::SetHasFillFlag(bool hasFill)
{
    // When the flag is unchanged nothing is rebuilt, so an installed colour or fill survives.
    if (IsSet(m_HasFillFlag) == hasFill)
        return;
    // Switching drops the other side's paint and makes a blank one only if none exists; for
    // example, turning the flag on discards the colour and adds a default fill style.
    if (hasFill) {
        m_Color.reset();
        if (!m_FillType)
            m_FillType = std::make_unique<CFillStyleItem>(m_Parent, m_ItemStyle);
    } else {
        m_FillType.reset();
        if (!m_Color)
            m_Color = std::make_unique<CColorItem>(m_Parent, m_ItemStyle);
    }
    m_HasFillFlag = hasFill ? 1 : 0;
}

bool CLineStyle2Item::ReadSWF(CSWFStream* s)
{
    m_Width = s->GetU16();
    // Stroke::Read sets the fill flag through SetHasFillFlag, so by the next line the slot that
    // matches the flag exists and the paint can be read into it.
    Stroke::Read(*this, s);
    CSWFItem* paint = IsSet(m_HasFillFlag) ? static_cast<CSWFItem*>(m_FillType.get()) : m_Color.get();
    // A missing paint fails the read instead of leaving its bytes unread.
    return paint != nullptr && paint->ReadSWF(s) && Clean(s);
}

bool CLineStyle2Item::WriteSWF(CSWFStream* s)
{
    CSWFItem* paint = IsSet(m_HasFillFlag) ? static_cast<CSWFItem*>(m_FillType.get()) : m_Color.get();
    // The paint is checked before any byte is written, so a style missing its paint writes nothing
    // at all.
    return paint != nullptr && s->WriteU16(m_Width) && Stroke::Write(*this, s) && paint->WriteSWF(s);
}

void CLineStyle2Item::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CLineStyleItem>(this, parent, style, out)) {
        Stroke::Copy(*this, *c);
        // Unlike the morph form, which zeroes them, the reserved bits are carried over to the
        // copy.
        c->m_Reserved = m_Reserved;
        c->m_FillType = Model::CopyOrNull(m_FillType, parent, style);
        c->m_HasFillFlag = m_HasFillFlag;
    }
}

void CLineStyle2Item::Describe(CObjectDescriber& d) const
{
    d.Field("width", static_cast<std::int64_t>(m_Width));
    Stroke::Describe(*this, d);
    if (IsSet(m_HasFillFlag))
        d.Child("fill", m_FillType.get());
    else
        d.Child("color", m_Color.get());
}

CLineStyleArrayItem::CLineStyleArrayItem(CSWFObject* parent, unsigned char style)
    : CSWFItemsByteWordCount(parent, style)
{
    // Item style 4 gets LINESTYLE2 records; every other style gets LINESTYLE records.
    m_DefaultClassID = style == 4 ? ID_CLineStyle2Item : ID_CLineStyleItem;
}

bool CLineStyleArrayItem::ReadSWF(CSWFStream* s)
{
    return Vector::ListReadClean(*this, CSWFItemsByteWordCount::ReadSWF(s), s);
}

bool CLineStyleArrayItem::WriteSWF(CSWFStream* s)
{
    // The class check runs first, so a list that mixes forms fails without writing its count.
    return Vector::AllRecordsOfClass(*this, m_DefaultClassID) && CSWFItemsByteWordCount::WriteSWF(s);
}

void CLineStyleArrayItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItemsByteWordCount>(this, parent, style, out)) {
        // The copy's form is the one it was made for, not the source's.
        c->m_DefaultClassID = style == 4 ? ID_CLineStyle2Item : ID_CLineStyleItem;
        // The converter is picked by the copy's form: ToSecondForm when it holds LINESTYLE2,
        // ToFirstForm otherwise. A record that the converter refuses keeps its form, and WriteSWF
        // then fails on it.
        Vector::ConvertRecords(*c, c->m_DefaultClassID, c->HoldsSecondForm() ? ToSecondForm : ToFirstForm);
    }
}

void CLineStyleArrayItem::ForEachBitmapId(const CharacterIdVisitor& visit)
{
    // Only LINESTYLE2 records with the fill flag set and a fill present are visited;
    // colour-painted and plain records name no bitmap.
    for (int i = 0; i < GetSize(); ++i)
        if (auto* line = dyn_cast<CLineStyle2Item>(GetItem(i)); line && IsSet(line->m_HasFillFlag) && line->m_FillType)
            line->m_FillType->ForEachBitmapId(visit);
}
