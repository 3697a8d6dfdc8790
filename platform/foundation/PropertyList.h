#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// Property lists: the XML form that option files, user defaults and the bundle's
// lists are stored in. Booleans, integers and reals are kept apart, as the files do.
namespace platform::plist {

class Value;

using Array = std::vector<Value>;

struct Data {
    std::vector<std::uint8_t> bytes;
    bool operator==(const Data&) const = default;
};

// A moment in whole seconds since 1970, UTC.
struct Date {
    std::int64_t seconds = 0;
    bool operator==(const Date&) const = default;
};

// String keys kept in sorted order, so that every file written from the same
// values has the same bytes.
class Dictionary {
public:
    using Entry = std::pair<std::string, Value>;

    const Value* Find(const std::string& key) const;
    Value* Find(const std::string& key);
    bool Contains(const std::string& key) const { return Find(key) != nullptr; }
    void Set(const std::string& key, Value value);
    bool Remove(const std::string& key);
    void Clear();
    bool Empty() const;
    std::size_t Size() const;

    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    bool operator==(const Dictionary& other) const;

private:
    std::vector<Entry> m_Entries;
};

class Value {
public:
    enum class Kind { Boolean, Integer, Real, String, Data, Date, Array, Dictionary };

    Value() : m_Value(false) {}
    Value(bool v) : m_Value(v) {}
    Value(int v) : m_Value(static_cast<std::int64_t>(v)) {}
    Value(long v) : m_Value(static_cast<std::int64_t>(v)) {}
    Value(long long v) : m_Value(static_cast<std::int64_t>(v)) {}
    Value(double v) : m_Value(v) {}
    Value(const char* v) : m_Value(std::string(v)) {}
    Value(std::string v) : m_Value(std::move(v)) {}
    Value(plist::Data v) : m_Value(std::move(v)) {}
    Value(plist::Date v) : m_Value(v) {}
    Value(plist::Array v) : m_Value(std::move(v)) {}
    Value(plist::Dictionary v) : m_Value(std::move(v)) {}

    Kind GetKind() const { return static_cast<Kind>(m_Value.index()); }
    bool IsNumber() const;

    // Each answers null when the value is of another kind.
    const bool* AsBoolean() const { return std::get_if<bool>(&m_Value); }
    const std::int64_t* AsInteger() const { return std::get_if<std::int64_t>(&m_Value); }
    const double* AsReal() const { return std::get_if<double>(&m_Value); }
    const std::string* AsString() const { return std::get_if<std::string>(&m_Value); }
    const plist::Data* AsData() const { return std::get_if<plist::Data>(&m_Value); }
    const plist::Date* AsDate() const { return std::get_if<plist::Date>(&m_Value); }
    const plist::Array* AsArray() const { return std::get_if<plist::Array>(&m_Value); }
    plist::Array* AsArray() { return std::get_if<plist::Array>(&m_Value); }
    const plist::Dictionary* AsDictionary() const { return std::get_if<plist::Dictionary>(&m_Value); }
    plist::Dictionary* AsDictionary() { return std::get_if<plist::Dictionary>(&m_Value); }

    // A boolean, integer or real as a number (true is 1); nothing for other kinds.
    std::optional<double> NumberValue() const;

    bool operator==(const Value& other) const { return m_Value == other.m_Value; }

private:
    std::variant<bool, std::int64_t, double, std::string, plist::Data, plist::Date, plist::Array,
                 plist::Dictionary>
        m_Value;
};

// Defined once Value is complete: the entries' vector needs its element type here.
inline void Dictionary::Clear() { m_Entries.clear(); }
inline bool Dictionary::Empty() const { return m_Entries.empty(); }
inline std::size_t Dictionary::Size() const { return m_Entries.size(); }
inline std::vector<Dictionary::Entry>::const_iterator Dictionary::begin() const { return m_Entries.begin(); }
inline std::vector<Dictionary::Entry>::const_iterator Dictionary::end() const { return m_Entries.end(); }

// Files larger than this are not read as property lists.
inline constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
// Arrays and dictionaries nested deeper than this are refused.
inline constexpr int kMaxDepth = 64;

// Parses the XML form; nothing (and the reason in `error`, when given) for text that
// is not a well-formed property list.
std::optional<Value> Parse(const std::string& xml, std::string* error = nullptr);
// `wasRead`, when given, tells a file whose text was read (and then did not parse, when
// nothing is answered) from one that could not be read at all.
std::optional<Value> ReadFile(const std::filesystem::path& path, std::string* error = nullptr,
                              bool* wasRead = nullptr);

// The first character of `text` that the XML form cannot carry: a control character
// other than tab, line feed and carriage return, or DEL; nothing when it carries all.
std::optional<unsigned char> UncarriedCharacter(const std::string& text);
// Words for such a character: "the control character U+0001".
std::string DescribeCharacter(unsigned char c);
// Where a value holds a text the XML form cannot carry, by the keys (and array indexes)
// that lead to it, and what it holds: "\"Options\" > \"name\" holds the control
// character U+0001"; nothing when every key and text can be carried.
std::optional<std::string> FindUncarriedText(const Value& root);

// The XML form of a value; nothing when a string holds characters XML cannot carry.
std::optional<std::string> Serialize(const Value& root);
// Writes under a temporary name and renames it over `path` when complete. `error`, when
// given, names the file or folder that failed and the system's reason, or the text that
// cannot be written.
bool WriteFile(const std::filesystem::path& path, const Value& root, std::string* error = nullptr);

} // namespace platform::plist
