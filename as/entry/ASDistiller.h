#pragma once

#include "as/support/ASTuning.h"

#include <string>

class CActionsItem;
class CActionsView;
class CButtonCondActionItem;
class CClipActionsItem;
class CClipActionsRecordItem;
class CDefineButton2Tag;
class CDefineButtonTag;
class CDoActionTag;
class CDoInitActionsTag;
class CInterface;

namespace AS {

// The decompiler as the rest of the system sees it: the ActionScript of a frame, an
// init clip, a button or a placed clip's events, with the handler heads the authoring
// tool expects. A plain record filled by the caller; its operations keep no state.
// A script that fails prints the error comment in place of its text and warns through
// m_Interface; heads and braces stay around it. A cancellation reaches the caller.
struct Distiller {
    Tuning m_Tuning;
    CInterface* m_Interface = nullptr;  // never null when called: a do-nothing one for no reports
    int m_SwfVersion = 6;

    std::string DistillDoAction(const CDoActionTag* tag) const;
    // A frame script's text from a list the caller already holds: a tag that keeps its
    // list as bytes would otherwise read a second copy of it.
    std::string DistillDoAction(const CActionsItem* actions) const;
    // A list a tag may keep as bytes: a long script is then never held whole.
    std::string DistillDoAction(const CActionsView& actions) const;
    // "#initclip n", the script, "#endinitclip" (no line break after it); in the
    // converter's build a blank line before and after the script.
    std::string DistillDoInitActions(const CDoInitActionsTag* tag, long n) const;
    // "on (press)" and the script in braces.
    std::string DistillButtonAction(const CActionsItem* actions) const;
    std::string DistillButtonAction(const CDefineButtonTag* tag) const;
    // "on (conditions)" and the script in braces, then a line break.
    std::string DistillButtonRecord(const CButtonCondActionItem* record) const;
    // Every condition record of the button, in order.
    std::string DistillButton2Action(const CDefineButton2Tag* tag) const;
    // "onClipEvent(events)" and the script in braces for clip events, "on(events)" and
    // the same script again for button events; empty without events.
    std::string DistillClipEventRecord(const CClipActionsRecordItem* record) const;
    std::string DistillClipEventAction(const CClipActionsItem* clipActions) const;
};

// The events of a button condition record, joined by ", " ("keyPress \"<Enter>\"",
// "rollOver", "press", ...), in the order of the build `profile` names.
std::string GetButtonCondition(const CButtonCondActionItem* record, EngineProfile profile = EngineProfile::Main);
// The events of a clip-actions record: clip events first, then button events.
std::string GetClipEventCondition(const CClipActionsRecordItem* record, EngineProfile profile = EngineProfile::Main);
// The key of a key code: names for the special keys up to 19 ("<Left>", empty for
// codes without one), the character of that code from 20 up, as UTF-8.
std::string GetKeyCode(int code);

} // namespace AS
