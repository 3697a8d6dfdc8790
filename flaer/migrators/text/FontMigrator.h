#pragma once

#include <cstdint>

class CDefineFont2Tag;
class CDefineFontTag;
class CFontInfoTag;

namespace RavuRiza {
class CFontLibItem;
}

namespace Tavro {

class CConversion;
class CFont;

// A font of the movie as its texts use it: its name, style and character codes, and
// one library symbol per glyph, drawn from the glyph's outline. Each font is made
// once per conversion and kept in the font pool; its glyph symbols only once a text
// drawn as shapes needs them, as text fields name the font and nothing draws them.
class CFontMigrator {
public:
    explicit CFontMigrator(CConversion* conversion) : m_Conversion(conversion) {}

    // The font of the item's id, made on first use.
    CFont* MakeFont(const RavuRiza::CFontLibItem* item);
    // One symbol per glyph, "Glyph <index>", made once; a font without outlines gets
    // the placeholder "Bad glyph" and a warning.
    void MakeGlyphs(CFont& font);

private:
    void DistillFont(CFont& font, const CDefineFontTag& tag);
    void DistillFont2(CFont& font, const CDefineFont2Tag& tag);
    void DistillFont3(CFont& font, const CDefineFont2Tag& tag);
    void DistillFontInfo(CFont& font, const CFontInfoTag& tag);

    CConversion* m_Conversion;
};

// The font of character id `id`, converted on first use; null when the movie defines
// no font of that id.
CFont* GetFont(CConversion* conversion, std::uint16_t id);
// The same font with its glyph symbols, for a text drawn as shapes.
const CFont* GetFontWithGlyphs(CConversion* conversion, std::uint16_t id);

} // namespace Tavro
