/*
 * Checks fill and line style records of the shape tags against fixed byte vectors for each item
 * style, and checks how style types are normalised, replaced and converted. The helpers reach into
 * a fill's payload to set colours and add gradient stops. The two tables pair a style version and
 * a setup lambda with the expected bytes, and each is handed to CheckBothWays with a factory that
 * builds the item for that style. Further tests cover unknown fill types, reserved gradient bits,
 * record count limits, the LINESTYLE2 fill flag and copying line styles between DefineShape3 and
 * DefineShape4.
 */
#include "LowCore/shapes/FillStyles.h"
#include "LowCore/shapes/LineStyles.h"
#include "LowCore/shapes/Shapes.h"
#include "LowCore/tests/support/VectorTestSupport.h"
#include "testing/helpers/SwfTestSupport.h"

#include <gtest/gtest.h>

using namespace vector_test;

namespace {

// Unchecked cast: callers use it only on fills still at the solid type 0x00, which a freshly built
// fill has.
CColorItem* SolidColor(CFillStyleItem& fill) { return static_cast<CColorItem*>(fill.m_FillStyleObject.get()); }

CGradRecordItem* AddStop(CGradientItem& gradient, int ratio, int rgb, int alpha = 255)
{
    // Add(0) appends a record. Ratio and alpha are cut to one byte each.
    auto* stop = static_cast<CGradRecordItem*>(gradient.Add(0));
    stop->m_Ratio = static_cast<std::uint8_t>(ratio);
    stop->m_Color->SetColor(rgb);
    stop->m_Color->m_Alpha = static_cast<std::uint8_t>(alpha);
    return stop;
}

CGradientItem& GradientOf(CFillStyleItem& fill)
{
    // Only valid after SetFillStyle has chosen a gradient type, such as 0x10, 0x12 or 0x13.
    return *static_cast<CFillGradientItem*>(fill.m_FillStyleObject.get())->m_Gradient;
}

// FILLSTYLE records by item style (the shape version).
const std::vector<RecordVector<CFillStyleItem>>& FillVectors()
{
    // In "solid RGB", type 0x00 is followed by 0x332211 written as 11 22 33, so SetColor's low
    // byte is red. Alpha 0x80 appears only under style 3. A repeating bitmap writes its id 5 as 05
    // 00 and then an empty one-byte matrix.
    static const std::vector<RecordVector<CFillStyleItem>> table = {
        {"solid RGB", 1, [](CFillStyleItem& f) { SolidColor(f)->SetColor(0x332211); }, {0x00, 0x11, 0x22, 0x33}},
        {"solid RGBA", 3,
         [](CFillStyleItem& f) { SolidColor(f)->SetColor(0x332211); SolidColor(f)->m_Alpha = 0x80; },
         {0x00, 0x11, 0x22, 0x33, 0x80}},
        {"linear gradient", 2,
         [](CFillStyleItem& f) {
             // Expected bytes are type 0x10, an empty matrix 0x00 and header 0x02 for two stops.
             // Each stop is a ratio plus RGB, so 0x0000FF becomes FF 00 00.
             f.SetFillStyle(0x10);
             AddStop(GradientOf(f), 0, 0x0000FF);
             AddStop(GradientOf(f), 255, 0xFF0000);
         },
         {0x10, 0x00, 0x02, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF}},
        {"radial gradient with alpha", 3,
         [](CFillStyleItem& f) {
             // Style 3 adds alpha to each stop: ratio 0x40, then 01 02 03 for 0x030201 and alpha
             // 04.
             f.SetFillStyle(0x12);
             AddStop(GradientOf(f), 0x40, 0x030201, 0x04);
         },
         {0x12, 0x00, 0x01, 0x40, 0x01, 0x02, 0x03, 0x04}},
        {"focal gradient with modes", 4,
         [](CFillStyleItem& f) {
             // Header 0x51 packs spread 01 into the top two bits, interpolation 01 into the next
             // two and a count of 1 into the low four.
             f.SetFillStyle(0x13);
             auto& g = static_cast<CFocalGradientItem&>(GradientOf(f));
             g.m_SpreadMode = 1;
             g.m_InterpolationMode = 1;
             AddStop(g, 0, 0x332211, 0x44);
             // -0.5 in 8.8 fixed point is -128, written little-endian as 80 FF after the single
             // stop.
             g.m_FocalPoint = Fixed8::FromDouble(-0.5);
         },
         {0x13, 0x00, 0x51, 0x00, 0x11, 0x22, 0x33, 0x44, 0x80, 0xFF}},
        {"repeating bitmap", 1,
         [](CFillStyleItem& f) { f.SetFillStyle(0x40); static_cast<CFillBitMapItem*>(f.m_FillStyleObject.get())->m_BitmapId = 5; },
         {0x40, 0x05, 0x00, 0x00}},
        {"clipped bitmap, not smoothed, translated", 3,
         [](CFillStyleItem& f) {
             // Bitmap id 0x0102 is written little-endian as 02 01, ahead of the two matrix bytes.
             f.SetFillStyle(0x43);
             auto* b = static_cast<CFillBitMapItem*>(f.m_FillStyleObject.get());
             b->m_BitmapId = 0x0102;
             b->m_BitmapMatrix->m_TranslateX = 1;
         },
         // Matrix: no scale, no rotation, translation width 2: 0 0 00010 01 00.
         {0x43, 0x02, 0x01, 0x04, 0x80}},
    };
    return table;
}

// LINESTYLE and LINESTYLE2 records.
const std::vector<RecordVector<CLineStyleItem>>& LineVectors()
{
    // Width 20 is written as 14 00 and the colour as RGB, since style 2 has no alpha.
    static const std::vector<RecordVector<CLineStyleItem>> table = {
        {"LINESTYLE, RGB", 2,
         [](CLineStyleItem& l) { l.m_Width = 20; l.m_Color->SetColor(0x0000FF); }, {0x14, 0x00, 0xFF, 0x00, 0x00}},
        {"LINESTYLE2, bevel join, no miter limit", 4,
         [](CLineStyleItem& line) {
             auto& l = static_cast<CLineStyle2Item&>(line);
             // First flag byte: start cap 01, join 01, no fill, no-hscale 1, giving 0x54. Second
             // byte: end cap 2 in the low bits, giving 0x02. No miter limit follows because the
             // join is not 2.
             l.m_Width = 20; l.m_StartCapStyle = 1; l.m_JoinStyle = 1; l.m_NoHScaleFlag = 1; l.m_EndCapStyle = 2;
             l.m_Color->SetColor(0x332211); l.m_Color->m_Alpha = 0x44;
         },
         {0x14, 0x00, 0x54, 0x02, 0x11, 0x22, 0x33, 0x44}},
        {"LINESTYLE2, miter join with its limit", 4,
         [](CLineStyleItem& line) {
             auto& l = static_cast<CLineStyle2Item&>(line);
             // Join 2 gives flag byte 0x20 and makes the 8.8 miter limit 3 follow as 00 03, before
             // the colour.
             l.m_Width = 20; l.m_JoinStyle = 2; l.m_MiterLimitFactor = Fixed8::Whole(3);
             l.m_Color->SetColor(0x332211); l.m_Color->m_Alpha = 0x44;
         },
         {0x14, 0x00, 0x20, 0x00, 0x00, 0x03, 0x11, 0x22, 0x33, 0x44}},
        {"LINESTYLE2 with a fill", 4,
         [](CLineStyleItem& line) {
             auto& l = static_cast<CLineStyle2Item&>(line);
             l.m_Width = 20;
             // The fill flag sets bit 0x08. The record then carries a solid fill (type 00 plus
             // RGBA) where the colour would be.
             l.SetHasFillFlag(true);
             SolidColor(*l.m_FillType)->SetColor(0x776655);
             SolidColor(*l.m_FillType)->m_Alpha = 0x88;
         },
         {0x14, 0x00, 0x08, 0x00, 0x00, 0x55, 0x66, 0x77, 0x88}},
    };
    return table;
}

// Only style 4 builds a CLineStyle2Item. The table lambdas cast to it only in style-4 entries.
std::unique_ptr<CLineStyleItem> MakeLine(CSWFObject* parent, unsigned char style)
{
    if (style == 4)
        return std::make_unique<CLineStyle2Item>(parent, style);
    return std::make_unique<CLineStyleItem>(parent, style);
}

} // namespace

