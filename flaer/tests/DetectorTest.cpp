#include "FlaerTestSupport.h"

#include "AS2Definition.h"
#include "core/SWFStream.h"
#include "detectors/FrameMigrator.h"
#include "detectors/Symbols.h"
#include "display/DisplayList.h"
#include "distiller/Distiller.h"
#include "document/Fla.h"
#include "model/RavuRizaSwf.h"
#include "placement/PicShape.h"
#include "instance/PlaceSymbol.h"
#include "timeline/PicFrame.h"
#include "timeline/PicLayer.h"

#include <gtest/gtest.h>

using flaer_testing::CRecordingInterface;
using flaer_testing::MovieBuilder;
using flaer_testing::ShapeBuilder;

namespace {

// A movie converted into a document kept in memory.
struct Converted {
    CRecordingInterface messages;
    std::unique_ptr<testing_support::ReadMovie> movie;
    RavuRiza::CRavuRizaSwf model;
    std::unique_ptr<Fla::CFla> fla;
    std::unique_ptr<AS2::OopInfo> classes;

    // `prepare` may give the distiller detectors of its own before it runs.
    explicit Converted(const MovieBuilder& builder, const Tavro::Tuning& tuning = Tavro::Tuning(),
                       const std::function<void(Tavro::CDistiller&)>& prepare = {})
        : movie(builder.Read())
    {
        model.Load(movie->swf.get());
        Tavro::CDistiller distiller(tuning, &messages);
        if (prepare)
            prepare(distiller);
        EXPECT_TRUE(distiller.Distill(&model, fla, classes)) << messages.All();
    }

    const Fla::CPicLayerList& Layers() const { return fla->GetFirstPage()->m_Timeline.GetLayers(); }
    const Fla::CPicLayer& Layer(const std::string& name) const
    {
        for (std::size_t i = 0; i < Layers().GetSize(); ++i)
            if (Layers()[i]->m_Name == name)
                return *Layers()[i];
        ADD_FAILURE() << "no layer " << name;
        return *Layers()[0];
    }
    std::vector<std::string> SymbolNames() const
    {
        std::vector<std::string> names;
        for (const auto& symbol : fla->m_Symbols)
            names.push_back(symbol->m_Entry.m_Name);
        return names;
    }
};

// A PlaceObject2 of `id` at `depth` with a scale and a translation.
testing_support::TagRecord ScaledPlacement(std::uint16_t depth, std::uint16_t id, float scale, std::int32_t x)
{
    CPlaceObject2Tag tag(nullptr, 2);
    tag.m_Depth = depth;
    tag.SetID(id);
    tag.m_HasCharacter = 1;
    tag.SetHasMatrix(true);
    tag.m_Matrix->m_ScaleX = scale;
    tag.m_Matrix->m_ScaleY = scale;
    tag.m_Matrix->m_TranslateX = x;
    CSWFStream body;
    EXPECT_TRUE(tag.WriteSWF(&body));
    return {26, testing_support::Bytes(body.GetData(), body.GetData() + body.GetSize())};
}

ShapeBuilder Square(std::uint16_t id)
{
    ShapeBuilder shape(3, id);
    shape.Solid(255, 0, 0).Styles(-1, 1, -1).MoveTo(0, 0).Edge(100, 0).Edge(0, 100).Edge(-100, 0).Edge(0, -100);
    return shape;
}

MovieBuilder& Add(MovieBuilder& movie, const testing_support::TagRecord& tag)
{
    return movie.Tag(tag.code, tag.body);
}

} // namespace

TEST(ShapeDetector, UnscaledShapesAreDrawnIntoFramesOthersBecomeSymbols)
{
    MovieBuilder movie;
    Add(movie, Square(5).Record());
    Add(movie, Square(6).Record());
    movie.Place(1, 5, 400);
    Add(movie, ScaledPlacement(2, 5, 2.0f, 100));
    movie.Place(3, 6).Show();
    const Converted c(movie);
    const Fla::CPicFrame& drawn = *c.Layer("Layer 1").GetFrame(0);
    EXPECT_EQ(drawn.m_Shape.m_Edges.size(), 4u) << "drawn straight into the frame";
    EXPECT_EQ(drawn.m_Matrix.m_TranslateX, 400);
    EXPECT_EQ(drawn.m_Placements.GetSize(), 0u);

    EXPECT_EQ(c.SymbolNames(), std::vector<std::string>{"Shape 5"})
        << "one symbol; the library pass makes none of the shape only drawn into frames";
    const Fla::CPicFrame& scaled = *c.Layer("Layer 2").GetFrame(0);
    EXPECT_TRUE(scaled.m_Shape.m_Edges.empty());
    ASSERT_EQ(scaled.m_Placements.GetSize(), 1u);
    const auto* instance = dynamic_cast<const Fla::CPicSymbol*>(scaled.m_Placements[0]);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->m_Symbol, &c.fla->m_Symbols[0]->m_Resource);
    EXPECT_DOUBLE_EQ(instance->m_Matrix.m_ScaleX, 2.0);
    EXPECT_EQ(instance->m_Peg.m_X, 100) << "the registration point at the translation";
    const Fla::CSymbol& symbol = *c.fla->m_Symbols[0];
    EXPECT_EQ(symbol.m_Entry.m_SymbolType, Fla::CDocumentPage::Graphic);
    ASSERT_NE(symbol.m_Entry.m_Entry.m_Parent, nullptr) << "in the Shapes folder";
    EXPECT_EQ(c.fla->m_Folders[0]->m_Name, "Shapes");
    EXPECT_EQ(symbol.m_Timeline.GetLayers()[0]->GetFrame(0)->m_Shape.m_Edges.size(), 4u);
}

