/*
 * Checks StringTable, which reads .strings text into key-to-text entries. Lookup falls back to the
 * key itself. Reading stops at the first bad entry but keeps the entries before it. A translation
 * whose printf-style conversions do not match its key's, or a reference format set beforehand, is
 * refused and recorded in Problems. Further tests cover FormatArguments, FormatText and Bundle's
 * resource lookup.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringTable.h"

#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using platform::FormatArg;
using platform::FormatArguments;
using platform::FormatText;
using platform::StringTable;

TEST(StringTable, ReadsEntriesCommentsAndEscapes)
{
    StringTable table;
    // The input opens with a UTF-8 byte-order mark and mixes both comment styles, escapes
    // including \U, an unquoted pair and a key-only entry that maps to itself.
    EXPECT_TRUE(table.LoadText("\xEF\xBB\xBF/* a comment */\n"
                               "\"btnConvert\" = \"Convert\";\n"
                               "// another\n"
                               "\"quoted\" = \"say \\\"hi\\\"\\n\\U00e9\";\n"
                               "bare = word;\n"
                               "\"same\";\n"));
    EXPECT_EQ(table.Lookup("btnConvert"), "Convert");
    EXPECT_EQ(table.Lookup("quoted"), "say \"hi\"\n\xC3\xA9");
    EXPECT_EQ(table.Lookup("bare"), "word");
    EXPECT_EQ(table.Lookup("same"), "same");
    EXPECT_EQ(table.Lookup("missingKey"), "missingKey");
    EXPECT_TRUE(table.Problems().empty());
}

TEST(StringTable, StopsAtTextThatIsNotATableKeepingWhatCameBefore)
{
    StringTable table;
    EXPECT_FALSE(table.LoadText("\"a\" = \"1\";\n\"b\" = ;\n\"c\" = \"3\";"));
    EXPECT_EQ(table.Lookup("a"), "1");
    EXPECT_EQ(table.Lookup("c"), "c");
    ASSERT_FALSE(table.Problems().empty());
    EXPECT_NE(table.Problems().back().reason.find("line 2"), std::string::npos);

    // A quoted text that never closes, or ends inside an escape, is not an entry.
    for (const char* unclosed : {"\"b\" = \"2 ab", "\"b\" = \"2 \\\"", "\"b\" = \"2 \\"}) {
        StringTable cut;
        EXPECT_FALSE(cut.LoadText(std::string("\"a\" = \"1\";\n") + unclosed)) << unclosed;
        EXPECT_EQ(cut.Lookup("a"), "1");
        EXPECT_EQ(cut.Lookup("b"), "b") << unclosed;
    }
}

// A translation whose conversions differ from its key's would read arguments that
// the caller never passed: it is refused and the key's own format stays in use.
TEST(StringTable, TranslationsMustTakeTheArgumentsOfTheirFormat)
{
    // The cases show that width may differ, but type, count and length modifier must match. %n is
    // refused, positional forms are accepted only if they use every argument, and %% is literal.
    struct Case {
        const char* key;
        const char* value;
        bool accepted;
    } cases[] = {
        {"Font #%d not found", "Police %d introuvable", true},
        {"Font #%d not found", "Police %5d introuvable", true},
        {"Font #%d not found", "Police %s introuvable", false},
        {"Font #%d not found", "Police introuvable", false},
        {"Font #%d not found", "Police %d %d", false},
        {"Font #%d not found", "Police %n", false},
        {"Saving file \"%s\"...", "%1$s wird gespeichert", true},
        {"Bad data in file %s. Data size = %d", "%2$d bytes of %1$s", true},
        {"Bad data in file %s. Data size = %d", "%2$d bytes", false},
        {"Plain", "Plain 100%%", true},
        {"Plain", "Plain %d", false},
        {"%ld items", "%d items", false},
    };
    for (const Case& c : cases) {
        StringTable checked;
        std::string key = c.key, value = c.value;
        // Keys and values contain quotes, so each is escaped before being placed inside quotes.
        auto escape = [](std::string s) {
            std::string out;
            for (char ch : s)
                out += ch == '"' ? std::string("\\\"") : std::string(1, ch);
            return out;
        };
        checked.LoadText("\"" + escape(key) + "\" = \"" + escape(value) + "\";");
        // A refused translation leaves the key as its own text and adds one problem.
        EXPECT_EQ(checked.Lookup(key), c.accepted ? value : key) << key << " / " << value;
        EXPECT_EQ(checked.Problems().empty(), c.accepted) << key << " / " << value;
    }
}

