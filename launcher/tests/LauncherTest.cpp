// The launcher: version texts, the decision for a bundle on a system, and the program
// itself standing as the executable of a bundle in a temporary folder.
#include "launcher/Launcher.h"

#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using platform::plist::Dictionary;
using platform::plist::Value;
using testing_support::RunCommand;
using testing_support::TempDir;

namespace {

// Built programs under QUENBY_BINARY_DIR. Each test copies them into a bundle, so that the
// launcher's own path lies in that bundle's MacOS folder.
const fs::path kLauncher = fs::path(QUENBY_BINARY_DIR) / "launcher/launcher";
const fs::path kPrintArgs = fs::path(QUENBY_BINARY_DIR) / "launcher/launcher_print_args";

// A bundle folder App.app in `root` whose Info.plist holds `info`; its Contents folder.
fs::path MakeBundle(const fs::path& root, const Dictionary& info)
{
    // Creates the MacOS and Resources folders. A failed write records a test failure but still
    // returns the path.
    const fs::path contents = root / "App.app" / "Contents";
    fs::create_directories(contents / "MacOS");
    fs::create_directories(contents / "Resources");
    EXPECT_TRUE(platform::plist::WriteFile(contents / "Info.plist", Value(info)));
    return contents;
}

// Declares LSEnvironment's MinimumSystemVersion only when `minimum` is not empty, so an empty
// minimum exercises the launcher's default of 10.3.9.
Dictionary Info(const std::string& executable, const std::string& minimum)
{
    Dictionary info;
    info.Set("CFBundleExecutable", Value(executable));
    if (!minimum.empty()) {
        Dictionary env;
        env.Set("MinimumSystemVersion", Value(minimum));
        info.Set("LSEnvironment", Value(env));
    }
    return info;
}

// The launcher installed as the bundle's executable `name`, with the argument printer
// as `name`.real.
fs::path InstallLauncher(const fs::path& contents, const std::string& name)
{
    // copy_file without options throws when the target exists, so each call needs a fresh bundle
    // folder.
    const fs::path exe = contents / "MacOS" / name;
    fs::copy_file(kLauncher, exe);
    fs::copy_file(kPrintArgs, contents / "MacOS" / (name + ".real"));
    return exe;
}

// The arguments the printer wrote.
std::vector<std::string> PrintedArgs(const std::string& out)
{
    // Splits the printer's output at NUL bytes and drops any text after the last NUL. The first
    // part must be the count of the parts after it; for example, "2\0a\0b\0" gives {"2","a","b"},
    // 2 equals 3-1, and {"a","b"} is returned.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t nul; (nul = out.find('\0', start)) != std::string::npos; start = nul + 1)
        parts.push_back(out.substr(start, nul - start));
    if (parts.empty() || parts.front() != std::to_string(parts.size() - 1))
        ADD_FAILURE() << "not the printer's output: " << out;
    else
        parts.erase(parts.begin());
    return parts;
}

// Runs the program with the system version it is to see.
testing_support::CommandResult RunWithSystem(const std::string& version, const std::vector<std::string>& argv)
{
    // The setting is made in the test's own environment so that the child inherits it. It is
    // removed afterwards so that later tests do not see it.
    setenv("QUENBY_SYSTEM_VERSION", version.c_str(), 1);
    auto result = RunCommand(argv);
    unsetenv("QUENBY_SYSTEM_VERSION");
    return result;
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(Launcher, VersionTexts)
{
    struct Case {
        std::string text;
        int major, minor, patch;
    } cases[] = {
        {"10.4", 10, 4, 0},         {"10.3.9", 10, 3, 9},   {"10", 10, 0, 0},
        {"", 0, 0, 0},              {"10.10.2.7", 10, 10, 2}, {" 10.4b.-3", 10, 4, -3},
        {"x.y.z", 0, 0, 0},         {"99999999999.1", INT_MAX, 1, 0}, {"10..5", 10, 0, 5},
    };
    for (const Case& c : cases) {
        int major = -1, minor = -1, patch = -1;
        EXPECT_EQ(launcher::GetVersionComponentsFromString(&major, &minor, &patch, c.text), c.patch) << c.text;
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
        EXPECT_EQ(patch, c.patch) << c.text;
    }
    // Results go only where a pointer is given.
    int minor = -1;
    // Null pointers skip their writes, but the third number is still returned.
    EXPECT_EQ(launcher::GetVersionComponentsFromString(nullptr, &minor, nullptr, "10.5.8"), 8);
    EXPECT_EQ(minor, 5);
}

TEST(Launcher, DecidesBySystemVersion)
{
    struct Case {
        std::string minimum;   // declared; empty: none declared
        std::string system;    // empty: unknown
        launcher::Decision::Kind kind;
        bool sameMinor;
        std::string informative;
        std::vector<std::string> buttons;
    } cases[] = {
        {"10.4", "10.4.0", launcher::Decision::Kind::Start, false, "", {}},
        {"10.4", "10.10", launcher::Decision::Kind::Start, false, "", {}},
        {"10.4", "11.0", launcher::Decision::Kind::Start, false, "", {}},
        {"", "10.3.9", launcher::Decision::Kind::Start, false, "", {}},
        {"10.3.9", "10.3.8", launcher::Decision::Kind::Refuse, true,
         "Please use Software Update to upgrade to Mac OS X 10.3.9 or later.\n", {"Open Software Update", "Quit"}},
        {"", "10.3.8", launcher::Decision::Kind::Refuse, true,
         "Please use Software Update to upgrade to Mac OS X 10.3.9 or later.\n", {"Open Software Update", "Quit"}},
        {"10.4", "10.3.9", launcher::Decision::Kind::Refuse, false, "Please install Mac OS X 10.4 or later.\n",
         {"Quit"}},
        {"10.5", "9.9.9", launcher::Decision::Kind::Refuse, false, "Please install Mac OS X 10.5 or later.\n",
         {"Quit"}},
        {"10.4", "", launcher::Decision::Kind::Refuse, false, "Please install Mac OS X 10.4 or later.\n", {"Quit"}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // The folder name joins the minimum and the system, for example "-10.3.9" when no minimum
        // is declared. Every case gives a different name. No MacOS folder is needed because
        // AppBundle is built from the Contents path directly.
        const fs::path contents = dir / (c.minimum + "-" + c.system);
        fs::create_directories(contents);
        ASSERT_TRUE(platform::plist::WriteFile(contents / "Info.plist", Value(Info("Tool", c.minimum))));
        const launcher::Decision d = launcher::Decide(launcher::AppBundle(contents), c.system);
        const std::string shown = c.minimum + " on " + c.system;
        EXPECT_EQ(d.kind, c.kind) << shown;
        EXPECT_EQ(d.executable, "Tool");
        EXPECT_EQ(d.minimum, c.minimum.empty() ? launcher::kDefaultMinimumVersion : c.minimum) << shown;
        EXPECT_EQ(d.sameMinor, c.sameMinor) << shown;
        EXPECT_EQ(d.informative, c.informative) << shown;
        EXPECT_EQ(d.buttons, c.buttons) << shown;
    }
}

// The cases show the order of names. A translation in InfoPlist.strings comes before
// CFBundleDisplayName, which comes before CFBundleName. An empty display name gives "This
// application" and an empty title rather than falling back to CFBundleName.
TEST(Launcher, NamesTheApplicationInTheRefusal)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> info;   // extra keys of Info.plist
        std::string strings;                                      // InfoPlist.strings
        std::string message, panelTitle;
    } cases[] = {
        {{{"CFBundleDisplayName", "Tavro Converter"}, {"CFBundleName", "Tavro"}}, "",
         "Tavro Converter requires Mac OS X 10.4 or later", "Tavro Converter"},
        {{{"CFBundleName", "Tavro"}}, "", "Tavro requires Mac OS X 10.4 or later", "Tavro"},
        {{{"CFBundleName", "Tavro"}}, "\"CFBundleDisplayName\" = \"Tavro für alle\";\n",
         "Tavro für alle requires Mac OS X 10.4 or later", "Tavro für alle"},
        {{{"CFBundleDisplayName", ""}, {"CFBundleName", "Tavro"}},
         "",
         "This application requires Mac OS X 10.4 or later",
         ""},
        {{}, "", "This application requires Mac OS X 10.4 or later", ""},
        // A name is text; what reads as a format in it stays as it is.
        {{{"CFBundleName", "Odd %@ %d"}}, "", "Odd %@ %d requires Mac OS X 10.4 or later", "Odd %@ %d"},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a numbered Contents folder of its own.
        const fs::path contents = dir / std::to_string(n++);
        fs::create_directories(contents / "Resources");
        Dictionary info = Info("Tool", "10.4");
        for (const auto& [key, value] : c.info)
            info.Set(key, Value(value));
        ASSERT_TRUE(platform::plist::WriteFile(contents / "Info.plist", Value(info)));
        if (!c.strings.empty())
            std::ofstream(contents / "Resources" / "InfoPlist.strings") << c.strings;
        const launcher::Decision d = launcher::Decide(launcher::AppBundle(contents), "10.3.9");
        EXPECT_EQ(d.message, c.message);
        EXPECT_EQ(d.panelTitle, c.panelTitle);
    }
}

// A shell's "VAR=" clears a setting: the launcher starts the program as without it.
TEST(Launcher, AnEmptySystemSettingCountsAsUnset)
{
    TempDir dir;
    const fs::path contents = MakeBundle(dir.Path(), Info("Tool", "10.4"));
    const fs::path exe = InstallLauncher(contents, "Tool");
    // The printer exits with this status, so a status of 7 shows that the real program ran rather
    // than the launcher refusing.
    setenv("PRINT_ARGS_STATUS", "7", 1);
    const auto run = RunWithSystem("", {exe.string(), "movie.swf"});
    unsetenv("PRINT_ARGS_STATUS");
    EXPECT_EQ(run.status, 7) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST(Launcher, StartsTheRealExecutableWithEveryArgument)
{
    TempDir dir;
    const fs::path contents = MakeBundle(dir.Path(), Info("Tool", "10.4"));
    const fs::path exe = InstallLauncher(contents, "Tool");
    // Empty arguments, quotes, shell characters and a newline all arrive unchanged, which shows no
    // shell re-reads them on the way.
    const std::vector<std::string> args = {"plain", "two words", "", "quote \" and ' apostrophe", "-o",
                                           "ünïcødé ✓", "$HOME;`true`|*", "--", "back\\slash\nnewline"};
    std::vector<std::string> argv = {exe.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    setenv("PRINT_ARGS_STATUS", "7", 1);
    const auto run = RunWithSystem("10.4.0", argv);
    unsetenv("PRINT_ARGS_STATUS");
    // The process was replaced: the real program's status and output are the launcher's.
    EXPECT_EQ(run.status, 7) << run.err;
    EXPECT_EQ(run.err, "");
    // RealArguments replaces argv[0] with the real program's path, so the first argument printed
    // is Tool.real, not the launcher.
    std::vector<std::string> expected = {(contents / "MacOS" / "Tool.real").string()};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(PrintedArgs(run.out), expected);
}

// With 10.3.8 only the third number is behind, so the Software Update button is offered and taken.
// With 10.2.8 the minor number is behind, so only Quit is shown and Software Update must not be
// mentioned at all.
TEST(Launcher, RefusesOnAnOlderSystem)
{
    TempDir dir;
    Dictionary info = Info("Tool", "10.3.9");
    info.Set("CFBundleName", Value("Tavro"));
    const fs::path exe = InstallLauncher(MakeBundle(dir.Path(), info), "Tool");
    struct Case {
        std::string system;
        std::vector<std::string> errParts;
    } cases[] = {
        {"10.3.8",
         {"Tavro requires Mac OS X 10.3.9 or later", "Please use Software Update to upgrade to Mac OS X 10.3.9",
          "answered: Open Software Update", "Software Update is not available on this system"}},
        {"10.2.8", {"Tavro requires Mac OS X 10.3.9 or later", "Please install Mac OS X 10.3.9 or later."}},
    };
    for (const Case& c : cases) {
        const auto run = RunWithSystem(c.system, {exe.string(), "movie.swf"});
        EXPECT_EQ(run.status, 1) << c.system;
        EXPECT_EQ(run.out, "") << "the real program must not run on " << c.system;
        for (const std::string& part : c.errParts)
            EXPECT_TRUE(Has(run.err, part)) << c.system << ": " << part << "\n" << run.err;
        // Two expected parts mark the 10.2.8 case.
        if (c.errParts.size() == 2) {
            EXPECT_FALSE(Has(run.err, "Software Update")) << run.err;
        }
    }
}

// Each case first builds a good bundle and then spoils one thing, so that the named defect is the
// only difference. An executable named as a number is not a text and counts as no executable.
TEST(Launcher, BrokenBundlesGiveClearMessages)
{
    TempDir dir;
    struct Case {
        std::string name;
        std::function<void(const fs::path& contents)> spoil;
        std::string errPart;
    } cases[] = {
        {"missing Info.plist", [](const fs::path& c) { fs::remove(c / "Info.plist"); }, "Info.plist"},
        {"damaged Info.plist", [](const fs::path& c) { std::ofstream(c / "Info.plist") << "<plist><dict><key>"; },
         "Info.plist"},
        {"Info.plist of another kind",
         [](const fs::path& c) { platform::plist::WriteFile(c / "Info.plist", Value(platform::plist::Array{})); },
         "does not hold a dictionary"},
        {"no executable named",
         [](const fs::path& c) {
             Dictionary info;
             info.Set("CFBundleName", Value("Tool"));
             platform::plist::WriteFile(c / "Info.plist", Value(info));
         },
         "names no CFBundleExecutable"},
        {"executable named as a number",
         [](const fs::path& c) {
             Dictionary info;
             info.Set("CFBundleExecutable", Value(5));
             platform::plist::WriteFile(c / "Info.plist", Value(info));
         },
         "names no CFBundleExecutable"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path root = dir / std::to_string(n++);
        const fs::path contents = MakeBundle(root, Info("Tool", "10.4"));
        const fs::path exe = InstallLauncher(contents, "Tool");
        c.spoil(contents);
        const auto run = RunWithSystem("10.4", {exe.string(), "x"});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        // The ERROR line quotes argv[0], which here is the full path of the installed launcher.
        EXPECT_TRUE(Has(run.err, "ERROR: " + exe.string() + " must be run from inside a .app wrapper\n"))
            << c.name << "\n" << run.err;
        EXPECT_TRUE(Has(run.err, c.errPart)) << c.name << "\n" << run.err;
    }

    // No real executable beside it, or one that cannot be run.
    const fs::path contents = MakeBundle(dir / "noreal", Info("Tool", "10.4"));
    // Installed without InstallLauncher, so no Tool.real exists and Start reports that it is
    // missing.
    const fs::path exe = contents / "MacOS" / "Tool";
    fs::copy_file(kLauncher, exe);
    auto run = RunWithSystem("10.4", {exe.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.err, "Tool.real, is not in")) << run.err;
    // A text file with execute permission makes execv fail, which Start reports as "cannot start".
    std::ofstream(contents / "MacOS" / "Tool.real") << "not a program";
    fs::permissions(contents / "MacOS" / "Tool.real", fs::perms::owner_all);
    run = RunWithSystem("10.4", {exe.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.err, "cannot start")) << run.err;

    // Outside any bundle.
    run = RunWithSystem("10.4", {kLauncher.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.err, "must be run from inside a .app wrapper")) << run.err;
}
