#pragma once

#include "appbase/shared/OptionTable.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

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

// The conversion options of a program without their window: the option definitions
// and categories read from the resource folder ("Parameters", "Categories"), the
// option dictionary with its defaults, the dependences that switch options off, option
// files, the copy kept in the user defaults, and the copy into the conversion options
// record. Each program gives its own key table and user-defaults key.
class OptionModel {
public:
    // Palettes larger than this are refused.
    static constexpr std::uintmax_t kMaxPaletteBytes = 4u << 20;

    OptionModel(const platform::Bundle& bundle, platform::UserDefaults& defaults, const std::vector<OptionKey>& keys,
                std::string defaultsKey);
    virtual ~OptionModel() = default;
    OptionModel(const OptionModel&) = delete;
    OptionModel& operator=(const OptionModel&) = delete;

    // Reads the definitions and categories from the resource folder, once: they are the
    // program's own files, and the options are reset (and the lists asked for) again later.
    void loadLists();
    // Replaces the options by the stored ones, checked and completed.
    void loadStoredOptions();
    // Stores the options under the program's key and writes the user defaults; false
    // (and why) when they could not be written.
    bool storeOptions(std::string* error = nullptr);

    // Gives every missing key its default; true when none was missing. The missing
    // keys are added to `missing` when it is given.
    bool checkOptions(platform::plist::Dictionary& options, std::vector<std::string>* missing = nullptr) const;
    // Puts values of the wrong kind, and texts the settings file cannot hold, back to
    // their defaults (leaving such texts out of the options no key names) and brings
    // numbers into the range their definitions allow, saying what it changed in
    // `warnings`.
    void validateOptions(platform::plist::Dictionary& options, std::vector<std::string>& warnings) const;
    // Copies `options` into the record, key by key in the table's order; false when
    // there are none. Why a palette could not be used goes to `warnings`.
    static bool configureTuning(const platform::plist::Dictionary* options, const std::vector<OptionKey>& keys,
                                Tavro::Tuning& tuning, std::vector<std::string>& warnings);
    bool configureTuning(Tavro::Tuning* tuning, std::vector<std::string>& warnings) const;

    // Dependences: options switched off by the value of another.
    void updateDependencesForKey(const std::string& key);
    // Every option on, then every dependence applied in category order.
    void updateAllDependences();
    bool isDisabled(const std::string& key) const { return m_Disabled.count(key) != 0; }
    // Every option of every category on or off at once.
    void setAllEnabled(bool enabled);

    enum class Entry { Stored, NotAscii, NotStorable, UnknownKey };
    // A value entered for an option (the value column, the console's --set).
    Entry setOptionValue(const std::string& key, platform::plist::Value value);
    // Why the settings file cannot hold a value (a text with a control character);
    // nothing when it can.
    static std::optional<std::string> unstorableReason(const platform::plist::Value& value);
    // Reads `text` as a value of the option's kind; nothing when it is not one.
    std::optional<platform::plist::Value> parseOptionValue(const std::string& key, const std::string& text) const;
    const OptionKey* findKey(const std::string& key) const;

    // Option files (".tvo").
    bool saveOptionsFile(const std::filesystem::path& path, std::string* error = nullptr) const;
    // Replaces the options with the file's, completed and checked; false (options
    // unchanged) when the file is not an option dictionary.
    bool loadOptionsFile(const std::filesystem::path& path, std::vector<std::string>& warnings,
                         std::string* error = nullptr);
    // The option dictionary of a file, as it stands; nothing (and why) when the file does
    // not hold one.
    static std::optional<platform::plist::Dictionary> readOptionsFile(const std::filesystem::path& path,
                                                                       std::string* error = nullptr);
    // Every value back to its default.
    void defaultOptions();
    // Replaces the options (a copy, completed and checked).
    void setOptions(platform::plist::Dictionary options, std::vector<std::string>& warnings);

    const platform::plist::Dictionary& options() const { return m_Options; }
    const platform::plist::Dictionary& parameters() const { return m_Parameters; }
    const platform::plist::Array& categories() const { return m_Categories; }
    const std::vector<OptionKey>& keys() const { return m_Keys; }
    // The definition of an option, when the resource folder has one.
    const platform::plist::Dictionary* definition(const std::string& key) const;
    // The option keys of every category, categories in order.
    std::vector<std::string> categoryKeys() const;
    std::string paletteDefault() const;

protected:
    // After a value or the whole dictionary changed.
    virtual void optionsChanged() {}
    // Whether a text entered for an option of this definition type must be ASCII.
    virtual bool checksText(int type) const { return type == 3; }
    // Applies every dependence in category order, leaving the other options as they are.
    void applyAllDependences();

    const platform::Bundle& m_Bundle;
    platform::UserDefaults& m_Defaults;
    platform::plist::Dictionary m_Options;

private:
    static constexpr int kMaxDependenceDepth = 32;
    void updateDependences(const std::string& key, int depth);

    const std::vector<OptionKey>& m_Keys;
    std::string m_DefaultsKey;
    platform::plist::Array m_Categories;
    platform::plist::Dictionary m_Parameters;
    bool m_ListsLoaded = false;
    std::set<std::string> m_Disabled;
};

} // namespace app
