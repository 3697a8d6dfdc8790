#include "LowCore/shapes/Shapes.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/shapes/VectorSupport.h"

using Model::Clean;
using Model::InstallCopy;

CShapeTag::CShapeTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style),
      m_ShapeBounds(std::make_unique<CRectItem>(parent, kAnyStyle)),
      m_ShapeWithStyle(std::make_unique<CShapeWithStyleItem>(parent, style))
{
}

void CShapeTag::SetShapeBounds(const CRectItem* bounds)
{
    InstallCopy(m_ShapeBounds, bounds, m_Parent, m_ItemStyle);
}

void CShapeTag::SetShapeWithStyle(const CShapeWithStyleItem* shape)
{
    InstallCopy(m_ShapeWithStyle, shape, m_Parent, m_ItemStyle);
}

bool CShapeTag::ReadSWF(CSWFStream* s)
{
    m_ShapeId = s->GetU16();
    m_ShapeWithStyle->SetItemStyle(m_ItemStyle);
    if (!m_ShapeBounds->ReadSWF(s))
        return false;
    return m_ShapeWithStyle->ReadSWF(s);
}

bool CShapeTag::WriteSWF(CSWFStream* s)
{
    m_ShapeWithStyle->SetItemStyle(m_ItemStyle);
    return s->WriteU16(m_ShapeId) && m_ShapeBounds->WriteSWF(s) && m_ShapeWithStyle->WriteSWF(s);
}

void CShapeTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_ShapeId = m_ShapeId;
        c->SetShapeBounds(m_ShapeBounds.get());
        c->SetShapeWithStyle(m_ShapeWithStyle.get());
    }
}

void CShapeTag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("shape id", static_cast<std::int64_t>(m_ShapeId));
    d.Child("bounds", m_ShapeBounds.get());
    d.Child("shape with style", m_ShapeWithStyle.get());
}

CDefineShape4Tag::CDefineShape4Tag(CSWFObject* parent, unsigned char)
    : CShapeTag(parent, 4), m_EdgeBounds(std::make_unique<CRectItem>(parent, kAnyStyle))
{
}

void CDefineShape4Tag::SetEdgeBounds(const CRectItem* bounds)
{
    InstallCopy(m_EdgeBounds, bounds, m_Parent, m_ItemStyle);
}

bool CDefineShape4Tag::ReadSWF(CSWFStream* s)
{
    m_ShapeId = s->GetU16();
    m_ShapeWithStyle->SetItemStyle(m_ItemStyle);
    if (!m_ShapeBounds->ReadSWF(s) || !m_EdgeBounds->ReadSWF(s))
        return false;
    // The lowest of the six bits is the fill winding rule of later players, a real
    // flag: only the five above it are checked.
    unsigned long reserved = 0;
    CheckReserved(this, s, 5, &reserved, 0);
    m_Reserved = static_cast<std::uint8_t>((reserved << 1) | s->GetU(1));
    m_UsesNonScalingStrokes = Model::ReadFlag(s);
    m_UsesScalingStrokes = Model::ReadFlag(s);
    return Clean(s) && m_ShapeWithStyle->ReadSWF(s);
}

bool CDefineShape4Tag::WriteSWF(CSWFStream* s)
{
    m_ShapeWithStyle->SetItemStyle(m_ItemStyle);
    return s->WriteU16(m_ShapeId) && m_ShapeBounds->WriteSWF(s) && m_EdgeBounds->WriteSWF(s)
        && Model::WriteUnsigned(this, s, m_Reserved, 6, "reserved bits")
        && Model::WriteFlag(s, m_UsesNonScalingStrokes) && Model::WriteFlag(s, m_UsesScalingStrokes)
        && m_ShapeWithStyle->WriteSWF(s);
}

void CDefineShape4Tag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CShapeTag>(this, parent, style, out)) {
        c->SetEdgeBounds(m_EdgeBounds.get());
        c->m_Reserved = m_Reserved;
        c->m_UsesNonScalingStrokes = m_UsesNonScalingStrokes;
        c->m_UsesScalingStrokes = m_UsesScalingStrokes;
    }
}

void CDefineShape4Tag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("shape id", static_cast<std::int64_t>(m_ShapeId));
    d.Child("bounds", m_ShapeBounds.get());
    d.Child("edge bounds", m_EdgeBounds.get());
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
    d.Field("uses non-scaling strokes", static_cast<std::int64_t>(m_UsesNonScalingStrokes));
    d.Field("uses scaling strokes", static_cast<std::int64_t>(m_UsesScalingStrokes));
    d.Child("shape with style", m_ShapeWithStyle.get());
}
