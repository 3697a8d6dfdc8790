/*
 * Converts text between UTF-8, code points, UTF-16 and Windows-1252 without the C locale, and
 * formats printf strings. All UTF-8 decoding goes through DecodeOne, which turns each ill-formed
 * part into U+FFFD. Both UTF-8 and UTF-16 encoding replace surrogates and values above U+10FFFF.
 * DecodeMovieText keeps valid UTF-8 and otherwise picks Windows-1252 or UTF-8 with replacement, by
 * movie version.
 */
#include "LowCoreBase/base/Str.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace Str {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at `i`, advancing past it. An ill-formed sequence
// yields U+FFFD and consumes its maximal subpart: the longest prefix that could
// still have begun a well-formed sequence (at least one byte).
char32_t DecodeOne(const std::string& s, size_t& i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int need;
    // For leads E0, ED, F0 and F4 the second byte is narrowed to rule out overlong forms,
    // surrogates and values above U+10FFFF. For example, E0 needs A0..BF, because E0 80 80 would
    // be overlong.
    unsigned char lo = 0x80, hi = 0xBF;   // allowed range of the second byte
    char32_t cp;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1; cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2; cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3; cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        // C0, C1, F5..FF and a stray continuation byte can begin no sequence, so they are consumed
        // as one byte.
        ++i;
        return kReplacement;
    }
    ++i;
    for (int k = 0; k < need; ++k) {
        // A sequence cut short by the end of the text has its bytes read so far consumed as one
        // U+FFFD.
        if (i >= s.size())
            return kReplacement;
        const auto b = static_cast<unsigned char>(s[i]);
        const unsigned char l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
        // The offending byte is not consumed, so it starts the next decode. For example, C3 41
        // yields U+FFFD and then 'A'.
        if (b < l || b > h)
            return kReplacement;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // Length follows the code point's size. For example, U+00E9 is below 0x800 and gives C3 A9.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page leaves the byte undefined.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};


// Unaccented base letters of U+00C0 to U+017F; 0 for characters without one.
constexpr char kLatinBase[] =
    "AAAAAAACEEEEIIII" "DNOOOOO\0OUUUUYTs"   // U+00C0..U+00DF
    "aaaaaaaceeeeiiii" "dnooooo\0ouuuuyty"   // U+00E0..U+00FF
    "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg"   // U+0100..U+011F
    "GgGgHhHhIiIiIiIi" "IiJjJjKkkLlLlLlL"   // U+0120..U+013F
    "lLlNnNnNnnNnOoOo" "OoOoRrRrRrSsSsSs"   // U+0140..U+015F
    "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZzs";  // U+0160..U+017F

char ToAscii(char32_t cp)
{
    if (cp < 0x80)
        return static_cast<char>(cp);
    if (cp >= 0xC0 && cp <= 0x17F) {
        // Indexed from U+00C0. A zero entry falls through to the switch below.
        const char c = kLatinBase[cp - 0xC0];
        if (c != 0)
            return c;
    }
    switch (cp) {
    case 0xA0: return ' ';
    case 0x2018: case 0x2019: return '\'';
    case 0x201C: case 0x201D: return '"';
    case 0x2013: case 0x2014: return '-';
    default: return '?';
    }
}

} // namespace

char32_t Windows1252ToUnicode(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F) {
        // Bytes 0x80..0x9F index the 32-entry table at b - 0x80. All other bytes equal their
        // Latin-1 code point.
        const char16_t c = kCp1252High[b - 0x80];
        // The undefined bytes map to the C1 controls of the same value, as the
        // common decoders do, so nothing is lost.
        return c != 0 ? c : b;
    }
    return b;
}

bool IsValidUtf8(const std::string& bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        const size_t start = i;
        // DecodeOne returns U+FFFD both for errors and for a literal EF BF BD, so the consumed
        // length and bytes tell the two apart.
        if (DecodeOne(bytes, i) == kReplacement) {
            // A literal U+FFFD (EF BF BD) is valid; anything else that decodes to it is not.
            if (i - start != 3 || bytes.compare(start, 3, "\xEF\xBF\xBD") != 0)
                return false;
        }
    }
    return true;
}

std::wstring ConvertUtf8ToUnicode(const std::string& utf8)
{
    std::wstring out;
    // Code points never outnumber the UTF-8 bytes they came from.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();)
        out += static_cast<wchar_t>(DecodeOne(utf8, i));
    return out;
}

std::string ConvertUtf8ToSystem(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = DecodeOne(utf8, i);
        // A zero code point ends the result, as it would end a C string.
        if (cp == 0)
            break;
        out += ToAscii(cp);
    }
    return out;
}

std::string ConvertUnicodeToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        AppendUtf8(out, static_cast<char32_t>(c));
    return out;
}

std::string ConvertUnicodeToSystem(const std::wstring& text)
{
    // The system encoding is UTF-8 here, so this is the UTF-8 conversion itself.
    return ConvertUnicodeToUtf8(text);
}

std::u16string ConvertUnicodeToUtf16(const std::wstring& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        char32_t c = static_cast<char32_t>(wc);
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = kReplacement;
        if (c >= 0x10000) {
            // For example, U+1F600 becomes 0xF600, giving the high unit D800+3D = D83D and the low
            // unit DC00+200 = DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string ConvertUnicodeToWindows1252(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        const auto c = static_cast<char32_t>(wc);
        char b = '?';
        // Code points below 0x80 and from A0 to FF share their value with Windows-1252. C1
        // controls and anything else are looked up in the table, and no match leaves '?'.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = static_cast<char>(c);
        } else {
            for (int k = 0; k < 32; ++k) {
                if (kCp1252High[k] != 0 && kCp1252High[k] == c) {
                    b = static_cast<char>(0x80 + k);
                    break;
                }
            }
        }
        out += b;
    }
    return out;
}

std::string DecodeMovieText(const std::string& bytes, int swfVersion)
{
    // Valid UTF-8 is returned untouched, whatever the version.
    if (IsValidUtf8(bytes))
        return bytes;
    std::string out;
    // Reserves room for 1.5 times the input, since each byte above 0x7F grows to two or three
    // bytes.
    out.reserve(bytes.size() + bytes.size() / 2);
    // Version 5 or older: each byte is one Windows-1252 character, so no byte is ever replaced.
    if (swfVersion <= 5) {
        for (char b : bytes)
            AppendUtf8(out, Windows1252ToUnicode(static_cast<unsigned char>(b)));
        return out;
    }
    for (size_t i = 0; i < bytes.size();)
        AppendUtf8(out, DecodeOne(bytes, i));
    return out;
}

std::string IntToStr(long value)
{
    char buf[32];
    // 32 bytes hold every digit and the sign of any long, so to_chars always fits.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FormatV(const char* format, va_list args)
{
    if (format == nullptr)
        return {};
    va_list copy;
    // vsnprintf consumes a va_list, so the measuring pass works on a copy and the original stays
    // for the real write.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Both a formatting error (negative) and empty output give an empty string.
    if (n <= 0)
        return {};
    // One extra byte for the NUL that vsnprintf writes; the returned string leaves it out.
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    return std::string(buf.data(), static_cast<size_t>(n));
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = FormatV(format, args);
    va_end(args);
    return s;
}

} // namespace Str
