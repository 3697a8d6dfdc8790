#include "as/support/ASText.h"

#include "as/support/ASNameChars.h"

#include "LowCoreBase/base/Str.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

namespace AS {
namespace {

// ASCII characters that may not occur in a name.
constexpr std::string_view kSpecChars = " ~`!@#%^&*()-+=|[{]};',<>?\\\"/:\n\r\t\v";

// Words that cannot stand as a name in ActionScript source: the ECMAScript keywords
// and literals, the ActionScript block keywords and the old word operators.
constexpr auto kReservedWords = std::to_array<std::string_view>({
    "add",        "and",        "break",         "case",       "catch",       "class",      "continue",
    "default",    "delete",     "do",            "dynamic",    "else",        "eq",         "extends",
    "false",      "finally",    "for",           "function",   "ge",          "gt",         "if",
    "ifFrameLoaded", "implements", "import",     "in",         "instanceof",  "interface",  "intrinsic",
    "le",         "lt",         "ne",            "new",        "not",         "null",       "onClipEvent",
    "or",         "return",     "switch",        "tellTarget", "this",        "throw",      "true",
    "try",        "typeof",     "var",           "void",       "while",       "with"});

// The ASCII characters a segment of a name may hold: none of the above, and no dot,
// which separates the segments.
constexpr auto kSegmentChars = [] {
    std::array<bool, 128> allowed{};
    for (std::size_t c = 0; c < 128; ++c)
        allowed[c] = c >= 0x20 && c != 0x7F;
    for (char c : kSpecChars)
        allowed[static_cast<unsigned char>(c)] = false;
    allowed['.'] = false;
    return allowed;
}();

// Every name written goes through this test, so the words are kept in order and
// grouped by their first character.
constexpr auto kSortedReservedWords = [] {
    auto words = kReservedWords;
    std::ranges::sort(words);
    return words;
}();

// For each first character c, the words that begin with it are those from
// kFirstReservedWord[c] up to kFirstReservedWord[c + 1].
constexpr auto kFirstReservedWord = [] {
    std::array<std::uint8_t, 257> first{};
    std::size_t w = 0;
    for (std::size_t c = 0; c < 256; ++c) {
        first[c] = static_cast<std::uint8_t>(w);
        while (w < kSortedReservedWords.size() && static_cast<unsigned char>(kSortedReservedWords[w][0]) == c)
            ++w;
    }
    first[256] = static_cast<std::uint8_t>(w);
    return first;
}();
static_assert(kFirstReservedWord[256] == kSortedReservedWords.size());

constexpr std::size_t kLongestReservedWord = std::ranges::max(kReservedWords, {}, &std::string_view::size).size();
static_assert(kLongestReservedWord < 16);

// For each first character, the lengths of the reserved words that begin with it (bit
// n for length n): most names share neither with any of them and are never searched.
constexpr auto kReservedShapes = [] {
    std::array<std::uint16_t, 256> shapes{};
    for (std::string_view word : kReservedWords)
        shapes[static_cast<unsigned char>(word[0])] |= static_cast<std::uint16_t>(1u << word.size());
    return shapes;
}();

bool IsReserved(std::string_view word)
{
    if (word.empty() || word.size() > kLongestReservedWord)
        return false;
    const auto c = static_cast<unsigned char>(word[0]);
    if ((kReservedShapes[c] & (1u << word.size())) == 0)
        return false;
    // A few words at most share the first character; the length rules out most of them.
    for (std::size_t w = kFirstReservedWord[c]; w < kFirstReservedWord[c + 1]; ++w) {
        if (kSortedReservedWords[w].size() == word.size() && kSortedReservedWords[w] == word)
            return true;
    }
    return false;
}

// One segment of a name: not empty, no leading digit, only allowed characters, and
// not a reserved word ("this" only where `thisAllowed`). Beyond ASCII a name is judged
// by its characters, not its bytes: a replacement character, a space or a symbol
// stands in no name, and a mark or a digit does not start one.
bool IsSegment(std::string_view segment, bool thisAllowed)
{
    if (segment.empty() || (segment[0] >= '0' && segment[0] <= '9'))
        return false;
    const bool ascii = std::all_of(segment.begin(), segment.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) {
        for (char c : segment)
            if (!kSegmentChars[static_cast<unsigned char>(c)])
                return false;
    } else {
        // Bytes that are no well-formed character decode to U+FFFD, which no name holds.
        const std::wstring characters = Str::ConvertUtf8ToUnicode(std::string(segment));
        for (std::size_t i = 0; i < characters.size(); ++i) {
            const auto c = static_cast<char32_t>(characters[i]);
            if (c < 0x80) {
                if (!kSegmentChars[c])
                    return false;
                continue;
            }
            const NameChar kind = NameCharOf(c);
            if (kind == NameChar::None || (i == 0 && kind != NameChar::Starts))
                return false;
        }
    }
    if (thisAllowed && segment == "this")
        return true;
    return !IsReserved(segment);
}

std::string FormatWith(double value, bool isFloat)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    const auto result = isFloat ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                                : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

Escaper::Escaper()
{
    for (int c = 0; c < 256; ++c) {
        m_Table[c][0] = static_cast<char>(c);
        m_Table[c][1] = 0;
        m_Table[c][2] = 0;
    }
    const auto pair = [this](char c, char escaped) {
        m_Table[static_cast<unsigned char>(c)][0] = '\\';
        m_Table[static_cast<unsigned char>(c)][1] = escaped;
    };
    pair('"', '"');
    pair('\n', 'n');
    pair('\r', 'r');
    pair('\t', 't');
    pair('\'', '\'');
    pair('\\', '\\');
}

const Escaper& Escaper::GetInstance()
{
    static const Escaper escaper;
    return escaper;
}

std::string Escaper::EscapeString(std::string_view text) const
{
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    std::string out;
    out.reserve(text.size() + 2);
    // Characters that need no escape are copied a run at a time.
    std::size_t run = 0;
    const auto escape = [&](std::size_t i, std::string_view escaped) {
        out.append(text.substr(run, i - run));
        out.append(escaped);
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // U+2028 and U+2029 (E2 80 A8, E2 80 A9) are line terminators inside a literal.
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
            escape(i, static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029");
            i += 2;
            run = i + 1;
        } else if (m_Table[c][1] != 0) {
            escape(i, m_Table[c]);
            run = i + 1;
        }
    }
    out.append(text.substr(run));
    return out;
}

bool IsCorrectIdentifier(std::string_view text)
{
    if (text.empty())
        return false;
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        const std::size_t dot = text.find('.', start);
        const std::string_view segment = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!IsSegment(segment, first))
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

bool IsPlainIdentifier(std::string_view text)
{
    return IsSegment(text, false);
}

bool IsScopeFreePath(std::string_view text)
{
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos)
        return true;
    const std::string_view first = text.substr(0, dot);
    if (first == "this" || first == "_root" || first == "_global")
        return true;
    if (first.size() <= 6 || first.substr(0, 6) != "_level")
        return false;
    for (const char c : first.substr(6)) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool IsSelfName(std::string_view text)
{
    return text == "this" || text == "super" || text == "_global";
}

bool NamesOneVariable(std::string_view text)
{
    return !text.empty() && text.find_first_of("./:") == std::string_view::npos && !IsSelfName(text);
}

std::string NameComment(std::string_view name)
{
    std::string quoted = '"' + Escaper::GetInstance().EscapeString(name) + '"';
    // The space that parts "*/" goes in as a character: inserted as the string " ",
    // it draws a false -Wrestrict from g++ 12 inside std::string.
    for (std::size_t at = quoted.find("*/"); at != std::string::npos; at = quoted.find("*/", at))
        quoted.insert(at + 1, 1, ' ');
    return " /* " + quoted + " */";
}

bool IsAssignableName(std::string_view text)
{
    return IsCorrectIdentifier(text) && !IsSelfName(text);
}

bool IsFunctionBuiltInArg(std::string_view name)
{
    static constexpr std::array<std::string_view, 6> kReservedNames = {"this",    "super", "arguments",
                                                                       "_parent", "_root", "_global"};
    for (std::string_view r : kReservedNames) {
        if (r == name)
            return true;
    }
    return false;
}

std::string FormatDouble(double value)
{
    return FormatWith(value, false);
}

std::string FormatFloat(float value)
{
    return FormatWith(value, true);
}

std::string FormatFixed(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return {};
    return std::string(buffer, result.ptr);
}

} // namespace AS
