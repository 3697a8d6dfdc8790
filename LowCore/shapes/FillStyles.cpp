/*
 * Models the SWF fill style record and its payloads: solid colours, gradient fills (a matrix and a
 * gradient) and bitmap fills (a character id and a matrix). kFillKinds ties each listed type byte
 * to its payload class id, and CFillStyleItem uses the table in both directions. A type byte picks
 * the class that NewInstance builds, and an installed payload's class gives back the type.
 * Sub-items are created with the owner's parent and item style, and that style is pushed down
 * again before each read and write. This makes a colour payload follow the record's style, for
 * instance RGBA under styles 3 and 4.
 */
#include "LowCore/shapes/FillStyles.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/Describe.h"
#include "LowCore/core/ObjectFactory.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/shapes/VectorSupport.h"

using Model::Clean;
using Model::InstallCopy;

namespace {

struct FillKind {
    unsigned char type;
    int payloadClass;
};

// These are the only fill types ReadSWF accepts. Both lookups scan the table linearly and return
// the first match.
constexpr FillKind kFillKinds[] = {
    {0x00, ID_CColorItem},
    {0x10, ID_CLinearGradientItem},
    {0x12, ID_CRadialGradientItem},
    {0x13, ID_CFocalRadialGradientItem},
    {0x40, ID_CTiledBitMapItem},
    {0x41, ID_CClippedBitMapItem},
    {0x42, ID_CNoSmoothTiledBitMapItem},
    {0x43, ID_CNoSmoothClippedBitMapItem},
};

// The listed type that an arbitrary value stands for.
unsigned char BringToListedType(unsigned char type)
{
    // Listed types are returned unchanged.
    if (FillPayloadClass(type) != 0)
        return type;
    auto has = [type](unsigned bits) { return (type & bits) == bits; };
    // Unlisted values are mapped by their bits. The gradient bit 0x10 is tested before the bitmap
    // bit 0x40, and within a group the listed type whose bits are all present and that has the
    // most of them wins. For example, 0x17 contains 0x13 and gives 0x13; 0x52 contains 0x12 but
    // not 0x13, so it gives 0x12; 0x46 has no 0x10 and contains 0x42 but not 0x43, so it gives
    // 0x42.
    if (type & 0x10)
        return has(0x13) ? 0x13 : has(0x12) ? 0x12 : 0x10;
    if (type & 0x40)
        return has(0x43) ? 0x43 : has(0x42) ? 0x42 : has(0x41) ? 0x41 : 0x40;
    // A value with neither bit becomes the solid colour.
    return 0x00;
}

} // namespace

int FillPayloadClass(unsigned char type)
{
    for (const auto& k : kFillKinds)
        if (k.type == type)
            return k.payloadClass;
    // 0 means the type is not listed, which is the test ReadSWF uses to reject a type byte.
    return 0;
}

int FillTypeOfPayload(int classId)
{
    for (const auto& k : kFillKinds)
        if (k.payloadClass == classId)
            return k.type;
    return -1;
}

// The colour starts under kAnyStyle; SetColor installs its copy under the record's own style.
CGradRecordItem::CGradRecordItem(CSWFObject* parent, unsigned char style)
    : TFieldRecord(parent, style), m_Color(std::make_unique<CColorItem>(parent, kAnyStyle))
{
}

void CGradRecordItem::SetColor(const CColorItem* color)
{
    InstallCopy(m_Color, color, m_Parent, m_ItemStyle);
}

CGradRecordsItem::CGradRecordsItem(CSWFObject* parent, unsigned char style) : CSWFItemsByteCount(parent, style)
{
    m_DefaultClassID = ID_CGradRecordItem;
}

CGradientItem::CGradientItem(CSWFObject* parent, unsigned char style) : CSWFItemsDefineCountable(parent, style)
{
    m_DefaultClassID = ID_CGradRecordItem;
}

bool CGradientItem::ReadSWF(CSWFStream* s)
{
    unsigned long spread = 0;
    unsigned long interpolation = 0;
    // Only style 4 takes the two mode fields as values. Other styles read them through
    // CheckReserved with 0 expected, and in both cases the bits read are kept.
    if (m_ItemStyle == 4) {
        spread = s->GetU(2);
        interpolation = s->GetU(2);
    } else {
        CheckReserved(this, s, 2, &spread, 0);
        CheckReserved(this, s, 2, &interpolation, 0);
    }
    m_SpreadMode = static_cast<std::uint8_t>(spread);
    m_InterpolationMode = static_cast<std::uint8_t>(interpolation);
    // The count is four bits, so a gradient holds at most 15 records. SetCount must come before
    // the base read, because the base class reads that many records.
    const unsigned long count = s->GetU(4);
    // If Clean rejects the stream after the header, the records are not read.
    if (!Clean(s))
        return false;
    SetCount(count);
    return Vector::ListReadClean(*this, CSWFItemsDefineCountable::ReadSWF(s), s);
}

