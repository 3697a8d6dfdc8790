/*
 * Declares the font-info tags as a chain of three classes. CFontInfoTag holds the font id, name
 * and style flags. CDefineFontInfoTag adds a code table, and CDefineFontInfo2Tag adds a language
 * code on top of that.
 */
#pragma once

#include "LowCore/text/FontTables.h"
#include "LowCore/movie/StringItems.h"

#include <cstdint>
#include <memory>

// Base of the font-info tags, which give a DefineFont its name, flags and codes.
class CFontInfoTag : public CTag {
public:
    CFontInfoTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CFontInfoTag; }
    // Reports the font id as the character id this tag refers to.
    const std::uint16_t* GetCharacterIdField() const override { return &m_FontId; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetFontName(const CPascalStringItem* name);

    std::uint16_t m_FontId = 0;
    std::unique_ptr<CPascalStringItem> m_FontName;
    std::uint8_t m_FontFlagsShiftJIS = 0;
    std::uint8_t m_FontFlagsANSI = 0;
    std::uint8_t m_FontFlagsItalic = 0;
    std::uint8_t m_FontFlagsBold = 0;
    // Sets whether the code table holds 16-bit or 8-bit codes; the derived tags copy it into the
    // table before every read and write.
    std::uint8_t m_FontFlagsWideCodes = 0;
    // The third of the bits before the flags: later versions use it for small text.
    std::uint8_t m_FontFlagsSmallText = 0;
};

class CDefineFontInfoTag : public CFontInfoTag {
public:
    CDefineFontInfoTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineFontInfoTag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetCodeTable(const CFontCodeTableItem* table);

    // The codes take the rest of the body.
    std::unique_ptr<CFontCodeTableItem> m_CodeTable;
};

class CDefineFontInfo2Tag : public CDefineFontInfoTag {
public:
    using CDefineFontInfoTag::CDefineFontInfoTag;
    int GetClassID() const override { return ID_CDefineFontInfo2Tag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // One byte, read and written between the flags and the code table.
    std::uint8_t m_LanguageCode = 0;
};
