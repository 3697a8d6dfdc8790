// The tag repair that runs before a conversion under normalizeTags: movies that free
// and reuse character ids, judged by the independent parser (python3-yaswfp) on the
// repaired movie and by what the conversion of it holds.

#include "flaer/tests/FlaerTestSupport.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/shapes/FillStyles.h"
#include "flaer/convert/Convert.h"
#include "flaer/log/LogStrings.h"
#include "flaer/repair/Librarizer.h"
#include "testing/helpers/TagBuilder.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>

using flaer_testing::CRecordingInterface;
using flaer_testing::MovieBuilder;
using flaer_testing::ShapeBuilder;
using testing_support::Bytes;
using testing_support::TempDir;

namespace {

// Two bytes, low byte first, as ids are written in tag bodies: 0x0105 gives {0x05, 0x01}, and id 5
// gives {5, 0}.
Bytes Id(std::uint16_t id)
{
    return {static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)};
}

MovieBuilder& Free(MovieBuilder& movie, std::uint16_t id)
{
    // A FreeCharacter tag whose body is only the id; the cases below use it to mark the point
    // after which that id is defined anew.
    return movie.Tag(SwfTag::FreeCharacter, Id(id));
}

// A closed outline of `sides` edges (3 or 4), filled, so that the two drawings can be
// told apart in the converted document.
testing_support::TagRecord Outline(std::uint16_t id, int sides)
{
    // Each path returns to its start: the triangle's edges sum to 100-50-50 = 0 across and
    // 0+100-100 = 0 down, and the square's sum to zero likewise.
    ShapeBuilder shape(3, id);
    shape.Solid(255, 0, 0).Styles(-1, 1, -1).MoveTo(0, 0);
    if (sides == 3)
        shape.Edge(100, 0).Edge(-50, 100).Edge(-50, -100);
    else
        shape.Edge(100, 0).Edge(0, 100).Edge(-100, 0).Edge(0, -100);
    return shape.Record();
}

// A shape filled with bitmap `bitmap` (clipped).
testing_support::TagRecord BitmapFilled(std::uint16_t id, std::uint16_t bitmap)
{
    ShapeBuilder shape(3, id);
    // Uses the same style indices as Outline, and its three edges close: 100+0-100 = 0 and
    // 0+100-100 = 0.
    shape.Bitmap(0x41, bitmap).Styles(-1, 1, -1).MoveTo(0, 0).Edge(100, 0).Edge(0, 100).Edge(-100, -100);
    return shape.Record();
}

// A JPEG bitmap whose image bytes are not looked at by the repair.
MovieBuilder& Bitmap(MovieBuilder& movie, std::uint16_t id)
{
    // The id comes first, then a fixed four-byte image body, so any two bitmaps in these tests
    // differ only in their id.
    Bytes body = Id(id);
    body.insert(body.end(), {0xFF, 0xD8, 0xFF, 0xD9});
    return movie.Tag(SwfTag::DefineBitsJPEG2, body);
}

Bytes PlaceRecord(std::uint16_t depth, std::uint16_t id)
{
    // A flags byte, then the depth and the character id, each as two low-first bytes: depth 1 and
    // id 7 give {0x02, 1, 0, 7, 0}.
    Bytes body = {0x02};
    const Bytes d = Id(depth), i = Id(id);
    body.insert(body.end(), d.begin(), d.end());
    body.insert(body.end(), i.begin(), i.end());
    return body;
}

testing_support::TagRecord PlacementOf(std::uint16_t depth, std::uint16_t id)
{
    return {SwfTag::PlaceObject2, PlaceRecord(depth, id)};
}

// The result of reading a movie with the external parser: its printed lines in order, and a text
// listing each broken rule, each ending in "; ".
struct Judged {
    std::vector<std::string> lines;   // as swf_characters.py prints them
    std::string problems;             // what breaks one definition per id, empty when none
};

