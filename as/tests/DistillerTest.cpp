// The decompiler's entry points: handler heads, braces and event words around scripts.
#include "as/entry/ASDistiller.h"
#include "as/tests/ASTestSupport.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/ButtonConditions.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/StopException.h"
#include "testing/helpers/PcodeAssembler.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TagBuilder.h"

#include <gtest/gtest.h>

namespace {

using testing_support::AssembleActions;

// The text a distiller puts in place of a script body it could not decode.
// AFailingScriptKeepsItsHeadAndBraces expects it, indented, between a handler's head and its
// closing brace, and also between #initclip and #endinitclip.
const char* const kError = "//An error has occured while decompiling this Action Script.\n";

// Each test gets one document, one warning log and one distiller. The constructor sets both the
// document header and the distiller to version 8, so expected texts are for version 8 unless a
// test changes m_SwfVersion. The log is declared before the distiller, so it is destroyed after
// the distiller that points at it.
struct Fixture {
    CSWF document{nullptr, kAnyStyle, true};
    as_test::WarningLog log;
    AS::Distiller distiller;

    Fixture()
    {
        document.m_Header->m_Version = 8;
        // Warnings and cancellation reach the distiller only through this log. Tests check
        // log.warnings or call log.Count, and ACancellationReachesTheCaller cancels through it.
        distiller.m_Interface = &log;
        distiller.m_SwfVersion = 8;
    }
    // Assembles pcode text into an action list built against this fixture's document. Condition
    // and ClipRecord call it, so each record they build holds its own list.
    std::unique_ptr<CActionsItem> Actions(const std::string& pcode) { return AssembleActions(pcode, &document); }

    // The record starts with no condition fields set. Tests set m_CondKeyPress and the m_Cond*
    // flags afterwards to choose the events that GetButtonCondition names.
    std::unique_ptr<CButtonCondActionItem> Condition(const std::string& pcode)
    {
        auto record = std::make_unique<CButtonCondActionItem>(&document, kAnyStyle);
        record->m_Actions = Actions(pcode);
        return record;
    }

    // A clip-actions record with the events of the packed word `events` and its key code.
    std::unique_ptr<CClipActionsRecordItem> ClipRecord(std::uint32_t events, const std::string& pcode,
                                                       std::uint8_t key = 0)
    {
        // The whole event word is set in one call from `events`. The k* constants below give the
        // bit positions that tests OR together here.
        auto record = std::make_unique<CClipActionsRecordItem>(&document, kAnyStyle);
        record->m_EventFlags->SetFlags32(events);
        // The key code is stored even when kKeyPress is absent. The dragOut case in
        // ClipEventsAndButtonEventsOfAPlacedClip uses this to show that a key code alone names no
        // key.
        record->m_KeyCode = key;
        record->m_Actions = Actions(pcode);
        return record;
    }
};

// Bit positions in the clip event word that ClipRecord takes. The printed order follows the
// distiller, not the bits. For example, kLoad | kEnterFrame (value 3) prints as "enterFrame,
// load".
constexpr std::uint32_t kLoad = 1u << 0, kEnterFrame = 1u << 1, kPress = 1u << 10, kKeyPress = 1u << 17,
                        kConstruct = 1u << 18, kDragOut = 1u << 16;

// A frame script prints bare. An init clip is wrapped in #initclip, followed by the number passed
// as the second argument (5 here). No newline follows #endinitclip.
TEST(Distiller, FrameAndInitClipScripts)
{
    Fixture f;
    CDoActionTag frame(&f.document, kAnyStyle);
    frame.SetActions(f.Actions("stop"));
    EXPECT_EQ(f.distiller.DistillDoAction(&frame), "stop();\n");

    CDoInitActionsTag init(&f.document, kAnyStyle);
    init.m_Actions = f.Actions(R"(push "x", 1; setVariable)");
    EXPECT_EQ(f.distiller.DistillDoInitActions(&init, 5), "#initclip 5\nx = 1;\n#endinitclip");
    EXPECT_TRUE(f.log.warnings.empty());
}

// A frame script read from a movie reaches the bytes its tag holds past its End, and
// past a record whose length runs past the tag.
TEST(Distiller, AFrameScriptRunsOnPastItsEnd)
{
    // Each row pairs a script with the exact text expected from it. In the first row, jump X skips
    // the "decoy" trace, and the function body prints ahead of the top-level calls. In the second
    // row, the expected text keeps "decoy" inside the then-branch and "real" inside the
    // else-branch.
    const struct {
        const char* pcode;
        const char* text;
    } rows[] = {
        {R"(defineFunction f() -> L; push "ok"; trace; end; L: push "start"; trace; jump X; push "decoy"; trace
            X: push 0, "f"; callFunction; pop)",
         "function f()\n{\n    trace(\"ok\");\n}\n\ntrace(\"start\");\nf();\n"},
        {R"(push "start"; trace; push 1, 2; equals2; not; if X; push "decoy"; trace; bytes 96 1A 00
            X: push "real"; trace)",
         "trace(\"start\");\nif (1 == 2) \n{\n    trace(\"decoy\");\n}\nelse \n{\n    trace(\"real\");\n}\n\n"},
    };
    for (const auto& row : rows) {
        Fixture f;
        // An ASSERT that fails inside this loop returns from the whole test, so the remaining rows
        // are not run.
        const testing_support::ReadMovie read(testing_support::MakeScriptMovie(row.pcode));
        ASSERT_TRUE(read.ok) << read.Reports();
        // The cast happens before the class id check, but the check stops the test before
        // DistillDoAction can use a wrong type.
        const auto* tag = static_cast<const CDoActionTag*>(read.swf->m_Tags->GetTag(0));
        ASSERT_EQ(tag->GetClassID(), ID_CDoActionTag);
        EXPECT_EQ(f.distiller.DistillDoAction(tag), row.text);
        // gtest streams the message only when the check fails, so front() is read only when the
        // log holds at least one warning.
        EXPECT_TRUE(f.log.warnings.empty()) << f.log.warnings.front();
    }
}

