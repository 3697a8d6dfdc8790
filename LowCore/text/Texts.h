#pragma once

#include "LowCore/core/ObjectList.h"
#include "LowCore/movie/ValueItems.h"

#include <cstdint>
#include <memory>

// One glyph of a run: its index in the font and the advance to the next glyph.
class CGlyphEntryItem : public CSWFItem {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CGlyphEntryItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    std::uint32_t m_GlyphIndex = 0;
    std::int32_t m_GlyphAdvance = 0;
    std::uint8_t m_GlyphBits = 0;
    std::uint8_t m_AdvanceBits = 0;
};

// The glyph part of a text record: a counted run of glyph entries. A run longer
// than its 8-bit count can hold is written as several records.
class CTextRecordType0Item : public CSWFItemsAutoCountable {
public:
    CTextRecordType0Item(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CTextRecordType0Item; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    bool ReadSWFItemsCount(CSWFStream* s, unsigned long& count) override;
    bool ItemReadSWF(CSWFStream* s, CSWFItem* item) override;

    std::uint8_t m_GlyphBits = 0;
    std::uint8_t m_AdvanceBits = 0;
};

// The style part of a text record: font, colour, offsets and height changes.
class CTextRecordType1Item : public CSWFItem {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CTextRecordType1Item; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    // The end byte of the record list reads as an empty style part.
    bool IsEmpty() const override;
    void SetEmpty() override;

    // Setting a different value stores it and raises the offset's flag.
    void SetXOffset(short offset);
    void SetYOffset(short offset);
    void SetStyleFlagHasColor(bool hasColor);
    void SetTextColor(const CColorItem* color);

    std::uint16_t m_FontId = 0;
    std::uint8_t m_StyleFlagsHasFont = 0;
    std::uint8_t m_StyleFlagsHasYOffset = 0;
    std::uint8_t m_StyleFlagsHasXOffset = 0;
    std::unique_ptr<CColorItem> m_TextColor;
    std::int16_t m_XOffset = 0;
    std::int16_t m_YOffset = 0;
    std::uint16_t m_TextHeight = 0;
    std::uint8_t m_Reserved = 0;
    std::uint8_t m_TextRecordType = 0;
};

// The TEXTRECORDs of a static text, each held as a style part followed by a glyph
// part, up to the end byte. Only an empty style part (the end byte where a style
// part is due) ends the list: a glyph part without glyphs is an ordinary record.
class CTextRecordsItem : public CSWFItemsUnCountable {
public:
    CTextRecordsItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CTextRecordsItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    bool GetSWFItem(CSWFStream* s, SWFItemPtr& out, int id) override;
    bool ItemWriteSWF(CSWFStream* s, CSWFItem* item) override;
    bool IsLastItem(const CSWFItem* item) const override;

    std::uint8_t m_GlyphBits = 0;
    std::uint8_t m_AdvanceBits = 0;

private:
    bool m_GlyphPartDue = false;
};

// Base of DefineText and DefineText2.
class CTextTag : public CTag {
public:
    CTextTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CTextTag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_CharacterId; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void SetItemStyle(unsigned char) override {}
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // The font of each record that sets one.
    void ForEachUsedCharacterId(const CharacterIdVisitor& visit) override;

    void SetTextBounds(const CRectItem* bounds);
    void SetTextMatrix(const CMatrixItem* matrix);
    void SetTextRecords(const CTextRecordsItem* records);

    std::uint16_t m_CharacterId = 0;
    std::unique_ptr<CRectItem> m_TextBounds;
    std::unique_ptr<CMatrixItem> m_TextMatrix;
    std::unique_ptr<CTextRecordsItem> m_TextRecords;
};

// RGB text colours.
class CDefineTextTag : public CTextTag {
public:
    CDefineTextTag(CSWFObject* parent, unsigned char) : CTextTag(parent, 2) {}
    int GetClassID() const override { return ID_CDefineTextTag; }
};

// RGBA text colours.
class CDefineText2Tag : public CTextTag {
public:
    CDefineText2Tag(CSWFObject* parent, unsigned char) : CTextTag(parent, 3) {}
    int GetClassID() const override { return ID_CDefineText2Tag; }
};
