/*
 * Reads and writes the bit-packed records of a shape outline: style-change records, straight edges
 * and curved edges, the list that holds them, and a shape that puts fill and line style arrays in
 * front of that list. CShapeItem carries the current fill and line index widths across the list.
 * Before each style-change record is read or written, the list hands its widths down to it;
 * afterwards it takes back whatever widths that record's new styles set, so later records use
 * them. Each record is preceded by a one- or two-bit type tag: GetSWFItem reads it to pick the
 * class and PostSWFItem writes it. The list ends at a record whose IsEmpty is true.
 */
#include "LowCore/shapes/ShapeRecords.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/shapes/VectorSupport.h"

#include <algorithm>

using Model::Clean;
using Model::InstallCopy;
using Model::IsSet;
using Vector::MaxAbs;
using Model::ReadFlag;
using Model::WriteFlag;

namespace {

// Edge widths: a 4-bit field holding the width minus 2.
constexpr unsigned kMaxEdgeBits = 15 + 2;

// The edge value width for the largest absolute delta, and its 4-bit field; false
// when the width exceeds what the field can express.
bool EdgeWidth(const CSWFObject* owner, std::int64_t largest, unsigned& width)
{
    // GetBitsCount is called with signed set, giving the width the signed delta needs. The 4-bit
    // field stores that width minus 2, so 17 goes out as 15, the field's top value, while 18 is
    // reported and refused.
    const unsigned bits = GetBitsCount(largest, true);
    if (bits > kMaxEdgeBits) {
        owner->Report(kItemWriteFailed, static_cast<int>(bits), 4, "%s", "edge delta too wide for its field");
        return false;
    }
    // The width is raised to at least 2 so that width minus 2 never wraps below zero in the
    // unsigned field. A zero-length edge (largest 0) therefore still gets width 2 and field value
    // 0.
    width = std::max(bits, 2u);
    return true;
}

// Reads count signed values, all of the same width, into the pointed-to fields in array order, so
// the order of the pointer array is the order on the wire.
void ReadDeltas(CSWFStream* s, unsigned char bits, std::int32_t* const* deltas, int count)
{
    for (int i = 0; i < count; ++i)
        *deltas[i] = static_cast<std::int32_t>(s->GetS(bits));
}

} // namespace

// True only with no new styles and all four flags clear. This is the end-of-shape record, which
// CShapeItem::IsLastItem uses to stop the list.
bool CStyleChangeRecordItem::IsEmpty() const
{
    return !GetStateNewStyles() && !IsSet(m_StateLineStyle) && !IsSet(m_StateFillStyle1) && !IsSet(m_StateFillStyle0)
        && !IsSet(m_StateMoveTo);
}

void CStyleChangeRecordItem::SetEmpty()
{
    // Turning new styles off drops both arrays. The stored deltas and indexes are left as they
    // were but are ignored, since their flags are now clear.
    SetStateNewStyles(false);
    m_StateLineStyle = m_StateFillStyle1 = m_StateFillStyle0 = m_StateMoveTo = 0;
}

void CStyleChangeRecordItem::SetStateNewStyles(bool newStyles)
{
    // Setting the state it already has returns early, so arrays that are already present are not
    // touched.
    if (newStyles == GetStateNewStyles())
        return;
    if (newStyles) {
        // Arrays already installed, for example by SetFillStyles, are kept; a missing one is
        // created empty with this record's parent and style.
        if (!m_FillStyles)
            m_FillStyles = std::make_unique<CFillStyleArrayItem>(m_Parent, m_ItemStyle);
        if (!m_LineStyles)
            m_LineStyles = std::make_unique<CLineStyleArrayItem>(m_Parent, m_ItemStyle);
    } else {
        // Switching new styles off discards both arrays and everything in them.
        m_FillStyles.reset();
        m_LineStyles.reset();
    }
}

void CStyleChangeRecordItem::SetFillStyles(const CFillStyleArrayItem* fills)
{
    InstallCopy(m_FillStyles, fills, m_Parent, m_ItemStyle);
}

void CStyleChangeRecordItem::SetLineStyles(const CLineStyleArrayItem* lines)
{
    InstallCopy(m_LineStyles, lines, m_Parent, m_ItemStyle);
}

