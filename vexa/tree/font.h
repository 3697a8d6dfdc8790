#pragma once

#include "vexa/tree/resource.h"

#include <cstdint>
#include <string>
#include <vector>

class CFontInfoTag;
class CTag;
class CFontCodeTableItem;

namespace vexa::tree {

// DefineFont, DefineFont2 and DefineFont3, with what DefineFontInfo and
// DefineFontInfo2 add to a DefineFont.
class font : public identified {
public:
    enum style_bits : std::uint8_t { small_text = 1, italic = 2, bold = 4, has_layout = 8 };
    enum encoding_kind : std::uint8_t { ansi = 0, wide = 1, shift_jis = 2 };

    font(swf& tree, CTag* tag);

    static std::uint32_t id_of(const CTag& tag);

    // Adds a tag that tells more of the font of its id (DefineFontInfo,
    // DefineFontInfo2, DefineFontAlignZones), merging what an info tag tells; nothing
    // when the movie has defined no font of that id yet.
    static void add_tag(swf& tree, CTag* tag);
    // The tags added to the font, in the movie's order: a movie that shows the font
    // holds them after it, or a DefineFont loses its names and codes.
    const std::vector<CTag*>& get_added_tags() const { return m_added_tags; }

    // The name as stored in the movie (bytes, not decoded).
    const std::string& get_name() { return decoded().name; }
    // The name as text.
    std::wstring get_wide_name();
    const std::vector<std::uint16_t>& get_codes() { return decoded().codes; }
    // The character of a glyph: its code read in the font's encoding, or '?' when the
    // index lies outside the code table.
    wchar_t get_char(std::uint32_t glyph);
    std::int32_t get_ascent() { return decoded().ascent; }
    std::int32_t get_descent() { return decoded().descent; }
    std::int32_t get_leading() { return decoded().leading; }
    std::uint8_t get_language() { return decoded().language; }
    std::uint8_t get_encoding() { return decoded().encoding; }
    std::uint8_t get_style() { return decoded().style; }
    bool is_italic() { return (get_style() & italic) != 0; }
    bool is_bold() { return (get_style() & bold) != 0; }
    std::uint32_t get_glyphs_count() const;

protected:
    void do_decompile() override;
    void do_accept_visitor(visitor& v) override;

private:
    struct data {
        std::string name;
        std::vector<std::uint16_t> codes;
        std::int32_t ascent = 0;
        std::int32_t descent = 0;
        std::int32_t leading = 0;
        std::uint8_t language = 0;
        std::uint8_t encoding = ansi;
        std::uint8_t style = 0;
    };

    const data& decoded()
    {
        decompile();
        return m_data;
    }
    void process_info(const CFontInfoTag& info);
    void set_codes(const CFontCodeTableItem* table);

    data m_data;
    std::vector<CTag*> m_added_tags;
};

} // namespace vexa::tree
