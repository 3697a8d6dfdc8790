/*
 * Keeps the Convert options as a plist dictionary, checked against the fixed key table and the
 * per-key definitions of the bundle's Parameters.plist, with categories and patches read from
 * Categories.plist and patch.plist. Each way options come in (the stored defaults, setOptions, an
 * options file) runs validateOptions to drop or clamp bad values, then checkOptions to fill
 * missing keys with defaults. It then rebuilds m_Disabled from the definitions' "dependences" and
 * recomputes which patches are on. setOptionValue stores one value without these checks;
 * saveOptions writes the options and category to the user defaults.
 */
#include "options/ConvertOptionModel.h"

#include "options/OptionTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace app {

using platform::plist::Array;
using platform::plist::Dictionary;
using platform::plist::Value;

namespace {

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

bool IsAscii(const std::string& s)
{
    // Each byte is read as unsigned, so every byte of a multi-byte UTF-8 character (0x80 and
    // above) fails the test.
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x80; });
}

std::optional<double> Number(const Dictionary& d, const char* key)
{
    const Value* v = d.Find(key);
    // A missing key and a value that is not a number both give nullopt.
    return v ? v->NumberValue() : std::nullopt;
}

bool KindFits(OptionKind kind, const Value& v)
{
    // Text needs a string; Boolean, Integer and Real all need a number.
    return kind == OptionKind::Text ? v.AsString() != nullptr : v.IsNumber();
}

std::string Describe(const Value& v)
{
    if (const std::string* s = v.AsString())
        return "\"" + *s + "\"";
    if (const auto n = v.NumberValue()) {
        char buffer[64];
        // %g keeps six significant digits: 0.5 gives "0.5", 1234567 gives "1.23457e+06".
        std::snprintf(buffer, sizeof buffer, "%g", *n);
        return buffer;
    }
    return "a value of another kind";
}

} // namespace

bool SameOptionValue(const Value* a, const Value* b)
{
    // A missing value on either side never matches, so a missing option never equals a patch value
    // or a condition.
    if (a == nullptr || b == nullptr)
        return false;
    const auto na = a->NumberValue(), nb = b->NumberValue();
    // Numbers compare by value whatever their stored kind, so integer 1 equals real 1.0; strings
    // compare by text; a number never equals a string.
    if (na && nb)
        return *na == *nb;
    return a->AsString() && b->AsString() && *a->AsString() == *b->AsString();
}

ConvertOptionModel::ConvertOptionModel(const platform::Bundle& bundle, platform::UserDefaults& defaults)
    : m_Bundle(bundle), m_Defaults(defaults)
{
}

std::string ConvertOptionModel::paletteDefault() const
{
    const auto path = m_Bundle.PathForResource("pallete", "png");
    // An empty string when the bundle has no such resource.
    return path ? path->string() : std::string();
}

const Dictionary* ConvertOptionModel::definition(const std::string& key) const
{
    const Value* v = m_Parameters.Find(key);
    // Null when the key has no definition or its definition is not a dictionary.
    return v ? v->AsDictionary() : nullptr;
}

void ConvertOptionModel::initOptions()
{
    // ReadList answers a value of the kind passed, so neither AsDictionary nor AsArray is null
    // here.
    m_Parameters = *ReadList(m_Bundle, "Parameters", Value(Dictionary{})).AsDictionary();
    m_Categories = *ReadList(m_Bundle, "Categories", Value(Array{})).AsArray();
    Dictionary stored;
    // A stored value that is not a dictionary is ignored, and every option takes its default.
    if (const auto v = m_Defaults.Get("ConvertOptions"); v && v->AsDictionary())
        stored = *v->AsDictionary();
    std::vector<std::string> ignored;
    // Warnings about stored values are dropped at start.
    validateOptions(stored, ignored);
    // Validation runs first, so keys it removed are refilled with defaults here.
    checkOptions(stored);
    m_Options = std::move(stored);
    updateAllDependences();
    const auto category = m_Defaults.Get("CurrentCategory");
    m_Category = category && category->NumberValue() ? static_cast<int>(*category->NumberValue()) : 0;
    if (m_Category < 0 || m_Category > static_cast<int>(m_Categories.size()))
        m_Category = 0;
    m_Patches = *ReadList(m_Bundle, "patch", Value(Array{})).AsArray();
    m_PatchStates.assign(m_Patches.size(), true);
    updatePatches();
}

void ConvertOptionModel::saveOptions()
{
    m_Defaults.Set("CurrentCategory", Value(m_Category));
    m_Defaults.Set("ConvertOptions", Value(m_Options));
    // Both values are written to the defaults before they are synchronized.
    m_Defaults.Synchronize();
}

std::optional<std::vector<int>> ConvertOptionModel::expandedCategories() const
{
    const auto stored = m_Defaults.Get("ExpandedCategories");
    if (!stored || !stored->AsArray())
        return std::nullopt;
    // The category list may have changed since: indexes it no longer has are skipped.
    std::vector<int> indexes;
    for (const Value& v : *stored->AsArray()) {
        const auto n = v.NumberValue();
        if (n && *n >= 0 && *n < static_cast<double>(m_Categories.size()) && *n == std::floor(*n))
            indexes.push_back(static_cast<int>(*n));
    }
    return indexes;
}

