/*
 * Checks the bytes that drawing records produce when written through the FLA writer at a chosen
 * stream version. Most tests list cases, each with a name, a version, a factory that builds and
 * configures a fresh record, and the expected hex. ExpectCases writes each record with RecordBytes
 * and compares hex text, so a mismatch shows readable bytes and the case name. Some tests drive a
 * CStream over a CMemoryStream directly when they need the writer's failed state, its clamp count
 * or WriteBoundBox. The cases fix field order, number formats and which blocks appear only from
 * certain versions.
 */
#include "fla/drawing/ColorDef.h"
#include "fla/drawing/Filter.h"
#include "fla/drawing/Shape.h"
#include "fla/tests/support/RecordBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace fla_testing;
using V = Fla::CStream::Version;

namespace {

const char* const kIdentity = "00 00 01 00  00 00 00 00  00 00 00 00  00 00 01 00  00 00 00 00  00 00 00 00";

// One serialisation check. make is a factory rather than an object, so each run builds a fresh
// record, and bytes is spaced hex text for Hex.
struct Case {
    const char* what;
    V version;
    std::function<std::unique_ptr<Fla::CObject>()> make;
    std::string bytes;
};

// Returns a factory that default-constructs a T and applies the setter, if one was given, before
// handing the record back as a CObject. With an empty setter the record keeps its default state,
// which is how the default-record cases are built.
template <class T>
std::function<std::unique_ptr<Fla::CObject>()> Make(std::function<void(T&)> set = {})
{
    // The setter is captured by value, so the factory stays valid after Make returns.
    return [set] {
        auto record = std::make_unique<T>();
        if (set)
            set(*record);
        return record;
    };
}

// Builds and configures an edge by value, so it can be pushed into a shape's edge list.
Fla::CEdge Edge(std::function<void(Fla::CEdge&)> set)
{
    Fla::CEdge edge;
    set(edge);
    return edge;
}

// Each case is written at its own version, and both sides become hex text, so a failure prints
// readable bytes tagged with the case name.
void ExpectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(HexText(RecordBytes(*c.make(), c.version)), HexText(Hex(c.bytes))) << c.what;
}

} // namespace

// Value records. A colour is four bytes in constructor order, and a rectangle is four
// little-endian longs in constructor order, so -1 becomes FFFFFFFF.
TEST(DrawingRecords, ValueRecords)
{
    ExpectCases({
        {"colour", V::Version1, Make<Fla::CColor>([](auto& c) { c = Fla::CColor(1, 2, 3, 4); }), "01 02 03 04"},
        {"rectangle", V::Version1, Make<Fla::CRectangle>([](auto& r) { r = Fla::CRectangle(1, 2, -1, 4); }),
         "01000000 02000000 FFFFFFFF 04000000"},
        {"identity matrix", V::Version1, Make<Fla::CMatrix>(), kIdentity},
        {"matrix", V::Version1, Make<Fla::CMatrix>([](auto& m) {
             // The expected bytes give ScaleX, RotateSkew0, RotateSkew1 and ScaleY in 16.16, then
             // the translations as plain longs. So 0.25 is 00 40 00 00, 0.5 is 00 80 00 00 and -20
             // is EC FF FF FF.
             m.m_ScaleX = 2.0;
             m.m_ScaleY = 0.5;
             m.m_RotateSkew0 = -1.0;
             m.m_RotateSkew1 = 0.25;
             m.m_TranslateX = 20;
             m.m_TranslateY = -20;
         }),
         "00 00 02 00  00 00 FF FF  00 40 00 00  00 80 00 00  14 00 00 00  EC FF FF FF"},
        {"default colour transform", V::Version1, Make<Fla::CColorTransform>(),
         "00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00"},
        {"colour transform order", V::Version1, Make<Fla::CColorTransform>([](auto& t) {
             // The expected bytes put the alpha multiplier and addition first, then the red, green
             // and blue pairs, each value a word. -1 becomes FF FF, and the default multiplier is
             // 256 (00 01).
             t.m_RedMultiplier = 1;
             t.m_RedAddition = 2;
             t.m_GreenMultiplier = 3;
             t.m_GreenAddition = 4;
             t.m_BlueMultiplier = 5;
             t.m_BlueAddition = 6;
             t.m_AlphaMultiplier = 7;
             t.m_AlphaAddition = -1;
         }),
         "07 00 FF FF 01 00 02 00 03 00 04 00 05 00 06 00"},
        {"gradient entry", V::Version1, Make<Fla::CGradientItem>([](auto& g) { g = Fla::CGradientItem(9, {1, 2, 3, 4}); }),
         "09 01 02 03 04"},
    });
    // WriteBoundBox swaps the members of each pair: a rectangle built from 1, 2, 3, 4 comes out as
    // 2, 1, 4, 3.
    EXPECT_EQ(HexText([] {
                  CMemoryStream memory;
                  Fla::CStream out(&memory, false);
                  Fla::CRectangle(1, 2, 3, 4).WriteBoundBox(out);
                  return memory.m_Buffer;
              }()),
              HexText(Hex("02000000 01000000 04000000 03000000")));
}

