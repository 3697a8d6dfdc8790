#include "vexa/extractor/details/text/converters.h"

#include "vexa/extractor/details/text/html_text.h"
#include "vexa/tree/font.h"
#include "vexa/tree/namer.h"
#include "vexa/tree/swf.h"
#include "vexa/tree/text.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/text/Texts.h"

#include <cstdio>
#include <functional>

namespace vexa::extractor::details::text {

namespace {

// One run of a static text as every converter reads it: the font in force (null
// when the movie defines none), whether the run starts a new line, and its
// characters.
struct line_run {
    const tree::static_text::run& run;
    tree::font* font;
    bool new_line;
    std::wstring chars;
};

// Walks the runs of a static text. A run whose Y offset differs from the line's
// starts a new line; the first run starts the first line wherever it sits.
void walk(tree::static_text& text, const std::function<void(const line_run&)>& f)
{
    tree::font* current = nullptr;
    std::int32_t line = 0;
    bool started = false;
    text.for_each_run([&](const tree::static_text::run& r) {
        if (r.style.m_StyleFlagsHasFont)
            current = text.find_font(r.style.m_FontId);
        bool newLine = false;
        if (r.style.m_StyleFlagsHasYOffset) {
            newLine = started && r.style.m_YOffset != line;
            line = r.style.m_YOffset;
        }
        started = true;
        std::wstring chars;
        for (int g = 0; g < r.glyphs.GetSize(); ++g) {
            auto* entry = dyn_cast<const CGlyphEntryItem>(r.glyphs.GetItem(g));
            chars += current && entry ? current->get_char(entry->m_GlyphIndex) : L'?';
        }
        f(line_run{r, current, newLine, std::move(chars)});
    });
}

// The text a dynamic text shows: its HTML read as the player reads it, or its
// plain text.
std::wstring shown_text(tree::dynamic_text& text)
{
    return text.is_html() ? html_to_plain(text.get_text()) : text.get_text();
}

// Opening tags write their closing tags here; they are written back in the
// opposite order.
class closing_tags {
public:
    void add(const std::wstring& name) { m_names.push_back(name); }
    std::wstring close() const
    {
        std::wstring out;
        for (auto it = m_names.rbegin(); it != m_names.rend(); ++it)
            out += L"</" + *it + L">";
        return out;
    }

private:
    std::vector<std::wstring> m_names;
};

std::wstring hex_color(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    wchar_t buffer[8];
    std::swprintf(buffer, 8, L"%02x%02x%02x", r, g, b);
    return buffer;
}

void write_font(std::wstring& out, closing_tags& closers, tree::font& font)
{
    if (!font.get_name().empty()) {
        out += L"<font name=\"" + escape_html(font.get_wide_name()) + L"\">";
        closers.add(L"font");
    }
    if (font.is_italic()) {
        out += L"<i>";
        closers.add(L"i");
    }
    if (font.is_bold()) {
        out += L"<b>";
        closers.add(L"b");
    }
}

void write_size(std::wstring& out, closing_tags& closers, unsigned twips)
{
    out += L"<font size=" + std::to_wstring(twips / 20) + L">";
    closers.add(L"font");
}

void write_color(std::wstring& out, closing_tags& closers, const CColorItem& color)
{
    out += L"<font color=#" + hex_color(color.m_Red, color.m_Green, color.m_Blue) + L">";
    closers.add(L"font");
}

// Plain text on a page: line ends become line breaks.
std::wstring plain_to_html(const std::wstring& text)
{
    std::wstring out;
    const std::wstring escaped = escape_html(text);
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const wchar_t c = escaped[i];
        if (c == L'\r' || c == L'\n') {
            if (c == L'\r' && i + 1 < escaped.size() && escaped[i + 1] == L'\n')
                ++i;
            out += L"<br>\n";
        } else {
            out += c;
        }
    }
    return out;
}

// A UTF-16 unit as a Unicode escape. A reader that cannot show it shows the '?'
// after it (one replacement character is the format's default); the '?' is itself
// escaped, so that readers which skip to the next control word lose nothing after it.
void append_u16(std::string& out, std::uint32_t unit)
{
    out += "\\u" + std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(unit))) + "\\'3f";
}

} // namespace

