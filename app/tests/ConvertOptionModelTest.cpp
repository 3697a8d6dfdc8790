/*
 * Tests the conversion option model. `initOptions` fills the defaults from the resource tables,
 * and `saveOptions` stores them in user defaults. `configureTuning` turns an option dictionary
 * into a `Tavro::Tuning`, mapping, clamping and truncating as it goes, and loads the palette with
 * a warning when the palette cannot be used. `ChainResources` writes a small resource folder for
 * the dependence and patch tests. Option files are checked in both directions through Python's
 * plistlib, and texts with control characters are refused or dropped with warnings. `With` builds
 * a one-key dictionary and `Configured` runs the static `configureTuning` on it.
 */
#include "app/options/ConvertOptionModel.h"
#include "appbase/shared/OptionTable.h"
#include "flaer/options/Tuning.h"

#include "app/tests/AppTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace app;
using platform::plist::Array;
using platform::plist::Dictionary;
using platform::plist::Value;
using testing_support::RunCommand;
using testing_support::SystemPython;
using testing_support::TempDir;

namespace {

// Expects the configuration to succeed and throws the warnings away, so it suits only inputs that
// configure.
Tavro::Tuning Configured(const Dictionary& options)
{
    Tavro::Tuning t;
    std::vector<std::string> warnings;
    EXPECT_TRUE(ConvertOptionModel::configureTuning(&options, t, warnings));
    return t;
}

Dictionary With(const char* key, Value v)
{
    Dictionary d;
    d.Set(key, std::move(v));
    return d;
}

} // namespace

TEST(ConvertOptionModel, FirstStartFillsEveryDefaultNextStartFindsThemAll)
{
    TestServices s;
    {
        ConvertOptionModel model(s.bundle, s.defaults);
        model.initOptions();
        // Checking an empty dictionary fails and fills it with all 59 defaults.
        Dictionary empty;
        EXPECT_FALSE(model.checkOptions(empty));
        EXPECT_EQ(empty.Size(), 59u);
        EXPECT_EQ(model.options().Size(), 59u);
        EXPECT_EQ(model.categories().size(), 5u);
        EXPECT_EQ(model.parameters().Size(), 59u);
        EXPECT_EQ(*model.options().Find("allowedDeviation"), Value(16.0));
        EXPECT_EQ(*model.options().Find("lengthFactor"), Value(25.0));
        // The default palette is the shipped image.
        EXPECT_EQ(std::filesystem::path(*model.options().Find(kPalettePathKey)->AsString()).filename(), "pallete.png");
        model.saveOptions();
    }
    // The first model is gone. A new one over the same defaults, without `initOptions`, finds the
    // stored dictionary complete.
    ConvertOptionModel again(s.bundle, s.defaults);
    auto stored = *s.defaults.Get("ConvertOptions")->AsDictionary();
    EXPECT_TRUE(again.checkOptions(stored));
}

