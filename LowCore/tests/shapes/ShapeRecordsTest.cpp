/*
 * Checks SHAPE record lists: straight, curved and style-change records, the index widths that fill
 * and line styles bring, and the refusal to write values that do not fit their bit fields. The
 * helpers append records through CShapeItem::Add with kinds 0 for a style change, 1 for a straight
 * edge and 2 for a curved edge, and set their fields. A RecordVector table pairs each built shape
 * with its bytes for CheckBothWays. The other tests cover width changes caused by new styles,
 * kinds Add refuses, the largest deltas that fit, truncated input and a shape that carries its own
 * styles.
 */
#include "LowCore/shapes/ShapeRecords.h"
#include "LowCore/tests/support/VectorTestSupport.h"

#include <gtest/gtest.h>

using namespace vector_test;

namespace {

std::unique_ptr<CShapeItem> MakeShape(CSWFObject* parent, unsigned char style)
{
    return std::make_unique<CShapeItem>(parent, style);
}

// Add(0) appends a style-change record; the cast depends on that kind mapping.
CStyleChangeRecordItem& AddChange(CShapeItem& shape) { return *static_cast<CStyleChangeRecordItem*>(shape.Add(0)); }
CStraightedEdgeRecordItem& AddLine(CShapeItem& shape, int dx, int dy)
{
    auto& e = *static_cast<CStraightedEdgeRecordItem*>(shape.Add(1));
    e.m_DeltaX = dx;
    e.m_DeltaY = dy;
    return e;
}

void AddSolidFill(CFillStyleArrayItem& fills, int rgb)
{
    auto* fill = static_cast<CFillStyleItem*>(fills.Add(0));
    // Relies on a new fill holding a CColorItem by default, so it is set without choosing a fill
    // type first.
    static_cast<CColorItem*>(fill->m_FillStyleObject.get())->SetColor(rgb);
}

// SHAPE records, worked out bit by bit: the starting index widths, the records, the
// end record (TypeFlag 0 and five clear flags) and the alignment.
const std::vector<RecordVector<CShapeItem>>& ShapeVectors()
{
    static const std::vector<RecordVector<CShapeItem>> table = {
        {"no records", 1, [](CShapeItem&) {}, {0x00, 0x00}},
        {"zero-length edge goes out vertical", 1, [](CShapeItem& s) { AddLine(s, 0, 0); }, {0x00, 0xC1, 0x00}},
        {"horizontal edge of 1", 1, [](CShapeItem& s) { AddLine(s, 1, 0); }, {0x00, 0xC0, 0x40}},
        {"horizontal edge of -8 needs 5 bits", 1, [](CShapeItem& s) { AddLine(s, -8, 0); }, {0x00, 0xCC, 0xC0, 0x00}},
        {"general edge", 1, [](CShapeItem& s) { AddLine(s, 3, -2); }, {0x00, 0xC6, 0xF0, 0x00}},
        {"curved edge", 1,
         [](CShapeItem& s) {
             auto& c = *static_cast<CCurvedEdgeRecordItem*>(s.Add(2));
             c.m_ControlDeltaX = 1; c.m_ControlDeltaY = 2; c.m_AnchorDeltaX = -3; c.m_AnchorDeltaY = 4;
         },
         {0x00, 0x88, 0x4B, 0x50, 0x00}},
        {"move to the origin writes a zero width", 1,
         [](CShapeItem& s) { AddChange(s).m_StateMoveTo = 1; }, {0x00, 0x04, 0x00, 0x00}},
        {"fill style 1 selected", 1,
         [](CShapeItem& s) {
             auto& c = AddChange(s);
             c.m_StateFillStyle1 = 1;
             c.m_FillStyle1 = 1;
         },
         {0x10, 0x12, 0x00}},
        {"widths follow the largest index used", 1,
         [](CShapeItem& s) {
             auto& c = AddChange(s);
             c.m_StateFillStyle0 = 1;
             c.m_FillStyle0 = 5;
         },
         {0x30, 0x0A, 0x80}},
        {"new styles, then the widths they bring", 2,
         [](CShapeItem& s) {
             auto& c = AddChange(s);
             c.SetStateNewStyles(true);
             AddSolidFill(*c.m_FillStyles, 0x332211);
             c.m_StateFillStyle1 = 1;
             c.m_FillStyle1 = 1;
         },
         {0x10, 0x52, 0x01, 0x00, 0x11, 0x22, 0x33, 0x00, 0x10, 0x00}},
    };
    return table;
}

} // namespace

