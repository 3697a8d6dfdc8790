/*
 * Reads and writes XML property lists. tinyxml2 parses the text, and Reader turns each element
 * into a Value, recursing through arrays and dictionaries up to kMaxDepth. A Dictionary keeps its
 * entries in a vector sorted by key, so lookups are binary searches and written keys come out in
 * sorted order. Writing runs one Write template over three sinks: a std::string for Serialize,
 * CountingText for a dry run, and FileText, which streams into a temporary file in 64 KiB pieces.
 * WriteFile does the dry run first, so a text holding a character the format cannot carry is
 * reported before any file is made.
 */
#include "platform/foundation/PropertyList.h"

#include "LowCoreBase/base/AtomicFile.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

namespace platform::plist {

// ---- values -------------------------------------------------------------------------

namespace {

// Find, Set and Remove all rely on m_Entries staying sorted by key; Set keeps that order by
// inserting at the position found here.
auto LowerBound(const std::vector<Dictionary::Entry>& entries, const std::string& key)
{
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const Dictionary::Entry& e, const std::string& k) { return e.first < k; });
}

} // namespace

const Value* Dictionary::Find(const std::string& key) const
{
    const auto it = LowerBound(m_Entries, key);
    // A lower bound is only the first key not less than `key`, so equality must still be checked.
    return it != m_Entries.end() && it->first == key ? &it->second : nullptr;
}

Value* Dictionary::Find(const std::string& key)
{
    // The mutable overload reuses the const search; casting back is sound because *this is not
    // const here.
    return const_cast<Value*>(std::as_const(*this).Find(key));
}

// Keys stay unique: an existing key has its value replaced, and a new key is inserted in sorted
// position, shifting the later entries.
void Dictionary::Set(const std::string& key, Value value)
{
    const auto it = LowerBound(m_Entries, key);
    if (it != m_Entries.end() && it->first == key) {
        // The search runs on a const vector and returns a const iterator, so the element is
        // reached again by index to be assigned.
        m_Entries[static_cast<std::size_t>(it - m_Entries.begin())].second = std::move(value);
        return;
    }
    m_Entries.insert(it, Entry(key, std::move(value)));
}

bool Dictionary::Remove(const std::string& key)
{
    const auto it = LowerBound(m_Entries, key);
    if (it == m_Entries.end() || it->first != key)
        return false;
    m_Entries.erase(it);
    return true;
}

bool Dictionary::operator==(const Dictionary& other) const
{
    // Both vectors are sorted by key, so equal contents compare equal however the entries were
    // added.
    return m_Entries == other.m_Entries;
}

// Booleans count as numbers, in line with NumberValue.
bool Value::IsNumber() const
{
    return AsBoolean() || AsInteger() || AsReal();
}

// true gives 1.0 and false 0.0; integers beyond 2^53 in size lose precision as doubles.
std::optional<double> Value::NumberValue() const
{
    if (const bool* b = AsBoolean())
        return *b ? 1.0 : 0.0;
    if (const std::int64_t* i = AsInteger())
        return static_cast<double>(*i);
    if (const double* r = AsReal())
        return *r;
    return std::nullopt;
}

// ---- reading ------------------------------------------------------------------------

namespace {

// The standard base64 alphabet: each character's position in it is its 6-bit value.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Skips whitespace, stops at the first '=', and packs 6 bits per character. Every fourth character
// flushes three bytes. For example, "TWE=" leaves T=19, W=22 and E=4 with count 3, so bits =
// 79236, which gives the bytes 77 and 97 ("Ma").
std::optional<std::vector<std::uint8_t>> DecodeBase64(const char* text)
{
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == '=')
            break;
        const char* at = std::strchr(kBase64, c);
        if (at == nullptr || c == '\0')
            return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(at - kBase64);
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(bits >> 16));
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
            out.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // A single leftover character carries only 6 bits, too few for a byte, so the text is
    // rejected.
    if (count == 1)
        return std::nullopt;
    // Two leftover characters hold 12 bits: the top 8 are one byte and the low 4 are padding.
    if (count == 2)
        out.push_back(static_cast<std::uint8_t>(bits >> 4));
    // Three leftover characters hold 18 bits: two bytes, with 2 bits of padding.
    if (count == 3) {
        out.push_back(static_cast<std::uint8_t>(bits >> 10));
        out.push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    return out;
}

