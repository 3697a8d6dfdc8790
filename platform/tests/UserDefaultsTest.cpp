/*
 * Exercises UserDefaults against real files in a temporary folder: where the file goes under
 * XDG_CONFIG_HOME, what Synchronize writes and when, and what loading does with damaged or
 * unholdable content. Values come in by Set, RegisterDefaults or loading the file, and reach disk
 * only through Synchronize. Each test therefore checks the file's bytes, or opens a second
 * UserDefaults on the same path. HoldWrites and ReleaseWrites are counted and gate those writes. A
 * failed Synchronize leaves its values pending for the next call.
 */
#include "platform/foundation/UserDefaults.h"

#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using platform::UserDefaults;
using namespace platform::plist;
using testing_support::TempDir;

TEST(UserDefaults, OneFilePerApplicationUnderTheConfigHome)
{
    TempDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because a later setenv may overwrite the storage that getenv pointed to.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    // The folder takes the application name in lower case while the file keeps its case: "Quenby"
    // gives quenby/Quenby.plist.
    EXPECT_EQ(UserDefaults::FileFor("Quenby"), dir / "quenby/Quenby.plist");
    setenv("XDG_CONFIG_HOME", "relative/dir", 1); // relative values do not count
    // rfind with position 0 can only match at the start, so this checks that the path does not
    // begin with the relative value.
    EXPECT_NE(UserDefaults::FileFor("Quenby").string().rfind("relative", 0), 0u);
    // Restoring the old value, or unsetting when there was none, keeps later tests from seeing
    // this test's environment.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(UserDefaults, StoredValuesSurviveRegisteredOnesAreNotWritten)
{
    TempDir dir;
    const auto file = dir / "app/App.plist";
    {
        // Scoped so that this object is gone before the file is opened again below.
        UserDefaults defaults(file);
        Dictionary registered;
        registered.Set("MainWindowID", Value(1));
        defaults.RegisterDefaults(registered);
        // A registered value answers Get although nothing was set.
        EXPECT_EQ(*defaults.Get("MainWindowID"), Value(1));
        EXPECT_FALSE(defaults.Get("InputFile"));
        defaults.Set("InputFile", Value("/m/intro.swf"));
        defaults.Set("ExpandedCategories", Value(Array{Value(0), Value(2)}));
        ASSERT_TRUE(defaults.Synchronize());
    }
    UserDefaults again(file);
    EXPECT_EQ(again.GetString("InputFile"), "/m/intro.swf");
    EXPECT_EQ(*again.Get("ExpandedCategories"), Value(Array{Value(0), Value(2)}));
    // The registered value never reached the file, and this object registered nothing, so the key
    // is absent.
    EXPECT_FALSE(again.Get("MainWindowID"));
    again.Remove("InputFile");
    // An absent key reads as an empty string.
    EXPECT_EQ(again.GetString("InputFile"), "");
}

// Each step of a job synchronizes: values this object wrote already are not written
// again, while its first write always lays the file out afresh.
TEST(UserDefaults, OnlyChangesAreWrittenAgain)
{
    TempDir dir;
    const auto file = dir / "app/App.plist";
    const auto text = [&file] {
        std::ifstream in(file, std::ios::binary);
        // Reads the whole file as bytes, so differences in layout show up.
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The serializer's own layout of a dictionary, which every write is expected to produce.
    const auto canonical = [](const Dictionary& d) { return *Serialize(Value(d)); };
    Dictionary a1;
    a1.Set("A", Value(1));
    {
        std::filesystem::create_directories(file.parent_path());
        // Holds the same value as a1, but with spaces the serializer would not write, so a rewrite
        // can be told apart from no write.
        std::ofstream(file) << "<plist version=\"1.0\"><dict> <key>A</key> <integer>1</integer> </dict></plist>";
    }
    UserDefaults defaults(file);
    ASSERT_TRUE(defaults.Synchronize());
    // The first Synchronize writes even though no value changed: the spaces are gone.
    EXPECT_EQ(text(), canonical(a1));

    Dictionary other;
    other.Set("B", Value(2));
    // The file is replaced behind the object's back with a different key, to see whether the next
    // Synchronize touches it.
    ASSERT_TRUE(WriteFile(file, Value(other)));
    defaults.Set("A", Value(1));
    // Setting A to the 1 it already wrote is no change, so Synchronize succeeds without writing
    // and B stays in the file.
    EXPECT_TRUE(defaults.Synchronize());
    EXPECT_EQ(text(), canonical(other)) << "unchanged values were written again";

    defaults.Set("A", Value(3));
    ASSERT_TRUE(defaults.Synchronize());
    Dictionary a3;
    a3.Set("A", Value(3));
    // Only A=3 is in the file: B, which was written from outside, is gone, so a write lays out
    // this object's values rather than merging them with what is on disk.
    EXPECT_EQ(text(), canonical(a3));
    defaults.Remove("A");
    ASSERT_TRUE(defaults.Synchronize());
    // Removing a key is a change too, and the file becomes an empty dictionary.
    EXPECT_EQ(text(), canonical(Dictionary{}));
}

// While writes are held nothing is written and the values wait; the first
// Synchronize after the last hold is let go writes them all, once.
TEST(UserDefaults, HeldWritesWaitForTheEndOfTheRun)
{
    TempDir dir;
    const auto file = dir / "app/App.plist";
    UserDefaults defaults(file);
    defaults.HoldWrites();
    // Two holds, so two releases are needed before anything is written.
    defaults.HoldWrites();
    defaults.Set("InputFile", Value("/m/one.swf"));
    EXPECT_TRUE(defaults.Synchronize());
    defaults.Set("InputFile", Value("/m/two.swf"));
    defaults.Set("OutputFolder", Value("/m/two"));
    // Each Synchronize under a hold still reports success.
    EXPECT_TRUE(defaults.Synchronize());
    defaults.ReleaseWrites();
    EXPECT_TRUE(defaults.Synchronize());
    // One release leaves one hold in place, so there is still no file.
    EXPECT_FALSE(std::filesystem::exists(file)) << "written while a hold remained";
    defaults.ReleaseWrites();
    EXPECT_FALSE(std::filesystem::exists(file)) << "letting go is not a write";
    ASSERT_TRUE(defaults.Synchronize());
    UserDefaults stored(file);
    // Only the latest value of each key reaches the file; "/m/one.swf" was replaced before any
    // write happened.
    EXPECT_EQ(stored.GetString("InputFile"), "/m/two.swf");
    EXPECT_EQ(stored.GetString("OutputFolder"), "/m/two");
}

// A damaged file is kept beside the settings (never overwritten by the next write) and
// the defaults are used; each damaged file gets a name of its own.
TEST(UserDefaults, ADamagedFileIsMovedAsideAndTheDefaultsUsed)
{
    TempDir dir;
    // A truncated document and one whose root is an array rather than a dictionary both count as
    // damaged.
    const std::string damaged[] = {"<plist><dict><key>x</key>", "<plist><array/></plist>"};
    // The second pass finds the first .damaged file still present, so its copy takes a ".2" suffix
    // instead of replacing it.
    const char* aside[] = {"bad.plist.damaged", "bad.plist.damaged.2"};
    for (int i = 0; i < 2; ++i) {
        std::ofstream(dir / "bad.plist") << damaged[i];
        UserDefaults defaults(dir / "bad.plist");
        EXPECT_FALSE(defaults.Get("x"));
        EXPECT_FALSE(defaults.LoadError().empty());
        EXPECT_EQ(defaults.MovedAside(), dir / aside[i]);
        // The copy set aside holds the damaged bytes unchanged.
        const auto kept = testing_support::ReadBytes(dir / aside[i]);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), damaged[i]);
        defaults.Set("x", Value(1));
        ASSERT_TRUE(defaults.Synchronize());
        // The write goes to the original name, not the moved-aside one, and a fresh object reads
        // it back.
        EXPECT_EQ(*UserDefaults(dir / "bad.plist").Get("x"), Value(1));
        std::filesystem::remove(dir / "bad.plist");
    }
}

