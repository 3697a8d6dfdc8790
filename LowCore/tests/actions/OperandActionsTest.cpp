/*
 * Checks actions that carry operands: each case's body is wrapped in a record, read through a
 * CActionsItem in a version 8 document, checked against the members of the class its code selects,
 * described, written back and copied. The same cases then drive a sweep over every shorter body,
 * which must still write back byte for byte. Separate cases cover parameter counts recomputed on
 * writing, setters that copy, and reserved values too wide for their bits.
 */
#include "LowCore/actions/OperandActions.h"
#include "LowCore/core/Describe.h"
#include "testing/helpers/ItemBytes.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using testing_support::HexBytes;
using testing_support::ItemBytes;
using testing_support::MakeDocument;
using testing_support::ReadItemFrom;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Returns the item's text, to keep the comparisons short.
std::string Str(const C0TrmStringItem& s) { return s.GetStr(); }

// One record body, the members it reads into, and the reports it causes; the same
// bytes must come back on writing. When `described` is given, the describer's text of
// the action.
struct OperandCase {
    const char* name;
    std::uint8_t code;
    Bytes body;
    // Counted as kReserved reports in the sink after reading.
    int reserved;   // 0x8009 reports expected
    std::function<void(CAction&)> check;
    // Compared with DescribeObject's text only when it is not null.
    const char* described = nullptr;
};

template <class T>
std::function<void(CAction&)> Check(std::function<void(T&)> f)
{
    // The cast is not checked, so each check must be paired with the class its code reads into;
    // the first test asserts the class ID before running it.
    return [f](CAction& a) { f(static_cast<T&>(a)); };
}