// Turns every 3 bytes into 4 characters and pads the remainder with '='. For example, the single
// byte 77 gives T (77>>2 = 19) and Q ((77&3)<<4 = 16), so "TQ==".
std::string EncodeBase64(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The bytes are promoted to int before shifting; 255 << 16 still fits.
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6)
            out += kBase64[(v >> s) & 63];
    }
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = bytes[i] << 16;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Strips blanks, tabs and line ends at both ends; a null text, as GetText gives for an empty
// element, becomes "".
std::string Trimmed(const char* text)
{
    std::string s = text ? text : "";
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Takes an optional sign, then decimal or 0x-prefixed hexadecimal. For example, "-0x10" gives base
// 16, magnitude 16 and the result -16. from_chars into an unsigned type refuses a second sign, so
// "--5" fails.
std::optional<std::int64_t> ParseInteger(const std::string& text)
{
    std::string_view s = text;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    // The size must be above 2 so that "0x" alone stays decimal and fails on the 'x'.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    if (negative) {
        // A magnitude of 2^63 is allowed for negatives, so INT64_MIN itself parses.
        if (magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1)
            return std::nullopt;
        // Negating in unsigned arithmetic avoids signed overflow at 2^63; the cast then gives the
        // negative value.
        return static_cast<std::int64_t>(0 - magnitude);
    }
    // Values up to 2^64 - 1 are allowed, as unsigned integers are; they wrap.
    return static_cast<std::int64_t>(magnitude);
}

std::optional<double> ParseReal(const std::string& text)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The spellings RealText writes ("nan", "+infinity", "-infinity") are taken in any letter
    // case, so written reals read back.
    if (lower == "nan")
        return std::nan("");
    if (lower == "inf" || lower == "+inf" || lower == "infinity" || lower == "+infinity")
        return HUGE_VAL;
    if (lower == "-inf" || lower == "-infinity")
        return -HUGE_VAL;
    std::string_view s = text;
    // from_chars rejects a leading '+', so it is dropped first; "+-1" still fails, as the '-' then
    // leads.
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

// "YYYY-MM-DDTHH:MM:SSZ"
std::optional<std::int64_t> ParseDate(const std::string& text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    // The %c after the seconds must be exactly 'Z'; seven conversions prove that every field was
    // present.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 7 || tail != 'Z')
        return std::nullopt;
    // Seconds up to 60 leave room for a leap second.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
        return std::nullopt;
    // Days from the civil date (proleptic Gregorian).
    const int yy = y - (mo <= 2);
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(yy - era * 400);
    const unsigned doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    return days * 86400 + h * 3600 + mi * 60 + s;
}

std::string FormatDate(std::int64_t seconds)
{
    // Division rounds toward zero, so negative times are moved down a day. For example, -1 gives
    // days -1 and rest 86399, which is 1969-12-31T23:59:59Z.
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // The inverse of ParseDate's day count: shift to a March-based epoch, split into 400-year
    // eras, then find the year of the era and the day of the year.
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    // Months are counted from March here; mp 10 and 11 are January and February.
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the year after the March-based one, hence the + 1.
    const std::int64_t y = yoe + era * 400 + (m <= 2);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    return buffer;
}

// Turns one element and its children into a Value, keeping the reason for the first failure.
struct Reader {
    std::string error;

    std::optional<Value> Fail(const std::string& why)
    {
        // Only the first failure is kept; callers further up return nullopt without a new reason,
        // so the innermost cause is reported.
        if (error.empty())
            error = why;
        return std::nullopt;
    }

