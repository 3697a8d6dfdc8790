/*
 * Tests how small built movies are converted into a document model. It covers shapes drawn into
 * frames or kept as library symbols, frame scripts and labels, clip-depth mask layers, nested
 * sprite symbols, sprites with init-clip and clip-event scripts, and buttons with their states,
 * sounds and handlers. Most tests build a movie with MovieBuilder, sometimes adding raw tag bytes,
 * and run it through Converted with a default or altered Tavro::Tuning. They then check the
 * resulting layers, frames, placements, symbol names and warning texts. The helpers in the
 * anonymous namespaces only produce tag records or walk converted timelines, and they keep no
 * state between tests.
 */
#include "flaer/tests/FlaerTestSupport.h"

#include "LowCore/core/SWFStream.h"
#include "LowCore/display/DisplayList.h"
#include "as2/classes/AS2Definition.h"
#include "fla/document/Fla.h"
#include "fla/instance/PlaceSymbol.h"
#include "fla/placement/PicShape.h"
#include "fla/timeline/PicFrame.h"
#include "fla/timeline/PicLayer.h"
#include "flaer/context/FrameMigrator.h"
#include "flaer/distiller/Distiller.h"
#include "flaer/migrators/Symbols.h"
#include "flaer/model/RavuRizaSwf.h"

#include <gtest/gtest.h>

using flaer_testing::Converted;
using flaer_testing::CRecordingInterface;
using flaer_testing::MovieBuilder;
using flaer_testing::ShapeBuilder;

namespace {

// A PlaceObject2 of `id` at `depth` with a scale and a translation.
testing_support::TagRecord ScaledPlacement(std::uint16_t depth, std::uint16_t id, float scale, std::int32_t x)
{
    // Building the tag object and letting WriteSWF encode it means the matrix's fixed-point scale
    // fields never have to be packed into bytes by hand.
    CPlaceObject2Tag tag(nullptr, 2);
    tag.m_Depth = depth;
    tag.SetID(id);
    // Setting m_HasCharacter makes the placement put character `id` at the depth instead of only
    // modifying whatever is already there.
    tag.m_HasCharacter = 1;
    tag.SetHasMatrix(true);
    // Both axes get the same scale, so 2.0 doubles the square in each direction. Only X gets a
    // translation, and Y stays at 0.
    tag.GetMatrix()->m_ScaleX = Fixed16::FromDouble(scale);
    tag.GetMatrix()->m_ScaleY = Fixed16::FromDouble(scale);
    tag.GetMatrix()->m_TranslateX = x;
    CSWFStream body;
    // EXPECT is used instead of ASSERT because gtest's ASSERT macros need a function returning
    // void. A failed write is reported, and the record is still returned.
    EXPECT_TRUE(tag.WriteSWF(&body));
    // The record pairs code 26 with the serialized body taken from the stream's data and size.
    return {26, testing_support::Bytes(body.GetData(), body.GetData() + body.GetSize())};
}

// A square from (0,0), 100 units on each side, drawn as four straight edges with one solid fill.
// Tests count those four edges to tell a shape drawn into a frame from one left behind as a symbol
// instance.
ShapeBuilder Square(std::uint16_t id)
{
    ShapeBuilder shape(3, id);
    shape.Solid(255, 0, 0).Styles(-1, 1, -1).MoveTo(0, 0).Edge(100, 0).Edge(0, 100).Edge(-100, 0).Edge(0, -100);
    return shape;
}

// Lets a record from the helpers above be appended in the same chained style as MovieBuilder's own
// methods, by returning the builder.
MovieBuilder& Add(MovieBuilder& movie, const testing_support::TagRecord& tag)
{
    return movie.Tag(tag.code, tag.body);
}

} // namespace

