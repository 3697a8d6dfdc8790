/*
 * The Convert panel's options on top of the shared OptionModel: the category shown, the categories
 * expanded, and patches, which are named dictionaries of option values read once from the bundle's
 * patch.plist. initOptions loads lists and stored options through the base, then reads the
 * category and the patches. Whenever the options change, updatePatches recomputes which patches
 * are on, and corruptedItemAction switches one of them.
 */
#include "app/options/ConvertOptionModel.h"

#include <cmath>

namespace app {

using platform::plist::Array;
using platform::plist::Dictionary;
using platform::plist::Value;

ConvertOptionModel::ConvertOptionModel(const platform::Bundle& bundle, platform::UserDefaults& defaults)
    : OptionModel(bundle, defaults, ConvertOptionKeys(), "ConvertOptions")
{
}

void ConvertOptionModel::initOptions()
{
    loadLists();
    loadStoredOptions();
    const auto category = m_Defaults.Get("CurrentCategory");
    // A missing or non-numeric value gives 0; the cast drops any fraction, so 2.7 becomes 2.
    m_Category = category && category->NumberValue() ? static_cast<int>(*category->NumberValue()) : 0;
    if (m_Category < 0 || m_Category > static_cast<int>(categories().size()))
        m_Category = 0;
    // The patch list is a file of the program's own, read at the first reset only.
    if (!m_PatchesRead) {
        m_PatchesRead = true;
        if (const auto path = m_Bundle.PathForResource("patch", "plist"))
            if (auto list = platform::plist::ReadFile(*path); list && list->AsArray())
                m_Patches = std::move(*list->AsArray());
    }
    // Every patch starts as on; updatePatches then turns off those whose values no longer match.
    m_PatchStates.assign(m_Patches.size(), true);
    updatePatches();
}

bool ConvertOptionModel::saveOptions(std::string* error)
{
    m_Defaults.Set("CurrentCategory", Value(m_Category));
    // Answers what storeOptions answers, with its reason in error.
    return storeOptions(error);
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
        // With 5 categories, a stored [0, 2.5, -1, 7] gives [0]: 2.5 is not whole, -1 is negative
        // and 7 is past the end.
        if (n && *n >= 0 && *n < static_cast<double>(categories().size()) && *n == std::floor(*n))
            indexes.push_back(static_cast<int>(*n));
    }
    return indexes;
}

void ConvertOptionModel::setExpandedCategories(const std::vector<int>& indexes)
{
    m_Defaults.Set("ExpandedCategories", Value(Array(indexes.begin(), indexes.end())));
}

void ConvertOptionModel::updatePatches()
{
    for (std::size_t i = 0; i < m_Patches.size(); ++i) {
        // A patch is on when every key in its params matches the current option under
        // SameOptionValue. A patch with no params dictionary stays on.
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
            // The state is read before any change. Switching a patch off removes its keys, so
            // checkOptions refills them with defaults; switching it on sets every value.
            if (m_PatchStates[index])
                m_Options.Remove(key);
            else
                m_Options.Set(key, value);
        }
        checkOptions(m_Options);
    }
    // States and dependences are recomputed even when the patch had no params.
    updatePatches();
    updateAllDependences();
}

} // namespace app