TEST(ShapeRecords, VectorsReadAndWriteBothWays)
{
    // MakeShape ignores nothing: each vector's style is passed through to the new CShapeItem.
    CheckBothWays(ShapeVectors(), MakeShape);
}

// The widths brought by new styles apply to the records after them, and the record's
// own indexes still use the widths before it.
TEST(ShapeRecords, NewStylesChangeTheWidthsOfLaterRecordsOnly)
{
    Doc doc;
    CShapeItem shape(doc.Parent(), 3);
    auto& first = AddChange(shape);
    first.m_StateFillStyle0 = 1;
    first.m_FillStyle0 = 1;
    auto& styles = AddChange(shape);
    styles.SetStateNewStyles(true);
    for (int i = 0; i < 3; ++i)
        AddSolidFill(*styles.m_FillStyles, i);
    styles.m_StateFillStyle0 = 1;
    styles.m_FillStyle0 = 1;
    auto& after = AddChange(shape);
    after.m_StateFillStyle0 = 1;
    after.m_FillStyle0 = 3;
    bool ok = false;
    // ok starts false, so only a successful write can make the assert pass.
    const Bytes bytes = Write(shape, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(bytes[0], 0x10);   // one fill bit before the new styles
    // Index widths are worked out during the write and stored on the record that brings the new
    // styles: 2 bits for three fills, and 0 line bits with no line styles.
    EXPECT_EQ(styles.m_NumFillBits, 2);
    EXPECT_EQ(styles.m_NumLineBits, 0);

    CShapeItem read(doc.Parent(), 3);
    ASSERT_TRUE(Read(read, bytes).ok);
    ASSERT_EQ(read.GetSize(), 3);
    EXPECT_EQ(static_cast<CStyleChangeRecordItem*>(read.GetItem(1))->m_FillStyle0, 1u);
    // Index 3 comes back only if the reader switches to the 2-bit width after the new styles
    // record.
    EXPECT_EQ(static_cast<CStyleChangeRecordItem*>(read.GetItem(2))->m_FillStyle0, 3u);
    EXPECT_EQ(Dump(read), Dump(shape));
}

TEST(ShapeRecords, RecordsThatDoNotEndTheShape)
{
    Doc doc;
    CStyleChangeRecordItem onlyStyles(doc.Parent(), 1);
    // A new style-change record with no flags set counts as empty.
    EXPECT_TRUE(onlyStyles.IsEmpty());
    onlyStyles.SetStateNewStyles(true);
    EXPECT_FALSE(onlyStyles.IsEmpty());
    // SetEmpty also clears the new-styles flag, not only the state flags.
    onlyStyles.SetEmpty();
    EXPECT_FALSE(onlyStyles.GetStateNewStyles());

    CShapeItem shape(doc.Parent(), 1);
    // Only kinds 0 to 2 are accepted; other kinds give null and add nothing.
    EXPECT_EQ(shape.Add(3), nullptr);
    EXPECT_EQ(shape.Add(-1), nullptr);
    EXPECT_EQ(shape.GetSize(), 0);
}

// Values that the bit fields cannot hold fail the write with 0x8019 instead of
// being cut into a corrupt field.
TEST(ShapeRecords, ValuesTooWideFailTheWrite)
{
    struct Case {
        const char* name;
        std::function<void(CShapeItem&)> build;
    };
    // Each case runs in its own Doc, so each report count starts from zero.
    const std::vector<Case> cases = {
        {"edge delta of 65536 twips", [](CShapeItem& s) { AddLine(s, 65536, 0); }},
        {"curved delta of -65537 twips",
         [](CShapeItem& s) { static_cast<CCurvedEdgeRecordItem*>(s.Add(2))->m_AnchorDeltaY = -65537; }},
        {"style index needing 16 bits",
         [](CShapeItem& s) {
             auto& c = AddChange(s);
             c.m_StateLineStyle = 1;
             // 32768 needs 16 bits for the index.
             c.m_LineStyle = 32768;
         }},
        {"index beyond the widths of the new styles",
         [](CShapeItem& s) {
             auto& c = AddChange(s);
             c.SetStateNewStyles(true);
             AddSolidFill(*c.m_FillStyles, 0);
             auto& later = AddChange(s);
             later.m_StateFillStyle0 = 1;
             // One new fill allows only index 1, so index 2 in the later record does not fit the
             // widths it brings.
             later.m_FillStyle0 = 2;
         }},
        {"move beyond 31 bits",
         [](CShapeItem& s) {
             auto& c = AddChange(s);
             c.m_StateMoveTo = 1;
             c.m_MoveDeltaX = INT32_MIN;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc;
        CShapeItem shape(doc.Parent(), 1);
        c.build(shape);
        // Starts true so that only a failed write turns it false.
        bool ok = true;
        Write(shape, &ok);
        EXPECT_FALSE(ok);
        EXPECT_GE(doc.sink.Count(kItemWriteFailed), 1);
    }
}

TEST(ShapeRecords, LargestDeltasThatFitAreWritten)
{
    Doc doc;
    CShapeItem shape(doc.Parent(), 1);
    // Widths come from absolute values, so -65535 is the most negative 17-bit delta.
    AddLine(shape, 65535, -65535);
    auto& move = AddChange(shape);
    move.m_StateMoveTo = 1;
    // ±(2^30 - 1) both fit the move fields, unlike INT32_MIN in the failing case.
    move.m_MoveDeltaX = -((1 << 30) - 1);
    move.m_MoveDeltaY = (1 << 30) - 1;
    bool ok = false;
    const Bytes bytes = Write(shape, &ok);
    ASSERT_TRUE(ok);
    CShapeItem read(doc.Parent(), 1);
    ASSERT_TRUE(Read(read, bytes).ok);
    // Dump equality shows the extreme values were written and read back without being cut.
    EXPECT_EQ(Dump(read), Dump(shape));
}

TEST(ShapeRecords, TruncatedShapeFailsButKeepsWhatItRead)
{
    Doc doc;
    CShapeItem shape(doc.Parent(), 1);
    AddLine(shape, 100, 0);
    AddLine(shape, 0, 100);
    Bytes bytes = Write(shape);
    // Dropping the last two bytes cuts off the end of the record list.
    bytes.resize(bytes.size() - 2);
    CShapeItem read(doc.Parent(), 1);
    EXPECT_FALSE(Read(read, bytes).ok);
    // At least one record was kept from before the data ran out.
    EXPECT_GE(read.GetSize(), 1);
    ASSERT_NE(read.GetLastItem(), nullptr);
    // The last item held after the failed read is an empty record.
    EXPECT_TRUE(read.GetLastItem()->IsEmpty());
}

TEST(ShapeRecords, ShapeWithStyleReadsItsThreeMembersInItsStyle)
{
    // One RGBA fill, one line style, a shape selecting both (DefineShape3 form).
    const Bytes bytes = {0x01, 0x00, 0x11, 0x22, 0x33, 0x80, 0x01, 0x14, 0x00, 0x44, 0x55, 0x66, 0xFF,
                         0x11, 0x2B, 0x00};
    Doc doc;
    CShapeWithStyleItem shape(doc.Parent(), 3);
    const ReadResult r = Read(shape, bytes);
    ASSERT_TRUE(r.ok);
    // All bytes were used: the fills, the line styles and the records read in sequence.
    EXPECT_EQ(r.position, bytes.size());
    ASSERT_EQ(shape.m_FillStyles->GetSize(), 1);
    auto* color = static_cast<CColorItem*>(static_cast<CFillStyleItem*>(shape.m_FillStyles->GetItem(0))->m_FillStyleObject.get());
    // Style 3 reads the fill colour with alpha, so 0x80 comes through.
    EXPECT_EQ(color->m_Alpha, 0x80);
    ASSERT_EQ(shape.m_LineStyles->GetSize(), 1);
    EXPECT_EQ(static_cast<CLineStyleItem*>(shape.m_LineStyles->GetItem(0))->m_Width, 20);
    ASSERT_EQ(shape.m_ShapeRecords->GetSize(), 1);
    auto* change = static_cast<CStyleChangeRecordItem*>(shape.m_ShapeRecords->GetItem(0));
    EXPECT_EQ(change->m_FillStyle0, 1u);
    EXPECT_EQ(change->m_LineStyle, 1u);
    EXPECT_EQ(testing_support::HexBytes(Write(shape)), testing_support::HexBytes(bytes));

    // Copy to the same parent and style gives a shape whose dump equals the original's.
    auto copy = shape.Copy<CShapeWithStyleItem>(doc.Parent(), 3);
    EXPECT_EQ(Dump(*copy), Dump(shape));
}