// Reads a movie with the independent parser and checks that every id has one
// definition, that every placement names an id defined before it, and that no
// FreeCharacter is left.
Judged Judge(const Bytes& movie)
{
    // The parser runs as a separate process on a file, so the movie is first written into a
    // temporary directory.
    TempDir dir;
    testing_support::WriteBytes(dir / "movie.swf", movie);
    const auto script = testing_support::SourceDir() / "flaer" / "tests" / "data" / "swf_characters.py";
    const auto run = testing_support::RunCommand({testing_support::SystemPython(), script.string(), (dir / "movie.swf").string()});
    Judged judged;
    // A failed run fills problems, so every test that expects no problems fails and shows the
    // parser's error output.
    if (run.status != 0) {
        judged.problems = "swf_characters.py failed (python3-yaswfp must be installed): " + run.err;
        return judged;
    }
    std::istringstream in(run.out);
    std::set<int> defined;
    std::ostringstream problems;
    // Each line starts with a kind word. Define, place, export and import lines go on with an id
    // and a name; any other line keeps id at -1.
    for (std::string line; std::getline(in, line);) {
        judged.lines.push_back(line);
        std::istringstream words(line);
        std::string kind, name;
        int id = -1;
        words >> kind;
        if (kind == "define" || kind == "place" || kind == "export" || kind == "import")
            words >> id >> name;
        // An import counts as a definition, so an import and a later definition of the same id are
        // reported together. Lines are checked in file order, so a placement or export seen before
        // its definition is reported.
        if ((kind == "define" || kind == "import") && !defined.insert(id).second)
            problems << "id " << id << " defined twice; ";
        if ((kind == "place" || kind == "export") && !defined.count(id))
            problems << kind << " of " << id << " before any definition of it; ";
        // Tag lines name their code as tag=N), so a FreeCharacter still present is caught whatever
        // kind word its line starts with.
        if (line.find("tag=" + std::to_string(SwfTag::FreeCharacter) + ")") != std::string::npos)
            problems << "a FreeCharacter is left; ";
    }
    judged.problems = problems.str();
    return judged;
}

// The definition and placement lines only, in order.
std::vector<std::string> Characters(const Judged& judged)
{
    // Dropping the lines that contain "tag " leaves the define, place, export and import lines
    // that the cases list. A sprite's inner placements keep their leading spaces.
    std::vector<std::string> out;
    for (const auto& line : judged.lines)
        if (line.find("tag ") == std::string::npos)
            out.push_back(line);
    return out;
}

// Reads the built movie, runs the repair on it in place and writes it back out. The repair's
// answer goes out through answered when a pointer is given, and the bytes are written whether or
// not the repair succeeded.
Bytes Repaired(const MovieBuilder& movie, bool* answered = nullptr)
{
    auto read = movie.Read();
    EXPECT_TRUE(read->ok) << read->Reports();
    const bool ok = Librarizer::Librarizer::CorrectSwf(read->swf.get());
    if (answered)
        *answered = ok;
    return testing_support::WriteMovie(*read->swf);
}

// Converts with normalizeTags set as given and returns the facts read back from the written
// document; the conversion must succeed either way.
std::map<std::string, std::string> Facts(const MovieBuilder& movie, bool normalize)
{
    auto read = movie.Read();
    TempDir dir;
    CRecordingInterface messages;
    Tavro::Tuning tuning;
    tuning.visibleLayer.normalizeTags = normalize;
    EXPECT_TRUE(ConvertSwfToFla(read->swf.get(), dir.Path().c_str(), "movie.fla", tuning, &messages)) << messages.All();
    return flaer_testing::ReadFacts(dir / "movie.fla");
}

// The edge counts of the drawings of a "shapes" fact.
std::multiset<std::string> Drawings(const std::string& fact)
{
    // Each word is cut at its first slash and the part before it is kept, so "3/x" counts as a
    // drawing of three edges. A multiset is used because several drawings can share a count.
    std::multiset<std::string> edges;
    std::istringstream words(fact);
    for (std::string word; words >> word;)
        edges.insert(word.substr(0, word.find('/')));
    return edges;
}

} // namespace

