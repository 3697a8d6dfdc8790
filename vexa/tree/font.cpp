#include "vexa/tree/font.h"

#include "vexa/tree/swf.h"
#include "vexa/tree/visitor.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/text/FontInfo.h"
#include "LowCore/text/Fonts.h"
#include "LowCore/text/TextReading.h"

namespace vexa::tree {

namespace {

// Any value other than Wide or ShiftJis, Ansi included, is stored as ansi.
std::uint8_t encoding_of(Model::FontEncoding encoding)
{
    switch (encoding) {
    case Model::FontEncoding::Wide: return font::wide;
    case Model::FontEncoding::ShiftJis: return font::shift_jis;
    default: return font::ansi;
    }
}

} // namespace

font::font(swf& tree, CTag* tag) : identified(tree, tag, id_of(*tag)) {}

std::uint32_t font::id_of(const CTag& tag)
{
    if (auto* f = dyn_cast<const CDefineFontTag>(&tag))
        return f->m_FontId;
    return 0;
}

void font::add_tag(swf& tree, CTag* tag)
{
    // A tag whose id no font has yet is dropped, and it is not kept in the added list either.
    font* target = tree.get_fonts().find(tag->GetCharacterId());
    if (!target)
        return;
    target->m_added_tags.push_back(tag);
    if (auto* info = dyn_cast<CFontInfoTag>(tag))
        target->process_info(*info);
}

void font::set_codes(const CFontCodeTableItem* table) { m_data.codes = Model::ReadFontCodes(table); }

void font::process_info(const CFontInfoTag& info)
{
    if (auto* info1 = dyn_cast<const CDefineFontInfoTag>(&info))
        set_codes(info1->m_CodeTable.get());
    if (auto* info2 = dyn_cast<const CDefineFontInfo2Tag>(&info))
        m_data.language = info2->m_LanguageCode;
    m_data.name = info.m_FontName ? info.m_FontName->GetStr() : std::string();
    m_data.encoding = encoding_of(Model::EncodingOf(info));
    // small_text and has_layout survive, while italic and bold come from the info tag: style 9
    // with an italic, bold info becomes 9|2|4 = 15, and style 2 with only bold set becomes 4.
    m_data.style = static_cast<std::uint8_t>((m_data.style & (small_text | has_layout)) |
                                             (info.m_FontFlagsItalic ? italic : 0) | (info.m_FontFlagsBold ? bold : 0));
}

void font::do_decompile()
{
    auto* font2 = dyn_cast<CDefineFont2Tag>(get_tag());
    // Any other defining tag leaves the data as the merged info tags set it.
    if (!font2)
        return;
    m_data.name = font2->m_FontName ? font2->m_FontName->GetStr() : std::string();
    set_codes(font2->m_CodeTable.get());
    m_data.encoding = encoding_of(Model::EncodingOf(*font2));
    if (font2->m_FontFlagsHasLayout) {
        m_data.ascent = font2->m_FontAscent;
        m_data.descent = font2->m_FontDescent;
        m_data.leading = font2->m_FontLeading;
    }
    if (get_tag()->m_TagCode == SwfTag::DefineFont3)
        m_data.language = font2->m_LanguageCode;
    m_data.style = static_cast<std::uint8_t>(
        (font2->m_FontFlagsSmallText ? small_text : 0) | (font2->m_FontFlagsItalic ? italic : 0) |
        (font2->m_FontFlagsBold ? bold : 0) | (font2->m_FontFlagsHasLayout ? has_layout : 0));
}

std::wstring font::get_wide_name() { return get_swf().to_wide(get_name()); }

wchar_t font::get_char(std::uint32_t glyph)
{
    const data& d = decoded();
    if (glyph >= d.codes.size())
        return L'?';
    // Any stored byte other than wide or ansi is read back as Shift-JIS.
    const Model::FontEncoding encoding = d.encoding == wide   ? Model::FontEncoding::Wide
                                         : d.encoding == ansi ? Model::FontEncoding::Ansi
                                                              : Model::FontEncoding::ShiftJis;
    return static_cast<wchar_t>(Model::FontCodeToChar(d.codes[glyph], encoding));
}

std::uint32_t font::get_glyphs_count() const
{
    auto* f = dyn_cast<const CDefineFontTag>(get_tag());
    return f && f->m_GlyphShapeTable ? static_cast<std::uint32_t>(f->GetGlyphCount()) : 0;
}

void font::do_accept_visitor(visitor& v) { v.visit(*this); }

} // namespace vexa::tree
