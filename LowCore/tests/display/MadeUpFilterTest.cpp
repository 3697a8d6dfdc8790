// A filter the format does not have, said once: its field list and its row in the
// class registry are all it takes to be made from its id, read, written, copied and
// described. It holds every form of field a record can list.
#include "LowCore/core/Describe.h"
#include "LowCore/core/ObjectFactory.h"
#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/display/Filters.h"
#include "LowCore/movie/NumberItems.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/tests/support/MediaTestSupport.h"
#include "testing/helpers/ItemBytes.h"

#include <gtest/gtest.h>

#include <functional>

using media_test::Bytes;
using media_test::Concat;
using testing_support::ItemBytes;
using testing_support::MakeDocument;
using testing_support::ReadItemFrom;

namespace {

// The first id left free for classes registered at run time; the registry refuses the ids of
// built-in classes.
constexpr int kRippleId = kFirstFreeClassId;

// The Fields template is visited in order for every operation, so a field may depend on values
// visited before it.
class CRippleFilter : public TFieldRecord<CRippleFilter, CFilter> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return kRippleId; }

    template <class V>
    static void Fields(V& v)
    {
        using R = CRippleFilter;
        // A child item with its own style 4, already present before any read, as the cut-off read
        // below shows.
        v.Child("color", &R::m_Color, 4);
        // 16.16 fixed, low byte first: {0x00, 0x80, 0x01, 0x00} reads as 1.5.
        v.Field("amplitude", &R::m_Amplitude);
        v.Field("waves", &R::m_Waves);
        // The ratio list takes its length from m_Waves as just read, so waves must be visited
        // first: waves 2 reads two CUInt8 ratios.
        v.List("ratios", &R::m_Ratios, ID_CUInt8, 4, v.Get(&R::m_Waves));
        // The flag, the 4-bit octaves and the 3 reserved bits share one byte, top bit first: 0xA8
        // gives has phase 1, octaves 5 and reserved 0, and 0x2B gives 0, 5 and 3.
        v.Flag("has phase", &R::m_HasPhase);
        v.Bits("octaves", &R::m_Octaves, 4);
        v.Reserved("reserved", &R::m_Reserved, 3);
        // The phase, 8.8 fixed, is present only when the flag is set: {0x80, 0x01} is 1.5.
        if (Model::IsSet(v.Get(&R::m_HasPhase)))
            v.Field("phase", &R::m_Phase);
        // The speed, a half-precision float, appears only in movies of version 9 and up: {0x00,
        // 0x3C} is 0x3C00, which is 1.0.
        if (Model::SWFVersionOf(&v.Record()) >= 9)
            v.Float16("speed", &R::m_Speed);
    }

    std::unique_ptr<CColorItem> m_Color;
    Fixed16 m_Amplitude;
    std::uint8_t m_Waves = 0;
    std::unique_ptr<CSWFItemsDefineCountable> m_Ratios;
    std::uint8_t m_HasPhase = 0;
    std::uint8_t m_Octaves = 0;
    std::uint8_t m_Reserved = 0;
    Fixed8 m_Phase;
    float m_Speed = 0;
};

void RegisterRipple()
{
    // The static registers on the first call only, so every test can call this, and later calls
    // just check the stored result.
    static const bool registered = RegisterClass(kRippleId, "CRippleFilter", MakeClass<CRippleFilter>);
    ASSERT_TRUE(registered);
}

std::unique_ptr<CRippleFilter> NewRipple(CSWFObject* doc)
{
    RegisterRipple();
    // NewInstance builds from the registered maker, and the cast holds because kRippleId cannot be
    // registered again for another class.
    return std::unique_ptr<CRippleFilter>(static_cast<CRippleFilter*>(NewInstance(kRippleId, doc, 0).release()));
}

const Bytes kRed = {0xFF, 0x00, 0x00, 0x80};

struct RippleCase {
    const char* name;
    std::uint8_t version;
    Bytes bytes;
    // How many kReserved reports the read must raise.
    int reservedReports;
    std::function<void(const CRippleFilter&)> check;
};

} // namespace

// One table, read field by field, written back, copied and described.
TEST(MadeUpFilter, ReadWriteCopyAndDescribeComeFromItsFieldList)
{
    const RippleCase cases[] = {
        {"with a phase, from version 9 with a speed", 9,
         Concat({kRed, {0x00, 0x80, 0x01, 0x00}, {2, 10, 200}, {0xA8}, {0x80, 0x01}, {0x00, 0x3C}}), 0,
         [](const CRippleFilter& f) {
             EXPECT_EQ(f.m_Color->m_Alpha, 0x80);
             EXPECT_EQ(f.m_Amplitude.ToDouble(), 1.5);
             EXPECT_EQ(f.m_Waves, 2);
             ASSERT_EQ(f.m_Ratios->GetSize(), 2);
             EXPECT_EQ(static_cast<CUInt8*>(f.m_Ratios->GetItem(1))->m_Value, 200);
             EXPECT_EQ(f.m_HasPhase, 1);
             EXPECT_EQ(f.m_Octaves, 5);
             EXPECT_EQ(f.m_Phase.ToDouble(), 1.5);
             EXPECT_EQ(f.m_Speed, 1.0f);
         }},
        {"without a phase nor, before version 9, a speed", 8, Concat({kRed, {0, 0, 0, 0}, {0}, {0x28}}), 0,
         [](const CRippleFilter& f) {
             EXPECT_EQ(f.m_Ratios->GetSize(), 0);
             EXPECT_EQ(f.m_HasPhase, 0);
             EXPECT_EQ(f.m_Octaves, 5);
             EXPECT_EQ(f.m_Speed, 0.0f);
         }},
        {"reserved bits are reported and kept", 9, Concat({kRed, {0, 0, 0, 0}, {0}, {0x2B}, {0x00, 0x3C}}), 1,
         [](const CRippleFilter& f) { EXPECT_EQ(f.m_Reserved, 3); }},
    };
    for (const RippleCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCollectingSink sink;
        const auto doc = MakeDocument(c.version, &sink);
        const auto ripple = NewRipple(doc.get());
        ASSERT_TRUE(ripple);
        const auto read = ReadItemFrom(*ripple, c.bytes);
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.left, 0);
        // Non-zero reserved bits are reported yet kept, so the write-back still matches the input.
        EXPECT_EQ(sink.Count(kReserved), c.reservedReports);
        c.check(*ripple);

        bool wrote = false;
        EXPECT_EQ(ItemBytes(*ripple, &wrote), c.bytes);
        EXPECT_TRUE(wrote);

        // The copy gets its own colour item, and it writes and describes the same as the original.
        const auto copy = ripple->Copy<CRippleFilter>(doc.get(), 4);
        ASSERT_TRUE(copy);
        ASSERT_NE(copy->m_Color, nullptr);
        EXPECT_NE(copy->m_Color.get(), ripple->m_Color.get());
        EXPECT_EQ(ItemBytes(*copy), c.bytes);
        EXPECT_EQ(DescribeObject(copy.get()), DescribeObject(ripple.get()));
    }
}