TEST(ConvertOptionModel, ConfigureTuningCopiesEveryKeyAsTheTableSays)
{
    TestServices s;
    ConvertOptionModel model(s.bundle, s.defaults);
    model.initOptions();
    Tavro::Tuning t;
    std::vector<std::string> warnings;
    ASSERT_TRUE(model.configureTuning(&t, warnings));
    EXPECT_TRUE(warnings.empty());
    // The shipped defaults, such as deviation 16 and length factor 25, come out as the engine's
    // own defaults.
    EXPECT_EQ(t.motion.allowedDeviation, Tavro::CMotionTuning::DEFAULT_DEVIATION);
    EXPECT_EQ(t.motion.lengthFactor, Tavro::CMotionTuning::DEFAULT_LENGTH_FACTOR);
    EXPECT_EQ(t.text.staticTextBoxExpansion, 20);
    EXPECT_EQ(t.clipLayer.clipLayerName, "Mask layer");
    EXPECT_EQ(t.script.initLayerNameForScript, "#initclip");
    EXPECT_TRUE(t.script.createFolderForScript);
    // The shipped palette is the document's default ramp: 15 rows of 21.
    EXPECT_EQ(t.fla.palette.m_Rows.size(), 15u);

    // Option code to SWF version. For example, code 3 gives 5 and code 6 gives 8, while code 7,
    // past the list, gives 1.
    const std::pair<int, int> versions[] = {{0, 0}, {1, 1}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 8}, {7, 1}};
    for (auto [code, version] : versions)
        EXPECT_EQ(Configured(With("destSwfVersion", Value(code))).fla.destSwfVersion, version) << code;
    // Deviation 100 is clamped to the engine's maximum, while 0 passes through unchanged.
    EXPECT_EQ(Configured(With("allowedDeviation", Value(100.0))).motion.allowedDeviation,
              Tavro::CMotionTuning::MAX_DEVIATION);
    EXPECT_EQ(Configured(With("allowedDeviation", Value(0.0))).motion.allowedDeviation, 0.0f);
    EXPECT_EQ(Configured(With("lengthFactor", Value(25.0))).motion.lengthFactor, 1.0f);
    // Out-of-range integers are brought into range (260 gives 4, 17 gives 1), and a real for an
    // integer option is truncated (2.7 gives 2).
    EXPECT_EQ(Configured(With("tabSize", Value(260))).script.scriptTuning.look.tabSize, 4);
    EXPECT_EQ(Configured(With("staticTextMode", Value(17))).text.staticTextMode, 1);
    EXPECT_EQ(Configured(With("argToRegBinding", Value(2.7))).script.scriptTuning.decoding.argToRegBinding, 2);
    // One switch drives both flags, in loops and in functions.
    const auto normalize = Configured(With("normalizeIf", Value(false))).script.scriptTuning.decoding;
    EXPECT_FALSE(normalize.normalizeIfInLoops);
    EXPECT_FALSE(normalize.normalizeIfInFunctions);
    // A letter outside ASCII comes out as a plain `u`.
    EXPECT_EQ(Configured(With("folderNameForFontInLib", Value("Schriftarten \xC3\xBC"))).font.folderNameForFontInLib,
              "Schriftarten u");
    Tavro::Tuning untouched;
    // With no dictionary the call fails.
    EXPECT_FALSE(ConvertOptionModel::configureTuning(nullptr, untouched, warnings));
}

TEST(ConvertOptionModel, APaletteThatCannotBeUsedLeavesThePaletteEmpty)
{
    // Four unusable palettes follow: a missing file, a file that is not a PNG, one over the size
    // limit and a folder. Each still configures, leaves the palette empty and gives exactly one
    // warning.
    TempDir dir;
    std::ofstream(dir / "not.png") << "not a png";
    std::ofstream big(dir / "big.png", std::ios::binary);
    // Seeking to limit + 1 and writing one byte makes the file limit + 2 bytes long, over the
    // limit, without filling it.
    big.seekp(ConvertOptionModel::kMaxPaletteBytes + 1);
    big.put(0);
    big.close();
    for (const std::string& path : {(dir / "missing.png").string(), (dir / "not.png").string(),
                                   (dir / "big.png").string(), dir.Path().string()}) {
        Tavro::Tuning t;
        std::vector<std::string> warnings;
        const Dictionary d = With(kPalettePathKey, Value(path));
        ASSERT_TRUE(ConvertOptionModel::configureTuning(&d, t, warnings));
        EXPECT_TRUE(t.fla.palette.m_Rows.empty()) << path;
        EXPECT_EQ(warnings.size(), 1u) << path;
    }
}

// A resource folder with the chain A -> B -> C of dependences and one patch.
struct ChainResources {
    // An option definition of `type` that switches `dependences` when it equals `condition`.
    static Value Def(int type, Array dependences = {}, std::optional<Value> condition = {})
    {
        // Keys are left out when no dependences or condition are given, so `Def(0)` holds only its
        // type.
        Dictionary d;
        d.Set("type", Value(type));
        if (!dependences.empty())
            d.Set("dependences", Value(std::move(dependences)));
        if (condition)
            d.Set("dependCondition", *condition);
        return Value(std::move(d));
    }

