/*
 * Reads, writes, copies and describes the DefineMorphShape and DefineMorphShape2 tags. Each tag's
 * ReadSWF and WriteSWF handle its leading fields: the character id and bounds, plus the edge
 * bounds and stroke flags in the second form. They then hand over to ReadFromOffset or
 * WriteFromOffset for the shared tail: the end-outline offset, the paired fill and line styles,
 * the start outline and the end outline. The tag's version is fixed at construction to 4 or 3.
 * StyleMembers pushes that version into the styles and outlines before every read and write, so
 * the line style list expects the matching record form.
 */
#include "LowCore/shapes/MorphShapes.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/shapes/VectorSupport.h"

using Model::Clean;
using Model::InstallCopy;

// Any style other than 4 becomes 3, so the tag is only ever one of the two versions, and its
// members are built under that version.
CDefineMorphShapeTag::CDefineMorphShapeTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style == 4 ? 4 : 3),
      m_StartBounds(std::make_unique<CRectItem>(parent, m_ItemStyle)),
      m_EndBounds(std::make_unique<CRectItem>(parent, m_ItemStyle)),
      m_MorphFillStyles(std::make_unique<CMorphFillStylesItem>(parent, m_ItemStyle)),
      m_MorphLineStyles(std::make_unique<CMorphLineStylesItem>(parent, m_ItemStyle)),
      m_StartEdges(std::make_unique<CShapeItem>(parent, m_ItemStyle)),
      m_EndEdges(std::make_unique<CShapeItem>(parent, m_ItemStyle))
{
    StyleMembers();
}

// Only the style lists and outlines are restyled; the two bounds keep the style they were made
// with.
void CDefineMorphShapeTag::StyleMembers()
{
    m_MorphFillStyles->SetItemStyle(m_ItemStyle);
    m_MorphLineStyles->SetItemStyle(m_ItemStyle);
    m_StartEdges->SetItemStyle(m_ItemStyle);
    m_EndEdges->SetItemStyle(m_ItemStyle);
}

// Each setter installs the given object under this tag's parent and item style in place of the
// current member.
void CDefineMorphShapeTag::SetStartBounds(const CRectItem* bounds)
{
    InstallCopy(m_StartBounds, bounds, m_Parent, m_ItemStyle);
}

void CDefineMorphShapeTag::SetEndBounds(const CRectItem* bounds)
{
    InstallCopy(m_EndBounds, bounds, m_Parent, m_ItemStyle);
}

void CDefineMorphShapeTag::SetMorphFillStyles(const CMorphFillStylesItem* fills)
{
    InstallCopy(m_MorphFillStyles, fills, m_Parent, m_ItemStyle);
}

void CDefineMorphShapeTag::SetMorphLineStyles(const CMorphLineStylesItem* lines)
{
    InstallCopy(m_MorphLineStyles, lines, m_Parent, m_ItemStyle);
}

void CDefineMorphShapeTag::SetStartEdges(const CShapeItem* edges)
{
    InstallCopy(m_StartEdges, edges, m_Parent, m_ItemStyle);
}

void CDefineMorphShapeTag::SetEndEdges(const CShapeItem* edges)
{
    InstallCopy(m_EndEdges, edges, m_Parent, m_ItemStyle);
}

bool CDefineMorphShapeTag::ReadFromOffset(CSWFStream* s, bool readStyles)
{
    // The offset counts from just past its own four-byte field, so the base is taken after GetU32.
    // For example, a field read at 100 gives base 104, and an offset of 50 puts the end outline at
    // 154.
    const std::uint64_t offset = s->GetU32();
    const std::uint64_t base = s->GetPosition();
    // Restyling before the read makes the line style list expect the record form of this tag's
    // version.
    StyleMembers();
    // readStyles carries the caller's earlier read result; when it is false the method stops here,
    // after the offset field has been consumed.
    const bool ok = readStyles && Clean(s) && m_MorphFillStyles->ReadSWF(s) && m_MorphLineStyles->ReadSWF(s)
        && m_StartEdges->ReadSWF(s);
    if (!ok)
        return false;
    // Bytes between the start outline and where the offset points (or an overlap)
    // have no place in the model: the body is kept as it came.
    if (s->GetPosition() != base + offset)
        MarkUnclean();
    // The seek happens either way, so the end outline is always read from where the offset points,
    // even when the start outline ended elsewhere, for example at 152 or 157 instead of 154.
    Model::SeekTo(s, base + offset);
    return Clean(s) && m_EndEdges->ReadSWF(s);
}

