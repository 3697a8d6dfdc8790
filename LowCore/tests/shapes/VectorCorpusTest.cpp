// The shape, morph, font and text tags of the real-world corpus: they read without
// complaint, round-trip, and agree with what the independent parser (python3-yaswfp)
// reads from the same movies.
#include "LowCore/core/Describe.h"
#include "LowCore/shapes/MorphShapes.h"
#include "LowCore/shapes/Shapes.h"
#include "LowCore/tests/support/ParsedTree.h"
#include "LowCore/text/EditText.h"
#include "LowCore/text/FontAlignZones.h"
#include "LowCore/text/Fonts.h"
#include "LowCore/text/TextSettings.h"
#include "LowCore/text/Texts.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

using namespace parsed_tree;
using namespace testing_support;

namespace {

// The tag codes of these classes.
const std::set<int> kVectorCodes = {2, 10, 11, 13, 22, 32, 33, 37, 46, 48, 62, 73, 74, 75, 83, 84};

// The classes of this family, to tell their reports from those of other tags.
bool IsVectorClass(const std::string& name)
{
    // Built once, on the first call, from the class names indexed by class ID. Reports name their
    // sender by these same strings, so a sender outside the set belongs to another family.
    static const std::set<std::string> names = [] {
        std::set<std::string> n;
        for (const int id : {ID_CDefineEditTextTag, ID_CDefineFontTag, ID_CDefineFont2Tag, ID_CDefineFontInfoTag,
                             ID_CDefineFontInfo2Tag, ID_CDefineMorphShapeTag, ID_CDefineShapeTag, ID_CDefineShape2Tag,
                             ID_CDefineShape3Tag, ID_CDefineTextTag, ID_CDefineText2Tag, ID_CLineStyleItem,
                             ID_CLineStyleArrayItem, ID_CGradRecordItem, ID_CGradientItem, ID_CCurvedEdgeRecordItem,
                             ID_CStraightedEdgeRecordItem, ID_CFillStyleItem, ID_CFillStyleArrayItem,
                             ID_CStyleChangeRecordItem, ID_CShapeItem, ID_CGlyphShapeTableItem, ID_CRectTableItem,
                             ID_CFontCodeTableItem, ID_CFontTableAdvancedItem, ID_CKerningRecordItem,
                             ID_CKerningRecordsItem, ID_CMorphColorItem, ID_CMorphGradRecordItem, ID_CMorphGradientItem,
                             ID_CMorphFillStyleItem, ID_CMorphFillStylesItem, ID_CMorphLineStyleItem,
                             ID_CMorphLineStylesItem, ID_CGlyphEntryItem, ID_CTextRecordType0Item,
                             ID_CTextRecordType1Item, ID_CTextRecordsItem, ID_CShapeWithStyleItem, ID_CDefineShape4Tag,
                             ID_CLineStyle2Item, ID_CFocalGradientItem, ID_CDefineMorphShape2Tag,
                             ID_CDefineFontAlignZonesTag, ID_CCSMTextSettings, ID_CZoneDataItem, ID_CZoneRecordItem,
                             ID_CZoneTableItem, ID_CMorphLineStyle2Item, ID_CMorphFocalGradientItem})
            n.insert(ObjectsNames[id]);
        return n;
    }();
    return names.count(name) != 0;
}

// A movie whose first byte is 'Z' carries the LZMA signature, and the tests skip such movies. The
// size check keeps a file of one or two bytes from counting.
bool IsLzma(const Bytes& movie) { return movie.size() >= 3 && movie[0] == 'Z'; }

bool HasVectorTag(const CSWF& swf)
{
    // Stops at the first tag whose code is in kVectorCodes; a movie with no tags answers false.
    for (int i = 0; i < swf.m_Tags->GetSize(); ++i)
        if (kVectorCodes.count(swf.m_Tags->GetTag(i)->m_TagCode))
            return true;
    return false;
}

// What went wrong with this family's tags while the movie was read: reports above
// level 2 from its classes, and tags of its codes kept as unknown.
std::string VectorComplaints(const ReadMovie& read)
{
    std::string out;
    // Two kinds of report count. One is any report above level 2 whose sender is a class of this
    // family. The other is an unknown-tag report whose value is one of this family's tag codes,
    // whatever class sent it. Each becomes a described line, so an empty result means nothing went
    // wrong.
    for (const auto& r : read.sink.Reports()) {
        const bool unknownOfOurs = r.code == kUnknownTag && kVectorCodes.count(r.value);
        if ((IsVectorClass(r.sender) && r.level > 2) || unknownOfOurs)
            out += CCollectingSink::Describe(r) + "\n";
    }
    return out;
}

// ---- Comparisons ------------------------------------------------------------------

void CompareColor(const YNode* node, const CColorItem& color)
{
    ASSERT_NE(node, nullptr);
    // Ints yields the numbers of the printed color: three mean RGB and four RGBA, so alpha is
    // checked only when the parser printed it. Fewer than three ends this comparison.
    const auto c = Ints(node->value);
    ASSERT_GE(c.size(), 3u) << node->value;
    EXPECT_EQ(c[0], color.m_Red);
    EXPECT_EQ(c[1], color.m_Green);
    EXPECT_EQ(c[2], color.m_Blue);
    if (c.size() == 4) {
        EXPECT_EQ(c[3], color.m_Alpha);
    }
}

// The parser prints coordinates as unsigned numbers, so only those of ours that are
// not negative are compared.
void CompareRect(const std::string& value, const CRectItem& rect)
{
    // The four numbers are read in the order Xmin, Xmax, Ymin, Ymax. A rect of ours with Xmin -20
    // has only its other three edges checked.
    const auto v = Ints(value);
    ASSERT_EQ(v.size(), 4u) << value;
    const std::int32_t mine[4] = {rect.m_Xmin, rect.m_Xmax, rect.m_Ymin, rect.m_Ymax};
    for (int i = 0; i < 4; ++i)
        if (mine[i] >= 0) {
            EXPECT_EQ(v[static_cast<size_t>(i)], mine[i]) << value;
        }
}

// The parser prints some signed fields as unsigned numbers of their width; equal
// low bits are agreement.
bool SameBits(long theirs, long mine, long bits)
{
    // Only the low bits of each side are compared. With bits 16, a printed 65535 and our -1 both
    // mask to 0xFFFF and agree; bits of 64 or more compare every bit.
    const unsigned long mask = bits >= 64 ? ~0ul : (1ul << bits) - 1;
    return (static_cast<unsigned long>(theirs) & mask) == (static_cast<unsigned long>(mine) & mask);
}

void CompareMatrix(const YNode* node, const CMatrixItem& m)
{
    ASSERT_NE(node, nullptr);
    // Scale and rotation are Fixed16 values, compared by their raw integers rather than as
    // doubles, so no rounding enters.
    auto raw = [](Fixed16 x) { return long{x.GetRaw()}; };
    // The scale flag is compared both ways. The rotation fields are checked only when ours holds
    // them, and translation always, each with the bit width the parser printed.
    EXPECT_EQ(IntOf(*node, "HasScale") == 1, m.GetHasScale());
    if (m.GetHasScale()) {
        const long bits = IntOf(*node, "NScaleBits");
        EXPECT_TRUE(SameBits(IntOf(*node, "ScaleX"), raw(m.m_ScaleX), bits)) << m.m_ScaleX.ToDouble();
        EXPECT_TRUE(SameBits(IntOf(*node, "ScaleY"), raw(m.m_ScaleY), bits)) << m.m_ScaleY.ToDouble();
    }
    if (m.GetHasRotate()) {
        const long bits = IntOf(*node, "NRotateBits");
        EXPECT_TRUE(SameBits(IntOf(*node, "RotateSkew0"), raw(m.m_RotateSkew0), bits)) << m.m_RotateSkew0.ToDouble();
        EXPECT_TRUE(SameBits(IntOf(*node, "RotateSkew1"), raw(m.m_RotateSkew1), bits)) << m.m_RotateSkew1.ToDouble();
    }
    const long bits = IntOf(*node, "NTranslateBits");
    EXPECT_TRUE(SameBits(IntOf(*node, "TranslateX"), m.m_TranslateX, bits)) << m.m_TranslateX;
    EXPECT_TRUE(SameBits(IntOf(*node, "TranslateY"), m.m_TranslateY, bits)) << m.m_TranslateY;
}

void CompareFill(const YNode& node, const CFillStyleItem& fill)
{
    EXPECT_EQ(IntOf(node, "FillStyleType"), fill.m_FillStyleType);
    // The payload is cast by fill type without a class check. Type 0 holds a color, any type with
    // bit 0x40 holds a bitmap fill, and every other type holds a gradient fill.
    const CSWFItem* payload = fill.m_FillStyleObject.get();
    if (fill.m_FillStyleType == 0x00) {
        CompareColor(node.Find("Color"), *static_cast<const CColorItem*>(payload));
    } else if (fill.m_FillStyleType & 0x40) {
        const auto* bitmap = static_cast<const CFillBitMapItem*>(payload);
        EXPECT_EQ(IntOf(node, "BitmapId"), bitmap->m_BitmapId);
        CompareMatrix(node.Find("Matrix"), *bitmap->m_BitmapMatrix);
    } else {
        const auto* gradientFill = static_cast<const CFillGradientItem*>(payload);
        CompareMatrix(node.Find("Matrix"), *gradientFill->m_GradientMatrix);
        // Type 0x13 is printed under FocalGradient, and every other gradient type under Gradient.
        const YNode* g = node.Find(fill.m_FillStyleType == 0x13 ? "FocalGradient" : "Gradient");
        ASSERT_NE(g, nullptr);
        const CGradientItem& gradient = *gradientFill->m_Gradient;
        EXPECT_EQ(IntOf(*g, "SpreadMode"), gradient.m_SpreadMode);
        EXPECT_EQ(IntOf(*g, "InterpolationMode"), gradient.m_InterpolationMode);
        EXPECT_EQ(IntOf(*g, "NumGradients"), gradient.GetSize());
        const YNode* records = g->Find("GradientRecords");
        ASSERT_NE(records, nullptr);
        // Stops are matched by position: the i-th GradRecord against our i-th record.
        const auto stops = records->All("GradRecord");
        ASSERT_EQ(stops.size(), static_cast<size_t>(gradient.GetSize()));
        for (size_t i = 0; i < stops.size(); ++i) {
            const auto* stop = static_cast<const CGradRecordItem*>(gradient.GetItem(static_cast<int>(i)));
            EXPECT_EQ(IntOf(*stops[i], "Ratio"), stop->m_Ratio);
            CompareColor(stops[i]->Find("Color"), *stop->m_Color);
        }
        if (fill.m_FillStyleType == 0x13) {
            // Both focal points are scaled by 256 and rounded before the 16-bit comparison, so our
            // -0.5 (-128) agrees with a reading of theirs that rounds to 65408.
            const double focal = static_cast<const CFocalGradientItem&>(gradient).m_FocalPoint.ToDouble();
            EXPECT_TRUE(SameBits(std::lround(std::stod(ValueOf(*g, "FocalPoint")) * 256), std::lround(focal * 256), 16))
                << focal;
        }
    }
}

void CompareFills(const YNode* array, const CFillStyleArrayItem& fills)
{
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(IntOf(*array, "FillStyleCount"), fills.GetSize());
    const YNode* list = array->Find("FillStyles");
    ASSERT_NE(list, nullptr);
    const auto items = list->All("FillStyle");
    // The number of FillStyle nodes is asserted, not just expected, because the loop below indexes
    // our array by it.
    ASSERT_EQ(items.size(), static_cast<size_t>(fills.GetSize()));
    for (size_t i = 0; i < items.size(); ++i)
        CompareFill(*items[i], *static_cast<const CFillStyleItem*>(fills.GetItem(static_cast<int>(i))));
}

void CompareLines(const YNode* array, const CLineStyleArrayItem& lines)
{
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(IntOf(*array, "LineStyleCount"), lines.GetSize());
    const YNode* list = array->Find("LineStyles");
    ASSERT_NE(list, nullptr);
    // Children are taken by position rather than by key, because one array can print LineStyle or
    // LineStyle2 entries. Our item's class decides which key is expected.
    ASSERT_EQ(list->children.size(), static_cast<size_t>(lines.GetSize()));
    for (int i = 0; i < lines.GetSize(); ++i) {
        const YNode& node = *list->children[static_cast<size_t>(i)];
        const auto* line = static_cast<const CLineStyleItem*>(lines.GetItem(i));
        EXPECT_EQ(IntOf(node, "Width"), line->m_Width);
        if (line->GetClassID() != ID_CLineStyle2Item) {
            EXPECT_EQ(node.key, "LineStyle");
            CompareColor(node.Find("Color"), *line->m_Color);
            continue;
        }
        EXPECT_EQ(node.key, "LineStyle2");
        const auto* second = static_cast<const CLineStyle2Item*>(line);
        EXPECT_EQ(IntOf(node, "StartCapStyle"), second->m_StartCapStyle);
        EXPECT_EQ(IntOf(node, "JoinStyle"), second->m_JoinStyle);
        EXPECT_EQ(IntOf(node, "HasFillFlag"), second->m_HasFillFlag);
        EXPECT_EQ(IntOf(node, "NoHScaleFlag"), second->m_NoHScaleFlag);
        EXPECT_EQ(IntOf(node, "NoVScaleFlag"), second->m_NoVScaleFlag);
        EXPECT_EQ(IntOf(node, "PixelHintingFlag"), second->m_PixelHintingFlag);
        EXPECT_EQ(IntOf(node, "NoClose"), second->m_NoClose);
        EXPECT_EQ(IntOf(node, "EndCapStyle"), second->m_EndCapStyle);
        // MiterLimitFactor is checked only for join style 2, as its raw fixed-point integer.
        if (second->m_JoinStyle == 2) {
            EXPECT_EQ(IntOf(node, "MiterLimitFactor"), long{second->m_MiterLimitFactor.GetRaw()});
        }
        // A LineStyle2 holds either a fill style or a color, chosen by its fill flag.
        if (second->m_HasFillFlag == 1)
            CompareFill(NodeOf(node, "FillStyle"), *second->m_FillType);
        else
            CompareColor(node.Find("Color"), *second->m_Color);
    }
}

void CompareRecords(const YNode* records, const CShapeItem& shape)
{
    ASSERT_NE(records, nullptr);
    // The parser prints one child per record in our order, so a count mismatch ends the comparison
    // before any record is indexed.
    ASSERT_EQ(records->children.size(), static_cast<size_t>(shape.GetSize()));
    for (int i = 0; i < shape.GetSize(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        const YNode& node = *records->children[static_cast<size_t>(i)];
        const CSWFItem* record = shape.GetItem(i);
        // The parser's key decides what our record must be. A class mismatch asserts, which
        // abandons the rest of this shape.
        if (node.key == "StyleChangeRecord") {
            ASSERT_EQ(record->GetClassID(), ID_CStyleChangeRecordItem);
            const auto* c = static_cast<const CStyleChangeRecordItem*>(record);
            EXPECT_EQ(IntOf(node, "StateNewStyles") == 1, c->GetStateNewStyles());
            EXPECT_EQ(IntOf(node, "StateLineStyle"), c->m_StateLineStyle);
            EXPECT_EQ(IntOf(node, "StateFillStyle1"), c->m_StateFillStyle1);
            EXPECT_EQ(IntOf(node, "StateFillStyle0"), c->m_StateFillStyle0);
            EXPECT_EQ(IntOf(node, "StateMoveTo"), c->m_StateMoveTo);
            // Optional fields are checked only when our state flag says the record carries them.
            if (c->m_StateMoveTo == 1) {
                EXPECT_EQ(IntOf(node, "MoveDeltaX"), c->m_MoveDeltaX);
                EXPECT_EQ(IntOf(node, "MoveDeltaY"), c->m_MoveDeltaY);
            }
            if (c->m_StateFillStyle0 == 1) {
                EXPECT_EQ(IntOf(node, "FillStyle0"), c->m_FillStyle0);
            }
            if (c->m_StateFillStyle1 == 1) {
                EXPECT_EQ(IntOf(node, "FillStyle1"), c->m_FillStyle1);
            }
            if (c->m_StateLineStyle == 1) {
                EXPECT_EQ(IntOf(node, "LineStyle"), c->m_LineStyle);
            }
            // A record with new styles carries its own fill and line arrays, compared like those
            // of the shape itself.
            if (c->GetStateNewStyles()) {
                CompareFills(node.Find("FillStyleArray"), *c->m_FillStyles);
                CompareLines(node.Find("LineStyleArray"), *c->m_LineStyles);
            }
        } else if (node.key == "StraightEdgeRecord") {
            ASSERT_EQ(record->GetClassID(), ID_CStraightedEdgeRecordItem);
            const auto* e = static_cast<const CStraightedEdgeRecordItem*>(record);
            EXPECT_EQ(IntOf(node, "DeltaX"), e->m_DeltaX);
            EXPECT_EQ(IntOf(node, "DeltaY"), e->m_DeltaY);
        } else {
            // Any key other than the two above must be a curved edge.
            ASSERT_EQ(node.key, "CurvedEdgeRecord");
            ASSERT_EQ(record->GetClassID(), ID_CCurvedEdgeRecordItem);
            const auto* e = static_cast<const CCurvedEdgeRecordItem*>(record);
            EXPECT_EQ(IntOf(node, "ControlDeltaX"), e->m_ControlDeltaX);
            EXPECT_EQ(IntOf(node, "ControlDeltaY"), e->m_ControlDeltaY);
            EXPECT_EQ(IntOf(node, "AnchorDeltaX"), e->m_AnchorDeltaX);
            EXPECT_EQ(IntOf(node, "AnchorDeltaY"), e->m_AnchorDeltaY);
        }
    }
}

void CompareShapeTag(const YNode& node, const CShapeTag& tag)
{
    EXPECT_EQ(IntOf(node, "ShapeId"), tag.m_ShapeId);
    CompareRect(ValueOf(node, "ShapeBounds"), *tag.m_ShapeBounds);
    // Only DefineShape4 carries edge bounds and stroke flags. UsesFillWindingRule is matched
    // against bit 0 of m_Reserved.
    if (tag.GetClassID() == ID_CDefineShape4Tag) {
        const auto& four = static_cast<const CDefineShape4Tag&>(tag);
        CompareRect(ValueOf(node, "EdgeBounds"), *four.m_EdgeBounds);
        EXPECT_EQ(IntOf(node, "UsesFillWindingRule"), four.m_Reserved & 1);
        EXPECT_EQ(IntOf(node, "UsesNonScalingStrokes"), four.m_UsesNonScalingStrokes);
        EXPECT_EQ(IntOf(node, "UsesScalingStrokes"), four.m_UsesScalingStrokes);
    }
    const YNode* shape = node.Find("ShapeWithStyle");
    ASSERT_NE(shape, nullptr);
    CompareFills(shape->Find("FillStyleArray"), *tag.m_ShapeWithStyle->m_FillStyles);
    CompareLines(shape->Find("LineStyleArray"), *tag.m_ShapeWithStyle->m_LineStyles);
    CompareRecords(shape->Find("ShapeRecords"), *tag.m_ShapeWithStyle->m_ShapeRecords);
}

void CompareMorph2(const YNode& node, const CDefineMorphShape2Tag& tag)
{
    // Only the bounds, the stroke flags and the end outline are compared; the start edges and the
    // morph styles are left unchecked.
    EXPECT_EQ(IntOf(node, "CharacterId"), tag.m_CharacterId);
    CompareRect(ValueOf(node, "StartBounds"), *tag.m_StartBounds);
    CompareRect(ValueOf(node, "EndBounds"), *tag.m_EndBounds);
    CompareRect(ValueOf(node, "StartEdgeBounds"), *tag.m_StartEdgeBounds);
    CompareRect(ValueOf(node, "EndEdgeBounds"), *tag.m_EndEdgeBounds);
    EXPECT_EQ(IntOf(node, "UsesNonScalingStrokes"), tag.m_UsesNonScalingStrokes);
    EXPECT_EQ(IntOf(node, "UsesScalingStrokes"), tag.m_UsesScalingStrokes);
    // The parser reads the end outline through the offset.
    const YNode* end = node.Find("Shape");
    ASSERT_NE(end, nullptr);
    CompareRecords(end->Find("ShapeRecords"), *tag.m_EndEdges);
}

void CompareFont(const YNode& node, const CDefineFont2Tag& font)
{
    EXPECT_EQ(IntOf(node, "FontID"), font.m_FontId);
    EXPECT_EQ(IntOf(node, "FontFlagsHasLayout"), font.m_FontFlagsHasLayout);
    EXPECT_EQ(IntOf(node, "FontFlagsShiftJIS"), font.m_FontFlagsShiftJIS);
    EXPECT_EQ(IntOf(node, "FontFlagsSmallText"), font.m_FontFlagsSmallText);
    EXPECT_EQ(IntOf(node, "FontFlagsANSI"), font.m_FontFlagsANSI);
    // The wide-codes flag is kept on our code table, not on the font itself.
    EXPECT_EQ(IntOf(node, "FontFlagsWideCodes"), font.m_CodeTable->m_FontFlagsWideCodes);
    EXPECT_EQ(IntOf(node, "FontFlagsItalic"), font.m_FontFlagsItalic);
    EXPECT_EQ(IntOf(node, "FontFlagsBold"), font.m_FontFlagsBold);
    std::string name;
    // The name is compared only when PlainString can turn the printed value into a plain string.
    if (PlainString(ValueOf(node, "FontName"), name)) {
        EXPECT_EQ(name, font.m_FontName->GetStr());
    }
    EXPECT_EQ(IntOf(node, "NumGlyphs"), font.GetGlyphCount());
    const YNode* glyphs = node.Find("GlyphShapeTable");
    ASSERT_NE(glyphs, nullptr);
    // There is one Shape node per glyph, in glyph order, and each is compared record by record.
    const auto shapes = glyphs->All("Shape");
    ASSERT_EQ(shapes.size(), static_cast<size_t>(font.GetGlyphCount()));
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE("glyph " + std::to_string(i));
        CompareRecords(shapes[i]->Find("ShapeRecords"), *font.m_GlyphShapeTable->GetGlyph(static_cast<int>(i)));
    }
    const auto codes = Ints(ValueOf(node, "CodeTable"));
    ASSERT_EQ(codes.size(), font.m_CodeTable->GetCount());
    const std::uint8_t* raw = font.m_CodeTable->m_Data->GetData();
    for (size_t i = 0; i < codes.size(); ++i) {
        // Codes of size 2 are rebuilt little-endian from two bytes each, so bytes 0x41 0x00 give
        // 65; otherwise each byte is one code.
        const long code = font.m_CodeTable->CodeSize() == 2 ? raw[2 * i] | raw[2 * i + 1] << 8 : raw[i];
        EXPECT_EQ(codes[i], code);
    }
    // The ascent, descent, leading, advances, bounds and kerning are compared only when the layout
    // flag is set.
    if (font.m_FontFlagsHasLayout != 1)
        return;
    EXPECT_EQ(IntOf(node, "FontAscent"), font.m_FontAscent);
    EXPECT_EQ(IntOf(node, "FontDecent"), font.m_FontDescent);
    EXPECT_EQ(IntOf(node, "FontLeading"), font.m_FontLeading);
    const auto advances = Ints(ValueOf(node, "FontAdvanceTable"));
    ASSERT_EQ(advances.size(), font.m_FontAdvanceTable->GetCount());
    const std::uint8_t* a = font.m_FontAdvanceTable->m_Data->GetData();
    for (size_t i = 0; i < advances.size(); ++i)
        EXPECT_EQ(advances[i], static_cast<std::int16_t>(a[2 * i] | a[2 * i + 1] << 8));
    const auto bounds = Ints(ValueOf(node, "FontBoundsTable"));
    // Only the bounds count is checked, at four numbers per rect; the values themselves are not
    // compared.
    ASSERT_EQ(bounds.size(), 4u * font.m_FontBoundsTable->GetSize());
    EXPECT_EQ(IntOf(node, "KerningCount"), font.m_KerningRecords->GetSize());
    // The pairs print as dictionaries whose keys hold digits: only the values count.
    const auto kerning = Ints(std::regex_replace(ValueOf(node, "FontKerningTable"), std::regex("'[A-Za-z0-9]+'"), ""));
    // With the quoted keys stripped, each kerning record leaves three numbers in order: the first
    // code, the second code and the adjustment. Record 2 uses numbers 6, 7 and 8.
    ASSERT_EQ(kerning.size(), 3u * font.m_KerningRecords->GetSize());
    for (int i = 0; i < font.m_KerningRecords->GetSize(); ++i) {
        const auto* pair = static_cast<const CKerningRecordItem*>(font.m_KerningRecords->GetItem(i));
        EXPECT_EQ(kerning[3 * i], pair->m_FontKerningCode1);
        EXPECT_EQ(kerning[3 * i + 1], pair->m_FontKerningCode2);
        EXPECT_EQ(kerning[3 * i + 2], pair->m_FontKerningAdjustment);
    }
}

void CompareZones(const YNode& node, const CDefineFontAlignZonesTag& zones)
{
    EXPECT_EQ(IntOf(node, "FontId"), zones.m_FontId);
    EXPECT_EQ(IntOf(node, "CSMTableHint"), zones.m_CSMTableHint);
    // Only each zone record's count and masks are compared, not its zone data.
    const auto records = NodeOf(node, "ZoneTable").All("ZoneRecord");
    ASSERT_EQ(records.size(), static_cast<size_t>(zones.m_ZoneTable->GetSize()));
    for (size_t i = 0; i < records.size(); ++i) {
        const auto* zone = static_cast<const CZoneRecordItem*>(zones.m_ZoneTable->GetItem(static_cast<int>(i)));
        EXPECT_EQ(IntOf(*records[i], "NumZoneData"), zone->GetSize());
        EXPECT_EQ(IntOf(*records[i], "ZoneMaskX"), zone->m_ZoneMaskX);
        EXPECT_EQ(IntOf(*records[i], "ZoneMaskY"), zone->m_ZoneMaskY);
    }
}

void CompareText(const YNode& node, const CTextTag& text)
{
    EXPECT_EQ(IntOf(node, "CharacterID"), text.m_CharacterId);
    CompareRect(ValueOf(node, "TextBounds"), *text.m_TextBounds);
    CompareMatrix(node.Find("Matrix"), *text.m_TextMatrix);
    const auto records = NodeOf(node, "TextRecords").All("TextRecord");
    const CTextRecordsItem& parts = *text.m_TextRecords;
    // Our model holds two items for each parser record: a type 1 style item followed by a type 0
    // glyph run. Record 1 is therefore items 2 and 3.
    ASSERT_EQ(2 * records.size(), static_cast<size_t>(parts.GetSize()));
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("text record " + std::to_string(i));
        const YNode& r = *records[i];
        const auto* style = static_cast<const CTextRecordType1Item*>(parts.GetItem(static_cast<int>(2 * i)));
        const auto* run = static_cast<const CTextRecordType0Item*>(parts.GetItem(static_cast<int>(2 * i + 1)));
        ASSERT_EQ(style->GetClassID(), ID_CTextRecordType1Item);
        ASSERT_EQ(run->GetClassID(), ID_CTextRecordType0Item);
        EXPECT_EQ(IntOf(r, "StyleFlagsHasFont"), style->m_StyleFlagsHasFont);
        // The color flag is matched against whether our style holds a color.
        EXPECT_EQ(IntOf(r, "StyleFlagsHasColor") == 1, style->m_TextColor != nullptr);
        if (style->m_StyleFlagsHasFont == 1) {
            EXPECT_EQ(IntOf(r, "FontID"), style->m_FontId);
            EXPECT_EQ(IntOf(r, "TextHeight"), style->m_TextHeight);
        }
        if (style->m_TextColor)
            CompareColor(r.Find("TextColor"), *style->m_TextColor);
        if (style->m_StyleFlagsHasXOffset == 1) {
            EXPECT_EQ(IntOf(r, "XOffset"), style->m_XOffset);
        }
        if (style->m_StyleFlagsHasYOffset == 1) {
            EXPECT_EQ(IntOf(r, "YOffset"), style->m_YOffset);
        }
        EXPECT_EQ(IntOf(r, "GlyphCount"), run->GetSize());
        const auto entries = NodeOf(r, "GlyphEntries").All("GlyphEntry");
        ASSERT_EQ(entries.size(), static_cast<size_t>(run->GetSize()));
        for (size_t k = 0; k < entries.size(); ++k) {
            const auto* entry = static_cast<const CGlyphEntryItem*>(run->GetItem(static_cast<int>(k)));
            EXPECT_EQ(IntOf(*entries[k], "GlyphIndex"), static_cast<long>(entry->m_GlyphIndex));
            EXPECT_EQ(IntOf(*entries[k], "GlyphAdvance"), entry->m_GlyphAdvance);
        }
    }
}

