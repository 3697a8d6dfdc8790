/*
 * Makes the text nodes of the tree from the movie's text and edit-text tags. Each node learns its
 * fonts from its tag when made, and works out its bounds and readable text once, on first use,
 * through the calc_bounds and calc_text that each kind supplies. Static text maps glyph indices
 * through the font its style records choose; dynamic text decodes the field's initial text.
 */
#include "vexa/tree/text.h"

#include "vexa/tree/font.h"
#include "vexa/tree/swf.h"
#include "vexa/tree/visitor.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/text/EditText.h"
#include "LowCore/text/TextReading.h"
#include "LowCore/text/Texts.h"

#include <set>

namespace vexa::tree {

namespace {

// Only even records are read, where a style record is expected before each glyph record. Ids go
// through a set, so the result is sorted with no repeats: style fonts 3, 1, 3 give {1, 3}. A tag
// of another kind, or one with no records, gives none.
std::vector<std::uint32_t> static_font_ids(const CTag& tag)
{
    std::set<std::uint32_t> ids;
    auto* t = dyn_cast<const CTextTag>(&tag);
    if (t && t->m_TextRecords) {
        const CTextRecordsItem& records = *t->m_TextRecords;
        for (int i = 0; i < records.GetSize(); i += 2)
            if (auto* style = dyn_cast<const CTextRecordType1Item>(records.GetItem(i)))
                if (style->m_StyleFlagsHasFont)
                    ids.insert(style->m_FontId);
    }
    return {ids.begin(), ids.end()};
}

std::vector<std::uint32_t> dynamic_font_ids(const CTag& tag)
{
    auto* t = dyn_cast<const CDefineEditTextTag>(&tag);
    // An edit field names at most one font: none when its font flag is clear.
    if (t && t->m_HasFont)
        return {t->m_FontId};
    return {};
}

} // namespace

text::text(swf& tree, CTag* tag, std::uint32_t id, const std::vector<std::uint32_t>& font_ids)
    : showable(tree, tag, id)
{
    // An id with no font in the tree's font pool when the node is made is dropped, so the list can
    // be shorter than the ids passed.
    for (std::uint32_t fid : font_ids)
        if (font* f = tree.get_fonts().find(fid))
            m_fonts.push_back(f);
}

void text::do_decompile()
{
    m_bounds = calc_bounds();
    m_text = calc_text();
}

const std::wstring& text::get_text()
{
    decompile();
    return m_text;
}

CRectItem* text::get_bounds()
{
    decompile();
    return m_bounds;
}

void text::do_accept_visitor(visitor& v) { v.visit(*this); }

static_text::static_text(swf& tree, CTag* tag) : text(tree, tag, id_of(*tag), static_font_ids(*tag)) {}

std::uint32_t static_text::id_of(const CTag& tag)
{
    auto* t = dyn_cast<const CTextTag>(&tag);
    return t ? t->m_CharacterId : 0;
}

void static_text::for_each_run(const std::function<void(const run&)>& f) const
{
    if (auto* t = dyn_cast<const CTextTag>(get_tag()))
        Model::ForEachTextRun(*t, f);
}

font* static_text::find_font(std::uint32_t id) const { return get_swf().get_fonts().find(id); }

CRectItem* static_text::calc_bounds()
{
    auto* t = dyn_cast<CTextTag>(get_tag());
    return t ? t->m_TextBounds.get() : nullptr;
}

std::wstring static_text::calc_text()
{
    std::wstring out;
    font* current = nullptr;
    // The current font carries from run to run until a style record with a font flag changes it;
    // an id the tree does not know sets it back to null.
    for_each_run([&](const run& r) {
        if (r.style.m_StyleFlagsHasFont)
            current = find_font(r.style.m_FontId);
        for (int g = 0; g < r.glyphs.GetSize(); ++g) {
            auto* entry = dyn_cast<const CGlyphEntryItem>(r.glyphs.GetItem(g));
            out += current && entry ? current->get_char(entry->m_GlyphIndex) : L'?';
        }
    });
    return out;
}

void static_text::do_accept_visitor(visitor& v) { v.visit(*this); }

dynamic_text::dynamic_text(swf& tree, CTag* tag) : text(tree, tag, id_of(*tag), dynamic_font_ids(*tag)) {}

std::uint32_t dynamic_text::id_of(const CTag& tag)
{
    auto* t = dyn_cast<const CDefineEditTextTag>(&tag);
    return t ? t->m_CharacterId : 0;
}

void dynamic_text::do_decompile()
{
    text::do_decompile();
    auto* t = dyn_cast<const CDefineEditTextTag>(get_tag());
    // Empty when the field has no variable name or the tag is not an edit text.
    m_variable_name = t && t->m_VariableName ? t->m_VariableName->GetStr() : std::string();
}

const std::string& dynamic_text::get_variable_name()
{
    decompile();
    return m_variable_name;
}

CRectItem* dynamic_text::calc_bounds()
{
    auto* t = dyn_cast<CDefineEditTextTag>(get_tag());
    return t ? t->m_Bounds.get() : nullptr;
}

std::wstring dynamic_text::calc_text()
{
    auto* t = dyn_cast<const CDefineEditTextTag>(get_tag());
    if (!t || !t->m_InitialText)
        return {};
    // The stored bytes are decoded by the rules of the movie's version, through the tree.
    return get_swf().to_wide(t->m_InitialText->GetStr());
}

bool dynamic_text::is_html() const
{
    auto* t = dyn_cast<const CDefineEditTextTag>(get_tag());
    return t && t->m_HTML;
}

bool dynamic_text::has_font() const
{
    auto* t = dyn_cast<const CDefineEditTextTag>(get_tag());
    return t && t->m_HasFont;
}

std::uint32_t dynamic_text::get_used_font() const
{
    auto* t = dyn_cast<const CDefineEditTextTag>(get_tag());
    return t && t->m_HasFont ? t->m_FontId : 0;
}

std::uint32_t dynamic_text::get_used_font_height() const
{
    auto* t = dyn_cast<const CDefineEditTextTag>(get_tag());
    // The height is read whether or not the font flag is set.
    return t ? t->m_FontHeight : 0;
}

bool dynamic_text::has_text_color() const { return get_text_color() != nullptr; }

CColorItem* dynamic_text::get_text_color() const
{
    auto* t = dyn_cast<const CDefineEditTextTag>(get_tag());
    return t ? t->GetTextColor() : nullptr;
}

void dynamic_text::do_accept_visitor(visitor& v) { v.visit(*this); }

} // namespace vexa::tree