// The other kinds of script reach the bytes past a record cut by the end of what holds
// them as frame scripts do: an init clip's tag, a clip event's record, a button
// condition's record. The button's next conditions are found where the cut one's
// offset says, as the player finds them, and none after the last one, whose End leaves
// bytes that would read as two more; every pool index reads the pool set on its way.
// Written back, the button keeps those bytes.
TEST(Distiller, InitClipsClipEventsAndButtonConditionsRunOnPastACutRecord)
{
    using movie_builder::BitWriter;
    // Returns raw assembled bytes rather than an action item, so the scripts can be spliced into
    // hand-written tag bodies below.
    const auto code = [](const std::string& pcode) { return testing_support::AssemblePcode(pcode, false).bytes; };
    // The push's length runs past the script's record, though not past the button's tag.
    const testing_support::Bytes cut = code(R"(constantPool "decoy"; push 1, 2; equals2; not; if X; push c:0; trace
                                              bytes 96 18 00; X: constantPool "real"; push c:0; trace; end)");
    // The same if-else is expected from all three kinds of script. `handler` is that text indented
    // one level inside a handler's braces.
    const std::string text = "if (1 == 2) \n{\n    trace(\"decoy\");\n}\nelse \n{\n    trace(\"real\");\n}\n\n";
    const std::string handler = "\n{\n    if (1 == 2) \n    {\n        trace(\"decoy\");\n    }\n    else \n    {\n"
                                "        trace(\"real\");\n    }\n\n}\n";

    BitWriter init;
    // The init clip's body is a 16-bit 1 followed directly by the cut script, with nothing after
    // it. The cut record therefore runs to the end of the tag.
    init.u16(1).bytes(cut);
    BitWriter button;
    const testing_support::Bytes records = BitWriter().u8(0x0F).u16(2).u16(1).identity().u8(0).u8(0).done();
    // The 16-bit value written first is 2 plus the size of `records`, so it counts its own two
    // bytes. The first condition starts right after the records.
    button.u16(3).u8(0).u16(static_cast<std::uint16_t>(2 + records.size())).bytes(records);
    // Press, rollOver, rollOut: each condition after its offset and its event bits. After
    // the last one's End, what would read as keyPress "<Up>", release, dragOut and
    // releaseOutside with End alone, then rollOut with SetMember and End.
    const testing_support::Bytes after = {0x05, 0x00, 0x58, 0x1C, 0x00, 0x00, 0x00, 0x02, 0x00, 0x4F, 0x00};
    testing_support::Bytes out = code(R"(push "out"; trace; end)");
    out.insert(out.end(), after.begin(), after.end());
    const std::pair<std::uint8_t, testing_support::Bytes> conditions[] = {
        {0x04, cut}, {0x01, code(R"(push "over"; trace; end)")}, {0x02, out}};
    for (std::size_t i = 0; i < std::size(conditions); ++i) {
        const auto& [events, script] = conditions[i];
        // A condition's offset is 4 plus its script's size. That covers the offset's own two
        // bytes, the event byte, the zero key byte written next, and the script. For example, a
        // 10-byte script gives 14. The last condition writes 0, so no condition is read after it
        // and the bytes in `after` stay unread as conditions.
        button.u16(i + 1 < std::size(conditions) ? static_cast<std::uint16_t>(4 + script.size()) : 0);
        button.u8(events).u8(0).bytes(script);
    }
    const testing_support::Bytes buttonBody = button.done();
    BitWriter place;
    // The 32-bit word written just before the script holds cut.size(), so this clip record ends
    // exactly where the cut script does. The u32 0 after the script closes the record list.
    place.u8(0x82).u16(1).u16(1).u16(0).u32(2).u32(2).u32(static_cast<std::uint32_t>(cut.size())).bytes(cut).u32(0);
    // The tags sit at indices 0 to 5 in the order listed here. The asserts below rely on that to
    // find the init clip at 1, the button at 3 and the placement at 4. The movie is version 6.
    const testing_support::ReadMovie read(
        movie_builder::movie({movie_builder::define_sprite(1, {movie_builder::show_frame()}),
                              {59, init.done()},
                              movie_builder::shape3(2),
                              {34, buttonBody},
                              {26, place.done()},
                              movie_builder::show_frame()},
                             6));
    ASSERT_NE(read.swf, nullptr);
    const CTagsItem& tags = *read.swf->m_Tags;
    ASSERT_EQ(tags.GetTag(1)->GetClassID(), ID_CDoInitActionsTag);
    ASSERT_EQ(tags.GetTag(3)->GetClassID(), ID_CDefineButton2Tag);
    ASSERT_EQ(tags.GetTag(4)->GetClassID(), ID_CPlaceObject2Tag);

    Fixture f;
    // Set to match the version-6 movie built above.
    f.distiller.m_SwfVersion = 6;
    EXPECT_EQ(f.distiller.DistillDoInitActions(static_cast<const CDoInitActionsTag*>(tags.GetTag(1)), 1),
              "#initclip 1\n" + text + "#endinitclip");
    EXPECT_EQ(f.distiller.DistillButton2Action(static_cast<const CDefineButton2Tag*>(tags.GetTag(3))),
              "on (press)" + handler +
                  "\non (rollOver)\n{\n    trace(\"over\");\n}\n\n"
                  "on (rollOut)\n{\n    trace(\"out\");\n}\n\n");
    const CClipActionsItem* clip = static_cast<const CPlaceObject2Tag*>(tags.GetTag(4))->GetClipActions();
    ASSERT_NE(clip, nullptr);
    // The placed clip's enterFrame record holds the same cut script, so it expects the same
    // indented if-else under its own head.
    EXPECT_EQ(f.distiller.DistillClipEventAction(clip), "onClipEvent(enterFrame)" + handler);
    EXPECT_TRUE(f.log.warnings.empty()) << f.log.warnings.front();
    // Writing the movie back and taking the body of tag 34 shows that the button keeps every byte
    // it was read with, including the bytes after the last End. `written` reports whether the
    // write succeeded.
    bool written = false;
    EXPECT_EQ(testing_support::TagBody(testing_support::WriteMovie(*read.swf, &written), 34), buttonBody);
    EXPECT_TRUE(written);
}

