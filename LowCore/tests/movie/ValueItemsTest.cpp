/*
 * Checks that value items (rectangles, colours, matrices, colour transforms, strings, numbers and
 * raw or zlib dumps) turn their fields into the expected bytes and back. A single table of cases
 * drives both directions: each case names a class ID and a style, gives a lambda that fills a
 * fresh item built through NewInstance, and lists the bytes that item must produce. The read test
 * has no field-by-field comparison, so it judges a read item against a filled one by writing both
 * again and by comparing their DescribeObject text. The remaining tests cover failure reports
 * collected through a CCollectingSink attached to the document, colour-transform identity, colour
 * alpha following the item style, and dumps cut short or kept compressed.
 */
#include "LowCore/core/Describe.h"
#include "LowCore/core/ObjectFactory.h"
#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/movie/DumpItems.h"
#include "LowCore/movie/NumberItems.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/movie/StringItems.h"
#include "LowCore/movie/ValueItems.h"

#include <gtest/gtest.h>

#include <functional>
#include <zlib.h>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Copies the whole buffer from its start, whatever the stream's current position, so a stream that
// was read from still yields every byte written to it.
Bytes Content(const CSWFStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetSize()); }

// One value item: how to fill it, the style it is read and written in, and its bytes.
// The write test fills a fresh item and compares the bytes; the read test reads the
// bytes into a fresh item and compares the item's fields with the filled one.
struct ItemCase {
    // Used as the gtest failure message, and matched by Prepare for one case, so renaming a case
    // can change what the read test does.
    const char* name;
    int classId;
    // Passed to NewInstance as the item style; colours use 2 for RGB and 3 for RGBA, and every
    // other case uses 255.
    unsigned char style;
    std::function<void(CSWFItem&)> fill;
    Bytes bytes;
};

const std::vector<ItemCase>& ItemCases()
{
    // Built once on first call and shared by both table-driven tests, so the fill lambdas must not
    // keep state between runs.
    static const std::vector<ItemCase> cases = {
        {"empty rectangle", ID_CRectItem, 255, [](CSWFItem&) {}, {0x00}},
        {"stage rectangle", ID_CRectItem, 255,
         [](CSWFItem& i) { auto& r = static_cast<CRectItem&>(i); r.m_Xmax = 11000; r.m_Ymax = 8000; },
         {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00}},
        {"rectangle with xmin -1", ID_CRectItem, 255,
         [](CSWFItem& i) { static_cast<CRectItem&>(i).m_Xmin = -1; }, {0x16, 0x00}},
        {"RGB colour", ID_CColorItem, 2,
         [](CSWFItem& i) { static_cast<CColorItem&>(i).SetColor(0x336699); }, {0x99, 0x66, 0x33}},
        {"RGBA colour", ID_CColorItem, 3,
         [](CSWFItem& i) { auto& c = static_cast<CColorItem&>(i); c.SetColor(0x336699); c.m_Alpha = 0x80; },
         {0x99, 0x66, 0x33, 0x80}},
        {"identity matrix", ID_CMatrixItem, 255, [](CSWFItem&) {}, {0x00}},
        {"mirrored matrix", ID_CMatrixItem, 255,
         [](CSWFItem& i) { auto& m = static_cast<CMatrixItem&>(i); m.m_ScaleX = m.m_ScaleY = Fixed16::Whole(-1); },
         {0xCB, 0x00, 0x00, 0xC0, 0x00, 0x00}},
        {"rotated, translated matrix", ID_CMatrixItem, 255,
         [](CSWFItem& i) {
             auto& m = static_cast<CMatrixItem&>(i);
             m.m_RotateSkew0 = Fixed16::FromDouble(0.5); m.m_RotateSkew1 = Fixed16::FromDouble(-0.5); m.m_TranslateX = -40; m.m_TranslateY = 63;
         },
         {0x62, 0x80, 0x00, 0xC0, 0x00, 0x1E, 0xC3, 0xF0}},
        {"empty colour transform", ID_CCXFormItem, 255, [](CSWFItem&) {}, {0x00}},
        {"red add term", ID_CCXFormItem, 255,
         [](CSWFItem& i) { static_cast<CCXFormItem&>(i).m_RedAddTerm = 255; }, {0xA5, 0xFE, 0x00, 0x00, 0x00}},
        {"multipliers with alpha", ID_CCXFormItem, 255,
         [](CSWFItem& i) {
             auto& c = static_cast<CCXFormItem&>(i);
             c.m_HasAlpha = true; c.m_RedMultTerm = 256; c.m_GreenMultTerm = 128; c.m_BlueMultTerm = 0; c.m_AlphaMultTerm = 255;
         },
         {0x69, 0x00, 0x20, 0x00, 0x03, 0xFC}},
        {"zero-terminated string", ID_C0TrmStringItem, 255,
         [](CSWFItem& i) { static_cast<CStringMainItem&>(i).SetStr("AB"); }, {0x41, 0x42, 0x00}},
        {"Pascal string", ID_CPascalStringItem, 255,
         [](CSWFItem& i) { static_cast<CStringMainItem&>(i).SetStr("xyz"); }, {0x03, 'x', 'y', 'z'}},
        {"float16", ID_CFloat16, 255, [](CSWFItem& i) { static_cast<CFloat16&>(i).m_Value = -2.0f; }, {0x00, 0xC0}},
        {"byte", ID_CUInt8, 255, [](CSWFItem& i) { static_cast<CUInt8&>(i).m_Value = 200; }, {0xC8}},
        {"float", ID_CFloat, 255, [](CSWFItem& i) { static_cast<CFloat&>(i).m_Value = 2.5f; }, {0x00, 0x00, 0x20, 0x40}},
        {"double, high word first", ID_CDouble, 255, [](CSWFItem& i) { static_cast<CDouble&>(i).m_Value = -1.5; },
         {0x00, 0x00, 0xF8, 0xBF, 0x00, 0x00, 0x00, 0x00}},
    };
    // Returned by reference to the function-local static, which lives until program exit.
    return cases;
}

