// The converter's options table: its rows, cells, defaults, dependences and option files.
#include "converter/datasources/OptionsTableDataSource.h"

#include "converter/tests/ConverterTestSupport.h"

#include "flaer/options/Tuning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

using converter::CellKind;
using converter::OptionsTableDataSource;
using platform::plist::Array;
using platform::plist::Data;
using platform::plist::Dictionary;
using platform::plist::Value;

namespace {

Dictionary Definition(int type, std::vector<std::string> dependences = {}, std::optional<Value> condition = {})
{
    Dictionary d;
    d.Set("type", Value(type));
    d.Set("description", Value("descOf"));
    // The dependences key is set only when some are given, so an option without dependents has no
    // such entry at all.
    if (!dependences.empty()) {
        Array a;
        for (auto& k : dependences)
            a.push_back(Value(k));
        d.Set("dependences", Value(a));
    }
    // The condition is stored as given; the chain built in SmallLists passes true, and the tests
    // below show a dependent turning on once its option is set to true.
    if (condition)
        d.Set("dependCondition", *condition);
    return d;
}

// The keys keep their order in params, and the table's rows follow that order under each
// category's header row.
Dictionary Category(const std::string& name, std::vector<std::string> keys)
{
    Array params;
    for (auto& k : keys)
        params.push_back(Value(k));
    Dictionary c;
    c.Set("name", Value(name));
    c.Set("params", Value(params));
    return c;
}

// A resource folder with two categories of 3 and 2 keys and a chain of dependences:
// showRulers switches snapToGrid, which switches gridSnapAccuracy.
std::filesystem::path SmallLists(const std::filesystem::path& root)
{
    // The folder is made first, because the plist and strings writes below expect it to exist
    // already.
    const auto folder = root / "Resources";
    std::filesystem::create_directories(folder);
    Dictionary params;
    params.Set("showRulers", Value(Definition(0, {"snapToGrid"}, Value(true))));
    params.Set("snapToGrid", Value(Definition(0, {"gridSnapAccuracy"}, Value(true))));
    params.Set("gridSnapAccuracy", Value(Definition(1)));
    params.Set("clipLayerName", Value(Definition(3)));
    params.Set("palletePath", Value(Definition(4)));
    EXPECT_TRUE(platform::plist::WriteFile(folder / "Parameters.plist", Value(params)));
    // Two categories of 3 and 2 keys give 7 rows in the full table: one header row for each
    // category, followed by its keys.
    const Array categories = {Value(Category("catFirst", {"showRulers", "snapToGrid", "gridSnapAccuracy"})),
                              Value(Category("catSecond", {"clipLayerName", "palletePath"}))};
    EXPECT_TRUE(platform::plist::WriteFile(folder / "Categories.plist", Value(categories)));
    // Only catFirst, showRulers and the shared description key get a translation, so catSecond and
    // the other keys keep their raw names as their text.
    std::ofstream(folder / "Localizable.strings") << "\"catFirst\" = \"First\";\n\"showRulers\" = \"Rulers\";\n"
                                                     "\"descOf\" = \"What it does\";\n";
    return folder;
}

struct SmallTable : TavroServices {
    // The base is built before the member, so bundle and defaults already exist when the table
    // takes them; initOptions runs before any test reads a value.
    SmallTable() : TavroServices(SmallLists), table(bundle, defaults) { table.initOptions(); }
    OptionsTableDataSource table;
};

} // namespace

TEST(OptionsTable, RowsOfAllCategoriesAndOfOne)
{
    SmallTable s;
    OptionsTableDataSource& t = s.table;
    ASSERT_EQ(t.numberOfRows(), 7);
    // Rows 0 and 4 are the headers of the two categories and have no key.
    const std::vector<std::optional<std::string>> all = {std::nullopt,   "showRulers",    "snapToGrid",
                                                         "gridSnapAccuracy", std::nullopt, "clipLayerName",
                                                         "palletePath"};
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(t.idForRow(row), all[static_cast<std::size_t>(row)]) << row;
        // Only option rows can be selected; headers cannot.
        EXPECT_EQ(t.shouldSelectRow(row), all[static_cast<std::size_t>(row)].has_value()) << row;
    }
    // Rows past either end give no key rather than failing.
    EXPECT_EQ(t.idForRow(7), std::nullopt);
    EXPECT_EQ(t.idForRow(-1), std::nullopt);
    // Headers show their category's name and no value; option rows their own.
    EXPECT_EQ(t.parameterForRow(0)->text, "First");
    EXPECT_TRUE(t.parameterForRow(0)->header);
    // This header shows catSecond's raw name because the strings file has no entry for it.
    EXPECT_EQ(t.parameterForRow(4)->text, "catSecond");
    EXPECT_EQ(t.valueForRow(0), nullptr);
    EXPECT_EQ(t.parameterForRow(1)->text, "Rulers");
    EXPECT_FALSE(t.parameterForRow(1)->header);
    EXPECT_EQ(*t.valueForRow(1), Value(false));
    EXPECT_EQ(t.descriptionForRow(1), "What it does");
    EXPECT_EQ(t.dataCellForRow(0), CellKind::Ordinary);
    // A header row and an out-of-range row both get the ordinary cell; only the path option's row,
    // row 6, gets the path cell.
    EXPECT_EQ(t.dataCellForRow(-1), CellKind::Ordinary);
    EXPECT_EQ(t.dataCellForRow(6), CellKind::Path);

    // Category 2 is catSecond, so counting starts at 1 here; the filtered table holds only that
    // category's two keys and no header row.
    t.setCurrentCategory(2);
    EXPECT_EQ(t.numberOfRows(), 2);
    EXPECT_EQ(t.idForRow(0), "clipLayerName");
    EXPECT_EQ(t.idForRow(2), std::nullopt);
    // A category number with no list behind it gives an empty table, not an error.
    t.setCurrentCategory(3);
    EXPECT_EQ(t.numberOfRows(), 0);
}

