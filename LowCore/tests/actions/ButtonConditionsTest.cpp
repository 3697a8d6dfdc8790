#include "LowCore/actions/ButtonConditions.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/tests/support/MediaTestSupport.h"
#include "testing/helpers/ItemBytes.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::ItemBytes;
using testing_support::MakeDocument;
using testing_support::ReadItemFrom;
using Bytes = std::vector<std::uint8_t>;

namespace {

CButtonCondActionItem* Record(const CButtonCondActionsItem& list, int i)
{
    return static_cast<CButtonCondActionItem*>(list.GetItem(i));
}

// Condition lists that read faithfully and write back unchanged.
struct CondCase {
    const char* name;
    Bytes bytes;
    int records;
};

const std::vector<CondCase>& CondCases()
{
    static const std::vector<CondCase> cases = {
        {"one record, over down to over up, Stop", {0x00, 0x00, 0x08, 0x00, 0x07, 0x00}, 1},
        {"two records of 4 and 6 bytes", {0x06, 0x00, 0x08, 0x00, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x07, 0x09, 0x00}, 2},
        {"key 'a' and over down to idle", {0x00, 0x00, 0x00, 0xC3, 0x06, 0x00}, 1},
    };
    return cases;
}

TEST(ButtonConditions, RecordsReadAndWriteBackWithOffsets)
{
    for (const auto& c : CondCases()) {
        SCOPED_TRACE(c.name);
        CButtonCondActionsItem list(nullptr, kAnyStyle);
        const auto read = ReadItemFrom(list, c.bytes);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.left, 0);
        EXPECT_EQ(list.GetSize(), c.records);
        bool ok = false;
        EXPECT_EQ(ItemBytes(list, &ok), c.bytes);
        EXPECT_TRUE(ok);
    }
}

TEST(ButtonConditions, ConditionBitsLandInTheirMembers)
{
    CButtonCondActionsItem list(nullptr, kAnyStyle);
    ASSERT_TRUE(ReadItemFrom(list, CondCases()[0].bytes).ok);
    const auto* first = Record(list, 0);
    EXPECT_TRUE(first->m_CondOverDownToOverUp);
    EXPECT_FALSE(first->m_CondIdleToOverDown || first->m_CondOverDownToIdle || first->m_CondIdleToOverUp);
    ASSERT_EQ(first->m_Actions->GetSize(), 1);
    EXPECT_EQ(first->m_Actions->GetAction(0)->GetClassID(), ID_CStopAction);

    CButtonCondActionsItem keyed(nullptr, kAnyStyle);
    ASSERT_TRUE(ReadItemFrom(keyed, CondCases()[2].bytes).ok);
    EXPECT_EQ(Record(keyed, 0)->m_CondKeyPress, 'a');
    EXPECT_TRUE(Record(keyed, 0)->m_CondOverDownToIdle);

    CButtonCondActionItem all(nullptr, kAnyStyle);
    ASSERT_TRUE(ReadItemFrom(all, {0xFF, 0x01, 0x00}).ok);
    EXPECT_TRUE(all.m_CondIdleToOverDown && all.m_CondOutDownToIdle && all.m_CondOutDownToOverDown
                && all.m_CondOverDownToOutDown && all.m_CondOverDownToOverUp && all.m_CondOverUpToOverDown
                && all.m_CondOverUpToIdle && all.m_CondIdleToOverUp && all.m_CondOverDownToIdle);
    EXPECT_EQ(all.m_CondKeyPress, 0);
}

