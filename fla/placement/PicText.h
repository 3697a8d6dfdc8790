#pragma once

#include "fla/placement/PlaceObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Fla {

// One run of a text field's text with one set of attributes.
class CTextPiece : public CObject {
public:
    enum Flags : std::uint8_t { Flag0 = 0x01, Flag1 = 0x02, Bold = 0x04, Italic = 0x08 };

    // The count of characters, the attributes, then the characters.
    void Write(CStream& out) const override;
    void WriteAttributes(CStream& out) const;

    std::string m_Text;   // UTF-8
    std::string m_Url;
    std::string m_Target;
    std::string m_Font = "_sans";
    CColor m_Color;
    std::uint16_t m_W = 0;
    std::uint8_t m_Alignment = 0;   // 0 left, 1 right, 2 centre, 3 justify
    std::uint8_t m_SecondValue = 0;
    std::uint16_t m_P1 = 0;
    std::uint16_t m_Indent = 0;     // P2
    std::uint16_t m_Leading = 0;    // P3
    std::uint16_t m_LeftMargin = 0;    // P4
    std::uint16_t m_RightMargin = 0;   // P5
    std::uint16_t m_Size = 240;     // twips
    std::uint8_t m_Flags = 0;
};

// The runs of a text field in order; a copy holds copies.
class CTextPieceList {
public:
    CTextPieceList() = default;
    CTextPieceList(const CTextPieceList& other);
    CTextPieceList& operator=(const CTextPieceList& other);

    CTextPiece* Add();
    void Delete(std::size_t index);

    std::size_t GetSize() const { return m_Pieces.size(); }
    bool IsEmpty() const { return m_Pieces.empty(); }
    CTextPiece* operator[](std::size_t index) const { return m_Pieces[index].get(); }

private:
    std::vector<std::unique_ptr<CTextPiece>> m_Pieces;
};

// A text field.
class CPicText : public CPlaceObject {
public:
    enum Flags : std::uint8_t {
        AutoSize = 0x01,
        RunsHoldText = 0x02,
        Selectable = 0x04,
        DeviceFonts = 0x08,
        Html = 0x10,
        Border = 0x20,
        EditText = 0x40,
    };
    // Text kinds the conversion makes.
    static constexpr std::uint32_t kStaticText = 0;
    static constexpr std::uint32_t kEditableText = 1;
    static constexpr std::uint32_t kReadOnlyText = 3;

    CPicText();

    void Write(CStream& out) const override;
    const CMfcClass& GetClass() const override { return m_MfcClass; }
    std::unique_ptr<CPlaceObject> Clone() const override { return std::make_unique<CPicText>(*this); }

    static const CMfcClass m_MfcClass;

    CRectangle m_Bounds;
    CTextPieceList m_Pieces;
    std::string m_Variable;
    std::string m_SecondName;
    std::uint16_t m_MaxLength = 0;
    std::uint8_t m_Value = 32;
    std::uint32_t m_TextKind = kStaticText;
    std::uint8_t m_LineMode = 0;   // 0 single line, 4 password, 16 multiline, 24 wrapped
    std::uint8_t m_Flags = RunsHoldText;
};

} // namespace Fla
