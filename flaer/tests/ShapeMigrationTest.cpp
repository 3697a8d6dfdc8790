/*
 * Tests that drawing records built with ShapeBuilder migrate into document shapes, either into a
 * frame through MigrateToFrame or into a symbol's layers through MigrateToSymbol and DrawGlyph.
 * Each test builds a shape tag, migrates it through a CDistiller whose messages are recorded, and
 * then compares the fill and line styles, the edges, the placements, the layers and the warnings.
 * The edges are flattened to text by Edges so that a whole outline can be checked against one
 * string. Tests that need version raises swap the distiller's enquirer before migrating, since the
 * enquirer decides which fill kinds survive.
 */
#include "flaer/tests/FlaerTestSupport.h"

#include "LowCore/movie/ValueItems.h"
#include "LowCoreBase/base/Stream.h"
#include "fla/document/Fla.h"
#include "fla/placement/PicShape.h"
#include "fla/timeline/PicFrame.h"
#include "fla/timeline/PicPage.h"
#include "flaer/context/VersionEnquirer.h"
#include "flaer/distiller/Distiller.h"
#include "flaer/log/LogStrings.h"
#include "flaer/migrators/ShapeMigrator.h"
#include "flaer/model/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using flaer_testing::CRecordingInterface;
using flaer_testing::ShapeBuilder;

namespace {

// A distiller with a document and no movie, for migrating shapes by hand.
struct Context {
    // Init(nullptr) runs before any test body, so a document exists for m_Symbols.Fabricate().
    // messages is declared before distiller, so it is built before the distiller takes its address
    // and is destroyed after it.
    explicit Context(Tavro::Tuning tuning = Tavro::Tuning()) : distiller(tuning, &messages) { distiller.Init(nullptr); }

    CRecordingInterface messages;
    Tavro::CDistiller distiller;
};

// An enquirer that refuses every raise.
class Refusing : public Tavro::VersionEnquirer {
public:
    // Starts at Version1 and answers false to every confirmation. Features that need a raise
    // therefore fall back, which the FillStyles test checks against the accepting default.
    Refusing() : VersionEnquirer(Fla::CStream::Version1) {}
    bool ConfirmImpl(Fla::CStream::Version) override { return false; }
};

// Each edge becomes "[moveX,moveY controlDx,controlDy anchorDx,anchorDy]". For example, a straight
// edge of 100 across after a move to 10,20 reads "[10,20 0,0 100,0 L1 F0/1]" when it carries
// styles.
std::string Edges(const Fla::CShape& shape)
{
    std::string text;
    for (const Fla::CEdge& e : shape.m_Edges) {
        text += "[" + std::to_string(e.m_MoveX) + "," + std::to_string(e.m_MoveY) + " " + std::to_string(e.m_ControlDx) +
                "," + std::to_string(e.m_ControlDy) + " " + std::to_string(e.m_AnchorDx) + "," +
                std::to_string(e.m_AnchorDy);
        // Styles are printed only for edges flagged StylesApply, so an expected string also shows
        // which edges the migrator marked.
        if (e.m_Flags & Fla::CEdge::StylesApply)
            text += " L" + std::to_string(e.m_LineStyle) + " F" + std::to_string(e.m_FillStyle0) + "/" +
                    std::to_string(e.m_FillStyle1);
        text += "]";
    }
    return text;
}

// A unit square drawn counter-clockwise in screen coordinates (up, then left) with
// fill 1 on the movie's right-hand side.
ShapeBuilder Square(int version = 3)
{
    ShapeBuilder shape(version);
    // This uses the same Styles(-1, 1, 1) order that the winding test mirrors with Styles(1, -1,
    // 1) to put the fill on the other side.
    shape.Solid(255, 0, 0).Line(20).Styles(-1, 1, 1).MoveTo(0, 0).Edge(100, 0).Edge(0, 100).Edge(-100, 0).Edge(0, -100);
    return shape;
}

} // namespace