TEST(ShapeStyles, FillStyleVectorsBothWays)
{
    CheckBothWays(FillVectors(), [](CSWFObject* p, unsigned char s) { return std::make_unique<CFillStyleItem>(p, s); });
}

TEST(ShapeStyles, LineStyleVectorsBothWays)
{
    CheckBothWays(LineVectors(), MakeLine);
}

TEST(ShapeStyles, SetFillStyleBringsEveryValueToAListedType)
{
    // Each pair is an asked value and the listed type SetFillStyle returns for it. For example,
    // 0x14 gives 0x10, 0x47 gives 0x43 and 0xFF gives 0x13, while listed values map to themselves.
    const std::vector<std::pair<int, int>> cases = {
        {0x14, 0x10}, {0x44, 0x40}, {0x47, 0x43}, {0x01, 0x00}, {0x80, 0x00}, {0x50, 0x10}, {0xFF, 0x13},
        {0x12, 0x12}, {0x42, 0x42}, {0x13, 0x13},
    };
    for (const auto& [asked, listed] : cases) {
        SCOPED_TRACE(asked);
        Doc doc;
        CFillStyleItem fill(doc.Parent(), 3);
        EXPECT_EQ(fill.SetFillStyle(static_cast<unsigned char>(asked)), listed);
        // The payload's class must follow the returned type, not the asked one.
        EXPECT_EQ(fill.m_FillStyleObject->GetClassID(), FillPayloadClass(static_cast<unsigned char>(listed)));
    }
    // A gradient asked for again under an unlisted value gets a fresh, empty gradient;
    // the same listed value changes nothing.
    Doc doc;
    CFillStyleItem fill(doc.Parent(), 3);
    fill.SetFillStyle(0x10);
    AddStop(GradientOf(fill), 0, 0);
    fill.SetFillStyle(0x10);
    EXPECT_EQ(GradientOf(fill).GetSize(), 1);
    fill.SetFillStyle(0x14);
    // 0x14 is stored as 0x10, the same type as before, yet the gradient is still rebuilt.
    EXPECT_EQ(fill.m_FillStyleType, 0x10);
    EXPECT_EQ(GradientOf(fill).GetSize(), 0);
}

