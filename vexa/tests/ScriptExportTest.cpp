// The Scripts group: one file per script node with the printout of its subtree, a
// folder per node with children, UTF-16LE text after its byte-order mark.
#include "vexa/tests/ExtractSupport.h"
#include "vexa/tests/ScriptMovies.h"

#include "LowCoreBase/base/Str.h"
#include "as/entry/ASPipeline.h"
#include "testing/helpers/NestedOperators.h"

#include <gtest/gtest.h>

using namespace movie_builder;
using namespace script_movies;
using testing_support::TempDir;
using vexa::tree::resource_kind;

namespace {

constexpr std::uint32_t kLoad = 1u << 0, kPress = 1u << 10, kKeyPress = 1u << 17;

std::vector<std::string> Export(const Bytes& bytes, int format, const std::filesystem::path& folder,
                                RecordingInterface& log)
{
    EXPECT_TRUE(Extract(bytes, Codes({{resource_kind::scripts, format}}), folder, log));
    return FilesBelow(folder);
}

} // namespace

TEST(ScriptExport, AFrameScriptGivesTheFrameFileAndAFolderWithTheScriptFile)
{
    TempDir dir;
    RecordingInterface log;
    const auto files = Export(movie({do_action("stop"), show_frame()}), 0, dir.Path(), log);
    EXPECT_EQ(files, (std::vector<std::string>{"Scripts/Frame 0.as", "Scripts/Frame 0/Action tag #0.as"}));
    EXPECT_EQ(ReadScript(dir / "Scripts/Frame 0.as"), "//Frame 0\n//  Action tag #0\n\nstop();\n\n");
    EXPECT_EQ(ReadScript(dir / "Scripts/Frame 0/Action tag #0.as"), "//Action tag #0\n\nstop();\n\n");
    EXPECT_EQ(log.messages,
              (std::vector<std::string>{"Extracting Scripts/Frame 0...", "Extracting Scripts/Frame 0/Action tag #0..."}));
    EXPECT_TRUE(log.warnings.empty());
    ASSERT_FALSE(log.percents.empty());
    EXPECT_EQ(log.percents.back(), 100);
}

TEST(ScriptExport, ASpriteFileIndentsItsNodesByDepth)
{
    TempDir dir;
    RecordingInterface log;
    const Bytes bytes = movie({define_sprite(5, {do_action("play"), show_frame()}), do_init(5, "stop"), show_frame()});
    Export(bytes, 0, dir.Path(), log);
    EXPECT_EQ(ReadScript(dir / "Scripts/Sprite 5.as"), "//Sprite 5\n"
                                                         "//  InitClip\n\n#initclip 0\nstop();\n#endinitclip\n"
                                                         "//  Frame 0\n"
                                                         "//    Action tag #0\n\nplay();\n\n");
    EXPECT_EQ(ReadScript(dir / "Scripts/Sprite 5/Frame 0.as"), "//Frame 0\n//  Action tag #0\n\nplay();\n\n");
    EXPECT_EQ(FilesBelow(dir.Path()),
              (std::vector<std::string>{"Scripts/Sprite 5.as", "Scripts/Sprite 5/Frame 0.as",
                                        "Scripts/Sprite 5/Frame 0/Action tag #0.as", "Scripts/Sprite 5/InitClip.as"}));
}