// Square 5 is placed twice: once with only a translation and once scaled by 2.0. Square 6 is
// placed once with no matrix at all. Only the scaled placement needs a symbol.
TEST(ShapeDetector, UnscaledShapesAreDrawnIntoFramesOthersBecomeSymbols)
{
    MovieBuilder movie;
    Add(movie, Square(5).Record());
    Add(movie, Square(6).Record());
    // A pure translation of 400 can be carried by the drawn frame's own matrix, so this placement
    // stays drawn.
    movie.Place(1, 5, 400);
    Add(movie, ScaledPlacement(2, 5, 2.0f, 100));
    // Square 6 at depth 3 is also drawn into its frame, which is why Shape 6 never shows up among
    // the symbol names.
    movie.Place(3, 6).Show();
    const Converted c(movie);
    // Depth 1 comes out as Layer 1, and depth 2 as Layer 2 further down.
    const Fla::CPicFrame& drawn = *c.Layer("Layer 1").GetFrame(0);
    EXPECT_EQ(drawn.m_Shape.m_Edges.size(), 4u) << "drawn straight into the frame";
    EXPECT_EQ(drawn.m_Matrix.m_TranslateX, 400);
    EXPECT_EQ(drawn.m_Placements.GetSize(), 0u);

    EXPECT_EQ(c.SymbolNames(), std::vector<std::string>{"Shape 5"})
        << "one symbol; the library pass makes none of the shape only drawn into frames";
    const Fla::CPicFrame& scaled = *c.Layer("Layer 2").GetFrame(0);
    EXPECT_TRUE(scaled.m_Shape.m_Edges.empty());
    ASSERT_EQ(scaled.m_Placements.GetSize(), 1u);
    // The placement must be a CPicSymbol, and its symbol pointer must equal the first library
    // symbol's resource, which ties it to Shape 5.
    const auto* instance = dynamic_cast<const Fla::CPicSymbol*>(scaled.m_Placements[0]);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->m_Symbol, &c.fla->m_Symbols[0]->m_Resource);
    EXPECT_DOUBLE_EQ(instance->m_Matrix.m_ScaleX, 2.0);
    EXPECT_EQ(instance->m_Peg.m_X, 100) << "the registration point at the translation";
    const Fla::CSymbol& symbol = *c.fla->m_Symbols[0];
    // With default tuning, a shape symbol is a Graphic kept in a folder; the next test switches
    // the folder off.
    EXPECT_EQ(symbol.m_Entry.m_SymbolType, Fla::CDocumentPage::Graphic);
    ASSERT_NE(symbol.m_Entry.m_Entry.m_Parent, nullptr) << "in the Shapes folder";
    EXPECT_EQ(c.fla->m_Folders[0]->m_Name, "Shapes");
    EXPECT_EQ(symbol.m_Timeline.GetLayers()[0]->GetFrame(0)->m_Shape.m_Edges.size(), 4u);
}

TEST(ShapeDetector, OptionsExportsAndTweensKeepShapesInTheLibrary)
{
    MovieBuilder placedThrice;
    Add(placedThrice, Square(5).Record());
    // The same unscaled shape is placed three times at different x values. By default all three
    // would be drawn, but shapeToLibrary forces one symbol shared by the three layers.
    placedThrice.Place(1, 5).Place(2, 5, 100).Place(3, 5, 200).Show();
    Tavro::Tuning toLibrary;
    toLibrary.shape.shapeToLibrary = true;
    // With createFolderForShapeInLib off, the symbol sits at the library root, so its entry's
    // parent stays null.
    toLibrary.shape.createFolderForShapeInLib = false;
    const Converted library(placedThrice, toLibrary);
    EXPECT_EQ(library.SymbolNames(), std::vector<std::string>{"Shape 5"});
    EXPECT_EQ(library.fla->m_Symbols[0]->m_Entry.m_Entry.m_Parent, nullptr) << "no folder";
    for (const char* name : {"Layer 1", "Layer 2", "Layer 3"})
        EXPECT_EQ(library.Layer(name).GetFrame(0)->m_Placements.GetSize(), 1u) << name;

    MovieBuilder exported;
    Add(exported, Square(5).Record());
    // Export gives character 5 the linkage name "box", which the library entry must carry along
    // with the first-frame flag.
    exported.Export(5, "box").Place(1, 5).Show();
    const Converted linked(exported);
    ASSERT_EQ(linked.SymbolNames(), std::vector<std::string>{"Shape 5"}) << "an exported shape is never drawn into a frame";
    const Fla::CLibEntry& entry = linked.fla->m_Symbols[0]->m_Entry.m_Entry;
    EXPECT_EQ(entry.m_Linkage, "box");
    EXPECT_EQ(entry.m_Flags & (Fla::CLibEntry::Exported | Fla::CLibEntry::FirstFrame),
              Fla::CLibEntry::ExportBit1 | Fla::CLibEntry::FirstFrame);

    Tavro::Tuning off;
    // With shapes disabled, the same three placements produce neither a symbol nor any drawn
    // edges.
    off.shape.shapesEnabled = false;
    const Converted none(placedThrice, off);
    EXPECT_TRUE(none.SymbolNames().empty());
    EXPECT_TRUE(none.Layer("Layer 1").GetFrame(0)->m_Shape.m_Edges.empty());
}

