#pragma once

#include "as/support/ASTuning.h"

#include <string>

class CClipActionsItem;
class CDefineButton2Tag;
class CDefineButtonTag;
class CDoActionTag;
class CDoInitActionsTag;
class CInterface;

namespace AS2 {
class OopInfo;
}

// Every script of a movie that the document holds as text goes through these entries
// to the decompiler. Each decompiles only when the decompile switch of the options is
// set, and answers the empty text otherwise; a script that does not decompile gives the
// decompiler's error comment and warning.
namespace Tavro {

class CConversion;

std::string DistillDoAction(const AS::Tuning& tuning, const CDoActionTag* tag, CInterface* iface, int swfVersion);
// "on (press)" around the button's script; nothing for a button without actions.
std::string DistillButtonAction(const AS::Tuning& tuning, const CDefineButtonTag* tag, CInterface* iface, int swfVersion);
// One "on (...)" handler per condition record.
std::string DistillButton2Action(const AS::Tuning& tuning, const CDefineButton2Tag* tag, CInterface* iface,
                                 int swfVersion);
// One handler per clip-event record: onClipEvent for clip events, on for button events.
std::string DistillClipAction(const AS::Tuning& tuning, const CClipActionsItem* actions, CInterface* iface,
                              int swfVersion);
// An init-clip script: when it defines an ActionScript 2 class or interface, that goes
// into `classes` and the text is empty; otherwise "#initclip n", the script and
// "#endinitclip".
std::string DistillDoInitActions(AS2::OopInfo& classes, const AS::Tuning& tuning, const CDoInitActionsTag* tag,
                                 CInterface* iface, int swfVersion, int n);
// The same with the class table, options, interface and movie of a conversion.
std::string DistillDoInitActions(CConversion* conversion, const CDoInitActionsTag* tag, int n);

} // namespace Tavro