void CompareEditText(const YNode& node, const CDefineEditTextTag& edit)
{
    EXPECT_EQ(IntOf(node, "CharacterID"), edit.m_CharacterId);
    CompareRect(ValueOf(node, "Bounds"), *edit.m_Bounds);
    // The parser's presence flags are matched against whether our text and color pointers are set.
    EXPECT_EQ(IntOf(node, "HasText") == 1, edit.m_InitialText != nullptr);
    EXPECT_EQ(IntOf(node, "WordWrap"), edit.m_WordWrap);
    EXPECT_EQ(IntOf(node, "Multiline"), edit.m_Multiline);
    EXPECT_EQ(IntOf(node, "Password"), edit.m_Password);
    EXPECT_EQ(IntOf(node, "ReadOnly"), edit.m_ReadOnly);
    EXPECT_EQ(IntOf(node, "HasTextColor") == 1, edit.GetTextColor() != nullptr);
    EXPECT_EQ(IntOf(node, "HasMaxLength"), edit.m_HasMaxLength);
    EXPECT_EQ(IntOf(node, "HasFont"), edit.m_HasFont);
    // The parser's HasFontClass and WasStatic are matched against our m_Reserved1 and m_Reserved2.
    EXPECT_EQ(IntOf(node, "HasFontClass"), edit.m_Reserved1);
    EXPECT_EQ(IntOf(node, "AutoSize"), edit.m_AutoSize);
    EXPECT_EQ(IntOf(node, "HasLayout"), edit.m_HasLayout);
    EXPECT_EQ(IntOf(node, "NoSelect"), edit.m_NoSelect);
    EXPECT_EQ(IntOf(node, "Border"), edit.m_Border);
    EXPECT_EQ(IntOf(node, "WasStatic"), edit.m_Reserved2);
    EXPECT_EQ(IntOf(node, "HTML"), edit.m_HTML);
    EXPECT_EQ(IntOf(node, "UseOutlines"), edit.m_UseOutlines);
    if (edit.m_HasFont == 1) {
        EXPECT_EQ(IntOf(node, "FontID"), edit.m_FontId);
        EXPECT_EQ(IntOf(node, "FontHeight"), edit.m_FontHeight);
    }
    if (edit.GetTextColor())
        CompareColor(node.Find("TextColor"), *edit.GetTextColor());
    if (edit.m_HasMaxLength == 1) {
        EXPECT_EQ(IntOf(node, "MaxLength"), edit.m_MaxLength);
    }
    if (edit.m_HasLayout == 1) {
        EXPECT_EQ(IntOf(node, "Align"), edit.GetAlign());
        EXPECT_EQ(IntOf(node, "LeftMargin"), edit.GetLeftMargin());
        EXPECT_EQ(IntOf(node, "RightMargin"), edit.GetRightMargin());
        EXPECT_EQ(IntOf(node, "Indent"), edit.GetIndent());
        // Leading goes through the same 16-bit low-bits rule used for fields printed as unsigned.
        EXPECT_TRUE(SameBits(IntOf(node, "Leading"), edit.GetLeading(), 16)) << edit.GetLeading();
    }
    std::string text;
    if (PlainString(ValueOf(node, "VariableName"), text)) {
        EXPECT_EQ(text, edit.m_VariableName->GetStr());
    }
    // The initial text is compared only when we hold one and the parser's value reads as a plain
    // string.
    if (edit.m_InitialText && PlainString(ValueOf(node, "InitialText"), text)) {
        EXPECT_EQ(text, edit.m_InitialText->GetStr());
    }
}