// Lists that read but would not write back the same bytes answer false, so that the
// button keeps its original bytes; the records read stay available.
TEST(ButtonConditions, UnfaithfulListsAnswerFalse)
{
    struct Case {
        const char* name;
        Bytes bytes;
        int records;
    };
    const Case cases[] = {
        {"an empty record ends the list before its script", {0x00, 0x00, 0x00, 0x00, 0x07, 0x00}, 0},
        {"an offset that disagrees with the record",
         {0x09, 0x00, 0x08, 0x00, 0x07, 0x00, 0xAA, 0xBB, 0xCC, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00},
         2},
        {"a last offset that is not 0", {0x06, 0x00, 0x08, 0x00, 0x07, 0x00}, 1},
        {"a zero offset before bytes that would read as another record",
         {0x00, 0x00, 0x08, 0x00, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00},
         1},
        {"a script cut short", {0x00, 0x00, 0x08, 0x00, 0x96, 0x05}, 1},
        {"a script without its End", {0x00, 0x00, 0x08, 0x00, 0x07}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CButtonCondActionsItem list(nullptr, kAnyStyle);
        EXPECT_FALSE(ReadItemFrom(list, c.bytes).ok);
        EXPECT_EQ(list.GetSize(), c.records);
    }
}

// The player finds each record where the offset before it says: a record's script
// ends there, even where one of its records runs on past it, and the next record is
// read from there. The last record's offset, 0, says the end of the data: its script
// ends there, even where its End comes first and the bytes after it would read as
// more records. The button keeps its bytes, to write them back as they came.
TEST(ButtonConditions, EachRecordEndsWhereItsOffsetSays)
{
    struct Expected {
        bool CButtonCondActionItem::*condition;
        std::vector<int> actions;
        Bytes held; // empty when the script holds no bytes past it
    };
    const struct {
        const char* what;
        Bytes bytes;
        std::vector<Expected> records;
    } rows[] = {
        // Press: a push whose length runs past its record, then Stop and End; rollOver:
        // Play and End.
        {"a push that runs past its record",
         {0x09, 0x00, 0x04, 0x00, 0x96, 0x08, 0x00, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00},
         {{&CButtonCondActionItem::m_CondOverUpToOverDown, {}, {0x96, 0x08, 0x00, 0x07, 0x00}},
          {&CButtonCondActionItem::m_CondIdleToOverUp, {ID_CPlayAction}, {}}}},
        // Release: Stop and End; rollOver: Play and End, then what would read as
        // rollOut with End and press with Stop and End.
        {"a last End before bytes that read as two more records",
         {0x06, 0x00, 0x08, 0x00, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00,
          0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x07, 0x00},
         {{&CButtonCondActionItem::m_CondOverDownToOverUp, {ID_CStopAction}, {}},
          {&CButtonCondActionItem::m_CondIdleToOverUp,
           {ID_CPlayAction},
           {0x06, 0x00, 0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x07, 0x00}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CButtonCondActionsItem list(nullptr, kAnyStyle);
        EXPECT_FALSE(ReadItemFrom(list, row.bytes).ok);
        ASSERT_EQ(list.GetSize(), static_cast<int>(row.records.size()));
        for (int i = 0; i < list.GetSize(); ++i) {
            const auto* record = Record(list, i);
            const Expected& expected = row.records[static_cast<std::size_t>(i)];
            EXPECT_TRUE(record->*expected.condition) << "record " << i;
            std::vector<int> actions;
            for (long k = 0; k < record->m_Actions->GetSize(); ++k)
                actions.push_back(record->m_Actions->GetAction(k)->GetClassID());
            EXPECT_EQ(actions, expected.actions) << "record " << i;
            const std::string* held = record->m_Actions->HeldBytes();
            EXPECT_EQ(held != nullptr ? Bytes(held->begin(), held->end()) : Bytes{}, expected.held) << "record " << i;
        }

        // Id, no menu flag, the offset to the conditions, one button record and its end.
        const Bytes body = media_test::Concat({{1, 0, 0, 10, 0}, {0x0F, 2, 0, 1, 0, 0x00, 0x00}, {0}, row.bytes});
        auto movie = media_test::ReadTag(6, 34, body);
        auto* tag = media_test::FirstTag<CDefineButton2Tag>(*movie);
        ASSERT_NE(tag, nullptr);
        ASSERT_EQ(tag->GetClassID(), ID_CDefineButton2Tag);
        EXPECT_EQ(tag->m_Actions->GetSize(), static_cast<int>(row.records.size()));
        EXPECT_TRUE(tag->HasOriginalBody());
        EXPECT_EQ(media_test::WrittenBody(*movie, 34), body);
    }
}

TEST(ButtonConditions, WriteRefusesAKeyWiderThanSevenBits)
{
    CCollectingSink sink;
    auto doc = MakeDocument(6, &sink);
    CButtonCondActionsItem list(doc.get(), kAnyStyle);
    auto* record = static_cast<CButtonCondActionItem*>(list.Add(0));
    ASSERT_NE(record, nullptr);
    record->m_CondKeyPress = 0x80;
    bool ok = true;
    ItemBytes(list, &ok);
    EXPECT_FALSE(ok);
    EXPECT_GE(sink.Count(kItemWriteFailed), 1);
}

TEST(ButtonConditions, CopyKeepsConditionsAndScriptButAnEmptyRecordCopiesEmpty)
{
    CButtonCondActionsItem list(nullptr, kAnyStyle);
    ASSERT_TRUE(ReadItemFrom(list, CondCases()[1].bytes).ok);
    auto copy = list.Copy<CButtonCondActionsItem>(nullptr, kAnyStyle);
    EXPECT_EQ(ItemBytes(*copy), CondCases()[1].bytes);

    CButtonCondActionItem empty(nullptr, kAnyStyle);
    empty.m_Actions->Add(0x07);
    auto emptyCopy = empty.Copy<CButtonCondActionItem>(nullptr, kAnyStyle);
    EXPECT_TRUE(emptyCopy->IsEmpty());
    EXPECT_EQ(emptyCopy->m_Actions->GetSize(), 0);
}

} // namespace