// Fill and line styles, whose layout depends on both the fill kind and the stream version.
TEST(DrawingRecords, FillAndLineStyles)
{
    // Builds a gradient fill of the given kind with two entries, focal point 0.5, and spread and
    // interpolation both 1. The focal, radial and pre-version-3 cases share it, so only the kind
    // and the version vary.
    const auto radial = [](Fla::FillStyleKind kind) {
        return Make<Fla::CFillStyle>([kind](auto& f) {
            f.m_Kind = kind;
            f.m_Color = Fla::CColor(0, 0, 0, 255);
            f.m_Gradient = {Fla::CGradientItem(0, {1, 1, 1, 255}), Fla::CGradientItem(255, {2, 2, 2, 255})};
            f.m_FocalPoint = 0.5;
            f.m_SpreadMode = 1;
            f.m_InterpolationMode = 1;
        });
    };
    // The two gradient entries as written: a ratio byte, then the four colour bytes.
    const std::string entries = "00 01 01 01 FF  FF 02 02 02 FF";
    // A solid fill writes its colour and then a zero kind word, with no matrix. Both the focal and
    // the radial kind write kind word 12 00, but only the focal kind carries its focal value.
    ExpectCases({
        {"solid fill", V::Version4, Make<Fla::CFillStyle>([](auto& f) { f.m_Color = Fla::CColor(255, 0, 0, 255); }),
         "FF 00 00 FF 00 00"},
        {"focal gradient: kind 0x12 and the focal point", V::Version3, radial(Fla::kFocalRadialGradientFill),
         "00 00 00 FF 12 00 " + std::string(kIdentity) + " 02  80 00 00 00  05 00 00 00 " + entries},
        {"a focal point below 0 fills 32 bits, sign-extended", V::Version4, Make<Fla::CFillStyle>([](auto& f) {
             // The focal point is written as a long scaled by 256. So -6/256 becomes -6 (FA FF FF
             // FF), and 0.5 in the shared builder becomes 80 00 00 00. With no entries the count
             // byte is 00.
             f.m_Kind = Fla::kFocalRadialGradientFill;
             f.m_FocalPoint = -6.0 / 256;
         }),
         "00 00 00 FF 12 00 " + std::string(kIdentity) + " 00  FA FF FF FF  00 00 00 00"},
        {"radial gradient: focal value 0", V::Version3, radial(Fla::kRadialGradientFill),
         "00 00 00 FF 12 00 " + std::string(kIdentity) + " 02  00 00 00 00  05 00 00 00 " + entries},
        {"gradient before version 3: no focal block", V::Version2, radial(Fla::kFocalRadialGradientFill),
         "00 00 00 FF 12 00 " + std::string(kIdentity) + " 02 " + entries},
        {"clipped bitmap stays clipped", V::Version1, Make<Fla::CFillStyle>([](auto& f) { f.m_Kind = Fla::kClippedBitmapFill; }),
         "00 00 00 FF 41 00 " + std::string(kIdentity) + " 00 00"},
        {"line style before version 3", V::Version2, Make<Fla::CLineStyle>(), "00 00 00 FF 14 00 00 00 00 00"},
        {"line style from version 3", V::Version3, Make<Fla::CLineStyle>([](auto& l) {
             // From version 3 the version 2 bytes are followed by a further block holding these
             // flags, the cap, the join and the miter limit. Before version 3 none of them is
             // written.
             l.m_Flags = Fla::CLineStyle::PixelHinting | Fla::CLineStyle::NoVerticalScale;
             l.m_Cap = 2;
             l.m_Join = 0;
             l.m_MiterLimit = 3.0;
         }),
         "00 00 00 FF 14 00 00 00 00 00  01 02 02 00 00 03  00 00 00 FF 00 00"},
    });
}

// A count byte holds at most 255 gradient entries, so 256 entries must put the writer into its
// failed state.
TEST(DrawingRecords, FillStyleRefusesMoreGradientEntriesThanItsCountHolds)
{
    Fla::CFillStyle fill(Fla::kLinearGradientFill);
    fill.m_Gradient.resize(256);
    CMemoryStream memory;
    Fla::CStream out(&memory, false);
    fill.Write(out);
    EXPECT_TRUE(out.HasFailed());
}