// Drives CFrameMigrator directly on a hand-made frame marked as a motion tween, outside the full
// conversion.
TEST(ShapeDetector, MotionTweenedFramesNeverGetShapesDrawnIntoThem)
{
    // An empty one-frame conversion supplies the model, the library and the message sink that the
    // distiller is built on.
    Converted c(MovieBuilder().Show());
    RavuRiza::CLib& library = *c.model.m_Library;
    ShapeBuilder shape = Square(9);
    shape.Tag().m_TagCode = 32;
    RavuRiza::CLibItem* item = library.AddLibItemFromTag(&shape.Tag());
    Tavro::CDistiller distiller(Tavro::Tuning(), &c.messages);
    // Init binds the distiller to the converted model, whose library holds the item, before the
    // migrator is made from the distiller.
    distiller.Init(&c.model);
    Fla::CPicFrame frame;
    // A frame marked as a motion tween must receive the shape as an instance, so the shape goes
    // through the distiller's symbol pool instead of into m_Shape.
    frame.SetTween(Fla::MotionTween, 3);
    Tavro::CFrameMigrator migrator(&distiller);
    EXPECT_TRUE(migrator.Migrate(item, nullptr, &frame));
    EXPECT_TRUE(frame.m_Shape.m_Edges.empty());
    ASSERT_EQ(frame.m_Placements.GetSize(), 1u);
    EXPECT_NE(dynamic_cast<const Fla::CPicSymbol*>(frame.m_Placements[0]), nullptr);
    // The pool ends up holding exactly the one symbol that the frame's instance refers to.
    EXPECT_EQ(distiller.m_SymbolPool.GetSize(), 1u);
}

TEST(ScriptAndLabelDetectors, FramesGetTheirScriptsLabelsAndAnchors)
{
    MovieBuilder movie(6);
    // Frame 1 gets the label "start" and a stop() script. Frame 2's label comes from raw tag
    // bytes, and the checks below expect it to be flagged as an anchor while frame 1 is not.
    movie.Label("start").Stop().Show().Tag(43, {'a', 'n', 'c', 'h', 'o', 'r', 0, 1}).Show();
    const Converted c(movie);
    const Fla::CPicLayer& script = c.Layer("Script 0");
    EXPECT_EQ(script.GetFrame(0)->m_Script.m_Source, "stop();\n");
    const Fla::CPicLayer& labels = c.Layer("Labels Layer");
    EXPECT_EQ(labels.GetFrame(0)->m_Label, "start");
    EXPECT_FALSE(labels.GetFrame(0)->m_Flags & Fla::CPicFrame::Anchor);
    EXPECT_EQ(labels.GetFrame(1)->m_Label, "anchor");
    EXPECT_TRUE(labels.GetFrame(1)->m_Flags & Fla::CPicFrame::Anchor);

    Tavro::Tuning quiet;
    // With the script switch off, the Script 0 layer still exists, but its frame source is empty.
    quiet.script.scriptTuning.decompileScripts = false;
    const Converted off(movie, quiet);
    EXPECT_EQ(off.Layer("Script 0").GetFrame(0)->m_Script.m_Source, "") << "the decompile switch is off";

    MovieBuilder old(4);
    // Byte 0xE9 is not valid UTF-8 on its own. Read as Windows-1252 it is é, which comes out as
    // the two UTF-8 bytes C3 A9 expected below.
    old.Tag(43, {'c', 'a', 'f', 0xE9, 0}).Show();
    EXPECT_EQ(Converted(old).Layer("Labels Layer").GetFrame(0)->m_Label, "caf\xC3\xA9")
        << "labels of old movies are Windows-1252";
}

TEST(ScriptAndLabelDetectors, ANameWithItsTypeCostsTheFrameNoScript)
{
    // var myformat:TextFormat = new TextFormat(); stop(); as one compiler stores it:
    // the declared name keeps its type.
    testing_support::Bytes actions = {0x96, 38, 0, 0x00};
    // The name's characters are pushed one at a time straight after the header bytes. The null
    // byte that ends the name starts the next insert.
    for (const char c : std::string("myformat:TextFormat"))
        actions.push_back(static_cast<std::uint8_t>(c));
    actions.insert(actions.end(), {0, 0x07, 0, 0, 0, 0, 0x00});
    for (const char c : std::string("TextFormat"))
        actions.push_back(static_cast<std::uint8_t>(c));
    actions.insert(actions.end(), {0, 0x40, 0x3C, 0x07, 0x00});
    const Converted c(MovieBuilder(7).Tag(12, actions).Show());
    // No identifier can hold the colon, so the expected source assigns the typed name through
    // set(), and exactly one warning says so.
    EXPECT_EQ(c.Layer("Script 0").GetFrame(0)->m_Script.m_Source,
              "set(\"myformat:TextFormat\", new TextFormat());\nstop();\n");
    EXPECT_EQ(c.messages.Texts("warning"),
              std::vector<std::string>{"A variable is declared under a name no identifier can write: the text sets it "
                                       "by that name with set()."});
}

