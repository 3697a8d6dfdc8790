/*
 * Models the style records of morph shapes: fill styles whose type byte selects a payload object,
 * gradients with paired ratios and colours, fills with paired matrices, and the two line style
 * forms with their list. Every colour in these records is read and written as RGBA through the
 * local helpers, whatever item style the record carries. A fill style's type and payload are kept
 * in step through kMorphFillKinds, which both SetFillStyle and SetFillStyleObject consult. Line
 * style lists pick their record form from the item style, convert records on copy with the two
 * converters here, and refuse to write a record of the other form.
 */
#include "LowCore/shapes/MorphStyles.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/Describe.h"
#include "LowCore/core/ObjectFactory.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/shapes/LineStroke.h"
#include "LowCore/shapes/VectorSupport.h"

using Model::Clean;
using Model::InstallCopy;
using Model::IsSet;

namespace {

// Pairs a fill type byte, as it appears in the stream, with the class that holds that fill's
// payload.
struct MorphFillKind {
    unsigned char type;
    int payloadClass;
};

// The only fill types accepted; SetFillStyle rejects a type byte missing from this table.
constexpr MorphFillKind kMorphFillKinds[] = {
    {0x00, ID_CMorphColorItem},
    {0x10, ID_CMorphLinearGradientItem},
    {0x12, ID_CMorphRadialGradientItem},
    {0x13, ID_CMorphFocalRadialGradientItem},
    {0x40, ID_CMorphTiledBitMapItem},
    {0x41, ID_CMorphClippedBitMapItem},
    {0x42, ID_CMorphNoSmoothTiledBitMapItem},
    {0x43, ID_CMorphNoSmoothClippedBitMapItem},
};

// Every morph colour is RGBA whatever the item style says.
bool ReadRGBA(CColorItem* color, CSWFStream* s)
{
    if (color == nullptr)
        return false;
    // The alpha flag is forced before each read, so a colour made or restyled without alpha still
    // reads its alpha component.
    color->m_HasAlpha = true;
    return color->ReadSWF(s) && Clean(s);
}

bool WriteRGBA(CColorItem* color, CSWFStream* s)
{
    if (color == nullptr)
        return false;
    // Forced again on write, so the bytes written match what ReadRGBA expects to read.
    color->m_HasAlpha = true;
    return color->WriteSWF(s);
}

// Builds colours already in RGBA form for members that exist before any read.
std::unique_ptr<CColorItem> NewRGBA(CSWFObject* parent, unsigned char style)
{
    auto color = std::make_unique<CColorItem>(parent, style);
    color->m_HasAlpha = true;
    return color;
}

// The first line style form means the second with round caps and joins, no flags.
SWFItemPtr ToSecondForm(const CSWFItem& record, CSWFObject* parent, unsigned char style)
{
    // Only first-form morph line styles convert; anything else yields null and keeps its form.
    if (record.GetClassID() != ID_CMorphLineStyleItem)
        return nullptr;
    const auto& first = static_cast<const CMorphLineStyleItem&>(record);
    auto second = std::make_unique<CMorphLineStyle2Item>(parent, style);
    second->m_StartWidth = first.m_StartWidth;
    second->m_EndWidth = first.m_EndWidth;
    // The colours go through the setters, under the new record's parent and style.
    second->SetStartColor(first.m_StartColor.get());
    second->SetEndColor(first.m_EndColor.get());
    return second;
}

// A second-form style with colours keeps widths and colours; one with a fill has no
// first form.
SWFItemPtr ToFirstForm(const CSWFItem& record, CSWFObject* parent, unsigned char style)
{
    if (record.GetClassID() != ID_CMorphLineStyle2Item)
        return nullptr;
    const auto& second = static_cast<const CMorphLineStyle2Item&>(record);
    // A record without colours, as GetHasColors reports, is refused as well.
    if (IsSet(second.m_HasFillFlag) || !second.GetHasColors())
        return nullptr;
    auto first = std::make_unique<CMorphLineStyleItem>(parent, style);
    first->m_StartWidth = second.m_StartWidth;
    first->m_EndWidth = second.m_EndWidth;
    first->SetStartColor(second.m_StartColor.get());
    first->SetEndColor(second.m_EndColor.get());
    return first;
}

// Item style 4 selects the second line style form; every other style selects the first.
int LineFormOf(unsigned char style)
{
    return style == 4 ? ID_CMorphLineStyle2Item : ID_CMorphLineStyleItem;
}

} // namespace