bool CGradientItem::WriteSWF(CSWFStream* s)
{
    // The mode bits are written as held under every item style: before DefineShape4
    // they are reserved, and reserved bits go back as they came.
    return Model::WriteUnsigned(this, s, m_SpreadMode, 2, "spread mode")
        && Model::WriteUnsigned(this, s, m_InterpolationMode, 2, "interpolation mode")
        && Model::WriteUnsigned(this, s, static_cast<std::uint64_t>(GetSize()), 4, "gradient record count")
        && CSWFItemsDefineCountable::WriteSWF(s);
}

void CGradientItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // Only the two mode fields are set here; everything else is left to CopyAs.
    if (auto* c = CopyAs<CSWFItemsDefineCountable>(this, parent, style, out)) {
        c->m_SpreadMode = m_SpreadMode;
        c->m_InterpolationMode = m_InterpolationMode;
    }
}

void CGradientItem::Describe(CObjectDescriber& d) const
{
    d.Field("spread mode", static_cast<std::int64_t>(m_SpreadMode));
    d.Field("interpolation mode", static_cast<std::int64_t>(m_InterpolationMode));
    d.Field("records", static_cast<std::int64_t>(GetSize()));
    CSWFItemsDefineCountable::Describe(d);
}

bool CFocalGradientItem::ReadSWF(CSWFStream* s)
{
    const bool ok = CGradientItem::ReadSWF(s);
    if (!ok)
        return false;
    // The focal point follows the records and is read only after the base read has succeeded.
    m_FocalPoint = s->GetFixed8();
    return Clean(s);
}

bool CFocalGradientItem::WriteSWF(CSWFStream* s)
{
    return CGradientItem::WriteSWF(s) && s->WriteFixed8(m_FocalPoint);
}

void CFocalGradientItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CGradientItem>(this, parent, style, out))
        c->m_FocalPoint = m_FocalPoint;
}

void CFocalGradientItem::Describe(CObjectDescriber& d) const
{
    CGradientItem::Describe(d);
    d.Field("focal point", m_FocalPoint);
}

// The matrix starts under kAnyStyle, while the gradient is built by the subclass constructors. A
// bare CFillGradientItem has no gradient and fails both its read and its write.
CFillGradientItem::CFillGradientItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style), m_GradientMatrix(std::make_unique<CMatrixItem>(parent, kAnyStyle))
{
}

void CFillGradientItem::SetMatrix(const CMatrixItem* matrix)
{
    InstallCopy(m_GradientMatrix, matrix, m_Parent, m_ItemStyle);
}

void CFillGradientItem::SetGradient(const CGradientItem* gradient)
{
    InstallCopy(m_Gradient, gradient, m_Parent, m_ItemStyle);
}

void CFillGradientItem::SetGradientType(unsigned char type)
{
    // Any other type leaves the current gradient in place.
    if (type == 0x10 || type == 0x12)
        m_Gradient = std::make_unique<CGradientItem>(m_Parent, m_ItemStyle);
    else if (type == 0x13)
        m_Gradient = std::make_unique<CFocalGradientItem>(m_Parent, m_ItemStyle);
}

bool CFillGradientItem::ReadSWF(CSWFStream* s)
{
    if (!m_Gradient)
        return false;
    // The gradient takes the item style first, because that style decides whether its mode bits
    // are read as values or as reserved bits.
    m_Gradient->SetItemStyle(m_ItemStyle);
    // The matrix comes first, then the gradient, in the order of the record.
    return m_GradientMatrix->ReadSWF(s) && m_Gradient->ReadSWF(s);
}

bool CFillGradientItem::WriteSWF(CSWFStream* s)
{
    if (!m_Gradient)
        return false;
    m_Gradient->SetItemStyle(m_ItemStyle);
    return m_GradientMatrix->WriteSWF(s) && m_Gradient->WriteSWF(s);
}

void CFillGradientItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->SetMatrix(m_GradientMatrix.get());
        // A source without a gradient leaves the copy without one, instead of keeping the gradient
        // the copy's constructor made.
        if (m_Gradient)
            c->SetGradient(m_Gradient.get());
        else
            c->m_Gradient.reset();
    }
}

void CFillGradientItem::Describe(CObjectDescriber& d) const
{
    d.Child("matrix", m_GradientMatrix.get());
    d.Child("gradient", m_Gradient.get());
}

CLinearGradientItem::CLinearGradientItem(CSWFObject* parent, unsigned char style) : CFillGradientItem(parent, style)
{
    SetGradientType(0x10);
}

CRadialGradientItem::CRadialGradientItem(CSWFObject* parent, unsigned char style) : CFillGradientItem(parent, style)
{
    SetGradientType(0x12);
}

CFocalRadialGradientItem::CFocalRadialGradientItem(CSWFObject* parent, unsigned char style)
    : CFillGradientItem(parent, style)
{
    SetGradientType(0x13);
}

