/*
 * Reads strings files of "key" = "value"; entries into a table and formats the program's own
 * texts, with printf-style conversions checked at both ends. ReadConversion splits one conversion
 * into its parts, and ArgumentKind names the argument it would read. FormatArguments turns a whole
 * format into the ordered list of those kinds. Add compares that list for a value and for its
 * reference format, and FormatText uses the same two helpers to put typed arguments in place.
 * Parser tokenizes the file text for LoadText, which Load feeds after a size check. Add consults
 * m_References, so references must be set before any load.
 */
#include "platform/foundation/StringTable.h"

#include "LowCoreBase/base/Str.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// One conversion of a printf-style format.
struct Conversion {
    // begin is the index of the '%' and end is one past the conversion character, so callers
    // resume scanning at end.
    std::size_t begin = 0, end = 0; // the whole "%...c" text
    int position = 0;               // 1-based "n$", 0 when sequential
    std::string flags;              // flags, width and precision as written
    bool starWidth = false, starPrecision = false;
    std::string length;             // h, hh, l, ll, L, q, j, z, t
    char conversion = 0;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the conversion that starts at format[at] == '%'; nothing when malformed.
std::optional<Conversion> ReadConversion(const std::string& f, std::size_t at)
{
    Conversion c;
    c.begin = at;
    std::size_t i = at + 1;
    // "n$"
    std::size_t j = i;
    // Digits not followed by '$', as in "%5d", leave i unchanged and are read again below as the
    // width.
    while (j < f.size() && IsDigit(f[j]))
        ++j;
    if (j > i && j < f.size() && f[j] == '$') {
        // At most three digits, so stoi cannot overflow; "%2$s" gives position 2 with i left on
        // 's'.
        if (j - i > 3)
            return std::nullopt;
        c.position = std::stoi(f.substr(i, j - i));
        if (c.position == 0)
            return std::nullopt;
        i = j + 1;
    }
    const std::size_t specStart = i;
    // The quote character is the thousands-grouping flag.
    while (i < f.size() && std::string_view("-+ #0'").find(f[i]) != std::string_view::npos)
        ++i;
    if (i < f.size() && f[i] == '*') {
        c.starWidth = true;
        ++i;
    }
    while (i < f.size() && IsDigit(f[i]))
        ++i;
    if (i < f.size() && f[i] == '.') {
        ++i;
        if (i < f.size() && f[i] == '*') {
            c.starPrecision = true;
            ++i;
        }
        while (i < f.size() && IsDigit(f[i]))
            ++i;
    }
    // Everything between the optional "n$" and the length, as written: for "%-8.3f" this is
    // "-8.3".
    c.flags = f.substr(specStart, i - specStart);
    // Two-letter lengths are tried first, so "%lld" is read as "ll" then 'd' rather than "l" then
    // 'l'.
    for (const char* m : {"hh", "ll", "h", "l", "L", "q", "j", "z", "t"}) {
        if (f.compare(i, std::char_traits<char>::length(m), m) == 0) {
            c.length = m;
            i += c.length.size();
            break;
        }
    }
    // A format ending in "%" or "%5" is malformed.
    if (i >= f.size())
        return std::nullopt;
    // The character is not checked here; ArgumentKind refuses the ones it does not know.
    c.conversion = f[i];
    c.end = i + 1;
    return c;
}

std::optional<std::string> ArgumentKind(const Conversion& c)
{
    // Worked cases: "%d" gives "i", "%zu" gives "li", "%lld" gives "lli" and "%lc" gives "i".
    const std::string_view ints = "diouxXc";
    const std::string_view reals = "fFeEgGaA";
    if (ints.find(c.conversion) != std::string_view::npos) {
        if (c.length == "l" || c.length == "j" || c.length == "z" || c.length == "t")
            return c.conversion == 'c' ? "i" : "li";
        if (c.length == "ll" || c.length == "q")
            return "lli";
        return "i";
    }
    if (reals.find(c.conversion) != std::string_view::npos)
        return c.length == "L" ? "Lf" : "f";
    if (c.conversion == 's' || c.conversion == 'S')
        return c.length == "l" || c.conversion == 'S' ? "ls" : "s";
    if (c.conversion == '@')
        return "@";
    if (c.conversion == 'p')
        return "p";
    // %n is refused because it writes through its argument instead of reading it.
    return std::nullopt; // %n and everything unknown
}

} // namespace