const std::vector<OperandCase>& Cases()
{
    // Each body is the operand bytes alone, and numbers in it are little-endian: GoToFrame's 05 01
    // reads as frame 0x105, which is 261 in the described text, just as code 129 is 0x81.
    static const std::vector<OperandCase> cases = {
        {"GoToFrame",
         0x81,
         {0x05, 0x01},
         0,
         Check<CGoToFrameAction>([](auto& a) { EXPECT_EQ(a.m_Frame, 0x105); }),
         "object = CGoToFrameAction\n  code = 129\n  frame = 261\n"},
        {"GetURL",
         0x83,
         {'u', 0, 't', 0},
         0,
         Check<CGetURLAction>([](auto& a) {
             EXPECT_EQ(Str(*a.m_URL), "u");
             EXPECT_EQ(Str(*a.m_Target), "t");
         }),
         "object = CGetURLAction\n  code = 131\n  url = \"u\"\n  target = \"t\"\n"},
        {"StoreRegister", 0x87, {0x03}, 0, Check<CStoreRegister2Action>([](auto& a) { EXPECT_EQ(a.m_Register, 3); })},
        {"ConstantPool with bytes after its strings",
         0x88,
         {0x02, 0x00, 'a', 0, 'b', 0, 0xFF},
         0,
         Check<CConstantPoolAction>([](auto& a) {
             ASSERT_EQ(a.m_ConstantPool->GetSize(), 2);
             EXPECT_EQ(Str(*static_cast<C0TrmStringItem*>(a.m_ConstantPool->GetItem(1))), "b");
             // The 0xFF after the two strings is kept in m_DumpProtect rather than dropped, so the
             // record still writes back whole.
             EXPECT_EQ(a.m_DumpProtect->m_Data->GetSize(), 1u);
         })},
        {"WaitForFrame",
         0x8A,
         {0x03, 0x00, 0x02},
         0,
         Check<CWaitForFrameAction>([](auto& a) {
             EXPECT_EQ(a.m_Frame, 3);
             EXPECT_EQ(a.m_SkipCount, 2);
         }),
         "object = CWaitForFrameAction\n  code = 138\n  frame = 3\n  skip count = 2\n"},
        {"SetTarget", 0x8B, {'m', 'c', 0}, 0, Check<CSetTargetAction>([](auto& a) {
             EXPECT_EQ(Str(*a.m_TargetName), "mc");
         })},
        {"GoToLabel", 0x8C, {'l', 0}, 0, Check<CGoToLabelAction>([](auto& a) { EXPECT_EQ(Str(*a.m_LabelName), "l"); })},
        {"WaitForFrame2", 0x8D, {0x04}, 0, Check<CWaitForFrame2Action>([](auto& a) { EXPECT_EQ(a.m_SkipCount, 4); })},
        {"DefineFunction2, every flag",
         0x8E,
         {'g', 0, 0x02, 0x00, 0x03, 0xFF, 0x01, 0x01, 'x', 0, 0x00, 'y', 0, 0x00, 0x00},
         0,
         Check<CDefineFunction2Action>([](auto& a) {
             EXPECT_EQ(Str(*a.m_Name), "g");
             EXPECT_EQ(a.m_NumParams, 2);
             EXPECT_EQ(a.m_RegisterCount, 3);
             // The flag bytes FF 01 form the word 0x01FF, nine flags, all set.
             EXPECT_TRUE(a.m_PreloadParentFlag && a.m_PreloadRootFlag && a.m_SuppressSuperFlag &&
                         a.m_PreloadSuperFlag && a.m_SuppressArgumentsFlag && a.m_PreloadArgumentsFlag &&
                         a.m_SuppressThisFlag && a.m_PreloadThisFlag && a.m_PreloadGlobalFlag);
             ASSERT_EQ(a.m_Params->GetSize(), 2);
             const auto* x = static_cast<CRegisterParam*>(a.m_Params->GetItem(0));
             EXPECT_EQ(x->m_Register, 1);
             EXPECT_EQ(Str(*x->m_TrmString), "x");
             EXPECT_EQ(a.m_CodeSize, 0);
         })},
        {"DefineFunction2 with reserved bits",
         0x8E,
         {0, 0x00, 0x00, 0x00, 0x00, 0x84, 0x00, 0x00},
         1,
         Check<CDefineFunction2Action>([](auto& a) {
             // The flag word here is 0x8400; with nine flag bits below it, the reserved part is
             // 0x8400 >> 9 = 0x42, and bit 8, PreloadGlobal, stays clear.
             EXPECT_EQ(a.m_Reserved, 0x42u);
             EXPECT_FALSE(a.m_PreloadGlobalFlag);
         })},
        {"Try catching into a register",
         0x8F,
         {0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05},
         0,
         Check<CTryAction>([](auto& a) {
             // A flag byte of 0x04 asks for a register, so the catch target is the byte 5 after
             // the three two-byte sizes, and the name stays empty.
             EXPECT_TRUE(a.m_CatchInRegisterFlag);
             EXPECT_EQ(a.m_CatchRegister, 5);
             EXPECT_EQ(Str(*a.m_CatchName), "");
         })},
        {"Try catching into a variable",
         0x8F,
         {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'e', 0},
         0,
         Check<CTryAction>([](auto& a) {
             EXPECT_FALSE(a.m_CatchInRegisterFlag);
             // 0x03 sets both block flags; without the register flag the catch target is read as
             // the string e.
             EXPECT_TRUE(a.m_CatchBlockFlag && a.m_FinallyBlockFlag);
             EXPECT_EQ(Str(*a.m_CatchName), "e");
         })},
        {"Try with reserved bits",
         0x8F,
         {0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0},
         1,
         Check<CTryAction>([](auto& a) { EXPECT_EQ(a.m_Reserved, 0x10u); })},
        {"With", 0x94, {0x00, 0x00}, 0, Check<CWithAction>([](auto& a) { EXPECT_EQ(a.m_BlockEndIndex, 1); })},
        {"Jump back onto itself", 0x99, {0xFB, 0xFF}, 0, Check<CJumpAction>([](auto& a) {
             // FB FF is -5, the length of this very record: code, two length bytes and two offset
             // bytes, so the branch lands on itself, index 0.
             EXPECT_EQ(a.m_BranchOffset, -5);
             EXPECT_EQ(a.m_TargetIndex, 0);
             EXPECT_TRUE(a.m_TargetValid);
         })},
        {"GetURL2 keeps its flag byte whole",
         0x9A,
         {0xC2},
         0,
         Check<CGetURL2Action>([](auto& a) { EXPECT_EQ(a.m_Flags, 0xC2); }),
         "object = CGetURL2Action\n  code = 154\n  flags = 194\n"},
        {"DefineFunction", 0x9B, {'f', 0, 0x01, 0x00, 'a', 0, 0x00, 0x00}, 0, Check<CDefineFunctionAction>([](auto& a) {
             EXPECT_EQ(Str(*a.m_Name), "f");
             ASSERT_EQ(a.m_Params->GetSize(), 1);
             // A code size of 0 gives an empty body, which therefore ends at index 1, the End that
             // follows.
             EXPECT_EQ(a.m_BodyEndIndex, 1);
         })},
        {"GoToFrame2, play only", 0x9F, {0x01}, 0, Check<CGoToFrame2Action>([](auto& a) {
             EXPECT_TRUE(a.m_PlayFlag);
             EXPECT_FALSE(a.m_SceneBiasFlag);
         })},
        {"GoToFrame2 with a scene bias", 0x9F, {0x03, 0x05, 0x00}, 0, Check<CGoToFrame2Action>([](auto& a) {
             EXPECT_TRUE(a.m_SceneBiasFlag);
             // With flag byte 0x03 both flags are set, so a two-byte bias follows, here 5.
             EXPECT_EQ(a.m_SceneBias, 5);
         })},
        {"GoToFrame2 with reserved bits", 0x9F, {0x81}, 1, Check<CGoToFrame2Action>([](auto& a) {
             // Above the two flags the byte is reserved: 0x81 keeps play and leaves 0x80 >> 2 =
             // 0x20.
             EXPECT_EQ(a.m_Reserved, 0x20u);
             EXPECT_TRUE(a.m_PlayFlag);
         })},
    };
    return cases;
}