// A linear scan of kMorphFillKinds; 0 means the type is unknown. For example, 0x11 is not listed
// and gives 0.
int MorphFillPayloadClass(unsigned char type)
{
    for (const auto& k : kMorphFillKinds)
        if (k.type == type)
            return k.payloadClass;
    return 0;
}

// The style argument is ignored, and both colours are built under style 3, RGBA either way.
CMorphColorItem::CMorphColorItem(CSWFObject* parent, unsigned char)
    : CSWFItem(parent, 3), m_StartColor(NewRGBA(parent, 3)), m_EndColor(NewRGBA(parent, 3))
{
}

void CMorphColorItem::SetStartColor(const CColorItem* color)
{
    InstallCopy(m_StartColor, color, m_Parent, m_ItemStyle);
}

void CMorphColorItem::SetEndColor(const CColorItem* color)
{
    InstallCopy(m_EndColor, color, m_Parent, m_ItemStyle);
}

bool CMorphColorItem::ReadSWF(CSWFStream* s)
{
    // Reads the start colour, then the end colour; a failed start read skips the end.
    return ReadRGBA(m_StartColor.get(), s) && ReadRGBA(m_EndColor.get(), s);
}

bool CMorphColorItem::WriteSWF(CSWFStream* s)
{
    return WriteRGBA(m_StartColor.get(), s) && WriteRGBA(m_EndColor.get(), s);
}

void CMorphColorItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->SetStartColor(m_StartColor.get());
        c->SetEndColor(m_EndColor.get());
    }
}

void CMorphColorItem::Describe(CObjectDescriber& d) const
{
    d.Child("start color", m_StartColor.get());
    d.Child("end color", m_EndColor.get());
}

CMorphGradRecordItem::CMorphGradRecordItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style), m_StartColor(NewRGBA(parent, style)), m_EndColor(NewRGBA(parent, style))
{
}

void CMorphGradRecordItem::SetStartColor(const CColorItem* color)
{
    InstallCopy(m_StartColor, color, m_Parent, m_ItemStyle);
}

void CMorphGradRecordItem::SetEndColor(const CColorItem* color)
{
    InstallCopy(m_EndColor, color, m_Parent, m_ItemStyle);
}

bool CMorphGradRecordItem::ReadSWF(CSWFStream* s)
{
    // The layout interleaves the two stops: start ratio, start colour, end ratio, end colour.
    m_StartRatio = s->GetU8();
    const bool start = ReadRGBA(m_StartColor.get(), s);
    // The end ratio byte is read even after a failed start colour; the result still fails through
    // start.
    m_EndRatio = s->GetU8();
    return start && ReadRGBA(m_EndColor.get(), s);
}

bool CMorphGradRecordItem::WriteSWF(CSWFStream* s)
{
    // As on read, the end ratio byte is written even if the start ratio or colour failed, and the
    // result is then false.
    const bool start = s->WriteU8(m_StartRatio) && WriteRGBA(m_StartColor.get(), s);
    const bool endRatio = s->WriteU8(m_EndRatio);
    return start && endRatio && WriteRGBA(m_EndColor.get(), s);
}

void CMorphGradRecordItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_StartRatio = m_StartRatio;
        c->SetStartColor(m_StartColor.get());
        c->m_EndRatio = m_EndRatio;
        c->SetEndColor(m_EndColor.get());
    }
}

void CMorphGradRecordItem::Describe(CObjectDescriber& d) const
{
    d.Field("start ratio", static_cast<std::int64_t>(m_StartRatio));
    d.Child("start color", m_StartColor.get());
    d.Field("end ratio", static_cast<std::int64_t>(m_EndRatio));
    d.Child("end color", m_EndColor.get());
}