TEST(ShapeStyles, SetFillStyleObjectTakesTheTypeFromThePayload)
{
    Doc doc;
    CFillStyleItem fill(doc.Parent(), 3);
    CClippedBitMapItem bitmap(doc.Parent(), 3);
    bitmap.m_BitmapId = 9;
    // The fill takes its type from the payload's class and holds its own copy, so the stack-local
    // bitmap can go out of scope.
    fill.SetFillStyleObject(&bitmap);
    EXPECT_EQ(fill.m_FillStyleType, 0x41);
    ASSERT_NE(fill.m_FillStyleObject.get(), &bitmap);
    EXPECT_EQ(static_cast<CFillBitMapItem*>(fill.m_FillStyleObject.get())->m_BitmapId, 9);
}

// An unknown fill type cannot be read past: the fill fails (0x800F, level 7) instead
// of being read as another type, and the shape tag keeps its bytes.
TEST(ShapeStyles, UnknownFillTypeFailsTheReadAndTheTagKeepsItsBody)
{
    {
        Doc doc;
        CFillStyleItem fill(doc.Parent(), 2);
        EXPECT_FALSE(Read(fill, {0x14, 0x00, 0x01, 0x00, 0x11, 0x22, 0x33}).ok);
        EXPECT_EQ(doc.Count(kBadValue, 7), 1);
        EXPECT_TRUE(doc.HasText("FillStyle"));
    }
    // DefineShape2: id, empty bounds, one fill of type 0x14, no lines, empty shape.
    const Bytes body = {0x01, 0x00, 0x00, 0x01, 0x14, 0x00, 0x01, 0x00, 0x11, 0x22, 0x33, 0x00, 0x00, 0x00};
    const Bytes movie = testing_support::MakeMovie(6, {{22, body}});
    testing_support::ReadMovie read(movie);
    ASSERT_TRUE(read.ok);
    auto* tag = read.swf->m_Tags->GetTag(0);
    ASSERT_EQ(tag->GetClassID(), ID_CDefineShape2Tag);
    // The failed fill makes the tag hold its body as it came, and that body is what gets written
    // back.
    EXPECT_TRUE(tag->HasOriginalBody());
    const Bytes written = testing_support::WriteMovie(*read.swf);
    EXPECT_EQ(testing_support::TagBody(written, 22), body);
}

