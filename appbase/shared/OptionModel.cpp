/*
 * Keeps the conversion options of one program: the option definitions and categories read from the
 * bundle's plist resources, the current option dictionary, and the set of options switched off by
 * dependences. Every path that replaces the whole dictionary (stored defaults, an option file, a
 * caller's dictionary) runs validateOptions and then checkOptions, so values dropped as invalid
 * are refilled with their table defaults, and then ends with updateAllDependences. Until loadLists
 * has run, definition finds nothing, so no ranges, text checks or dependences apply. Single values
 * go through setOptionValue, which refuses unknown keys, unstorable values and non-ASCII text
 * where the definition type calls for ASCII.
 */
#include "appbase/shared/OptionModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace app {

using platform::plist::Array;
using platform::plist::Dictionary;
using platform::plist::Value;

namespace {

// Reads the named plist from the bundle. `empty` is both the fallback and the kind required, so a
// missing file, an unreadable one, or one whose root is of another kind all give `empty`.
Value ReadList(const platform::Bundle& bundle, const char* name, Value empty)
{
    const auto path = bundle.PathForResource(name, "plist");
    if (!path)
        return empty;
    auto value = platform::plist::ReadFile(*path);
    if (!value || value->GetKind() != empty.GetKind())
        return empty;
    return std::move(*value);
}

// True when every byte is below 0x80; an empty string counts as ASCII.
bool IsAscii(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x80; });
}

// The number stored under `key`; nothing when the key is absent or NumberValue gives nothing for
// its value.
std::optional<double> Number(const Dictionary& d, const char* key)
{
    const Value* v = d.Find(key);
    return v ? v->NumberValue() : std::nullopt;
}

// Boolean, Integer and Real share the default branch, so each of them accepts anything IsNumber
// accepts.
bool KindFits(OptionKind kind, const Value& v)
{
    switch (kind) {
    case OptionKind::Text: return v.AsString() != nullptr;
    case OptionKind::Colour: return v.AsData() != nullptr;
    default: return v.IsNumber();
    }
}

// Text for warnings: strings are quoted, and numbers use %g (0.5 gives 0.5, 1e20 gives 1e+20).
// Anything else gets a fixed phrase.
std::string Describe(const Value& v)
{
    if (const std::string* s = v.AsString())
        return "\"" + *s + "\"";
    if (const auto n = v.NumberValue()) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", *n);
        return buffer;
    }
    return "a value of another kind";
}

// "#RRGGBB" or "#RRGGBBAA" as the four bytes a colour option holds (red, green, blue,
// alpha); nothing for other text.
std::optional<Value> ParseColour(const std::string& text)
{
    // Only 7 or 9 characters starting with '#' pass; after that, each two-character pair must be
    // hex digits.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return std::nullopt;
    platform::plist::Data data;
    for (std::size_t i = 1; i < text.size(); i += 2) {
        const std::string pair = text.substr(i, 2);
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return std::nullopt;
        // For example, "#FF8000" gives 255, 128 and 0, and the missing alpha is then set to 255.
        data.bytes.push_back(static_cast<std::uint8_t>(std::strtoul(pair.c_str(), nullptr, 16)));
    }
    if (data.bytes.size() == 3)
        data.bytes.push_back(0xFF);
    return Value(std::move(data));
}

} // namespace

// A null on either side is never equal, so a definition without dependCondition, or an option with
// no value, leaves a dependence unmet. Numbers are compared first, then data byte for byte, then
// text; mixed kinds compare unequal.
bool SameOptionValue(const Value* a, const Value* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    const auto na = a->NumberValue(), nb = b->NumberValue();
    if (na && nb)
        return *na == *nb;
    if (a->AsData() && b->AsData())
        return *a->AsData() == *b->AsData();
    return a->AsString() && b->AsString() && *a->AsString() == *b->AsString();
}

OptionModel::OptionModel(const platform::Bundle& bundle, platform::UserDefaults& defaults,
                         const std::vector<OptionKey>& keys, std::string defaultsKey)
    : m_Bundle(bundle), m_Defaults(defaults), m_Keys(keys), m_DefaultsKey(std::move(defaultsKey))
{
}

// The bundle's "pallete.png" resource path, or an empty string when the bundle has none.
std::string OptionModel::paletteDefault() const
{
    const auto path = m_Bundle.PathForResource("pallete", "png");
    return path ? path->string() : std::string();
}