bool CStyleChangeRecordItem::ReadSWF(CSWFStream* s)
{
    // The record's type bit was already consumed by CShapeItem::GetSWFItem. Reading the new-styles
    // bit through SetStateNewStyles creates the arrays that are filled further down.
    SetStateNewStyles(s->GetU(1) == 1);
    m_StateLineStyle = ReadFlag(s);
    m_StateFillStyle1 = ReadFlag(s);
    m_StateFillStyle0 = ReadFlag(s);
    m_StateMoveTo = ReadFlag(s);
    // With every flag clear this is the end record: the bit buffer is padded to the next byte and
    // nothing else is read.
    if (IsEmpty()) {
        s->FlushBits();
        return Clean(s);
    }
    if (IsSet(m_StateMoveTo)) {
        // A move-to is a 5-bit width followed by the x and y deltas as signed values of that
        // width.
        const auto bits = static_cast<unsigned char>(s->GetU(5));
        std::int32_t* const deltas[] = {&m_MoveDeltaX, &m_MoveDeltaY};
        ReadDeltas(s, bits, deltas, 2);
    }
    // Indexes use the widths in force before this record's new styles.
    if (IsSet(m_StateFillStyle0))
        m_FillStyle0 = static_cast<std::uint32_t>(s->GetU(m_NumFillBits));
    if (IsSet(m_StateFillStyle1))
        m_FillStyle1 = static_cast<std::uint32_t>(s->GetU(m_NumFillBits));
    if (IsSet(m_StateLineStyle))
        m_LineStyle = static_cast<std::uint32_t>(s->GetU(m_NumLineBits));
    if (GetStateNewStyles()) {
        // The style arrays start on a byte boundary, so any partial byte is flushed first.
        s->FlushBits();
        // Each array is given this record's style before reading, since its count and record forms
        // depend on that style.
        m_FillStyles->SetItemStyle(m_ItemStyle);
        if (!m_FillStyles->ReadSWF(s))
            return false;
        m_LineStyles->SetItemStyle(m_ItemStyle);
        if (!m_LineStyles->ReadSWF(s))
            return false;
        // The new index widths come after the arrays. CShapeItem::ItemReadSWF copies them back to
        // the list for the records that follow.
        m_NumFillBits = static_cast<std::uint8_t>(s->GetU(4));
        m_NumLineBits = static_cast<std::uint8_t>(s->GetU(4));
    }
    return Clean(s);
}

bool CStyleChangeRecordItem::WriteSWF(CSWFStream* s)
{
    // The type bit was already written by CShapeItem::PostSWFItem. The five flags go out in the
    // same order ReadSWF reads them.
    bool ok = s->WriteBits(GetStateNewStyles() ? 1 : 0, 1) && WriteFlag(s, m_StateLineStyle)
        && WriteFlag(s, m_StateFillStyle1) && WriteFlag(s, m_StateFillStyle0) && WriteFlag(s, m_StateMoveTo);
    if (!ok)
        return false;
    if (IsEmpty()) {
        s->FlushBits();
        return Clean(s);
    }
    if (IsSet(m_StateMoveTo)) {
        // Both move deltas share one width, taken from the larger absolute value.
        const unsigned bits = GetBitsCount(MaxAbs(m_MoveDeltaX, m_MoveDeltaY), true);
        ok = Model::WriteUnsigned(this, s, bits, 5, "move width")
            && Model::WriteSigned(this, s, m_MoveDeltaX, bits, "move delta")
            && Model::WriteSigned(this, s, m_MoveDeltaY, bits, "move delta");
    }
    // Indexes use the widths handed down by CShapeItem::ItemWriteSWF, which are the widths in
    // force before this record's new styles.
    if (ok && IsSet(m_StateFillStyle0))
        ok = Model::WriteUnsigned(this, s, m_FillStyle0, m_NumFillBits, "fill style index");
    if (ok && IsSet(m_StateFillStyle1))
        ok = Model::WriteUnsigned(this, s, m_FillStyle1, m_NumFillBits, "fill style index");
    if (ok && IsSet(m_StateLineStyle))
        ok = Model::WriteUnsigned(this, s, m_LineStyle, m_NumLineBits, "line style index");
    if (ok && GetStateNewStyles()) {
        s->FlushBits();
        m_FillStyles->SetItemStyle(m_ItemStyle);
        m_LineStyles->SetItemStyle(m_ItemStyle);
        ok = m_FillStyles->WriteSWF(s) && m_LineStyles->WriteSWF(s);
        // The new widths are computed from the array sizes and stored even if the arrays failed to
        // write. The list only takes them back when the whole record succeeds.
        m_NumFillBits = GetBitsCount(m_FillStyles->GetSize(), false);
        m_NumLineBits = GetBitsCount(m_LineStyles->GetSize(), false);
        ok = ok && Model::WriteUnsigned(this, s, m_NumFillBits, 4, "fill index width")
            && Model::WriteUnsigned(this, s, m_NumLineBits, 4, "line index width");
    }
    return ok && Clean(s);
}

void CStyleChangeRecordItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // Every field is copied. The style arrays are deep-copied into the given parent and style, or
    // stay null when this record has none.
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_StateLineStyle = m_StateLineStyle;
        c->m_StateFillStyle1 = m_StateFillStyle1;
        c->m_StateFillStyle0 = m_StateFillStyle0;
        c->m_StateMoveTo = m_StateMoveTo;
        c->m_MoveDeltaX = m_MoveDeltaX;
        c->m_MoveDeltaY = m_MoveDeltaY;
        c->m_FillStyle0 = m_FillStyle0;
        c->m_FillStyle1 = m_FillStyle1;
        c->m_LineStyle = m_LineStyle;
        c->m_FillStyles = Model::CopyOrNull(m_FillStyles, parent, style);
        c->m_LineStyles = Model::CopyOrNull(m_LineStyles, parent, style);
        c->m_NumFillBits = m_NumFillBits;
        c->m_NumLineBits = m_NumLineBits;
    }
}

void CStyleChangeRecordItem::Describe(CObjectDescriber& d) const
{
    // An end record is described only as "end".
    if (IsEmpty()) {
        d.Field("end", true);
        return;
    }
    if (IsSet(m_StateMoveTo)) {
        d.Field("move x", static_cast<std::int64_t>(m_MoveDeltaX));
        d.Field("move y", static_cast<std::int64_t>(m_MoveDeltaY));
    }
    if (IsSet(m_StateFillStyle0))
        d.Field("fill style 0", static_cast<std::int64_t>(m_FillStyle0));
    if (IsSet(m_StateFillStyle1))
        d.Field("fill style 1", static_cast<std::int64_t>(m_FillStyle1));
    if (IsSet(m_StateLineStyle))
        d.Field("line style", static_cast<std::int64_t>(m_LineStyle));
    if (GetStateNewStyles()) {
        d.Child("new fill styles", m_FillStyles.get());
        d.Child("new line styles", m_LineStyles.get());
    }
}

bool CStraightedEdgeRecordItem::ReadSWF(CSWFStream* s)
{
    // The 4-bit field holds width minus 2. A general-line bit of 1 means both deltas follow;
    // otherwise a vertical bit chooses whether the single delta is dy (1) or dx (0).
    const auto bits = static_cast<unsigned char>(s->GetU(4) + 2);
    // Both deltas are zeroed first so that the one not present on the wire reads as 0.
    m_DeltaX = m_DeltaY = 0;
    if (s->GetU(1) == 1) {
        std::int32_t* const deltas[] = {&m_DeltaX, &m_DeltaY};
        ReadDeltas(s, bits, deltas, 2);
    } else if (s->GetU(1) == 1) {
        m_DeltaY = static_cast<std::int32_t>(s->GetS(bits));
    } else {
        m_DeltaX = static_cast<std::int32_t>(s->GetS(bits));
    }
    return Clean(s);
}

bool CStraightedEdgeRecordItem::WriteSWF(CSWFStream* s)
{
    // Picks the shortest form that holds the deltas. For example, (0, -5) goes out as the bits 0
    // and 1 followed by dy alone, and (3, 4) goes out as the bit 1 followed by both deltas.
    unsigned width = 0;
    if (!EdgeWidth(this, MaxAbs(m_DeltaX, m_DeltaY), width) || !s->WriteBits(width - 2, 4))
        return false;
    bool ok;
    if (m_DeltaX == 0) {
        // A zero-length edge goes out as a vertical one.
        ok = s->WriteBits(0, 1) && s->WriteBits(1, 1) && Model::WriteSigned(this, s, m_DeltaY, width, "delta");
    } else if (m_DeltaY == 0) {
        // A horizontal edge is the bits 0 and 0 followed by dx alone.
        ok = s->WriteBits(0, 1) && s->WriteBits(0, 1) && Model::WriteSigned(this, s, m_DeltaX, width, "delta");
    } else {
        ok = s->WriteBits(1, 1) && Model::WriteSigned(this, s, m_DeltaX, width, "delta")
            && Model::WriteSigned(this, s, m_DeltaY, width, "delta");
    }
    return ok;
}

void CStraightedEdgeRecordItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_DeltaX = m_DeltaX;
        c->m_DeltaY = m_DeltaY;
    }
}

void CStraightedEdgeRecordItem::Describe(CObjectDescriber& d) const
{
    d.Field("dx", static_cast<std::int64_t>(m_DeltaX));
    d.Field("dy", static_cast<std::int64_t>(m_DeltaY));
}

bool CCurvedEdgeRecordItem::ReadSWF(CSWFStream* s)
{
    // A curved edge is width minus 2 in 4 bits, then control x, control y, anchor x and anchor y,
    // each signed at that width.
    const auto bits = static_cast<unsigned char>(s->GetU(4) + 2);
    std::int32_t* const deltas[] = {&m_ControlDeltaX, &m_ControlDeltaY, &m_AnchorDeltaX, &m_AnchorDeltaY};
    ReadDeltas(s, bits, deltas, 4);
    return Clean(s);
}

bool CCurvedEdgeRecordItem::WriteSWF(CSWFStream* s)
{
    // All four deltas share one width, so it is chosen from the largest absolute value among them.
    const std::int64_t largest = MaxAbs(MaxAbs(m_ControlDeltaX, m_ControlDeltaY), MaxAbs(m_AnchorDeltaX, m_AnchorDeltaY));
    unsigned width = 0;
    if (!EdgeWidth(this, largest, width) || !s->WriteBits(width - 2, 4))
        return false;
    return Model::WriteSigned(this, s, m_ControlDeltaX, width, "control delta")
        && Model::WriteSigned(this, s, m_ControlDeltaY, width, "control delta")
        && Model::WriteSigned(this, s, m_AnchorDeltaX, width, "anchor delta")
        && Model::WriteSigned(this, s, m_AnchorDeltaY, width, "anchor delta");
}

void CCurvedEdgeRecordItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_ControlDeltaX = m_ControlDeltaX;
        c->m_ControlDeltaY = m_ControlDeltaY;
        c->m_AnchorDeltaX = m_AnchorDeltaX;
        c->m_AnchorDeltaY = m_AnchorDeltaY;
    }
}

void CCurvedEdgeRecordItem::Describe(CObjectDescriber& d) const
{
    d.Field("control dx", static_cast<std::int64_t>(m_ControlDeltaX));
    d.Field("control dy", static_cast<std::int64_t>(m_ControlDeltaY));
    d.Field("anchor dx", static_cast<std::int64_t>(m_AnchorDeltaX));
    d.Field("anchor dy", static_cast<std::int64_t>(m_AnchorDeltaY));
}

CShapeItem::CShapeItem(CSWFObject* parent, unsigned char style) : CSWFItemsUnCountable(parent, style)
{
    // Records created without a stated class default to style-change records.
    m_DefaultClassID = ID_CStyleChangeRecordItem;
}

CSWFItem* CShapeItem::Add(int kind)
{
    static constexpr int kKinds[] = {ID_CStyleChangeRecordItem, ID_CStraightedEdgeRecordItem, ID_CCurvedEdgeRecordItem};
    // Kind 0, 1 or 2 selects a style change, a straight edge or a curved edge. Any other value
    // adds nothing and returns null. On success the list owns the record and the returned pointer
    // only refers to it.
    if (kind < 0 || kind > 2)
        return nullptr;
    SWFItemPtr record;
    if (!CreateItem(record, kKinds[kind]))
        return nullptr;
    CSWFItem* raw = record.get();
    Append(std::move(record));
    return raw;
}

bool CShapeItem::IsLastItem(const CSWFItem* item) const
{
    return item != nullptr && item->IsEmpty();
}

// The tag is read here: a first bit of 0 means a style change, whose remaining bits the record
// reads itself. A first bit of 1 is followed by a straight bit, 1 for a straight edge and 0 for a
// curved one.
bool CShapeItem::GetSWFItem(CSWFStream* s, SWFItemPtr& out, int)
{
    unsigned long isEdge = 0;
    if (!s->ReadBits(&isEdge, 1))
        return false;
    int id = ID_CStyleChangeRecordItem;
    if (isEdge) {
        unsigned long straight = 0;
        if (!s->ReadBits(&straight, 1))
            return false;
        id = straight ? ID_CStraightedEdgeRecordItem : ID_CCurvedEdgeRecordItem;
    }
    if (!CreateItem(out, id))
        return false;
    return ItemReadSWF(s, out.get());
}