CMorphGradientItem::CMorphGradientItem(CSWFObject* parent, unsigned char style) : CSWFItemsByteCount(parent, style)
{
    // Records added to the list default to morph gradient records.
    m_DefaultClassID = ID_CMorphGradRecordItem;
}

bool CMorphGradientItem::ReadSWFItemsCount(CSWFStream* s, unsigned long& count)
{
    std::uint8_t head = 0;
    // On a failed read the count is zeroed, so no stale count is left behind.
    if (!s->ReadU8(&head)) {
        count = 0;
        return false;
    }
    // One head byte packs the spread mode in its top two bits, the interpolation mode in the next
    // two and the record count in the low four. For example, 0x52 gives spread 1, interpolation 1
    // and 2 records.
    m_SpreadMode = static_cast<std::uint8_t>(head >> 6);
    m_InterpolationMode = static_cast<std::uint8_t>((head >> 4) & 3);
    count = head & 0x0F;
    return true;
}

bool CMorphGradientItem::WriteSWFItemsCount(CSWFStream* s, unsigned long count)
{
    // Each part must fit its bits: at most 15 records and modes up to 3. A larger value is
    // reported and fails instead of spilling into the next field.
    if (count > 15 || m_SpreadMode > 3 || m_InterpolationMode > 3) {
        Report(kItemWriteFailed, static_cast<int>(count), 4, "%s", "morph gradient head does not fit its byte");
        return false;
    }
    // Packs in the order ReadSWFItemsCount unpacks; for example, spread 1, interpolation 1 and 2
    // records give 0x52.
    return s->WriteU8(static_cast<std::uint8_t>((m_SpreadMode << 6) | (m_InterpolationMode << 4) | count));
}

bool CMorphGradientItem::ReadSWF(CSWFStream* s)
{
    return Vector::ListReadClean(*this, CSWFItemsByteCount::ReadSWF(s), s);
}

void CMorphGradientItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItemsByteCount>(this, parent, style, out)) {
        c->m_SpreadMode = m_SpreadMode;
        c->m_InterpolationMode = m_InterpolationMode;
    }
}

void CMorphGradientItem::Describe(CObjectDescriber& d) const
{
    if (m_SpreadMode)
        d.Field("spread mode", static_cast<std::int64_t>(m_SpreadMode));
    if (m_InterpolationMode)
        d.Field("interpolation mode", static_cast<std::int64_t>(m_InterpolationMode));
    d.Field("records", static_cast<std::int64_t>(GetSize()));
    CSWFItemsByteCount::Describe(d);
}

bool CMorphFocalGradientItem::ReadSWF(CSWFStream* s)
{
    if (!CMorphGradientItem::ReadSWF(s))
        return false;
    // The two focal points follow the gradient records, start first.
    m_StartFocalPoint = s->GetFixed8();
    m_EndFocalPoint = s->GetFixed8();
    return Clean(s);
}

bool CMorphFocalGradientItem::WriteSWF(CSWFStream* s)
{
    // Writes the gradient list first, then the focal points, in the order ReadSWF reads them.
    return CSWFItemsByteCount::WriteSWF(s) && s->WriteFixed8(m_StartFocalPoint) && s->WriteFixed8(m_EndFocalPoint);
}

void CMorphFocalGradientItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CMorphGradientItem>(this, parent, style, out)) {
        c->m_StartFocalPoint = m_StartFocalPoint;
        c->m_EndFocalPoint = m_EndFocalPoint;
    }
}

void CMorphFocalGradientItem::Describe(CObjectDescriber& d) const
{
    CMorphGradientItem::Describe(d);
    d.Field("start focal point", m_StartFocalPoint);
    d.Field("end focal point", m_EndFocalPoint);
}

