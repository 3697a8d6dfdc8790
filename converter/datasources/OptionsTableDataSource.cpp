/*
 * The options table of the converter: an option model over the conversion's option keys, without
 * the open-FLA key and with a guides colour and a grid colour added. Its rows are either category
 * headers or option keys. With category 0 every category is shown as a header row followed by its
 * keys; with category k only category k - 1's keys are shown, with no header. idForRow and
 * headerCategory turn a row into a key or a category, and names, values, descriptions, cell kinds
 * and edits all go through that key. configureTuning succeeds only after initOptions has run.
 */
#include "converter/datasources/OptionsTableDataSource.h"

#include <algorithm>

namespace converter {

using platform::plist::Array;
using platform::plist::Dictionary;
using platform::plist::Value;

const std::vector<app::OptionKey>& TavroOptionKeys()
{
    // Built once, on the first call, by the initialisation of a function-local static; later calls
    // return the same list.
    static const std::vector<app::OptionKey> keys = [] {
        std::vector<app::OptionKey> k;
        for (const app::OptionKey& key : app::ConvertOptionKeys())
            if (std::string(key.key) != app::kOpenFlaKey)
                k.push_back(key);
        // Black, opaque.
        const platform::plist::Data black{{0x00, 0x00, 0x00, 0xFF}};
        // Neither colour key comes from the conversion's own keys, so checkOptions lets them be
        // missing from a file.
        k.push_back({kGuidesColorKey, app::OptionKind::Colour, Value(black)});
        k.push_back({kGridColorKey, app::OptionKind::Colour, Value(black)});
        return k;
    }();
    return keys;
}

OptionsTableDataSource::OptionsTableDataSource(const platform::Bundle& bundle, platform::UserDefaults& defaults)
    : OptionModel(bundle, defaults, TavroOptionKeys(), kOptionsDefaultsKey)
{
}

void OptionsTableDataSource::initOptions()
{
    // The parameters are set up only when both the parameters and the categories are still empty,
    // so a second call does not build them again.
    if (parameters().Empty() && categories().empty())
        initParameters();
    loadStoredOptions();
    // The stored options, as just loaded, are registered as the user defaults.
    m_Defaults.RegisterDefaults(m_Options);
    // Until this is set, configureTuning returns false without asking the model.
    m_Loaded = true;
}

bool OptionsTableDataSource::checkOptions(Dictionary& options) const
{
    std::vector<std::string> missing;
    OptionModel::checkOptions(options, &missing);
    // True when no key is missing, or when every missing key is one of the two colour keys. Any
    // other missing key makes the options incomplete.
    return std::all_of(missing.begin(), missing.end(),
                       [](const std::string& key) { return key == kGuidesColorKey || key == kGridColorKey; });
}

bool OptionsTableDataSource::configureTuning(Tavro::Tuning* tuning, std::vector<std::string>& warnings) const
{
    return m_Loaded && OptionModel::configureTuning(tuning, warnings);
}

std::vector<std::string> OptionsTableDataSource::keysOf(std::size_t index) const
{
    std::vector<std::string> keys;
    // An index past the categories, or a category without a "params" array, gives no keys; a
    // non-string entry becomes an empty key.
    const Dictionary* category = index < categories().size() ? categories()[index].AsDictionary() : nullptr;
    const Value* params = category ? category->Find("params") : nullptr;
    if (params && params->AsArray())
        for (const Value& key : *params->AsArray())
            keys.push_back(key.AsString() ? *key.AsString() : std::string());
    return keys;
}

int OptionsTableDataSource::numberOfRows() const
{
    if (m_Category > 0)
        return static_cast<int>(keysOf(static_cast<std::size_t>(m_Category - 1)).size());
    std::size_t rows = 0;
    // Each category adds one header row besides its keys: categories of 2 and 3 keys give 2 + 1 +
    // 3 + 1 = 7 rows.
    for (std::size_t i = 0; i < categories().size(); ++i)
        rows += keysOf(i).size() + 1;
    return static_cast<int>(rows);
}

std::optional<std::string> OptionsTableDataSource::idForRow(int row) const
{
    if (row < 0)
        return std::nullopt;
    auto at = static_cast<std::size_t>(row);
    if (m_Category > 0) {
        const auto keys = keysOf(static_cast<std::size_t>(m_Category - 1));
        return at < keys.size() ? std::optional<std::string>(keys[at]) : std::nullopt;
    }
    for (std::size_t i = 0; i < categories().size(); ++i) {
        const auto keys = keysOf(i);
        // With categories of 2 and 3 keys, row 3 is past the first block (at 3 > 2), becomes at 0
        // and is the second header, so it returns nullopt. Row 4 becomes at 1, which is keys[0] of
        // the second category.
        if (at <= keys.size())
            return at == 0 ? std::nullopt : std::optional<std::string>(keys[at - 1]);
        at -= keys.size() + 1;
    }
    return std::nullopt;
}

std::optional<std::size_t> OptionsTableDataSource::headerCategory(int row) const
{
    if (m_Category > 0 || row < 0)
        return std::nullopt;
    auto at = static_cast<std::size_t>(row);
    for (std::size_t i = 0; i < categories().size(); ++i) {
        const std::size_t n = keysOf(i).size();
        // An offset of 0 within a block is that category's header; an offset of 1 to n is one of
        // its keys, so it is not a header.
        if (at == 0)
            return i;
        if (at <= n)
            return std::nullopt;
        at -= n + 1;
    }
    return std::nullopt;
}

std::optional<OptionsTableDataSource::Name> OptionsTableDataSource::parameterForRow(int row) const
{
    // Key rows give their localized key as the name, flagged false; header rows give the
    // category's localized name, flagged true.
    if (const auto key = idForRow(row))
        return Name{m_Bundle.LocalizedString(*key), false};
    const auto index = headerCategory(row);
    if (!index)
        return std::nullopt;
    const Dictionary* category = categories()[*index].AsDictionary();
    const Value* name = category ? category->Find("name") : nullptr;
    return Name{m_Bundle.LocalizedString(name && name->AsString() ? *name->AsString() : std::string()), true};
}

const Value* OptionsTableDataSource::valueForRow(int row) const
{
    const auto key = idForRow(row);
    return key ? m_Options.Find(*key) : nullptr;
}

std::string OptionsTableDataSource::descriptionForRow(int row) const
{
    const auto key = idForRow(row);
    const Dictionary* def = key ? definition(*key) : nullptr;
    const Value* description = def ? def->Find("description") : nullptr;
    return description && description->AsString() ? m_Bundle.LocalizedString(*description->AsString())
                                                  : std::string();
}

app::OptionModel::Entry OptionsTableDataSource::setObjectValue(Value value, const std::string& column, int row)
{
    const auto key = idForRow(row);
    // Only the value column can be edited; any other column, or a header row, gives UnknownKey.
    if (column != kValueColumn || !key)
        return Entry::UnknownKey;
    return setOptionValue(*key, std::move(value));
}

CellKind OptionsTableDataSource::cellKindForKey(const std::string& key) const
{
    const Dictionary* def = definition(key);
    const Value* type = def ? def->Find("type") : nullptr;
    const auto n = type ? type->NumberValue() : std::nullopt;
    // The "type" must be a whole number from 0 to 5; 2.5, -1 or 7 all fall back to Ordinary.
    if (!n || *n < 0 || *n > 5 || *n != static_cast<int>(*n))
        return CellKind::Ordinary;
    return static_cast<CellKind>(static_cast<int>(*n));
}

CellKind OptionsTableDataSource::dataCellForRow(int row) const
{
    const auto key = idForRow(row);
    return key ? cellKindForKey(*key) : CellKind::Ordinary;
}

void OptionsTableDataSource::setEnabled(bool enabled, const std::string& column)
{
    if (column == kValueColumn)
        setAllEnabled(enabled);
}

void OptionsTableDataSource::updateColumn(const std::string& column, const std::string& key)
{
    if (column == kValueColumn)
        updateDependencesForKey(key);
}

void OptionsTableDataSource::updateAllDependences(const std::string& column)
{
    if (column == kValueColumn)
        applyAllDependences();
}

std::optional<OptionsTableDataSource::FileOptions> OptionsTableDataSource::readOptionsFromFile(
    const std::filesystem::path& path, std::string* error) const
{
    // A file that cannot be read gives nullopt, with the reason left in `error` by
    // readOptionsFile.
    auto options = readOptionsFile(path, error);
    if (!options)
        return std::nullopt;
    FileOptions file;
    // Values that cannot be used go to the warnings first. The completeness check then marks the
    // file incomplete when a key other than the two colours is missing.
    validateOptions(*options, file.warnings);
    file.complete = checkOptions(*options);
    file.options = std::move(*options);
    return file;
}

} // namespace converter