TEST(OptionsTable, EnteredValuesAndTheirChecks)
{
    SmallTable s;
    OptionsTableDataSource& t = s.table;
    using Entry = OptionsTableDataSource::Entry;
    // Only the value column of an option row takes a value.
    EXPECT_EQ(t.setObjectValue(Value(true), converter::kParameterColumn, 1), Entry::UnknownKey);
    // Row 0 is a header, so even the value column refuses the value there, and showRulers keeps
    // its false.
    EXPECT_EQ(t.setObjectValue(Value(true), converter::kValueColumn, 0), Entry::UnknownKey);
    EXPECT_EQ(*t.options().Find("showRulers"), Value(false));
    // Texts and paths go into the record as 8-bit text: both are checked.
    EXPECT_EQ(t.setObjectValue(Value("Masque \xC3\xA9"), converter::kValueColumn, 5), Entry::NotAscii);
    EXPECT_EQ(t.setObjectValue(Value("/tmp/pal\xC3\xA9tte.png"), converter::kValueColumn, 6), Entry::NotAscii);
    // A refused entry leaves the earlier value in place.
    EXPECT_EQ(*t.options().Find("clipLayerName"), Value("Mask layer"));
    EXPECT_EQ(t.setObjectValue(Value("Masks"), converter::kValueColumn, 5), Entry::Stored);
    EXPECT_EQ(*t.options().Find("clipLayerName"), Value("Masks"));
}

TEST(OptionsTable, DependencesSwitchCellsDownTheChain)
{
    SmallTable s;
    OptionsTableDataSource& t = s.table;
    // Both switches off: both dependents are off.
    EXPECT_FALSE(t.isCellEnabled("snapToGrid"));
    EXPECT_FALSE(t.isCellEnabled("gridSnapAccuracy"));
    // Row 1 is showRulers, which switches on only its direct dependent; gridSnapAccuracy still
    // waits for snapToGrid.
    t.setObjectValue(Value(true), converter::kValueColumn, 1);
    EXPECT_TRUE(t.isCellEnabled("snapToGrid"));
    EXPECT_FALSE(t.isCellEnabled("gridSnapAccuracy"));
    // Row 2 is snapToGrid.
    t.setObjectValue(Value(true), converter::kValueColumn, 2);
    EXPECT_TRUE(t.isCellEnabled("gridSnapAccuracy"));
    // A switched-off option leaves the cells of its own dependents as they were.
    t.setObjectValue(Value(false), converter::kValueColumn, 1);
    EXPECT_FALSE(t.isCellEnabled("snapToGrid"));
    // gridSnapAccuracy stays on because snapToGrid still holds true, even though its own cell is
    // now off.
    EXPECT_TRUE(t.isCellEnabled("gridSnapAccuracy"));

    // During a run every cell is off; afterwards the dependences apply again.
    t.setEnabled(false, converter::kValueColumn);
    for (const char* key : {"showRulers", "clipLayerName", "gridSnapAccuracy"})
        EXPECT_FALSE(t.isCellEnabled(key)) << key;
    t.setEnabled(true, converter::kValueColumn);
    // setEnabled(true) alone does not bring back the dependences; updateAllDependences reapplies
    // them, and snapToGrid goes off again because showRulers is false.
    t.updateAllDependences(converter::kValueColumn);
    EXPECT_TRUE(t.isCellEnabled("showRulers"));
    EXPECT_FALSE(t.isCellEnabled("snapToGrid"));
    EXPECT_TRUE(t.isCellEnabled("clipLayerName"));
}