// A clip depth masks the layers up to and including it; the clip's own layer, left
// with nothing to show, goes. Mask layers are named by the options after the depth
// they mask, and joined into one where the options ask and their frames agree.
TEST(ClipLayerDetector, AClipDepthMasksTheLayersUpToAndIncludingIt)
{
    MovieBuilder movie;
    Add(movie, Square(5).Record());
    // Shape 5 at depth 1 acts as a clip reaching depth 4, so depths 2 to 4 are masked and depth 5
    // is not. Depth 1's own layer disappears.
    movie.Mask(1, 5, 4).Place(2, 5).Place(3, 5).Place(4, 5).Place(5, 5).Show(2);
    // Each case lists the page's top-level layer names in order and, for every mask layer, the
    // names of its children.
    const struct {
        bool join;
        std::vector<std::string> top;                   // the page's layers
        std::vector<std::vector<std::string>> masked;   // the children of each mask layer
    } cases[] = {
        {true, {"Masks 2", "Layer 5"}, {{"Layer 2", "Layer 3", "Layer 4"}}},
        {false, {"Masks 2", "Masks 3", "Masks 4", "Layer 5"}, {{"Layer 2"}, {"Layer 3"}, {"Layer 4"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.join ? "joined" : "not joined");
        Tavro::Tuning tuning;
        // When joining is on, the three masked depths share one mask layer named after the first
        // of them, "Masks 2". When it is off, each depth gets its own mask.
        tuning.clipLayer.joinClipLayers = c.join;
        tuning.clipLayer.clipLayerName = "Masks";
        const Converted converted(movie, tuning);
        const Fla::CPicLayerList& layers = converted.Layers();
        std::vector<std::string> top;
        std::vector<std::vector<std::string>> masked;
        for (std::size_t i = 0; i < layers.GetSize(); ++i) {
            const Fla::CPicLayer& layer = *layers[i];
            top.push_back(layer.m_Name);
            // Only layers whose type is 4 are treated as masks here. Their flag, their shape and
            // their children are checked in order.
            if (layer.GetLayerType() != 4u)
                continue;
            EXPECT_TRUE(layer.m_Flags & Fla::CPicLayer::Flag2);
            EXPECT_EQ(layer.GetFrame(0)->m_Shape.m_Edges.size(), 4u) << "the clip shape draws the mask";
            masked.emplace_back();
            for (std::size_t k = 0; k < layer.GetChildren().GetSize(); ++k) {
                masked.back().push_back(layer.GetChildren()[k]->m_Name);
                // Every child must point back to the mask layer as its parent.
                EXPECT_EQ(layer.GetChildren()[k]->m_Parent, &layer);
            }
        }
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(masked, c.masked);
    }
}

namespace {

// The timeline of the symbol an instance in the first frame of `timeline` shows, or null.
const Fla::CPicPage* Inner(const Fla::CPicPage& timeline)
{
    // Returns null at the first missing piece: no layers, no frames in the first layer, or no
    // placement in its first frame. This lets callers walk nested symbols until the chain ends.
    const Fla::CPicLayerList& layers = timeline.GetLayers();
    if (layers.IsEmpty() || layers[0]->GetFrameCount() == 0 || layers[0]->GetFrame(0)->m_Placements.GetSize() == 0)
        return nullptr;
    // The first placement's symbol object is the timeline of the symbol that the instance shows.
    return static_cast<const Fla::CPlaceSymbol*>(layers[0]->GetFrame(0)->m_Placements[0])->m_Symbol->m_Object;
}

} // namespace

TEST(SymbolNesting, SymbolsArePooledBeforeTheyAreFilled)
{
    // Sprite 1 is defined twice: sprite 2 shows the first, and the second shows sprite 2,
    // so that converting the second runs into its own id again.
    MovieBuilder movie;
    movie.Sprite(1, {{1, {}}})
        .Sprite(2, {{26, {0x02, 1, 0, 1, 0}}, {1, {}}})
        .Sprite(1, {{26, {0x02, 1, 0, 2, 0}}, {1, {}}})
        .Place(1, 1)
        .Show();
    const Converted c(movie);
    // Although sprite 1 is defined twice, there is a single Sprite 1 symbol, pooled before its
    // contents are converted.
    ASSERT_EQ(c.SymbolNames(), (std::vector<std::string>{"Sprite 1", "Sprite 2"}));
    const Fla::CPicPage& one = c.fla->m_Symbols[0]->m_Timeline;
    const Fla::CPicPage* two = Inner(one);
    ASSERT_EQ(two, &c.fla->m_Symbols[1]->m_Timeline);
    // Two steps down from Sprite 1 lead back to Sprite 1's own timeline. The cycle ends in a
    // pointer to the pooled symbol instead of a second copy.
    EXPECT_EQ(Inner(*two), &one) << "the reference back finds the symbol being filled";
}

TEST(SymbolNesting, BeyondSixtyFourLevelsSymbolsStayEmptyWithAWarning)
{
    // Sprite k shows sprite k - 1; the main timeline shows sprite 70.
    MovieBuilder movie;
    movie.Sprite(1, {{1, {}}});
    // Sprites 2 to 70 each place the sprite one below them at depth 1, so the chain under the main
    // timeline is 70 symbols long.
    for (std::uint16_t k = 2; k <= 70; ++k)
        movie.Sprite(k, {{26, {0x02, 1, 0, static_cast<std::uint8_t>(k - 1), 0}}, {1, {}}});
    movie.Place(1, 70).Show();
    const Converted c(movie);
    // Sprites 70 down to 7 are 64 symbols, so sprite 6 is the first past the limit and is the one
    // named in the warning.
    EXPECT_EQ(c.messages.Texts("warning"),
              std::vector<std::string>{"Symbols nest more than 64 levels deep: symbol #6 is left empty."});
    const Fla::CPicPage* timeline =
        static_cast<const Fla::CPlaceSymbol*>(c.Layer("Layer 1").GetFrame(0)->m_Placements[0])->m_Symbol->m_Object;
    // Counts timelines from sprite 70 downward. Empty symbol #6 has no placement, so Inner returns
    // null there, giving 64 + 1 = 65.
    int depth = 0;
    while (timeline) {
        ++depth;
        timeline = Inner(*timeline);
    }
    EXPECT_EQ(depth, 65) << "64 filled symbols and the empty one their last instance shows";
}

namespace {

// A PlaceObject2 of `id` at `depth` whose clip actions run one stop() on `events`
// (the four bytes of the event flags of SWF 6 on).
testing_support::TagRecord PlaceWithClipActions(std::uint16_t depth, std::uint16_t id, testing_support::Bytes events)
{
    testing_support::Bytes body = {0x82, static_cast<std::uint8_t>(depth), 0, static_cast<std::uint8_t>(id), 0, 0, 0};
    body.insert(body.end(), events.begin(), events.end());   // every event of the records
    body.insert(body.end(), events.begin(), events.end());
    body.insert(body.end(), {2, 0, 0, 0, 0x07, 0x00, 0, 0, 0, 0});
    return {26, body};
}

const Fla::CPicSprite& SpriteAt(const Fla::CPicFrame& frame, std::size_t index)
{
    // A failed cast is reported with EXPECT because this helper returns a reference and cannot use
    // ASSERT.
    const auto* sprite = dynamic_cast<const Fla::CPicSprite*>(frame.m_Placements[index]);
    EXPECT_NE(sprite, nullptr);
    return *sprite;
}

std::vector<std::string> LayerNames(const Fla::CPicPage& page)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < page.GetLayers().GetSize(); ++i)
        names.push_back(page.GetLayers()[i]->m_Name);
    return names;
}

bool StartsWith(const std::string& text, const std::string& start)
{
    // Searching backward from position 0 can only match at index 0, so this is a prefix test.
    return text.rfind(start, 0) == 0;
}

} // namespace