TEST(TagRepair, FreedAndReusedIdsEndWithOneDefinitionEach)
{
    // Every case is judged by the external parser, so the test stops here when that parser cannot
    // be run.
    ASSERT_TRUE(testing_support::RequireTool("swfparser", "python3-yaswfp"));
    struct Case {
        const char* what;
        std::function<void(MovieBuilder&)> build;
        std::vector<std::string> characters;   // after the repair, as the parser reads them
    };
    const std::vector<Case> cases = {
        {"a shape freed and a new one defined under its id takes the lowest free id",
         [](MovieBuilder& m) {
             // The square placed first keeps id 1 and the triangle defined after the free becomes
             // 2, the lowest id not taken. Both of the later placements name 2.
             m.m_Tags.push_back(Outline(1, 4));
             m.Place(1, 1).Show().Remove(1);
             Free(m, 1);
             m.m_Tags.push_back(Outline(1, 3));
             m.Place(1, 1).Show().Place(2, 1).Show();
         },
         {"define 1 DefineShape3", "place 1 PlaceObject2", "define 2 DefineShape3", "place 2 PlaceObject2",
          "place 2 PlaceObject2"}},
        {"a freed shape placed again gets a copy right before the placement, once",
         [](MovieBuilder& m) {
             // After the free, shape 1 is placed again with no new definition. A copy is defined
             // as 3, the lowest id after 1 and 2, just ahead of the first placement, and the
             // second placement reuses that copy.
             m.Shape(1).Shape(2).Place(1, 1).Show().Remove(1);
             Free(m, 1);
             m.Show().Place(1, 1).Place(3, 1).Show();
         },
         {"define 1 DefineShape", "define 2 DefineShape", "place 1 PlaceObject2", "define 3 DefineShape",
          "place 3 PlaceObject2", "place 3 PlaceObject2"}},
        {"a shape whose bitmap fill names its own id, freed and placed again",
         [](MovieBuilder& m) {
             // The fill names id 4, the shape's own id; after the free, the copy made for the new
             // placement takes id 1, the lowest free id.
             m.m_Tags.push_back(BitmapFilled(4, 4));
             m.Place(1, 4).Show().Remove(1);
             Free(m, 4);
             m.Place(1, 4).Show();
         },
         {"define 4 DefineShape3", "place 4 PlaceObject2", "define 1 DefineShape3", "place 1 PlaceObject2"}},
        {"placements inside sprites and PlaceObject3 follow the new definition",
         [](MovieBuilder& m) {
             m.Shape(1).Place(1, 1).Show().Remove(1);
             Free(m, 1);
             // The sprite is defined after the new shape 1, so its inner placement and the
             // top-level PlaceObject3 must both name 2.
             m.Shape(1).Sprite(5, {{SwfTag::PlaceObject2, PlaceRecord(1, 1)}, {SwfTag::ShowFrame, {}}});
             m.PlaceWithFilters(2, 1).Place(3, 5).Show();
         },
         {"define 1 DefineShape", "place 1 PlaceObject2", "define 2 DefineShape", "define 5 DefineSprite",
          "  place 2 PlaceObject2", "place 2 PlaceObject3", "place 5 PlaceObject2"}},
        {"every kind of definition marks its id: a fresh id skips a text's, a font's and a video's",
         [](MovieBuilder& m) {
             // Ids 2 to 5 are taken by a font, an edit text, a video stream and a DefineShape4, so
             // the redefined shape skips all of them and becomes 6.
             m.Shape(1).Tag(SwfTag::DefineFont, Id(2)).Tag(SwfTag::DefineEditText, Id(3))
                 .Tag(SwfTag::DefineVideoStream, Id(4));
             m.m_Tags.push_back(ShapeBuilder(4, 5).Record());
             Free(m, 1);
             m.Shape(1).Place(1, 1).Show();
         },
         {"define 1 DefineShape", "define 2 DefineFont", "define 3 DefineEditText", "define 4 DefineVideoStream",
          "define 5 DefineShape4", "define 6 DefineShape", "place 6 PlaceObject2"}},
        {"a second definition of an id that was not freed takes a fresh id; the first stays in force",
         [](MovieBuilder& m) { m.Shape(1).Shape(2).Shape(1).Place(1, 1).Show(); },
         {"define 1 DefineShape", "define 2 DefineShape", "define 3 DefineShape", "place 1 PlaceObject2"}},
        {"an export names the new definition, and a fresh id skips the imported ones",
         [](MovieBuilder& m) {
             // The export marked true comes out as an import of 2, and it counts as taken. The
             // shape redefined after the free becomes 3, the export after it names 3, and the
             // earlier export keeps 1.
             m.Export(2, "imported", true).Shape(1).Export(1, "first");
             Free(m, 1);
             m.Shape(1).Export(1, "second").Place(1, 1).Show();
         },
         {"import 2 imported", "define 1 DefineShape", "export 1 first", "define 3 DefineShape", "export 3 second",
          "place 3 PlaceObject2"}},
    };
    // Each case builds a fresh movie, so no ids carry over from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovieBuilder movie;
        c.build(movie);
        bool answered = false;
        const Judged judged = Judge(Repaired(movie, &answered));
        EXPECT_TRUE(answered);
        EXPECT_EQ(judged.problems, "");
        EXPECT_EQ(Characters(judged), c.characters);
    }
}

