// A tag the format does not have, added as the checklist of LowCore/README.md says:
// its field list, its tag row and its class's creator (registered here, where the
// model's table would hold it) are all it takes to be read, written, copied,
// described and asked for the character it uses.
#include "LowCore/core/Describe.h"
#include "LowCore/core/ObjectFactory.h"
#include "LowCore/core/RecordFields.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/movie/DumpItems.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/movie/StringItems.h"
#include "LowCore/movie/ValueItems.h"
#include "LowCore/tests/support/TagChecks.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using media_test::Bytes;
using media_test::Concat;
using media_test::Document;

namespace {

constexpr int kTooltipId = kFirstFreeClassId + 10;

// A tooltip for a character: its text, when it has one, a delay from version 9 on,
// and bytes the model keeps as they came.
class CDefineTooltipTag : public TFieldTag<CDefineTooltipTag> {
public:
    CDefineTooltipTag(CSWFObject* parent, unsigned char style)
        : TFieldTag(parent, style),
          m_Text(std::make_unique<C0TrmStringItem>(parent, style)),
          m_Area(std::make_unique<CRectItem>(parent, style)),
          m_Extra(std::make_unique<CDumpItem>(parent, kAnyStyle))
    {
    }
    int GetClassID() const override { return kTooltipId; }

    template <class V>
    static void Fields(V& v)
    {
        using R = CDefineTooltipTag;
        v.CharacterId("character id", &R::m_CharacterID);
        v.Flag("has text", &R::m_HasText);
        v.Bits("corner", &R::m_Corner, 2);
        v.Kept("reserved", &R::m_Reserved, 5, 0);
        if (Model::IsSet(v.Get(&R::m_HasText)))
            v.String("text", &R::m_Text, RecordFields::kRecordStyle);
        if (Model::SWFVersionOf(&v.Record()) >= 9)
            v.Field("delay", &R::m_Delay);
        v.Child("area", &R::m_Area, RecordFields::kRecordStyle);
        v.Rest("extra", &R::m_Extra, kAnyStyle);
    }

    std::uint16_t m_CharacterID = 0;
    std::uint8_t m_HasText = 0;
    std::uint8_t m_Corner = 0;
    std::uint8_t m_Reserved = 0;
    std::unique_ptr<C0TrmStringItem> m_Text;
    std::uint16_t m_Delay = 0;
    std::unique_ptr<CRectItem> m_Area;
    std::unique_ptr<CDumpItem> m_Extra;
};

// The row the model's tag table would hold.
constexpr TagInfo kTooltipRow = {static_cast<SwfTag::Code>(99), "DefineTooltip", kTooltipId,
                                 TagKind::Definition, CharacterRole::Uses, 9, false, TagFamily::Other};

void RegisterTooltip()
{
    static const bool registered = RegisterClass(kTooltipId, "CDefineTooltipTag", MakeClass<CDefineTooltipTag>);
    ASSERT_TRUE(registered);
}

// The same tag with a step of the checklist left out: its list reads the character
// id as a plain number, and the class of a second row was never registered.
class CForgetfulTag : public TFieldTag<CForgetfulTag> {
public:
    using TFieldTag::TFieldTag;
    int GetClassID() const override { return kTooltipId + 1; }

    template <class V>
    static void Fields(V& v)
    {
        v.Field("character id", &CForgetfulTag::m_CharacterID);
    }

    std::uint16_t m_CharacterID = 0;
};

constexpr TagInfo kForgetfulRow = {static_cast<SwfTag::Code>(98), "DefineForgetful", kTooltipId + 1,
                                   TagKind::Definition, CharacterRole::Defines, 9, false, TagFamily::Other};
constexpr TagInfo kUnregisteredRow = {static_cast<SwfTag::Code>(97), "DefineNothing", kTooltipId + 2,
                                      TagKind::Control, CharacterRole::None, 9, false, TagFamily::Other};

struct TooltipCase {
    const char* name;
    std::uint8_t version;
    Bytes bytes;
    int reservedReports;
    const char* described;
};

// An area from (0, 0) to (10, 20), in coordinates of six bits.
const Bytes kArea = {0x30, 0x05, 0x00, 0xA0};

} // namespace