    ChainResources()
    {
        Dictionary params;
        // The chain: `shapeToLibrary` switches `textToLibrary` when it is true, and
        // `textToLibrary` switches `tryAnsi` when it equals 1.
        params.Set("shapeToLibrary", Def(0, {Value("textToLibrary")}, Value(true)));
        params.Set("textToLibrary", Def(0, {Value("tryAnsi")}, Value(1)));
        params.Set("tryAnsi", Def(0));
        // Two options that switch each other on: a circle.
        params.Set("showGrid", Def(0, {Value("snapToGrid")}, Value(true)));
        params.Set("snapToGrid", Def(0, {Value("showGrid")}, Value(false)));
        // `tabSize` gets a range of 1 to 16, `morphAlgorithm` three choices and `clipLayerName`
        // type 3. The plistlib test later clamps 300 to 16 and 9 to index 2.
        Dictionary t = *Def(2).AsDictionary();
        t.Set("min", Value(1));
        t.Set("max", Value(16));
        params.Set("tabSize", Value(t));
        Dictionary p = *Def(1).AsDictionary();
        p.Set("values", Value(Array{Value("x"), Value("y"), Value("z")}));
        params.Set("morphAlgorithm", Value(p));
        params.Set("clipLayerName", Def(3));
        // The three files go into `dir`, which the tests hand to `TestServices` as the resource
        // folder.
        platform::plist::WriteFile(dir / "Parameters.plist", Value(params));
        Dictionary category;
        category.Set("name", Value("all"));
        // The single category lists only the chain's three options.
        category.Set("params", Value(Array{Value("shapeToLibrary"), Value("textToLibrary"), Value("tryAnsi")}));
        platform::plist::WriteFile(dir / "Categories.plist", Value(Array{Value(category)}));
        // The patch sets `motionEnabled` off and `tabSize` to 8; it is on only while both values
        // match.
        Dictionary patchValues;
        patchValues.Set("motionEnabled", Value(false));
        patchValues.Set("tabSize", Value(8));
        Dictionary patch;
        patch.Set("name", Value("patchTest"));
        patch.Set("params", Value(patchValues));
        platform::plist::WriteFile(dir / "patch.plist", Value(Array{Value(patch)}));
    }
    TempDir dir;
};

// The categories left open while all are shown come back at the next start; indexes
// of categories the list no longer has are skipped.
TEST(ConvertOptionModel, ExpandedCategoriesAreKeptAndStaleIndexesSkipped)
{
    TestServices s;
    {
        ConvertOptionModel model(s.bundle, s.defaults);
        model.initOptions();
        EXPECT_FALSE(model.expandedCategories().has_value());
        model.setExpandedCategories({0, 3});
        model.saveOptions();
    }
    // A fresh `UserDefaults` over the same file reads what `saveOptions` stored.
    platform::UserDefaults reread(s.dir / "defaults.plist");
    ConvertOptionModel again(s.bundle, reread);
    again.initOptions();
    EXPECT_EQ(again.expandedCategories(), (std::vector<int>{0, 3}));
    // The key is read again on every call. Indexes past the five categories, negatives and
    // non-numbers are skipped, so 1, 99, -1, "two", 4 gives 1, 4.
    reread.Set("ExpandedCategories", Value(Array{Value(1), Value(99), Value(-1), Value("two"), Value(4)}));
    EXPECT_EQ(again.expandedCategories(), (std::vector<int>{1, 4}));
}

TEST(ConvertOptionModel, DependencesFollowTheirConditionsDownTheChain)
{
    ChainResources r;
    TestServices s(r.dir.Path());
    ConvertOptionModel model(s.bundle, s.defaults);
    model.initOptions();
    // A (shapeToLibrary) is off: B is disabled; B is off too, so C is disabled.
    EXPECT_TRUE(model.isDisabled("textToLibrary"));
    EXPECT_TRUE(model.isDisabled("tryAnsi"));
    model.setOptionValue("shapeToLibrary", Value(true));
    // B enabled, and C follows B's condition (0 is not 1).
    EXPECT_FALSE(model.isDisabled("textToLibrary"));
    EXPECT_TRUE(model.isDisabled("tryAnsi"));
    model.setOptionValue("textToLibrary", Value(1));
    EXPECT_FALSE(model.isDisabled("tryAnsi"));
    // A off again: B is disabled, C keeps the state it had.
    model.setOptionValue("shapeToLibrary", Value(false));
    EXPECT_TRUE(model.isDisabled("textToLibrary"));
    EXPECT_FALSE(model.isDisabled("tryAnsi"));
    // Options that switch each other on end their walk.
    EXPECT_EQ(model.setOptionValue("showGrid", Value(true)), ConvertOptionModel::Entry::Stored);
    EXPECT_FALSE(model.isDisabled("snapToGrid"));
    // A non-ASCII text is refused and the previous value stays.
    EXPECT_EQ(model.setOptionValue("clipLayerName", Value("Masque \xC3\xA9")), ConvertOptionModel::Entry::NotAscii);
    EXPECT_EQ(*model.options().Find("clipLayerName"), Value("Mask layer"));
}

