#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CColorItem;
class CTextRecordType0Item;
class CTextTag;

namespace Fla {
class CPicFrame;
class CPicText;
class CSymbol;
class CTextPiece;
}

namespace Tavro {

class CConversion;
class CFont;
class CFrameMigrator;

// A static text of the movie becomes a static text field or a row of glyph symbol
// instances (by the option staticTextMode), placed on the timeline when it sits there
// unscaled and unturned, otherwise inside its symbol "Text <id>".
class CStaticTextMigrator {
public:
    // True when the text went straight into the migrator's frame, so that it has no
    // symbol of its own.
    static bool Migrate(CFrameMigrator& migrator, const CTextTag& tag);
};

// The text field of a static text: one run per change of font, size, colour or line.
class CStaticTextToTextMigrator {
public:
    explicit CStaticTextToTextMigrator(CConversion* conversion) : m_Conversion(conversion) {}

    // Null when the text holds no characters.
    std::unique_ptr<Fla::CPicText> Migrate(const CTextTag& tag);

private:
    struct State {
        CFont* font = nullptr;
        std::uint16_t height = 0;
        const CColorItem* color = nullptr;
        std::int16_t x = 0;
        std::int16_t y = 0;
        bool newLine = false;
        bool xSet = false;
    };

    void StartPiece();

    CConversion* m_Conversion;
    State m_State;
    Fla::CPicText* m_Text = nullptr;
    Fla::CTextPiece* m_Piece = nullptr;
};

// The glyphs of a static text placed one by one as instances of the font's glyph
// symbols, scaled to the text height and tinted with the text colour.
class CStaticTextToShapeMigrator {
public:
    explicit CStaticTextToShapeMigrator(CConversion* conversion) : m_Conversion(conversion) {}

    // The text's origin lies at (x, y) of the frame.
    void Migrate(Fla::CPicFrame* frame, const CTextTag& tag, std::int64_t x, std::int64_t y);

private:
    CConversion* m_Conversion;
};

// The characters of a run of glyphs, in UTF-8: each glyph's character code read in the
// font's encoding, or with `tryAnsi` the low byte of the code read in the Windows code
// page; '?' for a glyph without a font or code.
std::string GlyphToStr(const CFont* font, const CTextRecordType0Item& glyphs, bool tryAnsi);

} // namespace Tavro
