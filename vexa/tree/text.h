#pragma once

#include "vexa/tree/resource.h"

#include "LowCore/text/TextReading.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CRectItem;
class CColorItem;

namespace vexa::tree {

class font;

// Static and dynamic texts.
class text : public showable {
public:
    // In the order of their ids.
    const std::vector<font*>& get_fonts() const { return m_fonts; }
    // The text as a reader sees it (decoded on first use).
    const std::wstring& get_text();
    CRectItem* get_bounds();

protected:
    text(swf& tree, CTag* tag, std::uint32_t id, const std::vector<std::uint32_t>& font_ids);
    void do_decompile() override;
    void do_accept_visitor(visitor& v) override;
    virtual CRectItem* calc_bounds() = 0;
    virtual std::wstring calc_text() = 0;

private:
    std::vector<font*> m_fonts;
    std::wstring m_text;
    CRectItem* m_bounds = nullptr;
};

// DefineText and DefineText2.
class static_text : public text {
public:
    static_text(swf& tree, CTag* tag);
    static std::uint32_t id_of(const CTag& tag);

    // One style record and the glyph record after it.
    using run = Model::TextRun;
    // Calls `f` for each run in order, up to the end of the records or the first
    // place where they are not a style record followed by a glyph record.
    void for_each_run(const std::function<void(const run&)>& f) const;
    // The font a style record selects, or null when the movie defines no such font.
    font* find_font(std::uint32_t id) const;

protected:
    void do_accept_visitor(visitor& v) override;
    CRectItem* calc_bounds() override;
    std::wstring calc_text() override;
};

// DefineEditText.
class dynamic_text : public text {
public:
    dynamic_text(swf& tree, CTag* tag);
    static std::uint32_t id_of(const CTag& tag);

    const std::string& get_variable_name();
    bool is_html() const;
    bool has_font() const;
    // The font id when the field has a font, else 0.
    std::uint32_t get_used_font() const;
    std::uint32_t get_used_font_height() const;
    bool has_text_color() const;
    CColorItem* get_text_color() const;

protected:
    void do_decompile() override;
    void do_accept_visitor(visitor& v) override;
    CRectItem* calc_bounds() override;
    std::wstring calc_text() override;

private:
    std::string m_variable_name;
};

} // namespace vexa::tree
