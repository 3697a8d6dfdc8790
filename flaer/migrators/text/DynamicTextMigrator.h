#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDefineEditTextTag;

namespace Html {
class CHtmlReader;
}

namespace Fla {
class CPicText;
class CTextPiece;
}

namespace Tavro {

class CFrameMigrator;

// An edit text of the movie becomes a dynamic or input text field of the document,
// placed in the current frame. Its initial text becomes the field's runs: plain text
// as one run in the field's format, HTML through Html::CHtmlReader.
class CDynamicTextMigrator {
public:
    // A missing font is reported once: `reported` holds the ids said missing already.
    CDynamicTextMigrator(CFrameMigrator& migrator, std::set<std::uint16_t>& reported)
        : m_Migrator(migrator), m_Reported(reported) {}

    void Migrate();
    // The field; null when it would hold no run.
    std::unique_ptr<Fla::CPicText> DistillText(const CDefineEditTextTag& tag);

private:
    struct FontState {
        std::string face = "_sans";
        std::int64_t size = 240;    // twips
        std::uint32_t color = 0;    // 0xRRGGBB; black, the player's colour of text
    };
    struct FormatState {
        std::int64_t leftMargin = 0;
        std::int64_t rightMargin = 0;
        std::int64_t indent = 0;
        std::int64_t leading = 0;
    };

    // One run with the field's font, colour and layout, holding `text`.
    void BuildPlain(Fla::CPicText* field, const CDefineEditTextTag& tag, const std::string* text);
    void BuildHtml(Fla::CPicText* field, const CDefineEditTextTag& tag, const std::string& html);
    // Pushes or pops the states of a tag of the dialect; answers whether the state of
    // the runs may have changed.
    bool ApplyTag(Html::CHtmlReader& reader);
    void SaveState(Fla::CTextPiece* piece) const;

    CFrameMigrator& m_Migrator;
    std::set<std::uint16_t>& m_Reported;
    std::vector<FontState> m_Fonts;
    std::vector<FormatState> m_Formats;
    std::uint8_t m_Alignment = 0;
    int m_Bold = 0;
    int m_Italic = 0;
    std::string m_Url;
    std::string m_Target;
};

} // namespace Tavro
