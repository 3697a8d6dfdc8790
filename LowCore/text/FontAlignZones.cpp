/*
 * Models the font alignment-zone tag: a font id, a 2-bit hint, reserved bits and then a table of
 * zone records that runs to the end of the tag body. The table holds one CZoneRecordItem per
 * glyph, and each record is a counted list of CZoneDataItem value pairs followed by its two mask
 * flags. Reading and writing go down this chain in order, tag to table to record to pair. Each
 * level passes its item style on to the level below.
 */
#include "LowCore/text/FontAlignZones.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/shapes/VectorSupport.h"

using Model::Clean;
using Model::InstallCopy;

CZoneDataItem::CZoneDataItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style),
      m_AlignmentCoordinate(std::make_unique<CFloat16>(parent, style)),
      m_Range(std::make_unique<CFloat16>(parent, style))
{
}

void CZoneDataItem::SetAlignmentCoordinate(const CFloat16* value)
{
    InstallCopy(m_AlignmentCoordinate, value, m_Parent, m_ItemStyle);
}

void CZoneDataItem::SetRange(const CFloat16* value)
{
    InstallCopy(m_Range, value, m_Parent, m_ItemStyle);
}

bool CZoneDataItem::ReadSWF(CSWFStream* s)
{
    // The coordinate comes before the range on the wire; because of the short-circuit, a failed
    // coordinate read leaves the range unread.
    return m_AlignmentCoordinate->ReadSWF(s) && m_Range->ReadSWF(s);
}

bool CZoneDataItem::WriteSWF(CSWFStream* s)
{
    return m_AlignmentCoordinate->WriteSWF(s) && m_Range->WriteSWF(s);
}

void CZoneDataItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // Both values go through the setters, so the copy receives them under its own parent and
    // style.
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->SetAlignmentCoordinate(m_AlignmentCoordinate.get());
        c->SetRange(m_Range.get());
    }
}

void CZoneDataItem::Describe(CObjectDescriber& d) const
{
    // The half-precision values are widened to double for the dump only; the model keeps them as
    // read.
    d.Field("alignment coordinate", static_cast<double>(m_AlignmentCoordinate->m_Value));
    d.Field("range", static_cast<double>(m_Range->m_Value));
}

CZoneRecordItem::CZoneRecordItem(CSWFObject* parent, unsigned char style) : CSWFItemsByteCount(parent, style)
{
    // Makes each entry of this counted list read as a zone data pair.
    m_DefaultClassID = ID_CZoneDataItem;
}

bool CZoneRecordItem::ReadSWF(CSWFStream* s)
{
    // The counted zone data comes first; the reserved bits and the masks follow it in the same
    // body.
    if (!Vector::ListReadClean(*this, CSWFItemsByteCount::ReadSWF(s), s))
        return false;
    unsigned long reserved = 0;
    // The six reserved bits are kept as read, so that WriteSWF puts the same bits back.
    CheckReserved(this, s, 6, &reserved, 0);
    m_Reserved = static_cast<std::uint8_t>(reserved);
    m_ZoneMaskY = Model::ReadFlag(s);
    m_ZoneMaskX = Model::ReadFlag(s);
    return Clean(s);
}

bool CZoneRecordItem::WriteSWF(CSWFStream* s)
{
    return CSWFItemsByteCount::WriteSWF(s) && Model::WriteUnsigned(this, s, m_Reserved, 6, "reserved bits")
        && Model::WriteFlag(s, m_ZoneMaskY) && Model::WriteFlag(s, m_ZoneMaskX);
}

void CZoneRecordItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItemsByteCount>(this, parent, style, out)) {
        c->m_Reserved = m_Reserved;
        c->m_ZoneMaskY = m_ZoneMaskY;
        c->m_ZoneMaskX = m_ZoneMaskX;
    }
}

void CZoneRecordItem::Describe(CObjectDescriber& d) const
{
    CSWFItemsByteCount::Describe(d);
    // Reserved bits show up in the dump only when they are nonzero.
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
    d.Field("mask y", static_cast<std::int64_t>(m_ZoneMaskY));
    d.Field("mask x", static_cast<std::int64_t>(m_ZoneMaskX));
}

CZoneTableItem::CZoneTableItem(CSWFObject* parent, unsigned char style) : CSWFItems(parent, style)
{
    m_DefaultClassID = ID_CZoneRecordItem;
}

bool CZoneTableItem::ReadSWF(CSWFStream* s)
{
    // The sink depth nests messages from the records under this table; it is restored below on
    // every path out of the loop.
    CSWFMessageSink* sink = GetSink();
    if (sink)
        ++sink->m_Depth;
    m_Items->ClearList();
    bool ok = true;
    // No count is stored: records are read for as long as body data remains, or until a read
    // fails.
    while (ok && s->GetDataRest() > 0) {
        SWFItemPtr record;
        ok = GetSWFItem(s, record, m_DefaultClassID);
        // A call that produced no record ends the table with a report; the records read so far
        // stay in the list.
        if (!record) {
            Report(kListStopped, 0, 1);
            break;
        }
        Append(std::move(record));
    }
    if (sink)
        --sink->m_Depth;
    return ok && Clean(s);
}

bool CZoneTableItem::WriteSWF(CSWFStream* s)
{
    for (int i = 0; i < GetSize(); ++i) {
        CSWFItem* record = GetItem(i);
        // Each record takes the table's style before it is written. No count is written, so the
        // reader relies on the body length alone.
        record->SetItemStyle(m_ItemStyle);
        if (!record->WriteSWF(s)) {
            record->Report(kItemWriteFailed, 0, 1);
            return false;
        }
    }
    return true;
}

CDefineFontAlignZonesTag::CDefineFontAlignZonesTag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_ZoneTable(std::make_unique<CZoneTableItem>(parent, style))
{
}

void CDefineFontAlignZonesTag::SetZoneTable(const CZoneTableItem* table)
{
    InstallCopy(m_ZoneTable, table, m_Parent, m_ItemStyle);
}