TEST(ShapeDetector, OptionsExportsAndTweensKeepShapesInTheLibrary)
{
    MovieBuilder placedThrice;
    Add(placedThrice, Square(5).Record());
    placedThrice.Place(1, 5).Place(2, 5, 100).Place(3, 5, 200).Show();
    Tavro::Tuning toLibrary;
    toLibrary.shape.shapeToLibrary = true;
    toLibrary.shape.createFolderForShapeInLib = false;
    const Converted library(placedThrice, toLibrary);
    EXPECT_EQ(library.SymbolNames(), std::vector<std::string>{"Shape 5"});
    EXPECT_EQ(library.fla->m_Symbols[0]->m_Entry.m_Entry.m_Parent, nullptr) << "no folder";
    for (const char* name : {"Layer 1", "Layer 2", "Layer 3"})
        EXPECT_EQ(library.Layer(name).GetFrame(0)->m_Placements.GetSize(), 1u) << name;

    MovieBuilder exported;
    Add(exported, Square(5).Record());
    exported.Export(5, "box").Place(1, 5).Show();
    const Converted linked(exported);
    ASSERT_EQ(linked.SymbolNames(), std::vector<std::string>{"Shape 5"}) << "an exported shape is never drawn into a frame";
    const Fla::CLibEntry& entry = linked.fla->m_Symbols[0]->m_Entry.m_Entry;
    EXPECT_EQ(entry.m_Linkage, "box");
    EXPECT_EQ(entry.m_Flags & (Fla::CLibEntry::Exported | Fla::CLibEntry::FirstFrame),
              Fla::CLibEntry::Exported | Fla::CLibEntry::FirstFrame);

    Tavro::Tuning off;
    off.shape.shapesEnabled = false;
    const Converted none(placedThrice, off);
    EXPECT_TRUE(none.SymbolNames().empty());
    EXPECT_TRUE(none.Layer("Layer 1").GetFrame(0)->m_Shape.m_Edges.empty());
}

TEST(ShapeDetector, MotionTweenedFramesNeverGetShapesDrawnIntoThem)
{
    Converted c(MovieBuilder().Show());
    RavuRiza::CLib& library = *c.model.m_Library;
    ShapeBuilder shape = Square(9);
    shape.Tag().m_TagCode = 32;
    RavuRiza::CLibItem* item = library.AddLibItemFromTag(&shape.Tag());
    Tavro::CDistiller distiller(Tavro::Tuning(), &c.messages);
    distiller.Init(&c.model);
    Fla::CPicFrame frame;
    frame.SetTween(Fla::MotionTween, 3);
    Tavro::CFrameMigrator migrator(&distiller);
    EXPECT_TRUE(migrator.Migrate(item, nullptr, &frame));
    EXPECT_TRUE(frame.m_Shape.m_Edges.empty());
    ASSERT_EQ(frame.m_Placements.GetSize(), 1u);
    EXPECT_NE(dynamic_cast<const Fla::CPicSymbol*>(frame.m_Placements[0]), nullptr);
    EXPECT_EQ(distiller.m_SymbolPool.GetSize(), 1u);
}

TEST(ScriptAndLabelDetectors, FramesGetTheirScriptsLabelsAndAnchors)
{
    MovieBuilder movie(6);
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
    quiet.script.scriptTuning.decompileScripts = false;
    const Converted off(movie, quiet);
    EXPECT_EQ(off.Layer("Script 0").GetFrame(0)->m_Script.m_Source, "") << "the decompile switch is off";

    MovieBuilder old(4);
    old.Tag(43, {'c', 'a', 'f', 0xE9, 0}).Show();
    EXPECT_EQ(Converted(old).Layer("Labels Layer").GetFrame(0)->m_Label, "caf\xC3\xA9")
        << "labels of old movies are Windows-1252";
}

