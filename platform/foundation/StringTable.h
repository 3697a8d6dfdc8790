#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// The arguments that a format's conversions take, in argument order: "i" int, "li"
// long, "lli" long long, "f" double, "Lf" long double, "s" C string, "@" object
// (any text), "p" pointer, "c" character. Nothing for a format that cannot be used
// safely (an unknown or writing conversion, positional and sequential mixed, gaps).
std::optional<std::vector<std::string>> FormatArguments(const std::string& format);

// A translated text table read from a strings file ("key" = "value"; lines, with
// C comments). A key that is missing shows itself. Every value is checked against
// its reference format when the table loads: the key itself, or the format given for
// a named key. A value whose conversions differ is refused, so a translation can
// never make a format read arguments that are not there.
class StringTable {
public:
    struct Problem {
        std::string key;
        std::string reason;
    };

    // Named keys whose texts are formats, with the format to use when the table has
    // no acceptable value; set before loading.
    void SetReferences(std::map<std::string, std::string> references) { m_References = std::move(references); }

    // False when the file cannot be read or stops being well formed (the entries read
    // up to that point are kept, and the place is in Problems()).
    bool Load(const std::filesystem::path& path);
    bool LoadText(const std::string& text);

    // The translation, else the reference format of a named key, else the key.
    std::string Lookup(const std::string& key) const;
    bool Contains(const std::string& key) const { return m_Entries.count(key) != 0; }
    std::size_t Size() const { return m_Entries.size(); }
    const std::vector<Problem>& Problems() const { return m_Problems; }

    // Files larger than this are not read.
    static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

private:
    void Add(const std::string& key, const std::string& value);

    std::map<std::string, std::string> m_Entries;
    std::map<std::string, std::string> m_References;
    std::vector<Problem> m_Problems;
};

// Formats a text of the program (not of an engine) with arguments of known kinds: %@
// and %s take a text, the integer conversions an integer, the real ones a real;
// "%n$" picks an argument by position. A conversion without a fitting argument is
// copied as it stands instead of reading past the arguments.
using FormatArg = std::variant<std::string, long long, double>;
std::string FormatText(const std::string& format, const std::vector<FormatArg>& args);

// A reason given in lower case ("the text holds ...") as a sentence of an alert: its
// first letter a capital, a full stop at its end.
std::string Sentence(std::string words);

} // namespace platform
