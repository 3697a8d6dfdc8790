#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Fla {
class CPicText;
class CRectangle;
class CTextPiece;
}

// The runs of a converted text field: how characters go into them and how the
// attributes of a movie's text become the values of a run.
namespace Tavro {

// Characters a run takes from AppendTextToPiece.
constexpr std::size_t kPieceCharacters = 512;

// A new last run of the field. Its colour is opaque black, the player's colour of
// text that names none.
Fla::CTextPiece* AddPiece(Fla::CPicText* text);

// Appends the UTF-8 text `s` in chunks that keep every run at kPieceCharacters
// characters or fewer; the text goes on in new runs with the attributes of `piece`.
// Answers the run that took the last characters (`piece` when `s` is empty).
Fla::CTextPiece* AppendTextToPiece(Fla::CPicText* text, Fla::CTextPiece* piece, const std::string& s);

// Appends a line or paragraph break to the run itself. A run whose characters could
// no longer be counted in 16 bits goes on in a new run with its attributes.
Fla::CTextPiece* AppendBreak(Fla::CPicText* text, Fla::CTextPiece* piece, const char* brk);

// Drops the runs that hold no characters.
void RemoveEmptyPieces(Fla::CPicText* text);

// Paragraph values of a run: margins are 0 to 65535 twips; indent and leading are
// signed 16-bit values, as the player reads them (a field's indent of 32768 twips is
// one of -32768). What lies beyond is clamped, not wrapped.
std::uint16_t ParagraphValue(std::int64_t twips);
std::uint16_t SignedParagraphValue(std::int64_t twips);

// A rectangle in twips, clamped to the 32-bit range; a minimum beyond its maximum
// meets it halfway.
void SetBounds(Fla::CRectangle& bounds, std::int64_t xMin, std::int64_t xMax, std::int64_t yMin, std::int64_t yMax);

// A 32-bit twip value clamped from a wider one.
std::int32_t ClampTwips(std::int64_t twips);

} // namespace Tavro