bool CDefineMorphShapeTag::WriteFromOffset(CSWFStream* s)
{
    // Remembers where the offset field goes and writes a zero placeholder there; it is patched
    // once the styles and start outline are written and their length is known.
    const std::uint64_t field = s->GetPosition();
    if (!s->WriteU32(0))
        return false;
    StyleMembers();
    if (!m_MorphFillStyles->WriteSWF(s) || !m_MorphLineStyles->WriteSWF(s) || !m_StartEdges->WriteSWF(s))
        return false;
    const std::uint64_t end = s->GetPosition();
    // Subtracting the field's four bytes makes the offset count from just after the field, as
    // ReadFromOffset expects. For example, a field at 100 and a start outline ending at 154 give
    // 50.
    const std::uint64_t offset = end - field - 4;
    // The offset must fit the 32-bit field; a larger one is reported and fails rather than being
    // truncated.
    if (offset > 0xFFFFFFFFu) {
        Report(kItemWriteFailed, 0, 4, "%s", "end edges offset too large");
        return false;
    }
    // Seeks back to patch the placeholder, then returns to the end so that the end outline follows
    // the start outline directly.
    Model::SeekTo(s, field);
    const bool patched = s->WriteU32(static_cast<std::uint32_t>(offset));
    Model::SeekTo(s, end);
    // A failed patch is returned only after seeking back to the end, so the stream position is
    // past the start outline in both cases.
    return patched && m_EndEdges->WriteSWF(s);
}

bool CDefineMorphShapeTag::ReadSWF(CSWFStream* s)
{
    m_CharacterId = s->GetU16();
    // A failed bounds read still goes through ReadFromOffset, which then consumes the offset field
    // and returns false.
    const bool bounds = m_StartBounds->ReadSWF(s) && m_EndBounds->ReadSWF(s);
    return ReadFromOffset(s, bounds);
}

bool CDefineMorphShapeTag::WriteSWF(CSWFStream* s)
{
    return s->WriteU16(m_CharacterId) && m_StartBounds->WriteSWF(s) && m_EndBounds->WriteSWF(s)
        && WriteFromOffset(s);
}

void CDefineMorphShapeTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // Each member goes through its setter, so the copy's members take the copy's parent and item
    // style.
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_CharacterId = m_CharacterId;
        c->SetStartBounds(m_StartBounds.get());
        c->SetEndBounds(m_EndBounds.get());
        c->SetMorphFillStyles(m_MorphFillStyles.get());
        c->SetMorphLineStyles(m_MorphLineStyles.get());
        c->SetStartEdges(m_StartEdges.get());
        c->SetEndEdges(m_EndEdges.get());
    }
}

void CDefineMorphShapeTag::DescribeStylesAndEdges(CObjectDescriber& d) const
{
    d.Child("fill styles", m_MorphFillStyles.get());
    d.Child("line styles", m_MorphLineStyles.get());
    d.Child("start edges", m_StartEdges.get());
    d.Child("end edges", m_EndEdges.get());
}

void CDefineMorphShapeTag::Describe(CObjectDescriber& d) const
{
    // The styles and outlines are described last, after the id and both bounds.
    CTag::Describe(d);
    d.Field("character id", static_cast<std::int64_t>(m_CharacterId));
    d.Child("start bounds", m_StartBounds.get());
    d.Child("end bounds", m_EndBounds.get());
    DescribeStylesAndEdges(d);
}

// The style argument is ignored: DefineMorphShape2 is always version 4, and so are its two extra
// bounds.
CDefineMorphShape2Tag::CDefineMorphShape2Tag(CSWFObject* parent, unsigned char)
    : CDefineMorphShapeTag(parent, 4),
      m_StartEdgeBounds(std::make_unique<CRectItem>(parent, 4)),
      m_EndEdgeBounds(std::make_unique<CRectItem>(parent, 4))
{
}