// Before DefineShape4 the mode bits of a gradient are reserved: reported, kept and
// written back as they came.
TEST(ShapeStyles, ReservedGradientBitsAreKept)
{
    Doc doc;
    CGradientItem gradient(doc.Parent(), 3);
    const Bytes bytes = {0x51, 0x00, 0x01, 0x02, 0x03, 0x04};
    ASSERT_TRUE(Read(gradient, bytes).ok);
    EXPECT_EQ(gradient.m_SpreadMode, 1);
    EXPECT_EQ(gradient.m_InterpolationMode, 1);
    // At style 3 both mode fields are reserved, so each is reported once at level 3 while the
    // values are still stored.
    EXPECT_EQ(doc.Count(kReserved, 3), 2);
    EXPECT_EQ(Write(gradient), bytes);
}

TEST(ShapeStyles, GradientOfMoreThan15RecordsFailsTheWrite)
{
    Doc doc;
    CGradientItem gradient(doc.Parent(), 3);
    // The count shares the header byte with the mode bits, leaving four bits. Fifteen stops fit; a
    // sixteenth fails the write with one kItemWriteFailed report.
    for (int i = 0; i < 15; ++i)
        AddStop(gradient, i, i);
    bool ok = false;
    Write(gradient, &ok);
    EXPECT_TRUE(ok);
    AddStop(gradient, 16, 16);
    Write(gradient, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(doc.sink.Count(kItemWriteFailed), 1);
}

TEST(ShapeStyles, LineStyle2FillFlagSwitchesBetweenColourAndFill)
{
    Doc doc;
    CLineStyle2Item line(doc.Parent(), 4);
    ASSERT_NE(line.m_Color, nullptr);
    line.SetHasFillFlag(true);
    // Turning the fill flag on drops the colour and creates a solid fill whose colour carries
    // alpha.
    EXPECT_EQ(line.m_Color, nullptr);
    ASSERT_NE(line.m_FillType, nullptr);
    EXPECT_EQ(line.m_FillType->m_FillStyleType, 0x00);
    EXPECT_TRUE(SolidColor(*line.m_FillType)->m_HasAlpha);

    CColorItem red(doc.Parent(), 4);
    red.SetColor(0x0000FF);
    // Setting a colour reverses this: it clears the flag and the fill, and stores the given
    // colour.
    line.SetColor(&red);
    EXPECT_EQ(line.m_HasFillFlag, 0);
    EXPECT_EQ(line.m_FillType, nullptr);
    EXPECT_EQ(line.m_Color->GetColor(), 0x0000FF);
}

TEST(ShapeStyles, LineStyleArrayCountForms)
{
    // Style 1 counts line styles in one byte; style 2 escapes with 0xFF and follows it with a
    // 16-bit count.
    for (const unsigned char style : {1, 2}) {
        Doc doc;
        CLineStyleArrayItem lines(doc.Parent(), style);
        for (int i = 0; i < 300; ++i)
            lines.Add(0);
        bool ok = false;
        const Bytes bytes = Write(lines, &ok);
        if (style == 1) {
            // One count byte only: 300 cannot be written.
            EXPECT_FALSE(ok);
            continue;
        }
        ASSERT_TRUE(ok);
        // 300 is 0x012C, so the count is written as FF 2C 01.
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 3), (Bytes{0xFF, 0x2C, 0x01}));
        CLineStyleArrayItem read(doc.Parent(), style);
        EXPECT_TRUE(Read(read, bytes).ok);
        EXPECT_EQ(read.GetSize(), 300);
    }
    Doc doc;
    CLineStyleArrayItem lines(doc.Parent(), 1);
    const Bytes counted = [] {
        // Under style 1, 0xFF is a plain count of 255. Each record is 5 bytes: width 1, then RGB
        // 02 03 04.
        Bytes b = {0xFF};
        for (int i = 0; i < 255; ++i)
            b.insert(b.end(), {0x01, 0x00, 0x02, 0x03, 0x04});
        return b;
    }();
    ASSERT_TRUE(Read(lines, counted).ok);
    EXPECT_EQ(lines.GetSize(), 255);
    EXPECT_EQ(Write(lines), counted);
}

