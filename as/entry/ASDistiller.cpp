/*
 * Turns the action records of frames, init clips, buttons and placed clips into ActionScript text
 * with handler heads. Each body goes through MakeActionsAndParse with the Distiller's tuning,
 * interface and SWF version, and handler bodies are wrapped in a forced block. Heads list the set
 * event flags as words joined by ", ". Clip events come in a fixed order and button events in an
 * order the profile picks, and a key event is written as a keyPress string literal.
 */
#include "as/entry/ASDistiller.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/ButtonConditions.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/display/Buttons.h"
#include "as/entry/ASPipeline.h"
#include "as/support/ASStringStream.h"
#include "as/support/ASText.h"

#include <array>
#include <utility>

namespace AS {

namespace {

// Indexed by key code 0 to 19; an empty entry means the code has no key name.
const std::array<const char*, 20> keyCodes = {
    "",       "<Left>",   "<Right>",  "<Home>", "<End>", "<Insert>", "<Delete>", "", "<Backspace>", "",
    "",       "",         "",         "<Enter>", "<Up>", "<Down>",   "<PageUp>", "<PageDown>", "<Tab>", "<Escape>"};

// Words joined by ", ".
class WordList {
public:
    void Append(const std::string& word)
    {
        // The separator goes in only between words, so an empty list gives an empty string.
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
    // Example: code 13 gives "<Enter>"; code 7 has no name, so the key becomes the one character
    // whose code is 7.
    std::string key = GetKeyCode(code);
    if (key.empty() && code > 0 && code < static_cast<int>(keyCodes.size()))
        key = std::string(1, static_cast<char>(code));
    if (key.empty())
        return;
    std::string literal;
    // Example: a byte 0x07 still raw after escaping is written as \x07, high nibble then low
    // nibble taken from digits.
    for (char c : Escaper::GetInstance().EscapeString(key)) {
        const auto byte = static_cast<unsigned char>(c);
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
    // Null flags give an empty head, which DistillClipEventRecord takes as no clip events.
    if (flags == nullptr)
        return {};
    // These words come in this fixed order whatever the profile.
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

// The button events of a button condition or a clip-actions record, and the key code
// of its key event (0: none).
struct ButtonEvents {
    bool rollOver, rollOut, press, release, dragOver, dragOut, releaseOutside;
    int keyCode;
};

enum class Event { Key, RollOver, RollOut, Press, Release, DragOver, DragOut, ReleaseOutside };
using EventOrder = std::array<Event, 8>;

// The orders in which the heads of handlers list their events: buttons and button events
// of clips, as each build writes them.
constexpr EventOrder kButtonOrder = {Event::Key, Event::RollOver, Event::RollOut, Event::Press,
                                     Event::Release, Event::DragOver, Event::DragOut, Event::ReleaseOutside};
// In kConverterClipButtonOrder the key comes after releaseOutside rather than first; changing an
// order changes only the sequence of words in the heads.
constexpr EventOrder kConverterButtonOrder = {Event::Key, Event::DragOut, Event::DragOver, Event::ReleaseOutside,
                                              Event::Release, Event::Press, Event::RollOut, Event::RollOver};
constexpr EventOrder kClipButtonOrder = {Event::Key, Event::DragOut, Event::DragOver, Event::RollOut,
                                         Event::RollOver, Event::ReleaseOutside, Event::Release, Event::Press};
constexpr EventOrder kConverterClipButtonOrder = {Event::DragOut, Event::DragOver, Event::RollOut, Event::RollOver,
                                                  Event::ReleaseOutside, Event::Key, Event::Release, Event::Press};

std::string ButtonEventWords(const ButtonEvents& e, const EventOrder& order)
{
    WordList words;
    for (const Event event : order) {
        // Each event is looked at once, in the order's sequence, so the words follow the order and
        // not the layout of ButtonEvents.
        switch (event) {
        // AppendKey adds nothing for code 0, so a missing key event leaves no word.
        case Event::Key: AppendKey(words, e.keyCode); break;
        case Event::RollOver: words.AppendIf(e.rollOver, "rollOver"); break;
        case Event::RollOut: words.AppendIf(e.rollOut, "rollOut"); break;
        case Event::Press: words.AppendIf(e.press, "press"); break;
        case Event::Release: words.AppendIf(e.release, "release"); break;
        case Event::DragOver: words.AppendIf(e.dragOver, "dragOver"); break;
        case Event::DragOut: words.AppendIf(e.dragOut, "dragOut"); break;
        case Event::ReleaseOutside: words.AppendIf(e.releaseOutside, "releaseOutside"); break;
        }
    }
    return words.str();
}

std::string GetBtnSpriteFlags(const CClipActionsRecordItem* record, EngineProfile profile)
{
    // Only the button events of a clip record; its clip events are written by GetSpriteFlags.
    const CClipEventFlagsItem* flags = record->m_EventFlags.get();
    if (flags == nullptr)
        return {};
    // The key code counts only when the key-press flag is set; otherwise 0 makes AppendKey write
    // nothing.
    const ButtonEvents events = {flags->m_ClipEventRollOver, flags->m_ClipEventRollOut,
                                 flags->m_ClipEventPress,    flags->m_ClipEventRelease,
                                 flags->m_ClipEventDragOver, flags->m_ClipEventDragOut,
                                 flags->m_ClipEventReleaseOutside, flags->m_ClipEventKeyPress ? record->m_KeyCode : 0};
    return ButtonEventWords(events, profile == EngineProfile::Converter ? kConverterClipButtonOrder : kClipButtonOrder);
}

} // namespace

std::string GetKeyCode(int code)
{
    // Codes outside 0 to 255 have no key and give an empty string.
    if (code < 0 || code > 0xFF)
        return {};
    // Names below 20 come from keyCodes, where some entries are empty.
    if (code < static_cast<int>(keyCodes.size()))
        return keyCodes[static_cast<std::size_t>(code)];
    // The character of that code, as UTF-8.
    const auto c = static_cast<unsigned>(code);
    if (c < 0x80)
        return std::string(1, static_cast<char>(c));
    // Two UTF-8 bytes suffice because c is at most 255. Example: 0xE9 gives 0xC3 0xA9, and 0xFF
    // gives 0xC3 0xBF.
    return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
}

std::string GetButtonCondition(const CButtonCondActionItem* record, EngineProfile profile)
{
    // Two state changes each feed dragOver and dragOut: entering the pressed state from outside or
    // from idle counts as dragOver, and leaving it outward or to idle counts as dragOut.
    // m_CondKeyPress fills the key code.
    const ButtonEvents events = {record->m_CondIdleToOverUp,
                                 record->m_CondOverUpToIdle,
                                 record->m_CondOverUpToOverDown,
                                 record->m_CondOverDownToOverUp,
                                 record->m_CondOutDownToOverDown || record->m_CondIdleToOverDown,
                                 record->m_CondOverDownToOutDown || record->m_CondOverDownToIdle,
                                 record->m_CondOutDownToIdle,
                                 record->m_CondKeyPress};
    return ButtonEventWords(events, profile == EngineProfile::Converter ? kConverterButtonOrder : kButtonOrder);
}

std::string GetClipEventCondition(const CClipActionsRecordItem* record, EngineProfile profile)
{
    WordList words;
    // Empty parts are skipped so that no stray separator appears, and clip events stay ahead of
    // button events.
    for (const std::string& part : {GetSpriteFlags(record->m_EventFlags.get()), GetBtnSpriteFlags(record, profile)})
        if (!part.empty())
            words.Append(part);
    return words.str();
}

namespace {

// The text of one script body, decompiled into `out`.
void WriteScript(const Distiller& d, const CActionsItem* actions, StringStream& out)
{
    // The text goes straight into `out`, so whatever the caller wrote before stays in front of the
    // script.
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
    // The tag's own view is passed on, so a tag that keeps its actions as bytes is read through
    // the view overload.
    return DistillDoAction(tag->ViewActions());
}

std::string Distiller::DistillDoAction(const CActionsItem* actions) const
{
    // Wrapping the list in a view lets every overload share the one that parses.
    return DistillDoAction(CActionsView(actions));
}

std::string Distiller::DistillDoAction(const CActionsView& actions) const
{
    StringStream out(m_Tuning.look, 0);
    MakeActionsAndParse(actions, out, m_Tuning, m_Interface, m_SwfVersion);
    return out.str();
}

std::string Distiller::DistillDoInitActions(const CDoInitActionsTag* tag, long n) const
{
    // The converter's build sets the script off by a blank line on either side.
    const char* gap = m_Tuning.profile == EngineProfile::Converter ? "\n" : "";
    StringStream out(m_Tuning.look, 0);
    out << "#initclip " << n << '\n' << gap;
    WriteScript(*this, tag->m_Actions.get(), out);
    out << gap << gap << "#endinitclip";
    return out.str();
}

std::string Distiller::DistillButtonAction(const CActionsItem* actions) const
{
    // The head keeps a space after "on", as button records do; clip records write "on(" without
    // one.
    return "on (press)" + Block(*this, actions);
}

std::string Distiller::DistillButtonAction(const CDefineButtonTag* tag) const
{
    return DistillButtonAction(tag->m_Actions.get());
}

std::string Distiller::DistillButtonRecord(const CButtonCondActionItem* record) const
{
    // Each record ends with a line break, so records joined by DistillButton2Action stand on
    // separate lines.
    return "on (" + GetButtonCondition(record, m_Tuning.profile) + ")" + Block(*this, record->m_Actions.get()) + "\n";
}

std::string Distiller::DistillButton2Action(const CDefineButton2Tag* tag) const
{
    std::string text;
    // No condition list gives an empty string.
    if (tag->m_Actions == nullptr)
        return text;
    // Items are cast to condition records and taken in their stored order.
    for (int i = 0; i < tag->m_Actions->GetSize(); ++i)
        text += DistillButtonRecord(static_cast<const CButtonCondActionItem*>(tag->m_Actions->GetItem(i)));
    return text;
}

std::string Distiller::DistillClipEventRecord(const CClipActionsRecordItem* record) const
{
    const std::string body = Block(*this, record->m_Actions.get());
    std::string text;
    // A record with both kinds of events gives two handlers back to back, with no line break
    // between or after them.
    if (const std::string clip = GetSpriteFlags(record->m_EventFlags.get()); !clip.empty())
        text += "onClipEvent(" + clip + ")" + body;
    if (const std::string button = GetBtnSpriteFlags(record, m_Tuning.profile); !button.empty())
        text += "on(" + button + ")" + body;
    return text;
}

std::string Distiller::DistillClipEventAction(const CClipActionsItem* clipActions) const
{
    std::string text;
    const CClipActionsRecordsItem* records = clipActions->m_ClipActionsRecords.get();
    // No record list gives an empty string.
    if (records == nullptr)
        return text;
    for (int i = 0; i < records->GetSize(); ++i)
        text += DistillClipEventRecord(static_cast<const CClipActionsRecordItem*>(records->GetItem(i)));
    return text;
}

} // namespace AS