// Both matrices take kAnyStyle; no gradient exists until a subclass calls SetGradientType.
CMorphFillGradientItem::CMorphFillGradientItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style),
      m_StartGradientMatrix(std::make_unique<CMatrixItem>(parent, kAnyStyle)),
      m_EndGradientMatrix(std::make_unique<CMatrixItem>(parent, kAnyStyle))
{
}

void CMorphFillGradientItem::SetStartMatrix(const CMatrixItem* matrix)
{
    InstallCopy(m_StartGradientMatrix, matrix, m_Parent, m_ItemStyle);
}

void CMorphFillGradientItem::SetEndMatrix(const CMatrixItem* matrix)
{
    InstallCopy(m_EndGradientMatrix, matrix, m_Parent, m_ItemStyle);
}

void CMorphFillGradientItem::SetGradient(const CMorphGradientItem* gradient)
{
    InstallCopy(m_Gradient, gradient, m_Parent, m_ItemStyle);
}

void CMorphFillGradientItem::SetGradientType(unsigned char type)
{
    // 0x10 and 0x12 get a plain gradient and 0x13 a focal one, matching the table's gradient
    // entries; any other type leaves the gradient as it was.
    if (type == 0x10 || type == 0x12)
        m_Gradient = std::make_unique<CMorphGradientItem>(m_Parent, m_ItemStyle);
    else if (type == 0x13)
        m_Gradient = std::make_unique<CMorphFocalGradientItem>(m_Parent, m_ItemStyle);
}

bool CMorphFillGradientItem::ReadSWF(CSWFStream* s)
{
    // A fill without a gradient fails before reading its matrices.
    if (!m_Gradient)
        return false;
    // The gradient is given the fill's item style before each read and each write.
    m_Gradient->SetItemStyle(m_ItemStyle);
    return m_StartGradientMatrix->ReadSWF(s) && m_EndGradientMatrix->ReadSWF(s) && m_Gradient->ReadSWF(s);
}

bool CMorphFillGradientItem::WriteSWF(CSWFStream* s)
{
    if (!m_Gradient)
        return false;
    m_Gradient->SetItemStyle(m_ItemStyle);
    return m_StartGradientMatrix->WriteSWF(s) && m_EndGradientMatrix->WriteSWF(s) && m_Gradient->WriteSWF(s);
}

void CMorphFillGradientItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->SetStartMatrix(m_StartGradientMatrix.get());
        c->SetEndMatrix(m_EndGradientMatrix.get());
        // The gradient comes back null when the source has none, rather than going through
        // SetGradient.
        c->m_Gradient = Model::CopyOrNull(m_Gradient, parent, style);
    }
}

void CMorphFillGradientItem::Describe(CObjectDescriber& d) const
{
    d.Child("start matrix", m_StartGradientMatrix.get());
    d.Child("end matrix", m_EndGradientMatrix.get());
    d.Child("gradient", m_Gradient.get());
}

CMorphLinearGradientItem::CMorphLinearGradientItem(CSWFObject* parent, unsigned char style)
    : CMorphFillGradientItem(parent, style)
{
    // Each subclass fixes its gradient kind at construction, linear in this one.
    SetGradientType(0x10);
}

CMorphRadialGradientItem::CMorphRadialGradientItem(CSWFObject* parent, unsigned char style)
    : CMorphFillGradientItem(parent, style)
{
    SetGradientType(0x12);
}

CMorphFocalRadialGradientItem::CMorphFocalRadialGradientItem(CSWFObject* parent, unsigned char style)
    : CMorphFillGradientItem(parent, style)
{
    SetGradientType(0x13);
}

CMorphFillBitMapItem::CMorphFillBitMapItem(CSWFObject* parent, unsigned char style)
    : TFieldRecord(parent, style), m_StartBitmapMatrix(std::make_unique<CMatrixItem>(parent, kAnyStyle)),
      m_EndBitmapMatrix(std::make_unique<CMatrixItem>(parent, kAnyStyle))
{
}

void CMorphFillBitMapItem::SetStartMatrix(const CMatrixItem* matrix)
{
    InstallCopy(m_StartBitmapMatrix, matrix, m_Parent, m_ItemStyle);
}