// Items whose alpha flag is set by their owner are filled the same way before reading.
void Prepare(const ItemCase& c, CSWFItem& item)
{
    // Matches on the case name as well as the class, so only that transform gets the flag; the
    // other transform cases read with the flag clear.
    if (c.classId == ID_CCXFormItem && std::string(c.name) == "multipliers with alpha")
        static_cast<CCXFormItem&>(item).m_HasAlpha = true;
}

} // namespace

TEST(ValueItems, WriteGivesTheBytes)
{
    // A document with no parent that every item in the loop is created under.
    CSWF doc(nullptr, kAnyStyle);
    for (const auto& c : ItemCases()) {
        // A class ID the factory does not know yields an empty pointer, which the ASSERT stops on
        // before it is dereferenced.
        auto item = NewInstance(c.classId, &doc, c.style);
        ASSERT_TRUE(item) << c.name;
        // The fill lambdas static_cast to the concrete class without checking, so each case's
        // classId must match the type its lambda casts to.
        c.fill(static_cast<CSWFItem&>(*item));
        CSWFStream s;
        EXPECT_TRUE(item->WriteSWF(&s)) << c.name;
        EXPECT_EQ(Content(s), c.bytes) << c.name;
    }
}

TEST(ValueItems, ReadGivesTheFields)
{
    CSWF doc(nullptr, kAnyStyle);
    for (const auto& c : ItemCases()) {
        auto expected = NewInstance(c.classId, &doc, c.style);
        // No ASSERT guards this instance, unlike the write test; it relies on the write test
        // having already proved every class ID can be made.
        c.fill(static_cast<CSWFItem&>(*expected));
        auto item = NewInstance(c.classId, &doc, c.style);
        // Done before the read because the flag decides how the bytes are parsed, and the bytes
        // alone do not set it.
        Prepare(c, static_cast<CSWFItem&>(*item));
        CSWFStream s;
        s.WriteBuf(c.bytes.data(), static_cast<unsigned long>(c.bytes.size()));
        // WriteBuf leaves the position at the end, so it is rewound before ReadSWF or the read
        // would see no data.
        s.SetPosition(0);
        EXPECT_TRUE(item->ReadSWF(&s)) << c.name;
        // Zero bytes left means the read used exactly the case's bytes, neither stopping short nor
        // running past them.
        EXPECT_EQ(s.GetDataRest(), 0) << c.name;
        // Same fields: written again they give the same bytes as the filled item.
        CSWFStream a, b;
        expected->WriteSWF(&a);
        item->WriteSWF(&b);
        EXPECT_EQ(Content(a), Content(b)) << c.name;
        // A second check besides the bytes, for fields that the written form does not show.
        EXPECT_EQ(DescribeObject(item.get()), DescribeObject(expected.get())) << c.name;
    }
}

