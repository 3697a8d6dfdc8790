#pragma once

#include "LowCore/movie/StringItems.h"
#include "LowCore/movie/ValueItems.h"

#include <cstdint>
#include <memory>

// DefineEditText: an editable or dynamic text field.
class CDefineEditTextTag : public CTag {
public:
    CDefineEditTextTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineEditTextTag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_CharacterId; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    // The font, whenever the tag writes one.
    void ForEachUsedCharacterId(const CharacterIdVisitor& visit) override;

    void SetBounds(const CRectItem* bounds);
    void SetVariableName(const C0TrmStringItem* name);
    void SetHasText(bool hasText);
    // Null removes the initial text.
    void SetInitialText(const C0TrmStringItem* text);
    void SetHasTextColor(bool hasColor);
    // Null removes the colour.
    void SetTextColor(const CColorItem* color);
    CColorItem* GetTextColor() const { return m_TextColor.get(); }

    // The layout values, or 0 for a field without layout.
    std::uint8_t GetAlign() const { return m_HasLayout == 1 ? m_Align : 0; }
    std::uint16_t GetLeftMargin() const { return m_HasLayout == 1 ? m_LeftMargin : 0; }
    std::uint16_t GetRightMargin() const { return m_HasLayout == 1 ? m_RightMargin : 0; }
    std::uint16_t GetIndent() const { return m_HasLayout == 1 ? m_Indent : 0; }
    std::int16_t GetLeading() const { return m_HasLayout == 1 ? m_Leading : 0; }

    std::uint16_t m_CharacterId = 0;
    std::unique_ptr<CRectItem> m_Bounds;
    std::uint8_t m_WordWrap = 0;
    std::uint8_t m_Multiline = 0;
    std::uint8_t m_Password = 0;
    std::uint8_t m_ReadOnly = 0;
    std::uint8_t m_HasMaxLength = 0;
    std::uint8_t m_HasFont = 0;
    // The bit after HasFont as read. Later versions call it HasFontClass: when set, a
    // font class name follows the font id (m_FontClass).
    std::uint8_t m_Reserved1 = 0;
    std::uint8_t m_AutoSize = 0;
    std::uint8_t m_HasLayout = 0;
    std::uint8_t m_NoSelect = 0;
    std::uint8_t m_Border = 0;
    // The bit after Border as read (later versions: the field was static text).
    std::uint8_t m_Reserved2 = 0;
    std::uint8_t m_HTML = 0;
    std::uint8_t m_UseOutlines = 0;
    std::uint16_t m_FontId = 0;
    std::uint16_t m_FontHeight = 0;
    std::unique_ptr<CColorItem> m_TextColor;
    std::uint16_t m_MaxLength = 0;
    std::uint8_t m_Align = 0;
    std::uint16_t m_LeftMargin = 0;
    std::uint16_t m_RightMargin = 0;
    std::uint16_t m_Indent = 0;
    std::int16_t m_Leading = 0;
    std::unique_ptr<C0TrmStringItem> m_VariableName;
    std::unique_ptr<C0TrmStringItem> m_InitialText;
    // The font class name of later versions; present exactly when that bit is set.
    std::unique_ptr<C0TrmStringItem> m_FontClass;

private:
    bool HasInitialText() const;
    bool HasFontOnWrite() const { return m_HasFont == 1 || m_FontId != 0; }
};