// A plain button's whole action list becomes one press handler. DistillButtonAction accepts either
// the tag or its action list, and the second call below passes the list.
TEST(Distiller, ButtonActionsGoInAPressHandler)
{
    Fixture f;
    CDefineButtonTag button(&f.document, kAnyStyle);
    button.m_Actions = f.Actions("stop");
    EXPECT_EQ(f.distiller.DistillButtonAction(&button), "on (press)\n{\n    stop();\n}\n");

    // The copy keeps m_Interface pointing at f.log. Only its look changes: a brace on the head's
    // line and a two-space indent.
    AS::Distiller sameLine = f.distiller;
    sameLine.m_Tuning.look.bracesOnNextLine = false;
    sameLine.m_Tuning.look.tabSize = 2;
    EXPECT_EQ(sameLine.DistillButtonAction(button.m_Actions.get()), "on (press){\n  stop();\n}\n");
}

// Conditions print in the distiller's fixed order, not the order the fields were set. keyPress
// comes first, then rollOver, then press. DistillButtonRecord adds a blank line after each closing
// brace.
TEST(Distiller, ButtonConditionsNameTheirEventsInOrder)
{
    Fixture f;
    auto record = f.Condition("play");
    record->m_CondKeyPress = 13;
    record->m_CondIdleToOverUp = true;
    record->m_CondOverUpToOverDown = true;
    EXPECT_EQ(AS::GetButtonCondition(record.get()), "keyPress \"<Enter>\", rollOver, press");
    EXPECT_EQ(f.distiller.DistillButtonRecord(record.get()),
              "on (keyPress \"<Enter>\", rollOver, press)\n{\n    play();\n}\n\n");

    auto all = f.Condition("");
    all->m_CondOverUpToIdle = all->m_CondOverDownToOverUp = all->m_CondIdleToOverDown = true;
    all->m_CondOverDownToIdle = all->m_CondOutDownToIdle = true;
    EXPECT_EQ(AS::GetButtonCondition(all.get()), "rollOut, release, dragOver, dragOut, releaseOutside");

    CDefineButton2Tag button(&f.document, kAnyStyle);
    button.m_Actions->Append(std::move(record));
    button.m_Actions->Append(f.Condition("stop"));
    // Item 1 is the second condition appended, the "stop" one. Setting this one flag gives it the
    // release head.
    static_cast<CButtonCondActionItem*>(button.m_Actions->GetItem(1))->m_CondOverDownToOverUp = true;
    EXPECT_EQ(f.distiller.DistillButton2Action(&button),
              "on (keyPress \"<Enter>\", rollOver, press)\n{\n    play();\n}\n\n"
              "on (release)\n{\n    stop();\n}\n\n");
}

