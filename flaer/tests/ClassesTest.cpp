#include "flaer/tests/FlaerTestSupport.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/core/ClassCast.h"
#include "as2/classes/AS2Classes.h"
#include "as2/classes/AS2Distiller.h"
#include "fla/document/Fla.h"
#include "flaer/convert/Convert.h"
#include "testing/helpers/PcodeAssembler.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>

using flaer_testing::CRecordingInterface;
using flaer_testing::MovieBuilder;
using testing_support::TempDir;

namespace {

// The init-clip script of class com.site.Menu extends com.site.Base, as the authoring
// tool compiles it: the packages are made when missing, then the constructor is kept
// in a register, assigned and extended.
const char* const kMenuClass = R"(
constantPool "_global", "com", "site", "Menu", "Object", "Base", "prototype"
push c:0; getVariable; push c:1; getMember; not; not; if ns1
push c:0; getVariable; push c:1, 0.0, c:4; newObject; setMember
ns1: pop
push c:0; getVariable; push c:1; getMember; push c:2; getMember; not; not; if ns2
push c:0; getVariable; push c:1; getMember; push c:2, 0.0, c:4; newObject; setMember
ns2: pop
push c:0; getVariable; push c:1; getMember; push c:2; getMember; push c:3; getMember; not; not; if done
push c:0; getVariable; push c:1; getMember; push c:2; getMember; push c:3
defineFunction2 () regs=1 { push "made"; trace }
storeRegister 1; setMember
push c:0; getVariable; push c:1; getMember; push c:2; getMember; push c:3; getMember
push c:0; getVariable; push c:1; getMember; push c:2; getMember; push c:5; getMember
extends
push r:1; push c:6; getMember; storeRegister 2; pop
done: pop
)";

// An interface: its constructor is not kept in a register.
const char* const kShapeInterface = R"(
push "_global"; getVariable; push "IShape"; getMember; not; not; if done
push "_global"; getVariable; push "IShape"; defineFunction () { }; setMember
done: pop
)";

// An older form of a derived class: a new parent instance becomes its prototype.
const char* const kDerivedClass = R"(
push "_global"; getVariable; push "Derived"; getMember; not; not; if done
push "_global"; getVariable; push "Derived"; defineFunction () { }; storeRegister 1; setMember
push "_global"; getVariable; push "Derived"; getMember; push "prototype", 0, "Base"; newObject; storeRegister 2; setMember
done: pop
)";

testing_support::Bytes InitActions(std::uint16_t sprite, const char* script)
{
    testing_support::Bytes body = {static_cast<std::uint8_t>(sprite), static_cast<std::uint8_t>(sprite >> 8)};
    const auto code = testing_support::AssemblePcode(script).bytes;
    body.insert(body.end(), code.begin(), code.end());
    return body;
}

// A movie whose sprites 1, 2 and 4 hold the classes and the interface, and sprite 3 a
// standard class of the authoring tool. A movie for player 6 asks nothing of the
// document's version but what its classes need.
MovieBuilder ClassMovie(std::uint8_t version = 8)
{
    MovieBuilder movie(version);
    movie.Sprite(1, {}).Sprite(2, {}).Sprite(3, {}).Sprite(4, {})
        .Export(1, "__Packages.com.site.Menu").Export(2, "__Packages.IShape").Export(3, "__Packages.mx.core.UIObject")
        .Export(4, "__Packages.Derived")
        .Tag(59, InitActions(1, kMenuClass)).Tag(59, InitActions(2, kShapeInterface)).Tag(59, InitActions(3, kMenuClass))
        .Tag(59, InitActions(4, kDerivedClass))
        .Stop().Show();
    return movie;
}