// The pen after the first path is at 10+100+10 = 120 across and 20+10 = 30 down. The second
// MoveTo(500, 20) is therefore stored as 380,-10.
TEST(ShapeMigration, RecordsBecomeEdgesWithMovesAndStyles)
{
    Context c;
    Fla::CPicFrame frame;
    ShapeBuilder shape(3);
    shape.Solid(255, 0, 0).Line(20)
        .Styles(-1, 1, 1).MoveTo(10, 20).Edge(100, 0).Edge(0, 0).Curve(10, 0, 0, 10)
        .MoveTo(500, 20).Edge(0, 50);
    RavuRiza::CPlaceObject placement;
    CMatrixItem matrix(nullptr, 255);
    matrix.m_TranslateX = 300;
    placement.m_Matrix = &matrix;
    // The placement's matrix is read for the frame; passing nullptr instead, as other tests do,
    // leaves the frame's matrix as it is.
    Tavro::CShapeMigrator::MigrateToFrame(&c.distiller, &frame, &shape.Tag(), &placement);

    EXPECT_EQ(frame.m_Matrix.m_TranslateX, 300) << "the placement's matrix becomes the frame's";
    ASSERT_EQ(frame.m_Shape.m_FillStyles.size(), 1u);
    EXPECT_EQ(frame.m_Shape.m_FillStyles[0].m_Color, Fla::CColor(255, 0, 0, 255));
    ASSERT_EQ(frame.m_Shape.m_LineStyles.size(), 1u);
    EXPECT_EQ(frame.m_Shape.m_LineStyles[0].m_Width, 20);
    // The zero-length straight edge is dropped; the curve is kept; every edge after the
    // style change carries the styles; the second move is from the pen's position.
    EXPECT_EQ(Edges(frame.m_Shape), "[10,20 0,0 100,0 L1 F0/1][0,0 10,0 0,10 L1 F0/1][380,-10 0,0 0,50 L1 F0/1]");
    // Without NewStyles, all records fit one shape, so no shape objects are added.
    EXPECT_TRUE(frame.m_Placements.GetSize() == 0);
}

TEST(ShapeMigration, FillSidesFollowTheWindingAtTheLeftmostPoint)
{
    // The same outline with its fill on the other side of the movie's edges.
    ShapeBuilder right = Square();
    ShapeBuilder left(3);
    left.Solid(255, 0, 0).Line(20).Styles(1, -1, 1).MoveTo(0, 0).Edge(100, 0).Edge(0, 100).Edge(-100, 0).Edge(0, -100);
    // CheckRoundDirection returns whether the movie's fill sides are kept as they are.
    const bool rightKeeps = Tavro::CheckRoundDirection(right.Tag().m_ShapeWithStyle->m_ShapeRecords.get());
    const bool leftKeeps = Tavro::CheckRoundDirection(left.Tag().m_ShapeWithStyle->m_ShapeRecords.get());
    EXPECT_NE(rightKeeps, leftKeeps) << "one of the two puts the movie's fills on the other side";

    ShapeBuilder vertical(3);
    // Only one fill is set, but all edges run vertically, so no winding can be read from them.
    vertical.Solid(0, 0, 0).Styles(1, -1, -1).MoveTo(0, 0).Edge(0, 100).Edge(0, -100);
    EXPECT_TRUE(Tavro::CheckRoundDirection(vertical.Tag().m_ShapeWithStyle->m_ShapeRecords.get()))
        << "only vertical edges: the winding cannot be told, sides are kept";
    ShapeBuilder both(3);
    // Fills 1 and 2 are both set on every edge, so no edge votes on the winding.
    both.Solid(0, 0, 0).Solid(0, 0, 255).Styles(1, 2, -1).MoveTo(0, 0).Edge(100, 0).Edge(0, 100).Edge(-100, -100);
    EXPECT_TRUE(Tavro::CheckRoundDirection(both.Tag().m_ShapeWithStyle->m_ShapeRecords.get()))
        << "edges with both fills never count";

    Context c;
    Fla::CPicFrame frame;
    Tavro::CShapeMigrator::MigrateToFrame(&c.distiller, &frame, &left.Tag(), nullptr);
    const Fla::CEdge& first = frame.m_Shape.m_Edges.at(0);
    // left sets fill 1 first. If the winding keeps the sides, fill 1 stays in FillStyle0;
    // otherwise it moves to FillStyle1.
    EXPECT_EQ(leftKeeps ? first.m_FillStyle0 : first.m_FillStyle1, 1) << "fill 0 on the side the winding test chose";
}