// Edge records start with a flags byte. Coordinates are scaled twips, the value times 256 in a
// little-endian long, so 10 becomes 000A0000. At version 4 a straight edge gains a trailing 00.
TEST(DrawingRecords, Edges)
{
    const auto edge = [](std::function<void(Fla::CEdge&)> set) { return Make<Fla::CEdge>(set); };
    ExpectCases({
        {"curve", V::Version4, edge([](auto& e) {
             e.m_ControlDx = 10;
             e.m_AnchorDy = 10;
         }),
         "28  000A0000 00000000 000A0000 000A0000"},
        {"straight edge at version 4", V::Version4, edge([](auto& e) { e.m_AnchorDx = -1; }),
         "20  00FFFFFF 00000000  00"},
        {"straight edge before version 4", V::Version3, edge([](auto& e) { e.m_AnchorDx = -1; }),
         "20  00FFFFFF 00000000"},
        {"move and styles as bytes", V::Version1, edge([](auto& e) {
             // Style indexes are written in the order line, fill 0, fill 1, one byte each while
             // every value fits. 255 still fits, so fill 1 is FF. The move coordinates follow in
             // scaled twips.
             e.m_MoveX = 1;
             e.m_MoveY = 2;
             e.m_LineStyle = 1;
             e.m_FillStyle0 = 2;
             e.m_FillStyle1 = 255;
             e.m_Flags = Fla::CEdge::StylesApply;
             e.m_AnchorDx = 3;
         }),
         "E2 01 02 FF  00010000 00020000  00030000 00000000"},
        {"a style index above 255: words", V::Version1, edge([](auto& e) {
             // One index of 300 switches all three indexes to words (0x012C is written 2C01), and
             // the flags byte becomes 60.
             e.m_FillStyle0 = 300;
             e.m_Flags = Fla::CEdge::StylesApply;
         }),
         "60 0000 2C01 0000  00000000 00000000"},
        {"styles that do not apply are not written", V::Version1, edge([](auto& e) { e.m_FillStyle0 = 300; }),
         "20  00000000 00000000"},
    });
}

// Writes the edge directly so the writer's clamp count can be read.
TEST(DrawingRecords, EdgeCoordinatesBeyondTheScaledRangeAreClamped)
{
    Fla::CEdge edge;
    // 0x7FFFFFFF times 256 overflows 32 bits and is clamped to 7FFFFFFF. -0x800000 times 256 is
    // exactly 0x80000000 and fits, so only two values are counted.
    edge.m_ControlDx = 0x7FFFFFFF;
    edge.m_AnchorDx = 0x7FFFFFFF;
    edge.m_AnchorDy = -0x800000;
    CMemoryStream memory;
    Fla::CStream out(&memory, false);
    edge.Write(out);
    EXPECT_EQ(out.GetClampedCount(), 2u) << "the control point and the end point in x";
    EXPECT_EQ(HexText(memory.m_Buffer), HexText(Hex("28 FFFFFF7F 00000000 FFFFFF7F 00000080")));
}

TEST(DrawingRecords, Shapes)
{
    // In the empty shape every count is zero. The patch cases show version 4 writing extra bytes
    // after each patch body that version 3 leaves out.
    ExpectCases({
        {"empty shape", V::Version4, Make<Fla::CShape>(), "05 00000000 0000 0000 00 00000000"},
        {"one of each", V::Version4, Make<Fla::CShape>([](auto& s) {
             // One default fill, one default line and one straight edge. The edge is written at
             // version 4, so it carries its trailing 00.
             s.m_FillStyles.emplace_back();
             s.m_LineStyles.emplace_back();
             s.m_Edges.push_back(Edge([](auto& e) { e.m_AnchorDx = 1; }));
         }),
         "05 01000000  0100 000000FF 0000  0100 000000FF 1400 00000000 00 00 01 01 0000 000000FF0000"
         "  20 00010000 00000000 00  00 00000000"},
        {"patches at version 4", V::Version4, Make<Fla::CShape>([](auto& s) { s.m_Patches.emplace_back(); }),
         "05 00000000 0000 0000 00 01000000 00000000 00000000 00000000 00000000"
         " 00000000 00000000 00000000 00000000  02 5252525252525252525252525252525252525252 00"},
        {"patches before version 4", V::Version3, Make<Fla::CShape>([](auto& s) { s.m_Patches.emplace_back(); }),
         "05 00000000 0000 0000 00 01000000 0000000000000000000000000000000000000000000000000000000000000000"},
    });
}