TEST(Distiller, KeysAreNamedOrGivenAsEscapedCharacters)
{
    struct Case {
        int code;
        const char* word;  // the condition text; empty for no key word
    };
    const Case cases[] = {
        {1, "keyPress \"<Left>\""},     {19, "keyPress \"<Escape>\""}, {65, "keyPress \"A\""},
        {0, ""},                        {20, "keyPress \"\\x14\""},
        // Codes below 20 without a key name are their characters, so the handler keeps
        // its event.
        {7, "keyPress \"\\x07\""},      {9, "keyPress \"\\t\""},     {10, "keyPress \"\\n\""},
        {11, "keyPress \"\\x0B\""},     {12, "keyPress \"\\x0C\""},
        {34, "keyPress \"\\\"\""},      {92, "keyPress \"\\\\\""},     {47, "keyPress \"/\""},
        {39, "keyPress \"\\'\""},       {127, "keyPress \"\\x7F\""},
    };
    // A new record is built for each case, so each text names only the key under test.
    Fixture f;
    for (const Case& c : cases) {
        auto record = f.Condition("");
        record->m_CondKeyPress = static_cast<std::uint8_t>(c.code);
        EXPECT_EQ(AS::GetButtonCondition(record.get()), c.word) << c.code;
    }
    // GetKeyCode returns an empty string for a control code with no key name, such as 7, even
    // though GetButtonCondition escapes the same code. It gives code 0xE9 as its two-byte UTF-8
    // form and gives an empty string for 300, which is beyond one byte.
    EXPECT_EQ(AS::GetKeyCode(65), "A");
    EXPECT_EQ(AS::GetKeyCode(7), "");
    EXPECT_EQ(AS::GetKeyCode(0xE9), "\xC3\xA9");
    EXPECT_EQ(AS::GetKeyCode(300), "");
}