void CMorphFillBitMapItem::SetEndMatrix(const CMatrixItem* matrix)
{
    InstallCopy(m_EndBitmapMatrix, matrix, m_Parent, m_ItemStyle);
}

// A new fill style starts with a morph colour payload.
CMorphFillStyleItem::CMorphFillStyleItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style), m_FillStyleObject(std::make_unique<CMorphColorItem>(parent, style))
{
}

void CMorphFillStyleItem::SetFillStyle(unsigned char type)
{
    // Asking for the current type keeps the existing payload, so a read of the same type reuses
    // it.
    if (type == m_FillStyleType)
        return;
    const int payloadClass = MorphFillPayloadClass(type);
    // An unknown type reports kBadValue and leaves the type and payload unchanged; ReadSWF then
    // sees that the type did not change.
    if (payloadClass == 0) {
        Report(kBadValue, 0, 7, "FillStyle");
        return;
    }
    SWFObjectPtr payload = NewInstance(payloadClass, m_Parent, m_ItemStyle);
    // A failed NewInstance also leaves the type and payload as they were.
    if (!payload)
        return;
    m_FillStyleObject.reset(static_cast<CSWFItem*>(payload.release()));
    m_FillStyleType = type;
}

void CMorphFillStyleItem::SetFillStyleObject(const CSWFItem* payload)
{
    // A null payload, or the payload already installed, is ignored.
    if (payload == nullptr || payload == m_FillStyleObject.get())
        return;
    // The type follows the payload's class; a class missing from kMorphFillKinds leaves the type
    // as it was.
    for (const auto& k : kMorphFillKinds)
        if (k.payloadClass == payload->GetClassID())
            m_FillStyleType = k.type;
    InstallCopy(m_FillStyleObject, payload, m_Parent, m_ItemStyle);
}

bool CMorphFillStyleItem::ReadSWF(CSWFStream* s)
{
    std::uint8_t type = 0;
    if (!s->ReadU8(&type))
        return false;
    SetFillStyle(type);
    // Fails when SetFillStyle rejected the type, so a read of an unknown type stops before any
    // payload byte.
    if (m_FillStyleType != type || !m_FillStyleObject)
        return false;
    return m_FillStyleObject->ReadSWF(s) && Clean(s);
}

bool CMorphFillStyleItem::WriteSWF(CSWFStream* s)
{
    // A style without a payload writes nothing and fails.
    return m_FillStyleObject && s->WriteU8(m_FillStyleType) && m_FillStyleObject->WriteSWF(s);
}

void CMorphFillStyleItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->SetFillStyleObject(m_FillStyleObject.get());
        // Set after SetFillStyleObject, so the copy's type is the source's even when the payload
        // class is not in the table.
        c->m_FillStyleType = m_FillStyleType;
    }
}

void CMorphFillStyleItem::Describe(CObjectDescriber& d) const
{
    d.Field("type", static_cast<std::int64_t>(m_FillStyleType));
    d.Child("payload", m_FillStyleObject.get());
}

// The style argument is ignored: the list always uses style 3 and holds morph fill style records.
CMorphFillStylesItem::CMorphFillStylesItem(CSWFObject* parent, unsigned char) : CSWFItemsByteWordCount(parent, 3)
{
    m_DefaultClassID = ID_CMorphFillStyleItem;
}

bool CMorphFillStylesItem::ReadSWF(CSWFStream* s)
{
    return Vector::ListReadClean(*this, CSWFItemsByteWordCount::ReadSWF(s), s);
}

CMorphLineStyleItem::CMorphLineStyleItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style), m_StartColor(NewRGBA(parent, style)), m_EndColor(NewRGBA(parent, style))
{
}

void CMorphLineStyleItem::SetHasColors(bool hasColors)
{
    // Does nothing when the state already matches; otherwise both colours are made or both are
    // dropped.
    if (GetHasColors() == hasColors)
        return;
    if (hasColors) {
        // Only a missing colour is created, so an existing one survives.
        if (!m_StartColor)
            m_StartColor = NewRGBA(m_Parent, m_ItemStyle);
        if (!m_EndColor)
            m_EndColor = NewRGBA(m_Parent, m_ItemStyle);
    } else {
        m_StartColor.reset();
        m_EndColor.reset();
    }
}