// One table, read field by field, written back, copied and described.
TEST(MadeUpTag, ReadWriteCopyAndDescribeComeFromItsFieldList)
{
    RegisterTooltip();
    const TooltipCase cases[] = {
        {"with a text and, from version 9, a delay", 9,
         Concat({{0x07, 0x00}, {0xC0}, {'h', 'i', 0}, {0xF4, 0x01}, kArea, {0xAB, 0xCD}}), 0,
         "object = CDefineTooltipTag\n  code = 99\n  character id = 7\n  has text = 1\n  corner = 2\n"
         "  reserved = 0\n  text = \"hi\"\n  delay = 500\n  area = CRectItem\n    xmin = 0\n    xmax = 10\n"
         "    ymin = 0\n    ymax = 20\n  extra = 2 bytes: AB CD\n"},
        {"without a text nor, before version 9, a delay", 8, Concat({{0x07, 0x00}, {0x20}, kArea}), 0,
         "object = CDefineTooltipTag\n  code = 99\n  character id = 7\n  has text = 0\n  corner = 1\n"
         "  reserved = 0\n  area = CRectItem\n    xmin = 0\n    xmax = 10\n    ymin = 0\n    ymax = 20\n"
         "  extra = 0 bytes\n"},
        {"reserved bits are reported and kept", 9, Concat({{0x07, 0x00}, {0x03}, {0x00, 0x00}, kArea}), 1,
         "object = CDefineTooltipTag\n  code = 99\n  character id = 7\n  has text = 0\n  corner = 0\n"
         "  reserved = 3\n  delay = 0\n  area = CRectItem\n    xmin = 0\n    xmax = 10\n    ymin = 0\n"
         "    ymax = 20\n  extra = 0 bytes\n"},
    };
    for (const TooltipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc(c.version);
        const std::unique_ptr<CTag> tag = tag_checks::MakeTag(kTooltipRow, &doc.swf);
        ASSERT_NE(tag, nullptr);
        long rest = -1;
        ASSERT_TRUE(media_test::ReadFrom(*tag, c.bytes, &rest)) << doc.sink.Count(kReserved);
        EXPECT_EQ(rest, 0);
        EXPECT_EQ(doc.sink.Count(kReserved), c.reservedReports);
        EXPECT_EQ(tag->GetCharacterId(), 7u);
        EXPECT_EQ(DescribeObject(tag.get()), c.described);

        bool wrote = false;
        EXPECT_EQ(media_test::Written(*tag, &wrote), c.bytes);
        EXPECT_TRUE(wrote);

        const auto copy = tag->Copy<CDefineTooltipTag>(&doc.swf, kAnyStyle);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy->m_Area.get(), static_cast<CDefineTooltipTag*>(tag.get())->m_Area.get());
        EXPECT_EQ(copy->m_TagCode, kTooltipRow.code);
        EXPECT_EQ(media_test::Written(*copy), c.bytes);
        EXPECT_EQ(DescribeObject(copy.get()), c.described);

        // The character it uses is renumbered through the tag's own answer.
        *copy->CharacterIdField() = 9;
        EXPECT_EQ(copy->m_CharacterID, 9);
        EXPECT_EQ(media_test::Written(*copy)[0], 9);
    }
}

// The checks every code of the model's table passes hold for it too.
TEST(MadeUpTag, PassesTheChecksOfEveryTagOfTheTable)
{
    RegisterTooltip();
    tag_checks::ExpectTagOfRow(kTooltipRow);
}

// A body cut short, in a field, in the text or in the area, fails.
TEST(MadeUpTag, ShortBodiesFail)
{
    RegisterTooltip();
    for (const Bytes& cut : {Bytes{0x07}, Bytes{0x07, 0x00, 0x80, 'h', 'i'}, Bytes{0x07, 0x00, 0x00, 0x01, 0x00, 0x58}}) {
        Document doc(9);
        const std::unique_ptr<CTag> tag = tag_checks::MakeTag(kTooltipRow, &doc.swf);
        ASSERT_NE(tag, nullptr);
        EXPECT_FALSE(media_test::ReadFrom(*tag, cut)) << cut.size();
    }
}

TEST(MadeUpTag, TheChecksCatchAStepLeftOut)
{
    static const bool registered = RegisterClass(kTooltipId + 1, "CForgetfulTag", MakeClass<CForgetfulTag>);
    ASSERT_TRUE(registered);
    EXPECT_FATAL_FAILURE(tag_checks::ExpectTagOfRow(kForgetfulRow), "the class answers none");
    EXPECT_FATAL_FAILURE(tag_checks::ExpectTagOfRow(kUnregisteredRow), "is not registered");
}