TEST(TagRepair, ReferencesNameTheCharacterInForceWhenTheyAreMade)
{
    MovieBuilder movie;
    // Bitmap 5 is freed and defined again between two shapes that fill with 5. The shape before
    // the free must keep 5, and the one after must follow the new bitmap.
    Bitmap(movie, 5);
    movie.m_Tags.push_back(BitmapFilled(6, 5));
    Free(movie, 5);
    Bitmap(movie, 5);
    movie.m_Tags.push_back(BitmapFilled(7, 5));
    movie.Place(1, 6).Place(2, 7).Show();
    // A sound freed and defined again; the button that plays it is defined after.
    movie.Tag(SwfTag::DefineSound, Bytes{8, 0, 0x10, 0, 0, 0, 0});
    Free(movie, 8);
    movie.Tag(SwfTag::DefineSound, Bytes{8, 0, 0x10, 0, 0, 0, 0});
    movie.Tag(SwfTag::DefineButton2, Bytes{9, 0, 0, 0, 0, 0});
    // The button sound refers to button 9 and sound 8; after the repair its sound must be the
    // renumbered second sound.
    movie.Tag(SwfTag::DefineButtonSound, Bytes{9, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0});

    const testing_support::ReadMovie repaired(Repaired(movie));
    ASSERT_TRUE(repaired.ok) << repaired.Reports();
    std::vector<std::string> seen;
    // Each tag is printed as code:id, with the fill's bitmap id added for shapes and the first
    // sound id for button sounds. One comparison therefore covers the renumbered definitions and
    // the references to them.
    const CTagsItem& tags = *repaired.swf->m_Tags;
    for (int i = 0; i < tags.GetSize(); ++i) {
        CTag* tag = tags.GetTag(i);
        std::string line = std::to_string(tag->m_TagCode) + ":" + std::to_string(tag->GetCharacterId());
        if (auto* shape = dyn_cast<CShapeTag>(tag)) {
            // Style 0 is the bitmap fill in every shape of this movie, so these casts hold here.
            auto* fill = static_cast<CFillStyleItem*>(shape->m_ShapeWithStyle->m_FillStyles->GetItem(0));
            line += " fill " + std::to_string(static_cast<CFillBitMapItem*>(fill->m_FillStyleObject.get())->m_BitmapId);
        }
        if (auto* sounds = dyn_cast<CDefineButtonSoundTag>(tag))
            line += " sound " + std::to_string(sounds->m_ButtonSoundChar0);
        if (tag->m_TagCode != SwfTag::ShowFrame)
            seen.push_back(line);
    }
    const auto code = [](SwfTag::Code c) { return std::to_string(c); };
    // The new bitmap takes the lowest id the movie does not define (1), the new sound
    // the next (2); the shape defined before the free keeps the old bitmap, the one
    // after names the new one, and so does the button's sound.
    EXPECT_EQ(seen, (std::vector<std::string>{code(SwfTag::DefineBitsJPEG2) + ":5", code(SwfTag::DefineShape3) + ":6 fill 5",
                                              code(SwfTag::DefineBitsJPEG2) + ":1", code(SwfTag::DefineShape3) + ":7 fill 1",
                                              code(SwfTag::PlaceObject2) + ":6", code(SwfTag::PlaceObject2) + ":7",
                                              code(SwfTag::DefineSound) + ":8", code(SwfTag::DefineSound) + ":2",
                                              code(SwfTag::DefineButton2) + ":9",
                                              code(SwfTag::DefineButtonSound) + ":9 sound 2"}));
}