TEST(ShapeMigration, FillStyles)
{
    ShapeBuilder shape(4);
    // Version 4 records hold, in order, a linear gradient, a focal gradient, a clipped unsmoothed
    // bitmap of id 7, and a fill type the migrator does not know.
    shape.Gradient(0x10).Gradient(0x13, -6.0f / 256).Bitmap(0x43, 7).Fill(0x77).Styles(1, -1, -1).Edge(10, 0);
    Context accepting;
    Fla::CPicFrame frame;
    Tavro::CShapeMigrator::MigrateToFrame(&accepting.distiller, &frame, &shape.Tag(), nullptr);
    const auto& fills = frame.m_Shape.m_FillStyles;
    // The unknown type is stored as a solid black fill, checked below, and adds one warning.
    ASSERT_EQ(fills.size(), 4u) << "an unknown type keeps its place, so later indexes stay right";
    EXPECT_EQ(fills[0].m_Kind, Fla::kLinearGradientFill);
    ASSERT_EQ(fills[0].m_Gradient.size(), 2u);
    EXPECT_EQ(fills[0].m_Gradient[1].m_Ratio, 255);
    EXPECT_EQ(fills[0].m_Gradient[1].m_Color.m_Red, 255);
    EXPECT_DOUBLE_EQ(fills[0].m_Matrix.m_ScaleX, 0.5);
    EXPECT_EQ(fills[1].m_Kind, Fla::kFocalRadialGradientFill);
    EXPECT_DOUBLE_EQ(fills[1].m_FocalPoint, -6.0 / 256);
    EXPECT_EQ(fills[2].m_Kind, Fla::kClippedHardBitmapFill);
    EXPECT_EQ(fills[2].m_Bitmap, nullptr) << "no bitmap of that id was converted";
    EXPECT_EQ(fills[3].m_Kind, Fla::kSolidFill);
    EXPECT_EQ(fills[3].m_Color, Fla::CColor(0, 0, 0, 255));
    EXPECT_EQ(accepting.messages.Texts("warning"), std::vector<std::string>{LogStrings::strFillStyleNotSupported});
    // The default enquirer accepts the raises that the focal gradient and the unsmoothed bitmap
    // ask for.
    EXPECT_EQ(accepting.distiller.GetEnquirer().GetCurrent(), Fla::CStream::Version3);

    Context refusing;
    refusing.distiller.SetEnquirer(std::make_unique<Refusing>());
    Fla::CPicFrame downgraded;
    Tavro::CShapeMigrator::MigrateToFrame(&refusing.distiller, &downgraded, &shape.Tag(), nullptr);
    EXPECT_EQ(downgraded.m_Shape.m_FillStyles[1].m_Kind, Fla::kRadialGradientFill) << "no authoring version 8: no focal point";
    EXPECT_EQ(downgraded.m_Shape.m_FillStyles[2].m_Kind, Fla::kClippedBitmapFill) << "no version 7: smoothed bitmaps";

    // A user who keeps version 6 and refuses version 8 for the focal gradient is still
    // asked for the version 7 that unsmoothed bitmaps need; each refusal says once what
    // it leaves out, however many shapes meet it.
    for (const std::uint16_t seven : {1, 2}) {
        Context asking;
        asking.messages.m_Answers = {2, seven};
        asking.distiller.SetEnquirer(std::make_unique<Tavro::UpdateVersionEnquirer>(&asking.messages, Fla::CStream::Version1));
        Fla::CPicFrame first, second;
        Tavro::CShapeMigrator::MigrateToFrame(&asking.distiller, &first, &shape.Tag(), nullptr);
        // The same tag migrates twice, so the questions and the per-shape warning each meet a
        // second shape.
        Tavro::CShapeMigrator::MigrateToFrame(&asking.distiller, &second, &shape.Tag(), nullptr);
        // There are two questions across both shapes: once a raise is answered, the second shape
        // is not asked again.
        EXPECT_EQ(asking.messages.m_Asked, 2u);
        EXPECT_EQ(second.m_Shape.m_FillStyles[1].m_Kind, Fla::kRadialGradientFill);
        EXPECT_EQ(second.m_Shape.m_FillStyles[2].m_Kind, seven == 1 ? Fla::kClippedHardBitmapFill : Fla::kClippedBitmapFill);
        // The focal warning appears once, while strFillStyleNotSupported appears once per shape,
        // that is, twice.
        std::vector<std::string> expected = {
            "Kept below Flash 8, the document draws focal gradients as plain radial gradients.",
            LogStrings::strFillStyleNotSupported, LogStrings::strFillStyleNotSupported};
        // Only a refused raise for bitmaps adds its warning. It comes after the focal warning and
        // before the per-shape warnings.
        if (seven == 2)
            expected.insert(expected.begin() + 1,
                            "Kept below Flash 7, the document smooths the bitmap fills that the movie draws without "
                            "smoothing.");
        EXPECT_EQ(asking.messages.Texts("warning"), expected) << asking.messages.All();
    }
}