TEST(DrawingRecords, Filters)
{
    // The common block that most filter kinds write after their header bytes, as it stands for a
    // default filter.
    const std::string base = "01000000 00000000 00000000 00000000 00000000 00000000"
                             " 00000000 00000000 00000000 00000000 00000000";
    // Returns a factory for a filter of the given kind, configured by the optional setter. CFilter
    // takes its kind in its constructor, which Make cannot pass.
    const auto filter = [](Fla::FilterKind kind, std::function<void(Fla::CFilter&)> set = {}) {
        return [kind, set]() -> std::unique_ptr<Fla::CObject> {
            auto f = std::make_unique<Fla::CFilter>(kind);
            if (set)
                set(*f);
            return f;
        };
    };
    ExpectCases({
        {"drop shadow", V::Version3, filter(Fla::DropShadowFilter), "00 04 01 " + base},
        {"blur", V::Version3, filter(Fla::BlurFilter), "01 03 04 01 " + base},
        {"glow", V::Version3, filter(Fla::GlowFilter), "02 03 04 01 " + base},
        {"bevel", V::Version3, filter(Fla::BevelFilter, [](auto& f) {
             // Bevel appends the second colour and then a long that is 1 because OnTop is set.
             f.m_SecondColor = Fla::CColor(1, 2, 3, 4);
             f.m_Flags |= Fla::CFilter::OnTop;
         }),
         "03 03 04 01 " + base + " 01020304 01000000"},
        {"gradient glow", V::Version3, filter(Fla::GradientGlowFilter, [](auto& f) {
             // The single entry appears last: its ratio as a long (07000000), then its four colour
             // bytes.
             f.m_Gradient = {Fla::CGradientItem(7, {1, 2, 3, 4})};
         }),
         "04 01 04 01 " + base + " 01000000 00000000 00000000  07000000 01020304"},
        {"convolution", V::Version3, filter(Fla::ConvolutionFilter), "05"},
        {"colour adjustment", V::Version3, filter(Fla::ColorAdjustmentFilter, [](auto& f) {
             // Adjustments are written as IEEE single floats: 1.0 is 0000803F, -2.0 is 000000C0
             // and 0.5 is 0000003F.
             f.m_Adjustments = {1.0, 0.0, -2.0, 0.5};
         }),
         "06 01 01 01000000  0000803F 00000000 000000C0 0000003F"},
        {"gradient bevel", V::Version3, filter(Fla::GradientBevelFilter),
         "07 01 01 04 01 " + base + " 00000000 00000000 00000000"},
        {"base block fields", V::Version3, filter(Fla::DropShadowFilter, [](auto& f) {
             // The colour bytes follow in constructor order, then distance, blur and angle as
             // single floats (2.0 is 00000040, 4.0 is 00008040). Quality and strength follow as
             // longs, 100 being 64000000.
             f.m_Color = Fla::CColor(9, 8, 7, 6);
             f.m_Distance = 1.0;
             f.m_BlurX = 2.0;
             f.m_BlurY = 4.0;
             f.m_Angle = 0.5;
             f.m_Quality = 3;
             f.m_Strength = 100;
             f.m_Flags = Fla::CFilter::Inner | Fla::CFilter::Knockout | Fla::CFilter::HideObject;
         }),
         "00 04 01 00000000 09080706 0000803F 00000040 00008040 0000003F"
         " 01000000 01000000 03000000 64000000 01000000"},
    });
}

// The list writes a word count and then its definitions. The first definition carries a full class
// record (FFFF tag, schema word, name length, name). The second carries only 0180, class index 1
// with the top bit set.
TEST(DrawingRecords, ColourDefinitions)
{
    Fla::CColorDefsList list;
    list.m_Definitions.emplace_back(Fla::CFillStyle());
    list.m_Definitions.emplace_back(Fla::CFillStyle());
    list.m_Definitions[1].m_Style.m_Color = Fla::CColor(1, 2, 3, 255);
    const std::string solid = "000000FF 0000";
    EXPECT_EQ(HexText(RecordBytes(list, V::Version1)),
              HexText(Hex("0200  FFFF 0000 0900 43436F6C6F72446566  03 " + solid + " 000000000000"
                          "  0180 03 010203FF 0000 000000000000")));
    // On its own at version 3, a definition begins with 04 where it began with 03 at version 1, so
    // its leading byte depends on the stream version.
    EXPECT_EQ(HexText(RecordBytes(list.m_Definitions[0], V::Version3)), HexText(Hex("04 " + solid + " 000000000000")));
}
