/*
 * Tests the object lists: count-prefixed lists write and read back their count header under two
 * styles, a terminated tag list adds its missing End, `CObjectList` rejects bad indexes and null
 * items, and a counted string list keeps what it read before its data ran out. Each case builds a
 * list in a `CSWF` document, writes or reads it through a `CSWFStream`, then checks the bytes or
 * the items.
 */
#include "movie/NumberItems.h"
#include "core/ObjectList.h"
#include "movie/SWF.h"
#include "core/SWFMessageSinks.h"
#include "core/SWFStream.h"
#include "movie/StringItems.h"

#include <gtest/gtest.h>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Copies every byte written to the stream, so a test can compare whole outputs.
Bytes Content(const CSWFStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetSize()); }

// Byte-counted lists of bytes, so that only the count field differs between cases.
class ByteList : public CSWFItemsByteWordCount {
public:
    ByteList(CSWFObject* parent, unsigned char style) : CSWFItemsByteWordCount(parent, style)
    {
        // Makes `Add(0)` create `CUInt8` items, so each item writes exactly one byte after the
        // count.
        m_DefaultClassID = ID_CUInt8;
    }
};

} // namespace

TEST(ObjectList, ByteWordCountsBothWays)
{
    struct Case { unsigned char style; unsigned long count; Bytes header; };
    // Under style 2, 0xFF is an escape followed by a 16-bit little-endian count: 300 is 0xFF 0x2C
    // 0x01, and 255 itself needs the escape (0xFF 0xFF 0x00), while 254 fits in one byte.
    const Case cases[] = {
        {2, 300, {0xFF, 0x2C, 0x01}},
        {2, 255, {0xFF, 0xFF, 0x00}},
        {2, 254, {0xFE}},
        {1, 255, {0xFF}},
        {1, 0, {0x00}},
    };
    CSWF doc(nullptr, kAnyStyle);
    for (const auto& c : cases) {
        ByteList list(&doc, c.style);
        for (unsigned long i = 0; i < c.count; ++i)
            static_cast<CUInt8*>(list.Add(0))->m_Value = static_cast<std::uint8_t>(i);
        CSWFStream out;
        ASSERT_TRUE(list.WriteSWF(&out)) << c.count;
        const Bytes written = Content(out);
        ASSERT_EQ(written.size(), c.header.size() + c.count);
        EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<long>(c.header.size())), c.header)
            << "style " << int(c.style) << " count " << c.count;

        ByteList back(&doc, c.style);
        // Rewinds so the list just written is read back from its first byte.
        out.SetPosition(0);
        ASSERT_TRUE(back.ReadSWF(&out));
        EXPECT_EQ(static_cast<unsigned long>(back.GetSize()), c.count);
        // The read must consume the count header and every item byte, leaving nothing behind.
        EXPECT_EQ(out.GetDataRest(), 0);
    }
    // Under style 1 the count has no escape: more than 255 items cannot be written.
    ByteList tooMany(&doc, 1);
    for (int i = 0; i < 300; ++i)
        tooMany.Add(0);
    CSWFStream out;
    EXPECT_FALSE(tooMany.WriteSWF(&out));
}

TEST(ObjectList, TerminatedListSuppliesAMissingTerminator)
{
    CSWF doc(nullptr, kAnyStyle);
    CTagsItem tags(&doc, 255);
    // Frame count, a ShowFrame and then the data ends without an End tag.
    const Bytes data = {0x01, 0x00, 0x40, 0x00};
    CSWFStream s;
    s.WriteBuf(data.data(), 4);
    s.SetPosition(0);
    ASSERT_TRUE(tags.ReadSWF(&s));
    // The supplied End is kept as the last item and is not counted in the size.
    EXPECT_EQ(tags.GetSize(), 1);
    ASSERT_NE(tags.GetLastItem(), nullptr);
    EXPECT_EQ(tags.GetLastItem()->GetClassID(), ID_CEndTag);

    // Writing an empty list writes its terminator only.
    CTagsItem empty(&doc, 255);
    CSWFStream out;
    ASSERT_TRUE(empty.WriteSWF(&out));
    // A frame count of 0, followed by an End tag header of 0.
    EXPECT_EQ(Content(out), (Bytes{0x00, 0x00, 0x00, 0x00}));
}

TEST(ObjectList, ObjectListBoundsAndOwnership)
{
    CObjectList list(true);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.GetItem(0), nullptr);
    auto a = std::make_unique<CUInt8>(nullptr, kAnyStyle);
    // A negative position is refused, and so is a null object.
    EXPECT_FALSE(list.InsertObject(-1, a.get()));
    EXPECT_FALSE(list.InsertObject(0, nullptr));
    // `AddObject` returns the new item's index; `release()` leaves the pointer to the list.
    EXPECT_EQ(list.AddObject(a.release()), 0);
    EXPECT_TRUE(list.InsertObject(0, new CUInt8(nullptr, kAnyStyle)));
    EXPECT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.IndexOf(list.GetItem(1)), 1);
    EXPECT_FALSE(list.DeleteObject(-1));
    EXPECT_TRUE(list.DeleteObject(0));
    EXPECT_EQ(list.GetSize(), 1);
    auto released = list.Release(0);
    EXPECT_TRUE(released);
    EXPECT_EQ(list.GetSize(), 0);
}

TEST(ObjectList, CountedListStopsWhenTheDataRunsOut)
{
    CSWF doc(nullptr, kAnyStyle);
    C0TrmStringsItem strings(&doc, 255);
    // Three strings announced, one and a half present.
    const Bytes data = {0x03, 0x00, 'a', 0x00, 'b'};
    CSWFStream s;
    s.WriteBuf(data.data(), static_cast<unsigned long>(data.size()));
    s.SetPosition(0);
    // The read fails, yet the string that was complete stays in the list.
    EXPECT_FALSE(strings.ReadSWF(&s));
    ASSERT_GE(strings.GetSize(), 1);
    EXPECT_EQ(static_cast<C0TrmStringItem*>(strings.GetItem(0))->GetStr(), "a");
}