std::optional<std::vector<std::string>> FormatArguments(const std::string& format)
{
    // Ordered by position, so iterating it yields the arguments in call order.
    std::map<int, std::string> byPosition;
    int sequential = 0;
    bool positional = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        const auto c = ReadConversion(format, i);
        if (!c)
            return std::nullopt;
        const auto kind = ArgumentKind(*c);
        if (!kind)
            return std::nullopt;
        if (c->position != 0) {
            // Positional conversions may not follow sequential ones, and may not use '*', which
            // would take arguments without a position.
            if (sequential != 0 || c->starWidth || c->starPrecision)
                return std::nullopt;
            positional = true;
            const auto [it, inserted] = byPosition.emplace(c->position, *kind);
            // One position read twice must agree: "%1$d %1$d" passes, but "%1$d %1$s" is refused.
            if (!inserted && it->second != *kind)
                return std::nullopt;
        } else {
            if (positional)
                return std::nullopt;
            // A '*' takes an int before the value, so "%*.*f" gives "i", "i", "f".
            if (c->starWidth)
                byPosition[++sequential] = "i";
            if (c->starPrecision)
                byPosition[++sequential] = "i";
            byPosition[++sequential] = *kind;
        }
        // The loop's ++i then lands just past the conversion.
        i = c->end - 1;
    }
    std::vector<std::string> kinds;
    for (const auto& [position, kind] : byPosition) {
        // Positions must run 1, 2, 3 without gaps: "%1$d %3$d" fails here when position 3 meets a
        // list of size 1.
        if (position != static_cast<int>(kinds.size()) + 1)
            return std::nullopt; // an argument no conversion reads
        kinds.push_back(kind);
    }
    return kinds;
}

// ---- the strings file ---------------------------------------------------------------

namespace {

class Parser {
public:
    // Only a reference is kept, so the text must outlive the parser.
    explicit Parser(const std::string& text) : m_Text(text) {}

    // Next token: a quoted or bare string (true), or a punctuation character in `punct`.
    enum class Token { End, String, Equals, Semicolon, Error };

    // value is written only when a String is answered; Equals and Semicolon leave it as it was,
    // which LoadText relies on.
    Token Next(std::string& value)
    {
        SkipSpaceAndComments();
        if (m_Failed)
            return Token::Error;
        if (m_At >= m_Text.size())
            return Token::End;
        const char c = m_Text[m_At];
        if (c == '=') {
            ++m_At;
            return Token::Equals;
        }
        if (c == ';') {
            ++m_At;
            return Token::Semicolon;
        }
        if (c == '"')
            return Quoted(value) ? Token::String : Token::Error;
        // Bare words such as key_name or 1.5 are strings without quotes.
        if (IsBare(c)) {
            const std::size_t start = m_At;
            while (m_At < m_Text.size() && IsBare(m_Text[m_At]))
                ++m_At;
            value = m_Text.substr(start, m_At - start);
            return Token::String;
        }
        return Token::Error;
    }

    // Counts the line feeds before the cursor; on failure, this is the line where reading stopped.
    int Line() const
    {
        int line = 1;
        for (std::size_t i = 0; i < m_At && i < m_Text.size(); ++i)
            line += m_Text[i] == '\n';
        return line;
    }

private:
    static bool IsBare(char c)
    {
        return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.' || c == '$' ||
               c == ':' || c == '/' || c == '-';
    }