TEST(SpriteDetector, SpritesBecomeSymbolsWithTheirScriptsAndInstancesCarryTheirClipEvents)
{
    MovieBuilder movie(6);
    Add(movie, Square(5).Record());
    // Sprite 3's own timeline places shape 5 and runs a stop() frame script. The shape is drawn
    // into the sprite's frame, so no Shape 5 symbol appears.
    movie.Sprite(3, {testing_support::TagRecord{26, {0x02, 1, 0, 5, 0}}, testing_support::TagRecord{12, {0x07, 0x00}},
                     testing_support::TagRecord{1, {}}});
    // This record, naming sprite 3, gives it the init-clip script that the Initclip Script layer
    // is checked for below.
    movie.Tag(59, {3, 0, 0x07, 0x00});
    Add(movie, PlaceWithClipActions(1, 3, {0x00, 0x06, 0x00, 0x00}));   // initialize and press
    // The second placement is named "second", sits at x 40 and has no clip actions, so its script
    // stays empty.
    movie.Place(2, 3, 40, "second").Show();
    const Converted c(movie);
    ASSERT_EQ(c.SymbolNames(), std::vector<std::string>{"Sprite 3"}) << "the shape inside is drawn into its frame";
    const Fla::CSymbol& sprite = *c.fla->m_Symbols[0];
    EXPECT_EQ(sprite.m_Entry.m_SymbolType, Fla::CDocumentPage::MovieClip);
    EXPECT_EQ(LayerNames(sprite.m_Timeline), (std::vector<std::string>{"Layer 1", "Script 0", "Initclip Script"}));
    const Fla::CPicLayerList& layers = sprite.m_Timeline.GetLayers();
    EXPECT_EQ(layers[0]->GetFrame(0)->m_Shape.m_Edges.size(), 4u);
    EXPECT_EQ(layers[1]->GetFrame(0)->m_Script.m_Source, "stop();\n");
    const std::string& init = layers[2]->GetFrame(0)->m_Script.m_Source;
    // The init-clip source must open with the "#initclip 0" line, contain the stop(), and end with
    // "#endinitclip", whose 12 characters the substring below takes.
    EXPECT_TRUE(StartsWith(init, "#initclip 0\n")) << init;
    EXPECT_NE(init.find("stop();"), std::string::npos) << init;
    EXPECT_EQ(init.substr(init.size() - 12), "#endinitclip") << init;

    const Fla::CPicFrame& frame = *c.Layer("Layer 1").GetFrame(0);
    const Fla::CPicSprite& first = SpriteAt(frame, 0);
    EXPECT_EQ(first.m_Symbol, &sprite.m_Resource);
    const std::string& events = first.m_Script.m_Source;
    EXPECT_TRUE(StartsWith(events, "onClipEvent(initialize)")) << events;
    EXPECT_NE(events.find("on(press)"), std::string::npos) << "the same block for the button event: " << events;
    const Fla::CPicSprite& second = SpriteAt(*c.Layer("Layer 2").GetFrame(0), 0);
    EXPECT_EQ(second.m_Symbol, &sprite.m_Resource) << "a second placement reuses the symbol";
    EXPECT_EQ(second.m_InstanceName, "second");
    EXPECT_EQ(second.m_Peg.m_X, 40);
    EXPECT_EQ(second.m_Script.m_Source, "");

    Tavro::Tuning quiet;
    quiet.script.scriptTuning.decompileScripts = false;
    // With the script switch off, the layers stay, but the frame script, the init-clip script and
    // the clip-event text all come out empty.
    const Converted off(movie, quiet);
    const Fla::CPicPage& silent = off.fla->m_Symbols[0]->m_Timeline;
    EXPECT_EQ(silent.GetLayers()[1]->GetFrame(0)->m_Script.m_Source, "");
    EXPECT_EQ(silent.GetLayers()[2]->GetFrame(0)->m_Script.m_Source, "");
    EXPECT_EQ(SpriteAt(*off.Layer("Layer 1").GetFrame(0), 0).m_Script.m_Source, "");
}

