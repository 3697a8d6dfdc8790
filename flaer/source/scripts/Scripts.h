#pragma once

#include <string>

class CClipActionsItem;
class CDefineButton2Tag;
class CDefineButtonTag;
class CDoActionTag;
class CInterface;

namespace AS {
struct Tuning;
}

// Every script of a movie that the document holds as text goes through these entries
// to the decompiler. Each gives the empty text when the options switch decompiling off;
// a script that does not decompile gives the decompiler's error comment and warning.
namespace Tavro {

std::string DistillDoAction(const AS::Tuning& tuning, const CDoActionTag* tag, CInterface* messages, int swfVersion);
// "on (press)" around the button's script.
std::string DistillButtonAction(const AS::Tuning& tuning, const CDefineButtonTag* tag, CInterface* messages, int swfVersion);
// One "on (...)" handler per condition record.
std::string DistillButton2Action(const AS::Tuning& tuning, const CDefineButton2Tag* tag, CInterface* messages,
                                 int swfVersion);
// One handler per clip-event record: onClipEvent for clip events, on for button events.
std::string DistillClipAction(const AS::Tuning& tuning, const CClipActionsItem* actions, CInterface* messages,
                              int swfVersion);

} // namespace Tavro