    std::optional<Value> Read(const tinyxml2::XMLElement* e, int depth)
    {
        // Bounds the recursion, so deeply nested arrays or dictionaries cannot exhaust the stack.
        if (depth > kMaxDepth)
            return Fail("nested too deeply");
        const std::string name = e->Name();
        if (name == "true" || name == "false")
            return Value(name == "true");
        if (name == "string")
            return Value(std::string(e->GetText() ? e->GetText() : ""));
        if (name == "integer") {
            const auto v = ParseInteger(Trimmed(e->GetText()));
            return v ? std::optional<Value>(Value(static_cast<long long>(*v))) : Fail("bad integer");
        }
        if (name == "real") {
            const auto v = ParseReal(Trimmed(e->GetText()));
            return v ? std::optional<Value>(Value(*v)) : Fail("bad real");
        }
        if (name == "data") {
            // Not trimmed first, because DecodeBase64 skips whitespace anywhere in the text.
            auto v = DecodeBase64(e->GetText() ? e->GetText() : "");
            return v ? std::optional<Value>(Value(Data{std::move(*v)})) : Fail("bad data");
        }
        if (name == "date") {
            const auto v = ParseDate(Trimmed(e->GetText()));
            return v ? std::optional<Value>(Value(Date{*v})) : Fail("bad date");
        }
        if (name == "array") {
            Array array;
            for (const auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                auto v = Read(c, depth + 1);
                // The failing child has already set the error, so none is added here.
                if (!v)
                    return std::nullopt;
                array.push_back(std::move(*v));
            }
            return Value(std::move(array));
        }
        if (name == "dict") {
            Dictionary dict;
            for (const auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                // Children must alternate key and value; a value without a key before it fails the
                // whole dictionary.
                if (std::strcmp(c->Name(), "key") != 0)
                    return Fail("dictionary entry without a key");
                const auto* valueElement = c->NextSiblingElement();
                if (valueElement == nullptr)
                    return Fail("key without a value");
                auto v = Read(valueElement, depth + 1);
                if (!v)
                    return std::nullopt;
                // A repeated key keeps the value read last, as Set replaces it; an empty <key/>
                // gives the key "".
                dict.Set(c->GetText() ? c->GetText() : "", std::move(*v));
                // Moves to the value element, so the loop's next step lands on the following key.
                c = valueElement;
            }
            return Value(std::move(dict));
        }
        // An unknown element fails the whole read rather than being skipped.
        return Fail("unknown element <" + name + ">");
    }
};

} // namespace

// Entities are decoded and whitespace is kept. A <plist> wrapper is optional: its first child
// element is read, or else the root element itself is the value.
std::optional<Value> Parse(const std::string& xml, std::string* error)
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        if (error)
            *error = "its XML is not well-formed at line " + std::to_string(doc.ErrorLineNum());
        return std::nullopt;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (root != nullptr && std::strcmp(root->Name(), "plist") == 0)
        root = root->FirstChildElement();
    if (root == nullptr) {
        if (error)
            *error = "no value";
        return std::nullopt;
    }
    Reader reader;
    auto value = reader.Read(root, 0);
    if (!value && error)
        *error = reader.error;
    return value;
}