TEST(SpriteDetector, ClassHoldersAndTheStandardClassesMakeNoSymbols)
{
    struct Case {
        const char* name;
        bool standardClasses;
        std::vector<std::string> symbols;
    };
    const Case cases[] = {
        {"__Packages.mx.core.UIObject", false, {}},
        // The script defines no class, so the sprite keeps it rather than lose it.
        {"__Packages.mx.core.UIObject", true, {"Sprite 3"}},
        {"__Packages.Widget", false, {"Sprite 3"}},
        {"Widget", false, {"Sprite 3"}},
    };
    // Only a __Packages.mx name with standard classes off yields no symbol. The same name with
    // them on, another __Packages name, or a plain name all yield Sprite 3.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        MovieBuilder movie(6);
        // The sprite is exported under the case's name and given an init-clip script; its own
        // timeline is one blank frame.
        movie.Sprite(3, {testing_support::TagRecord{1, {}}}).Export(3, test.name).Tag(59, {3, 0, 0x07, 0x00}).Show();
        Tavro::Tuning tuning;
        tuning.script.convertStandardClasses = test.standardClasses;
        const Converted c(movie, tuning);
        EXPECT_EQ(c.SymbolNames(), test.symbols);
        // When the sprite survives, its first layer holds the init-clip script, because the blank
        // timeline leaves nothing else to show.
        if (!test.symbols.empty()) {
            EXPECT_NE(c.fla->m_Symbols[0]->m_Timeline.GetLayers()[0]->GetFrame(0)->m_Script.m_Source.find("#initclip"),
                      std::string::npos);
        }
    }
}