std::string ReadText(const std::filesystem::path& file)
{
    const auto bytes = testing_support::ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

TEST(ClassesTest, ClassesOfAMovieGoIntoClassFilesAndTheDocumentUsesThem)
{
    const auto movie = ClassMovie().Read();
    TempDir dir;
    CRecordingInterface messages;
    ASSERT_TRUE(ConvertSwfToFla(movie->swf.get(), dir.Path().c_str(), "movie.fla", Tavro::Tuning(), &messages))
        << messages.All();
    EXPECT_EQ(ReadText(dir / "movie_as/com/site/Menu.as"),
              "class com.site.Menu extends com.site.Base\n{\n\n    function Menu()\n    {\n        trace(\"made\");\n"
              "    }\n\n}\n\n");
    EXPECT_EQ(ReadText(dir / "movie_as/IShape.as"), "interface IShape\n{\n}\n\n");
    EXPECT_EQ(ReadText(dir / "movie_as/Derived.as"), "class Derived extends Base\n{\n\n    function Derived()\n    {\n    }\n\n}\n\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "movie_as/mx"));
    EXPECT_EQ(ReadText(dir / "movie.flp"),
              "<flash_project name=\"movie\" version=\"1\">\n"
              "\t<project_file path=\"./movie.fla\" filetype=\"fla\" profile=\"\" def_file=\"true\" />\n"
              "\t<project_file path=\"./movie_as/com/site/Menu.as\" filetype=\"as\" />\n"
              "\t<project_file path=\"./movie_as/IShape.as\" filetype=\"as\" />\n"
              "\t<project_file path=\"./movie_as/Derived.as\" filetype=\"as\" />\n"
              "</flash_project>\n");
    // The document is raised to a version that reads class files and points at them.
    std::unique_ptr<Fla::CFla> fla;
    std::unique_ptr<AS2::OopInfo> classes;
    Fla::CStream::Version version{};
    ASSERT_TRUE(Tavro::Convert(ClassMovie(6).Read()->swf.get(), Tavro::Tuning(), &messages, "movie_as", fla, classes,
                               version));
    EXPECT_EQ(version, Fla::CStream::Version2);
    EXPECT_EQ(fla->m_ActionScriptVersion, 2);
    EXPECT_EQ(fla->m_ClassPath, "movie_as");
}

TEST(ClassesTest, OptionsDecideWhichClassesAreRebuilt)
{
    const auto movie = ClassMovie().Read();
    const auto convert = [&movie](const Tavro::Tuning& tuning) {
        std::unique_ptr<Fla::CFla> fla;
        std::unique_ptr<AS2::OopInfo> classes;
        Fla::CStream::Version version{};
        CRecordingInterface messages;
        EXPECT_TRUE(Tavro::Convert(movie->swf.get(), tuning, &messages, "m_as", fla, classes, version));
        std::vector<std::string> names;
        for (std::size_t i = 0; classes && i < classes->GetSize(); ++i)
            if (const AS2::Definition* d = classes->Get(i))
                names.push_back(d->m_Name);
        return names;
    };
    Tavro::Tuning tuning;
    EXPECT_EQ(convert(tuning), (std::vector<std::string>{"com.site.Menu", "IShape", "Derived"}));
    tuning.script.convertStandardClasses = true;
    EXPECT_EQ(convert(tuning), (std::vector<std::string>{"com.site.Menu", "IShape", "com.site.Menu", "Derived"}));
    tuning.script.scriptTuning.decompileScripts = false;
    EXPECT_TRUE(convert(tuning).empty());
}

TEST(ClassesTest, ScriptsThatDefineNoClassAreNotTaken)
{
    CRecordingInterface messages;
    AS2::OopInfo info;
    const auto document = testing_support::ReadMovie(MovieBuilder(8).Tag(59, InitActions(1, "push \"_global\"; getVariable; pop")).Show().Build());
    const auto* tag = dyn_cast<const CDoInitActionsTag>(document.swf->m_Tags->GetTag(0));
    ASSERT_NE(tag, nullptr);
    EXPECT_FALSE((AS2::Distiller{AS::Tuning(), &messages, 8}.Distill(info, tag, 0)));
    EXPECT_TRUE(info.IsEmpty());
}

} // namespace

namespace {

TEST(ClassesTest, AChosenVersionIsRaisedForClassesOnlyWhenTheUserAgrees)
{
    const std::string leftOut =
        "Kept below Flash 7, the document does not use the ActionScript 2 class files written beside it.";
    // A movie for Flash Player 8 asks for version 8 first; refused, the classes still ask
    // for the version 7 they need, and a refusal of it says what it costs, once.
    const struct {
        std::uint8_t player;
        std::vector<std::uint16_t> answers;
        Fla::CStream::Version version;
    } cases[] = {
        {6, {1}, Fla::CStream::Version2},
        {6, {2}, Fla::CStream::Version1},
        {8, {2, 1}, Fla::CStream::Version2},
        {8, {2, 2}, Fla::CStream::Version1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("player " + std::to_string(c.player) + ", answers " + testing::PrintToString(c.answers));
        const auto movie = ClassMovie(c.player).Read();
        CRecordingInterface messages;
        messages.m_Answers = c.answers;
        Tavro::Tuning tuning;
        tuning.fla.fileType = 1;
        std::unique_ptr<Fla::CFla> fla;
        std::unique_ptr<AS2::OopInfo> classes;
        Fla::CStream::Version version{};
        ASSERT_TRUE(Tavro::Convert(movie->swf.get(), tuning, &messages, "m_as", fla, classes, version));
        EXPECT_EQ(messages.m_Asked, c.answers.size());
        EXPECT_EQ(version, c.version);
        // Refused: the classes are still written, but the document does not use them.
        const bool refused = c.version == Fla::CStream::Version1;
        EXPECT_EQ(fla->m_ActionScriptVersion, refused ? 1 : 2);
        EXPECT_NE(classes, nullptr);
        const auto warnings = messages.Texts("warning");
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), leftOut), refused ? 1 : 0) << messages.All();
    }
}

} // namespace

