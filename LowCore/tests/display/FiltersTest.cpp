/*
 * Tests filter records, each a filter id byte followed by its body, read into a CFilterItem,
 * checked field by field, written back and copied, and filter lists, which put a count byte before
 * their records. Local helpers build the field bytes: 16.16 fixed values, IEEE floats and runs of
 * floats, all low byte first, and RGBA colours. Further tests show what fails, namely unknown
 * filter ids, counts that disagree with their lists, values too wide for their bits and short
 * bodies, and how setters copy colours and filters and keep the filter type in step with the held
 * filter.
 */
#include "LowCore/display/Filters.h"
#include "LowCore/movie/NumberItems.h"
#include "LowCore/tests/support/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace media_test;

namespace {

// Scales by 65536 and truncates to a 32-bit integer, low byte first: Fixed(2.5f) is 163840 =
// 0x00028000, giving {0x00, 0x80, 0x02, 0x00}, and Fixed(-4) gives {0x00, 0x00, 0xFC, 0xFF}.
Bytes Fixed(float v)
{
    const auto x = static_cast<std::int32_t>(v * 65536.0f);
    return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x >> 16),
            static_cast<std::uint8_t>(x >> 24)};
}

// Copies the float's bit pattern and emits it low byte first.
Bytes Float(float v)
{
    std::uint32_t x = 0;
    std::memcpy(&x, &v, 4);
    return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x >> 16),
            static_cast<std::uint8_t>(x >> 24)};
}

// Gives n consecutive floats first, first + 1, and so on: Floats(9, 1) holds 1 to 9, so item 8 of
// a 3 x 3 matrix reads 9.0f.
Bytes Floats(int n, float first)
{
    Bytes all;
    for (int i = 0; i < n; ++i) {
        const Bytes f = Float(first + static_cast<float>(i));
        all.insert(all.end(), f.begin(), f.end());
    }
    return all;
}

// Colours are in red, green, blue, alpha order, as the checks on m_Alpha, m_Red and m_Blue below
// read them.
const Bytes kRed = {0xFF, 0x00, 0x00, 0x80};
const Bytes kBlue = {0x00, 0x00, 0xFF, 0xFF};

// Casts the held filter without a check; each caller picks the class that matches its row's filter
// id.
template <class F>
F* FilterOf(CFilterItem& item)
{
    return static_cast<F*>(item.m_Filter.get());
}

struct Vector {
    const char* name;
    Bytes bytes;   // FilterID and body
    int classId;
    std::function<void(CFilterItem&)> check;
};

} // namespace