void CompareSettings(const YNode& node, const CCSMTextSettings& settings)
{
    EXPECT_EQ(IntOf(node, "TextId"), settings.m_TextId);
    EXPECT_EQ(IntOf(node, "UseFlashType"), settings.m_UseFlashType);
    EXPECT_EQ(IntOf(node, "GridFit"), settings.m_GridFit);
    // Thickness and sharpness are compared exactly, as doubles parsed from the printed text.
    EXPECT_EQ(std::stod(ValueOf(node, "Thickness")), settings.m_Thickness);
    EXPECT_EQ(std::stod(ValueOf(node, "Sharpness")), settings.m_Sharpness);
}

// Compares one tag with the parser's reading of it; answers whether a comparison was
// made (the parser leaves some tags unread).
bool CompareTag(const YNode& node, const CTag& tag)
{
    // A key holding '(' is not compared and counts as no comparison; the caller may then check the
    // tag byte for byte.
    if (node.key.find('(') != std::string::npos)
        return false;
    // Dispatch is by our class, and any class without a comparer returns false.
    switch (tag.GetClassID()) {
    case ID_CDefineShapeTag: case ID_CDefineShape2Tag: case ID_CDefineShape3Tag: case ID_CDefineShape4Tag:
        CompareShapeTag(node, static_cast<const CShapeTag&>(tag));
        return true;
    case ID_CDefineMorphShape2Tag:
        CompareMorph2(node, static_cast<const CDefineMorphShape2Tag&>(tag));
        return true;
    case ID_CDefineFont2Tag:
        CompareFont(node, static_cast<const CDefineFont2Tag&>(tag));
        return true;
    case ID_CDefineFontAlignZonesTag:
        CompareZones(node, static_cast<const CDefineFontAlignZonesTag&>(tag));
        return true;
    case ID_CDefineTextTag: case ID_CDefineText2Tag:
        CompareText(node, static_cast<const CTextTag&>(tag));
        return true;
    case ID_CDefineEditTextTag:
        CompareEditText(node, static_cast<const CDefineEditTextTag&>(tag));
        return true;
    case ID_CCSMTextSettings:
        CompareSettings(node, static_cast<const CCSMTextSettings&>(tag));
        return true;
    default:
        return false;
    }
}

} // namespace