std::wstring to_txt::convert(tree::static_text& text)
{
    std::wstring out;
    walk(text, [&](const line_run& r) {
        if (r.new_line)
            out += L'\n';
        out += r.chars;
    });
    return out + L'\n';
}

std::wstring to_txt::convert(tree::dynamic_text& text)
{
    // A field ends its lines with CR, or CR LF when a script set its text; the file
    // ends them as text files on this system do.
    const std::wstring shown = shown_text(text);
    std::wstring out;
    out.reserve(shown.size() + 1);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != L'\r') {
            out += shown[i];
            continue;
        }
        if (i + 1 < shown.size() && shown[i + 1] == L'\n')
            ++i;
        out += L'\n';
    }
    return out + L'\n';
}

std::wstring to_html::convert(tree::static_text& text)
{
    std::wstring out;
    walk(text, [&](const line_run& r) {
        closing_tags closers;
        if (r.run.style.m_StyleFlagsHasFont) {
            if (r.font)
                write_font(out, closers, *r.font);
            write_size(out, closers, r.run.style.m_TextHeight);
        }
        if (r.run.style.m_TextColor)
            write_color(out, closers, *r.run.style.m_TextColor);
        // Runs of one line follow each other without a break, which a browser would show
        // as a space.
        if (r.new_line)
            out += L"<br>\n";
        out += escape_html(r.chars);
        out += closers.close();
    });
    return out + L"\n";
}

std::wstring to_html::convert(tree::dynamic_text& text)
{
    tree::namer namer;
    std::wstring out = L"<html>\n<head><title>" + escape_html(namer.get_wide_name(text)) +
                       L"</title></head>\n<body>\n";
    closing_tags closers;
    if (text.has_font()) {
        if (tree::font* font = text.get_swf().get_fonts().find(text.get_used_font()))
            write_font(out, closers, *font);
        if (text.get_used_font_height() != 0)
            write_size(out, closers, text.get_used_font_height());
        if (const CColorItem* color = text.get_text_color())
            write_color(out, closers, *color);
    }
    out += text.is_html() ? filter_html(text.get_text()) : plain_to_html(text.get_text());
    return out + closers.close() + L"\n</body>\n</html>\n";
}

std::string escape_rtf(const std::wstring& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t c = static_cast<std::uint32_t>(text[i]);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            out += "\\par ";
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (c > 0xFFFF && c <= 0x10FFFF) {
            append_u16(out, 0xD800 + ((c - 0x10000) >> 10));
            append_u16(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            append_u16(out, c > 0xFFFF ? 0xFFFD : c);
        }
    }
    return out;
}

std::string to_rtf::convert(tree::static_text& text)
{
    std::string body;
    walk(text, [&](const line_run& r) {
        std::string words;
        if (r.run.style.m_StyleFlagsHasFont) {
            if (r.font)
                words += "\\f" + std::to_string(m_fonts[r.font->get_wide_name()]);
            words += "\\fs" + std::to_string(r.run.style.m_TextHeight / 10);
        }
        if (const CColorItem* color = r.run.style.m_TextColor.get())
            words += "\\cf" + std::to_string(m_colors[static_cast<std::uint32_t>(color->GetColor())] + 1);
        if (r.new_line)
            words += "\\par";
        if (!words.empty())
            body += words + " ";
        body += escape_rtf(r.chars) + "\n";
    });
    return document(body);
}

std::string to_rtf::convert(tree::dynamic_text& text) { return document(escape_rtf(shown_text(text))); }

std::string to_rtf::document(const std::string& body) const
{
    std::string out = "{\\rtf1\\ansi\\deff0{\\fonttbl";
    for (std::size_t i = 0; i < m_fonts.values().size(); ++i) {
        // A semicolon ends a font's name in the table, so one inside it is escaped.
        std::string name;
        for (char c : escape_rtf(m_fonts.values()[i]))
            name += c == ';' ? std::string("\\'3b") : std::string(1, c);
        out += "{\\f" + std::to_string(i) + "\\fnil " + name + ";}";
    }
    out += "}{\\colortbl;";
    for (std::uint32_t c : m_colors.values())
        out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
               std::to_string((c >> 16) & 0xFF) + ";";
    return out + "}\\sectd\\pard\\plain " + body + "\\par}";
}

} // namespace vexa::extractor::details::text