// One table of filter records, read field by field and written back.
TEST(Filters, RecordsReadAndWriteBack)
{
    const Vector vectors[] = {
        {"blur", {1, 0, 0, 5, 0, 0, 0, 5, 0, 0x08}, ID_CBlurFilter,
         [](CFilterItem& i) {
             auto* f = FilterOf<CBlurFilter>(i);
             EXPECT_EQ(f->m_BlurX.ToDouble(), 5.0);
             EXPECT_EQ(f->m_BlurY.ToDouble(), 5.0);
             EXPECT_EQ(f->m_Passes, 1);
         }},
        {"glow", Concat({{2}, kRed, Fixed(4), Fixed(2.5f), {0x00, 0x01, 0xA1}}), ID_CGlowFilter,
         [](CFilterItem& i) {
             auto* f = FilterOf<CGlowFilter>(i);
             EXPECT_EQ(f->m_GlowColor->m_Alpha, 0x80);
             EXPECT_EQ(f->m_BlurY.ToDouble(), 2.5);
             // Strength is 8.8 fixed, low byte first: {0x00, 0x01} is 1.0, and {0x80, 0x00} in the
             // drop shadow is 0.5.
             EXPECT_EQ(f->m_Strength.ToDouble(), 1.0);
             // The last byte packs the flags high and the passes low: 0xA1 gives inner glow 1,
             // knockout 0, composite source 1 and one pass.
             EXPECT_EQ(f->m_InnerGlow, 1);
             EXPECT_EQ(f->m_Knockout, 0);
             EXPECT_EQ(f->m_CompositeSource, 1);
             EXPECT_EQ(f->m_Passes, 1);
         }},
        {"drop shadow", Concat({{0}, kRed, Fixed(4), Fixed(4), Fixed(0.785398f), Fixed(-4), {0x80, 0x00, 0x63}}),
         ID_CDropShadowFilter,
         [](CFilterItem& i) {
             auto* f = FilterOf<CDropShadowFilter>(i);
             EXPECT_NEAR(f->m_Angle.ToDouble(), 0.785398, 1e-4);
             EXPECT_EQ(f->m_Distance.ToDouble(), -4.0);
             EXPECT_EQ(f->m_Strength.ToDouble(), 0.5);
             EXPECT_EQ(f->m_Knockout, 1);
             EXPECT_EQ(f->m_Passes, 3);
         }},
        // The highlight colour comes first in the body, the shadow colour second.
        {"bevel", Concat({{3}, kRed, kBlue, Fixed(1), Fixed(2), Fixed(3), Fixed(4), {0x00, 0x02, 0x92}}),
         ID_CBevelFilter,
         [](CFilterItem& i) {
             auto* f = FilterOf<CBevelFilter>(i);
             EXPECT_EQ(f->m_HighlightColor->m_Red, 0xFF);
             EXPECT_EQ(f->m_HighlightColor->m_Blue, 0);
             EXPECT_EQ(f->m_ShadowColor->m_Blue, 0xFF);
             EXPECT_EQ(f->m_ShadowColor->m_Red, 0);
             EXPECT_EQ(f->m_Strength.ToDouble(), 2.0);
             EXPECT_EQ(f->m_InnerShadow, 1);
             EXPECT_EQ(f->m_OnTop, 1);
             EXPECT_EQ(f->m_Passes, 2);
         }},
        {"gradient glow of 3 colours",
         Concat({{4, 3}, kRed, kBlue, kRed, {0, 128, 255}, Fixed(1), Fixed(2), Fixed(3), Fixed(4), {0x00, 0x01, 0x31}}),
         ID_CGradientGlowFilter,
         [](CFilterItem& i) {
             // Gradient bodies give a colour count, then that many colours and that many ratio
             // bytes, before the fixed fields.
             auto* f = FilterOf<CGradientFilter>(i);
             EXPECT_EQ(f->m_NumColors, 3);
             ASSERT_EQ(f->m_GradientColors->GetSize(), 3);
             ASSERT_EQ(f->m_GradientRatio->GetSize(), 3);
             EXPECT_EQ(static_cast<CColorItem*>(f->m_GradientColors->GetItem(1))->m_Blue, 0xFF);
             EXPECT_EQ(static_cast<CUInt8*>(f->m_GradientRatio->GetItem(2))->m_Value, 255);
             EXPECT_EQ(f->m_CompositeSource, 1);
             EXPECT_EQ(f->m_OnTop, 1);
             EXPECT_EQ(f->m_Passes, 1);
         }},
        {"gradient bevel of 1 colour", Concat({{7, 1}, kBlue, {9}, Fixed(1), Fixed(1), Fixed(0), Fixed(0), {0, 1, 1}}),
         ID_CGradientBevelFilter,
         [](CFilterItem& i) { EXPECT_EQ(FilterOf<CGradientFilter>(i)->m_GradientRatio->GetSize(), 1); }},
        {"convolution of 3 x 3", Concat({{5, 3, 3}, Float(9), Float(0.5f), Floats(9, 1), kBlue, {0x03}}),
         ID_CConvolutionFilter,
         [](CFilterItem& i) {
             auto* f = FilterOf<CConvolutionFilter>(i);
             // A width and height of 3 x 3 ask for nine floats after the divisor and bias; the
             // final byte 0x03 sets clamp and preserve alpha.
             EXPECT_EQ(f->m_Divisor, 9.0f);
             EXPECT_EQ(f->m_Bias, 0.5f);
             ASSERT_EQ(f->m_Matrix->GetSize(), 9);
             EXPECT_EQ(static_cast<CFloat*>(f->m_Matrix->GetItem(8))->m_Value, 9.0f);
             EXPECT_EQ(f->m_Clamp, 1);
             EXPECT_EQ(f->m_PreserveAlpha, 1);
         }},
        {"convolution of 0 x 3", Concat({{5, 0, 3}, Float(1), Float(0), kBlue, {0x00}}), ID_CConvolutionFilter,
         [](CFilterItem& i) { EXPECT_EQ(FilterOf<CConvolutionFilter>(i)->m_Matrix->GetSize(), 0); }},
        {"colour matrix", Concat({{6}, Floats(20, -2)}), ID_CColorMatrixFilter,
         [](CFilterItem& i) {
             auto* f = FilterOf<CColorMatrixFilter>(i);
             // The colour matrix body is a fixed 20 floats with no count; 19 fail to read further
             // down.
             ASSERT_EQ(f->m_Matrix->GetSize(), 20);
             EXPECT_EQ(static_cast<CFloat*>(f->m_Matrix->GetItem(0))->m_Value, -2.0f);
         }},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.name);
        Document doc;
        CFilterItem item(&doc.swf, kAnyStyle);
        long rest = 0;
        // On failure the last report is printed to show why.
        ASSERT_TRUE(ReadFrom(item, v.bytes, &rest)) << CCollectingSink::Describe(doc.sink.Reports().back());
        // The read must use up every byte of the record.
        EXPECT_EQ(rest, 0);
        ASSERT_NE(item.m_Filter, nullptr);
        EXPECT_EQ(item.m_Filter->GetClassID(), v.classId);
        EXPECT_EQ(item.m_FilterType, v.bytes[0]);
        v.check(item);
        bool ok = false;
        // Writing must succeed and give back exactly the input bytes.
        EXPECT_EQ(Written(item, &ok), v.bytes);
        EXPECT_TRUE(ok);
        // A copy writes the same record.
        auto copy = item.Copy<CFilterItem>(&doc.swf, kAnyStyle);
        EXPECT_EQ(Written(*copy), v.bytes);
        // Read, write and copy together may raise no report above level 0.
        EXPECT_EQ(doc.sink.MaxLevel(), 0);
    }
}