// Every movie of the tag collection that holds these tags reads them without a
// report above level 2, round-trips idempotently, and reads back from what was
// written to the same model.
TEST(VectorCorpus, TagMoviesReadCleanlyAndRoundTrip)
{
    // Both counters are printed at the end, and the movie count must reach 30.
    int movies = 0, tags = 0;
    for (const auto& path : CorpusFiles("swf-tags", ".swf")) {
        const Bytes movie = ReadBytes(path);
        if (IsLzma(movie))
            continue;
        SCOPED_TRACE(path.filename().string());
        ReadMovie read(movie);
        // A movie that fails to read stops the test, with its reports as the message.
        ASSERT_TRUE(read.ok) << read.Reports();
        if (!HasVectorTag(*read.swf))
            continue;
        ++movies;
        EXPECT_EQ(VectorComplaints(read), "");
        Bytes written;
        std::string why;
        // The written bytes are kept so they can be read again below; on failure, why becomes the
        // message.
        ASSERT_TRUE(RoundTripsIdempotently(movie, why, &written)) << why;
        ReadMovie again(written);
        ASSERT_TRUE(again.ok);
        // Equal tag counts let each tag be paired with the tag at the same index after rereading.
        ASSERT_EQ(again.swf->m_Tags->GetSize(), read.swf->m_Tags->GetSize());
        for (int i = 0; i < read.swf->m_Tags->GetSize(); ++i) {
            const CTag* tag = read.swf->m_Tags->GetTag(i);
            if (!kVectorCodes.count(tag->m_TagCode))
                continue;
            ++tags;
            SCOPED_TRACE("tag " + std::to_string(i) + " " + tag->GetClassName());
            EXPECT_NE(tag->GetClassID(), ID_CUnKnownTag);
            // Each tag of this family must not be unknown, and must describe the same after
            // writing and reading back as before.
            EXPECT_EQ(DescribeObject(again.swf->m_Tags->GetTag(i)), DescribeObject(tag));
        }
    }
    EXPECT_GE(movies, 30);
    std::printf("%d movies, %d tags of shapes, morphs, fonts and texts\n", movies, tags);
}

