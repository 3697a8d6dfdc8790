/*
 * Turns a movie's script-bearing tags and records into ActionScript text: frame scripts, init
 * clips, button handlers and clip event handlers. Each body is passed to MakeActionsAndParse with
 * the distiller's tuning, interface and movie version, writing into a StringStream built from the
 * tuning's look. Handler heads list event words joined by WordList, with the key press first,
 * named from the key table or else given as the character of its code in an escaped string
 * literal. Handler bodies are written inside forced blocks.
 */
#include "entry/ASDistiller.h"

#include "entry/ASPipeline.h"
#include "support/ASStringStream.h"
#include "support/ASText.h"
#include "actions/ActionTags.h"
#include "actions/ButtonConditions.h"
#include "display/Buttons.h"
#include "actions/ClipActions.h"

#include <array>
#include <utility>

namespace AS {

namespace {

// Key names for codes 0 to 19; an empty entry has no name, and AppendKey then uses the code's
// character instead.
const std::array<const char*, 20> keyCodes = {
    "",       "<Left>",   "<Right>",  "<Home>", "<End>", "<Insert>", "<Delete>", "", "<Backspace>", "",
    "",       "",         "",         "<Enter>", "<Up>", "<Down>",   "<PageUp>", "<PageDown>", "<Tab>", "<Escape>"};

// Words joined by ", ".
class WordList {
public:
    void Append(const std::string& word)
    {
        // The separator goes only between words, so a single word has no comma.
        if (!m_Text.empty())
            m_Text += ", ";
        m_Text += word;
    }
    void AppendIf(bool set, const char* word)
    {
        if (set)
            Append(word);
    }
    const std::string& str() const { return m_Text; }

private:
    std::string m_Text;
};

// The key word of an event list; none for code 0, which is no key. A code below 20
// without a key name is the character of that code, so that the handler still names
// its key. The key's character is escaped so that the head is a valid string literal.
void AppendKey(WordList& words, int code)
{
    std::string key = GetKeyCode(code);
    // GetKeyCode already returns the character for codes 20 to 255, so only empty table entries
    // reach this; codes outside 0 to 255 stay empty and add no word.
    if (key.empty() && code > 0 && code < static_cast<int>(keyCodes.size()))
        key = std::string(1, static_cast<char>(code));
    if (key.empty())
        return;
    std::string literal;
    for (char c : Escaper::GetInstance().EscapeString(key)) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes the escaper left raw become hex escapes: byte 0x0B gives "\x0B" from its
        // high nibble 0 and low nibble B.
        if (byte < 0x20 || byte == 0x7F) {
            static const char digits[] = "0123456789ABCDEF";
            literal += {'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
        } else {
            literal += c;
        }
    }
    words.Append("keyPress \"" + literal + "\"");
}

std::string GetSpriteFlags(const CClipEventFlagsItem* flags)
{
    WordList words;
    if (flags == nullptr)
        return {};
    words.AppendIf(flags->m_ClipEventInitialize, "initialize");
    words.AppendIf(flags->m_ClipEventData, "data");
    words.AppendIf(flags->m_ClipEventKeyUp, "keyUp");
    words.AppendIf(flags->m_ClipEventKeyDown, "keyDown");
    words.AppendIf(flags->m_ClipEventMouseUp, "mouseUp");
    words.AppendIf(flags->m_ClipEventMouseDown, "mouseDown");
    words.AppendIf(flags->m_ClipEventMouseMove, "mouseMove");
    words.AppendIf(flags->m_ClipEventEnterFrame, "enterFrame");
    words.AppendIf(flags->m_ClipEventLoad, "load");
    words.AppendIf(flags->m_ClipEventUnload, "unload");
    words.AppendIf(flags->m_ClipEventConstruct, "construct");
    return words.str();
}

std::string GetBtnSpriteFlags(const CClipActionsRecordItem* record)
{
    WordList words;
    const CClipEventFlagsItem* flags = record->m_EventFlags.get();
    if (flags == nullptr)
        return {};
    // Without the key-press flag the code passed is 0, for which AppendKey adds nothing, so the
    // key word appears only when flagged and always first.
    AppendKey(words, flags->m_ClipEventKeyPress ? record->m_KeyCode : 0);
    words.AppendIf(flags->m_ClipEventDragOut, "dragOut");
    words.AppendIf(flags->m_ClipEventDragOver, "dragOver");
    words.AppendIf(flags->m_ClipEventRollOut, "rollOut");
    words.AppendIf(flags->m_ClipEventRollOver, "rollOver");
    words.AppendIf(flags->m_ClipEventReleaseOutside, "releaseOutside");
    words.AppendIf(flags->m_ClipEventRelease, "release");
    words.AppendIf(flags->m_ClipEventPress, "press");
    return words.str();
}

} // namespace

std::string GetKeyCode(int code)
{
    if (code < 0 || code > 0xFF)
        return {};
    // Codes 0 to 19 come only from the table, even where its entry is empty.
    if (code < static_cast<int>(keyCodes.size()))
        return keyCodes[static_cast<std::size_t>(code)];
    // The character of that code, as UTF-8.
    const auto c = static_cast<unsigned>(code);
    if (c < 0x80)
        return std::string(1, static_cast<char>(c));
    // Two-byte UTF-8 for 0x80 to 0xFF: 0xE9 gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
    return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
}

std::string GetButtonCondition(const CButtonCondActionItem* record)
{
    WordList words;
    AppendKey(words, record->m_CondKeyPress);
    words.AppendIf(record->m_CondIdleToOverUp, "rollOver");
    words.AppendIf(record->m_CondOverUpToIdle, "rollOut");
    words.AppendIf(record->m_CondOverUpToOverDown, "press");
    words.AppendIf(record->m_CondOverDownToOverUp, "release");
    // Either transition maps to the one word, so it is listed once even when both are set.
    words.AppendIf(record->m_CondOutDownToOverDown || record->m_CondIdleToOverDown, "dragOver");
    words.AppendIf(record->m_CondOverDownToOutDown || record->m_CondOverDownToIdle, "dragOut");
    words.AppendIf(record->m_CondOutDownToIdle, "releaseOutside");
    return words.str();
}

std::string GetClipEventCondition(const CClipActionsRecordItem* record)
{
    WordList words;
    // Clip and button words share one list; an empty part is skipped so no stray comma appears.
    for (const std::string& part : {GetSpriteFlags(record->m_EventFlags.get()), GetBtnSpriteFlags(record)})
        if (!part.empty())
            words.Append(part);
    return words.str();
}

namespace {

// The text of one script body, decompiled into `out`.
void WriteScript(const Distiller& d, const CActionsItem* actions, StringStream& out)
{
    MakeActionsAndParse(actions, out, d.m_Tuning, d.m_Interface, d.m_SwfVersion);
}

// A script in a forced block, as handlers hold it.
std::string Block(const Distiller& d, const CActionsItem* actions)
{
    StringStream out(d.m_Tuning.look, 0);
    out.WriteBlockBegin(true);
    WriteScript(d, actions, out);
    out.WriteBlockEnd(true);
    return out.str();
}

} // namespace

std::string Distiller::DistillDoAction(const CDoActionTag* tag) const
{
    StringStream out(m_Tuning.look, 0);
    WriteScript(*this, tag->m_Actions.get(), out);
    return out.str();
}

std::string Distiller::DistillDoInitActions(const CDoInitActionsTag* tag, long n) const
{
    StringStream out(m_Tuning.look, 0);
    // The body sits between "#initclip n" on its own line and "#endinitclip".
    out << "#initclip " << n << '\n';
    WriteScript(*this, tag->m_Actions.get(), out);
    out << "#endinitclip";
    return out.str();
}

std::string Distiller::DistillButtonAction(const CActionsItem* actions) const
{
    // The button tag's single body is written as a press handler.
    return "on (press)" + Block(*this, actions);
}

std::string Distiller::DistillButtonAction(const CDefineButtonTag* tag) const
{
    return DistillButtonAction(tag->m_Actions.get());
}

std::string Distiller::DistillButtonRecord(const CButtonCondActionItem* record) const
{
    // Each record ends with a newline so successive handlers of a DefineButton2 stand on their own
    // lines.
    return "on (" + GetButtonCondition(record) + ")" + Block(*this, record->m_Actions.get()) + "\n";
}

std::string Distiller::DistillButton2Action(const CDefineButton2Tag* tag) const
{
    std::string text;
    // A tag without action records gives empty text.
    if (tag->m_Actions == nullptr)
        return text;
    for (int i = 0; i < tag->m_Actions->GetSize(); ++i)
        text += DistillButtonRecord(static_cast<const CButtonCondActionItem*>(tag->m_Actions->GetItem(i)));
    return text;
}

std::string Distiller::DistillClipEventRecord(const CClipActionsRecordItem* record) const
{
    const std::string body = Block(*this, record->m_Actions.get());
    std::string text;
    if (const std::string clip = GetSpriteFlags(record->m_EventFlags.get()); !clip.empty())
        text += "onClipEvent(" + clip + ")" + body;
    // A record with both kinds of flags yields two handlers over the same body; one with neither
    // yields empty text.
    if (const std::string button = GetBtnSpriteFlags(record); !button.empty())
        text += "on(" + button + ")" + body;
    return text;
}

std::string Distiller::DistillClipEventAction(const CClipActionsItem* clipActions) const
{
    std::string text;
    const CClipActionsRecordsItem* records = clipActions->m_ClipActionsRecords.get();
    // A clip without records gives empty text.
    if (records == nullptr)
        return text;
    for (int i = 0; i < records->GetSize(); ++i)
        text += DistillClipEventRecord(static_cast<const CClipActionsRecordItem*>(records->GetItem(i)));
    return text;
}

} // namespace AS
