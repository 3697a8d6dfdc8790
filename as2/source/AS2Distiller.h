#pragma once

#include "ASTuning.h"

class CDoInitActionsTag;
class CInterface;

namespace AS2 {

class OopInfo;

// Rebuilds ActionScript 2 classes and interfaces from the init-clip scripts that
// define them.
struct Distiller {
    AS::Tuning m_Tuning;
    CInterface* m_Interface = nullptr;
    int m_SwfVersion = 6;

    // True when the script defines a class or an interface, which is then stored in
    // `info` under `id`.
    bool Distill(OopInfo& info, const CDoInitActionsTag* tag, int id) const;
};

} // namespace AS2