// The independent parser reads the same values from the same movies: shape styles
// and records, the end outline of DefineMorphShape2, fonts with glyphs, codes,
// layout and kerning, align zones, static and edit texts, text settings. The tags it
// leaves unread (DefineFont, DefineFontInfo, DefineMorphShape) are written back by
// us byte for byte.
TEST(VectorCorpus, IndependentParserReadsTheSameValues)
{
    // Fails at once when the swfparser tool is not installed.
    ASSERT_TRUE(RequireTool("swfparser", "python3-yaswfp"));
    int compared = 0, byteForByte = 0;
    for (const auto& path : CorpusFiles("swf-tags", ".swf")) {
        const Bytes movie = ReadBytes(path);
        if (IsLzma(movie))
            continue;
        ReadMovie read(movie);
        // Movies that fail to read or hold none of these tags are skipped silently here, unlike in
        // the first test.
        if (!read.ok || !HasVectorTag(*read.swf))
            continue;
        SCOPED_TRACE(path.filename().string());
        const CommandResult parsed = RunCommand({"swfparser", "-e", path.string()});
        ASSERT_EQ(parsed.status, 0) << parsed.err;
        const YNode tree = ParseTree(parsed.out);
        std::vector<const YNode*> tagNodes;
        // Dropping the header and the "Tags count" node leaves one node per tag, which the
        // assertion below requires. Node i then pairs with our tag i.
        for (const auto& n : tree.children)
            if (n->key.rfind("Header(", 0) != 0 && n->key != "Tags count")
                tagNodes.push_back(n.get());
        ASSERT_EQ(tagNodes.size(), static_cast<size_t>(read.swf->m_Tags->GetSize()));
        // The movie is written once, and the body of each unread tag in it is set against that
        // tag's body in the original.
        const Bytes written = WriteMovie(*read.swf);
        for (int i = 0; i < read.swf->m_Tags->GetSize(); ++i) {
            const CTag* tag = read.swf->m_Tags->GetTag(i);
            if (!kVectorCodes.count(tag->m_TagCode))
                continue;
            SCOPED_TRACE("tag " + std::to_string(i) + " " + tagNodes[static_cast<size_t>(i)]->key);
            if (CompareTag(*tagNodes[static_cast<size_t>(i)], *tag)) {
                ++compared;
            } else if (tag->m_TagCode == 10 || tag->m_TagCode == 13 || tag->m_TagCode == 62 || tag->m_TagCode == 46) {
                EXPECT_EQ(TagBody(written, tag->m_TagCode), TagBody(movie, tag->m_TagCode));
                ++byteForByte;
            }
        }
    }
    // Both totals must pass a floor, so a corpus that stops reaching either path fails.
    EXPECT_GE(compared, 40);
    EXPECT_GE(byteForByte, 5);
    std::printf("%d tags compared with the independent parser, %d written back byte for byte\n", compared, byteForByte);
}

// No movie of the whole corpus makes these classes report a failure (level 4 and
// above) or leaves a tag of theirs unknown.
TEST(VectorCorpus, WholeCorpusReadsTheseTagsWithoutFailures)
{
    int movies = 0;
    // This covers every movie of the corpus, not only the tag collection. Unreadable movies are
    // skipped, and only level 4 and above counts as a failure.
    for (const auto& path : CorpusMovies()) {
        const Bytes movie = ReadBytes(path);
        if (IsLzma(movie))
            continue;
        ReadMovie read(movie);
        if (!read.ok)
            continue;
        ++movies;
        for (const auto& r : read.sink.Reports()) {
            const bool failure = IsVectorClass(r.sender) && r.level >= 4;
            const bool unknownOfOurs = r.code == kUnknownTag && kVectorCodes.count(r.value);
            EXPECT_FALSE(failure || unknownOfOurs) << path << ": " << CCollectingSink::Describe(r);
        }
    }
    // More than 500 movies must be read for the check to mean anything.
    EXPECT_GT(movies, 500);
}
