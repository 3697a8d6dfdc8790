#include "flaer/tests/FlaerTestSupport.h"

#include "as/support/ASStringStream.h"
#include "as2/classes/AS2Definition.h"
#include "fla/document/Fla.h"
#include "flaer/context/VersionEnquirer.h"
#include "flaer/convert/Convert.h"
#include "flaer/convert/Flp.h"
#include "flaer/log/LogStrings.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>

using flaer_testing::CRecordingInterface;
using flaer_testing::MovieBuilder;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// A movie with a background, labels, scripts, two placed objects and several frames.
MovieBuilder SampleMovie(std::uint8_t version = 6)
{
    MovieBuilder movie(version);
    movie.Background(0x33, 0x66, 0x99).Shape(1).Shape(2)
        .Place(1, 1).Label("intro").Stop().Show(3)
        .Place(2, 2, 100).Show(2)
        .Label("end").Move(1, 200).Show();
    return movie;
}

std::vector<std::string> Files(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ConvertTest, DocumentsCarryTheMovieAtEverySaveVersion)
{
    const auto movie = SampleMovie().Read(5500, 4000, 29.96875f);
    for (int version = 6; version <= 9; ++version) {
        SCOPED_TRACE(version);
        TempDir dir;
        CRecordingInterface messages;
        Tavro::Tuning tuning;
        tuning.fla.fileType = version - 5;
        ASSERT_TRUE(ConvertSwfToFla(movie->swf.get(), dir.Path().c_str(), "movie.fla", tuning, &messages)) << messages.All();
        const auto facts = flaer_testing::ReadFacts(dir / "movie.fla");
        EXPECT_EQ(facts.at("stage"), "5500 4000");
        EXPECT_EQ(facts.at("framerate"), "29.96875");
        EXPECT_EQ(facts.at("background"), "51 102 153 255");
        EXPECT_EQ(facts.at("frames"), "6");
        // Layers by depth, then the script and label layers; spans from the movie.
        EXPECT_EQ(facts.at("layer.0"), "Layer 1\t5,1");
        EXPECT_EQ(facts.at("layer.1"), "Layer 2\t3,3");
        EXPECT_EQ(facts.at("layer.2"), "Script 0\t6");
        EXPECT_EQ(facts.at("layer.3"), "Labels Layer\t5,1");
        EXPECT_EQ(facts.count("layer.4"), 0u);
        EXPECT_EQ(Files(dir.Path()), std::vector<std::string>{"movie.fla"});
        EXPECT_EQ(messages.Texts("message"),
                  (std::vector<std::string>{"Starting conversion...", "Saving file \"movie.fla\"...", "File conversion finished."}));
        EXPECT_EQ(messages.m_Percents.back(), 100);
    }
}