void CDefineMorphShape2Tag::SetStartEdgeBounds(const CRectItem* bounds)
{
    InstallCopy(m_StartEdgeBounds, bounds, m_Parent, m_ItemStyle);
}

void CDefineMorphShape2Tag::SetEndEdgeBounds(const CRectItem* bounds)
{
    InstallCopy(m_EndEdgeBounds, bounds, m_Parent, m_ItemStyle);
}

bool CDefineMorphShape2Tag::ReadSWF(CSWFStream* s)
{
    m_CharacterId = s->GetU16();
    // Unlike the first form, a failed bounds read returns here before any further field is
    // consumed.
    if (!m_StartBounds->ReadSWF(s) || !m_EndBounds->ReadSWF(s) || !m_StartEdgeBounds->ReadSWF(s)
        || !m_EndEdgeBounds->ReadSWF(s))
        return false;
    unsigned long reserved = 0;
    // Six reserved bits, then the non-scaling and scaling stroke flags, come before the offset
    // field.
    CheckReserved(this, s, 6, &reserved, 0);
    m_Reserved = static_cast<std::uint8_t>(reserved);
    m_UsesNonScalingStrokes = Model::ReadFlag(s);
    m_UsesScalingStrokes = Model::ReadFlag(s);
    // The stream check after those bits becomes readStyles, so a failed header read makes
    // ReadFromOffset return false.
    return ReadFromOffset(s, Clean(s));
}

bool CDefineMorphShape2Tag::WriteSWF(CSWFStream* s)
{
    // Writes the fields in ReadSWF's order, with the reserved bits written as they were read.
    return s->WriteU16(m_CharacterId) && m_StartBounds->WriteSWF(s) && m_EndBounds->WriteSWF(s)
        && m_StartEdgeBounds->WriteSWF(s) && m_EndEdgeBounds->WriteSWF(s)
        && Model::WriteUnsigned(this, s, m_Reserved, 6, "reserved bits")
        && Model::WriteFlag(s, m_UsesNonScalingStrokes) && Model::WriteFlag(s, m_UsesScalingStrokes)
        && WriteFromOffset(s);
}

void CDefineMorphShape2Tag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // Only the members that the second form adds are set here; the shared ones are left to the
    // base class copy.
    if (auto* c = CopyAs<CDefineMorphShapeTag>(this, parent, style, out)) {
        c->SetStartEdgeBounds(m_StartEdgeBounds.get());
        c->SetEndEdgeBounds(m_EndEdgeBounds.get());
        c->m_Reserved = m_Reserved;
        c->m_UsesNonScalingStrokes = m_UsesNonScalingStrokes;
        c->m_UsesScalingStrokes = m_UsesScalingStrokes;
    }
}

void CDefineMorphShape2Tag::Describe(CObjectDescriber& d) const
{
    // Calls CTag::Describe rather than the base tag's Describe, so the edge bounds can sit between
    // the bounds and the styles.
    CTag::Describe(d);
    d.Field("character id", static_cast<std::int64_t>(m_CharacterId));
    d.Child("start bounds", m_StartBounds.get());
    d.Child("end bounds", m_EndBounds.get());
    d.Child("start edge bounds", m_StartEdgeBounds.get());
    d.Child("end edge bounds", m_EndEdgeBounds.get());
    // Reserved bits are listed only when set.
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
    d.Field("uses non-scaling strokes", static_cast<std::int64_t>(m_UsesNonScalingStrokes));
    d.Field("uses scaling strokes", static_cast<std::int64_t>(m_UsesScalingStrokes));
    DescribeStylesAndEdges(d);
}

void CDefineMorphShapeTag::ForEachUsedCharacterId(const CharacterIdVisitor& visit)
{
    // Each member is null-checked, so a tag missing one still reports the ids found in the rest.
    if (m_MorphFillStyles)
        m_MorphFillStyles->ForEachBitmapId(visit);
    if (m_MorphLineStyles)
        m_MorphLineStyles->ForEachBitmapId(visit);
    if (m_StartEdges)
        m_StartEdges->ForEachBitmapId(visit);
}
