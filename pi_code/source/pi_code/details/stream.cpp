/*
 * Provides the listing's output stream and the small formatters it writes with. stream pins its
 * wostringstream to the classic locale, prints booleans as words, and indents two spaces per
 * level, with the depth capped. The manip helpers produce pieces of one line: the padded "#n:"
 * column, two-digit hex, quoted or bare escaped text, decoded movie text, and doubles with NaN and
 * infinities spelled out. mnemonic() looks a code up in a table built once from a fixed list of
 * code and name pairs.
 */
#include "pi_code/details/stream.h"

#include "base/Str.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <locale>

namespace pi_code::details {

namespace {

// The label column is 8 wide: "#5:" gets 5 trailing spaces, and a label of 8 or more characters is
// returned unpadded.
constexpr std::size_t kLabelWidth = 8;

std::wstring widen(const char* begin, const char* end) { return std::wstring(begin, end); }

// A single pass with one output character or escape per input character. Reserving the input's
// size avoids regrowth when nothing needs escaping.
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
            // Outside quotes a double quote needs no escape, so a bare name keeps it as is; inside
            // quotes it would otherwise end the string.
            out += inQuotes ? L"\\\"" : L"\"";
            break;
        default:
            // The remaining control characters and DEL are written as \xHH, high nibble first; a
            // character with code 0x01 becomes \x01.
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
    // Fixing the locale here keeps every number the listing prints in one form, with no thousands
    // separators.
    m_out.imbue(std::locale::classic());
    m_out << std::boolalpha;
}

void stream::indent()
{
    // Two spaces per level, with levels beyond max_level treated as max_level, so a block nested
    // 5000 deep still gets only 64 spaces.
    if (level > 0)
        m_out << std::wstring(2 * static_cast<std::size_t>(std::min(level, max_level)), L' ');
}

namespace manip {

std::wstring label(std::uint32_t n)
{
    // The text is "#", the decimal index and ":", then padding up to the column; for index 42 that
    // is "#42:" followed by 4 spaces.
    std::wstring text = L"#" + std::to_wstring(n) + L":";
    if (text.size() < kLabelWidth)
        text.resize(kLabelWidth, L' ');
    return text;
}

std::wstring empty_label() { return std::wstring(kLabelWidth, L' '); }

std::wstring hex(std::uint8_t byte)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    // The high nibble gives the first digit and the low nibble the second, so 0xA7 gives "A7" and
    // 0x05 gives "05".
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
    // NaN and the infinities are spelled out, because to_chars would write them in its own
    // lower-case forms.
    if (std::isnan(value))
        return L"NaN";
    if (std::isinf(value))
        return value > 0 ? L"Infinity" : L"-Infinity";
    char buffer[64];
    // With no format argument, to_chars writes the shortest digits that read back exactly, so 1.5
    // prints as "1.5", not with trailing zeros.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return widen(buffer, result.ptr);
}

} // namespace manip

const std::wstring& mnemonic(std::uint8_t code)
{
    // The table has one slot for each byte value and is filled on the first call only. Codes
    // missing from the list below, 0x01 among them, map to an empty string.
    static const std::array<std::wstring, 256> table = [] {
        std::array<std::wstring, 256> t;
        const std::pair<std::uint8_t, const wchar_t*> names[] = {
            {0x00, L"end"}, {0x04, L"nextFrame"}, {0x05, L"prevFrame"}, {0x06, L"play"}, {0x07, L"stop"},
            {0x08, L"toggleQuality"}, {0x09, L"stopSounds"}, {0x0A, L"add"}, {0x0B, L"substact"},
            {0x0C, L"multiply"}, {0x0D, L"divide"}, {0x0E, L"equals"}, {0x0F, L"less"}, {0x10, L"and"},
            {0x11, L"or"}, {0x12, L"not"}, {0x13, L"stringEquals"}, {0x14, L"stringLength"},
            {0x15, L"stringExtract"}, {0x17, L"pop"}, {0x18, L"toInteger"}, {0x1C, L"getVariable"},
            {0x1D, L"setVariable"}, {0x20, L"setTarget2"}, {0x21, L"stringAdd"}, {0x22, L"getProperty"},
            {0x23, L"setProperty"}, {0x24, L"cloneSprite"}, {0x25, L"removeSprite"}, {0x26, L"trace"},
            {0x27, L"startDrag"}, {0x28, L"endDrag"}, {0x29, L"stringLess"}, {0x2A, L"throw"},
            {0x2B, L"cast"}, {0x2C, L"implements"}, {0x30, L"random"}, {0x31, L"mbStringLength"},
            {0x32, L"charToAscii"}, {0x33, L"asciiToChar"}, {0x34, L"getTime"}, {0x35, L"mbStringExtract"},
            {0x36, L"mbCharToAscii"}, {0x37, L"mbAsciiToChar"}, {0x3A, L"delete"}, {0x3B, L"delete2"},
            {0x3C, L"defineLocal"}, {0x3D, L"callFunction"}, {0x3E, L"return"}, {0x3F, L"modulo"},
            {0x40, L"newObject"}, {0x41, L"defineLocal2"}, {0x42, L"initArray"}, {0x43, L"initObject"},
            {0x44, L"typeOf"}, {0x45, L"targetPath"}, {0x46, L"enumerate"}, {0x47, L"add2"}, {0x48, L"less2"},
            {0x49, L"equals2"}, {0x4A, L"toNumber"}, {0x4B, L"toString"}, {0x4C, L"pushDuplicate"},
            {0x4D, L"stackSwap"}, {0x4E, L"getMember"}, {0x4F, L"setMember"}, {0x50, L"increment"},
            {0x51, L"decrement"}, {0x52, L"callMethod"}, {0x53, L"newMethod"}, {0x54, L"instanceOf"},
            {0x55, L"enumerate2"}, {0x60, L"bitAnd"}, {0x61, L"bitOr"}, {0x62, L"bitXor"},
            {0x63, L"bitLShift"}, {0x64, L"bitRShift"}, {0x65, L"bitURShift"}, {0x66, L"strictEquals"},
            {0x67, L"greater"}, {0x68, L"stringGreater"}, {0x69, L"extends"}, {0x81, L"gotoFrame"},
            {0x83, L"getUrl"}, {0x87, L"storeReg"}, {0x88, L"constantPool"}, {0x8A, L"waitForFrame"},
            {0x8B, L"setTarget"}, {0x8C, L"gotoLabel"}, {0x8D, L"waitForFrame2"}, {0x8E, L"defineFunction2"},
            {0x8F, L"try"}, {0x94, L"with"}, {0x96, L"push"}, {0x99, L"jump"}, {0x9A, L"getUrl2"},
            {0x9B, L"defineFunction"}, {0x9D, L"if"}, {0x9E, L"call"}, {0x9F, L"gotoFrame2"},
            {0xAA, L"quickTime"},
        };
        // Each pair writes its name into the slot of its code.
        for (const auto& [code, name] : names)
            t[code] = name;
        return t;
    }();
    return table[code];
}

} // namespace pi_code::details
