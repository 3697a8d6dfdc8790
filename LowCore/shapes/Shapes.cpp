/*
 * Reads, writes, copies and describes the shape definition tags, whose styles and records can stay
 * as raw bytes until first asked for. ReadSWF parses the head and body together; ReadLater parses
 * only the head, keeps the whole body's bytes with the offset where the styles start, and skips to
 * the stream's end. Any access through CShapeWithStyleMember::get, and any copy or replacement,
 * goes through ReadKeptBody, which parses the kept bytes into the item made by Styles(). A clean
 * parse parks the bytes in m_ReadFrom; otherwise they go to KeepOriginalBody. LetReadBodyGo drops
 * the parsed item and moves m_ReadFrom back to m_Kept, so the next access parses again.
 */
#include "LowCore/shapes/Shapes.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/shapes/VectorSupport.h"

#include <optional>

using Model::Clean;
using Model::InstallCopy;

namespace {

// While alive, the receiver of `document` hears what a read reports but not its
// steps: a body read after its movie is no step of reading the movie.
class ReportsOnly {
public:
    // Only a document that casts to CSWF and already has a sink is rerouted; otherwise m_Heard
    // stays null and the destructor changes nothing.
    explicit ReportsOnly(CSWFObject* document) : m_Movie(dyn_cast<CSWF>(document))
    {
        if (m_Movie && m_Movie->m_Sink) {
            m_Heard = m_Movie->m_Sink;
            // The quiet sink is built on the original, which is put back when this guard dies.
            m_Quiet.emplace(*m_Heard);
            m_Movie->m_Sink = &*m_Quiet;
        }
    }
    ~ReportsOnly()
    {
        if (m_Heard)
            m_Movie->m_Sink = m_Heard;
    }
    // Not copyable: while alive, the movie's sink points into this object's m_Quiet.
    ReportsOnly(const ReportsOnly&) = delete;
    ReportsOnly& operator=(const ReportsOnly&) = delete;

private:
    CSWF* m_Movie;
    CSWFMessageSink* m_Heard = nullptr;
    std::optional<CReportsOnlySink> m_Quiet;
};

} // namespace

CShapeWithStyleItem* CShapeWithStyleMember::get() const
{
    // A kept body is parsed here, so every caller of get sees the parsed item and never the raw
    // bytes.
    if (m_Kept)
        m_Tag->ReadKeptBody();
    return m_Item.get();
}

CShapeTag::CShapeTag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style),
      m_ShapeBounds(std::make_unique<CRectItem>(parent, kAnyStyle)),
      m_ShapeWithStyle(*this, std::make_unique<CShapeWithStyleItem>(parent, style))
{
}

void CShapeTag::SetShapeBounds(const CRectItem* bounds)
{
    InstallCopy(m_ShapeBounds, bounds, m_Parent, m_ItemStyle);
}

void CShapeTag::SetShapeWithStyle(const CShapeWithStyleItem* shape)
{
    // What the body as read was is settled first, as if it had been read whole.
    ReadKeptBody();
    InstallCopy(m_ShapeWithStyle.m_Item, shape, m_Parent, m_ItemStyle);
    // The item no longer matches the kept bytes, so LetReadBodyGo must not swap it back for them.
    m_ShapeWithStyle.m_ReadFrom.reset();
}

bool CShapeTag::ReadHead(CSWFStream* s)
{
    m_ShapeId = s->GetU16();
    // The body takes the tag's version before it reads, so colours and array forms follow it.
    Styles().SetItemStyle(m_ItemStyle);
    return m_ShapeBounds->ReadSWF(s);
}

bool CShapeTag::ReadSWF(CSWFStream* s)
{
    // A whole read leaves no bytes behind, so LetReadBodyGo has nothing to let go for this tag.
    m_ShapeWithStyle.m_Kept.reset();
    m_ShapeWithStyle.m_ReadFrom.reset();
    return ReadHead(s) && Styles().ReadSWF(s);
}

bool CShapeTag::ReadLater(CSWFStream* s)
{
    m_ShapeWithStyle.m_Kept.reset();
    m_ShapeWithStyle.m_ReadFrom.reset();
    const unsigned long start = s->GetPosition();
    const unsigned long end = s->GetSize();
    // The copy covers the whole body, head included, and is taken before the head read advances
    // the position; the stream is taken to end where this tag's body ends.
    auto body = std::make_unique<std::string>(reinterpret_cast<const char*>(s->GetData()) + start, end - start);
    if (!ReadHead(s)) {
        // Read as far as a whole read goes, and judged as it would be.
        Report(kItemReadFailed, 0, 4);
        KeepOriginalBody(body->data(), body->size());
        // Returning true lets the movie read go on past a tag whose head failed.
        return true;
    }
    // The bytes the head took; for example, a start of 10 and a position of 25 after the head give
    // 15, so the styles begin at body[15].
    m_ShapeWithStyle.m_KeptFrom = static_cast<std::uint32_t>(s->GetPosition() - start);
    m_ShapeWithStyle.m_Kept = std::move(body);
    // No item is held while the body is unread; Styles() makes one when it is.
    m_ShapeWithStyle.m_Item.reset();
    // The styles and records are skipped without being parsed.
    s->SetPosition(end);
    return true;
}

