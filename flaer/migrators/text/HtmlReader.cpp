/*
 * Reads the text-field HTML dialect one item per Read call. At a '<', ReadTag tries to take a tag:
 * it records the name and the span of the attributes. ReadAttr then walks those attributes lazily
 * from m_AttrCursor up to m_TagEnd, so attributes must be read before the next Read clears them.
 * Anything that is not a tag is read as text up to the next '<', with entities decoded. Nest
 * counts the paired tags and m_Faults gathers fault bits; free helpers turn attribute values into
 * sizes, colours and numbers.
 */
#include "flaer/migrators/text/HtmlReader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

namespace Html {

namespace {

struct Entity {
    const char* name;
    const char* text;   // UTF-8
};

// A no-break space stays one, as the player keeps it in the field's text.
constexpr Entity kEntities[] = {
    {"quot", "\""}, {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"apos", "'"}, {"nbsp", "\xC2\xA0"},
};

// Blanks as the C library's classic locale has them.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAlnum(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// -1 for anything that is not a hex digit; HexPairToInt checks for it.
int HexDigit(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Entity names are case-sensitive and need their ';'. "&amp;" gives "&", but "&AMP;", "&amp" and
// numeric references such as "&#65;" stay as written and set `unknown`.
std::string DecodeEntities(const std::string& text, bool* unknown)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            bool decoded = false;
            for (const Entity& entity : kEntities) {
                const std::size_t length = std::strlen(entity.name);
                if (text.compare(i + 1, length, entity.name) == 0 && i + 1 + length < text.size() &&
                    text[i + 1 + length] == ';') {
                    out += entity.text;
                    // For "&lt;x", length is 2, so i moves from 0 to 3 (the ';'); the loop's ++i
                    // then lands on 'x'.
                    i += length + 1;
                    decoded = true;
                    break;
                }
            }
            // On no match only the '&' is copied, and scanning goes on with the next character.
            if (decoded)
                continue;
            if (unknown)
                *unknown = true;
        }
        out += text[i];
    }
    return out;
}

bool CHtmlReader::Read()
{
    // Every getter reports only the new item; the previous tag's attributes can no longer be read.
    m_TagName.clear();
    m_AttrName.clear();
    m_AttrValue.clear();
    m_Text.clear();
    m_Kind = kNone;
    m_Closing = false;
    m_HasValue = false;
    // The left-open fault is set only here, when the end of the source is reached.
    if (m_Position >= m_Source.size()) {
        if (std::any_of(std::begin(m_Open), std::end(m_Open), [](std::int64_t open) { return open > 0; }))
            m_Faults |= kLeftOpen;
        return false;
    }
    // A '<' that fails to make a tag becomes the first character of a text run.
    if (m_Source[m_Position] == '<') {
        if (ReadTag())
            return true;
        m_Faults |= kStrayLess;
    }
    ReadText();
    return true;
}

bool CHtmlReader::ReadTag()
{
    const std::size_t open = m_Position;
    // The first '>' ends the tag even inside a quoted value.
    std::size_t close = m_Source.find('>', open + 1);
    const bool ended = close != std::string::npos;
    if (!ended)
        close = m_Source.size();
    // "<>" is not a tag.
    if (close == open + 1)
        return false;
    std::size_t at = open + 1;
    const bool closing = at < close && m_Source[at] == '/';
    if (closing)
        ++at;
    // A tag closed on itself ("<br/>") ends its attributes before the slash.
    std::size_t end = close;
    // For "<br/>", end falls on the '/', so the name is "br". For "</>", the name comes out empty
    // and no tag is taken.
    if (end > at && m_Source[end - 1] == '/')
        --end;
    const std::size_t nameStart = at;
    // The name is everything up to the first blank, '=' included. A blank straight after '<' gives
    // an empty name and no tag.
    while (at < end && !IsBlank(m_Source[at]))
        ++at;
    if (at == nameStart)
        return false;
    m_TagName.assign(m_Source, nameStart, at - nameStart);
    m_Kind = kTag;
    m_Closing = closing;
    m_AttrCursor = at;
    m_TagEnd = end;
    // Past the '>', or at the end when the tag has none.
    m_Position = close < m_Source.size() ? close + 1 : close;
    if (!ended)
        m_Faults |= kTagWithoutEnd;
    Nest();
    return true;
}