TEST(Filters, ListsCountTheirFilters)
{
    Document doc;
    CFilterListItem list(&doc.swf, 4);
    // An empty list writes only its count byte 0.
    EXPECT_EQ(Written(list), Bytes{0x00});
    // Two records back to back: a blur, and a colour matrix of 20 zeros.
    const Bytes two = Concat({{2}, {1, 0, 0, 5, 0, 0, 0, 5, 0, 0x08}, {6}, Floats(20, 0)});
    ASSERT_TRUE(ReadFrom(list, two));
    EXPECT_EQ(list.GetSize(), 2);
    EXPECT_FALSE(list.ItemReadFailed());
    EXPECT_EQ(Written(list), two);
}

// What cannot be read or written faithfully fails instead of misparsing or writing a
// corrupt record.
TEST(Filters, UnknownTypesAndDisagreeingCountsFail)
{
    Document doc;
    CFilterItem unknown(&doc.swf, kAnyStyle);
    // Filter id 8 is not one the item knows, so the read fails, leaves no filter, and reports
    // kBadValue at level 7 naming the field.
    EXPECT_FALSE(ReadFrom(unknown, {8, 0, 0, 0}));
    EXPECT_EQ(unknown.m_Filter, nullptr);
    ASSERT_EQ(doc.sink.Count(kBadValue), 1);
    EXPECT_EQ(doc.sink.Reports().back().level, 7);
    EXPECT_EQ(doc.sink.Reports().back().text, "Filter");

    // A list holding an unknown filter tells its owner.
    CFilterListItem list(&doc.swf, 4);
    // Id 9 inside a list fails the item read, which the list exposes through ItemReadFailed.
    ReadFrom(list, {1, 9, 0, 0});
    EXPECT_TRUE(list.ItemReadFailed());

    // A filter item that never got a type copies as one without filter.
    doc.sink.Clear();
    // Copying a typeless item raises kBadValue again and yields an item whose write fails.
    auto copy = unknown.Copy<CFilterItem>(&doc.swf, kAnyStyle);
    EXPECT_EQ(copy->m_Filter, nullptr);
    EXPECT_EQ(doc.sink.Count(kBadValue), 1);
    bool ok = true;
    Written(*copy, &ok);
    EXPECT_FALSE(ok);

    // Counts that disagree with their lists.
    CFilterItem gradient(&doc.swf, kAnyStyle);
    ASSERT_TRUE(ReadFrom(gradient, Concat({{4, 1}, kBlue, {9}, Fixed(1), Fixed(1), Fixed(0), Fixed(0), {0, 1, 1}})));
    // One colour was read but the count is raised to 2, so the write refuses to emit a count its
    // lists do not match.
    FilterOf<CGradientFilter>(gradient)->m_NumColors = 2;
    Written(gradient, &ok);
    EXPECT_FALSE(ok);
    CFilterItem convolution(&doc.swf, kAnyStyle);
    ASSERT_TRUE(ReadFrom(convolution, Concat({{5, 1, 1}, Float(1), Float(0), Float(1), kBlue, {0x00}})));
    // A width of 2 by a height of 1 asks for two values where the matrix holds one.
    FilterOf<CConvolutionFilter>(convolution)->m_MatrixX = 2;
    Written(convolution, &ok);
    EXPECT_FALSE(ok);
    CColorMatrixFilter matrix(&doc.swf, kAnyStyle);
    ASSERT_TRUE(ReadFrom(matrix, Floats(20, 0)));
    // Deleting one entry leaves 19 of the 20 floats the record needs.
    matrix.m_Matrix->m_Items->DeleteObject(0);
    Written(matrix, &ok);
    EXPECT_FALSE(ok);
    CBlurFilter blur(&doc.swf, kAnyStyle);
    // 32 passes do not fit the passes bits, so the write fails.
    blur.m_Passes = 32;
    Written(blur, &ok);
    EXPECT_FALSE(ok);

    // Short bodies fail.
    CFilterItem shortMatrix(&doc.swf, kAnyStyle);
    EXPECT_FALSE(ReadFrom(shortMatrix, Concat({{6}, Floats(19, 0)})));
}