TEST(MadeUpFilter, DescribeNamesEveryFieldUnderTheRegisteredName)
{
    const auto doc = MakeDocument(9);
    const auto ripple = NewRipple(doc.get());
    ASSERT_TRUE(ripple);
    ASSERT_TRUE(ReadItemFrom(*ripple, Concat({kRed, {0x00, 0x80, 0x01, 0x00}, {1, 7}, {0xA9}, {0x80, 0x01},
                                              {0x00, 0x3C}}))
                    .ok);
    EXPECT_STREQ(ripple->GetClassName(), "CRippleFilter");
    EXPECT_EQ(DescribeObject(ripple.get()), "object = CRippleFilter\n"
                                            "  color = CColorItem\n"
                                            "    red = 255\n"
                                            "    green = 0\n"
                                            "    blue = 0\n"
                                            "    alpha = 128\n"
                                            "  amplitude = 1.5\n"
                                            "  waves = 1\n"
                                            "  ratios = CSWFItemsDefineCountable\n"
                                            "    [0] = CUInt8\n"
                                            "      value = 7\n"
                                            "  has phase = 1\n"
                                            "  octaves = 5\n"
                                            "  reserved = 1\n"
                                            "  phase = 1.5\n"
                                            "  speed = 1\n");
}

TEST(MadeUpFilter, TheRegistryKeepsTheModelsIdsAndTakesEachFreeIdOnce)
{
    RegisterRipple();
    EXPECT_EQ(GetClassAvailability(kRippleId), ClassAvailability::Available);
    EXPECT_STREQ(ClassName(kRippleId), "CRippleFilter");
    // Neither the taken free id nor a built-in id can be registered again, and the built-in class
    // still builds from its id.
    EXPECT_FALSE(RegisterClass(kRippleId, "CAnotherRipple", MakeClass<CRippleFilter>));
    EXPECT_FALSE(RegisterClass(ID_CBlurFilter, "CRippleFilter", MakeClass<CRippleFilter>));
    EXPECT_EQ(NewInstance(ID_CBlurFilter, nullptr, 4)->GetClassID(), ID_CBlurFilter);
    // The next id, never registered, has no name of its own and builds nothing.
    EXPECT_STREQ(ClassName(kRippleId + 1), "Unknown Object");
    EXPECT_FALSE(NewInstance(kRippleId + 1, nullptr, 4));
}

// A body cut short, a value too wide for its bits and a list that disagrees with its
// count fail; the last two say why.
TEST(MadeUpFilter, ShortBodiesAndInconsistentFieldsFail)
{
    CCollectingSink sink;
    const auto doc = MakeDocument(9, &sink);
    const auto ripple = NewRipple(doc.get());
    ASSERT_TRUE(ripple);
    // Waves 3 asks for three ratio bytes, but only 1 and 2 follow.
    EXPECT_FALSE(ReadItemFrom(*ripple, Concat({kRed, {0, 0, 0, 0}, {3, 1, 2}})).ok);

    // A read that stops early still leaves every member in place.
    const auto cut = NewRipple(doc.get());
    // The body stops inside the colour, yet the members are still allocated and the list still
    // makes CUInt8 items.
    EXPECT_FALSE(ReadItemFrom(*cut, {0xFF, 0x00}).ok);
    EXPECT_NE(cut->m_Color, nullptr);
    ASSERT_NE(cut->m_Ratios, nullptr);
    EXPECT_EQ(cut->m_Ratios->m_DefaultClassID, ID_CUInt8);

    ASSERT_TRUE(ReadItemFrom(*ripple, Concat({kRed, {0, 0, 0, 0}, {1, 9}, {0x28}, {0x00, 0x3C}})).ok);
    // 16 needs five bits but octaves has four, so the write fails with a kItemWriteFailed report.
    ripple->m_Octaves = 16;
    bool wrote = true;
    ItemBytes(*ripple, &wrote);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(sink.Count(kItemWriteFailed), 1);

    ripple->m_Octaves = 15;
    // Two waves with only one ratio read: the count and the list disagree, which raises a second
    // kItemWriteFailed.
    ripple->m_Waves = 2;
    ItemBytes(*ripple, &wrote);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(sink.Count(kItemWriteFailed), 2);
}