TEST(ConvertOptionModel, APatchIsOnExactlyWhileEveryValueMatches)
{
    ChainResources r;
    TestServices s(r.dir.Path());
    ConvertOptionModel model(s.bundle, s.defaults);
    model.initOptions();
    ASSERT_EQ(model.patchCount(), 1u);
    EXPECT_FALSE(model.patchIsOn(0));
    // The first call turns the patch on by writing its values.
    model.corruptedItemAction(0);
    EXPECT_TRUE(model.patchIsOn(0));
    EXPECT_EQ(*model.options().Find("tabSize"), Value(8));
    // A real equal to the patch's integer still matches.
    model.setOptionValue("tabSize", Value(8.0)); // the same number as a real
    EXPECT_TRUE(model.patchIsOn(0));
    model.setOptionValue("tabSize", Value(4));
    EXPECT_FALSE(model.patchIsOn(0));
    // After `tabSize` 4 the patch is off. The first call turns it on again (`tabSize` 8) and the
    // second turns it off, restoring the defaults `motionEnabled` true and `tabSize` 4.
    model.corruptedItemAction(0);
    model.corruptedItemAction(0); // off again: the defaults come back
    EXPECT_EQ(*model.options().Find("motionEnabled"), Value(true));
    EXPECT_EQ(*model.options().Find("tabSize"), Value(4));
}

// Option files are property lists that Python's plistlib reads with the kinds kept
// apart; what plistlib writes loads back, and keys we do not know survive.
TEST(ConvertOptionModel, OptionFilesTravelBothWaysThroughPlistlib)
{
    // The test is skipped where no Python interpreter is available.
    if (!testing_support::RequireTool(SystemPython(), "python3"))
        return;
    ChainResources r;
    TestServices s(r.dir.Path());
    ConvertOptionModel model(s.bundle, s.defaults);
    model.initOptions();
    ASSERT_TRUE(model.saveOptionsFile(s.dir / "ours.tvo"));
    // The script checks the kinds plistlib sees, then writes a second file with clamp-worthy
    // values, a wrong kind, an unknown key and the folder as palette, and with `clipLayerName`
    // removed.
    const auto check = RunCommand(
        {SystemPython(), "-c",
         "import plistlib,sys\n"
         "d=plistlib.load(open(sys.argv[1],'rb'))\n"
         "assert len(d)==59, len(d)\n"
         "assert d['openFLA'] is True and type(d['tabSize']) is int and type(d['lengthFactor']) is float\n"
         "assert d['clipLayerName']=='Mask layer'\n"
         "d.update({'tabSize':300,'morphAlgorithm':9,'openFLA':'sure','useTabs':1,'extraKey':'kept',\n"
         "          'palletePath':sys.argv[3],'lengthFactor':-5.0,'showGrid':True})\n"
         "del d['clipLayerName']\n"
         "plistlib.dump(d,open(sys.argv[2],'wb'))\n",
         (s.dir / "ours.tvo").string(), (s.dir / "theirs.tvo").string(), s.dir.Path().string()});
    ASSERT_EQ(check.status, 0) << check.err;
    std::vector<std::string> warnings;
    // The load succeeds; each value it corrects shows up as a warning.
    ASSERT_TRUE(model.loadOptionsFile(s.dir / "theirs.tvo", warnings));
    const Dictionary& o = model.options();
    EXPECT_EQ(*o.Find("tabSize"), Value(16));                 // clamped to the slider
    EXPECT_EQ(*o.Find("morphAlgorithm"), Value(2));           // out of the pop-up: clamped
    EXPECT_EQ(*o.Find("openFLA"), Value(true));               // wrong kind: default
    EXPECT_EQ(*o.Find("useTabs"), Value(1));                  // a number is a switch's kind
    EXPECT_EQ(*o.Find("showGrid"), Value(true));
    EXPECT_EQ(*o.Find("clipLayerName"), Value("Mask layer")); // missing: default
    EXPECT_EQ(*o.Find("extraKey"), Value("kept"));
    EXPECT_EQ(*o.Find(kPalettePathKey), Value(""));           // a folder: refused
    EXPECT_EQ(warnings.size(), 4u);                           // tabSize, morphAlgorithm, openFLA, palette
    // The unknown key survives a save as well.
    ASSERT_TRUE(model.saveOptionsFile(s.dir / "again.tvo"));
    const auto again = platform::plist::ReadFile(s.dir / "again.tvo");
    EXPECT_EQ(*again->AsDictionary()->Find("extraKey"), Value("kept"));
    // A file that is not an option dictionary changes nothing.
    std::ofstream(s.dir / "bad.tvo") << "<plist><array/></plist>";
    std::string error;
    // A root that is not a dictionary fails with a reason and leaves the current options, even the
    // unknown key, untouched.
    EXPECT_FALSE(model.loadOptionsFile(s.dir / "bad.tvo", warnings, &error));
    EXPECT_EQ(error, "it is not an option file: it holds no option dictionary");
    EXPECT_EQ(*model.options().Find("extraKey"), Value("kept"));
    // The reason is the user's to read: what the file is, and where its text goes wrong,
    // never the XML parser's own words.
    const struct {
        const char* text;   // null: no such file
        const char* error;
    } cases[] = {
        {"just some notes", "it is not an option file: its XML is not well-formed at line 1"},
        {"<plist>\n<dict>\n<key>a</key>\n<integer>1</integer\n</dict>\n</plist>\n",
         "it is not an option file: its XML is not well-formed at line 4"},
        {nullptr, "cannot read the file"},
    };
    // Each case starts by removing the file, so the null-text case finds none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const auto file = s.dir / "case.tvo";
        std::filesystem::remove(file);
        if (c.text)
            std::ofstream(file) << c.text;
        error.clear();
        EXPECT_FALSE(model.loadOptionsFile(file, warnings, &error));
        EXPECT_EQ(error, c.error);
    }
}