// Null both when the key has no definition and when its definition is not a dictionary.
const Dictionary* OptionModel::definition(const std::string& key) const
{
    const Value* v = m_Parameters.Find(key);
    return v ? v->AsDictionary() : nullptr;
}

void OptionModel::loadLists()
{
    // Later calls keep the lists already read. The dereferences below hold because ReadList
    // returns either the given empty value or a value of the same kind.
    if (m_ListsLoaded)
        return;
    m_ListsLoaded = true;
    m_Parameters = *ReadList(m_Bundle, "Parameters", Value(Dictionary{})).AsDictionary();
    m_Categories = *ReadList(m_Bundle, "Categories", Value(Array{})).AsArray();
}

void OptionModel::loadStoredOptions()
{
    Dictionary stored;
    // A stored value that is not a dictionary counts as nothing stored, which gives all defaults.
    if (const auto v = m_Defaults.Get(m_DefaultsKey); v && v->AsDictionary())
        stored = *v->AsDictionary();
    std::vector<std::string> ignored;
    // Validation warnings are dropped here, and optionsChanged is not called, unlike in
    // setOptions.
    validateOptions(stored, ignored);
    checkOptions(stored);
    m_Options = std::move(stored);
    updateAllDependences();
}

bool OptionModel::storeOptions(std::string* error)
{
    // The whole dictionary replaces what was stored; the result depends on Synchronize alone.
    m_Defaults.Set(m_DefaultsKey, Value(m_Options));
    return m_Defaults.Synchronize(error);
}

std::optional<std::string> OptionModel::unstorableReason(const Value& value)
{
    const auto where = platform::plist::FindUncarriedText(value);
    if (!where)
        return std::nullopt;
    return *where + ", which the settings file cannot hold";
}

bool OptionModel::checkOptions(Dictionary& options, std::vector<std::string>* missing) const
{
    bool complete = true;
    // Walks the table in order and adds only absent keys. Present values, right or wrong, and keys
    // not in the table are left as they are.
    for (const OptionKey& k : m_Keys) {
        if (options.Contains(k.key))
            continue;
        complete = false;
        if (missing)
            missing->push_back(k.key);
        // The palette key gets the bundle's palette path rather than its table value.
        options.Set(k.key, k.key == std::string(kPalettePathKey) ? Value(paletteDefault()) : k.value);
    }
    return complete;
}

void OptionModel::validateOptions(Dictionary& options, std::vector<std::string>& warnings) const
{
    // Kept, such a value would keep every other setting from being stored.
    std::vector<std::string> unstorable;
    // First pass: names or values the settings file cannot hold. They are gathered here and
    // removed only once the walk over options is done.
    for (const auto& [key, value] : options) {
        if (const auto c = platform::plist::UncarriedCharacter(key)) {
            warnings.push_back("An option whose name holds " + platform::plist::DescribeCharacter(*c) +
                               " cannot be stored; it is left out.");
            unstorable.push_back(key);
        } else if (const auto why = unstorableReason(value)) {
            warnings.push_back("Option \"" + key + "\": " + *why +
                               (findKey(key) ? "; the default is used." : "; it is left out."));
            unstorable.push_back(key);
        }
    }
    for (const std::string& key : unstorable)
        options.Remove(key);
    // The second pass covers only table keys, so values under other keys are never checked for
    // kind or range.
    for (const OptionKey& k : m_Keys) {
        const Value* v = options.Find(k.key);
        if (v == nullptr)
            continue;
        // A value of the wrong kind is removed rather than converted; checkOptions later puts the
        // table default back.
        if (!KindFits(k.kind, *v)) {
            warnings.push_back(std::string("Option \"") + k.key + "\": " + Describe(*v) +
                               " is not of its kind; the default is used.");
            options.Remove(k.key);
            continue;
        }
        const Dictionary* def = definition(k.key);
        const auto type = def ? Number(*def, "type") : std::nullopt;
        const bool number =
            k.kind == OptionKind::Boolean || k.kind == OptionKind::Integer || k.kind == OptionKind::Real;
        // Runs only when the definition has a numeric "type". Type 1 is an index into "values":
        // three values allow 0 to 2, and no values array allows only 0. Type 2 takes "min" and
        // "max", with either side open when missing. Other types leave the range unbounded.
        if (number && type) {
            double low = -INFINITY, high = INFINITY;
            if (*type == 1) {
                const Value* values = def->Find("values");
                low = 0;
                high = values && values->AsArray() ? static_cast<double>(values->AsArray()->size()) - 1 : 0;
            } else if (*type == 2) {
                low = Number(*def, "min").value_or(low);
                high = Number(*def, "max").value_or(high);
            }
            // KindFits has passed for a number kind, so NumberValue has a value here.
            const double n = *v->NumberValue();
            if (std::isnan(n) || n < low || n > high) {
                // NaN goes to the low bound; any other value goes to the nearer bound, so 12 with
                // a max of 10 becomes 10. Kinds other than Real are stored as integers, so a bound
                // of 2.5 becomes 2.
                const double clamped = std::isnan(n) ? low : std::clamp(n, low, high);
                warnings.push_back(std::string("Option \"") + k.key + "\": " + Describe(*v) + " is out of range; " +
                                   Describe(Value(clamped)) + " is used.");
                options.Set(k.key, k.kind == OptionKind::Real ? Value(clamped)
                                                              : Value(static_cast<long long>(clamped)));
            }
        }
        // An empty path is kept. Any other path must name a regular file of at most
        // kMaxPaletteBytes (4194304 bytes); otherwise it is removed and later refilled with the
        // bundle default.
        if (k.key == std::string(kPalettePathKey)) {
            const std::filesystem::path path = *options.Find(k.key)->AsString();
            std::error_code ec;
            const bool regular = std::filesystem::is_regular_file(path, ec);
            const auto size = regular ? std::filesystem::file_size(path, ec) : 0;
            if (!path.empty() && (!regular || ec || size > kMaxPaletteBytes)) {
                warnings.push_back("Option \"palletePath\": " + path.string() +
                                   (regular ? " is too large for a palette" : " is not a file") +
                                   "; the default palette is used.");
                options.Remove(k.key);
            }
        }
    }
}

