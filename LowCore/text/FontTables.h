#pragma once

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/ObjectList.h"
#include "LowCore/movie/DumpItems.h"
#include "LowCore/shapes/ShapeRecords.h"

#include <cstdint>

// The glyph outlines of a font, one SHAPE per glyph in glyph-index order, always of
// item style 3. The font tags read and write the records themselves.
class CGlyphShapeTableItem : public CSWFItemsDefineCountable {
public:
    CGlyphShapeTableItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CGlyphShapeTableItem; }
    // The outline of a glyph, or null when the entry is missing or no SHAPE.
    CShapeItem* GetGlyph(int index) const { return dyn_cast<CShapeItem>(GetItem(index)); }
};

// The character codes, one per glyph, as raw little-endian bytes: 16-bit codes when
// the wide flag is set, 8-bit otherwise.
class CFontCodeTableItem : public CDumpItem {
public:
    using CDumpItem::CDumpItem;
    int GetClassID() const override { return ID_CFontCodeTableItem; }
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    unsigned long GetCount() const;
    // Prepares the next read for `count` codes when that differs from what is held.
    void SetCount(unsigned long count);
    unsigned long CodeSize() const { return m_FontFlagsWideCodes == 1 ? 2 : 1; }

    std::uint8_t m_FontFlagsWideCodes = 0;
};

// The advances, one signed 16-bit little-endian value per glyph, as raw bytes.
class CFontTableAdvancedItem : public CDumpItem {
public:
    using CDumpItem::CDumpItem;
    int GetClassID() const override { return ID_CFontTableAdvancedItem; }
    void Describe(CObjectDescriber& d) const override;

    unsigned long GetCount() const { return m_Data->GetSize() / 2; }
    void SetCount(unsigned long count);
};

// The glyph bounds, one RECT per glyph.
class CRectTableItem : public CSWFItemsDefineCountable {
public:
    CRectTableItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CRectTableItem; }
    bool ReadSWF(CSWFStream* s) override;
};

// One kerning pair: two character codes (8 or 16 bits) and a signed adjustment.
class CKerningRecordItem : public CSWFItem {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CKerningRecordItem; }
    bool ReadSWF(CSWFStream* s) override;
    // A code that does not fit 8 bits fails a narrow write instead of being cut.
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    std::uint8_t m_FontFlagsWideCodes = 0;
    std::uint16_t m_FontKerningCode1 = 0;
    std::uint16_t m_FontKerningCode2 = 0;
    std::int16_t m_FontKerningAdjustment = 0;
};

// The kerning pairs; every record takes the list's code width.
class CKerningRecordsItem : public CSWFItemsDefineCountable {
public:
    CKerningRecordsItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CKerningRecordsItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool CreateItem(SWFItemPtr& out, int id) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void SetFontFlagsWideCodes(bool wide);

    std::uint8_t m_FontFlagsWideCodes = 0;
};