void CMorphLineStyleItem::SetStartColor(const CColorItem* color)
{
    InstallCopy(m_StartColor, color, m_Parent, m_ItemStyle);
}

void CMorphLineStyleItem::SetEndColor(const CColorItem* color)
{
    InstallCopy(m_EndColor, color, m_Parent, m_ItemStyle);
}

bool CMorphLineStyleItem::ReadColors(CSWFStream* s)
{
    // Both are RGBA reads; a missing colour fails inside ReadRGBA.
    return ReadRGBA(m_StartColor.get(), s) && ReadRGBA(m_EndColor.get(), s);
}

bool CMorphLineStyleItem::WriteColors(CSWFStream* s)
{
    return WriteRGBA(m_StartColor.get(), s) && WriteRGBA(m_EndColor.get(), s);
}

bool CMorphLineStyleItem::ReadSWF(CSWFStream* s)
{
    m_StartWidth = s->GetU16();
    m_EndWidth = s->GetU16();
    // The first form has no stroke bits, only the widths and then the colours.
    return ReadColors(s);
}

bool CMorphLineStyleItem::WriteSWF(CSWFStream* s)
{
    return s->WriteU16(m_StartWidth) && s->WriteU16(m_EndWidth) && WriteColors(s);
}

void CMorphLineStyleItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_StartWidth = m_StartWidth;
        c->m_EndWidth = m_EndWidth;
        // A colour comes back null where the source has none, so a colourless record stays
        // colourless.
        c->m_StartColor = Model::CopyOrNull(m_StartColor, parent, style);
        c->m_EndColor = Model::CopyOrNull(m_EndColor, parent, style);
    }
}

void CMorphLineStyleItem::Describe(CObjectDescriber& d) const
{
    d.Field("start width", static_cast<std::int64_t>(m_StartWidth));
    d.Field("end width", static_cast<std::int64_t>(m_EndWidth));
    d.Child("start color", m_StartColor.get());
    d.Child("end color", m_EndColor.get());
}

void CMorphLineStyle2Item::SetHasFillFlag(bool hasFill)
{
    // When the flag is unchanged, the current fill or colours are kept as they are.
    if (IsSet(m_HasFillFlag) == hasFill)
        return;
    if (hasFill) {
        // Turning the fill on drops both colours and adds a blank fill style when none exists;
        // turning it off restores the colours and drops the fill.
        SetHasColors(false);
        if (!m_FillType)
            m_FillType = std::make_unique<CMorphFillStyleItem>(m_Parent, m_ItemStyle);
    } else {
        SetHasColors(true);
        m_FillType.reset();
    }
    m_HasFillFlag = hasFill ? 1 : 0;
}

void CMorphLineStyle2Item::SetFillType(const CMorphFillStyleItem* fill)
{
    // Leaves m_HasFillFlag and the colours untouched, unlike the non-morph form's SetFillType.
    InstallCopy(m_FillType, fill, m_Parent, m_ItemStyle);
}

bool CMorphLineStyle2Item::ReadSWF(CSWFStream* s)
{
    m_StartWidth = s->GetU16();
    m_EndWidth = s->GetU16();
    // Stroke::Read calls SetHasFillFlag, so the fill or colours that match the flag exist before
    // the paint is read.
    Stroke::Read(*this, s);
    if (IsSet(m_HasFillFlag))
        return m_FillType && m_FillType->ReadSWF(s) && Clean(s);
    return GetHasColors() && ReadColors(s);
}

bool CMorphLineStyle2Item::WriteSWF(CSWFStream* s)
{
    // Checks that the paint the flag names exists before writing anything, so a record is never
    // cut short after its widths.
    if (IsSet(m_HasFillFlag) ? !m_FillType : !GetHasColors())
        return false;
    if (!s->WriteU16(m_StartWidth) || !s->WriteU16(m_EndWidth) || !Stroke::Write(*this, s))
        return false;
    return IsSet(m_HasFillFlag) ? m_FillType->WriteSWF(s) : WriteColors(s);
}

