/*
 * Fills the pieces of a converted text field and clamps measures to the document's ranges. Text is
 * appended in whole UTF-8 characters, at most kPieceCharacters per piece, and spills into new
 * pieces that copy the attributes of the last one. Breaks may push a piece past that character
 * count, but not past kPieceBytes bytes.
 */
#include "flaer/migrators/text/TextPieces.h"

#include "fla/drawing/Basics.h"
#include "fla/placement/PicText.h"

#include <algorithm>
#include <limits>

namespace Tavro {

namespace {

// A run's count of characters is a 16-bit field; UTF-8 never takes fewer bytes than
// the units a document stores, so a text of no more bytes always fits.
constexpr std::size_t kPieceBytes = 0xFFFF;

bool IsContinuationByte(char c)
{
    // A byte of the form 10xxxxxx continues a UTF-8 sequence; every other byte starts a character.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t CountCharacters(const std::string& s)
{
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuationByte(c); }));
}

// The byte position after `count` characters of `s` from byte `from`.
std::size_t AdvanceCharacters(const std::string& s, std::size_t from, std::size_t count)
{
    std::size_t at = from;
    // Stops at the end of s, so the result never exceeds s.size().
    for (std::size_t n = 0; n < count && at < s.size(); ++n) {
        ++at;
        while (at < s.size() && IsContinuationByte(s[at]))
            ++at;
    }
    return at;
}

Fla::CTextPiece* ContinuePiece(Fla::CPicText* text, const Fla::CTextPiece* piece)
{
    // The new piece copies every attribute of the given piece except its text.
    Fla::CTextPiece* next = text->m_Pieces.Add();
    *next = *piece;
    next->m_Text.clear();
    return next;
}

} // namespace

Fla::CTextPiece* AddPiece(Fla::CPicText* text)
{
    Fla::CTextPiece* piece = text->m_Pieces.Add();
    piece->m_Color = Fla::CColor(0, 0, 0, 255);
    return piece;
}

Fla::CTextPiece* AppendTextToPiece(Fla::CPicText* text, Fla::CTextPiece* piece, const std::string& s)
{
    std::size_t at = 0;
    while (at < s.size()) {
        const std::size_t held = CountCharacters(piece->m_Text);
        // A run filled past its share by breaks takes no more characters.
        if (held >= kPieceCharacters) {
            piece = ContinuePiece(text, piece);
            continue;
        }
        // Example: a piece holding 500 characters takes 12 more from s, and the continuation piece
        // then takes up to 512.
        const std::size_t end = AdvanceCharacters(s, at, kPieceCharacters - held);
        piece->m_Text.append(s, at, end - at);
        at = end;
        // A new piece is opened only while characters remain, so no empty piece is left at the
        // end.
        if (at < s.size())
            piece = ContinuePiece(text, piece);
    }
    return piece;
}

Fla::CTextPiece* AppendBreak(Fla::CPicText* text, Fla::CTextPiece* piece, const char* brk)
{
    const std::string chars(brk);
    // Bytes are checked here, not characters, so breaks can grow a piece beyond kPieceCharacters.
    if (piece->m_Text.size() + chars.size() > kPieceBytes)
        piece = ContinuePiece(text, piece);
    piece->m_Text += chars;
    return piece;
}

void RemoveEmptyPieces(Fla::CPicText* text)
{
    // Walks backwards so that Delete does not shift the indexes still to be visited.
    for (std::size_t i = text->m_Pieces.GetSize(); i-- > 0;)
        if (text->m_Pieces[i]->m_Text.empty())
            text->m_Pieces.Delete(i);
}

std::uint16_t ParagraphValue(std::int64_t twips)
{
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(twips, 0, 0xFFFF));
}

std::uint16_t SignedParagraphValue(std::int64_t twips)
{
    const auto clamped = std::clamp<std::int64_t>(twips, std::numeric_limits<std::int16_t>::min(),
                                                  std::numeric_limits<std::int16_t>::max());
    // Example: -5 is stored as 0xFFFB, and -40000 clamps to -32768, stored as 0x8000.
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(clamped));
}

std::int32_t ClampTwips(std::int64_t twips)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(twips, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

void SetBounds(Fla::CRectangle& bounds, std::int64_t xMin, std::int64_t xMax, std::int64_t yMin, std::int64_t yMax)
{
    // Example: xMin 300 and xMax 100 both become 300 + (100 - 300) / 2 = 200.
    if (xMin > xMax)
        xMin = xMax = xMin + (xMax - xMin) / 2;
    if (yMin > yMax)
        yMin = yMax = yMin + (yMax - yMin) / 2;
    bounds = Fla::CRectangle(ClampTwips(xMin), ClampTwips(xMax), ClampTwips(yMin), ClampTwips(yMax));
}

} // namespace Tavro
