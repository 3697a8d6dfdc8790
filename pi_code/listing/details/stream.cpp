/*
 * Implements the listing's text sink and its formatting helpers. The stream writes wide text
 * through a classic-locale wostringstream with boolalpha set, and indents by the current level up
 * to a cap. The free helpers build the fixed-width label column, hex bytes, escaped and quoted
 * text, and shortest round-trip doubles. A table of mnemonics, filled once from the action table,
 * gives the name for each code. quoted() and escaped() share one escaper and differ only in
 * whether a double quote gets a backslash.
 */
#include "pi_code/listing/details/stream.h"

#include "LowCore/actions/ActionTable.h"
#include "LowCoreBase/base/Str.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <locale>

namespace pi_code::details {

namespace {

// "#12:" is 4 characters and is padded to 8, while "#1234567:" is 9 characters and is kept whole,
// so very long lists push their text past the column.
constexpr std::size_t kLabelWidth = 8;

std::wstring widen(const char* begin, const char* end) { return std::wstring(begin, end); }

std::wstring escape(const std::wstring& text, bool inQuotes)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'\\': out += L"\\\\"; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'\t': out += L"\\t"; break;
        case L'"':
            out += inQuotes ? L"\\\"" : L"\"";
            break;
        default:
            // Any other control code or DEL becomes \x and two hex digits; for example 0x1B is
            // written as \x1B. Codes below 0x20 and 0x7F fit in those two digits.
            if (c < 0x20 || c == 0x7F) {
                out += L"\\x";
                out += digits[(c >> 4) & 0xF];
                out += digits[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out;
}

} // namespace

stream::stream()
{
    // The classic locale keeps digit grouping and locale-specific decimal marks out of the
    // numbers, whatever the program's global locale is.
    m_out.imbue(std::locale::classic());
    m_out << std::boolalpha;
}

void stream::indent()
{
    // Level 3 writes 6 spaces; level 100 is capped at 32 and writes 64. Level 0 or a negative
    // level writes nothing.
    if (level > 0)
        m_out << std::wstring(2 * static_cast<std::size_t>(std::min(level, max_level)), L' ');
}

namespace manip {

std::wstring label(std::uint32_t n)
{
    std::wstring text = L"#" + std::to_wstring(n) + L":";
    if (text.size() < kLabelWidth)
        text.resize(kLabelWidth, L' ');
    return text;
}

std::wstring empty_label() { return std::wstring(kLabelWidth, L' '); }

std::wstring hex(std::uint8_t byte)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    return {digits[byte >> 4], digits[byte & 0xF]};
}

std::wstring utf8(const std::string& bytes, int swfVersion)
{
    // Without a document the text is taken as UTF-8, the form of every later movie.
    return Str::ConvertUtf8ToUnicode(Str::DecodeMovieText(bytes, swfVersion < 0 ? 6 : swfVersion));
}

std::wstring quoted(const std::wstring& text) { return L"\"" + escape(text, true) + L"\""; }

std::wstring escaped(const std::wstring& text) { return escape(text, false); }

std::wstring boolean(bool value) { return value ? L"true" : L"false"; }

std::wstring real(double value)
{
    if (std::isnan(value))
        return L"NaN";
    if (std::isinf(value))
        return value > 0 ? L"Infinity" : L"-Infinity";
    char buffer[64];
    // to_chars with no format or precision yields the shortest text that parses back to the same
    // double, so 0.1 prints as 0.1; the 64-byte buffer is ample for that form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return widen(buffer, result.ptr);
}

} // namespace manip

const std::wstring& mnemonic(std::uint8_t code)
{
    // Built once, on the first call, by a static initializer. Codes that have no entry in the
    // action table keep an empty string. Each listing is widened byte by byte into wide
    // characters.
    static const std::array<std::wstring, 256> table = [] {
        std::array<std::wstring, 256> t;
        for (const ActionInfo& info : GetActionTable())
            t[info.code] = std::wstring(info.listing, info.listing + std::char_traits<char>::length(info.listing));
        return t;
    }();
    return table[code];
}

} // namespace pi_code::details