// A hand-edited file holding a character the file cannot hold again reads without what
// holds it, option by option inside a dictionary, and the next write stores the rest:
// the file is not damaged, and nothing keeps the settings from being stored.
TEST(UserDefaults, TextsTheFileCannotHoldAreReadAsAbsentAndLeftOutOfTheNextWrite)
{
    TempDir dir;
    const auto file = dir / "app/App.plist";
    std::filesystem::create_directories(file.parent_path());
    // The references &#1; to &#4; and &#127; put control characters into a string, a key, the key
    // of a whole dictionary, one element of an array, and values nested in Options. Compared with
    // kept below, a whole entry goes when its key or string holds one. The array Recent goes whole
    // for one bad element. Inside Options only clipLayerName and nested.name go, and their
    // siblings stay.
    std::ofstream(file)
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
           "<key>InputFile</key><string>/m/intro.swf</string>"
           "<key>LastFolder</key><string>/m/a&#1;b</string>"
           "<key>odd&#3;key</key><integer>1</integer>"
           "<key>odd&#4;dict</key><dict><key>x</key><integer>1</integer></dict>"
           "<key>Recent</key><array><string>/m/one.swf</string><string>&#2;</string></array>"
           "<key>Options</key><dict>"
           "<key>clipLayerName</key><string>Mask&#1;layer</string>"
           "<key>nested</key><dict><key>name</key><string>&#127;</string><key>n</key><integer>2</integer></dict>"
           "<key>tabSize</key><integer>6</integer>"
           "</dict></dict></plist>";
    // What is kept, and the value set afterwards.
    const auto kept = Parse("<plist version=\"1.0\"><dict>"
                            "<key>InputFile</key><string>/m/intro.swf</string>"
                            "<key>Options</key><dict>"
                            "<key>nested</key><dict><key>n</key><integer>2</integer></dict>"
                            "<key>tabSize</key><integer>6</integer>"
                            "</dict>"
                            "<key>OutputFolder</key><string>/m/out</string>"
                            "</dict></plist>");
    // Guards the expected value itself, on which every comparison below rests.
    ASSERT_TRUE(kept && kept->AsDictionary());

    UserDefaults defaults(file);
    EXPECT_EQ(defaults.LoadError(), "");
    // Dropping such text is not damage: there is no load error and nothing is moved aside.
    EXPECT_EQ(defaults.MovedAside(), std::filesystem::path());
    for (const char* absent : {"LastFolder", "odd\x03key",
                               "odd\x04"
                               "dict",
                               "Recent"})
        EXPECT_FALSE(defaults.Get(absent)) << absent;
    EXPECT_EQ(defaults.GetString("InputFile"), "/m/intro.swf");
    EXPECT_EQ(defaults.Get("Options"), *kept->AsDictionary()->Find("Options"));

    defaults.Set("OutputFolder", Value("/m/out"));
    std::string why;
    // Passing why lets a failure print its reason.
    ASSERT_TRUE(defaults.Synchronize(&why)) << why;
    const auto written = testing_support::ReadBytes(file);
    // The file equals the serialized kept value byte for byte, so the dropped entries were not
    // written back.
    EXPECT_EQ(std::string(written.begin(), written.end()), *Serialize(*kept));
}