void CHtmlReader::Nest()
{
    // The order matches the indexes of m_Open.
    static constexpr const char* kPaired[] = {"P", "FONT", "A", "B", "I", "TEXTFORMAT"};
    for (std::size_t i = 0; i < std::size(kPaired); ++i) {
        const char* name = kPaired[i];
        // Only the tag's letters are uppercased, so "font" and "Font" match "FONT". The lengths
        // must be equal, so "FONTS" matches nothing.
        const bool same = std::equal(m_TagName.begin(), m_TagName.end(), name, name + std::strlen(name),
                                     [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a) == b; });
        if (!same)
            continue;
        // A count never goes below zero; a close found at zero is a fault instead. Tags outside
        // the list are not counted.
        if (!m_Closing)
            ++m_Open[i];
        else if (m_Open[i] > 0)
            --m_Open[i];
        else
            m_Faults |= kCloseWithoutOpen;
        return;
    }
}

void CHtmlReader::ReadText()
{
    // The first character is taken whatever it is, so that a '<' that opens no tag is
    // text.
    std::size_t next = m_Source.find('<', m_Position + 1);
    if (next == std::string::npos)
        next = m_Source.size();
    bool unknown = false;
    m_Text = DecodeEntities(m_Source.substr(m_Position, next - m_Position), &unknown);
    if (unknown)
        m_Faults |= kUnknownEntity;
    m_Kind = kText;
    // The next Read starts on the '<' that ended this text.
    m_Position = next;
}

// False for text items; each true answer moves m_AttrCursor past the attribute just read.
bool CHtmlReader::ReadAttr()
{
    m_AttrName.clear();
    m_AttrValue.clear();
    m_HasValue = false;
    if (m_Kind != kTag)
        return false;
    std::size_t at = m_AttrCursor;
    while (at < m_TagEnd && IsBlank(m_Source[at]))
        ++at;
    const std::size_t nameStart = at;
    while (at < m_TagEnd && !IsBlank(m_Source[at]) && m_Source[at] != '=')
        ++at;
    // No name is left, only blanks; the cursor rests at the end.
    if (at == nameStart) {
        m_AttrCursor = at;
        return false;
    }
    m_AttrName.assign(m_Source, nameStart, at - nameStart);
    // Blanks may surround the '=', so "SIZE = 12" has the value "12". Without an '=', the
    // attribute has no value and the cursor stays right after its name.
    std::size_t look = at;
    while (look < m_TagEnd && IsBlank(m_Source[look]))
        ++look;
    if (look < m_TagEnd && m_Source[look] == '=') {
        m_HasValue = true;
        at = look + 1;
        while (at < m_TagEnd && IsBlank(m_Source[at]))
            ++at;
        std::size_t valueStart = at;
        std::size_t valueEnd;
        // A quoted value runs to its matching quote and may hold blanks. An unquoted one stops at
        // the first blank, so in "COLOR='#FF0000' SIZE=12" both values read whole.
        if (at < m_TagEnd && (m_Source[at] == '"' || m_Source[at] == '\'')) {
            const char quote = m_Source[at];
            valueStart = at + 1;
            valueEnd = valueStart;
            while (valueEnd < m_TagEnd && m_Source[valueEnd] != quote)
                ++valueEnd;
            // The value then runs to the end of the attributes.
            if (valueEnd == m_TagEnd)
                m_Faults |= kOpenQuote;
            at = valueEnd < m_TagEnd ? valueEnd + 1 : valueEnd;
        } else {
            while (at < m_TagEnd && !IsBlank(m_Source[at]))
                ++at;
            valueEnd = at;
        }
        bool unknown = false;
        m_AttrValue = DecodeEntities(m_Source.substr(valueStart, valueEnd - valueStart), &unknown);
        if (unknown)
            m_Faults |= kUnknownEntity;
    }
    m_AttrCursor = at;
    return true;
}