void CMorphLineStyle2Item::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // The widths and colours are not set here; only the second form's stroke fields, flag and fill
    // are.
    if (auto* c = CopyAs<CMorphLineStyleItem>(this, parent, style, out)) {
        Stroke::Copy(*this, *c);
        c->m_HasFillFlag = m_HasFillFlag;
        // Reserved bits are zeroed in the copy, unlike the non-morph line style, which carries
        // them over.
        c->m_Reserved = 0;
        c->m_FillType = Model::CopyOrNull(m_FillType, parent, style);
    }
}

void CMorphLineStyle2Item::Describe(CObjectDescriber& d) const
{
    d.Field("start width", static_cast<std::int64_t>(m_StartWidth));
    d.Field("end width", static_cast<std::int64_t>(m_EndWidth));
    Stroke::Describe(*this, d);
    if (IsSet(m_HasFillFlag)) {
        d.Child("fill", m_FillType.get());
    } else {
        d.Child("start color", m_StartColor.get());
        d.Child("end color", m_EndColor.get());
    }
}

CMorphLineStylesItem::CMorphLineStylesItem(CSWFObject* parent, unsigned char style)
    : CSWFItemsByteWordCount(parent, style)
{
    // The record form follows the item style: the second form under 4.
    m_DefaultClassID = LineFormOf(style);
}

void CMorphLineStylesItem::SetItemStyle(unsigned char style)
{
    // The records keep their own style; the list reads and writes them in its own.
    m_ItemStyle = style;
    // Existing records are not converted here, so a list restyled to the other form fails its next
    // write until its records match.
    m_DefaultClassID = LineFormOf(style);
}

bool CMorphLineStylesItem::ReadSWF(CSWFStream* s)
{
    return Vector::ListReadClean(*this, CSWFItemsByteWordCount::ReadSWF(s), s);
}

bool CMorphLineStylesItem::WriteSWF(CSWFStream* s)
{
    // Every record must be of the list's form before the count is written.
    return Vector::AllRecordsOfClass(*this, m_DefaultClassID) && CSWFItemsByteWordCount::WriteSWF(s);
}

void CMorphLineStylesItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItemsByteWordCount>(this, parent, style, out)) {
        // The form comes from the target style, and the converter for that form rewrites records
        // of the other form where it can.
        c->m_DefaultClassID = LineFormOf(style);
        Vector::ConvertRecords(*c, c->m_DefaultClassID,
                               c->m_DefaultClassID == ID_CMorphLineStyle2Item ? ToSecondForm : ToFirstForm);
    }
}

void CMorphFillStyleItem::ForEachBitmapId(const CharacterIdVisitor& visit)
{
    // Only bitmap payloads name a character, which is reported as shown; other fill kinds are
    // skipped.
    if (auto* bitmap = dyn_cast<CMorphFillBitMapItem>(m_FillStyleObject.get()))
        visit(bitmap->m_BitmapId, CharacterUse::Shows);
}

void CMorphFillStylesItem::ForEachBitmapId(const CharacterIdVisitor& visit)
{
    // dyn_cast skips any record that is not a morph fill style.
    for (int i = 0; i < GetSize(); ++i)
        if (auto* fill = dyn_cast<CMorphFillStyleItem>(GetItem(i)))
            fill->ForEachBitmapId(visit);
}

void CMorphLineStylesItem::ForEachBitmapId(const CharacterIdVisitor& visit)
{
    // Only second-form records with the fill flag set and a fill present are visited, and each
    // such fill visits its own bitmap.
    for (int i = 0; i < GetSize(); ++i)
        if (auto* line = dyn_cast<CMorphLineStyle2Item>(GetItem(i));
            line && IsSet(line->m_HasFillFlag) && line->m_FillType)
            line->m_FillType->ForEachBitmapId(visit);
}