TEST(ShapeMigration, LineStylesCarryCapsAndJoinsFromDefineShape4Only)
{
    ShapeBuilder four(4);
    // These are version 4 line records; the second one carries a fill, which becomes the line's
    // solid m_Fill.
    four.Line(40, 2, 0, 2).Line(60, 1, 1, 1, true).Styles(-1, -1, 1).Edge(10, 0);
    Context c;
    Fla::CPicFrame frame;
    Tavro::CShapeMigrator::MigrateToFrame(&c.distiller, &frame, &four.Tag(), nullptr);
    const auto& lines = frame.m_Shape.m_LineStyles;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].m_Width, 40);
    EXPECT_EQ(lines[0].m_Cap, 2u) << "square from the start cap";
    EXPECT_EQ(lines[0].m_Join, 0u) << "miter";
    EXPECT_DOUBLE_EQ(lines[0].m_MiterLimit, 3.0);
    EXPECT_EQ(lines[1].m_Cap, 0u) << "none";
    EXPECT_EQ(lines[1].m_Join, 2u) << "bevel";
    EXPECT_EQ(lines[1].m_Fill.m_Kind, Fla::kSolidFill);
    // Only the line whose caps differ warns; the other migrates silently.
    EXPECT_EQ(c.messages.Texts("warning"), std::vector<std::string>{LogStrings::strLineStyleHasDiffCaps})
        << "one warning, for the line whose caps differ";

    Context three;
    Fla::CPicFrame old;
    // A DefineShape3 line holds only width and colour, so cap and join come from the document's
    // defaults.
    Tavro::CShapeMigrator::MigrateToFrame(&three.distiller, &old, &Square(3).Tag(), nullptr);
    ASSERT_EQ(old.m_Shape.m_LineStyles.size(), 1u);
    EXPECT_EQ(old.m_Shape.m_LineStyles[0].m_Color, Fla::CColor(255, 128, 255, 255));
    EXPECT_EQ(old.m_Shape.m_LineStyles[0].m_Cap, 1u) << "DefineShape3: width and colour only";
}