namespace {

// The C library's number reading in the classic locale: blanks, a sign, digits. The
// value stops at the 64-bit range instead of overflowing.
std::int64_t ReadNumber(const std::string& value)
{
    std::size_t at = 0;
    while (at < value.size() && IsBlank(value[at]))
        ++at;
    bool negative = false;
    if (at < value.size() && (value[at] == '+' || value[at] == '-'))
        negative = value[at++] == '-';
    std::int64_t number = 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    for (; at < value.size() && IsDigit(value[at]); ++at) {
        const int digit = value[at] - '0';
        // Once the next step would pass the maximum, the value sticks at kMax. A minus sign then
        // gives -kMax.
        number = number > (kMax - digit) / 10 ? kMax : number * 10 + digit;
    }
    return negative ? -number : number;
}

} // namespace

// With current 240: "12" gives 240, "+2" gives 280, and "0" or "abc" give 240. Any value whose
// first character is not a digit is added to current.
std::int64_t PayloadToSize(const std::string& value, std::int64_t current)
{
    const std::int64_t points = ReadNumber(value);
    if (value.empty() || points == 0)
        return current;
    // Kept inside a range where the sums below cannot overflow.
    const std::int64_t twips = std::max<std::int64_t>(std::min<std::int64_t>(points, 1LL << 40), -(1LL << 40)) * 20;
    if (!IsDigit(value[0]))
        return current + twips;
    return twips;
}

int HexPairToInt(char high, char low)
{
    const int h = HexDigit(high);
    const int l = HexDigit(low);
    return h < 0 || l < 0 ? -1 : h * 16 + l;
}

std::uint32_t PayloadToRgb(const std::string& value)
{
    std::size_t begin = 0;
    std::size_t end = value.size();
    // Characters that are neither letters nor digits are trimmed from both ends, so "#FF8000"
    // reads as "FF8000".
    while (begin < end && !IsAlnum(value[begin]))
        ++begin;
    while (end > begin && !IsAlnum(value[end - 1]))
        --end;
    const std::size_t n = end - begin;
    // Pairs are taken from the end: "#8000" has 4 characters and gives 0x8000, and "#ABC" gives
    // one pair, "BC", so 0xBC.
    const std::size_t pairs = n >= 6 ? 3 : n >= 4 ? 2 : n >= 2 ? 1 : 0;
    std::uint32_t rgb = 0;
    for (std::size_t k = 0; k < pairs; ++k) {
        const std::size_t at = end - 2 * (pairs - k);
        const int channel = HexPairToInt(value[at], value[at + 1]);
        // A single non-hex pair makes the whole colour 0; "#12ZZ56" gives 0.
        if (channel < 0)
            return 0;
        rgb = (rgb << 8) | static_cast<std::uint32_t>(channel);
    }
    return rgb;
}

// The value is ReadNumber's, with no narrowing to 32 bits.
std::int64_t PayloadToS32(const std::string& value)
{
    return ReadNumber(value);
}

// Words come in the table's order: faults 0x05 give "a tag without its '>', an '&' that starts no
// known entity".
std::string DescribeFaults(std::uint8_t faults)
{
    static constexpr std::pair<Fault, const char*> kWords[] = {
        {kTagWithoutEnd, "a tag without its '>'"},
        {kStrayLess, "a '<' that opens no tag"},
        {kUnknownEntity, "an '&' that starts no known entity"},
        {kOpenQuote, "a quote that does not close"},
        {kCloseWithoutOpen, "a closing tag with nothing to close"},
        {kLeftOpen, "a tag left open"},
    };
    std::string words;
    for (const auto& [fault, word] : kWords)
        if (faults & fault)
            words += (words.empty() ? "" : ", ") + std::string(word);
    return words;
}

} // namespace Html