void OptionModel::updateDependencesForKey(const std::string& key)
{
    // The public entry starts the recursion at depth 0.
    updateDependences(key, 0);
}

void OptionModel::updateDependences(const std::string& key, int depth)
{
    // Definitions that switch each other in a circle stop here.
    if (depth > kMaxDependenceDepth)
        return;
    const Dictionary* def = definition(key);
    const Value* deps = def ? def->Find("dependences") : nullptr;
    if (deps == nullptr || deps->AsArray() == nullptr || deps->AsArray()->empty())
        return;
    // The condition is met when the option's current value equals the definition's
    // dependCondition. A met condition enables each listed dependent, and an unmet one disables
    // it.
    const bool met = SameOptionValue(def->Find("dependCondition"), m_Options.Find(key));
    // A copy: the walk below may reach this definition again through a cycle of keys.
    const Array dependents = *deps->AsArray();
    for (const Value& d : dependents) {
        if (const std::string* name = d.AsString()) {
            if (met)
                m_Disabled.erase(*name);
            else
                m_Disabled.insert(*name);
        }
    }
    // Dependents are followed only after enabling, so each re-applies its own dependences; a
    // disabled dependent's own dependents keep their state. Self-references are skipped, and
    // longer cycles stop beyond depth 32.
    if (!met)
        return;
    for (const Value& d : dependents)
        if (const std::string* name = d.AsString(); name && *name != key)
            updateDependences(*name, depth + 1);
}

void OptionModel::applyAllDependences()
{
    // Each key's update overwrites its dependents' state, so a later category can override what an
    // earlier one set for a shared dependent.
    for (const std::string& key : categoryKeys())
        updateDependencesForKey(key);
}

void OptionModel::updateAllDependences()
{
    // Clearing first means any option not disabled by an unmet dependence ends up enabled.
    m_Disabled.clear();
    applyAllDependences();
}

void OptionModel::setAllEnabled(bool enabled)
{
    m_Disabled.clear();
    // Disabling covers only keys listed in categories, while enabling clears the whole set.
    if (!enabled)
        for (const std::string& key : categoryKeys())
            m_Disabled.insert(key);
}

std::vector<std::string> OptionModel::categoryKeys() const
{
    std::vector<std::string> keys;
    // Categories that are not dictionaries or lack a "params" array are skipped, as are non-string
    // entries; duplicate keys are kept.
    for (const Value& category : m_Categories) {
        const Dictionary* c = category.AsDictionary();
        const Value* params = c ? c->Find("params") : nullptr;
        if (params == nullptr || params->AsArray() == nullptr)
            continue;
        for (const Value& key : *params->AsArray())
            if (const std::string* k = key.AsString())
                keys.push_back(*k);
    }
    return keys;
}

