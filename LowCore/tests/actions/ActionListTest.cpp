#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/OperandActions.h"
#include "LowCore/actions/PushValues.h"
#include "LowCore/core/Describe.h"
#include "testing/helpers/ItemBytes.h"
#include "testing/helpers/PcodeAssembler.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::AssembleActions;
using testing_support::AssemblePcode;
using testing_support::HexBytes;
using testing_support::ItemBytes;
using testing_support::MakeDocument;
using testing_support::ReadItemFrom;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A list read from bytes in a document that collects the reports.
struct ReadList {
    CCollectingSink sink;
    std::unique_ptr<CSWF> doc = MakeDocument(8, &sink);
    CActionsItem list{doc.get(), 255};
    bool ok = false;

    explicit ReadList(const Bytes& bytes) { ok = ReadItemFrom(list, bytes).ok; }
    explicit ReadList(const std::string& pcode) : ReadList(AssemblePcode(pcode).bytes) {}
    template <class T>
    T& At(int i) { return *static_cast<T*>(list.GetAction(i)); }
};

TEST(ActionList, WorkedExampleConvertsBothWays)
{
    // Push (9 bytes), If (5), Play (1), Jump (5), End.
    ReadList r("push \"abcd\"\nif J\nplay\nJ: jump -11");
    ASSERT_EQ(r.list.GetSize(), 4);
    EXPECT_EQ(r.list.m_ActionSizes, (std::vector<std::int32_t>{9, 5, 1, 5, 1}));
    EXPECT_EQ(r.At<CIfAction>(1).m_TargetIndex, 3);
    EXPECT_TRUE(r.At<CIfAction>(1).m_TargetValid);
    EXPECT_EQ(r.At<CJumpAction>(3).m_TargetIndex, 1);
    EXPECT_EQ(r.list.GetIndexOffset(3, -20), 0);
    EXPECT_EQ(r.list.GetBranchOffset(3, 0), -20);
    EXPECT_EQ(r.list.GetBranchOffset(1, 3), 1);

    // Aim the Jump at the Push and make the Push 2 bytes longer.
    r.At<CJumpAction>(3).m_TargetIndex = 0;
    static_cast<CPOString*>(r.At<CPushAction>(0).m_Data->GetItem(0))->SetStr("abcdef");
    bool ok = false;
    const Bytes written = ItemBytes(r.list, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(written, AssemblePcode("P: push \"abcdef\"\nif J\nplay\nJ: jump P").bytes);
    EXPECT_EQ(r.At<CJumpAction>(3).m_BranchOffset, -22);
    EXPECT_EQ(r.At<CIfAction>(1).m_BranchOffset, 1);
}

// Branch distances read from scripts: the index each lands on, whether it lands on
// the start of an action, and what is written back (always the distance read, as no
// record changed).
TEST(ActionList, DistancesLandOnActionsOrAreFlagged)
{
    struct Case {
        const char* name;
        const char* pcode;
        int branch;      // the index of the branching action
        int target;
        bool valid;
    };
    const Case cases[] = {
        {"distance 0 targets the next action", "if 0\nplay", 0, 1, true},
        {"a distance reaching the End record", "play\nif +1\nstop", 1, 3, true},
        {"a backward jump to the first action", "play\nstop\njump -7", 2, 0, true},
        {"a jump to itself", "play\njump -5", 1, 1, true},
        {"into the middle of the next record", "if +2\njump 0\nplay", 0, 2, false},
        {"past the End record", "if +10\nplay", 0, 0, false},
        {"before the first action", "play\njump -9", 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = AssemblePcode(c.pcode).bytes;
        ReadList r(bytes);
        auto& b = r.At<CBranchAction>(c.branch);
        EXPECT_EQ(b.m_TargetIndex, c.target);
        EXPECT_EQ(b.m_TargetValid, c.valid);
        EXPECT_EQ(r.sink.Count(kBadBranch), c.valid ? 0 : 1);
        EXPECT_EQ(ItemBytes(r.list), bytes);
    }
}

// Every kind of branch keeps its target when a record before, inside or after its
// block changes size: the model's bytes must be the assembler's, which computes the
// distances on its own from labels.
TEST(ActionList, GrowingARecordRetargetsEveryBranch)
{
    const std::string script = R"(
        top: push "%s"
        if after
        with { push "%s"; trace }
        defineFunction f(a) { push "%s"; jump top2; top2: return }
        defineFunction2 g(r1:x) regs=2 { push r:1; if top; return }
        try "e" { push "%s"; throw } catch { push "%s"; trace } finally { push "%s"; trace }
        waitForFrame 1, after
        after: push "%s"
        jump top
    )";
    auto fill = [&](const std::string& s) {
        std::string text = script;
        for (size_t at; (at = text.find("%s")) != std::string::npos;)
            text.replace(at, 2, s);
        return text;
    };
    const auto original = AssemblePcode(fill("x"));
    ReadList r(original.bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.sink.Count(kBadBranch), 0);
    EXPECT_EQ(ItemBytes(r.list), original.bytes);
    // Every string pushed grows from 1 to 300 bytes.
    for (int i = 0; i < r.list.GetSize(); ++i) {
        if (r.list.GetAction(i)->GetClassID() != ID_CPushAction)
            continue;
        auto& values = *r.At<CPushAction>(i).m_Data;
        for (int v = 0; v < values.GetSize(); ++v)
            if (values.GetItem(v)->GetClassID() == ID_CPOString)
                static_cast<CPOString*>(values.GetItem(v))->SetStr(std::string(300, 'y'));
    }
    bool ok = false;
    const Bytes written = ItemBytes(r.list, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(HexBytes(written), HexBytes(AssemblePcode(fill(std::string(300, 'y'))).bytes));
    // The indexes themselves never moved.
    EXPECT_EQ(r.At<CIfAction>(1).m_TargetIndex, original.labelIndexes.at("after"));
}

TEST(ActionList, EmptyAndUnknownRecords)
{
    {
        ReadList r(Bytes{0x00});
        EXPECT_EQ(r.list.GetSize(), 0);
        ASSERT_NE(r.list.GetLastItem(), nullptr);
        EXPECT_EQ(r.list.GetLastItem()->GetClassID(), ID_CEndAction);
        EXPECT_EQ(ItemBytes(r.list), Bytes{0x00});
    }
    {
        const Bytes in = {0x70, 0xC0, 0x03, 0x00, 0x01, 0x02, 0x03, 0x00};
        ReadList r(in);
        ASSERT_EQ(r.list.GetSize(), 2);
        EXPECT_EQ(r.list.GetAction(0)->GetClassID(), ID_CUnKnownAction);
        EXPECT_EQ(r.At<CUnKnownAction>(1).m_Data->m_Data->GetSize(), 3u);
        EXPECT_EQ(r.sink.Count(kUnknownAction), 2);
        EXPECT_EQ(ItemBytes(r.list), in);
    }
    {
        // A script whose data ends without End gets one on writing.
        ReadList r(Bytes{0x06, 0x07});
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(ItemBytes(r.list), (Bytes{0x06, 0x07, 0x00}));
    }
}

TEST(ActionList, CallIsWrittenWithAnEmptyLength)
{
    CActionsItem list(nullptr, kAnyStyle);
    ASSERT_NE(list.Add(0x9E), nullptr);
    EXPECT_EQ(list.GetAction(0)->GetClassID(), ID_CCallAction);
    EXPECT_EQ(ItemBytes(list), (Bytes{0x9E, 0x00, 0x00, 0x00}));
}

// What the model cannot read faithfully stays in the script as it came, with its code,
// instead of becoming an End byte in the middle of the script.
TEST(ActionList, RecordsThatDoNotReadCleanlyAreWrittenBackAsTheyCame)
{
    struct Case {
        const char* name;
        const char* pcode;
        int index;      // the record kept as it came
        int reportCode;
    };
    const Case cases[] = {
        {"an If with a 1-byte body", "action 0x9D 05\nplay", 0, kItemReadFailed},
        {"a Jump with bytes after its distance", "action 0x99 00 00 AA BB\nplay", 0, kLeftOver},
        {"a Push of an unknown type", "bytes 96 04 00 02 0A 05 01\nplay", 0, kLeftOver},
        {"a Push whose double is cut short", "bytes 96 03 00 06 00 00\nplay", 0, kItemReadFailed},
        {"a GetURL without its target", "bytes 83 04 00 61 62 63 00\nplay", 0, 0},
        {"a constant pool counting more strings than its bytes hold", "bytes 88 04 00 05 00 61 00\nplay", 0,
         kItemReadFailed},
        {"a Call carrying a body", "action 0x9E AA BB\nplay", 0, kLeftOver},
        {"a function whose parameter list runs out", "bytes 9B 05 00 66 00 09 00 61\nplay", 0, kItemReadFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = AssemblePcode(c.pcode).bytes;
        ReadList r(bytes);
        ASSERT_EQ(r.list.GetSize(), 2);
        CAction* kept = r.list.GetAction(c.index);
        EXPECT_EQ(kept->m_ActionCode, bytes[0]);
        EXPECT_TRUE(kept->HasOriginalBody());
        if (c.reportCode) {
            EXPECT_GE(r.sink.Count(c.reportCode), 1);
        }
        EXPECT_EQ(r.list.GetAction(1)->GetClassID(), ID_CPlayAction);
        bool ok = false;
        EXPECT_EQ(ItemBytes(r.list, &ok), bytes);
        EXPECT_TRUE(ok);
        // Copies keep the record too.
        auto copy = r.list.Copy<CActionsItem>(r.doc.get(), kAnyStyle);
        EXPECT_EQ(ItemBytes(*copy), bytes);
    }
}

TEST(ActionList, KeptRecordStillFollowsItsTarget)
{
    // The Jump carries two stray bytes; its target still moves when the Push grows.
    ReadList r("action 0x99 06 00 AA BB\npush \"x\"\nplay");
    auto& jump = r.At<CJumpAction>(0);
    ASSERT_TRUE(jump.HasOriginalBody());
    EXPECT_EQ(jump.m_TargetIndex, 2);
    ASSERT_TRUE(jump.m_TargetValid);
    static_cast<CPOString*>(r.At<CPushAction>(1).m_Data->GetItem(0))->SetStr("xyz");
    EXPECT_EQ(HexBytes(ItemBytes(r.list)), HexBytes(AssemblePcode("action 0x99 08 00 AA BB\npush \"xyz\"\nplay").bytes));
}

TEST(ActionList, RecordThatCannotBeFramedEndsTheListAndFailsTheRead)
{
    ReadList r(Bytes{0x06, 0x96, 0x10, 0x00, 0x02});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.list.GetSize(), 1);
    EXPECT_GE(r.sink.Count(kNoData), 1);
}

// A list holds the bytes it was read from when they run past it: past its End, or
// from a record cut by their end on; a copy holds them too. One that takes them all
// holds none.
TEST(ActionList, AListHoldsTheBytesThatRunPastIt)
{
    const struct {
        const char* what;
        Bytes bytes;
        bool held;
    } rows[] = {
        {"past the End", {0x06, 0x00, 0x07, 0x00}, true},
        {"from a cut record on", {0x06, 0x96, 0x10, 0x00, 0x02}, true},
        {"a list that ends with its End", {0x06, 0x07, 0x00}, false},
        {"a list that ends with its bytes", {0x06, 0x07}, false},
    };
    for (const auto& row : rows) {
        ReadList r(row.bytes);
        const std::string* held = r.list.HeldBytes();
        ASSERT_EQ(held != nullptr, row.held) << row.what;
        if (held == nullptr)
            continue;
        EXPECT_EQ(Bytes(held->begin(), held->end()), row.bytes) << row.what;
        const auto copy = r.list.Copy<CActionsItem>(r.doc.get(), kAnyStyle);
        ASSERT_NE(copy->HeldBytes(), nullptr) << row.what;
        EXPECT_EQ(*copy->HeldBytes(), *held) << row.what;
        EXPECT_EQ(CActionsView(&r.list).HeldSize(), row.bytes.size()) << row.what;
    }
}

TEST(ActionList, WritesRefuseWhatWouldCorruptTheScript)
{
    {
        // A jump whose distance grows past 32767 bytes.
        ReadList r("jump L\npush \"" + std::string(30000, 'a') + "\"\nL: play");
        static_cast<CPOString*>(r.At<CPushAction>(1).m_Data->GetItem(0))->SetStr(std::string(40000, 'a'));
        bool ok = true;
        ItemBytes(r.list, &ok);
        EXPECT_FALSE(ok);
        EXPECT_GE(r.sink.Count(kItemWriteFailed), 1);
    }
    {
        // A With block cannot end before it starts.
        ReadList r("play\nwith { stop }");
        r.At<CWithAction>(1).m_BlockEndIndex = 0;
        bool ok = true;
        ItemBytes(r.list, &ok);
        EXPECT_FALSE(ok);
    }
    {
        // A target index outside the list.
        ReadList r("if L\nL: play");
        r.At<CIfAction>(0).m_TargetIndex = 7;
        bool ok = true;
        ItemBytes(r.list, &ok);
        EXPECT_FALSE(ok);
    }
    {
        // An End action in the middle would cut the script short.
        CCollectingSink sink;
        auto doc = MakeDocument(8, &sink);
        CActionsItem list(doc.get(), kAnyStyle);
        list.Add(0x06);
        list.Add(0x00);
        list.Add(0x07);
        bool ok = true;
        ItemBytes(list, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(sink.Count(kItemWriteFailed), 1);
    }
    {
        // A record body longer than its 16-bit length.
        CActionsItem list(nullptr, kAnyStyle);
        auto* push = static_cast<CPushAction*>(list.Add(0x96));
        auto* s = static_cast<CPOString*>(push->m_Data->Add(0));
        ASSERT_NE(s, nullptr);
        s->SetStr(std::string(70000, 'a'));
        bool ok = true;
        ItemBytes(list, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST(ActionList, DistanceKeptAsReadIsReportedWhenTheScriptChanges)
{
    ReadList r("if +2\npush \"x\"\nplay");
    ASSERT_FALSE(r.At<CIfAction>(0).m_TargetValid);
    r.sink.Clear();
    ItemBytes(r.list);
    EXPECT_EQ(r.sink.Count(kBadBranch), 0);
    static_cast<CPOString*>(r.At<CPushAction>(1).m_Data->GetItem(0))->SetStr("xy");
    EXPECT_EQ(ItemBytes(r.list), AssemblePcode("if +2\npush \"xy\"\nplay").bytes);
    EXPECT_EQ(r.sink.Count(kBadBranch), 1);
}

TEST(ActionList, CopyKeepsTargetsAndWritesTheSame)
{
    const auto script = AssemblePcode("L: push 1\nif L\ntry \"e\" { play } finally { stop }\njump L");
    auto doc = MakeDocument(8);
    auto list = AssembleActions("L: push 1\nif L\ntry \"e\" { play } finally { stop }\njump L", doc.get());
    auto copy = list->Copy<CActionsItem>(doc.get(), kAnyStyle);
    list.reset();
    EXPECT_EQ(static_cast<CIfAction*>(copy->GetAction(1))->m_TargetIndex, 0);
    auto* t = static_cast<CTryAction*>(copy->GetAction(2));
    EXPECT_EQ(t->m_TryEndIndex, 4);
    EXPECT_EQ(t->m_CatchEndIndex, 4);
    EXPECT_EQ(t->m_FinallyEndIndex, 5);
    EXPECT_EQ(ItemBytes(*copy), script.bytes);
}

TEST(ActionList, ActionTagsReadAndWriteTheirLists)
{
    CDoInitActionsTag init(nullptr, kAnyStyle);
    init.m_SpriteID = 0x1234;
    EXPECT_EQ(ItemBytes(init), (Bytes{0x34, 0x12, 0x00}));
    EXPECT_TRUE(ReadItemFrom(init, {0x78, 0x56, 0x06, 0x00}).ok);
    EXPECT_EQ(init.m_SpriteID, 0x5678);
    EXPECT_EQ(init.m_Actions->GetSize(), 1);

    // A movie with a DoAction tag reads it into a typed list and writes it back.
    const Bytes movie = testing_support::MakeScriptMovie("push \"a\"; trace; if 0");
    testing_support::ReadMovie read(movie);
    ASSERT_TRUE(read.ok);
    const auto* tag = read.swf->m_Tags->GetTag(0);
    ASSERT_EQ(tag->GetClassID(), ID_CDoActionTag);
    EXPECT_EQ(static_cast<const CDoActionTag*>(tag)->ViewActions()->GetSize(), 3);
    EXPECT_EQ(testing_support::WriteMovie(*read.swf), movie);

    // A script without its End keeps its tag's bytes; its actions are still read.
    const Bytes noEnd = testing_support::MakeMovie(8, {{12, {0x06, 0x07}}, {1, {}}});
    testing_support::ReadMovie open(noEnd);
    ASSERT_TRUE(open.ok);
    const auto* openTag = static_cast<const CDoActionTag*>(open.swf->m_Tags->GetTag(0));
    EXPECT_TRUE(openTag->HasOriginalBody());
    EXPECT_EQ(openTag->ViewActions()->GetSize(), 2);
    EXPECT_EQ(testing_support::WriteMovie(*open.swf), noEnd);

    // Without action decoding the tag stays raw.
    testing_support::ReadMovie raw(movie, false);
    EXPECT_EQ(raw.swf->m_Tags->GetTag(0)->GetClassID(), ID_CUnKnownTag);
}

// A frame script kept as its bytes is the same list whenever it is looked at: read
// again without a second report, written, copied and changed as a list would be.
TEST(ActionList, AFrameScriptThatWritesBackItsBytesIsKeptAsThem)
{
    struct Case {
        const char* name;
        Bytes body;
        bool kept;
        int reports;  // made by the first read
    } cases[] = {
        {"plain", AssemblePcode("push \"a\"\ntrace").bytes, true, 0},
        {"branch into a record", AssemblePcode("if +2\npush \"x\"\nplay").bytes, true, 1},
        {"unknown action", {0x03, 0x06, 0x00}, true, 1},
        {"no End action", {0x06, 0x07}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes movie = testing_support::MakeMovie(8, {{12, c.body}, {1, {}}});
        testing_support::ReadMovie read(movie);
        ASSERT_TRUE(read.ok);
        auto* tag = static_cast<CDoActionTag*>(read.swf->m_Tags->GetTag(0));
        EXPECT_EQ(tag->KeepsBytes(), c.kept);
        EXPECT_EQ(static_cast<int>(read.sink.Reports().size()), c.reports) << read.Reports();
        const std::string described = DescribeObject(tag);
        {
            const CActionsView view = tag->ViewActions();
            ASSERT_TRUE(view);
            // A list read without its End gains it when written.
            Bytes written = c.body;
            if (!c.kept)
                written.push_back(0);
            EXPECT_EQ(ItemBytes(const_cast<CActionsItem&>(*view)), written);
        }
        EXPECT_EQ(DescribeObject(tag), described);
        EXPECT_EQ(static_cast<int>(read.sink.Reports().size()), c.reports) << "read again in silence";
        EXPECT_EQ(testing_support::WriteMovie(*read.swf), movie);

        auto copy = tag->Copy<CDoActionTag>(read.swf.get(), kAnyStyle);
        EXPECT_EQ(copy->KeepsBytes(), c.kept);
        EXPECT_EQ(DescribeObject(copy.get()), described);
        EXPECT_EQ(ItemBytes(*copy), ItemBytes(*tag));
    }
    // A change holds the list as a list, and is what the tag writes.
    const Bytes movie = testing_support::MakeMovie(8, {{12, AssemblePcode("play").bytes}, {1, {}}});
    testing_support::ReadMovie read(movie);
    ASSERT_TRUE(read.ok);
    auto* tag = static_cast<CDoActionTag*>(read.swf->m_Tags->GetTag(0));
    ASSERT_TRUE(tag->KeepsBytes());
    tag->EditActions()->Add(0x07);
    EXPECT_FALSE(tag->KeepsBytes());
    EXPECT_EQ(ItemBytes(*tag), AssemblePcode("play\nstop").bytes);
    EXPECT_EQ(tag->ViewActions()->GetSize(), 2);
}

TEST(ActionList, DumpShowsOperandsAndTargets)
{
    auto list = AssembleActions("if L\nconstantPool \"k\"\nL: push c:0, 2.5\ntrace");
    const std::string dump = DescribeObject(list.get());
    for (const char* expected : {"[0] = CIfAction", "branch offset = 7", "target index = 2", "target valid = true",
                                 "[0] = \"k\"", "[1] = CPODouble", "value = 2.5", "index = 0", "terminator = CEndAction"})
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
}

} // namespace
