#pragma once

#include "ASTuning.h"

#include <string>

class CDoInitActionsTag;
class CInterface;

namespace AS2 {
class OopInfo;
}

// The texts of the scripts of a movie, as the document holds them. Each entry
// decompiles only when the decompile switch of the options is set, and answers the
// empty text otherwise.
namespace Tavro {

class CDistiller;

// An init-clip script: when it defines an ActionScript 2 class or interface, that goes
// into `classes` and the text is empty; otherwise "#initclip n", the script and
// "#endinitclip".
std::string DistillDoInitActions(AS2::OopInfo& classes, const AS::Tuning& tuning, CDoInitActionsTag* tag,
                                 CInterface* iface, int swfVersion, int n);
// The same with the class table, options, interface and movie of a conversion.
std::string DistillDoInitActions(CDistiller* distiller, CDoInitActionsTag* tag, int n);

} // namespace Tavro