// The settings file cannot hold a control character: such a text is refused when typed,
// and left out (with a warning) when an option file brings it, so that the rest of the
// options can still be stored.
TEST(ConvertOptionModel, TextsTheSettingsFileCannotHoldAreRefused)
{
    TestServices s;
    ConvertOptionModel model(s.bundle, s.defaults);
    model.initOptions();
    const struct {
        const char* text;
        ConvertOptionModel::Entry entry;
    } typed[] = {
        {"Mask\x01layer", ConvertOptionModel::Entry::NotStorable},
        {"Mask\x1blayer", ConvertOptionModel::Entry::NotStorable},
        {"Mask\x7flayer", ConvertOptionModel::Entry::NotStorable},
        {"Mask\tlayer", ConvertOptionModel::Entry::Stored},
    };
    // Control characters and DEL are refused while a tab is accepted; the option is reset after
    // each case.
    for (const auto& t : typed) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(model.setOptionValue("clipLayerName", Value(t.text)), t.entry);
        EXPECT_EQ(*model.options().Find("clipLayerName"),
                  Value(t.entry == ConvertOptionModel::Entry::Stored ? t.text : "Mask layer"));
        model.setOptionValue("clipLayerName", Value("Mask layer"));
    }
    EXPECT_EQ(ConvertOptionModel::unstorableReason(Value("Mask\x01layer")),
              "the text holds the control character U+0001, which the settings file cannot hold");

    // Character references put control characters in a known option's value, in an unknown key's
    // value and in a key name, beside a plain `tabSize` of 6.
    std::ofstream(s.dir / "control.tvo") << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                            "<key>clipLayerName</key><string>Mask&#1;layer</string>"
                                            "<key>extraKey</key><string>&#2;</string>"
                                            "<key>odd&#3;key</key><integer>1</integer>"
                                            "<key>tabSize</key><integer>6</integer></dict></plist>";
    std::vector<std::string> warnings;
    ASSERT_TRUE(model.loadOptionsFile(s.dir / "control.tvo", warnings));
    // The known option falls back to its default, the unknown key and the odd name are dropped,
    // and `tabSize` loads without a warning.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Option \"clipLayerName\": the text holds the control character U+0001, which the "
                            "settings file cannot hold; the default is used.",
                            "Option \"extraKey\": the text holds the control character U+0002, which the settings "
                            "file cannot hold; it is left out.",
                            "An option whose name holds the control character U+0003 cannot be stored; it is left "
                            "out.",
                        }));
    EXPECT_EQ(*model.options().Find("clipLayerName"), Value("Mask layer"));
    EXPECT_FALSE(model.options().Contains("extraKey"));
    std::string why;
    // Saving succeeds once the unstorable texts are gone, and a new model reads `tabSize` 6 back
    // from the defaults.
    ASSERT_TRUE(model.saveOptions(&why)) << why;
    ConvertOptionModel next(s.bundle, s.defaults);
    next.initOptions();
    EXPECT_EQ(*next.options().Find("tabSize"), Value(6));
}