// *wasRead turns true only once the bytes are in, so a caller can tell an unreadable file from one
// whose contents are wrong.
std::optional<Value> ReadFile(const std::filesystem::path& path, std::string* error, bool* wasRead)
{
    if (wasRead)
        *wasRead = false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Sizes and types are checked before opening, so a folder or a missing path fails early.
    if (ec || !std::filesystem::is_regular_file(path, ec)) {
        if (error)
            *error = "cannot read the file";
        return std::nullopt;
    }
    // The limit is checked before any bytes are read, so an oversized file is never loaded.
    if (size > kMaxFileBytes) {
        if (error)
            *error = "the file is too large";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that exists but could not be opened.
    if (!in) {
        if (error)
            *error = "cannot read the file";
        return std::nullopt;
    }
    if (wasRead)
        *wasRead = true;
    return Parse(text.str(), error);
}

// ---- writing ------------------------------------------------------------------------

namespace {

// Where a property list's text goes: into a string, or nowhere but counted (to check
// a list before a file is made for it), or into a file a piece at a time.
struct CountingText {
    // Holds only a running byte count; WriteFile uses this sink for Write's answer alone.
    std::size_t size = 0;
    CountingText& operator+=(const std::string& text) { size += text.size(); return *this; }
    CountingText& operator+=(const char* text) { size += std::strlen(text); return *this; }
    CountingText& operator+=(char) { ++size; return *this; }
};

// A log kept as a property list can hold a line for every frame of a long movie: its
// text goes to the file a piece at a time rather than being held whole.
class FileText {
public:
    // Collects text in m_Buffer and writes it with fwrite once kPiece bytes have built up, or on
    // Flush.
    explicit FileText(std::FILE* file) : m_File(file) {}
    FileText& operator+=(const std::string& text) { return Add(text.data(), text.size()); }
    FileText& operator+=(const char* text) { return Add(text, std::strlen(text)); }
    FileText& operator+=(char c) { return Add(&c, 1); }
    // False when a write failed; Error() then tells why.
    bool Flush()
    {
        // The first error sticks: later pieces are no longer written, and an errno of 0 becomes
        // EIO so that Error is never 0 after a failure.
        if (m_Error == 0 && std::fwrite(m_Buffer.data(), 1, m_Buffer.size(), m_File) != m_Buffer.size())
            m_Error = errno != 0 ? errno : EIO;
        // Cleared even after a failure, so the buffer does not keep growing.
        m_Buffer.clear();
        return m_Error == 0;
    }
    int Error() const { return m_Error; }

private:
    FileText& Add(const char* text, std::size_t size)
    {
        m_Buffer.append(text, size);
        if (m_Buffer.size() >= kPiece)
            Flush();
        return *this;
    }

    // 1 << 16 = 65536 bytes per write.
    static constexpr std::size_t kPiece = 1 << 16;
    std::FILE* m_File;
    std::string m_Buffer;
    int m_Error = 0;
};

constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                              "<plist version=\"1.0\">\n";
constexpr const char* kTail = "</plist>\n";

// Control characters other than tab, line feed and carriage return, and 0x7F, which this writer
// refuses to put in a list. For example, 0x1B is refused and '\t' is not.
bool IsUncarried(unsigned char c)
{
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
}

template <class Out>
bool AppendEscaped(Out& out, const std::string& text)
{
    for (const char c : text) {
        if (IsUncarried(static_cast<unsigned char>(c)))
            return false;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // A raw carriage return would be turned into a line feed by an XML reader's line-end
        // handling; the character reference keeps it.
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
    return true;
}

// to_chars gives the shortest text that reads back to the same double; nan and the infinities use
// the spellings ParseReal accepts.
std::string RealText(double v)
{
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "+infinity" : "-infinity";
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    // Text is empty when to_chars fails.
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // Keep a real recognisable as one to readers that guess by the text.
    if (text.find_first_of(".eE") == std::string::npos)
        text += ".0";
    return text;
}

template <class Out>
bool Write(Out& out, const Value& v, int depth)
{
    // One tab per depth level; nested elements are written at depth + 1.
    const std::string indent(static_cast<std::size_t>(depth), '\t');
    out += indent;
    switch (v.GetKind()) {
    case Value::Kind::Boolean: out += *v.AsBoolean() ? "<true/>\n" : "<false/>\n"; return true;
    case Value::Kind::Integer: out += "<integer>" + std::to_string(*v.AsInteger()) + "</integer>\n"; return true;
    case Value::Kind::Real: out += "<real>" + RealText(*v.AsReal()) + "</real>\n"; return true;
    case Value::Kind::String:
        out += "<string>";
        if (!AppendEscaped(out, *v.AsString()))
            return false;
        out += "</string>\n";
        return true;
    case Value::Kind::Data: out += "<data>" + EncodeBase64(v.AsData()->bytes) + "</data>\n"; return true;
    case Value::Kind::Date: out += "<date>" + FormatDate(v.AsDate()->seconds) + "</date>\n"; return true;
    case Value::Kind::Array:
        // Empty arrays and dictionaries are written as self-closing elements.
        if (v.AsArray()->empty()) {
            out += "<array/>\n";
            return true;
        }
        out += "<array>\n";
        for (const Value& item : *v.AsArray())
            if (!Write(out, item, depth + 1))
                return false;
        out += indent + "</array>\n";
        return true;
    case Value::Kind::Dictionary:
        if (v.AsDictionary()->Empty()) {
            out += "<dict/>\n";
            return true;
        }
        out += "<dict>\n";
        // Entries come out in the dictionary's sorted key order.
        for (const auto& [key, item] : *v.AsDictionary()) {
            out += indent + "\t<key>";
            if (!AppendEscaped(out, key))
                return false;
            out += "</key>\n";
            if (!Write(out, item, depth + 1))
                return false;
        }
        out += indent + "</dict>\n";
        return true;
    }
    // Reached only for a kind the switch does not list.
    return false;
}

// Tabs, line ends and other control characters become '?', so a key quoted in a message keeps it
// to one line.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        quoted += IsUncarried(u) || c == '\t' || c == '\n' || c == '\r' ? "?" : std::string(1, c);
    }
    return quoted + "\"";
}

// Walks the tree in writing order and returns where the first refused character is. For example, a
// key "items" holding an array whose element 2 contains 0x1B gives "\"items\" > 2 holds the
// control character U+001B".
std::optional<std::string> FindIn(const Value& v, const std::string& where)
{
    const auto at = [&](const std::string& step) { return where.empty() ? step : where + " > " + step; };
    if (const std::string* text = v.AsString()) {
        // A refused character in a string at the root is called "the text", as there is no path to
        // name.
        if (const auto c = UncarriedCharacter(*text))
            return (where.empty() ? std::string("the text") : where) + " holds " + DescribeCharacter(*c);
        return std::nullopt;
    }
    if (const Array* items = v.AsArray()) {
        for (std::size_t i = 0; i < items->size(); ++i)
            if (auto found = FindIn((*items)[i], at(std::to_string(i))))
                return found;
        return std::nullopt;
    }
    if (const Dictionary* entries = v.AsDictionary()) {
        for (const auto& [key, item] : *entries) {
            // A key is checked before its value, as Write emits it first.
            if (const auto c = UncarriedCharacter(key))
                return "the key " + at(Quoted(key)) + " holds " + DescribeCharacter(*c);
            if (auto found = FindIn(item, at(Quoted(key))))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<unsigned char> UncarriedCharacter(const std::string& text)
{
    for (const char c : text)
        if (IsUncarried(static_cast<unsigned char>(c)))
            return static_cast<unsigned char>(c);
    return std::nullopt;
}

std::string DescribeCharacter(unsigned char c)
{
    char code[8];
    // For example, 0x1B gives "U+001B".
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return std::string("the control character ") + code;
}

std::optional<std::string> FindUncarriedText(const Value& root)
{
    return FindIn(root, "");
}

// Builds the whole text in memory; nothing when a string or key holds a refused character.
std::optional<std::string> Serialize(const Value& root)
{
    std::string out = kHead;
    if (!Write(out, root, 0))
        return std::nullopt;
    out += kTail;
    return out;
}

bool WriteFile(const std::filesystem::path& path, const Value& root, std::string* error)
{
    const std::string quoted = "\"" + path.string() + "\"";
    // A dry run over the whole tree, so a list that cannot be written fails before any file is
    // made.
    CountingText counted;
    if (!Write(counted, root, 0)) {
        if (error)
            *error = quoted + " cannot be written: " +
                     FindUncarriedText(root).value_or("a text holds a character") +
                     ", which a property list cannot carry";
        return false;
    }
    FileFailure failure;
    const auto fail = [&] {
        if (error)
            *error = failure.reason;
        return false;
    };
    const std::unique_ptr<TemporaryFile> file = TemporaryFile::Create(OutputPath::Of(path), &failure);
    if (!file)
        return fail();
    FileText text(file->File());
    text += kHead;
    // The result is ignored because the counted pass over the same root has already succeeded.
    Write(text, root, 0);
    text += kTail;
    // Writes what remains in the buffer and reports the first write error, if any.
    if (!text.Flush()) {
        failure.reason = quoted + " could not be written: " + std::strerror(text.Error());
        return fail();
    }
    FileFailure published;
    // Only after a successful publish is the call a success.
    if (!file->Publish(&published)) {
        failure.reason = quoted + " could not be written: " + std::strerror(published.code);
        return fail();
    }
    return true;
}

} // namespace platform::plist
