/*
 * Declares the types of the font alignment-zone tag, from the tag down to a single value pair.
 * CDefineFontAlignZonesTag describes its own fields through the static Fields visitor and owns one
 * CZoneTableItem. The table holds CZoneRecordItem records, and each record is a counted list of
 * CZoneDataItem pairs.
 */
#pragma once

#include "LowCore/movie/NumberItems.h"
#include "LowCore/core/ObjectList.h"
#include "LowCore/core/RecordFields.h"

#include <cstdint>
#include <memory>

// One alignment value pair, two 16-bit floats.
class CZoneDataItem : public CSWFItem {
public:
    CZoneDataItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CZoneDataItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetAlignmentCoordinate(const CFloat16* value);
    void SetRange(const CFloat16* value);

    // Read and written before m_Range.
    std::unique_ptr<CFloat16> m_AlignmentCoordinate;
    std::unique_ptr<CFloat16> m_Range;
};

// The alignment zone of one glyph: counted zone data, then the masks.
class CZoneRecordItem : public CSWFItemsByteCount {
public:
    CZoneRecordItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CZoneRecordItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // The six bits ahead of the masks, stored so that a write repeats them.
    std::uint8_t m_Reserved = 0;
    // The Y mask comes before the X mask in the byte, in both read and write.
    std::uint8_t m_ZoneMaskY = 0;
    std::uint8_t m_ZoneMaskX = 0;
};

// The zones of all glyphs; their number is given by the length of the tag body.
class CZoneTableItem : public CSWFItems {
public:
    // Sets zone records as the default entry type.
    CZoneTableItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CZoneTableItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
};

class CDefineFontAlignZonesTag : public TFieldTag<CDefineFontAlignZonesTag> {
public:
    CDefineFontAlignZonesTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineFontAlignZonesTag; }
    void SetZoneTable(const CZoneTableItem* table);

    template <class V>
    static void Fields(V& v)
    {
        using R = CDefineFontAlignZonesTag;
        // Names each field to the visitor: the font id, a 2-bit hint and 6 reserved bits that fill
        // one byte together, then the zone table as a child item of record style.
        v.CharacterId("font id", &R::m_FontId);
        v.Bits("table hint", &R::m_CSMTableHint, 2);
        v.Reserved("reserved", &R::m_Reserved, 6);
        v.Child("zones", &R::m_ZoneTable, RecordFields::kRecordStyle);
    }

    std::uint16_t m_FontId = 0;
    std::uint8_t m_CSMTableHint = 0;
    std::uint8_t m_Reserved = 0;
    std::unique_ptr<CZoneTableItem> m_ZoneTable;
};
