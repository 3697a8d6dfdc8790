/*
 * Reads clip action lists into a CClipActionsItem inside a document whose version sets the width
 * of the event words, checks the records, events and key codes read, and writes them back for byte
 * equality. Other cases cover the event bits themselves, reserved values that must survive, and
 * sizes that disagree with the script or the data. A CCollectingSink counts the reports each read
 * or write raises.
 */
#include "LowCore/actions/ClipActions.h"
#include "testing/helpers/ItemBytes.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::ItemBytes;
using testing_support::MakeDocument;
using testing_support::ReadItemFrom;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Clip actions that read and write back unchanged, in a document of `version`.
struct ClipCase {
    const char* name;
    std::uint8_t version;
    Bytes bytes;
    // Compared with PackedFlags(), the record's events as one word: the key-press case sets bit
    // 17, and the construct-and-enter-frame case sets bits 18 and 1.
    std::uint32_t firstEvents;   // the packed events of the first record
    // Zero in every case but the key-press one, whose record carries 0x41 after its size.
    std::uint8_t keyCode;
    int firstActions;            // actions in the first record's script (End not counted)
};

const std::vector<ClipCase>& ClipCases()
{
    // Each row is a reserved word, an all-events word, then one record of events, a four-byte
    // size, an optional key code and a script, then a zero end word; the event words take two
    // bytes in version 5 and four from version 6, which is all that separates the first two rows,
    // and the size counts the key code, so it is 2 in the key-press row.
    static const std::vector<ClipCase> cases = {
        {"version 5, 2-byte words, load", 5,
         {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0x1, 0, 0},
        {"version 6, 4-byte words, load", 6,
         {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00},
         0x1, 0, 0},
        {"version 6, key press with key code", 6,
         {0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x41, 0x00,
          0x00, 0x00, 0x00, 0x00},
         1u << 17, 0x41, 0},
        {"version 7, construct and enter frame, script Play Stop", 7,
         {0x00, 0x00, 0x02, 0x00, 0x04, 0x00, 0x02, 0x00, 0x04, 0x00, 0x03, 0x00, 0x00, 0x00, 0x06, 0x07,
          0x00, 0x00, 0x00, 0x00, 0x00},
         (1u << 18) | (1u << 1), 0, 2},
    };
    return cases;
}

TEST(ClipActions, RecordsReadAndWriteBackByVersion)
{
    for (const auto& c : ClipCases()) {
        SCOPED_TRACE(c.name);
        CCollectingSink sink;
        // The document's version is what selects the event word width, so each case needs its own
        // document.
        auto doc = MakeDocument(c.version, &sink);
        CClipActionsItem clip(doc.get(), kAnyStyle);
        const auto read = ReadItemFrom(clip, c.bytes);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.left, 0);
        ASSERT_EQ(clip.m_ClipActionsRecords->GetSize(), 1);
        auto* record = static_cast<CClipActionsRecordItem*>(clip.m_ClipActionsRecords->GetItem(0));
        EXPECT_EQ(record->m_EventFlags->PackedFlags(), c.firstEvents);
        EXPECT_EQ(record->m_KeyCode, c.keyCode);
        EXPECT_EQ(record->m_Actions->GetSize(), c.firstActions);
        bool ok = false;
        EXPECT_EQ(ItemBytes(clip, &ok), c.bytes);
        EXPECT_TRUE(ok);
        // No report at all, not even a reserved one, is allowed for faithful input.
        EXPECT_EQ(sink.Reports().size(), 0u) << testing_support::HexBytes(c.bytes);
    }
}

TEST(ClipActions, EventMembersFollowTheirBits)
{
    CClipEventFlagsItem flags(nullptr, kAnyStyle);
    // Only the low 19 bits name events, so 0xFFFFFFFF is kept as 0x7FFFF and every event member
    // turns on.
    flags.SetFlags32(0xFFFFFFFFu);
    EXPECT_EQ(flags.m_Flags, 0x7FFFFu);
    EXPECT_TRUE(flags.m_ClipEventLoad && flags.m_ClipEventConstruct && flags.m_ClipEventKeyPress);
    flags.SetFlags32((1u << 8) | (1u << 16));
    EXPECT_TRUE(flags.m_ClipEventData);
    EXPECT_TRUE(flags.m_ClipEventDragOut);
    EXPECT_FALSE(flags.m_ClipEventLoad);
    flags.m_ClipEventRollOver = true;
    // ApplyFlags rebuilds m_Flags from the members, so setting RollOver adds bit 13 to bits 8 and
    // 16 set above.
    flags.ApplyFlags();
    EXPECT_EQ(flags.m_Flags, (1u << 8) | (1u << 13) | (1u << 16));

    // The 16-bit form clears the events only it cannot hold, unless it matches.
    flags.SetFlags16(static_cast<std::uint16_t>(flags.m_Flags & 0xFFFF));
    EXPECT_TRUE(flags.m_ClipEventDragOut);
    // 0x0001 does not match the low half of the current flags, so the events above bit 15, DragOut
    // among them, are cleared while Load at bit 0 is set.
    flags.SetFlags16(0x0001);
    EXPECT_FALSE(flags.m_ClipEventDragOut);
    EXPECT_TRUE(flags.m_ClipEventLoad);
    EXPECT_FALSE(flags.IsEmpty());
    flags.SetEmpty();
    EXPECT_TRUE(flags.IsEmpty());
}