TEST(ClipLayerDetector, AClipDepthMasksTheLayersUpToAndIncludingIt)
{
    MovieBuilder movie;
    Add(movie, Square(5).Record());
    movie.Mask(1, 5, 4).Place(2, 5).Place(3, 5).Place(4, 5).Place(5, 5).Show(2);
    const Converted c(movie);
    const Fla::CPicLayerList& layers = c.Layers();
    std::vector<std::string> top;
    for (std::size_t i = 0; i < layers.GetSize(); ++i)
        top.push_back(layers[i]->m_Name);
    EXPECT_EQ(top, (std::vector<std::string>{"Layer 1", "", "Layer 5"}))
        << "the clip's own layer stays (now empty); one mask; depth 5 unmasked";
    const Fla::CPicLayer& mask = *layers[1];
    EXPECT_EQ(mask.GetLayerType(), 4u);
    EXPECT_TRUE(mask.m_Flags & Fla::CPicLayer::Flag2);
    const Fla::CPicLayerList& masked = mask.GetChildren();
    ASSERT_EQ(masked.GetSize(), 3u) << "depths 2 and 3, and 4 itself";
    EXPECT_EQ(masked[2]->m_Name, "Layer 4");
    EXPECT_EQ(masked[0]->m_Parent, &mask);
    EXPECT_EQ(mask.GetFrame(0)->m_Shape.m_Edges.size(), 4u) << "the clip shape draws the mask";
    EXPECT_TRUE(layers[0]->GetFrame(0)->m_Shape.m_Edges.empty());
}

namespace {

// Sprites as their own issue will convert them, reduced to what the nesting needs: a
// symbol made once, its scene built into it, an instance in the frame.
class NestingSpriteDetector : public Tavro::CDetector<Tavro::CFrameMigrator> {
public:
    void operator()(Tavro::CFrameMigrator& m) override
    {
        Tavro::CDistiller& distiller = *m.m_Distiller;
        auto* sprite = static_cast<RavuRiza::CSpriteLibItem*>(m.m_Item);
        Fla::CSymbol* symbol = distiller.m_SymbolPool.Find(static_cast<std::uint16_t>(sprite->GetID()));
        if (!symbol) {
            symbol = Tavro::MakeSymbol(distiller, *sprite, "Sprite ", Fla::CDocumentPage::MovieClip, false, "");
            distiller.MigrateSymbol(sprite->m_Scene, symbol, sprite->GetID());
        }
        if (m.m_Frame) {
            auto instance = std::make_unique<Fla::CPicSprite>();
            instance->m_Symbol = &symbol->m_Resource;
            m.m_Frame->m_Placements.Add(std::move(instance));
        }
    }
};

void WithSprites(Tavro::CDistiller& distiller)
{
    distiller.GetLibItemApplier().AddDetector(RavuRiza::kSpriteItem, std::make_unique<NestingSpriteDetector>());
}

// The timeline of the symbol an instance in the first frame of `timeline` shows, or null.
const Fla::CPicPage* Inner(const Fla::CPicPage& timeline)
{
    const Fla::CPicLayerList& layers = timeline.GetLayers();
    if (layers.IsEmpty() || layers[0]->GetFrameCount() == 0 || layers[0]->GetFrame(0)->m_Placements.GetSize() == 0)
        return nullptr;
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
    const Converted c(movie, Tavro::Tuning(), WithSprites);
    ASSERT_EQ(c.SymbolNames(), (std::vector<std::string>{"Sprite 1", "Sprite 2"}));
    const Fla::CPicPage& one = c.fla->m_Symbols[0]->m_Timeline;
    const Fla::CPicPage* two = Inner(one);
    ASSERT_EQ(two, &c.fla->m_Symbols[1]->m_Timeline);
    EXPECT_EQ(Inner(*two), &one) << "the reference back finds the symbol being filled";
}

TEST(SymbolNesting, BeyondSixtyFourLevelsSymbolsStayEmptyWithAWarning)
{
    // Sprite k shows sprite k - 1; the main timeline shows sprite 70.
    MovieBuilder movie;
    movie.Sprite(1, {{1, {}}});
    for (std::uint16_t k = 2; k <= 70; ++k)
        movie.Sprite(k, {{26, {0x02, 1, 0, static_cast<std::uint8_t>(k - 1), 0}}, {1, {}}});
    movie.Place(1, 70).Show();
    const Converted c(movie, Tavro::Tuning(), WithSprites);
    EXPECT_EQ(c.messages.Texts("warning"),
              std::vector<std::string>{"Symbols nest more than 64 levels deep: symbol #6 is left empty."});
    const Fla::CPicPage* timeline =
        static_cast<const Fla::CPlaceSymbol*>(c.Layer("Layer 1").GetFrame(0)->m_Placements[0])->m_Symbol->m_Object;
    int depth = 0;
    while (timeline) {
        ++depth;
        timeline = Inner(*timeline);
    }
    EXPECT_EQ(depth, 65) << "64 filled symbols and the empty one their last instance shows";
}