TEST(ConvertTest, DocumentTextIsWideFromFlash7AndWindows1252Before)
{
    const auto movie = SampleMovie().Read();
    Tavro::Tuning tuning;
    tuning.visibleLayer.layerNameForVisibleLayers = "Ébène ☃ 😀";
    tuning.frameLabel.layerNameForFrameLabel = "€";   // in Windows-1252 too
    const struct {
        int version;
        const char* layer;
    } cases[] = {
        {6, "Ébène ? ? 1"},
        {7, "Ébène ☃ 😀 1"},
        {8, "Ébène ☃ 😀 1"},
        {9, "Ébène ☃ 😀 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TempDir dir;
        CRecordingInterface messages;
        tuning.fla.fileType = c.version - 5;
        ASSERT_TRUE(ConvertSwfToFla(movie->swf.get(), dir.Path().c_str(), "movie.fla", tuning, &messages)) << messages.All();
        const auto facts = flaer_testing::ReadFacts(dir / "movie.fla");
        EXPECT_EQ(facts.at("layer.0"), std::string(c.layer) + "\t5,1");
        EXPECT_EQ(facts.at("layer.3"), "€\t5,1");
    }
}

// A movie's frame rate is 8.8 fixed point; the document keeps every rate it can hold,
// the smallest and the largest too, as the independent reader reads it back.
TEST(ConvertTest, EveryFrameRateAMovieCanHoldReadsBack)
{
    for (const char* rate : {"12", "12.25", "12.5", "29.96875", "0.00390625", "255.99609375", "120.75"}) {
        SCOPED_TRACE(rate);
        const auto movie = SampleMovie().Read(5500, 4000, std::stof(rate));
        TempDir dir;
        CRecordingInterface messages;
        ASSERT_TRUE(ConvertSwfToFla(movie->swf.get(), dir.Path().c_str(), "movie.fla", Tavro::Tuning(), &messages));
        EXPECT_EQ(flaer_testing::ReadFacts(dir / "movie.fla").at("framerate"), rate);
    }
}

TEST(ConvertTest, TheSameMovieGivesTheSameBytes)
{
    setenv("SOURCE_DATE_EPOCH", "1000000000", 1);
    const auto movie = SampleMovie().Read();
    TempDir dir;
    for (const char* name : {"a.fla", "b.fla"}) {
        CRecordingInterface messages;
        ASSERT_TRUE(ConvertSwfToFla(movie->swf.get(), dir.Path().c_str(), name, Tavro::Tuning(), &messages));
    }
    unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(testing_support::ReadBytes(dir / "a.fla"), testing_support::ReadBytes(dir / "b.fla"));
}

TEST(ConvertTest, VersionsAreRaisedOnlyAsTheEnquirerAllows)
{
    CRecordingInterface messages;
    messages.m_Answers = {2};   // no
    Tavro::UpdateVersionEnquirer enquirer(&messages, Fla::CStream::Version2);
    EXPECT_FALSE(enquirer.ConfirmImpl(Fla::CStream::Version3));
    ASSERT_EQ(messages.Texts("question").size(), 1u);
    EXPECT_NE(messages.Texts("question")[0].find("Flash 7 format"), std::string::npos);
    EXPECT_NE(messages.Texts("question")[0].find("saved in Macromedia Flash 8."), std::string::npos);
    EXPECT_NE(messages.Texts("question")[0].find("convert to version 8 "), std::string::npos);
    // A refusal holds, for that version and those below it; lower ones are granted.
    EXPECT_FALSE(enquirer.ConfirmImpl(Fla::CStream::Version3));
    EXPECT_TRUE(enquirer.ConfirmImpl(Fla::CStream::Version2));
    EXPECT_TRUE(enquirer.ConfirmImpl(Fla::CStream::Version1));
    EXPECT_EQ(messages.m_Asked, 1u);
    EXPECT_EQ(enquirer.GetCurrent(), Fla::CStream::Version2);
    // A yes (or no answer at all) raises it, and a later version is asked again.
    EXPECT_TRUE(enquirer.ConfirmImpl(Fla::CStream::Version4));
    EXPECT_EQ(enquirer.GetCurrent(), Fla::CStream::Version4);

    Tavro::DefaultVersionEnquirer automatic;
    EXPECT_TRUE(automatic.ConfirmImpl(Fla::CStream::Version3));
    EXPECT_TRUE(automatic.ConfirmImpl(Fla::CStream::Version2));
    EXPECT_EQ(automatic.GetCurrent(), Fla::CStream::Version3);
}

TEST(ConvertTest, VersionAndPlayerFollowTheMovieAndTheOptions)
{
    struct Case {
        std::uint8_t swfVersion;
        bool flash8Feature;
        std::int32_t fileType;
        std::int32_t destSwfVersion;
        std::vector<std::uint16_t> answers;
        int expectedVersion;
        int expectedPlayer;
        std::size_t questions;
    };
    const Case cases[] = {
        {5, false, 0, 0, {}, 1, 5, 0},
        // The automatic choice publishes for the movie's own player, in the oldest
        // version that can.
        {6, false, 0, 0, {}, 1, 6, 0},
        {7, false, 0, 0, {}, 2, 7, 0},
        {8, false, 0, 0, {}, 3, 8, 0},
        {9, false, 0, 0, {}, 4, 9, 0},
        {10, false, 0, 0, {}, 4, 9, 0},
        {7, false, 1, 0, {1}, 2, 7, 1},   // a version the user fixed lower asks first
        {8, false, 1, 0, {2}, 1, 6, 1},   // and, refused, publishes for the newest player it can
        {9, false, 3, 0, {2}, 3, 8, 1},
        {8, false, 0, 6, {}, 1, 6, 0},    // a player the user chose wins
        {8, false, 0, 1, {}, 3, 8, 0},    // the player of the document's version follows the movie too
        {8, false, 1, 1, {1}, 3, 8, 1},
        {8, false, 1, 1, {2}, 1, 6, 1},
        {5, true, 0, 1, {}, 3, 8, 0},     // and the version raised for a feature
        {8, true, 0, 0, {}, 3, 8, 0},     // a PlaceObject3 needs version 3: no question in automatic mode
        {8, true, 2, 0, {2}, 2, 7, 1},    // the user keeps version 2
        {8, true, 2, 1, {1}, 3, 8, 1},    // the user agrees; the player follows the document
        {6, false, 3, 7, {}, 3, 7, 0},
        {6, false, 9, 0, {}, 4, 6, 0},    // out of range: the nearest version
        {6, false, -4, 0, {}, 1, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "swf " << int(c.swfVersion) << " fileType " << c.fileType);
        MovieBuilder movie(c.swfVersion);
        movie.Shape(1);
        if (c.flash8Feature)
            movie.PlaceWithFilters(1, 1);
        movie.Show();
        const auto read = movie.Read();
        CRecordingInterface messages;
        messages.m_Answers = c.answers;
        Tavro::Tuning tuning;
        tuning.fla.fileType = c.fileType;
        tuning.fla.destSwfVersion = c.destSwfVersion;
        std::unique_ptr<Fla::CFla> fla;
        std::unique_ptr<AS2::OopInfo> classes;
        Fla::CStream::Version version{};
        ASSERT_TRUE(Tavro::Convert(read->swf.get(), tuning, &messages, "m_as", fla, classes, version));
        EXPECT_EQ(version, c.expectedVersion);
        EXPECT_EQ(fla->m_PlayerVersion, c.expectedPlayer);
        EXPECT_EQ(fla->m_ActionScriptVersion, 1);
        EXPECT_EQ(messages.m_Asked, c.questions);
    }
}

TEST(ConvertTest, NeedV8FindsTheLaterTagsAndFocalGradients)
{
    const auto needs = [](MovieBuilder movie) { return Tavro::VersionDetector::NeedV8(movie.Show().Read()->swf.get()); };
    EXPECT_FALSE(needs(SampleMovie()));
    EXPECT_TRUE(needs(MovieBuilder(8).Tag(78, {1, 0, 0})));   // DefineScalingGrid
    EXPECT_TRUE(needs(MovieBuilder(8).Sprite(3, {{70, {0x02, 0x00, 1, 0, 1, 0}}, {1, {}}})));
    // A DefineShape3 whose one fill style is a focal radial gradient of one record.
    MovieBuilder focal(8);
    focal.Tag(32, {1, 0, 0, 1, 0x13, 0, 0, 1, 0x00, 0xFF, 0, 0, 0xFF, 0x00, 0x80, 0, 0, 0});
    EXPECT_TRUE(needs(focal));
}

TEST(ConvertTest, FailuresAreReportedAndLeaveNoDocument)
{
    const auto movie = SampleMovie().Read();
    {
        TempDir dir;
        CRecordingInterface messages;
        EXPECT_FALSE(ConvertSwfToFla(movie->swf.get(), dir.Path().c_str(), "a", Tavro::Tuning(), &messages));
        EXPECT_EQ(messages.Texts("error"), std::vector<std::string>{"Cannot create \"a\" file."});
        EXPECT_TRUE(messages.Texts("message").empty());
        EXPECT_TRUE(Files(dir.Path()).empty());
    }
    // A document that cannot be saved ends the job: nothing is asked, since going on
    // could not make it a success.
    for (const int answer : {0, 1}) {
        TempDir dir;
        CRecordingInterface messages;
        messages.m_ErrorAnswer = answer;
        const fs::path missing = dir / "missing";
        EXPECT_FALSE(ConvertSwfToFla(movie->swf.get(), missing.c_str(), "movie.fla", Tavro::Tuning(), &messages));
        EXPECT_TRUE(messages.Texts("error").empty()) << messages.All();
        EXPECT_EQ(messages.Texts("critical"),
                  std::vector<std::string>{"Cannot create \"movie.fla\" file: No such file or directory."});
        const auto said = messages.Texts("message");
        EXPECT_EQ(std::count(said.begin(), said.end(), "File conversion finished."), 0);
        EXPECT_TRUE(Files(dir.Path()).empty());
    }
}

// A class that prints its header and an empty body.
class TestClass : public AS2::Definition {
public:
    explicit TestClass(std::string name) : Definition(std::move(name), "", kClass) {}
    void WriteImpl(AS::StringStream& out) const override
    {
        out << "class ";
        WriteMeAndParent(out);
        out.WriteBlockBegin(true);
        out.WriteBlockEnd(true);
    }
};

std::string ReadText(const fs::path& file)
{
    const auto bytes = testing_support::ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

TEST(ConvertTest, ClassFilesFollowTheirPackages)
{
    TempDir dir;
    CRecordingInterface messages;
    AS2::OopInfo classes;
    classes.Add(0, std::make_unique<TestClass>("com.site.Menu"));
    classes.Add(2, std::make_unique<TestClass>("com.site.Item"));
    classes.Add(3, std::make_unique<TestClass>("Top"));
    fs::create_directories(dir / "movie_as" / "com");   // an existing folder is reused
    ASSERT_TRUE(Tavro::Flp(AS::Tuning(), &messages).Save(classes, dir.Path().string(), "movie.fla")) << messages.All();
    EXPECT_EQ(messages.m_Lines.size(), 0u) << messages.All();
    EXPECT_EQ(Files(dir.Path()), (std::vector<std::string>{"movie.flp", "movie_as", "movie_as/Top.as", "movie_as/com",
                                                           "movie_as/com/site", "movie_as/com/site/Item.as",
                                                           "movie_as/com/site/Menu.as"}));
    EXPECT_EQ(ReadText(dir / "movie.flp"),
              "<flash_project name=\"movie\" version=\"1\">\n"
              "\t<project_file path=\"./movie.fla\" filetype=\"fla\" profile=\"\" def_file=\"true\" />\n"
              "\t<project_file path=\"./movie_as/com/site/Menu.as\" filetype=\"as\" />\n"
              "\t<project_file path=\"./movie_as/com/site/Item.as\" filetype=\"as\" />\n"
              "\t<project_file path=\"./movie_as/Top.as\" filetype=\"as\" />\n"
              "</flash_project>\n");
    // The printer ends the block with a line end, and the file adds one.
    EXPECT_EQ(ReadText(dir / "movie_as/Top.as"), "class Top\n{\n}\n\n");
    const auto xmllint = testing_support::RunCommand({"xmllint", "--noout", (dir / "movie.flp").string()});
    EXPECT_EQ(xmllint.status, 0) << "xmllint (libxml2-utils) refused the project file: " << xmllint.err;
}

TEST(ConvertTest, ClassNamesFromTheMovieCannotLeaveTheClassFolder)
{
    TempDir dir;
    CRecordingInterface messages;
    AS2::OopInfo classes;
    classes.Add(0, std::make_unique<TestClass>("...evil"));
    classes.Add(1, std::make_unique<TestClass>("a/b.c\x01"));
    classes.Add(2, std::make_unique<TestClass>("x.Same"));
    classes.Add(3, std::make_unique<TestClass>("x.Same"));
    const std::string name = "m&<\"x\".fla";
    ASSERT_TRUE(Tavro::Flp(AS::Tuning(), &messages).Save(classes, dir.Path().string(), name)) << messages.All();
    const std::string base = "m&<\"x\"_as";
    EXPECT_EQ(Files(dir.Path()), (std::vector<std::string>{
        "m&<\"x\".flp", base, base + "/_", base + "/_/_", base + "/_/_/_", base + "/_/_/_/evil.as", base + "/a_b",
        base + "/a_b/c_.as", base + "/x", base + "/x/Same.as", base + "/x/Same_2.as"}));
    // The second class of one name is kept, under a name of its own, with a warning.
    EXPECT_EQ(messages.Texts("warning").size(), 1u) << messages.All();
    const auto xmllint = testing_support::RunCommand({"xmllint", "--noout", (dir / "m&<\"x\".flp").string()});
    EXPECT_EQ(xmllint.status, 0) << "xmllint (libxml2-utils) refused the project file: " << xmllint.err;
    EXPECT_NE(ReadText(dir / "m&<\"x\".flp").find("name=\"m&amp;&lt;&quot;x&quot;\""), std::string::npos);
}

// Class and package names of any length give files: a name is cut to what a folder
// entry may hold, and the temporary name it is written under fits as well.
TEST(ConvertTest, ClassesOfTheLongestNamesAreWritten)
{
    TempDir dir;
    CRecordingInterface messages;
    AS2::OopInfo classes;
    const std::string package(255, 'p');
    classes.Add(0, std::make_unique<TestClass>(std::string(245, 'A')));
    classes.Add(1, std::make_unique<TestClass>(std::string(252, 'B')));
    classes.Add(2, std::make_unique<TestClass>(package + "." + std::string(400, 'C')));
    ASSERT_TRUE(Tavro::Flp(AS::Tuning(), &messages).Save(classes, dir.Path().string(), "movie.fla")) << messages.All();
    EXPECT_EQ(messages.m_Lines.size(), 0u) << messages.All();
    const std::vector<std::string> written = {"movie_as/" + std::string(245, 'A') + ".as",
                                              "movie_as/" + std::string(252, 'B') + ".as",
                                              "movie_as/" + package + "/" + std::string(252, 'C') + ".as"};
    EXPECT_EQ(Files(dir.Path()), (std::vector<std::string>{"movie.flp", "movie_as", written[0], written[1],
                                                           "movie_as/" + package, written[2]}));
    const std::string project = ReadText(dir / "movie.flp");
    for (const std::string& file : written)
        EXPECT_NE(project.find("path=\"./" + file + "\""), std::string::npos) << file;
}

// A document converted again under its old name takes its class files along: what the
// old project listed and the new document no longer has goes, with the folders it
// leaves empty and, when no classes are left, the project itself. Files no project
// listed stay.
TEST(ConvertTest, ClassFilesOfAReplacedDocumentGoWithIt)
{
    TempDir dir;
    const std::string folder = dir.Path().string();
    CRecordingInterface messages;
    AS2::OopInfo before;
    before.Add(0, std::make_unique<TestClass>("com.site.Menu"));
    before.Add(1, std::make_unique<TestClass>("Top"));
    before.Add(2, std::make_unique<TestClass>("old.Gone"));
    ASSERT_TRUE(Tavro::Flp(AS::Tuning(), &messages).Save(before, folder, "movie.fla")) << messages.All();
    std::ofstream(dir / "movie_as/com/Notes.as") << "the user's own";

    const auto listed = Tavro::Flp::ListedClassFiles(folder, "movie.fla");
    EXPECT_EQ(listed, (std::vector<std::string>{"/movie_as/com/site/Menu.as", "/movie_as/Top.as", "/movie_as/old/Gone.as"}));
    AS2::OopInfo after;
    after.Add(0, std::make_unique<TestClass>("Top"));
    Tavro::Flp second(AS::Tuning(), &messages);
    ASSERT_TRUE(second.Save(after, folder, "movie.fla"));
    second.RemoveLeftovers(folder, "movie.fla", listed);
    EXPECT_EQ(Files(dir.Path()),
              (std::vector<std::string>{"movie.flp", "movie_as", "movie_as/Top.as", "movie_as/com", "movie_as/com/Notes.as"}));
    EXPECT_EQ(Tavro::Flp::ListedClassFiles(folder, "movie.fla"), std::vector<std::string>{"/movie_as/Top.as"});

    Tavro::Flp(AS::Tuning(), &messages).RemoveLeftovers(folder, "movie.fla", Tavro::Flp::ListedClassFiles(folder, "movie.fla"));
    EXPECT_EQ(Files(dir.Path()), (std::vector<std::string>{"movie_as", "movie_as/com", "movie_as/com/Notes.as"}));
    EXPECT_EQ(messages.m_Lines.size(), 0u) << messages.All();

    // A project naming files outside its class folder names nothing to remove.
    std::ofstream(dir / "movie.flp") << "<flash_project name=\"movie\" version=\"1\">\n"
                                        "\t<project_file path=\"./movie_as/../../x.as\" filetype=\"as\" />\n"
                                        "\t<project_file path=\"./other_as/y.as\" filetype=\"as\" />\n"
                                        "\t<project_file path=\"./movie_as/com/Notes.as\" filetype=\"fla\" />\n"
                                        "</flash_project>\n";
    EXPECT_TRUE(Tavro::Flp::ListedClassFiles(folder, "movie.fla").empty());
}

TEST(ConvertTest, UnwritableFoldersAreWarningsAndAFailure)
{
    TempDir dir;
    CRecordingInterface messages;
    AS2::OopInfo classes;
    classes.Add(0, std::make_unique<TestClass>("a.A"));
    classes.Add(1, std::make_unique<TestClass>("B"));
    const fs::path missing = dir / "missing";
    EXPECT_FALSE(Tavro::Flp(AS::Tuning(), &messages).Save(classes, missing.string(), "movie.xfl.fla"));
    EXPECT_EQ(messages.Texts("warning"),
              (std::vector<std::string>{"Cannot create \"" + missing.string() + "/movie.xfl_as\" directory: \"" +
                                            missing.string() +
                                            "\": No such file or directory; the class files in it are not written.",
                                        "Cannot create \"" + missing.string() + "/movie.xfl.flp\" file: \"" +
                                            missing.string() + "\": No such file or directory."}));

    // A package folder that cannot be made is said once for all its classes; the
    // classes elsewhere are written.
    CRecordingInterface package;
    fs::create_directory(dir / "movie_as");
    std::ofstream(dir / "movie_as" / "a") << "a file where the package folder goes";
    classes.Add(2, std::make_unique<TestClass>("a.C"));
    EXPECT_FALSE(Tavro::Flp(AS::Tuning(), &package).Save(classes, dir.Path().string(), "movie.fla"));
    EXPECT_EQ(package.Texts("warning"),
              (std::vector<std::string>{"Cannot create \"" + (dir / "movie_as/a").string() + "\" directory: \"" +
                                        (dir / "movie_as/a").string() +
                                        "\" is not a folder; the class files in it are not written."}))
        << package.All();
    EXPECT_TRUE(fs::is_regular_file(dir / "movie_as/B.as"));
}

// What a conversion leaves out must be said: a document without the movie's texts,
// sounds or button colours must never pass for a complete one. Once per kind, however
// many items.
TEST(ConvertTest, KindsNotConvertedYetAreNamedOnce)
{
    // A movie of ActionScript 3 that holds no bytecode.
    const char* const kMarkedAs3 =
        "ActionScript 3 is not converted: the movie is marked as one of ActionScript 3, the document is one of "
        "ActionScript 1 and 2.";
    const struct {
        const char* movie;
        std::vector<std::string> warnings;
    } cases[] = {
        {"swf-tags/DefineShape4.swf", {kMarkedAs3}},
        {"swf-tags/DefineButton-MX.swf", {}},
        {"swf-tags/DefineMorphShape-MX.swf", {}},
        {"swf-tags/DefineButtonCxformSound-MX.swf",
         {"Colour transforms of buttons are not converted; the document leaves them out."}},
        {"swf-tags/DefineScalingGrid.swf",
         {kMarkedAs3, "Scaling grids are not converted; the document leaves them out."}},
        {"swf-tags/PlaceObject3-theworks.swf",
         {"Runtime bitmap caching of placements is not converted; the document leaves it out.",
          "Visibility, background colours and class names of placements are not converted; the document leaves "
          "them out."}},
        {"swf-tags/SoundStreamHead2.swf", {kMarkedAs3}},
        {"swf-tags/Avm2Dummy.swf",
         {"ActionScript 3 is not converted: the movie's ActionScript 3 code (1 block) is left out."}},
        {"ruffle-avm1/define_font_glyph_table_overlap/test.swf",
         {"ActionScript 3 is not converted: the movie's ActionScript 3 code (5 blocks) is left out."}},
        {"swf-tags/DefineText2-MX.swf", {}},
        {"swf-tags/DefineBitsJpeg2-MX.swf", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        testing_support::ReadMovie read(testing_support::ReadBytes(testing_support::CorpusDir() / c.movie));
        ASSERT_TRUE(read.ok);
        TempDir dir;
        CRecordingInterface messages;
        ASSERT_TRUE(ConvertSwfToFla(read.swf.get(), dir.Path().c_str(), "movie.fla", Tavro::Tuning(), &messages))
            << messages.All();
        EXPECT_EQ(messages.Texts("warning"), c.warnings) << messages.All();
    }
}

} // namespace