TEST(ButtonDetector, ButtonsGetTheirFourStatesSoundsAndHandlers)
{
    MovieBuilder movie(6);
    Add(movie, Square(5).Record());
    movie.Tag(14, {9, 0, 0x00, 0, 0, 0, 0});   // an empty sound
    // DefineButton2 7: shape 5 at depth 1 in the up and hit states; on release, stop().
    movie.Tag(34, {7, 0, 0, 10, 0, 0x09, 5, 0, 1, 0, 0, 0, 0, 0, 0, 0x08, 0, 0x07, 0});
    // The sound on over-up to over-down; on over-up to idle the shape, which is no sound.
    movie.Tag(17, {7, 0, 5, 0, 0, 0, 0, 9, 0, 0, 0, 0});
    // Button 7 is placed twice: first with the instance name "knob", then at x 100.
    movie.Place(1, 7, 0, "knob").Place(2, 7, 100).Show();
    const Converted c(movie);
    ASSERT_EQ(c.SymbolNames(), std::vector<std::string>{"Button 7"})
        << "the colour transform every DefineButton2 record carries changes nothing here: the shape is drawn in place";
    const Fla::CSymbol& button = *c.fla->m_Symbols[0];
    EXPECT_EQ(button.m_Entry.m_SymbolType, Fla::CDocumentPage::Button);
    const Fla::CPicLayerList& layers = button.m_Timeline.GetLayers();
    // There is one layer for the single depth-1 record and one for the sounds.
    ASSERT_EQ(layers.GetSize(), 2u) << "the record's depth and the sounds";
    std::vector<std::pair<std::uint16_t, std::size_t>> spans;   // duration, edges drawn
    // Collects (duration, edge count) for each frame of the record's layer, so empty states merged
    // into one frame show up as a duration of 2.
    for (std::size_t i = 0; i < layers[0]->GetFrameCount(); ++i)
        spans.emplace_back(layers[0]->GetFrame(i)->m_Duration, layers[0]->GetFrame(i)->m_Shape.m_Edges.size());
    EXPECT_EQ(spans, (std::vector<std::pair<std::uint16_t, std::size_t>>{{1, 4}, {2, 0}, {1, 4}}))
        << "up and hit show the shape; over and down, empty, are one span";
    EXPECT_EQ(layers[1]->m_Name, "Sounds Layer");
    // The sounds layer has one frame per state, four in all, even though one sound entry names the
    // shape.
    ASSERT_EQ(layers[1]->GetFrameCount(), 4u);
    EXPECT_TRUE(layers[1]->GetFrame(0)->m_Shape.m_Edges.empty() && layers[1]->GetFrame(0)->m_Placements.GetSize() == 0)
        << "a shape named as a sound plays no part in the sounds";

    const Fla::CPicFrame& frame = *c.Layer("Layer 1").GetFrame(0);
    const auto* first = dynamic_cast<const Fla::CPicButton*>(frame.m_Placements[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_Symbol, &button.m_Resource);
    EXPECT_EQ(first->m_InstanceName, "knob");
    EXPECT_TRUE(StartsWith(first->m_Script.m_Source, "on (release)")) << first->m_Script.m_Source;
    EXPECT_NE(first->m_Script.m_Source.find("stop();"), std::string::npos);
    const auto* second = dynamic_cast<const Fla::CPicButton*>(c.Layer("Layer 2").GetFrame(0)->m_Placements[0]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Symbol, &button.m_Resource) << "one symbol for both placements";
    EXPECT_EQ(second->m_Peg.m_X, 100);

    // DefineButton: its one script runs on a click; a button without actions has no handler.
    MovieBuilder plain(6);
    Add(plain, Square(5).Record());
    // Button 8 carries an action record and button 9 carries none. The expected text shows the
    // single script becoming an on (press) handler.
    plain.Tag(7, {8, 0, 0x01, 5, 0, 1, 0, 0, 0, 0x07, 0}).Tag(7, {9, 0, 0x01, 5, 0, 1, 0, 0, 0, 0});
    plain.Place(1, 8).Place(2, 9).Show();
    const Converted p(plain);
    EXPECT_EQ(static_cast<const Fla::CPicButton*>(p.Layer("Layer 1").GetFrame(0)->m_Placements[0])->m_Script.m_Source,
              "on (press)\n{\n    stop();\n}\n");
    EXPECT_EQ(static_cast<const Fla::CPicButton*>(p.Layer("Layer 2").GetFrame(0)->m_Placements[0])->m_Script.m_Source, "");

    Tavro::Tuning off;
    off.button.buttonsEnabled = false;
    // With buttons disabled, the button yields no symbol, and Shape 5 is the only symbol left.
    EXPECT_EQ(Converted(movie, off).SymbolNames(), std::vector<std::string>{"Shape 5"});
}

TEST(ShapeDetector, ShapesOnlySymbolsShowAreDrawnIntoTheirTimelines)
{
    // DefineButton2 10: shape 5 at depth 1 in the up and hit states, with the colour
    // transform `cxform` and no actions.
    const auto button = [](testing_support::Bytes cxform) {
        testing_support::Bytes body = {10, 0, 0, 0, 0, 0x09, 5, 0, 1, 0, 0x00};
        body.insert(body.end(), cxform.begin(), cxform.end());
        body.push_back(0);
        return testing_support::TagRecord{34, body};
    };
    // With no terms, this colour transform leaves the shape's colours as they are.
    const testing_support::Bytes identity = {0x00};
    // Multipliers written out as 10-bit terms: 256 (1.0) four times, and red 128 first.
    const testing_support::Bytes ones = {0x69, 0x00, 0x40, 0x10, 0x04, 0x00};
    const testing_support::Bytes halfRed = {0x68, 0x80, 0x40, 0x10, 0x04, 0x00};
    const struct {
        const char* name;
        std::function<void(MovieBuilder&)> build;
        std::vector<std::string> symbols;
    } cases[] = {
        // Shape 5 comes before the sprite that alone shows it; the sprite is never placed.
        {"an exported sprite",
         [](MovieBuilder& m) { m.Sprite(3, {{26, {0x02, 1, 0, 5, 0}}, {1, {}}}).Export(3, "clip"); },
         {"Sprite 3"}},
        {"a button with a colour transform of no terms", [&](MovieBuilder& m) { Add(m, button(identity)); },
         {"Button 10"}},
        {"a button with multipliers of 1.0", [&](MovieBuilder& m) { Add(m, button(ones)); }, {"Button 10"}},
        {"a button that tints the shape", [&](MovieBuilder& m) { Add(m, button(halfRed)); }, {"Button 10", "Shape 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MovieBuilder movie(6);
        Add(movie, Square(5).Record());
        c.build(movie);
        movie.Show();
        const Converted converted(movie);
        // A tint forces Shape 5 into the library as its own symbol, so the holder's first frame
        // gets an instance instead of edges.
        ASSERT_EQ(converted.SymbolNames(), c.symbols);
        const Fla::CPicFrame& first = *converted.fla->m_Symbols[0]->m_Timeline.GetLayers()[0]->GetFrame(0);
        // One symbol means the shape was drawn into that symbol's first frame (four edges, no
        // placement). Two symbols mean the first frame holds an instance of Shape 5.
        EXPECT_EQ(first.m_Shape.m_Edges.size(), c.symbols.size() == 1 ? 4u : 0u);
        EXPECT_EQ(first.m_Placements.GetSize(), c.symbols.size() == 1 ? 0u : 1u);
    }
}

TEST(SpriteDetector, EmptyTimelinesKeepTheirFrames)
{
    const struct {
        const char* name;
        std::vector<testing_support::TagRecord> tags;
        std::uint16_t frames;
    } cases[] = {
        {"one empty frame", {{1, {}}}, 1},
        {"three empty frames", {{1, {}}, {1, {}}, {1, {}}}, 3},
        {"no frame at all", {}, 1},
    };
    // Each sprite's timeline shrinks to one blank frame spanning its frame count. A sprite with no
    // frames at all still gets one frame of duration 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MovieBuilder movie(6);
        movie.Sprite(3, c.tags).Place(1, 3).Show(2);
        const Converted converted(movie);
        ASSERT_EQ(converted.SymbolNames(), std::vector<std::string>{"Sprite 3"});
        const Fla::CPicLayerList& layers = converted.fla->m_Symbols[0]->m_Timeline.GetLayers();
        ASSERT_EQ(layers.GetSize(), 1u);
        EXPECT_EQ(layers[0]->m_Name, "Layer 1");
        ASSERT_EQ(layers[0]->GetFrameCount(), 1u);
        EXPECT_EQ(layers[0]->GetFrame(0)->m_Duration, c.frames);
        EXPECT_TRUE(layers[0]->GetFrame(0)->m_Placements.GetSize() == 0 && layers[0]->GetFrame(0)->m_Shape.m_Edges.empty());
    }
    // An init-clip script takes the one blank layer over.
    MovieBuilder initClip(6);
    // With two blank frames and an init-clip script, the script layer replaces Layer 1 and its one
    // frame spans both frames.
    initClip.Sprite(3, {{1, {}}, {1, {}}}).Tag(59, {3, 0, 0x07, 0x00}).Place(1, 3).Show();
    const Converted withScript(initClip);
    const Fla::CPicLayerList& layers = withScript.fla->m_Symbols[0]->m_Timeline.GetLayers();
    ASSERT_EQ(layers.GetSize(), 1u);
    EXPECT_EQ(layers[0]->m_Name, "Initclip Script");
    ASSERT_EQ(layers[0]->GetFrameCount(), 1u);
    EXPECT_EQ(layers[0]->GetFrame(0)->m_Duration, 2);
    EXPECT_TRUE(StartsWith(layers[0]->GetFrame(0)->m_Script.m_Source, "#initclip")) << layers[0]->GetFrame(0)->m_Script.m_Source;

    // So does a main timeline that shows nothing.
    const Converted empty(MovieBuilder(6).Show(4));
    const Fla::CPicLayerList& page = empty.Layers();
    ASSERT_EQ(page.GetSize(), 1u);
    // Show(4) leaves the page with one blank layer whose single frame spans all four frames.
    EXPECT_EQ(page[0]->GetFrame(0)->m_Duration, 4);
}
