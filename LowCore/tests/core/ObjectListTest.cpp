/*
 * Tests list containers. It covers the byte-or-word count header of CSWFItemsByteWordCount under
 * two styles and a tag list whose reader adds a missing End tag. It also checks the index bounds
 * of CObjectList, whether it deletes departing entries in owning or borrowing mode, and a counted
 * string list whose data ends early. Lists are filled with Add or AddObject, written to a
 * CSWFStream, rewound with SetPosition(0), then read into a fresh list to compare.
 */
#include "LowCore/core/ObjectList.h"
#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/NumberItems.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/movie/StringItems.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Copies the whole buffer, from its start to GetSize, whatever the current position is.
Bytes Content(const CSWFStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetSize()); }

// Byte-counted lists of bytes, so that only the count field differs between cases.
class ByteList : public CSWFItemsByteWordCount {
public:
    ByteList(CSWFObject* parent, unsigned char style) : CSWFItemsByteWordCount(parent, style)
    {
        // The items are CUInt8, one byte each, so the written size is the count header plus one
        // byte per item.
        m_DefaultClassID = ID_CUInt8;
    }
};

} // namespace

TEST(ObjectList, ByteWordCountsBothWays)
{
    struct Case { unsigned char style; unsigned long count; Bytes header; };
    // Under style 2, counts up to 254 take one byte. 255 and above are written as 0xFF followed by
    // a little-endian word: 300 = 0x012C gives FF 2C 01, and 255 gives FF FF 00. Under style 1,
    // 255 fits in one byte.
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
        out.SetPosition(0);
        ASSERT_TRUE(back.ReadSWF(&out));
        EXPECT_EQ(static_cast<unsigned long>(back.GetSize()), c.count);
        // Reading back must consume exactly what was written.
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
    CTagsItem tags(&doc, kAnyStyle);
    // Frame count, a ShowFrame and then the data ends without an End tag.
    const Bytes data = {0x01, 0x00, 0x40, 0x00};
    CSWFStream s;
    s.WriteBuf(data.data(), 4);
    s.SetPosition(0);
    // The read succeeds, and the list ends up holding a single item, an End tag.
    ASSERT_TRUE(tags.ReadSWF(&s));
    EXPECT_EQ(tags.GetSize(), 1);
    ASSERT_NE(tags.GetLastItem(), nullptr);
    EXPECT_EQ(tags.GetLastItem()->GetClassID(), ID_CEndTag);

    // Writing an empty list writes its terminator only.
    CTagsItem empty(&doc, kAnyStyle);
    CSWFStream out;
    ASSERT_TRUE(empty.WriteSWF(&out));
    // An empty list writes four zero bytes and nothing else.
    EXPECT_EQ(Content(out), (Bytes{0x00, 0x00, 0x00, 0x00}));
}

TEST(ObjectList, ObjectListBoundsAndOwnership)
{
    // true makes the list own its entries.
    CObjectList list(true);
    // Out-of-range reads return nullptr rather than failing.
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.GetItem(0), nullptr);
    auto a = std::make_unique<CUInt8>(nullptr, kAnyStyle);
    // A negative index and a null object are both refused.
    EXPECT_FALSE(list.InsertObject(-1, a.get()));
    EXPECT_FALSE(list.InsertObject(0, nullptr));
    // AddObject returns the new index; a released pointer passes to the owning list.
    EXPECT_EQ(list.AddObject(a.release()), 0);
    EXPECT_TRUE(list.InsertObject(0, new CUInt8(nullptr, kAnyStyle)));
    EXPECT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.IndexOf(list.GetItem(1)), 1);
    EXPECT_FALSE(list.DeleteObject(-1));
    EXPECT_TRUE(list.DeleteObject(0));
    EXPECT_EQ(list.GetSize(), 1);
}

