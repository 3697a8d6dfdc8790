/*
 * Cleans the HTML of text fields for export, either as HTML kept to the player's known tags or as
 * plain text. tokenize splits markup into text, start-tag and end-tag tokens, using read_tag for
 * each '<'. It drops comments and declarations, and a '<' that opens no tag stays as text.
 * filter_html keeps the known tags and attributes and tracks open tags on a stack so every end tag
 * it writes matches. html_to_plain keeps only the text, decodes the few named and all numeric
 * entities, and turns line breaks, paragraph ends and list-item ends into line ends.
 */
#include "vexa/extractor/details/text/html_text.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <utility>
#include <vector>

namespace vexa::extractor::details::text {

namespace {

// An attribute as read: its name is lower-cased, and its value is the raw text between the quotes,
// with no entities decoded; a name with no '=' gets an empty value.
struct attribute {
    std::wstring name;
    std::wstring value;
};

// One piece of markup: text, a start tag or an end tag.
struct token {
    enum kind_t { text, start, end } kind = text;
    std::wstring name;          // lower case; the text itself for text
    std::vector<attribute> attributes;
};

// Only ASCII letters are changed, which is enough because the known tag and attribute names are
// all lower-case ASCII.
std::wstring lower(std::wstring s)
{
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return s;
}

bool is_name_char(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
           c == L'_' || c == L':';
}

bool is_space(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f'; }

// Reads a tag at `i` (which holds '<'); false when the text there is no tag.
bool read_tag(const std::wstring& s, std::size_t& i, token& t)
{
    std::size_t p = i + 1;
    t = token{};
    t.kind = token::start;
    // A '/' right after '<' makes an end tag; its attributes are still read, but filter_html
    // ignores them.
    if (p < s.size() && s[p] == L'/') {
        t.kind = token::end;
        ++p;
    }
    const std::size_t nameStart = p;
    // The name must start with a letter, so "< b>" or "<3" is not a tag.
    if (p >= s.size() || !std::iswalpha(static_cast<wint_t>(s[p])))
        return false;
    while (p < s.size() && is_name_char(s[p]))
        ++p;
    t.name = lower(s.substr(nameStart, p - nameStart));
    while (p < s.size()) {
        // A '/' is skipped like a space, so "<br/>" and "<img src=x />" read as plain start tags.
        while (p < s.size() && (is_space(s[p]) || s[p] == L'/'))
            ++p;
        // If the input ends inside a tag, it is no tag, and tokenize keeps the '<' as text.
        if (p >= s.size())
            return false;
        if (s[p] == L'>') {
            // `i` moves past the '>' only on success; on failure the caller's position is left as
            // it was.
            i = p + 1;
            return true;
        }
        const std::size_t attrStart = p;
        while (p < s.size() && !is_space(s[p]) && s[p] != L'=' && s[p] != L'>' && s[p] != L'/')
            ++p;
        attribute a{lower(s.substr(attrStart, p - attrStart)), {}};
        while (p < s.size() && is_space(s[p]))
            ++p;
        if (p < s.size() && s[p] == L'=') {
            ++p;
            while (p < s.size() && is_space(s[p]))
                ++p;
            // A quoted value may hold spaces and '>', but a quote that never closes makes the
            // whole tag text.
            if (p < s.size() && (s[p] == L'"' || s[p] == L'\'')) {
                const wchar_t quote = s[p++];
                const std::size_t close = s.find(quote, p);
                if (close == std::wstring::npos)
                    return false;
                a.value = s.substr(p, close - p);
                p = close + 1;
            } else {
                const std::size_t valueStart = p;
                // An unquoted value ends only at a space or '>', so in "<a href=x/>" the value is
                // "x/".
                while (p < s.size() && !is_space(s[p]) && s[p] != L'>')
                    ++p;
                a.value = s.substr(valueStart, p - valueStart);
            }
        }
        // For example, "<a =x>" yields an empty name, and that attribute is dropped.
        if (!a.name.empty())
            t.attributes.push_back(std::move(a));
    }
    return false;
}

// Splits markup into tokens; comments and declarations go, and a '<' that opens no
// tag is text.
std::vector<token> tokenize(const std::wstring& s)
{
    std::vector<token> out;
    std::size_t i = 0;
    // Adjacent text is merged, so a stray '<' joins its neighbours: "a<3 b" becomes one text
    // token.
    auto add_text = [&](std::size_t from, std::size_t to) {
        if (to <= from)
            return;
        if (!out.empty() && out.back().kind == token::text)
            out.back().name += s.substr(from, to - from);
        else
            out.push_back(token{token::text, s.substr(from, to - from), {}});
    };
    while (i < s.size()) {
        const std::size_t lt = s.find(L'<', i);
        if (lt == std::wstring::npos) {
            add_text(i, s.size());
            break;
        }
        add_text(i, lt);
        if (s.compare(lt, 4, L"<!--") == 0) {
            const std::size_t close = s.find(L"-->", lt + 4);
            // A comment with no "-->" swallows the rest of the input.
            i = close == std::wstring::npos ? s.size() : close + 3;
            continue;
        }
        // Markup such as "<!DOCTYPE html>" or "<?xml ...?>" is dropped up to its first '>'.
        if (lt + 1 < s.size() && (s[lt + 1] == L'!' || s[lt + 1] == L'?')) {
            const std::size_t close = s.find(L'>', lt);
            i = close == std::wstring::npos ? s.size() : close + 1;
            continue;
        }
        std::size_t at = lt;
        token t;
        if (read_tag(s, at, t)) {
            out.push_back(std::move(t));
            i = at;
        } else {
            // Only the '<' becomes text, and scanning resumes right after it, so later tags are
            // still found.
            add_text(lt, lt + 1);
            i = lt + 1;
        }
    }
    return out;
}

// The length of a well-formed entity at `i` (which holds '&'), or 0.
std::size_t entity_length(const std::wstring& s, std::size_t i)
{
    // For example, "&#x41;" gives '#', then 'x', then the digits "41" and ';', for a length of 6.
    std::size_t p = i + 1;
    if (p < s.size() && s[p] == L'#') {
        ++p;
        const bool hex = p < s.size() && (s[p] == L'x' || s[p] == L'X');
        if (hex)
            ++p;
        const std::size_t digits = p;
        while (p < s.size() && (hex ? std::iswxdigit(static_cast<wint_t>(s[p])) : std::iswdigit(static_cast<wint_t>(s[p]))))
            ++p;
        // A length of 0 is returned for no digits, as in "&#;", or for more than 8 digits.
        if (p == digits || p - digits > 8)
            return 0;
    } else {
        const std::size_t letters = p;
        while (p < s.size() && std::iswalnum(static_cast<wint_t>(s[p])))
            ++p;
        if (p == letters || p - letters > 32)
            return 0;
    }
    // Without a closing ';' there is no entity, so a bare "&amp" is escaped as text.
    return p < s.size() && s[p] == L';' ? p + 1 - i : 0;
}

// Markup text escaped for a page, keeping the entities it already has.
std::wstring escape_markup(const std::wstring& s)
{
    std::wstring out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const wchar_t c = s[i];
        if (c == L'&') {
            // A well-formed entity is copied whole, even an unknown one like "&foo;", so "&lt;"
            // stays "&lt;" rather than becoming "&amp;lt;".
            const std::size_t n = entity_length(s, i);
            if (n > 0) {
                out.append(s, i, n);
                // This skips to the ';', and the loop's increment then steps past it.
                i += n - 1;
            } else {
                out += L"&amp;";
            }
        } else if (c == L'<') {
            out += L"&lt;";
        } else if (c == L'>') {
            out += L"&gt;";
        } else if (c == L'"') {
            out += L"&quot;";
        } else {
            out += c;
        }
    }
    return out;
}

// An allowed tag, with the only attribute names filter_html keeps on it.
struct known_tag {
    const wchar_t* name;
    bool empty;                                 // has no end tag
    std::vector<const wchar_t*> attributes;
};

// The names are compared exactly, so callers must pass a lower-cased name, as tokens hold.
const known_tag* find_known(const std::wstring& name)
{
    static const known_tag tags[] = {
        {L"a", false, {L"href", L"target"}},
        {L"b", false, {}},
        {L"br", true, {}},
        {L"font", false, {L"face", L"size", L"color", L"letterspacing", L"kerning"}},
        {L"i", false, {}},
        {L"img", true, {L"src", L"width", L"height", L"align", L"hspace", L"vspace", L"id", L"checkpolicyfile"}},
        {L"li", false, {}},
        {L"p", false, {L"align", L"class"}},
        {L"span", false, {L"class"}},
        {L"textformat", false, {L"blockindent", L"indent", L"leading", L"leftmargin", L"rightmargin", L"tabstops"}},
        {L"u", false, {}},
    };
    for (const known_tag& t : tags)
        if (name == t.name)
            return &t;
    return nullptr;
}

// The entity comes without its '&' and ';'. A result of 0 means the name is unknown, and callers
// then keep the raw text.
wchar_t decode_entity(const std::wstring& entity)
{
    static const std::pair<const wchar_t*, wchar_t> named[] = {
        {L"amp", L'&'}, {L"lt", L'<'}, {L"gt", L'>'}, {L"quot", L'"'}, {L"apos", L'\''}, {L"nbsp", L'\u00A0'},
    };
    if (!entity.empty() && entity[0] == L'#') {
        const bool hex = entity.size() > 1 && (entity[1] == L'x' || entity[1] == L'X');
        const unsigned long value = std::wcstoul(entity.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
        // Zero, surrogate values and values past 0x10FFFF all become U+FFFD; for example, "#0"
        // gives U+FFFD.
        return value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF) ? static_cast<wchar_t>(value)
                                                                                      : L'\uFFFD';
    }
    for (const auto& [name, c] : named)
        if (entity == name)
            return c;
    return 0;
}

} // namespace

// Every '&' is escaped, unlike in escape_markup, so "&amp;" becomes "&amp;amp;"; this is meant for
// text that is not markup.
std::wstring escape_html(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::wstring filter_html(const std::wstring& html)
{
    std::wstring out;
    // A stack of the names of open known tags that have end tags, innermost last.
    std::vector<std::wstring> open;
    for (const token& t : tokenize(html)) {
        if (t.kind == token::text) {
            out += escape_markup(t.name);
            continue;
        }
        const known_tag* known = find_known(t.name);
        // Unknown tags are dropped, but the text between them is kept.
        if (!known)
            continue;
        if (t.kind == token::end) {
            // With open = [p, font, b], an end tag "font" is found second from the back, so keep =
            // 1; the loop writes "</b></font>" and leaves [p].
            const auto it = std::find(open.rbegin(), open.rend(), t.name);
            // An end tag with nothing open to match, such as "</br>" or a stray "</i>", is
            // dropped.
            if (it == open.rend())
                continue;
            const std::size_t keep = static_cast<std::size_t>(open.rend() - it) - 1;
            while (open.size() > keep) {
                out += L"</" + open.back() + L">";
                open.pop_back();
            }
            continue;
        }
        out += L"<" + t.name;
        // Attributes outside the tag's known list are dropped, and kept values are re-escaped
        // inside double quotes.
        for (const attribute& a : t.attributes)
            if (std::find_if(known->attributes.begin(), known->attributes.end(),
                             [&](const wchar_t* name) { return a.name == name; }) != known->attributes.end())
                out += L" " + a.name + L"=\"" + escape_markup(a.value) + L"\"";
        out += L">";
        // Tags without end tags never go on the stack, so they are never closed.
        if (!known->empty)
            open.push_back(t.name);
    }
    // Tags still open at the end are closed innermost first.
    while (!open.empty()) {
        out += L"</" + open.back() + L">";
        open.pop_back();
    }
    return out;
}

std::wstring html_to_plain(const std::wstring& html)
{
    std::wstring out;
    for (const token& t : tokenize(html)) {
        // Only a start "br" and the ends of "p" and "li" give line ends; other tags vanish with no
        // spacing.
        if (t.kind != token::text) {
            if ((t.kind == token::start && t.name == L"br") ||
                (t.kind == token::end && (t.name == L"p" || t.name == L"li")))
                out += L'\n';
            continue;
        }
        const std::wstring& s = t.name;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const std::size_t n = s[i] == L'&' ? entity_length(s, i) : 0;
            // For "&lt;", n is 4 and the name is "lt", giving '<'. "&copy;" is well-formed but not
            // in the table, so it stays literal.
            const wchar_t decoded = n > 0 ? decode_entity(s.substr(i + 1, n - 2)) : 0;
            if (decoded) {
                out += decoded;
                i += n - 1;
            } else {
                out += s[i];
            }
        }
    }
    // The last paragraph's end closes the text rather than adding an empty line.
    if (!out.empty() && out.back() == L'\n')
        out.pop_back();
    return out;
}

} // namespace vexa::extractor::details::text