// In every family whose bodies name other characters, a body made after a character
// was freed and defined again names the new definition's id: the tag is written as
// it would have been made with that id.
TEST(TagRepair, BodiesOfEveryFamilyNameTheNewDefinition)
{
    using movie_builder::BitWriter;
    using Records = std::vector<testing_support::TagRecord>;
    // Each helper makes one definition of its kind under the given id; a case pairs the kind with
    // the uses that name it.
    const auto bitmap = [](MovieBuilder& m, std::uint16_t id) { Bitmap(m, id); };
    const auto font = [](MovieBuilder& m, std::uint16_t id) { m.Tag(SwfTag::DefineFont, Id(id)); };
    const auto shape = [](MovieBuilder& m, std::uint16_t id) { m.Shape(id); };
    const auto sound = [](MovieBuilder& m, std::uint16_t id) {
        Bytes body = Id(id);
        body.insert(body.end(), {0x10, 0, 0, 0, 0});
        m.Tag(SwfTag::DefineSound, body);
    };
    struct Case {
        const char* what;
        std::function<void(MovieBuilder&, std::uint16_t)> define; // the character named
        std::function<Records(std::uint16_t)> uses;               // the tags naming it, by its id
    };
    // Each uses function is called twice, with 5 and then with 1, and must build the same bytes
    // apart from the id.
    const std::vector<Case> cases = {
        {"the new styles of a shape record", bitmap,
         [](std::uint16_t id) {
             BitWriter w;
             w.u16(9).rect(0, 200, 0, 200).u8(0).u8(0).bits(0, 4).bits(0, 4);
             w.bits(0, 1).bits(1, 1).bits(0, 4).u8(1).u8(0x41).u16(id).identity().u8(0).bits(1, 4).bits(0, 4);
             return Records{{SwfTag::DefineShape2, w.bits(0, 6).done()}};
         }},
        {"a DefineShape4 line filled with a bitmap", bitmap,
         [](std::uint16_t id) { return Records{movie_builder::shape4_line_bitmap(9, id)}; }},
        {"a morph's bitmap fill", bitmap,
         [](std::uint16_t id) {
             return Records{flaer_testing::MorphBuilder(9)
                                .Bitmap(0x41, id)
                                .Styles(0, -1, 1, -1)
                                .Square(0, 100)
                                .Square(1, 200)
                                .Record()};
         }},
        {"a text record's font", font,
         [](std::uint16_t id) {
             BitWriter w;
             w.u16(9).rect(0, 200, 0, 200).identity().u8(1).u8(1).u8(0x88).u16(id).u16(240).u8(0).u8(0);
             return Records{{SwfTag::DefineText, w.done()}};
         }},
        {"an edit text's font", font,
         [](std::uint16_t id) {
             return Records{{SwfTag::DefineEditText,
                             BitWriter().u16(9).rect(0, 200, 0, 200).u8(0x01).u8(0).u16(id).u16(240).str("").done()}};
         }},
        {"a DefineButton record", shape,
         [](std::uint16_t id) {
             return Records{
                 {SwfTag::DefineButton, BitWriter().u16(9).u8(0x0F).u16(id).u16(1).identity().u8(0).u8(0).done()}};
         }},
        {"a DefineButton2 record", shape,
         [](std::uint16_t id) {
             return Records{{SwfTag::DefineButton2,
                             BitWriter().u16(9).u8(0).u16(0).u8(0x0F).u16(id).u16(1).identity().u8(0).u8(0).done()}};
         }},
        {"a class bound to a character", shape,
         [](std::uint16_t id) {
             return Records{{SwfTag::SymbolClass, BitWriter().u16(1).u16(id).str("Thing").done()}};
         }},
        {"a sound a sprite starts", sound,
         [](std::uint16_t id) {
             return Records{movie_builder::define_sprite(
                 9, {{SwfTag::StartSound, BitWriter().u16(id).u8(0).done()}, movie_builder::show_frame()})};
         }},
        {"a removal of what a placement showed", shape,
         [](std::uint16_t id) {
             return Records{PlacementOf(1, id), {SwfTag::RemoveObject, BitWriter().u16(id).u16(1).done()}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovieBuilder movie(9);
        // Id 5 is defined, freed and defined again, and then the uses name 5. No other id is
        // taken, so the redefinition moves to 1.
        c.define(movie, 5);
        Free(movie, 5);
        c.define(movie, 5);
        for (const auto& record : c.uses(5))
            movie.m_Tags.push_back(record);
        bool answered = false;
        const Bytes repaired = Repaired(movie, &answered);
        EXPECT_TRUE(answered);
        // The second definition takes the lowest id the movie leaves free; the tags as
        // the model writes them when made with it.
        const Records made = c.uses(1);
        testing_support::ReadMovie expected(testing_support::MakeMovie(9, made));
        ASSERT_TRUE(expected.ok) << expected.Reports();
        const Bytes written = testing_support::WriteMovie(*expected.swf);
        // Bodies are compared per tag code of the uses, so a reference left at 5 shows up as a
        // byte difference.
        for (const auto& record : made)
            EXPECT_EQ(testing_support::TagBody(repaired, record.code), testing_support::TagBody(written, record.code))
                << "tag " << record.code;
    }
}

// The tags that add to a character (a scaling grid, text settings) name, through the
// id each tag answers, the definition in force where they stand.
TEST(TagRepair, TagsAddingToACharacterNameTheDefinitionInForce)
{
    // Both bodies start with character id 1 as two low-first bytes; the rest of each body is left
    // as given.
    const Bytes grid = {1, 0, 0x00};
    const Bytes settings = {1, 0, 0x48, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    MovieBuilder movie;
    movie.Shape(1).Tag(SwfTag::DefineScalingGrid, grid);
    Free(movie, 1);
    // The second grid and the text settings follow the redefinition, so they must move to 2 with
    // it, while the first grid stays on 1.
    movie.Shape(1).Tag(SwfTag::DefineScalingGrid, grid).Tag(SwfTag::CSMTextSettings, settings);

    const testing_support::ReadMovie repaired(Repaired(movie));
    ASSERT_TRUE(repaired.ok) << repaired.Reports();
    std::vector<std::string> seen;
    const CTagsItem& tags = *repaired.swf->m_Tags;
    for (int i = 0; i < tags.GetSize(); ++i)
        if (CTag* tag = tags.GetTag(i); tag->m_TagCode != SwfTag::ShowFrame)
            seen.push_back(std::to_string(tag->m_TagCode) + ":" + std::to_string(tag->GetCharacterId()));
    const auto code = [](SwfTag::Code c) { return std::to_string(c); };
    EXPECT_EQ(seen, (std::vector<std::string>{code(SwfTag::DefineShape) + ":1", code(SwfTag::DefineScalingGrid) + ":1",
                                              code(SwfTag::DefineShape) + ":2", code(SwfTag::DefineScalingGrid) + ":2",
                                              code(SwfTag::CSMTextSettings) + ":2"}));
}

TEST(TagRepair, TheConversionShowsTheNewDefinitionOnlyWhenAskedToRepair)
{
    // Sprite 1 (one layer) placed, removed and freed; a sprite of two layers defined
    // under its id and placed.
    MovieBuilder movie;
    movie.m_Tags.push_back(Outline(7, 3));
    movie.Sprite(1, {{SwfTag::PlaceObject2, PlaceRecord(1, 7)}, {SwfTag::ShowFrame, {}}});
    movie.Place(1, 1).Show().Remove(1);
    Free(movie, 1);
    movie.Sprite(1, {{SwfTag::PlaceObject2, PlaceRecord(1, 7)}, {SwfTag::PlaceObject2, PlaceRecord(2, 7)},
                     {SwfTag::ShowFrame, {}}});
    movie.Place(1, 1).Show();

    // With the repair, the second sprite becomes id 2 and its own symbol. Three triangles appear:
    // one in the first sprite's layer and two in the second's.
    const auto repaired = Facts(movie, true);
    EXPECT_EQ(repaired.at("symbols"), "2");
    EXPECT_EQ(repaired.at("layers.symbols"), "1,2") << "each sprite is its own symbol with its own layers";
    EXPECT_EQ(Drawings(repaired.at("shapes")), (std::multiset<std::string>{"3", "3", "3"})) << "the triangle in every layer";
    EXPECT_NE(Facts(movie, false).at("layers.symbols"), "1,2") << "without the repair the second sprite is lost";
}

TEST(TagRepair, RunningOutOfIdsFailsAndLeavesTheMovieAsItWas)
{
    // Every id from 1 to 65,535 defined, then 1 freed and defined again: no fresh id.
    MovieBuilder movie;
    // The counter is 32-bit because a 16-bit one would wrap to 0 after 65,535 and the loop would
    // never end.
    for (std::uint32_t id = 1; id <= 0xFFFF; ++id)
        movie.Shape(static_cast<std::uint16_t>(id));
    Free(movie, 1);
    movie.Shape(1).Place(1, 1).Show();
    const auto asRead = movie.Read();
    ASSERT_TRUE(asRead->ok);
    // The movie written back without any repair is the reference that a failed repair must match
    // byte for byte.
    const Bytes written = testing_support::WriteMovie(*asRead->swf);

    // Starts true, so the false checked below shows that the repair really answered.
    bool answered = true;
    EXPECT_EQ(Repaired(movie, &answered), written) << "nothing changes when the repair fails";
    EXPECT_FALSE(answered);

    auto read = movie.Read();
    TempDir dir;
    CRecordingInterface messages;
    // With the answer set to 0, the conversion stops at the error and writes no document.
    messages.m_ErrorAnswer = 0;
    Tavro::Tuning tuning;
    tuning.visibleLayer.normalizeTags = true;
    EXPECT_FALSE(ConvertSwfToFla(read->swf.get(), dir.Path().c_str(), "movie.fla", tuning, &messages));
    EXPECT_EQ(messages.Texts("error"), std::vector<std::string>{LogStrings::strCantLibrarize});
    EXPECT_FALSE(std::filesystem::exists(dir / "movie.fla")) << "stopping writes nothing";

    // A recorder with its default answer lets the conversion go on after the same error.
    CRecordingInterface goingOn;
    EXPECT_TRUE(ConvertSwfToFla(read->swf.get(), dir.Path().c_str(), "movie.fla", tuning, &goingOn)) << goingOn.All();
    EXPECT_EQ(goingOn.Texts("error"), std::vector<std::string>{LogStrings::strCantLibrarize});
    EXPECT_TRUE(std::filesystem::exists(dir / "movie.fla")) << "going on converts the movie as it was read";
}

// The document a movie converts into, as bytes; the movie is read afresh.
Bytes ConvertedBytes(const Bytes& movie, bool normalize, Bytes* movieAfter)
{
    // The bytes are read afresh on each call, so one conversion cannot change the movie that the
    // next one reads.
    const testing_support::ReadMovie read(movie);
    TempDir dir;
    CRecordingInterface messages;
    Tavro::Tuning tuning;
    tuning.visibleLayer.normalizeTags = normalize;
    EXPECT_TRUE(ConvertSwfToFla(read.swf.get(), dir.Path().c_str(), "movie.fla", tuning, &messages)) << messages.All();
    *movieAfter = testing_support::WriteMovie(*read.swf);
    return testing_support::ReadBytes(dir / "movie.fla");
}

TEST(TagRepair, CorpusMoviesThatNeedNoRepairComeOutByteForByte)
{
    // Documents carry the time they were made.
    setenv("SOURCE_DATE_EPOCH", "1000000000", 1);
    int unchanged = 0;
    for (const auto& path : testing_support::CorpusMovies()) {
        SCOPED_TRACE(path.string());
        const Bytes bytes = testing_support::ReadBytes(path);
        const testing_support::ReadMovie read(bytes);
        // Movies the reader rejects are skipped and not counted.
        if (!read.ok)
            continue;
        const Bytes before = testing_support::WriteMovie(*read.swf);
        bool frees = false;
        std::set<std::uint32_t> ids;
        bool twice = false;
        // Movies with a FreeCharacter or an id defined twice are the ones the repair may change.
        // They are left out of the byte comparison, after the repair has still been run on them.
        for (int i = 0; i < read.swf->m_Tags->GetSize(); ++i) {
            const CTag* tag = read.swf->m_Tags->GetTag(i);
            frees = frees || tag->m_TagCode == SwfTag::FreeCharacter;
            const TagInfo* info = FindTagInfo(tag->m_TagCode);
            // Only tags whose table role is a definition and that carry a character id are
            // counted.
            if (info && info->character == CharacterRole::Defines && tag->GetCharacterId() != CTag::kNoCharacter)
                twice = !ids.insert(tag->GetCharacterId()).second || twice;
        }
        // The repair must succeed on every readable corpus movie, including those left out
        // afterwards.
        ASSERT_TRUE(Librarizer::Librarizer::CorrectSwf(read.swf.get()));
        if (frees || twice)
            continue;
        EXPECT_EQ(testing_support::WriteMovie(*read.swf), before);
        // Through the conversion: with the option on or off, the same document, and
        // the movie the conversion was given is left as it was read.
        Bytes afterOff, afterOn;
        const Bytes document = ConvertedBytes(bytes, true, &afterOn);
        EXPECT_FALSE(document.empty());
        EXPECT_EQ(document, ConvertedBytes(bytes, false, &afterOff));

        EXPECT_EQ(afterOff, before);
        EXPECT_EQ(afterOn, before);
        ++unchanged;
    }
    unsetenv("SOURCE_DATE_EPOCH");
    // Guards against a corpus in which every movie is skipped, which would otherwise let the test
    // pass without comparing anything.
    EXPECT_GT(unchanged, 0) << "the corpus must hold movies to compare";
}
