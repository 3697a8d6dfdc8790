/*
 * Checks morph shape fills, line styles and DefineMorphShape tags against hand-built byte vectors,
 * and how they behave on bad input and across tag versions. Fill and line vectors are RecordVector
 * tables, each with a name, a style, a fill lambda and bytes, handed to CheckBothWays with a
 * factory that builds the item for each vector's style. The tag tests read a DefineMorphShape
 * body, change it, and check that the offset to the end outline is worked out again from where
 * that outline is really written, and that a gap before it survives a read-write cycle of a whole
 * movie. The rest covers unlisted fill types, tag styles, line-style fill flags and line styles
 * copied between DefineMorphShape and DefineMorphShape2.
 */
#include "LowCore/core/ObjectFactory.h"
#include "LowCore/shapes/FillStyles.h"
#include "LowCore/shapes/MorphShapes.h"
#include "LowCore/tests/support/VectorTestSupport.h"
#include "testing/helpers/SwfTestSupport.h"

#include <gtest/gtest.h>

using namespace vector_test;

namespace {

// Sets the four channels directly, including alpha, since every morph colour here is written with
// four bytes.
void SetRGBA(CColorItem& c, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    c.m_Red = r;
    c.m_Green = g;
    c.m_Blue = b;
    c.m_Alpha = a;
}

CMorphGradientItem& GradientOf(CMorphFillStyleItem& fill)
{
    // Unchecked cast: only valid once SetFillStyle has chosen a gradient type, as the gradient
    // vectors do before calling it.
    return *static_cast<CMorphFillGradientItem*>(fill.m_FillStyleObject.get())->m_Gradient;
}

void AddStop(CMorphGradientItem& g, std::uint8_t startRatio, const std::uint8_t (&start)[4], std::uint8_t endRatio,
             const std::uint8_t (&end)[4])
{
    // Add(0) appends a record of the list's default kind, taken here to be a morph gradient
    // record.
    auto* stop = static_cast<CMorphGradRecordItem*>(g.Add(0));
    stop->m_StartRatio = startRatio;
    SetRGBA(*stop->m_StartColor, start[0], start[1], start[2], start[3]);
    stop->m_EndRatio = endRatio;
    SetRGBA(*stop->m_EndColor, end[0], end[1], end[2], end[3]);
}

const std::vector<RecordVector<CMorphFillStyleItem>>& MorphFillVectors()
{
    static const std::vector<RecordVector<CMorphFillStyleItem>> table = {
        {"colour pair", 3,
         [](CMorphFillStyleItem& f) {
             // No SetFillStyle call; this vector relies on a freshly built morph fill already
             // holding a CMorphColorItem.
             auto* pair = static_cast<CMorphColorItem*>(f.m_FillStyleObject.get());
             SetRGBA(*pair->m_StartColor, 0x11, 0x22, 0x33, 0x44);
             SetRGBA(*pair->m_EndColor, 0x55, 0x66, 0x77, 0x88);
         },
         {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
        {"linear gradient of two records", 3,
         [](CMorphFillStyleItem& f) {
             f.SetFillStyle(0x10);
             AddStop(GradientOf(f), 0x00, {0xFF, 0, 0, 0xFF}, 0x10, {0, 0xFF, 0, 0xFF});
             AddStop(GradientOf(f), 0xFF, {0, 0, 0xFF, 0xFF}, 0xF0, {0x11, 0x22, 0x33, 0x44});
         },
         {0x10, 0x00, 0x00, 0x02, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x10, 0x00, 0xFF, 0x00, 0xFF,
          0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xF0, 0x11, 0x22, 0x33, 0x44}},
        {"radial gradient whose head byte carries the modes", 4,
         [](CMorphFillStyleItem& f) {
             f.SetFillStyle(0x12);
             // The two modes are set on the gradient itself; the vector's name says they end up in
             // the gradient's head byte.
             GradientOf(f).m_SpreadMode = 1;
             GradientOf(f).m_InterpolationMode = 1;
             AddStop(GradientOf(f), 0x00, {1, 2, 3, 4}, 0x00, {5, 6, 7, 8});
             AddStop(GradientOf(f), 0xFF, {1, 2, 3, 4}, 0xFF, {5, 6, 7, 8});
         },
         {0x12, 0x00, 0x00, 0x52, 0x00, 0x01, 0x02, 0x03, 0x04, 0x00, 0x05, 0x06, 0x07, 0x08,
          0xFF, 0x01, 0x02, 0x03, 0x04, 0xFF, 0x05, 0x06, 0x07, 0x08}},
        {"focal gradient with both focal points", 4,
         [](CMorphFillStyleItem& f) {
             f.SetFillStyle(0x13);
             // The cast holds because type 0x13 is selected on the line above, so the gradient
             // built is the focal one.
             auto& g = static_cast<CMorphFocalGradientItem&>(GradientOf(f));
             AddStop(g, 0x00, {0x11, 0x22, 0x33, 0x44}, 0xFF, {0x55, 0x66, 0x77, 0x88});
             g.m_StartFocalPoint = Fixed8::FromDouble(-0.5);
             g.m_EndFocalPoint = Fixed8::Whole(1);
         },
         {0x13, 0x00, 0x00, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0xFF, 0x55, 0x66, 0x77, 0x88, 0x80, 0xFF, 0x00, 0x01}},
        {"clipped bitmap", 3,
         [](CMorphFillStyleItem& f) {
             f.SetFillStyle(0x41);
             // Only the bitmap id is set; the matrix keeps its defaults, and the vector bytes show
             // how those defaults are written.
             static_cast<CMorphFillBitMapItem*>(f.m_FillStyleObject.get())->m_BitmapId = 7;
         },
         {0x41, 0x07, 0x00, 0x00, 0x00}},
    };
    return table;
}

const std::vector<RecordVector<CMorphLineStyleItem>>& MorphLineVectors()
{
    static const std::vector<RecordVector<CMorphLineStyleItem>> table = {
        {"first form", 3,
         [](CMorphLineStyleItem& l) {
             l.m_StartWidth = 20; l.m_EndWidth = 40;
             SetRGBA(*l.m_StartColor, 0x11, 0x22, 0x33, 0x44);
             SetRGBA(*l.m_EndColor, 0x55, 0x66, 0x77, 0x88);
         },
         {0x14, 0x00, 0x28, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
        {"second form, miter join, colours", 4,
         [](CMorphLineStyleItem& line) {
             auto& l = static_cast<CMorphLineStyle2Item&>(line);
             // Join style 2 is the one case here that also writes the miter limit factor, which is
             // why these vector bytes are longer than those of the colour-only case that follows.
             l.m_StartWidth = 20; l.m_EndWidth = 40; l.m_JoinStyle = 2; l.m_MiterLimitFactor = Fixed8::Whole(3);
             SetRGBA(*l.m_StartColor, 0x11, 0x22, 0x33, 0x44);
             SetRGBA(*l.m_EndColor, 0x55, 0x66, 0x77, 0x88);
         },
         {0x14, 0x00, 0x28, 0x00, 0x20, 0x00, 0x00, 0x03, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
        {"second form with a fill", 4,
         [](CMorphLineStyleItem& line) {
             auto& l = static_cast<CMorphLineStyle2Item&>(line);
             l.m_StartWidth = 20; l.m_EndWidth = 40;
             // Setting the flag is what creates m_FillType, so it must come before the line below
             // dereferences it.
             l.SetHasFillFlag(true);
             // The fill made by the flag holds a colour pair by default, so its start and end
             // colours can be set directly.
             auto* pair = static_cast<CMorphColorItem*>(l.m_FillType->m_FillStyleObject.get());
             SetRGBA(*pair->m_StartColor, 0x11, 0x22, 0x33, 0x44);
             SetRGBA(*pair->m_EndColor, 0x55, 0x66, 0x77, 0x88);
         },
         {0x14, 0x00, 0x28, 0x00, 0x08, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
    };
    return table;
}

// DefineMorphShape: id 1, empty bounds, offset 14, one colour-pair fill, no lines,
// a start outline selecting fill 1 (3 bytes), an empty end outline.
const Bytes kMorphBody = {0x01, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x01, 0x00, 0x11, 0x22,
                          0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x00, 0x10, 0x0A, 0x00, 0x00, 0x00};

} // namespace

TEST(ShapeMorph, FillStyleVectorsBothWays)
{
    // Every fill vector, whatever its style, uses the same fill class; the style alone picks the
    // form.
    CheckBothWays(MorphFillVectors(),
                  [](CSWFObject* p, unsigned char s) { return std::make_unique<CMorphFillStyleItem>(p, s); });
}

TEST(ShapeMorph, LineStyleVectorsBothWays)
{
    CheckBothWays(MorphLineVectors(), [](CSWFObject* p, unsigned char s) -> std::unique_ptr<CMorphLineStyleItem> {
        // Style 4 vectors are all second-form styles in the table, so the factory must build
        // CMorphLineStyle2Item for them or their casts would be wrong.
        if (s == 4)
            return std::make_unique<CMorphLineStyle2Item>(p, s);
        return std::make_unique<CMorphLineStyleItem>(p, s);
    });
}

TEST(ShapeMorph, EndEdgesOffsetIsPatchedFromTheRealPosition)
{
    Doc doc;
    CDefineMorphShapeTag tag(doc.Parent(), 3);
    // Reads the whole body; a failed read stops the test before the fields are checked.
    ASSERT_TRUE(Read(tag, kMorphBody).ok);
    EXPECT_EQ(tag.m_CharacterId, 1);
    ASSERT_EQ(tag.m_MorphFillStyles->GetSize(), 1);
    EXPECT_EQ(tag.m_StartEdges->GetSize(), 1);
    EXPECT_EQ(tag.m_EndEdges->GetSize(), 0);
    // The start outline ends exactly where the offset says, so the tag is not marked unclean.
    EXPECT_FALSE(tag.IsUnclean());
    // The unchanged tag writes the body back byte for byte, stored offset included.
    EXPECT_EQ(testing_support::HexBytes(Write(tag)), testing_support::HexBytes(kMorphBody));

    // A longer start outline moves the end outline, and the offset follows.
    auto* edge = static_cast<CStraightedEdgeRecordItem*>(tag.m_StartEdges->Add(1));
    edge->m_DeltaX = 1000;
    const Bytes longer = Write(tag);
    CDefineMorphShapeTag reread(doc.Parent(), 3);
    ASSERT_TRUE(Read(reread, longer).ok);
    // The reread tag matches the edited one, so the end outline was found at the new offset.
    EXPECT_EQ(Dump(reread), Dump(tag));
    // Reads the four offset bytes at 4 through 7, low byte first; the top byte is widened before
    // the shift so the value is built unsigned.
    const std::uint32_t offset = longer[4] | longer[5] << 8 | longer[6] << 16 | static_cast<std::uint32_t>(longer[7]) << 24;
    // The offset counts the bytes after its own field up to the end outline, which takes the last
    // two bytes: for kMorphBody, 24 - 8 - 2 = 14.
    EXPECT_EQ(offset, longer.size() - 8 - 2);
}

// A start outline that ends three bytes before the offset says: the end outline is
// still read from the offset, and the bytes between keep the whole body as it came.
TEST(ShapeMorph, GapBeforeTheEndOutlineIsReadThroughAndKept)
{
    Bytes body = kMorphBody;
    // Raises the stored offset from 14 to 0x11, which is 17, three bytes further on.
    body[4] = 0x11;
    // Index 22 is where the two-byte end outline began, so the three bytes land between the start
    // outline and it.
    body.insert(body.begin() + 22, {0xAA, 0xBB, 0xCC});
    body[body.size() - 2] = 0x00;
    // End outline: a horizontal edge of 1, so that reading it from the wrong place shows.
    body.pop_back();
    body.pop_back();
    // The same three bytes the shape record vectors use for a horizontal edge of 1.
    body.insert(body.end(), {0x00, 0xC0, 0x40});
    Doc doc;
    CDefineMorphShapeTag tag(doc.Parent(), 3);
    ASSERT_TRUE(Read(tag, body).ok);
    ASSERT_EQ(tag.m_EndEdges->GetSize(), 1);
    // A delta of 1 shows the end outline was read from the stored offset, past the gap bytes.
    EXPECT_EQ(static_cast<CStraightedEdgeRecordItem*>(tag.m_EndEdges->GetItem(0))->m_DeltaX, 1);
    // Marked unclean because the start outline did not end at the offset.
    EXPECT_TRUE(tag.IsUnclean());

    // Wraps the body as tag 46 in a version 6 movie; the class check below shows the tag reads as
    // a DefineMorphShape.
    testing_support::ReadMovie read(testing_support::MakeMovie(6, {{46, body}}));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.swf->m_Tags->GetTag(0)->GetClassID(), ID_CDefineMorphShapeTag);
    // The tag body written back equals the input, gap bytes included.
    EXPECT_EQ(testing_support::TagBody(testing_support::WriteMovie(*read.swf), 46), body);
}

TEST(ShapeMorph, DefineMorphShape2BothWays)
{
    const Bytes body = {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x14, 0x00, 0x00, 0x00, 0x00, 0x01,
                        0x14, 0x00, 0x28, 0x00, 0x20, 0x00, 0x00, 0x03, 0x11, 0x22, 0x33, 0x44, 0x55,
                        0x66, 0x77, 0x88, 0x00, 0x00, 0x00, 0x00};
    Doc doc;
    CDefineMorphShape2Tag tag(doc.Parent(), 4);
    const ReadResult r = Read(tag, body);
    ASSERT_TRUE(r.ok);
    // The read ends at the end of the body, so no bytes are left over.
    EXPECT_EQ(r.position, body.size());
    EXPECT_EQ(tag.m_UsesScalingStrokes, 1);
    ASSERT_EQ(tag.m_MorphLineStyles->GetSize(), 1);
    auto* line = static_cast<CMorphLineStyle2Item*>(tag.m_MorphLineStyles->GetItem(0));
    ASSERT_EQ(line->GetClassID(), ID_CMorphLineStyle2Item);
    // Compared as Fixed8 values, the same way the line vector sets it.
    EXPECT_EQ(line->m_MiterLimitFactor, Fixed8::Whole(3));
    EXPECT_EQ(testing_support::HexBytes(Write(tag)), testing_support::HexBytes(body));
}

// An unlisted morph fill type is reported and fails the read instead of reading the
// bytes after it as a colour pair.
TEST(ShapeMorph, UnknownMorphFillTypeFailsTheRead)
{
    Doc doc;
    CMorphFillStyleItem fill(doc.Parent(), 3);
    EXPECT_FALSE(Read(fill, {0x20, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}).ok);
    // After the failed read the type is 0x00, not the unlisted 0x20.
    EXPECT_EQ(fill.m_FillStyleType, 0x00);
    // One bad-value report with 7 as its second argument, and its text names the fill style.
    EXPECT_EQ(doc.Count(kBadValue, 7), 1);
    EXPECT_TRUE(doc.HasText("FillStyle"));

    Bytes body = kMorphBody;
    // Puts the same unlisted type 0x20 into the tag's only fill, so reading the tag fails inside
    // the fill.
    body[9] = 0x20;
    testing_support::ReadMovie read(testing_support::MakeMovie(6, {{46, body}}));
    // The movie read still succeeds even though the tag itself could not be parsed.
    ASSERT_TRUE(read.ok);
    // The tag falls back to its original body, and that body is what gets written back unchanged
    // below.
    EXPECT_TRUE(read.swf->m_Tags->GetTag(0)->HasOriginalBody());
    EXPECT_EQ(testing_support::TagBody(testing_support::WriteMovie(*read.swf), 46), body);
}

TEST(ShapeMorph, MorphFillTypesAreNotBroughtToListedOnes)
{
    Doc doc;
    CMorphFillStyleItem morph(doc.Parent(), 3);
    // 0x14 is not a morph fill type, so the morph fill falls back to type 0x00 with a colour pair
    // and a bad-value report.
    morph.SetFillStyle(0x14);
    EXPECT_EQ(morph.m_FillStyleType, 0x00);
    EXPECT_EQ(morph.m_FillStyleObject->GetClassID(), ID_CMorphColorItem);
    EXPECT_EQ(doc.Count(kBadValue, 7), 1);
    CFillStyleItem plain(doc.Parent(), 3);
    // A plain fill given the same 0x14 returns 0x10 instead, which the morph fill does not do.
    EXPECT_EQ(plain.SetFillStyle(0x14), 0x10);
}

TEST(ShapeMorph, TagsKeepTheirVersion)
{
    Doc doc;
    CDefineMorphShapeTag asked2(doc.Parent(), 2);
    // Asking DefineMorphShape for style 2 gives style 3, the lowest one it keeps.
    EXPECT_EQ(asked2.GetItemStyle(), 3);
    EXPECT_EQ(asked2.m_MorphLineStyles->m_DefaultClassID, ID_CMorphLineStyleItem);
    CDefineMorphShapeTag asked4(doc.Parent(), 4);
    EXPECT_EQ(asked4.GetItemStyle(), 4);
    EXPECT_EQ(asked4.m_MorphLineStyles->m_DefaultClassID, ID_CMorphLineStyle2Item);
    // DefineMorphShape2 asked for style 1 still gets style 4.
    SWFObjectPtr made = NewInstance(ID_CDefineMorphShape2Tag, doc.Parent(), 1);
    EXPECT_EQ(made->GetItemStyle(), 4);
    made->SetItemStyle(kAnyStyle);
    // kAnyStyle leaves the style at 4.
    EXPECT_EQ(made->GetItemStyle(), 4);
}

TEST(ShapeMorph, SetFillTypeLeavesTheFlagAndTheColours)
{
    Doc doc;
    CMorphLineStyle2Item line(doc.Parent(), 4);
    CMorphFillStyleItem fill(doc.Parent(), 4);
    // SetFillType stores the fill but does not set the flag, so the line still writes colours.
    line.SetFillType(&fill);
    EXPECT_EQ(line.m_HasFillFlag, 0);
    ASSERT_NE(line.m_FillType, nullptr);
    EXPECT_TRUE(line.GetHasColors());
    const Bytes bytes = Write(line);
    // 4 bytes of widths, 2 of flags and 8 for the start and end RGBA colours.
    EXPECT_EQ(bytes.size(), 4u + 2u + 8u);
    line.SetHasFillFlag(true);
    EXPECT_FALSE(line.GetHasColors());
    // With the flag set the colours give way to the colour-pair fill, which is 9 bytes (a type
    // byte and two colours), so the total grows by one.
    EXPECT_EQ(Write(line).size(), 4u + 2u + 9u);
}

// Morph line styles copied from DefineMorphShape into DefineMorphShape2 take the
// second form; a second-form style with a fill copied back cannot be written.
TEST(ShapeMorph, LineStylesCopiedBetweenVersionsTakeTheTargetForm)
{
    Doc doc;
    CDefineMorphShapeTag one(doc.Parent(), 3);
    auto* first = static_cast<CMorphLineStyleItem*>(one.m_MorphLineStyles->Add(0));
    first->m_StartWidth = 20;
    first->m_EndWidth = 60;
    CDefineMorphShape2Tag two(doc.Parent(), 4);
    // Copying into the DefineMorphShape2 tag turns the first-form style into the second form and
    // keeps its widths.
    two.SetMorphLineStyles(one.m_MorphLineStyles.get());
    auto* second = two.m_MorphLineStyles->GetItem(0);
    ASSERT_EQ(second->GetClassID(), ID_CMorphLineStyle2Item);
    EXPECT_EQ(static_cast<CMorphLineStyle2Item*>(second)->m_EndWidth, 60);
    bool ok = false;
    const Bytes bytes = Write(two, &ok);
    ASSERT_TRUE(ok);
    CDefineMorphShape2Tag reread(doc.Parent(), 4);
    ASSERT_TRUE(Read(reread, bytes).ok);
    EXPECT_EQ(Dump(*reread.m_MorphLineStyles), Dump(*two.m_MorphLineStyles));

    // Gives the copied style a fill, which only the second form can carry.
    static_cast<CMorphLineStyle2Item*>(second)->SetHasFillFlag(true);
    one.SetMorphLineStyles(two.m_MorphLineStyles.get());
    // Copied back into DefineMorphShape, the style stays in the second form instead of being
    // turned into the first.
    EXPECT_EQ(one.m_MorphLineStyles->GetItem(0)->GetClassID(), ID_CMorphLineStyle2Item);
    Write(one, &ok);
    // The write then fails and reports at least one failed item write.
    EXPECT_FALSE(ok);
    EXPECT_GE(doc.sink.Count(kItemWriteFailed), 1);
}