TEST(StringTable, NamedKeysAreCheckedAgainstTheirReferenceFormats)
{
    StringTable table;
    table.SetReferences({{"errBadDataMessage", "Bad data in file %@. Data size = %d"}});
    // errBadDataMessage is checked against its reference, and %s against %d fails; btnConvert's
    // key has no conversions, so "%d" fails too. Together they make two problems.
    table.LoadText("\"errBadDataMessage\" = \"%@ has bad data (%s)\";\n\"btnConvert\" = \"Convert %d\";");
    // A refused key with a reference falls back to the reference format, not to the key.
    EXPECT_EQ(table.Lookup("errBadDataMessage"), "Bad data in file %@. Data size = %d");
    EXPECT_EQ(table.Lookup("btnConvert"), "btnConvert");
    EXPECT_EQ(table.Problems().size(), 2u);
}

TEST(StringTable, FormatArgumentsNameEveryConversion)
{
    // Nine conversions give ten names: %c counts as an int and %*d takes an int width before its
    // value.
    EXPECT_EQ(*FormatArguments("%d %ld %lld %s %@ %f %c %p %*d"),
              (std::vector<std::string>{"i", "li", "lli", "s", "@", "f", "i", "p", "i", "i"}));
    // Mixed positional and plain forms are refused, as is %2$d with argument 1 unused and a lone
    // trailing %; %% takes no argument.
    EXPECT_FALSE(FormatArguments("%1$d %d"));
    EXPECT_FALSE(FormatArguments("%2$d"));
    EXPECT_FALSE(FormatArguments("trailing %"));
    EXPECT_EQ(FormatArguments("100%%")->size(), 0u);
}

TEST(StringTable, ProgramTextsFormatOnlyWithFittingArguments)
{
    const std::vector<FormatArg> args{std::string("/m/a.swf"), 12LL};
    EXPECT_EQ(FormatText("Bad data in file %@. Data size = %d", args), "Bad data in file /m/a.swf. Data size = 12");
    EXPECT_EQ(FormatText("%2$d bytes of %1$@, 100%%", args), "12 bytes of /m/a.swf, 100%");
    // The first conversion wants an integer but gets the string, so the text comes back as
    // written.
    EXPECT_EQ(FormatText("%d then %@", args), "%d then %@");
    // Only the first %@ fits the string; the second would take 12, an integer, so it and the third
    // stay as written.
    EXPECT_EQ(FormatText("%@ %@ %@", args), "/m/a.swf %@ %@");
    EXPECT_EQ(FormatText("[%5d]", {7LL}), "[    7]");
}

TEST(Bundle, FindsResourcesAndItsStringTable)
{
    testing_support::TempDir dir;
    std::ofstream(dir / "Localizable.strings") << "\"OKButton\" = \"OK\";\n";
    std::ofstream(dir / "Parameters.plist") << "<plist><dict/></plist>";
    // A directory named like a resource must not be returned as one.
    std::filesystem::create_directory(dir / "folder.plist");
    platform::Bundle bundle(dir.Path());
    EXPECT_EQ(bundle.LocalizedString("OKButton"), "OK");
    EXPECT_EQ(bundle.LocalizedString("NoButton"), "NoButton");
    EXPECT_EQ(bundle.PathForResource("Parameters", "plist"), dir / "Parameters.plist");
    EXPECT_FALSE(bundle.PathForResource("patch", "plist"));
    EXPECT_FALSE(bundle.PathForResource("folder", "plist"));
    // A name that climbs out of the bundle directory is refused.
    EXPECT_FALSE(bundle.PathForResource("../x", "plist"));
}