CFillBitMapItem::CFillBitMapItem(CSWFObject* parent, unsigned char style)
    : TFieldRecord(parent, style), m_BitmapMatrix(std::make_unique<CMatrixItem>(parent, kAnyStyle))
{
}

void CFillBitMapItem::SetMatrix(const CMatrixItem* matrix)
{
    InstallCopy(m_BitmapMatrix, matrix, m_Parent, m_ItemStyle);
}

// Starts as a solid colour, which matches m_FillStyleType 0 and the 0x00 entry of kFillKinds.
CFillStyleItem::CFillStyleItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style), m_FillStyleObject(std::make_unique<CColorItem>(parent, style))
{
}

unsigned char CFillStyleItem::SetFillStyle(unsigned char type)
{
    // Asking for the type already in force keeps the current payload and its contents.
    if (type == m_FillStyleType)
        return m_FillStyleType;
    const unsigned char listed = BringToListedType(type);
    // The payload is a new, empty instance, so any change of type loses the old payload's
    // contents.
    SWFObjectPtr payload = NewInstance(FillPayloadClass(listed), m_Parent, m_ItemStyle);
    // If NewInstance gives nothing, both type and payload stay as they were. Callers can tell
    // because the returned type differs from the one they asked for.
    if (!payload)
        return m_FillStyleType;
    m_FillStyleObject.reset(static_cast<CSWFItem*>(payload.release()));
    m_FillStyleType = listed;
    return m_FillStyleType;
}

void CFillStyleItem::SetFillStyleObject(const CSWFItem* payload)
{
    // A null payload, or the current payload itself, leaves everything as it is.
    if (payload == nullptr || payload == m_FillStyleObject.get())
        return;
    InstallCopy(m_FillStyleObject, payload, m_Parent, m_ItemStyle);
    const int type = FillTypeOfPayload(payload->GetClassID());
    // A class with no fill type still becomes the payload, but m_FillStyleType stays as it was.
    if (type >= 0)
        m_FillStyleType = static_cast<std::uint8_t>(type);
}

bool CFillStyleItem::ReadSWF(CSWFStream* s)
{
    std::uint8_t type = 0;
    if (!s->ReadU8(&type))
        return false;
    // Only listed types get past this check, so SetFillStyle's bit mapping is never applied when
    // reading.
    if (FillPayloadClass(type) == 0) {
        Report(kBadValue, 0, 7, "FillStyle");
        return false;
    }
    SetFillStyle(type);
    // Catches a failed NewInstance. When the type was already in force, the existing payload is
    // reused and read into.
    if (m_FillStyleType != type || !m_FillStyleObject)
        return false;
    // Pushes the record's style down, so that a colour payload reads RGB or RGBA to match.
    m_FillStyleObject->SetItemStyle(m_ItemStyle);
    return m_FillStyleObject->ReadSWF(s) && Clean(s);
}

bool CFillStyleItem::WriteSWF(CSWFStream* s)
{
    if (!m_FillStyleObject)
        return false;
    m_FillStyleObject->SetItemStyle(m_ItemStyle);
    // The type byte comes from m_FillStyleType, not from the payload's class. The two must
    // therefore be changed together, through SetFillStyle or SetFillStyleObject.
    return s->WriteU8(m_FillStyleType) && m_FillStyleObject->WriteSWF(s);
}

void CFillStyleItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->SetFillStyleObject(m_FillStyleObject.get());
        // Setting the type after SetFillStyleObject makes the source's type win, even when the
        // payload's class maps to no type.
        c->m_FillStyleType = m_FillStyleType;
    }
}

void CFillStyleItem::Describe(CObjectDescriber& d) const
{
    d.Field("type", static_cast<std::int64_t>(m_FillStyleType));
    d.Child("payload", m_FillStyleObject.get());
}

CFillStyleArrayItem::CFillStyleArrayItem(CSWFObject* parent, unsigned char style)
    : CSWFItemsByteWordCount(parent, style)
{
    m_DefaultClassID = ID_CFillStyleItem;
}

bool CFillStyleArrayItem::ReadSWF(CSWFStream* s)
{
    return Vector::ListReadClean(*this, CSWFItemsByteWordCount::ReadSWF(s), s);
}

void CFillStyleItem::ForEachBitmapId(const CharacterIdVisitor& visit)
{
    // Only bitmap payloads name a character; solid and gradient fills never call visit.
    if (auto* bitmap = dyn_cast<CFillBitMapItem>(m_FillStyleObject.get()))
        visit(bitmap->m_BitmapId, CharacterUse::Shows);
}

void CFillStyleArrayItem::ForEachBitmapId(const CharacterIdVisitor& visit)
{
    // Items that are not a CFillStyleItem are skipped.
    for (int i = 0; i < GetSize(); ++i)
        if (auto* fill = dyn_cast<CFillStyleItem>(GetItem(i)))
            fill->ForEachBitmapId(visit);
}