TEST(ShapeMigration, NewStylesStartShapesOfTheirOwn)
{
    ShapeBuilder shape(3);
    // NewStyles starts a second style table: the part before it draws with one fill, and the part
    // after it draws with two.
    shape.Solid(255, 0, 0).Styles(1, -1, -1).MoveTo(0, 0).Edge(10, 0)
        .NewStyles().Solid(0, 255, 0).Solid(0, 0, 255).Styles(2, -1, -1).MoveTo(50, 50).Edge(0, 10);

    Context c;
    Fla::CPicFrame frame;
    Tavro::CShapeMigrator::MigrateToFrame(&c.distiller, &frame, &shape.Tag(), nullptr);
    EXPECT_EQ(frame.m_Shape.m_FillStyles.size(), 1u);
    // In a frame, the part after NewStyles becomes a CPicShape placement, while the first part
    // stays in the frame's own shape.
    ASSERT_EQ(frame.m_Placements.GetSize(), 1u) << "a frame gets a shape object";
    const auto* object = dynamic_cast<const Fla::CPicShape*>(frame.m_Placements[0]);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->m_Shape.m_FillStyles.size(), 2u);
    EXPECT_EQ(object->m_Shape.m_FillStyles[1].m_Color, Fla::CColor(0, 0, 255, 255));
    // The move is stored as 50,50 and not relative to the first part's pen, since the new shape
    // starts at its own origin.
    EXPECT_EQ(Edges(object->m_Shape), "[50,50 0,0 0,10 L0 F2/0]") << "the new shape starts at its own origin";

    Fla::CSymbol* symbol = c.distiller.GetDocument()->m_Symbols.Fabricate();
    Tavro::CShapeMigrator::MigrateToSymbol(&c.distiller, symbol, &shape.Tag());
    const Fla::CPicLayerList& layers = symbol->m_Timeline.GetLayers();
    // In a symbol, each part gets its own numbered layer instead of a placement.
    ASSERT_EQ(layers.GetSize(), 2u) << "a symbol gets a layer";
    EXPECT_EQ(layers[0]->m_Name, "Shape Sublayer 0");
    EXPECT_EQ(layers[1]->m_Name, "Shape Sublayer 1");
    EXPECT_EQ(layers[1]->GetFrame(0)->m_Shape.m_FillStyles.size(), 2u);
}

TEST(ShapeMigration, StyleIndexesBeyondTheStylesAreDroppedWithAWarning)
{
    ShapeBuilder shape(3);
    shape.Solid(255, 0, 0).Styles(1, 9, 4).Edge(10, 0).Styles(300, -1, -1).Edge(0, 10);
    Context c;
    Fla::CPicFrame frame;
    Tavro::CShapeMigrator::MigrateToFrame(&c.distiller, &frame, &shape.Tag(), nullptr);
    // Out-of-range indexes become 0 while in-range ones are kept. For example, Styles(1, 9, 4)
    // becomes F1/0 L0.
    EXPECT_EQ(Edges(frame.m_Shape), "[0,0 0,0 10,0 L0 F1/0][0,0 0,0 0,10 L0 F0/0]");
    EXPECT_EQ(c.messages.Texts("warning").size(), 1u) << "one warning per shape";
}

namespace {

// A timeline's record as a document writes it.
std::vector<std::uint8_t> Written(const Fla::CPicPage& timeline)
{
    CMemoryStream memory;
    // The timeline is written at Version4 into memory, so two timelines can be compared byte for
    // byte.
    Fla::CStream out(&memory, false);
    out.SetVersion(Fla::CStream::Version4);
    timeline.Write(out);
    return memory.m_Buffer;
}

} // namespace