    void SkipSpaceAndComments()
    {
        while (m_At < m_Text.size()) {
            const char c = m_Text[m_At];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++m_At;
            } else if (m_Text.compare(m_At, 2, "//") == 0) {
                while (m_At < m_Text.size() && m_Text[m_At] != '\n')
                    ++m_At;
            } else if (m_Text.compare(m_At, 2, "/*") == 0) {
                const auto close = m_Text.find("*/", m_At + 2);
                if (close == std::string::npos) {
                    m_Failed = true;
                    return;
                }
                m_At = close + 2;
            } else {
                return;
            }
        }
    }

    bool Quoted(std::string& value)
    {
        value.clear();
        // Steps over the opening quote.
        ++m_At;
        while (m_At < m_Text.size()) {
            // The text up to the next quote or escape is taken whole.
            std::size_t special = m_At;
            while (special < m_Text.size() && m_Text[special] != '"' && m_Text[special] != '\\')
                ++special;
            value.append(m_Text, m_At, special - m_At);
            m_At = special;
            if (m_At >= m_Text.size())
                break;
            // Consumes the quote or backslash just found.
            if (m_Text[m_At++] == '"')
                return true;
            // A backslash as the last character makes the string malformed.
            if (m_At >= m_Text.size())
                return false;
            const char e = m_Text[m_At++];
            switch (e) {
            case 'n': value += '\n'; break;
            case 't': value += '\t'; break;
            case 'r': value += '\r'; break;
            case '"': value += '"'; break;
            case '\\': value += '\\'; break;
            case 'U':
            case 'u': {
                std::uint32_t cp = 0;
                for (int k = 0; k < 4; ++k) {
                    if (m_At >= m_Text.size() || !std::isxdigit(static_cast<unsigned char>(m_Text[m_At])))
                        return false;
                    const char h = m_Text[m_At++];
                    // For a letter digit, 'e' gives 'e' - 'a' + 10 = 14.
                    cp = cp * 16 + static_cast<std::uint32_t>(IsDigit(h) ? h - '0' : (std::tolower(h) - 'a' + 10));
                }
                // A lone surrogate becomes U+FFFD there.
                value += Str::ConvertUnicodeToUtf8(std::wstring(1, static_cast<wchar_t>(cp)));
                break;
            }
            // Any other escaped character stands for itself, so "\'" gives a quote mark.
            default: value += e;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    const std::string& m_Text;
    std::size_t m_At = 0;
    // Once set it stays set, so every later Next answers Error.
    bool m_Failed = false;
};

} // namespace

bool StringTable::Load(const std::filesystem::path& path)
{
    std::error_code ec;
    // The size is checked before reading, so an oversized file is never loaded; a missing file
    // sets ec.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileBytes) {
        m_Problems.push_back({"", path.string() + ": " + (ec ? "cannot read the file" : "the file is too large")});
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that exists but could not be opened or read.
    if (!in) {
        m_Problems.push_back({"", path.string() + ": cannot read the file"});
        return false;
    }
    return LoadText(text.str());
}

bool StringTable::LoadText(const std::string& textIn)
{
    std::string text = textIn;
    // Drops a UTF-8 byte order mark, which would otherwise start the first bare key or fail the
    // first token.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    Parser parser(text);
    for (;;) {
        std::string key, value;
        // Each entry is String, then either Semicolon, or Equals, String and Semicolon.
        auto token = parser.Next(key);
        if (token == Parser::Token::End)
            return true;
        if (token != Parser::Token::String)
            break;
        token = parser.Next(value);
        // A lone "key"; maps the key to itself.
        if (token == Parser::Token::Semicolon) {
            Add(key, key);
            continue;
        }
        // The closing Next(key) must answer Semicolon, which leaves key unchanged for the Add
        // below.
        if (token != Parser::Token::Equals || parser.Next(value) != Parser::Token::String ||
            parser.Next(key) != Parser::Token::Semicolon)
            break;
        // With an empty key, the value is stored under its own text, and the entry is also
        // reported.
        Add(key.empty() ? value : key, value);
        if (key.empty())
            m_Problems.push_back({"", "an entry with an empty key"});
    }
    // Reached at the first token out of place; entries added before it stay in the table.
    m_Problems.push_back({"", "not a strings table from line " + std::to_string(parser.Line())});
    return false;
}

void StringTable::Add(const std::string& key, const std::string& value)
{
    const auto ref = m_References.find(key);
    const std::string& reference = ref != m_References.end() ? ref->second : key;
    // Most texts have no conversions at all, and then they agree.
    if (reference.find('%') != std::string::npos || value.find('%') != std::string::npos) {
        const auto want = FormatArguments(reference);
        const auto have = FormatArguments(value);
        // Refused when the value's format is unusable, when both lists differ, or when the
        // reference is unusable and the value takes arguments. For example, "%d files" translated
        // as "%s Dateien" gives "i" against "s". A refused value is not stored, so Lookup falls
        // back.
        if (!have || (want && *want != *have) || (!want && !have->empty())) {
            m_Problems.push_back(
                {key, "its text \"" + value + "\" does not take the arguments of \"" + reference + "\""});
            return;
        }
    }
    // A later entry with the same key replaces the earlier one.
    m_Entries[key] = value;
}

std::string StringTable::Lookup(const std::string& key) const
{
    if (const auto it = m_Entries.find(key); it != m_Entries.end())
        return it->second;
    if (const auto it = m_References.find(key); it != m_References.end())
        return it->second;
    return key;
}

// ---- formatting texts of the program --------------------------------------------------

std::string FormatText(const std::string& format, const std::vector<FormatArg>& args)
{
    std::string out;
    // Index of the next sequential argument; positional conversions do not advance it.
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const auto c = ReadConversion(format, i);
        const auto kind = c ? ArgumentKind(*c) : std::nullopt;
        // Only the '%' is copied here, and the rest of such a conversion follows as plain
        // characters, so "%*d" appears unchanged.
        if (!c || !kind || c->starWidth || c->starPrecision) {
            out += format[i];
            continue;
        }
        const std::size_t index = c->position ? static_cast<std::size_t>(c->position - 1) : next++;
        const std::string literal = format.substr(c->begin, c->end - c->begin);
        i = c->end - 1;
        // A conversion beyond the arguments is copied as written, as is one whose argument has
        // another kind.
        if (index >= args.size()) {
            out += literal;
            continue;
        }
        const FormatArg& arg = args[index];
        char buffer[512];
        // A text with flags, such as "%-10@", is padded through the spec "%-10s".
        if ((*kind == "@" || *kind == "s") && std::holds_alternative<std::string>(arg)) {
            if (c->flags.empty()) {
                out += std::get<std::string>(arg);
            } else {
                const std::string spec = "%" + c->flags + "s";
                std::snprintf(buffer, sizeof buffer, spec.c_str(), std::get<std::string>(arg).c_str());
                out += buffer;
            }
        } else if ((*kind == "i" || *kind == "li" || *kind == "lli") && c->conversion != 'c' &&
                   std::holds_alternative<long long>(arg)) {
            // Integers are always printed through "ll" whatever length was written: "%5zu" becomes
            // "%5llu". 'c' is excluded, so a character conversion is copied literally.
            const std::string spec = "%" + c->flags + "ll" + c->conversion;
            std::snprintf(buffer, sizeof buffer, spec.c_str(), std::get<long long>(arg));
            out += buffer;
        } else if (*kind == "f" && std::holds_alternative<double>(arg)) {
            const std::string spec = "%" + c->flags + c->conversion;
            std::snprintf(buffer, sizeof buffer, spec.c_str(), std::get<double>(arg));
            out += buffer;
        } else {
            out += literal;
        }
    }
    return out;
}

std::string Sentence(std::string words)
{
    // Only an ASCII lower-case first letter is raised, and an empty text comes back empty; "done."
    // comes back as "Done.".
    if (!words.empty() && words[0] >= 'a' && words[0] <= 'z')
        words[0] = static_cast<char>(words[0] - 'a' + 'A');
    if (!words.empty() && words.back() != '.')
        words += '.';
    return words;
}

} // namespace platform