// Linear search of this model's table; the pointer stays valid as long as the table does.
const OptionKey* OptionModel::findKey(const std::string& key) const
{
    for (const OptionKey& k : m_Keys)
        if (key == k.key)
            return &k;
    return nullptr;
}

OptionModel::Entry OptionModel::setOptionValue(const std::string& key, Value value)
{
    const OptionKey* k = findKey(key);
    const Dictionary* def = definition(key);
    // A key needs either a table entry or a definition, so a key with only a definition can still
    // be stored.
    if (k == nullptr && def == nullptr)
        return Entry::UnknownKey;
    if (unstorableReason(value))
        return Entry::NotStorable;
    const auto type = def ? Number(*def, "type") : std::nullopt;
    // The ASCII check applies only to strings, and only when checksText accepts the definition's
    // type (3, unless overridden).
    if (type && checksText(static_cast<int>(*type)) && value.AsString() && !IsAscii(*value.AsString()))
        return Entry::NotAscii;
    m_Options.Set(key, std::move(value));
    // optionsChanged runs before dependences are updated, so an override sees the new value but
    // the old disabled set.
    optionsChanged();
    if (def != nullptr && def->Contains("dependences"))
        updateDependencesForKey(key);
    return Entry::Stored;
}

std::optional<Value> OptionModel::parseOptionValue(const std::string& key, const std::string& text) const
{
    // Only table keys can be parsed. The lowered copy serves booleans only; numbers and text use
    // the original.
    const OptionKey* k = findKey(key);
    if (k == nullptr)
        return std::nullopt;
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    switch (k->kind) {
    case OptionKind::Boolean:
        if (lower == "yes" || lower == "true" || lower == "on" || lower == "1")
            return Value(true);
        if (lower == "no" || lower == "false" || lower == "off" || lower == "0")
            return Value(false);
        return std::nullopt;
    case OptionKind::Integer: {
        char* end = nullptr;
        // The whole text must be consumed: "12" parses, while "12abc" and "" do not. strtoll skips
        // leading spaces, so " 12" also parses.
        const long long v = std::strtoll(text.c_str(), &end, 10);
        return !text.empty() && *end == '\0' ? std::optional<Value>(Value(v)) : std::nullopt;
    }
    case OptionKind::Real: {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // The isfinite check refuses "inf" and "nan" read by strtod, and also any overflow to
        // infinity.
        return !text.empty() && *end == '\0' && std::isfinite(v) ? std::optional<Value>(Value(v)) : std::nullopt;
    }
    case OptionKind::Text: return Value(text);
    case OptionKind::Colour: return ParseColour(text);
    }
    // Reached only for a kind value outside the enumerators.
    return std::nullopt;
}

bool OptionModel::saveOptionsFile(const std::filesystem::path& path, std::string* error) const
{
    // Writes the dictionary as it stands, without validation.
    return platform::plist::WriteFile(path, Value(m_Options), error);
}

std::optional<Dictionary> OptionModel::readOptionsFile(const std::filesystem::path& path, std::string* error)
{
    bool wasRead = false;
    std::string why;
    auto value = platform::plist::ReadFile(path, &why, &wasRead);
    if (!value || value->AsDictionary() == nullptr) {
        // Three cases: the file could not be read (the reader's reason is passed on), it parsed
        // but its root is no dictionary, or it was read but did not parse.
        if (error)
            *error = !wasRead ? why
                     : value  ? "it is not an option file: it holds no option dictionary"
                              : "it is not an option file: " + why;
        return std::nullopt;
    }
    return std::move(*value->AsDictionary());
}

bool OptionModel::loadOptionsFile(const std::filesystem::path& path, std::vector<std::string>& warnings,
                                  std::string* error)
{
    // On failure the current options stay untouched; only a parsed dictionary reaches setOptions.
    auto options = readOptionsFile(path, error);
    if (!options)
        return false;
    setOptions(std::move(*options), warnings);
    return true;
}

void OptionModel::setOptions(Dictionary options, std::vector<std::string>& warnings)
{
    // Validating before checking lets removed values be refilled with defaults. Dependences are
    // recomputed before observers are told.
    validateOptions(options, warnings);
    checkOptions(options);
    m_Options = std::move(options);
    updateAllDependences();
    optionsChanged();
}

void OptionModel::defaultOptions()
{
    // Clearing and then checking gives exactly the table defaults, with the palette default taken
    // from the bundle.
    m_Options.Clear();
    checkOptions(m_Options);
    updateAllDependences();
    optionsChanged();
}

} // namespace app
