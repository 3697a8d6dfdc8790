#pragma once

#include "LowCore/text/FontTables.h"
#include "LowCore/movie/StringItems.h"

#include <cstdint>
#include <memory>

// DefineFont: glyph outlines behind a table of 16-bit offsets.
class CDefineFontTag : public CTag {
public:
    CDefineFontTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineFontTag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_FontId; }
    bool ReadSWF(CSWFStream* s) override;
    // Glyph data beyond the reach of the 16-bit offsets fails the write (0x8019).
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    void SetGlyphShapeTable(const CGlyphShapeTableItem* table);
    int GetGlyphCount() const { return m_GlyphShapeTable->GetSize(); }

    std::uint16_t m_FontId = 0;
    std::unique_ptr<CGlyphShapeTableItem> m_GlyphShapeTable;

protected:
    // Reads `count` glyphs through the offset table at `table` (`entries` entries of
    // `entry` bytes, offsets counted from the table) and appends them; false when one
    // fails.
    // `next` gets where contiguous glyph data ends and `end` the furthest position a
    // glyph reached. Glyphs sharing data or out of order are read, and the body is
    // kept as it came. The bytes all glyphs read together are bounded, so that offsets
    // repeating one long glyph cannot make the read endless.
    bool ReadGlyphs(CSWFStream* s, std::uint64_t table, std::uint64_t count, std::uint64_t entries, unsigned entry,
                    std::uint64_t& next, std::uint64_t& end);
};

// DefineFont2 and DefineFont3 (tag codes 48 and 75; the code tells them apart):
// outlines, character codes, name, style flags and optional layout.
class CDefineFont2Tag : public CDefineFontTag {
public:
    CDefineFont2Tag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineFont2Tag; }
    bool ReadSWF(CSWFStream* s) override;
    // Offsets are written 32-bit only when 16 bits cannot reach; tables that do not
    // hold one entry per glyph fail the write (0x8019).
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    void SetFontName(const CPascalStringItem* name);
    void SetCodeTable(const CFontCodeTableItem* table);
    void SetFontAdvancedTable(const CFontTableAdvancedItem* table);
    void SetFontBoundsTable(const CRectTableItem* table);
    void SetKerningRecords(const CKerningRecordsItem* records);
    void SetFontFlagsHasLayout(bool hasLayout);
    void SetLanguageCode(unsigned char code);

    std::uint8_t m_FontFlagsHasLayout = 0;
    std::uint8_t m_FontFlagsShiftJIS = 0;
    std::uint8_t m_FontFlagsANSI = 0;
    std::uint8_t m_FontFlagsItalic = 0;
    std::uint8_t m_FontFlagsBold = 0;
    std::uint8_t m_LanguageCode = 0;
    std::unique_ptr<CPascalStringItem> m_FontName;
    std::unique_ptr<CFontCodeTableItem> m_CodeTable;
    std::int16_t m_FontAscent = 0;
    std::int16_t m_FontDescent = 0;
    std::int16_t m_FontLeading = 0;
    std::unique_ptr<CFontTableAdvancedItem> m_FontAdvanceTable;
    std::unique_ptr<CRectTableItem> m_FontBoundsTable;
    std::unique_ptr<CKerningRecordsItem> m_KerningRecords;
    std::uint8_t m_FontFlagsSmallText = 0;

private:
    bool ReadLayout(CSWFStream* s, unsigned long glyphs, bool wideCodes);
    bool WriteLayout(CSWFStream* s, unsigned long glyphs);
};

// The DefineFont2 class under its own id; made only by the factory.
class CDefineFont3Tag : public CDefineFont2Tag {
public:
    using CDefineFont2Tag::CDefineFont2Tag;
    int GetClassID() const override { return ID_CDefineFont3Tag; }
};