TEST(Filters, BevelWritesTheHighlightColourBeforeTheShadowColour)
{
    Document doc;
    CBevelFilter bevel(&doc.swf, 4);
    CColorItem highlight(&doc.swf, 4);
    highlight.m_Red = highlight.m_Green = highlight.m_Blue = highlight.m_Alpha = 0xFF;
    CColorItem shadow(&doc.swf, 4);
    shadow.m_Red = shadow.m_Green = shadow.m_Blue = 0;
    shadow.m_Alpha = 0x80;
    // The setters copy the colours, as the next test shows, so the locals are not tied to the
    // bevel.
    bevel.SetHighlightColor(&highlight);
    bevel.SetShadowColor(&shadow);
    const Bytes body = Written(bevel);
    ASSERT_GE(body.size(), 8u);
    // The body opens with the highlight colour FF FF FF FF and then the shadow colour 00 00 00 80,
    // each in RGBA order.
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 8), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}));
}

TEST(Filters, SettersCopyAndTypesFollowTheFilter)
{
    Document doc;
    CBevelFilter bevel(&doc.swf, 1);
    // Built with style 1, the bevel reports style 4.
    EXPECT_EQ(bevel.GetItemStyle(), 4);
    CColorItem color(&doc.swf, 4);
    color.m_Red = 7;
    bevel.SetShadowColor(&color);
    bevel.SetHighlightColor(&color);
    // The setter took a copy, so changing the source afterwards leaves the bevel's colour at 7.
    color.m_Red = 8;
    EXPECT_EQ(bevel.m_ShadowColor->m_Red, 7);
    CFilterItem item(&doc.swf, kAnyStyle);
    // SetFilterObject stores a copy of the bevel and sets the filter type to Bevel to match.
    item.SetFilterObject(&bevel);
    EXPECT_EQ(item.m_FilterType, CFilterItem::Bevel);
    EXPECT_NE(item.m_Filter.get(), &bevel);
    // An id byte, two 4-byte colours, four 4-byte fixed values, a 2-byte strength and a flags byte
    // make 1 + 8 + 16 + 2 + 1 = 28 bytes.
    EXPECT_EQ(Written(item).size(), 1u + 4 + 4 + 16 + 2 + 1);
    // Changing the type replaces the held filter with one of the new class.
    item.SetFilterType(CFilterItem::Blur);
    EXPECT_EQ(item.m_Filter->GetClassID(), ID_CBlurFilter);
    // The unknown type 12 is ignored, and the type stays Blur.
    item.SetFilterType(12);
    EXPECT_EQ(item.m_FilterType, CFilterItem::Blur);
}