TEST(ScriptExport, ListingFormatsHoldTheirLinesOnly)
{
    const Bytes bytes = movie({do_action(R"(constantPool "a"; push c:0; trace)"), show_frame()});
    struct Case {
        int format;
        std::string suffix;
        const char* text;
    };
    const Case cases[] = {
        {1, ".pcode.txt", "//Action tag #0\n\n        constantPool 0:\"a\"\n        push \"a\"(0)\n        trace \n\n"},
        {2, ".hex.txt", "//Action tag #0\n\n88 04 00 01 00 61 00\n96 02 00 08 00\n26\n\n"},
        {3, ".pcodehex.txt", "//Action tag #0\n\n        constantPool 0:\"a\"\n        88 04 00 01 00 61 00\n"
                             "        push \"a\"(0)\n        96 02 00 08 00\n        trace \n        26\n\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        RecordingInterface log;
        EXPECT_EQ(Export(bytes, c.format, dir.Path(), log),
                  (std::vector<std::string>{"Scripts/Frame 0" + c.suffix, "Scripts/Frame 0/Action tag #0" + c.suffix}));
        EXPECT_EQ(ReadScript(dir / ("Scripts/Frame 0/Action tag #0" + c.suffix)), c.text) << c.format;
    }
}

TEST(ScriptExport, AMovieWithoutScriptsMakesNoFolder)
{
    TempDir dir;
    RecordingInterface log;
    EXPECT_TRUE(Export(movie({shape3(1), show_frame()}), 0, dir.Path(), log).empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(ScriptExport, NamesAreSafeAndRepeatedSiblingsAreNumbered)
{
    TempDir dir;
    RecordingInterface log;
    const Bytes bytes = movie({
        define_sprite(3, {show_frame()}),
        place_clip(1, 3, {{kLoad, "stop"}, {kLoad, "play"}, {kKeyPress, "stop", '/'}, {kPress | kKeyPress, "play", '.'}}),
        show_frame(),
    });
    const auto files = Export(bytes, 0, dir.Path(), log);
    const std::string folder = "Scripts/Frame 0/ClipEvent for Sprite 3 at Layer 1/";
    EXPECT_EQ(files, (std::vector<std::string>{"Scripts/Frame 0.as", "Scripts/Frame 0/ClipEvent for Sprite 3 at Layer 1.as",
                                               folder + "On keyPress \".\", press.as", folder + "On keyPress \"_\".as",
                                               folder + "On load (2).as", folder + "On load.as"}));
    // The printouts keep the real names.
    EXPECT_EQ(ReadScript(dir / (folder + "On keyPress \"_\".as")),
              "//On keyPress \"/\"\n\non(keyPress \"/\")\n{\n    stop();\n}\n\n");
    EXPECT_EQ(ReadScript(dir / (folder + "On load (2).as")), "//On load\n\nonClipEvent(load)\n{\n    play();\n}\n\n");
}

TEST(ScriptExport, AFileThatCannotBeWrittenIsReportedAndTheOthersAreWritten)
{
    TempDir dir;
    RecordingInterface log;
    // A folder where the frame's file would go.
    std::filesystem::create_directories(dir / "Scripts" / "Frame 0.as");
    const auto files = Export(movie({do_action("stop"), show_frame()}), 0, dir.Path(), log);
    EXPECT_EQ(files, (std::vector<std::string>{"Scripts/Frame 0/Action tag #0.as"}));
    EXPECT_EQ(log.warnings,
              (std::vector<std::string>{"Scripts/Frame 0 was not written: the file cannot be written: Is a directory.",
                                        "1 of 1 resource was not written."}));
}

namespace {

// Each step makes c ? v : v + 1 over the value so far: the nodes stay few while the
// text doubles at every step.
std::string SharedConditionals(int steps)
{
    std::string pcode = R"(push "x", 0)";
    for (int i = 0; i < steps; ++i)
        pcode += R"(; push "c"; getVariable; if L)" + std::to_string(i) + "; push 1; add2; L" + std::to_string(i) + ":";
    return pcode + "; setVariable";
}

} // namespace

// A script the decompiler refuses is written as the error comment wherever it stands,
// and the log names it, once, by its own file, with what the decompiler said of it: the
// bound that refused it, then that it was not decoded. Scripts that decompile add no
// line, even one the decompiler warns of, and the listing formats decompile nothing.
TEST(ScriptExport, ARefusedScriptIsNamedInTheLogWithItsReason)
{
    const std::string deep = testing_support::NestedOperatorScript(300, testing_support::NestedForm::Or);
    const std::string large = SharedConditionals(20);
    const char* const kDeep = "The script is nested too deeply to be decompiled.";
    const char* const kLarge = "The script is too large to be written.";
    constexpr std::uint16_t kButtonPress = 1u << 2, kButtonRelease = 1u << 3;
    const Bytes bytes = movie({
        define_sprite(3, {do_action(large), show_frame()}),
        do_init(3, deep),
        button2(7, {{kButtonPress, large}, {kButtonRelease, "stop"}}),
        place_clip(1, 3, {{kLoad, deep}, {kPress, "play"}}),
        do_action("stop"),
        do_action(deep),
        do_action(R"(push "x"; getVariable; subtract; pop)"),
        show_frame(),
    });
    struct Refused {
        std::string script;
        const char* reason;
    };
    const Refused refused[] = {
        {"Scripts/Frame 0/Action tag #1", kDeep}, {"Scripts/Frame 0/ClipEvent for Sprite 3 at Layer 1/On load", kDeep},
        {"Scripts/Sprite 3/InitClip", kDeep},     {"Scripts/Sprite 3/Frame 0/Action tag #0", kLarge},
        {"Scripts/Button 7/On press", kLarge},
    };
    TempDir dir;
    RecordingInterface log;
    Export(bytes, 0, dir.Path(), log);
    std::vector<std::string> expected;
    for (const Refused& r : refused) {
        expected.push_back(r.script + ": " + r.reason);
        expected.push_back(r.script + ": ActionScript was not decoded.");
        EXPECT_NE(ReadScript(dir / (r.script + ".as")).find(AS::kErrorComment), std::string::npos) << r.script;
    }
    EXPECT_EQ(log.warnings, expected);

    for (int format = 1; format <= 3; ++format) {
        TempDir listing;
        RecordingInterface quiet;
        Export(bytes, format, listing.Path(), quiet);
        EXPECT_EQ(quiet.warnings, std::vector<std::string>{}) << format;
    }
}

namespace {

// The init-clip script of an ActionScript 2 class as the compiler writes it: for each
// package a block that makes it when missing, then the block that defines the class
// when missing, with the constructor kept in a register and assigned below _global,
// then extended, and its prototype kept in a register; a Pop follows each block. `path` lists the packages and the class
// name.
std::string ClassScript(const std::vector<std::string>& path, const std::string& parent)
{
    std::string script, object = "push \"_global\"; getVariable";
    const auto block = [&](const std::string& name, const std::string& label, const std::string& body) {
        script += object + "; push \"" + name + "\"; getMember; not; not; if " + label + "\n" + body + "\n" + label + ": pop\n";
    };
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        block(path[i], "p" + std::to_string(i), object + "; push \"" + path[i] + "\", 0.0, \"Object\"; newObject; setMember");
        object += "; push \"" + path[i] + "\"; getMember";
    }
    std::string body = object + "; push \"" + path.back() + "\"; defineFunction2 () regs=1 { }; storeRegister 1; setMember";
    if (!parent.empty())
        body += "\n" + object + "; push \"" + path.back() + "\"; getMember; push \"_global\"; getVariable; push \"" + parent
                + "\"; getMember; extends";
    block(path.back(), "done", body + "\npush r:1, \"prototype\"; getMember; storeRegister 2; pop");
    return script;
}

// An interface: its constructor is not kept in a register.
const char* const kInterface = R"(push "_global"; getVariable; push "IShape"; getMember; not; not; if done
push "_global"; getVariable; push "IShape"; defineFunction () { }; setMember
done: pop)";

} // namespace

// Classes of the sprites exported under "__Packages." get a source file each under
// their package folders, beside the init-clip scripts they were rebuilt from; the
// listing formats and sprites exported under other names give none.
TEST(ScriptExport, ClassesGoUnderTheirPackageFolders)
{
    const Bytes bytes = movie({
        define_sprite(1, {show_frame()}), define_sprite(2, {show_frame()}), define_sprite(3, {show_frame()}),
        define_sprite(4, {show_frame()}), define_sprite(5, {show_frame()}), define_sprite(6, {show_frame()}),
        export_assets({{1, "__Packages.com.site.Menu"}, {2, "__Packages.IShape"}, {3, "__Packages.com.site.Menu"},
                       {4, "__Packages.x/y.Odd"}, {5, "Menu"}, {6, "__Packages.com.Top"}}),
        do_init(1, ClassScript({"com", "site", "Menu"}, "Base")), do_init(2, kInterface),
        do_init(3, ClassScript({"com", "site", "Menu"}, "")), do_init(4, ClassScript({"x/y", "Odd"}, "")),
        do_init(5, ClassScript({"Plain"}, "")), do_init(6, ClassScript({"com", "Top"}, "")), show_frame(),
    });
    TempDir dir;
    RecordingInterface log;
    std::vector<std::string> classes;
    for (const std::string& file : Export(bytes, 0, dir.Path(), log))
        if (file.rfind("Scripts/Classes", 0) == 0)
            classes.push_back(file);
    // A package name that is no identifier leaves its class a plain init-clip script.
    EXPECT_EQ(classes, (std::vector<std::string>{"Scripts/Classes/IShape.as", "Scripts/Classes/com/Top.as",
                                                 "Scripts/Classes/com/site/Menu (2).as", "Scripts/Classes/com/site/Menu.as"}));
    EXPECT_EQ(ReadScript(dir / "Scripts/Classes/com/site/Menu.as"),
              "// Rebuilt from the init-clip script of Sprite 1\nclass com.site.Menu extends Base\n{\n\n    function Menu()\n"
              "    {\n    }\n\n}\n\n");
    EXPECT_EQ(ReadScript(dir / "Scripts/Classes/com/site/Menu (2).as"),
              "// Rebuilt from the init-clip script of Sprite 3\nclass com.site.Menu\n{\n\n    function Menu()\n    {\n    }\n\n"
              "}\n\n");
    EXPECT_EQ(ReadScript(dir / "Scripts/Classes/IShape.as"),
              "// Rebuilt from the init-clip script of Sprite 2\ninterface IShape\n{\n}\n\n");
    // The init-clip scripts keep their files.
    EXPECT_TRUE(std::filesystem::exists(dir / "Scripts/Sprite 1/InitClip.as"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Scripts/Sprite 4/InitClip.as"));
    EXPECT_TRUE(log.warnings.empty());

    for (int format = 1; format <= 3; ++format) {
        TempDir listing;
        Export(bytes, format, listing.Path(), log);
        EXPECT_FALSE(std::filesystem::exists(listing / "Scripts/Classes")) << format;
    }
}

// A link planted at the classes' folder leaves the classes out, said once, and the
// scripts are still written.
TEST(ScriptExport, ARefusedClassesFolderLeavesOnlyTheClassesOut)
{
    const Bytes bytes = movie({
        define_sprite(1, {show_frame()}), define_sprite(2, {show_frame()}),
        export_assets({{1, "__Packages.com.site.Menu"}, {2, "__Packages.com.Top"}}),
        do_init(1, ClassScript({"com", "site", "Menu"}, "")), do_init(2, ClassScript({"com", "Top"}, "")), show_frame(),
    });
    TempDir dir, elsewhere;
    std::filesystem::create_directories(dir / "Scripts");
    std::filesystem::create_directory_symlink(elsewhere.Path(), dir / "Scripts/Classes");
    RecordingInterface log;
    EXPECT_EQ(Export(bytes, 0, dir.Path(), log),
              (std::vector<std::string>{"Scripts/Sprite 1.as", "Scripts/Sprite 1/InitClip.as", "Scripts/Sprite 2.as",
                                        "Scripts/Sprite 2/InitClip.as"}));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
    ASSERT_EQ(log.warnings.size(), 1u) << testing::PrintToString(log.warnings);
    EXPECT_TRUE(log.warnings[0].starts_with("Cannot create folder \"" + (dir / "Scripts/Classes").string() + "\": "))
        << log.warnings[0];
}

// A clip that stays three frames with one handler gives that handler one file.
TEST(ScriptExport, AClipsHandlerIsWrittenOnceHoweverLongTheClipStays)
{
    TempDir dir;
    RecordingInterface log;
    const auto files = Export(movie({define_sprite(3, {show_frame()}), place_clip(1, 3, {{kLoad, "stop"}}), show_frame(),
                                     show_frame(), show_frame()}),
                              0, dir.Path(), log);
    EXPECT_EQ(files, (std::vector<std::string>{"Scripts/Frame 0.as", "Scripts/Frame 0/ClipEvent for Sprite 3 at Layer 1.as",
                                               "Scripts/Frame 0/ClipEvent for Sprite 3 at Layer 1/On load.as"}));
    EXPECT_TRUE(log.warnings.empty());
}