// A write that fails says which file or folder and why, in the system's words, or which
// text the file cannot hold; nothing counts as written, so the next write tries again.
TEST(UserDefaults, AFailedWriteSaysWhyAndIsTriedAgain)
{
    TempDir dir;
    // A plain file sits where the settings folder has to be made.
    std::ofstream(dir / "blocker") << "a file where the settings folder goes";
    Dictionary unwritable;
    // U+0001 sits under Options, so the expected reason names the path "Options" >
    // "clipLayerName".
    unwritable.Set("clipLayerName", Value("Mask\x01layer"));
    struct Case {
        const char* name;
        std::filesystem::path file;
        Value value;
        std::string reason;
        // Removes what stopped the write; it is left empty where nothing can mend the case.
        std::function<void()> mend;
    } cases[] = {
        {"a file in the folder's place", dir / "blocker/App.plist", Value(1),
         "the folder \"" + (dir / "blocker").string() + "\" cannot be made: Not a directory",
         [&] { std::filesystem::remove(dir / "blocker"); }},
        {"a text the file cannot hold", dir / "text/App.plist", Value(unwritable),
         "\"" + (dir / "text/App.plist").string() +
             "\" cannot be written: \"Options\" > \"clipLayerName\" holds the control character U+0001, which a "
             "property list cannot carry",
         {}},
        {"no home for the settings", std::filesystem::path(), Value(1),
         "there is no home folder for the settings (HOME, or XDG_CONFIG_HOME, is not set)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults defaults(c.file);
        defaults.Set("Options", c.value);
        std::string why;
        EXPECT_FALSE(defaults.Synchronize(&why));
        EXPECT_EQ(why, c.reason);
        // exists is asked only for a non-empty path; in every case nothing is on disk after the
        // failure.
        EXPECT_FALSE(!c.file.empty() && std::filesystem::exists(c.file));
        if (!c.mend)
            continue;
        // Only the blocker case gets here: the blocker is removed and the same object writes
        // again.
        c.mend();
        EXPECT_TRUE(defaults.Synchronize(&why)) << why;
        // The failed write did not count, so the pending Options value was written by the retry
        // and a fresh object reads it back.
        EXPECT_EQ(*UserDefaults(c.file).Get("Options"), c.value);
    }
}