// Copying line styles between DefineShape3 and DefineShape4 converts the records to
// the target's form where it can hold them; a LINESTYLE2 with a fill cannot become a
// LINESTYLE, and the copy then refuses to be written instead of writing it.
TEST(ShapeStyles, LineStylesCopiedBetweenShapeVersionsTakeTheTargetForm)
{
    Doc doc;
    CDefineShape3Tag three(doc.Parent(), 3);
    auto* plain = static_cast<CLineStyleItem*>(three.m_ShapeWithStyle->m_LineStyles->Add(0));
    plain->m_Width = 40;
    plain->m_Color->SetColor(0x123456);
    plain->m_Color->m_Alpha = 0x80;

    CDefineShape4Tag four(doc.Parent(), 4);
    // SetShapeWithStyle copies the source shape into the target's form, turning the LINESTYLE into
    // a LINESTYLE2 that keeps width, colour and alpha.
    four.SetShapeWithStyle(three.m_ShapeWithStyle.get());
    auto* converted = four.m_ShapeWithStyle->m_LineStyles->GetItem(0);
    ASSERT_EQ(converted->GetClassID(), ID_CLineStyle2Item);
    auto* second = static_cast<CLineStyle2Item*>(converted);
    EXPECT_EQ(second->m_Width, 40);
    EXPECT_EQ(second->m_Color->GetColor(), 0x123456);
    EXPECT_EQ(second->m_Color->m_Alpha, 0x80);
    bool ok = false;
    const Bytes bytes = Write(four, &ok);
    ASSERT_TRUE(ok);
    CDefineShape4Tag reread(doc.Parent(), 4);
    ASSERT_TRUE(Read(reread, bytes).ok);
    // A write and reread must give the same dump, so the converted record is a valid DefineShape4
    // style.
    EXPECT_EQ(Dump(*reread.m_ShapeWithStyle), Dump(*four.m_ShapeWithStyle));

    // Back into DefineShape3: the colour line converts, the fill line cannot.
    CDefineShape3Tag back(doc.Parent(), 3);
    back.SetShapeWithStyle(four.m_ShapeWithStyle.get());
    EXPECT_EQ(back.m_ShapeWithStyle->m_LineStyles->GetItem(0)->GetClassID(), ID_CLineStyleItem);
    Write(back, &ok);
    EXPECT_TRUE(ok);

    // second lives in four's shape, so the next copy back sees a LINESTYLE2 with a fill. It stays
    // in that form and fails the DefineShape3 write.
    second->SetHasFillFlag(true);
    back.SetShapeWithStyle(four.m_ShapeWithStyle.get());
    EXPECT_EQ(back.m_ShapeWithStyle->m_LineStyles->GetItem(0)->GetClassID(), ID_CLineStyle2Item);
    doc.sink.Clear();
    Write(back, &ok);
    EXPECT_FALSE(ok);
    EXPECT_GE(doc.sink.Count(kItemWriteFailed), 1);
}