bool CShapeItem::ItemReadSWF(CSWFStream* s, CSWFItem* item)
{
    // Only style-change records take part in the width hand-off; edges are read by the base list
    // unchanged.
    if (item->GetClassID() != ID_CStyleChangeRecordItem)
        return CSWFItemsUnCountable::ItemReadSWF(s, item);
    auto* change = static_cast<CStyleChangeRecordItem*>(item);
    // The record reads its indexes with the list's current widths and may replace them with widths
    // set by its new styles. Those replacements are copied back only if the read succeeds; on
    // failure the list keeps its old widths.
    change->m_NumFillBits = m_NumFillBits;
    change->m_NumLineBits = m_NumLineBits;
    if (!CSWFItemsUnCountable::ItemReadSWF(s, item))
        return false;
    m_NumFillBits = change->m_NumFillBits;
    m_NumLineBits = change->m_NumLineBits;
    return true;
}

bool CShapeItem::ItemWriteSWF(CSWFStream* s, CSWFItem* item)
{
    if (item->GetClassID() != ID_CStyleChangeRecordItem)
        return CSWFItemsUnCountable::ItemWriteSWF(s, item);
    auto* change = static_cast<CStyleChangeRecordItem*>(item);
    // This is the same hand-off as ItemReadSWF, done for writing, so each record writes its
    // indexes at the widths set by the records before it.
    change->m_NumFillBits = m_NumFillBits;
    change->m_NumLineBits = m_NumLineBits;
    if (!CSWFItemsUnCountable::ItemWriteSWF(s, item))
        return false;
    m_NumFillBits = change->m_NumFillBits;
    m_NumLineBits = change->m_NumLineBits;
    return true;
}

bool CShapeItem::PostSWFItem(CSWFStream* s, CSWFItem* item)
{
    bool ok;
    switch (item->GetClassID()) {
    // The tags mirror GetSWFItem: 0 in one bit for a style change, binary 11 for a straight edge,
    // binary 10 for a curved edge.
    case ID_CStyleChangeRecordItem: ok = s->WriteBits(0, 1); break;
    case ID_CStraightedEdgeRecordItem: ok = s->WriteBits(3, 2); break;
    case ID_CCurvedEdgeRecordItem: ok = s->WriteBits(2, 2); break;
    default:
        // Any other class cannot be tagged, so the write is reported and fails.
        Report(kItemWriteFailed, item->GetClassID(), 4, "%s is no shape record", item->GetClassName());
        return false;
    }
    return ok && ItemWriteSWF(s, item);
}

bool CShapeItem::ReadSWF(CSWFStream* s)
{
    // The starting fill and line widths come first, 4 bits each, ahead of the records, and are
    // kept on the list for ItemReadSWF to hand down.
    m_NumFillBits = static_cast<std::uint8_t>(s->GetU(4));
    m_NumLineBits = static_cast<std::uint8_t>(s->GetU(4));
    if (!Clean(s))
        return false;
    return Vector::ListReadClean(*this, CSWFItemsUnCountable::ReadSWF(s), s);
}

bool CShapeItem::WriteSWF(CSWFStream* s)
{
    // The starting widths follow the largest index used up to the first new styles.
    std::uint64_t fillMax = 0;
    std::uint64_t lineMax = 0;
    // Walks the records up to and including the first one with new styles, since later indexes use
    // the widths those styles set. For example, fill indexes 1 and 5 before that point give
    // fillMax 5, and the fill width becomes the unsigned bit count of 5.
    for (int i = 0; i < GetSize(); ++i) {
        const CSWFItem* item = GetItem(i);
        if (item == nullptr || item->GetClassID() != ID_CStyleChangeRecordItem)
            continue;
        const auto* change = static_cast<const CStyleChangeRecordItem*>(item);
        if (IsSet(change->m_StateFillStyle0))
            fillMax = std::max<std::uint64_t>(fillMax, change->m_FillStyle0);
        if (IsSet(change->m_StateFillStyle1))
            fillMax = std::max<std::uint64_t>(fillMax, change->m_FillStyle1);
        if (IsSet(change->m_StateLineStyle))
            lineMax = std::max<std::uint64_t>(lineMax, change->m_LineStyle);
        if (change->GetStateNewStyles())
            break;
    }
    const unsigned fillBits = GetBitsCount(static_cast<std::int64_t>(fillMax), false);
    const unsigned lineBits = GetBitsCount(static_cast<std::int64_t>(lineMax), false);
    if (!Model::WriteUnsigned(this, s, fillBits, 4, "fill index width")
        || !Model::WriteUnsigned(this, s, lineBits, 4, "line index width"))
        return false;
    // Stored on the list so ItemWriteSWF hands them to the first style-change record.
    m_NumFillBits = static_cast<std::uint8_t>(fillBits);
    m_NumLineBits = static_cast<std::uint8_t>(lineBits);
    return CSWFItemsUnCountable::WriteSWF(s);
}

void CShapeItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // The widths of a copy are recomputed when it is written.
    if (auto* c = CopyAs<CSWFItemsUnCountable>(this, parent, style, out))
        c->m_NumFillBits = c->m_NumLineBits = 0;
}

void CShapeItem::Describe(CObjectDescriber& d) const
{
    d.Field("records", static_cast<std::int64_t>(GetSize()));
    CSWFItems::Describe(d);
}

// All three parts are created empty up front, so ReadSWF and WriteSWF can use them without
// checking for null.
CShapeWithStyleItem::CShapeWithStyleItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style),
      m_FillStyles(std::make_unique<CFillStyleArrayItem>(parent, style)),
      m_LineStyles(std::make_unique<CLineStyleArrayItem>(parent, style)),
      m_ShapeRecords(std::make_unique<CShapeItem>(parent, style))
{
}

void CShapeWithStyleItem::SetFillStyles(const CFillStyleArrayItem* fills)
{
    InstallCopy(m_FillStyles, fills, m_Parent, m_ItemStyle);
}

void CShapeWithStyleItem::SetLineStyles(const CLineStyleArrayItem* lines)
{
    InstallCopy(m_LineStyles, lines, m_Parent, m_ItemStyle);
}

void CShapeWithStyleItem::SetShapeRecords(const CShapeItem* records)
{
    InstallCopy(m_ShapeRecords, records, m_Parent, m_ItemStyle);
}

// On the wire the fill styles come first, then the line styles, then the records. Each part is
// given this item's style first, since their forms depend on it.
bool CShapeWithStyleItem::ReadSWF(CSWFStream* s)
{
    m_FillStyles->SetItemStyle(m_ItemStyle);
    m_LineStyles->SetItemStyle(m_ItemStyle);
    m_ShapeRecords->SetItemStyle(m_ItemStyle);
    return m_FillStyles->ReadSWF(s) && m_LineStyles->ReadSWF(s) && m_ShapeRecords->ReadSWF(s);
}

bool CShapeWithStyleItem::WriteSWF(CSWFStream* s)
{
    m_FillStyles->SetItemStyle(m_ItemStyle);
    m_LineStyles->SetItemStyle(m_ItemStyle);
    m_ShapeRecords->SetItemStyle(m_ItemStyle);
    return m_FillStyles->WriteSWF(s) && m_LineStyles->WriteSWF(s) && m_ShapeRecords->WriteSWF(s);
}

void CShapeWithStyleItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // Each part is copied through the setters, so it lands in the copy's own parent and style.
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->SetFillStyles(m_FillStyles.get());
        c->SetLineStyles(m_LineStyles.get());
        c->SetShapeRecords(m_ShapeRecords.get());
    }
}

void CShapeWithStyleItem::Describe(CObjectDescriber& d) const
{
    d.Child("fill styles", m_FillStyles.get());
    d.Child("line styles", m_LineStyles.get());
    d.Child("shape", m_ShapeRecords.get());
}

// Visits only the style arrays carried by style-change records; edge records carry no styles.
void CShapeItem::ForEachBitmapId(const CharacterIdVisitor& visit)
{
    for (int i = 0; i < GetSize(); ++i)
        if (auto* change = dyn_cast<CStyleChangeRecordItem>(GetItem(i))) {
            if (change->m_FillStyles)
                change->m_FillStyles->ForEachBitmapId(visit);
            if (change->m_LineStyles)
                change->m_LineStyles->ForEachBitmapId(visit);
        }
}