void CShapeTag::ReadKeptBody() const
{
    // Taken first: what the read reports, or asks of the tag, finds nothing kept.
    std::unique_ptr<std::string> body = std::move(m_ShapeWithStyle.m_Kept);
    if (!body)
        return;
    // Reports from this late read still arrive, but not as a step of the movie's read.
    const ReportsOnly quiet(m_Parent);
    CSWFStream rest;
    rest.m_Sink = GetSink();
    rest.Assign(body->data() + m_ShapeWithStyle.m_KeptFrom,
                static_cast<unsigned long>(body->size() - m_ShapeWithStyle.m_KeptFrom));
    const bool ok = Styles().ReadSWF(&rest);
    // Bytes after the end record; on a clean read there are none.
    const long left = rest.GetDataRest();
    if (!ok)
        Report(kItemReadFailed, 0, 4);
    else if (left > 0)
        Report(kLeftOver, static_cast<int>(left), 3);
    // A failed read, leftover bytes or an unclean tag keep the original bytes for writing, and
    // leave m_ReadFrom null so the parsed item is never let go.
    if (!ok || left != 0 || IsUnclean())
        const_cast<CShapeTag*>(this)->KeepOriginalBody(body->data(), body->size());
    else
        m_ShapeWithStyle.m_ReadFrom = std::move(body);
}

void CShapeTag::LetReadBodyGo() const
{
    if (!m_ShapeWithStyle.m_ReadFrom)
        return;
    // m_KeptFrom is untouched: the bytes are the same, so the styles start at the same offset.
    m_ShapeWithStyle.m_Item.reset();
    m_ShapeWithStyle.m_Kept = std::move(m_ShapeWithStyle.m_ReadFrom);
}

CShapeWithStyleItem& CShapeTag::Styles() const
{
    // Made lazily; the style is set again after construction as well.
    if (!m_ShapeWithStyle.m_Item) {
        m_ShapeWithStyle.m_Item = std::make_unique<CShapeWithStyleItem>(m_Parent, m_ItemStyle);
        m_ShapeWithStyle.m_Item->SetItemStyle(m_ItemStyle);
    }
    return *m_ShapeWithStyle.m_Item;
}

void CShapeTag::ForEachUsedCharacterId(const CharacterIdVisitor& visit)
{
    // get() parses a kept body before any id is visited.
    CShapeWithStyleItem* body = m_ShapeWithStyle.get();
    // The visitor may give the records other ids, which the body read does not hold.
    m_ShapeWithStyle.m_ReadFrom.reset();
    if (!body)
        return;
    if (body->m_FillStyles)
        body->m_FillStyles->ForEachBitmapId(visit);
    if (body->m_LineStyles)
        body->m_LineStyles->ForEachBitmapId(visit);
    if (body->m_ShapeRecords)
        body->m_ShapeRecords->ForEachBitmapId(visit);
}

bool CShapeTag::WriteSWF(CSWFStream* s)
{
    // Dereferencing parses a kept body first, and the item takes the tag's version so it is
    // written in the matching form.
    m_ShapeWithStyle->SetItemStyle(m_ItemStyle);
    return s->WriteU16(m_ShapeId) && m_ShapeBounds->WriteSWF(s) && m_ShapeWithStyle->WriteSWF(s);
}

void CShapeTag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // The copy takes the verdict on the body with it.
    ReadKeptBody();
    // The copy gets parsed records and no m_ReadFrom, so LetReadBodyGo on the copy does nothing.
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

// The style argument is ignored: this tag's version is always 4.
CDefineShape4Tag::CDefineShape4Tag(CSWFObject* parent, unsigned char)
    : CShapeTag(parent, 4), m_EdgeBounds(std::make_unique<CRectItem>(parent, kAnyStyle))
{
}

void CDefineShape4Tag::SetEdgeBounds(const CRectItem* bounds)
{
    InstallCopy(m_EdgeBounds, bounds, m_Parent, m_ItemStyle);
}

bool CDefineShape4Tag::ReadHead(CSWFStream* s)
{
    m_ShapeId = s->GetU16();
    Styles().SetItemStyle(m_ItemStyle);
    if (!m_ShapeBounds->ReadSWF(s) || !m_EdgeBounds->ReadSWF(s))
        return false;
    // The lowest of the six bits is the fill winding rule of later players, a real
    // flag: only the five above it are checked.
    unsigned long reserved = 0;
    CheckReserved(this, s, 5, &reserved, 0);
    // The five checked bits sit above the winding bit; checked bits 00010 and a winding bit of 1
    // give (2 << 1) | 1 = 5.
    m_Reserved = static_cast<std::uint8_t>((reserved << 1) | s->GetU(1));
    m_UsesNonScalingStrokes = Model::ReadFlag(s);
    m_UsesScalingStrokes = Model::ReadFlag(s);
    // A stream that ran short fails the head even when each field read returned.
    return Clean(s);
}

bool CDefineShape4Tag::WriteSWF(CSWFStream* s)
{
    m_ShapeWithStyle->SetItemStyle(m_ItemStyle);
    // The six bits go back out in the order they were read: reserved bits, then the two stroke
    // flags.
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
    // Reserved bits appear in the description only when one of them is set.
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
    d.Field("uses non-scaling strokes", static_cast<std::int64_t>(m_UsesNonScalingStrokes));
    d.Field("uses scaling strokes", static_cast<std::int64_t>(m_UsesScalingStrokes));
    d.Child("shape with style", m_ShapeWithStyle.get());
}
