#pragma once

#include "appbase/shared/OptionModel.h"

#include <optional>
#include <string>
#include <vector>

namespace converter {

// The converter's option keys: the conversion options of the main program without
// "openFLA" (here a global setting of the program), and the colours of the guides and
// the grid, which are kept but never given to the conversion.
const std::vector<app::OptionKey>& TavroOptionKeys();
inline constexpr const char* kGuidesColorKey = "guidesColor";
inline constexpr const char* kGridColorKey = "gridColor";

// Where the option dictionary is kept in the user defaults.
inline constexpr const char* kOptionsDefaultsKey = "TAVRO Convert Parameters";

// The two columns of the options table.
inline constexpr const char* kParameterColumn = "Parameter";
inline constexpr const char* kValueColumn = "Value";

// How an option's value is edited, by the "type" of its definition.
enum class CellKind { CheckBox = 0, PopUp = 1, Slider = 2, TextField = 3, Path = 4, ColorWell = 5, Ordinary };

// The options table without its window: the options of the shared option model shown
// as rows under a category choice (0: every category, each under a header row; k:
// category k - 1 alone), the value column's cells switched on and off by the
// dependences, and the option dictionary stored as "TAVRO Convert Parameters".
class OptionsTableDataSource : public app::OptionModel {
public:
    OptionsTableDataSource(const platform::Bundle& bundle, platform::UserDefaults& defaults);

    // (Re)reads "Parameters" and "Categories".
    void initParameters() { loadLists(); }
    // The stored options (or none), completed with the defaults and registered as
    // registration defaults.
    void initOptions();
    // Gives every missing key its default; true when no key other than the two colours
    // was missing.
    bool checkOptions(platform::plist::Dictionary& options) const;
    bool saveOptionsToDefaults(std::string* error = nullptr) { return storeOptions(error); }
    // Every value back to its default.
    void resetOptions() { defaultOptions(); }
    // False before initOptions has run: there is no option dictionary yet.
    bool configureTuning(Tavro::Tuning* tuning, std::vector<std::string>& warnings) const;
    // A copy of the option dictionary for a run; nothing before initOptions has run.
    std::optional<platform::plist::Dictionary> optionsForRun() const
    {
        return m_Loaded ? std::optional<platform::plist::Dictionary>(m_Options) : std::nullopt;
    }

    void setCurrentCategory(int category) { m_Category = category; }
    int currentCategory() const { return m_Category; }
    int numberOfRows() const;
    // The option of a row; nothing for a header row or a row past the end.
    std::optional<std::string> idForRow(int row) const;
    // Only option rows can be selected.
    bool shouldSelectRow(int row) const { return idForRow(row).has_value(); }

    // What the "Parameter" column shows: the translated name of the row's option, or
    // of its category on a header row.
    struct Name {
        std::string text;
        bool header = false;
    };
    std::optional<Name> parameterForRow(int row) const;
    // What any other column shows: the row's value (none for a header row).
    const platform::plist::Value* valueForRow(int row) const;
    // The translated description of the row's option.
    std::string descriptionForRow(int row) const;

    // A value entered in a column: only the value column of an option row stores it.
    // A text the record cannot carry is refused (NotAscii), and nothing is stored.
    Entry setObjectValue(platform::plist::Value value, const std::string& column, int row);

    CellKind cellKindForKey(const std::string& key) const;
    // The cell of a row; a header row and row -1 get the column's ordinary cell.
    CellKind dataCellForRow(int row) const;
    // Every cell of the value column on or off (while a conversion runs).
    void setEnabled(bool enabled, const std::string& column);
    bool isCellEnabled(const std::string& key) const { return !isDisabled(key); }
    // The dependences of one option, or of every option in category order; the cells
    // no dependence reaches keep their state.
    void updateColumn(const std::string& column, const std::string& key);
    void updateAllDependences(const std::string& column);

    // Option files: what a file holds, completed with the defaults, and whether keys
    // were missing; nothing (and why) when it holds no options.
    struct FileOptions {
        platform::plist::Dictionary options;
        bool complete = true;
        std::vector<std::string> warnings;
    };
    std::optional<FileOptions> readOptionsFromFile(const std::filesystem::path& path, std::string* error) const;
    bool saveOptionsToFile(const std::filesystem::path& path, std::string* error = nullptr) const
    {
        return saveOptionsFile(path, error);
    }

protected:
    // Texts and paths go into the record as 8-bit text: both are checked.
    bool checksText(int type) const override { return type == 3 || type == 4; }

private:
    // The keys of category `index`, or nothing past the last one.
    std::vector<std::string> keysOf(std::size_t index) const;
    // The category a header row stands for (with category 0 shown).
    std::optional<std::size_t> headerCategory(int row) const;

    int m_Category = 0;
    bool m_Loaded = false;
};

} // namespace converter