namespace {

// Converting a movie without classes over the document of one with classes leaves
// no project or class files of the old one behind.
TEST(ClassesTest, ADocumentWithoutClassesReplacesTheProjectOfOneWithClasses)
{
    TempDir dir;
    CRecordingInterface messages;
    ASSERT_TRUE(ConvertSwfToFla(ClassMovie().Read()->swf.get(), dir.Path().c_str(), "movie.fla", Tavro::Tuning(), &messages));
    ASSERT_TRUE(std::filesystem::exists(dir / "movie.flp"));
    const auto plain = MovieBuilder(8).Stop().Show().Read();
    ASSERT_TRUE(ConvertSwfToFla(plain->swf.get(), dir.Path().c_str(), "movie.fla", Tavro::Tuning(), &messages))
        << messages.All();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"movie.fla"});
    EXPECT_TRUE(messages.Texts("warning").empty()) << messages.All();
}

TEST(ClassesTest, ADocumentThatWasNotSavedFailsTheConversionWithoutAQuestion)
{
    const auto movie = ClassMovie().Read();
    TempDir dir;
    std::filesystem::create_directory(dir / "movie.fla");   // in the way of the document
    CRecordingInterface messages;
    EXPECT_FALSE(ConvertSwfToFla(movie->swf.get(), dir.Path().c_str(), "movie.fla", Tavro::Tuning(), &messages));
    // Going on could not give the document: nothing is asked.
    EXPECT_TRUE(messages.Texts("error").empty()) << messages.All();
    EXPECT_EQ(messages.Texts("critical"),
              std::vector<std::string>{"Cannot create \"movie.fla\" file: Is a directory."});
    // The headline first, then why.
    const auto error = std::find_if(messages.m_Lines.begin(), messages.m_Lines.end(),
                                    [](const auto& line) { return line.kind == "critical"; });
    ASSERT_NE(error, messages.m_Lines.end());
    ASSERT_NE(error + 1, messages.m_Lines.end()) << messages.All();
    EXPECT_EQ((error + 1)->kind, "warning");
    EXPECT_EQ((error + 1)->text, "The file \"" + (dir / "movie.fla").string() + "\" could not be written: Is a directory.");
    const auto said = messages.Texts("message");
    EXPECT_EQ(std::count(said.begin(), said.end(), "File conversion finished."), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "movie.fla"));
    // Neither the project nor a class file, nor a temporary file of the document.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"movie.fla"});
}

// The document is saved but its class files are not: the answer to "An error has
// occured while saving FLP or AS file(s)." is the job's. Going on ends it well with
// the document and a warning naming what was not written; stopping fails it and
// removes everything the conversion wrote.
TEST(ClassesTest, TheAnswerToAFailedClassFileDecidesTheJob)
{
    const auto movie = ClassMovie().Read();
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        TempDir dir;
        // A file where the package folder "com" goes: the class cannot be written.
        std::filesystem::create_directory(dir / "movie_as");
        std::ofstream(dir / "movie_as/com") << "in the way";
        CRecordingInterface messages;
        messages.m_ErrorAnswer = answer;
        EXPECT_EQ(ConvertSwfToFla(movie->swf.get(), dir.Path().c_str(), "movie.fla", Tavro::Tuning(), &messages),
                  answer == 1)
            << messages.All();
        EXPECT_EQ(messages.Texts("error"), std::vector<std::string>{"An error has occured while saving FLP or AS file(s)."});
        const auto said = messages.Texts("message");
        EXPECT_EQ(std::count(said.begin(), said.end(), "File conversion finished."), answer);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
            names.push_back(std::filesystem::relative(entry.path(), dir.Path()).string());
        std::sort(names.begin(), names.end());
        const auto warnings = messages.Texts("warning");
        if (answer == 1) {
            EXPECT_EQ(names, (std::vector<std::string>{"movie.fla", "movie.flp", "movie_as", "movie_as/Derived.as",
                                                       "movie_as/IShape.as", "movie_as/com"}));
            ASSERT_FALSE(warnings.empty());
            EXPECT_EQ(warnings.back(),
                      "The document was saved without \"" + (dir / "movie_as/com/site/Menu.as").string() + "\".");
        } else {
            // What was there before stays; what the conversion wrote, the classes
            // outside the package among it, is gone.
            EXPECT_EQ(names, (std::vector<std::string>{"movie_as", "movie_as/com"}));
        }
    }
}

} // namespace