TEST(OptionsTable, ShippedListsCoverEveryOption)
{
    // The default services load the shipped resource lists instead of the small ones.
    TavroServices s;
    OptionsTableDataSource t(s.bundle, s.defaults);
    t.initOptions();
    // A multiset counts a key listed in two categories twice, so the count below catches
    // duplicates.
    std::multiset<std::string> shown;
    for (const std::string& key : t.categoryKeys())
        shown.insert(key);
    ASSERT_EQ(converter::TavroOptionKeys().size(), 60u);
    for (const app::OptionKey& k : converter::TavroOptionKeys()) {
        EXPECT_EQ(shown.count(k.key), 1u) << k.key;
        EXPECT_NE(t.definition(k.key), nullptr) << k.key;
        // Every name, description and pop-up item has its text.
        EXPECT_TRUE(s.bundle.Strings().Contains(k.key)) << k.key;
        const Value* description = t.definition(k.key) ? t.definition(k.key)->Find("description") : nullptr;
        ASSERT_TRUE(description && description->AsString()) << k.key;
        EXPECT_TRUE(s.bundle.Strings().Contains(*description->AsString())) << k.key;
        if (const Value* values = t.definition(k.key)->Find("values")) {
            for (const Value& item : *values->AsArray())
                EXPECT_TRUE(s.bundle.Strings().Contains(*item.AsString())) << *item.AsString();
        }
    }
    // Sixty keys, each shown once, means the categories list nothing beyond the option keys.
    EXPECT_EQ(shown.size(), converter::TavroOptionKeys().size());
    // openFLA is one of quenby's options, not one of the converter's.
    EXPECT_FALSE(t.findKey("openFLA"));
    EXPECT_EQ(t.cellKindForKey(converter::kGridColorKey), CellKind::ColorWell);
    EXPECT_EQ(t.cellKindForKey("palletePath"), CellKind::Path);
    // This program saves up to authoring version 8: no fifth document version.
    EXPECT_EQ(t.definition("fileType")->Find("values")->AsArray()->size(), 4u);
    // The grid colour follows the grid.
    EXPECT_FALSE(t.isCellEnabled(converter::kGridColorKey));
    t.setOptionValue("showGrid", Value(true));
    EXPECT_TRUE(t.isCellEnabled(converter::kGridColorKey));
}

TEST(OptionsTable, DefaultsAreFilledAndStored)
{
    TavroServices s;
    {
        // The table lives only inside this block; a second UserDefaults then reads the same file,
        // so the stored value has to come from the file.
        OptionsTableDataSource t(s.bundle, s.defaults);
        Dictionary empty;
        // An empty dictionary is missing everything, so checkOptions answers false, yet it still
        // fills in all 60 defaults.
        EXPECT_FALSE(t.checkOptions(empty));
        EXPECT_EQ(empty.Size(), 60u);
        EXPECT_EQ(*empty.Find(converter::kGuidesColorKey), Value(Data{{0, 0, 0, 0xFF}}));
        // Only the colours missing: no key counts as missing.
        Dictionary onlyColours = empty;
        onlyColours.Remove(converter::kGuidesColorKey);
        onlyColours.Remove(converter::kGridColorKey);
        // With the two colours removed, checkOptions still answers true; removing tabSize makes it
        // false.
        EXPECT_TRUE(t.checkOptions(onlyColours));
        onlyColours.Remove("tabSize");
        EXPECT_FALSE(t.checkOptions(onlyColours));

        // Options have to be read before setOptionValue or saveOptionsToDefaults is used on them.
        t.initOptions();
        t.setOptionValue("tabSize", Value(8));
        t.saveOptionsToDefaults();
    }
    platform::UserDefaults again(s.dir / "defaults.plist");
    OptionsTableDataSource t(s.bundle, again);
    t.initOptions();
    EXPECT_EQ(*t.options().Find("tabSize"), Value(8));
    // The whole set is stored as one dictionary under a single key, in addition to each option
    // being registered on its own.
    const auto stored = again.Get(converter::kOptionsDefaultsKey);
    ASSERT_TRUE(stored && stored->AsDictionary());
    EXPECT_EQ(stored->AsDictionary()->Size(), 60u);
    // Registered, each option answers from the defaults.
    EXPECT_EQ(*again.Get("layerNameForScript"), Value("Script layer"));

    t.resetOptions();
    Dictionary defaults;
    // A dictionary filled only with defaults by checkOptions is what resetOptions has to give
    // back.
    t.checkOptions(defaults);
    EXPECT_EQ(t.options(), defaults);
}

TEST(OptionsTable, TheRecordGetsNoColourAndNothingBeforeTheOptionsAreRead)
{
    TavroServices s;
    OptionsTableDataSource t(s.bundle, s.defaults);
    Tavro::Tuning tuning;
    std::vector<std::string> warnings;
    // Before initOptions the record is not filled, and the call answers false.
    EXPECT_FALSE(t.configureTuning(&tuning, warnings));
    t.initOptions();
    t.setOptionValue("tabSize", Value(3));
    t.setOptionValue("destSwfVersion", Value(6));
    t.setOptionValue(converter::kGridColorKey, Value(Data{{0xFF, 0, 0, 0xFF}}));
    ASSERT_TRUE(t.configureTuning(&tuning, warnings));
    EXPECT_EQ(tuning.script.scriptTuning.look.tabSize, 3);
    // The option was set to 6, yet the record carries 8.
    EXPECT_EQ(tuning.fla.destSwfVersion, 8);
    // The record has no place for a colour of the grid or the guides: the document
    // settings keep their own.
    const Tavro::CFlaTuning plain;
    EXPECT_EQ(tuning.fla.secondColor, plain.secondColor);
    EXPECT_EQ(tuning.fla.thirdColor, plain.thirdColor);
    // The colour set above is dropped without a warning.
    EXPECT_TRUE(warnings.empty());
}
