#include "tree/font.h"

#include "tree/swf.h"
#include "tree/visitor.h"

#include "core/TagTable.h"
#include "text/FontInfo.h"
#include "text/Fonts.h"
#include "base/Str.h"

namespace vexa::tree {

font::font(swf& tree, CTag* tag) : identified(tree, tag, id_of(*tag)) {}

std::uint32_t font::id_of(const CTag& tag)
{
    // Tags that are not DefineFont kinds get id 0.
    if (auto* f = dynamic_cast<const CDefineFontTag*>(&tag))
        return f->m_FontId;
    return 0;
}

void font::add_info(swf& tree, CFontInfoTag* info)
{
    // Info naming an id with no font in the pool is dropped.
    if (font* target = tree.get_fonts().find(info->m_FontId))
        target->process_info(*info);
}

void font::set_codes(const CFontCodeTableItem* table)
{
    m_data.codes.clear();
    if (!table || !table->m_Data)
        return;
    const CSWFStream& data = *table->m_Data;
    const std::uint8_t* p = data.GetData();
    const unsigned long size = data.GetSize();
    // Wide codes are little-endian pairs, so bytes 0x41 0x00 give 0x0041, and an odd last byte is
    // ignored; otherwise each byte is one code.
    if (table->m_FontFlagsWideCodes == 1) {
        for (unsigned long i = 0; i + 1 < size; i += 2)
            m_data.codes.push_back(static_cast<std::uint16_t>(p[i] | (p[i + 1] << 8)));
    } else {
        m_data.codes.assign(p, p + size);
    }
}

void font::process_info(const CFontInfoTag& info)
{
    if (auto* info1 = dynamic_cast<const CDefineFontInfoTag*>(&info))
        set_codes(info1->m_CodeTable.get());
    if (auto* info2 = dynamic_cast<const CDefineFontInfo2Tag*>(&info))
        m_data.language = info2->m_LanguageCode;
    m_data.name = info.m_FontName ? info.m_FontName->GetStr() : std::string();
    m_data.encoding = info.m_FontFlagsWideCodes ? wide : info.m_FontFlagsShiftJIS ? shift_jis : ansi;
    // Small-text and layout bits set from the define tag are kept, while italic and bold are
    // replaced by the info tag's.
    m_data.style = static_cast<std::uint8_t>((m_data.style & (small_text | has_layout)) |
                                             (info.m_FontFlagsItalic ? italic : 0) | (info.m_FontFlagsBold ? bold : 0));
}

void font::do_decompile()
{
    auto* font2 = dynamic_cast<CDefineFont2Tag*>(get_tag());
    // Tags that do not cast to CDefineFont2Tag leave the data as it is.
    if (!font2)
        return;
    m_data.name = font2->m_FontName ? font2->m_FontName->GetStr() : std::string();
    set_codes(font2->m_CodeTable.get());
    const bool wideCodes = font2->m_CodeTable && font2->m_CodeTable->m_FontFlagsWideCodes == 1;
    m_data.encoding = wideCodes ? wide : font2->m_FontFlagsShiftJIS ? shift_jis : ansi;
    if (font2->m_FontFlagsHasLayout) {
        m_data.ascent = font2->m_FontAscent;
        m_data.descent = font2->m_FontDescent;
        m_data.leading = font2->m_FontLeading;
    }
    // Only DefineFont3 takes the language code.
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
    // Glyph indexes beyond the code table give '?'.
    if (glyph >= d.codes.size())
        return L'?';
    const std::uint16_t code = d.codes[glyph];
    // Eight-bit codes of fonts without wide codes are Windows code-page text: 0x80
    // to 0x9F hold typographic characters there, not control codes.
    if (d.encoding == ansi && code >= 0x80 && code <= 0x9F) {
        // Passes 5 where to_wide passes the movie version; a result other than exactly one
        // character falls back to the raw code.
        const std::wstring windows = Str::ConvertUtf8ToUnicode(Str::DecodeMovieText(std::string(1, char(code)), 5));
        if (windows.size() == 1)
            return windows[0];
    }
    return static_cast<wchar_t>(code);
}

std::uint32_t font::get_glyphs_count() const
{
    auto* f = dynamic_cast<const CDefineFontTag*>(get_tag());
    // 0 for tags that are not DefineFont kinds or that have no glyph shape table.
    return f && f->m_GlyphShapeTable ? static_cast<std::uint32_t>(f->GetGlyphCount()) : 0;
}

void font::do_accept_visitor(visitor& v) { v.visit(*this); }

} // namespace vexa::tree
