/*
 * Writes text-field placements and their runs. CPicText::Write packs flags and the text kind into
 * a few bytes, then hands the runs to CTextPiece: either every non-empty run with its characters,
 * or just one run's attributes when runs do not hold the text. Run attributes share one layout
 * whose tail grows with the stream version, and short texts switch between Pascal and UTF-16 form
 * by version. The piece list owns its runs and copies them deeply.
 */
#include "fla/placement/PicText.h"

namespace Fla {

namespace {

std::uint8_t Bit(std::uint8_t flags, std::uint8_t mask)
{
    // Turns a flag test into the 0 or 1 byte the record stores.
    return (flags & mask) ? 1 : 0;
}

// The short text form of run attributes: a Pascal text, or counted UTF-16 without the
// wide marker.
void WriteShortText(CStream& out, const std::string& text)
{
    if (out.GetVersion() == CStream::Version1)
        out.WritePascalString(text);
    else
        out.WriteUtf16String(text);
}

} // namespace

const CMfcClass CPicText::m_MfcClass{"CPicText", 1};

void CTextPiece::Write(CStream& out) const
{
    // The count comes before the attributes and counts characters of the form written: bytes of
    // the narrow text in Version1, UTF-16 units otherwise.
    if (out.GetVersion() == CStream::Version1) {
        const std::string narrow = CStream::ToNarrow(m_Text);
        out.WriteCountWord(narrow.size());
        WriteAttributes(out);
        out.WriteBytes(narrow.data(), narrow.size());
    } else {
        out.WriteCountWord(CStream::ToWide(m_Text).size());
        WriteAttributes(out);
        out.WriteWideString(m_Text);
    }
}

void CTextPiece::WriteAttributes(CStream& out) const
{
    const CStream::Version version = out.GetVersion();
    out.WriteByte(out.ByVersion<std::uint8_t>(7, 10, 12, 12));
    out.WriteWord(m_Size);
    WriteShortText(out, m_Font);
    m_Color.Write(out);
    // Bold, italic and Flag1 sit at offsets 2, 3 and 5 of the eight style bytes, each stored as 0
    // or 1.
    const std::uint8_t styles[8] = {0, 0, Bit(m_Flags, Bold), Bit(m_Flags, Italic), 0, Bit(m_Flags, Flag1),
                                    m_SecondValue, m_Alignment};
    out.WriteBytes(styles, sizeof styles);
    for (std::uint16_t value : {m_Leading, m_Indent, m_LeftMargin, m_RightMargin, m_P1})
        out.WriteWord(value);
    WriteShortText(out, m_Url);
    out.WriteWord(m_W);
    out.WriteByte(Bit(m_Flags, Flag0));
    // Later versions add bytes here and below, so the length of one run's record depends on the
    // stream version.
    if (version >= CStream::Version2)
        out.WriteByte(0);
    WriteShortText(out, m_Target);
    if (version >= CStream::Version3) {
        out.WriteByte(2);
        out.WriteByte(0);
        out.WriteLong(0);
        out.WriteLong(0);
        WriteShortText(out, m_Url);
    }
}

CTextPieceList::CTextPieceList(const CTextPieceList& other)
{
    *this = other;
}

CTextPieceList& CTextPieceList::operator=(const CTextPieceList& other)
{
    if (this == &other)
        return *this;
    // The copies are built before the old runs are dropped, so an allocation failure leaves this
    // list as it was.
    std::vector<std::unique_ptr<CTextPiece>> copies;
    copies.reserve(other.m_Pieces.size());
    for (const auto& piece : other.m_Pieces)
        copies.push_back(std::make_unique<CTextPiece>(*piece));
    m_Pieces = std::move(copies);
    return *this;
}

CTextPiece* CTextPieceList::Add()
{
    m_Pieces.push_back(std::make_unique<CTextPiece>());
    return m_Pieces.back().get();
}

void CTextPieceList::Delete(std::size_t index)
{
    // An index past the end is ignored.
    if (index < m_Pieces.size())
        m_Pieces.erase(m_Pieces.begin() + static_cast<std::ptrdiff_t>(index));
}

CPicText::CPicText()
{
    m_Peg.m_B = 1;
}

void CPicText::Write(CStream& out) const
{
    const CStream::Version version = out.GetVersion();
    m_Peg.Write(out);
    out.WriteByte(out.ByVersion<std::uint8_t>(9, 12, 13, 13));
    m_Matrix.Write(out);
    m_Bounds.Write(out);
    out.WriteByte(Bit(m_Flags, AutoSize));
    out.WriteByte(0);

    // The kind byte ORs the line mode with the text kind, then adds flag bits: multiline (16),
    // read-only (3), not selectable, bordered and m_Value 32 give 19 + 0x80 + 0x40 + 0x20 = 0xF3.
    std::uint8_t kind = static_cast<std::uint8_t>(m_LineMode | static_cast<std::uint8_t>(m_TextKind));
    if (!(m_Flags & Selectable) && m_TextKind == kReadOnlyText)
        kind = static_cast<std::uint8_t>(kind + 0x80);
    if (m_Flags & Border)
        kind = static_cast<std::uint8_t>(kind + 0x40);
    if (m_Value == 32)
        kind = static_cast<std::uint8_t>(kind + 0x20);
    out.WriteByte(kind);

    // This is m_Value without its 0x20 bit, plus 0x20 when a second name follows, plus 1 when the
    // result is non-zero: the default 32 gives 0, or 0x21 with a second name.
    std::uint8_t c = static_cast<std::uint8_t>(m_Value & ~0x20);
    if (!m_SecondName.empty())
        c = static_cast<std::uint8_t>(c + 0x20);
    std::uint8_t options = static_cast<std::uint8_t>(c + (c != 0 ? 1 : 0));
    if (m_Flags & Html)
        options = static_cast<std::uint8_t>(options + 0x80);
    if (!(m_Flags & RunsHoldText))
        options = static_cast<std::uint8_t>(options + 0x40);
    out.WriteByte(options);
    out.WriteByte(static_cast<std::uint8_t>(((m_Flags & Selectable) && m_TextKind == kStaticText ? 1 : 0) +
                                            (m_Flags & DeviceFonts ? 2 : 0)));

    out.WriteByte(0);
    out.WriteWord(m_MaxLength);
    out.WriteText(m_Variable);
    if (!m_SecondName.empty())
        out.WriteText(m_SecondName);
    if (m_Flags & RunsHoldText) {
        // The runs end at the first run of no characters, so empty runs are left out.
        for (std::size_t i = 0; i < m_Pieces.GetSize(); ++i)
            if (!m_Pieces[i]->m_Text.empty())
                m_Pieces[i]->Write(out);
    } else if (m_Pieces.IsEmpty()) {
        // When runs do not hold the text, only one attribute block is written, taken from the
        // first run or from a default run.
        CTextPiece().WriteAttributes(out);
    } else {
        m_Pieces[0]->WriteAttributes(out);
    }
    // This zero word is the run of no characters that ends the runs.
    out.WriteWord(0);
    out.WriteText(m_InstanceName);
    out.WriteLong(0);
    out.WriteLong(Bit(m_Flags, EditText));
    if (version >= CStream::Version2) {
        out.WriteWidePascalString(std::string());
        out.WriteWidePascalString(std::string());
    }
    if (version >= CStream::Version3) {
        out.WriteWord(0);
        out.WriteByte(0);
    }
}

} // namespace Fla