TEST(OperandActions, BodiesReadIntoMembersAndWriteBack)
{
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The body size fills the low length byte and the high one is 0, which holds because every
        // body here is under 256 bytes; a 0x00 End closes the script.
        Bytes record = {c.code, static_cast<std::uint8_t>(c.body.size()), 0x00};
        record.insert(record.end(), c.body.begin(), c.body.end());
        record.push_back(0x00);
        CCollectingSink sink;
        auto doc = MakeDocument(8, &sink);
        CActionsItem list(doc.get(), kAnyStyle);
        ASSERT_TRUE(ReadItemFrom(list, record).ok);
        ASSERT_EQ(list.GetSize(), 1);
        CAction& action = *list.GetAction(0);
        EXPECT_EQ(action.GetClassID(), CActionsItem::GetActionClass(c.code));
        // False means the members account for every byte, so writing rebuilds the record from them
        // rather than from the bytes read.
        EXPECT_FALSE(action.HasOriginalBody()) << "the members did not hold every byte";
        EXPECT_EQ(sink.Count(kReserved), c.reserved);
        c.check(action);
        const std::string described = DescribeObject(&action);
        if (c.described) {
            EXPECT_EQ(described, c.described);
        }
        EXPECT_EQ(HexBytes(ItemBytes(list)), HexBytes(record));
        // A copy holds the same members.
        auto copy = list.Copy<CActionsItem>(doc.get(), kAnyStyle);
        c.check(*copy->GetAction(0));
        // The describer must not tell the copy from the source.
        EXPECT_EQ(DescribeObject(copy->GetAction(0)), described);
        EXPECT_EQ(ItemBytes(*copy), record);
    }
}

