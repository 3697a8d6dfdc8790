#pragma once

#include "foundation/Bundle.h"
#include "foundation/PropertyList.h"
#include "foundation/UserDefaults.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Tavro {
class Tuning;
}

namespace app {

// Two option values are equal when both are numbers of the same value (a boolean
// counting as 1 or 0) or both are the same text.
bool SameOptionValue(const platform::plist::Value* a, const platform::plist::Value* b);

// The Convert panel's options without their window: the option definitions,
// categories and patches read from the resource folder, the option dictionary with
// its defaults, the dependences that switch options off, option files, the stored
// copy in the user defaults, and the copy into the conversion options record.
class ConvertOptionModel {
public:
    // Option files and palettes larger than these are refused.
    static constexpr std::uintmax_t kMaxPaletteBytes = 4u << 20;

    ConvertOptionModel(const platform::Bundle& bundle, platform::UserDefaults& defaults);

    // Reads the lists and the stored options ("ConvertOptions", "CurrentCategory").
    void initOptions();
    // Stores them and writes the user defaults.
    void saveOptions();

    // Gives every missing key its default; true when none was missing.
    bool checkOptions(platform::plist::Dictionary& options) const;
    // Puts values of the wrong kind back to their defaults and brings numbers into the
    // range their definitions allow, saying what it changed in `warnings`.
    void validateOptions(platform::plist::Dictionary& options, std::vector<std::string>& warnings) const;
    // Copies `options` into the record; false when there are none. Why a palette could
    // not be used goes to `warnings`.
    static bool configureTuning(const platform::plist::Dictionary* options, Tavro::Tuning& tuning,
                                std::vector<std::string>& warnings);
    bool configureTuning(Tavro::Tuning* tuning, std::vector<std::string>& warnings) const;

    // Dependences: options switched off by the value of another.
    void updateDependencesForKey(const std::string& key);
    void updateAllDependences();
    bool isDisabled(const std::string& key) const { return m_Disabled.count(key) != 0; }

    // Patches: named sets of values switched on and off as a whole.
    void updatePatches();
    // Switches patch `index` on (its values set) or off (its keys back to defaults).
    void corruptedItemAction(std::size_t index);
    std::size_t patchCount() const { return m_Patches.size(); }
    std::string patchName(std::size_t index) const;
    bool patchIsOn(std::size_t index) const { return index < m_PatchStates.size() && m_PatchStates[index]; }

    enum class Entry { Stored, NotAscii, UnknownKey };
    // A value entered for an option (the outline's value column, the console's --set).
    Entry setOptionValue(const std::string& key, platform::plist::Value value);
    // Reads `text` as a value of the option's kind; nothing when it is not one.
    static std::optional<platform::plist::Value> ParseOptionValue(const std::string& key, const std::string& text);

    // Option files (".tvo").
    bool saveOptionsFile(const std::filesystem::path& path, std::string* error = nullptr) const;
    // Replaces the options with the file's, completed and checked; false (options
    // unchanged) when the file is not an option dictionary.
    bool loadOptionsFile(const std::filesystem::path& path, std::vector<std::string>& warnings,
                         std::string* error = nullptr);
    // Every value back to its default.
    void defaultOptions();
    // Replaces the options (a copy, completed and checked).
    void setOptions(platform::plist::Dictionary options, std::vector<std::string>& warnings);

    const platform::plist::Dictionary& options() const { return m_Options; }
    const platform::plist::Dictionary& parameters() const { return m_Parameters; }
    const platform::plist::Array& categories() const { return m_Categories; }
    int category() const { return m_Category; }
    void setCategory(int category) { m_Category = category; }

    // The categories expanded while all are shown ("ExpandedCategories"): the stored
    // indexes that still name a category, in order; nothing when none are stored (every
    // category then opens).
    std::optional<std::vector<int>> expandedCategories() const;
    // Keeps the indexes for the next start (written with the other options).
    void setExpandedCategories(const std::vector<int>& indexes);
    // The definition of an option, when the bundle has one.
    const platform::plist::Dictionary* definition(const std::string& key) const;
    std::string paletteDefault() const;

private:
    static constexpr int kMaxDependenceDepth = 32;
    void updateDependences(const std::string& key, int depth);

    const platform::Bundle& m_Bundle;
    platform::UserDefaults& m_Defaults;
    int m_Category = 0;
    platform::plist::Array m_Categories;
    platform::plist::Dictionary m_Parameters;
    std::set<std::string> m_Disabled;
    platform::plist::Dictionary m_Options;
    platform::plist::Array m_Patches;
    std::vector<bool> m_PatchStates;
};

} // namespace app