namespace {

// Counts the live objects of its kind.
class Tracked : public CUInt8 {
public:
    // The constructor adds one to the caller's counter and the destructor subtracts one, so alive
    // counts the live objects.
    explicit Tracked(int& alive) : CUInt8(nullptr, kAnyStyle), m_Alive(alive) { ++m_Alive; }
    ~Tracked() override { --m_Alive; }

private:
    int& m_Alive;
};

} // namespace

// Whatever way an entry leaves a list (deleted, replaced, cut off, cleared, or the list
// itself destroyed), an owning list deletes its object and a borrowing one leaves it.
TEST(ObjectList, EntriesThatLeaveAnOwningListAreDeleted)
{
    struct Case {
        const char* name;
        // Captureless lambdas convert to this plain function pointer.
        void (*leave)(CObjectList& list, Tracked* replacement);
        int size;   // of the list afterwards
    };
    const Case cases[] = {
        {"delete", [](CObjectList& l, Tracked*) { l.DeleteObject(1); }, 2},
        {"replace", [](CObjectList& l, Tracked* r) { l.SetItem(0, r); }, 3},
        {"replace with itself", [](CObjectList& l, Tracked*) { l.SetItem(0, l.GetItem(0)); }, 3},
        {"cut off", [](CObjectList& l, Tracked*) { l.SetSize(1); }, 1},
        {"grow", [](CObjectList& l, Tracked*) { l.SetSize(5); }, 5},
        {"clear", [](CObjectList& l, Tracked*) { l.ClearList(); }, 0},
        {"list destroyed", [](CObjectList&, Tracked*) {}, 3},
    };
    for (const bool owns : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (owns ? ", owning" : ", borrowing"));
            int alive = 0;
            std::vector<std::unique_ptr<Tracked>> outside;   // what the list does not own
            {
                CObjectList list(owns);
                for (int i = 0; i < 3; ++i) {
                    auto object = std::make_unique<Tracked>(alive);
                    // An owning list takes the raw pointer and the unique_ptr lets go; a borrowing
                    // list leaves ownership in outside.
                    list.AddObject(object.get());
                    if (owns)
                        (void)object.release();
                    else
                        outside.push_back(std::move(object));
                }
                auto replacement = std::make_unique<Tracked>(alive);
                c.leave(list, replacement.get());
                // The replacement belongs to the list only if it was stored in an owning list;
                // otherwise outside deletes it.
                if (owns && list.IndexOf(replacement.get()) >= 0)
                    (void)replacement.release();
                else
                    outside.push_back(std::move(replacement));
                ASSERT_EQ(list.GetSize(), c.size);
                int held = 0;
                for (int i = 0; i < list.GetSize(); ++i)
                    held += list.GetItem(i) != nullptr ? 1 : 0;
                // While the list lives, the survivors are those in outside plus, for an owning
                // list, its non-null entries. Any entry that left an owning list must already be
                // deleted.
                EXPECT_EQ(alive, static_cast<int>(outside.size()) + (owns ? held : 0));
            }
            // Once the list is destroyed, only what outside holds is still alive.
            EXPECT_EQ(alive, static_cast<int>(outside.size()));
        }
    }
}

TEST(ObjectList, CountedListStopsWhenTheDataRunsOut)
{
    CSWF doc(nullptr, kAnyStyle);
    C0TrmStringsItem strings(&doc, kAnyStyle);
    // Three strings announced, one and a half present.
    const Bytes data = {0x03, 0x00, 'a', 0x00, 'b'};
    CSWFStream s;
    s.WriteBuf(data.data(), static_cast<unsigned long>(data.size()));
    s.SetPosition(0);
    // The read fails because the data runs out, but the strings read before that point stay in the
    // list.
    EXPECT_FALSE(strings.ReadSWF(&s));
    ASSERT_GE(strings.GetSize(), 1);
    EXPECT_EQ(static_cast<C0TrmStringItem*>(strings.GetItem(0))->GetStr(), "a");
}