// Every body cut short, at every length, reads without harm and the script still
// writes back as it came: the record either reads whole or is kept as it was.
TEST(OperandActions, TruncatedBodiesWriteBackAsTheyCame)
{
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Lengths run from 0 to one short of the whole body, so every proper prefix is tried.
        for (size_t length = 0; length < c.body.size(); ++length) {
            Bytes record = {c.code, static_cast<std::uint8_t>(length), 0x00};
            record.insert(record.end(), c.body.begin(), c.body.begin() + static_cast<long>(length));
            // A Stop and End follow the cut record; finding two actions shows that the length
            // field, not the members, decides where the next record starts.
            record.push_back(0x07);
            record.push_back(0x00);
            CActionsItem list(nullptr, kAnyStyle);
            // The read's result is not checked: a cut body may fail or report, but writing must
            // still give back the same bytes with ok set.
            ReadItemFrom(list, record);
            ASSERT_EQ(list.GetSize(), 2) << length;
            EXPECT_EQ(list.GetAction(0)->m_ActionCode, c.code);
            bool ok = false;
            EXPECT_EQ(HexBytes(ItemBytes(list, &ok)), HexBytes(record)) << length;
            EXPECT_TRUE(ok);
        }
    }
}

TEST(OperandActions, DefineFunction2WritesTheParametersItHolds)
{
    const Bytes body = {'g', 0, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 'x', 0, 0x02, 'y', 0, 0x00, 0x00};
    CDefineFunction2Action f(nullptr, kAnyStyle);
    ASSERT_TRUE(ReadItemFrom(f, body).ok);
    CRegisterParam extra(nullptr, kAnyStyle);
    extra.m_Register = 3;
    extra.m_TrmString->SetStr("z");
    f.m_Params->Append(extra.Copy<CSWFItem>(nullptr, kAnyStyle));
    const Bytes written = ItemBytes(f);
    // Byte 2 follows the name g and its terminator and is the low byte of the parameter count;
    // writing recomputes it from the three held parameters and updates m_NumParams to match.
    EXPECT_EQ(written[2], 3);
    EXPECT_EQ(f.m_NumParams, 3);
    CDefineFunction2Action again(nullptr, kAnyStyle);
    ASSERT_TRUE(ReadItemFrom(again, written).ok);
    ASSERT_EQ(again.m_Params->GetSize(), 3);
    EXPECT_EQ(Str(*static_cast<CRegisterParam*>(again.m_Params->GetItem(2))->m_TrmString), "z");
}

TEST(OperandActions, SettersCopyAndIgnoreNull)
{
    CGetURLAction a(nullptr, kAnyStyle);
    C0TrmStringItem url(nullptr, kAnyStyle);
    url.SetStr("http://x");
    // SetURL stores a copy: the later change to url does not reach a.
    a.SetURL(&url);
    url.SetStr("changed");
    EXPECT_EQ(Str(*a.m_URL), "http://x");
    a.SetURL(nullptr);
    EXPECT_EQ(Str(*a.m_URL), "http://x");
    // Passing its own member leaves the value as it was.
    a.SetURL(a.m_URL.get());
    EXPECT_EQ(Str(*a.m_URL), "http://x");
}

TEST(OperandActions, ReservedValuesWiderThanTheirFieldsAreRefused)
{
    CGoToFrame2Action g(nullptr, kAnyStyle);
    // GoToFrame2 keeps six reserved bits above its two flags, so 64 does not fit; Try keeps five
    // above its three flags, so 32 does not, which is why its flag byte 0x81 read as 0x10 there.
    g.m_Reserved = 64;
    bool ok = true;
    ItemBytes(g, &ok);
    EXPECT_FALSE(ok);
    CTryAction t(nullptr, kAnyStyle);
    t.m_Reserved = 32;
    ItemBytes(t, &ok);
    EXPECT_FALSE(ok);
}

} // namespace