TEST(Distiller, ClipEventsAndButtonEventsOfAPlacedClip)
{
    Fixture f;
    auto both = f.ClipRecord(kLoad | kEnterFrame, "stop");
    EXPECT_EQ(AS::GetClipEventCondition(both.get()), "enterFrame, load");
    EXPECT_EQ(f.distiller.DistillClipEventRecord(both.get()), "onClipEvent(enterFrame, load)\n{\n    stop();\n}\n");

    // One record with clip and button events holds the script under both heads.
    auto mixed = f.ClipRecord(kLoad | kPress | kKeyPress, "stop", 'k');
    EXPECT_EQ(AS::GetClipEventCondition(mixed.get()), "load, keyPress \"k\", press");
    // A record that mixes clip and button events prints its script twice: once under
    // onClipEvent(...) for the clip events, and once under on(...), with no space, for the button
    // events.
    EXPECT_EQ(f.distiller.DistillClipEventRecord(mixed.get()),
              "onClipEvent(load)\n{\n    stop();\n}\non(keyPress \"k\", press)\n{\n    stop();\n}\n");

    auto construct = f.ClipRecord(kConstruct, "play");
    EXPECT_EQ(f.distiller.DistillClipEventRecord(construct.get()), "onClipEvent(construct)\n{\n    play();\n}\n");

    // A key code without the key-press event names no key.
    auto dragOut = f.ClipRecord(kDragOut, "play", 13);
    EXPECT_EQ(AS::GetClipEventCondition(dragOut.get()), "dragOut");

    auto none = f.ClipRecord(0, "play");
    // A record with no events prints nothing at all, not even a head.
    EXPECT_EQ(f.distiller.DistillClipEventRecord(none.get()), "");

    CClipActionsItem clip(&f.document, kAnyStyle);
    clip.m_ClipActionsRecords->Append(std::move(both));
    clip.m_ClipActionsRecords->Append(std::move(construct));
    // DistillClipEventAction prints each record in list order, with no blank line between them.
    EXPECT_EQ(f.distiller.DistillClipEventAction(&clip),
              "onClipEvent(enterFrame, load)\n{\n    stop();\n}\nonClipEvent(construct)\n{\n    play();\n}\n");
    EXPECT_TRUE(f.log.warnings.empty());
}

// When decoding fails, the head and braces are still printed, kError takes the place of the body,
// and exactly one warning is logged. The init-clip wrapper survives in the same way.
TEST(Distiller, AFailingScriptKeepsItsHeadAndBraces)
{
    Fixture f;
    auto record = f.ClipRecord(kLoad, as_test::TooDeeplyNestedScript());
    EXPECT_EQ(f.distiller.DistillClipEventRecord(record.get()), std::string("onClipEvent(load)\n{\n    ") + kError + "}\n");
    EXPECT_EQ(f.log.Count("ActionScript was not decoded."), 1);

    CDoInitActionsTag init(&f.document, kAnyStyle);
    init.m_Actions = f.Actions(as_test::TooDeeplyNestedScript());
    EXPECT_EQ(f.distiller.DistillDoInitActions(&init, 0), std::string("#initclip 0\n") + kError + "#endinitclip");
}

// Once the log is cancelled, the distiller throws stop_exception to its caller instead of
// returning error text.
TEST(Distiller, ACancellationReachesTheCaller)
{
    Fixture f;
    f.log.Cancel();
    CDoActionTag frame(&f.document, kAnyStyle);
    frame.SetActions(f.Actions(as_test::TooDeeplyNestedScript()));
    EXPECT_THROW(f.distiller.DistillDoAction(&frame), stop_exception);
}

} // namespace