TEST(ClipActions, RecordWithoutBodyGetsAnEndOnWriting)
{
    auto doc = MakeDocument(5);
    CClipActionsItem clip(doc.get(), kAnyStyle);
    // The size is 0 and no script follows, so the record has no End of its own.
    const Bytes in = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_TRUE(ReadItemFrom(clip, in).ok);
    ASSERT_EQ(clip.m_ClipActionsRecords->GetSize(), 1);
    EXPECT_EQ(static_cast<CClipActionsRecordItem*>(clip.m_ClipActionsRecords->GetItem(0))->m_Actions->GetSize(), 0);
    // The writer supplies the End and counts it, so the size becomes 1 and the output is one byte
    // longer than the input, the same bytes as the first row of ClipCases.
    const Bytes out = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(ItemBytes(clip), out);
}

// What the file holds beyond the known events or reserved values is kept, reported,
// and written back.
TEST(ClipActions, UnknownBitsAndReservedBytesAreKept)
{
    CCollectingSink sink;
    auto doc = MakeDocument(6, &sink);
    CClipActionsItem clip(doc.get(), kAnyStyle);
    // Reserved 5; all events and the record's word 0x00080001 (bit 19 unknown).
    const Bytes in = {0x05, 0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00,
                      0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_TRUE(ReadItemFrom(clip, in).ok);
    auto* record = static_cast<CClipActionsRecordItem*>(clip.m_ClipActionsRecords->GetItem(0));
    ASSERT_NE(record, nullptr);
    // Bit 19 lies past the known events, so m_Flags keeps only bit 0 and the extra bit is held in
    // m_Reserved, from which writing restores the same word.
    EXPECT_EQ(record->m_EventFlags->m_Flags, 1u);
    EXPECT_EQ(record->m_EventFlags->m_Reserved, 1u);
    EXPECT_EQ(clip.m_Reserved, 5);
    // Three reserved reports are expected for this input, which carries a nonzero reserved word
    // and an unknown bit in both event words.
    EXPECT_EQ(sink.Count(kReserved), 3);
    EXPECT_EQ(ItemBytes(clip), in);
}

TEST(ClipActions, BodyPastTheDataIsCutAndTheReadFails)
{
    CCollectingSink sink;
    auto doc = MakeDocument(5, &sink);
    CClipActionsItem clip(doc.get(), kAnyStyle);
    // The record claims 100 bytes; Play and End follow.
    const Bytes in = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00};
    // Only two bytes follow a size that claims 100, so the reader runs into the end of the data.
    const auto read = ReadItemFrom(clip, in);
    EXPECT_FALSE(read.ok);
    EXPECT_GE(sink.Count(kNoData), 1);
    // The read fails, yet the record and the Play it could read stay in the list.
    ASSERT_GE(clip.m_ClipActionsRecords->GetSize(), 1);
    auto* record = static_cast<CClipActionsRecordItem*>(clip.m_ClipActionsRecords->GetItem(0));
    ASSERT_EQ(record->m_Actions->GetSize(), 1);
    EXPECT_EQ(record->m_Actions->GetAction(0)->GetClassID(), ID_CPlayAction);
}

TEST(ClipActions, BodyTheScriptDoesNotUseUpFailsTheRead)
{
    auto doc = MakeDocument(5);
    CClipActionsItem clip(doc.get(), kAnyStyle);
    // The size is 3, but Play and End use only the first two of the bytes it covers, leaving one
    // byte inside the record.
    const Bytes in = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x06, 0x00, 0x07, 0x00, 0x00};
    EXPECT_FALSE(ReadItemFrom(clip, in).ok);
}

TEST(ClipActions, ScriptWithoutItsEndFailsTheRead)
{
    auto doc = MakeDocument(5);
    CClipActionsItem clip(doc.get(), kAnyStyle);
    // The size is 1, which covers Play alone; the End after it lies outside the record.
    const Bytes in = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00};
    EXPECT_FALSE(ReadItemFrom(clip, in).ok);
}

TEST(ClipActions, TwoByteWordRefusesLaterEvents)
{
    CCollectingSink sink;
    auto doc = MakeDocument(5, &sink);
    CClipEventFlagsItem flags(doc.get(), kAnyStyle);
    // Construct has no bit in the two-byte word of version 5, so writing must refuse it and report
    // once.
    flags.m_ClipEventConstruct = true;
    bool ok = true;
    ItemBytes(flags, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(sink.Count(kItemWriteFailed), 1);
    // Raising the version to 6 switches to the four-byte word, in which Construct is bit 18, and
    // the same item now writes.
    doc->m_Header->m_Version = 6;
    EXPECT_EQ(ItemBytes(flags, &ok), (Bytes{0x00, 0x00, 0x04, 0x00}));
    EXPECT_TRUE(ok);
}

TEST(ClipActions, CopyIsDeepAndWritesTheSame)
{
    const auto& c = ClipCases()[3];
    auto doc = MakeDocument(c.version);
    auto clip = std::make_unique<CClipActionsItem>(doc.get(), kAnyStyle);
    ASSERT_TRUE(ReadItemFrom(*clip, c.bytes).ok);
    auto copy = clip->Copy<CClipActionsItem>(doc.get(), kAnyStyle);
    // Destroying the source before writing the copy shows that the copy owns its records and
    // scripts.
    clip.reset();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ItemBytes(*copy), c.bytes);
}

} // namespace
