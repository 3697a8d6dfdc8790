#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CDefineFont2Tag;
class CFontCodeTableItem;
class CFontInfoTag;
class CTextRecordType0Item;
class CTextRecordType1Item;
class CTextTag;

// How the texts of a movie read as characters: the codes of a font's glyphs and the
// runs of a static text. The conversion and the extraction both read texts this way.
namespace Model {

// What a font's character codes are.
enum class FontEncoding : std::uint8_t {
    Ansi,       // 8-bit codes of the Windows code page
    Wide,       // 16-bit Unicode codes
    ShiftJis,   // codes of the Japanese code page, left as they are
};

FontEncoding EncodingOf(const CDefineFont2Tag& font);
FontEncoding EncodingOf(const CFontInfoTag& info);

// The codes of a code table, one per glyph: 16-bit codes when the table is wide,
// 8-bit otherwise. A table without data gives none.
std::vector<std::uint16_t> ReadFontCodes(const CFontCodeTableItem* table);

// The character that a font's code stands for. No locale takes part: an ANSI code is
// read in the Windows code page (0x80 to 0x9F are typographic characters there), a
// wide code is the character itself.
char32_t FontCodeToChar(std::uint16_t code, FontEncoding encoding);

// One run of a static text: a style record and the glyph record after it.
struct TextRun {
    const CTextRecordType1Item& style;
    const CTextRecordType0Item& glyphs;
};

// Calls `visit` for each run of the text in order, up to the end of its records or
// the first place where they are not a style record followed by a glyph record.
void ForEachTextRun(const CTextTag& text, const std::function<void(const TextRun&)>& visit);

} // namespace Model