// A glyph that brings no styles and uses none but its own line and fill draws alone,
// with no conversion at hand, into the same layers the conversion draws; any other
// glyph needs the conversion.
TEST(ShapeMigration, GlyphsUsingOnlyTheirOwnStylesDrawAlone)
{
    // alone states what DrawsAlone must return for each glyph; only the glyphs that draw alone are
    // also drawn both ways.
    const struct {
        const char* glyph;
        std::function<void(ShapeBuilder&)> draw;
        bool alone;
    } cases[] = {
        {"its fill and line",
         [](ShapeBuilder& g) { g.Styles(1, 0, 1).MoveTo(5, 5).Edge(100, 0).Curve(0, 50, -50, 50); }, true},
        {"its fill on the other side, moved twice",
         [](ShapeBuilder& g) { g.Styles(0, 1, 0).MoveTo(0, 0).Edge(0, 80).MoveTo(300, 0).Curve(10, 10, 10, -10); },
         true},
        {"no style at all", [](ShapeBuilder& g) { g.MoveTo(10, 10).Edge(20, 0).Edge(0, 20); }, true},
        {"a first fill it lacks", [](ShapeBuilder& g) { g.Styles(2, -1, -1).Edge(10, 0); }, false},
        {"a second fill it lacks", [](ShapeBuilder& g) { g.Styles(1, 3, -1).Edge(10, 0); }, false},
        {"a line it lacks", [](ShapeBuilder& g) { g.Styles(-1, -1, 2).Edge(10, 0); }, false},
        {"styles of its own",
         [](ShapeBuilder& g) {
             g.Styles(1, -1, -1).Edge(10, 0).NewStyles().Solid(0, 255, 0).Styles(1, -1, -1).Edge(0, 9);
         },
         false},
    };
    Tavro::Tuning tuning;
    // The layer name is tuned to "Outline" so that MigrateToSymbol names its layers as DrawGlyph
    // does, and the written bytes can match.
    tuning.shape.compoundShapeLayerName = "Outline";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.glyph);
        ShapeBuilder glyph(3);
        c.draw(glyph);
        const CShapeItem* records = glyph.Tag().m_ShapeWithStyle->m_ShapeRecords.get();
        EXPECT_EQ(Tavro::CShapeMigrator::DrawsAlone(records), c.alone);
        // Glyphs that need the conversion have no DrawGlyph result to compare.
        if (!c.alone)
            continue;
        Context context(tuning);
        Fla::CSymbol* symbol = context.distiller.GetDocument()->m_Symbols.Fabricate();
        Tavro::CShapeMigrator::MigrateToSymbol(&context.distiller, symbol, records);
        Fla::CPicPage alone;
        Tavro::CShapeMigrator::DrawGlyph(alone.GetLayers(), records, "Outline");
        ASSERT_EQ(alone.GetLayers().GetSize(), 1u);
        EXPECT_EQ(alone.GetLayers()[0]->m_Name, "Outline 0");
        EXPECT_FALSE(alone.GetLayers()[0]->GetFrame(0)->m_Shape.m_Edges.empty());
        // DrawGlyph must give the same written timeline as the full migration of the same records.
        EXPECT_EQ(Written(alone), Written(symbol->m_Timeline));
        EXPECT_TRUE(context.messages.Texts("warning").empty()) << context.messages.All();
    }
}

TEST(ShapeMigration, GlyphsGetTwoBlackStylesAndANullGlyphNothing)
{
    ShapeBuilder glyph(3);
    // This glyph brings no styles of its own, so the two black styles given to glyphs are the only
    // ones it draws with.
    glyph.Styles(1, -1, -1).MoveTo(0, 0).Edge(100, 0).Edge(0, 100);
    Context c;
    Fla::CSymbol* symbol = c.distiller.GetDocument()->m_Symbols.Fabricate();
    Tavro::CShapeMigrator::MigrateToSymbol(&c.distiller, symbol, glyph.Tag().m_ShapeWithStyle->m_ShapeRecords.get());
    const Fla::CPicLayerList& layers = symbol->m_Timeline.GetLayers();
    ASSERT_EQ(layers.GetSize(), 1u);
    EXPECT_EQ(layers[0]->m_Name, "Shape Sublayer 0");
    const Fla::CShape& drawn = layers[0]->GetFrame(0)->m_Shape;
    ASSERT_EQ(drawn.m_FillStyles.size(), 1u);
    EXPECT_EQ(drawn.m_FillStyles[0].m_Color, Fla::CColor(0, 0, 0, 255));
    ASSERT_EQ(drawn.m_LineStyles.size(), 1u);
    // The glyph's line is 20 wide and its fill is opaque black, and neither adds a warning.
    EXPECT_EQ(drawn.m_LineStyles[0].m_Width, 20);
    EXPECT_EQ(drawn.m_Edges.size(), 2u);
    EXPECT_TRUE(c.messages.Texts("warning").empty());

    Fla::CSymbol* empty = c.distiller.GetDocument()->m_Symbols.Fabricate();
    // The cast picks the overload that takes records. A null glyph still yields one layer, whose
    // frame has no edges.
    Tavro::CShapeMigrator::MigrateToSymbol(&c.distiller, empty, static_cast<const CShapeItem*>(nullptr));
    ASSERT_EQ(empty->m_Timeline.GetLayers().GetSize(), 1u);
    EXPECT_TRUE(empty->m_Timeline.GetLayers()[0]->GetFrame(0)->m_Shape.m_Edges.empty());
}