void ConvertOptionModel::setExpandedCategories(const std::vector<int>& indexes)
{
    m_Defaults.Set("ExpandedCategories", Value(Array(indexes.begin(), indexes.end())));
}

bool ConvertOptionModel::checkOptions(Dictionary& options) const
{
    // Answers false when any key was missing. Keys already present are left untouched; the
    // palette's default comes from the bundle instead of the key table.
    bool complete = true;
    for (const OptionKey& k : ConvertOptionKeys()) {
        if (options.Contains(k.key))
            continue;
        complete = false;
        options.Set(k.key, k.key == std::string(kPalettePathKey) ? Value(paletteDefault()) : k.value);
    }
    return complete;
}

void ConvertOptionModel::validateOptions(Dictionary& options, std::vector<std::string>& warnings) const
{
    for (const OptionKey& k : ConvertOptionKeys()) {
        const Value* v = options.Find(k.key);
        if (v == nullptr)
            continue;
        if (!KindFits(k.kind, *v)) {
            warnings.push_back(std::string("Option \"") + k.key + "\": " + Describe(*v) +
                               " is not of its kind; the default is used.");
            // The removed key gets its default from the checkOptions that follows.
            options.Remove(k.key);
            continue;
        }
        const Dictionary* def = definition(k.key);
        const auto type = def ? Number(*def, "type") : std::nullopt;
        // Ranges apply only to numeric kinds whose definition has a type. Type 1 is an index into
        // "values" (3 values give 0 to 2); type 2 uses "min" and "max", with a missing side left
        // open.
        if (k.kind != OptionKind::Text && type) {
            double low = -INFINITY, high = INFINITY;
            if (*type == 1) {
                const Value* values = def->Find("values");
                low = 0;
                high = values && values->AsArray() ? static_cast<double>(values->AsArray()->size()) - 1 : 0;
            } else if (*type == 2) {
                low = Number(*def, "min").value_or(low);
                high = Number(*def, "max").value_or(high);
            }
            // KindFits has already passed this value as a number.
            const double n = *v->NumberValue();
            if (std::isnan(n) || n < low || n > high) {
                // NaN fails every comparison, so it is tested apart and mapped to the low bound.
                // Range 0 to 5 turns 7.9 into 5; kinds other than Real drop the fraction in the
                // cast.
                const double clamped = std::isnan(n) ? low : std::clamp(n, low, high);
                warnings.push_back(std::string("Option \"") + k.key + "\": " + Describe(*v) + " is out of range; " +
                                   Describe(Value(clamped)) + " is used.");
                options.Set(k.key, k.kind == OptionKind::Real ? Value(clamped)
                                                              : Value(static_cast<long long>(clamped)));
            }
        }
        if (k.key == std::string(kPalettePathKey)) {
            const std::filesystem::path path = *options.Find(k.key)->AsString();
            std::error_code ec;
            // The error_code overloads answer false instead of throwing for a missing or
            // unreadable path. An empty path passes the check below and is kept.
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

void ConvertOptionModel::updateDependencesForKey(const std::string& key)
{
    updateDependences(key, 0);
}

void ConvertOptionModel::updateDependences(const std::string& key, int depth)
{
    // Definitions that switch each other in a circle stop here.
    if (depth > kMaxDependenceDepth)
        return;
    // Only definitions with a non-empty "dependences" array have any effect.
    const Dictionary* def = definition(key);
    const Value* deps = def ? def->Find("dependences") : nullptr;
    if (deps == nullptr || deps->AsArray() == nullptr || deps->AsArray()->empty())
        return;
    // Met when the key's current value equals the definition's "dependCondition"; a missing
    // condition or value counts as not met, and all dependents are then disabled.
    const bool met = SameOptionValue(def->Find("dependCondition"), m_Options.Find(key));
    // A copy: the walk below may reach this definition again through a cycle of keys.
    const Array dependents = *deps->AsArray();
    // Entries that are not strings are ignored.
    for (const Value& d : dependents) {
        if (const std::string* name = d.AsString()) {
            if (met)
                m_Disabled.erase(*name);
            else
                m_Disabled.insert(*name);
        }
    }
    // Only when met does the walk go on down, so each enabled dependent applies its own
    // dependences in turn; a disabled one leaves its own dependents as they are.
    if (!met)
        return;
    for (const Value& d : dependents)
        if (const std::string* name = d.AsString(); name && *name != key)
            updateDependences(*name, depth + 1);
}

void ConvertOptionModel::updateAllDependences()
{
    // Rebuilt from scratch. Only keys listed in a category's params start a walk; other keys take
    // part only as someone's dependents.
    m_Disabled.clear();
    for (const Value& category : m_Categories) {
        const Dictionary* c = category.AsDictionary();
        const Value* params = c ? c->Find("params") : nullptr;
        if (params == nullptr || params->AsArray() == nullptr)
            continue;
        // A later key can enable or disable again what an earlier one set, so the category order
        // settles conflicts.
        for (const Value& key : *params->AsArray())
            if (const std::string* k = key.AsString())
                updateDependencesForKey(*k);
    }
}

void ConvertOptionModel::updatePatches()
{
    for (std::size_t i = 0; i < m_Patches.size(); ++i) {
        m_PatchStates[i] = true;
        const Dictionary* patch = m_Patches[i].AsDictionary();
        const Value* params = patch ? patch->Find("params") : nullptr;
        if (params == nullptr || params->AsDictionary() == nullptr)
            continue;
        for (const auto& [key, value] : *params->AsDictionary()) {
            if (!SameOptionValue(m_Options.Find(key), &value)) {
                m_PatchStates[i] = false;
                break;
            }
        }
    }
}

std::string ConvertOptionModel::patchName(std::size_t index) const
{
    const Dictionary* patch = index < m_Patches.size() ? m_Patches[index].AsDictionary() : nullptr;
    const Value* name = patch ? patch->Find("name") : nullptr;
    return name && name->AsString() ? *name->AsString() : std::string();
}

void ConvertOptionModel::corruptedItemAction(std::size_t index)
{
    if (index >= m_Patches.size())
        return;
    const Dictionary* patch = m_Patches[index].AsDictionary();
    const Value* params = patch ? patch->Find("params") : nullptr;
    if (params != nullptr && params->AsDictionary() != nullptr) {
        for (const auto& [key, value] : *params->AsDictionary()) {
            if (m_PatchStates[index])
                m_Options.Remove(key);
            else
                m_Options.Set(key, value);
        }
        checkOptions(m_Options);
    }
    updatePatches();
    updateAllDependences();
}

ConvertOptionModel::Entry ConvertOptionModel::setOptionValue(const std::string& key, Value value)
{
    // A key known to either the key table or the definitions is accepted.
    const OptionKey* k = FindOptionKey(key);
    const Dictionary* def = definition(key);
    if (k == nullptr && def == nullptr)
        return Entry::UnknownKey;
    const auto type = def ? Number(*def, "type") : std::nullopt;
    // Type 3 definitions accept only ASCII text; no other kind or range check is made here.
    if (type && *type == 3 && value.AsString() && !IsAscii(*value.AsString()))
        return Entry::NotAscii;
    m_Options.Set(key, std::move(value));
    // Patches are recomputed on every store; dependences only for keys whose definition has them.
    updatePatches();
    if (def != nullptr && def->Contains("dependences"))
        updateDependencesForKey(key);
    return Entry::Stored;
}

std::optional<Value> ConvertOptionModel::ParseOptionValue(const std::string& key, const std::string& text)
{
    const OptionKey* k = FindOptionKey(key);
    if (k == nullptr)
        return std::nullopt;
    // The lowercase copy serves only the Boolean words; the numbers are parsed from the original
    // text.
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
        const long long v = std::strtoll(text.c_str(), &end, 10);
        // The whole text must be read: "42" gives 42, while "4x" and "" give nothing.
        return !text.empty() && *end == '\0' ? std::optional<Value>(Value(v)) : std::nullopt;
    }
    case OptionKind::Real: {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // Infinities, NaN and overflow such as "1e400" are refused.
        return !text.empty() && *end == '\0' && std::isfinite(v) ? std::optional<Value>(Value(v)) : std::nullopt;
    }
    // Any text is accepted for a Text option.
    case OptionKind::Text: return Value(text);
    }
    return std::nullopt;
}

bool ConvertOptionModel::saveOptionsFile(const std::filesystem::path& path, std::string* error) const
{
    // Writes only the options; the category stays in the user defaults.
    return platform::plist::WriteFile(path, Value(m_Options), error);
}

bool ConvertOptionModel::loadOptionsFile(const std::filesystem::path& path, std::vector<std::string>& warnings,
                                         std::string* error)
{
    auto value = platform::plist::ReadFile(path, error);
    if (!value || value->AsDictionary() == nullptr) {
        // A failed read leaves error as ReadFile set it; only a value of the wrong kind gets the
        // message here.
        if (value && error)
            *error = "the file does not hold an option dictionary";
        return false;
    }
    // The file's options replace all current ones; keys it lacks take defaults, and validation
    // warnings are added to `warnings`.
    setOptions(std::move(*value->AsDictionary()), warnings);
    return true;
}

void ConvertOptionModel::setOptions(Dictionary options, std::vector<std::string>& warnings)
{
    validateOptions(options, warnings);
    // The same order as at start: validate, fill defaults, then dependences and patches.
    checkOptions(options);
    m_Options = std::move(options);
    updateAllDependences();
    updatePatches();
}

void ConvertOptionModel::defaultOptions()
{
    // Emptied first, so checkOptions gives every key its default.
    m_Options.Clear();
    checkOptions(m_Options);
    updateAllDependences();
    updatePatches();
}

} // namespace app