TEST(ValueItems, ValuesTooWideForTheirFieldsFailTheWrite)
{
    CCollectingSink sink;
    CSWF doc(nullptr, kAnyStyle);
    // Sends the document's reports to the sink, so the final count covers all four failed writes.
    doc.m_Sink = &sink;
    CRectItem rect(&doc, kAnyStyle);
    rect.m_Xmax = 1 << 30;   // needs 32 bits, the 5-bit width holds 31
    CSWFStream s;
    EXPECT_FALSE(rect.WriteSWF(&s));
    CMatrixItem matrix(&doc, kAnyStyle);
    // A whole scale of 20000 is given no width comment; the test only expects the matrix writer to
    // refuse it.
    matrix.m_ScaleX = Fixed16::Whole(20000);
    EXPECT_FALSE(matrix.WriteSWF(&s));
    CCXFormItem cx(&doc, kAnyStyle);
    cx.m_RedAddTerm = 20000;   // needs 16 bits, the 4-bit width holds 15
    EXPECT_FALSE(cx.WriteSWF(&s));
    CPascalStringItem text(&doc, kAnyStyle);
    text.SetStr(std::string(300, 'x'));
    EXPECT_FALSE(text.WriteSWF(&s));
    // Exactly four: each refused write reports once, and no other item in this test reports this
    // code.
    EXPECT_EQ(sink.Count(kItemWriteFailed), 4);
}

TEST(ValueItems, ColourTransformsThatChangeNothingAreIdentities)
{
    CSWF doc(nullptr, kAnyStyle);
    const struct {
        const char* name;
        std::function<void(CCXFormItem&)> fill;
        bool identity;
    } cases[] = {
        {"no terms", [](CCXFormItem&) {}, true},
        {"multipliers of 1.0", [](CCXFormItem& c) { c.m_RedMultTerm = c.m_GreenMultTerm = c.m_BlueMultTerm = 256; }, true},
        {"alpha multiplier of 1.0",
         [](CCXFormItem& c) { c.m_HasAlpha = true; c.m_RedMultTerm = c.m_GreenMultTerm = c.m_BlueMultTerm = c.m_AlphaMultTerm = 256; },
         true},
        {"alpha terms without alpha", [](CCXFormItem& c) { c.m_AlphaAddTerm = 9; c.m_AlphaMultTerm = 0; }, true},
        {"half red", [](CCXFormItem& c) { c.m_RedMultTerm = 128; }, false},
        {"blue added", [](CCXFormItem& c) { c.m_BlueAddTerm = 1; }, false},
        {"transparent", [](CCXFormItem& c) { c.m_HasAlpha = true; c.m_AlphaMultTerm = 0; }, false},
    };
    for (const auto& c : cases) {
        CCXFormItem cx(&doc, kAnyStyle);
        c.fill(cx);
        EXPECT_EQ(cx.IsIdentity(), c.identity) << c.name;
    }
}

TEST(ValueItems, ColourAlphaFollowsTheStyle)
{
    // A null parent is enough here, since only style handling and colour packing are exercised.
    CColorItem c(nullptr, 2);
    EXPECT_FALSE(c.m_HasAlpha);
    c.SetItemStyle(3);
    EXPECT_TRUE(c.m_HasAlpha);
    // kAnyStyle does not clear the alpha flag set by style 3; the flag keeps its last value.
    c.SetItemStyle(kAnyStyle);
    EXPECT_TRUE(c.m_HasAlpha);
    // The low byte of the packed value goes to red and the high byte to blue; GetColor packs them
    // back the same way, giving 0x336699 again.
    c.SetColor(0x00336699);
    EXPECT_EQ(c.m_Red, 0x99);
    EXPECT_EQ(c.m_Blue, 0x33);
    EXPECT_EQ(c.GetColor(), 0x336699);
}

TEST(ValueItems, StringsKeepWhatTheyReadAndStopAtZero)
{
    CSWFStream s;
    const Bytes data = {0x41, 0x42, 0x00, 0x43};
    s.WriteBuf(data.data(), 4);
    s.SetPosition(0);
    C0TrmStringItem str(nullptr, kAnyStyle);
    ASSERT_TRUE(str.ReadSWF(&s));
    EXPECT_EQ(str.GetStr(), "AB");
    // Position 3 shows that the read consumed the zero byte as well as "AB" but stopped before the
    // trailing 0x43.
    EXPECT_EQ(s.GetPosition(), 3u);
    // Without the zero the read fails but keeps the bytes.
    CSWFStream t;
    // Only "AB" with no zero after it, so the reader runs out of data before the terminator.
    t.WriteBuf(data.data(), 2);
    t.SetPosition(0);
    EXPECT_FALSE(str.ReadSWF(&t));
    EXPECT_EQ(str.GetStr(), "AB");
}

TEST(ValueItems, DumpsAreCutToWhatRemains)
{
    CCollectingSink sink;
    CSWF doc(nullptr, kAnyStyle);
    doc.m_Sink = &sink;
    CDumpItem dump(&doc, kAnyStyle);
    // Asks for 10 bytes while the stream below holds only 4.
    dump.SetReadingSize(10);
    CSWFStream s;
    s.WriteBuf("wxyz", 4);
    s.SetPosition(0);
    // The short read still succeeds: the dump keeps what was there and reports the cut instead of
    // failing.
    EXPECT_TRUE(dump.ReadSWF(&s));
    EXPECT_EQ(dump.GetData()->GetSize(), 4u);
    ASSERT_EQ(sink.Count(kDumpCut), 1);
    // The report carries the new size, 4, and its text is compared exactly as the item writes it.
    EXPECT_EQ(sink.Reports().back().value, 4);
    EXPECT_EQ(sink.Reports().back().text, "New size folow");
}

TEST(ValueItems, CompressedDumpInflatesOnDemandAndWritesItsOriginalBytes)
{
    // A zlib body of "hello hello hello", compressed at level 1 so that it differs from
    // what level 9 would make of it.
    const std::string plain = "hello hello hello";
    // compressBound gives an upper bound for the output size; compress2 updates size to the real
    // length, and the buffer is cut to that length below.
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    Bytes packed(size);
    ASSERT_EQ(compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(plain.data()),
                        static_cast<uLong>(plain.size()), 1), Z_OK);
    packed.resize(size);

    CSWF doc(nullptr, kAnyStyle);
    CZDumpItem z(&doc, kAnyStyle);
    // The inflated size is set before the read; the last part of the test shows that without it
    // the data is left compressed.
    z.m_UncompressedSize = static_cast<std::int32_t>(plain.size());
    z.SetReadingSize(static_cast<unsigned long>(packed.size()));
    CSWFStream in;
    in.WriteBuf(packed.data(), static_cast<unsigned long>(packed.size()));
    in.SetPosition(0);
    ASSERT_TRUE(z.ReadSWF(&in));
    CSWFStream* data = z.GetData();
    // GetData gives the inflated bytes, so the 17 plain characters come back, not the compressed
    // ones.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->GetData()), data->GetSize()), plain);

    CSWFStream out;
    ASSERT_TRUE(z.WriteSWF(&out));
    // Had the item compressed the data again at its own level, these bytes could differ from the
    // level-1 input, so equality shows it kept the bytes it read.
    EXPECT_EQ(Content(out), packed);   // unchanged, so written as it came

    // Changed bytes are compressed anew.
    z.SetBytes("other", 5);
    CSWFStream out2;
    ASSERT_TRUE(z.WriteSWF(&out2));
    std::vector<Bytef> back(5);
    uLongf backSize = 5;
    // The 5-byte output buffer fits "other" exactly; uncompress fails if the written body inflates
    // to anything longer.
    ASSERT_EQ(uncompress(back.data(), &backSize, out2.GetData(), out2.GetSize()), Z_OK);
    EXPECT_EQ(std::string(back.begin(), back.end()), "other");

    // Unknown inflated size: the data stays compressed, with a report.
    CCollectingSink sink;
    // Attached only now, so the count below sees only the report from the unknown-size read.
    doc.m_Sink = &sink;
    CZDumpItem unknown(&doc, kAnyStyle);
    unknown.SetReadingSize(static_cast<unsigned long>(packed.size()));
    // The same input stream is reused, rewound to its start.
    in.SetPosition(0);
    ASSERT_TRUE(unknown.ReadSWF(&in));
    // The item holds the same number of bytes as the compressed input, since nothing was inflated.
    EXPECT_EQ(unknown.GetData()->GetSize(), packed.size());
    EXPECT_EQ(sink.Count(kUnknownSize), 1);
}
