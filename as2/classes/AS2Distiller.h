#pragma once

#include "as/support/ASTuning.h"

#include <functional>

class CDoInitActionsTag;
class CInterface;

namespace AS2 {

class OopInfo;

// The entry of the class rebuilding: a plain record filled by the caller.
struct Distiller {
    AS::Tuning m_Tuning;
    CInterface* m_Interface = nullptr;
    int m_SwfVersion = 6;

    // Rebuilds the class or interface an init-clip script defines into `info` under
    // `id`; true when it did. False leaves nothing stored: the script is then an
    // ordinary init-clip script. Only a cancellation leaves it as an exception.
    // `confirm`, when given, is asked once the script is known to define a class and
    // before it is rebuilt: false leaves the script as it is.
    bool Distill(OopInfo& info, const CDoInitActionsTag* tag, int id,
                 const std::function<bool()>& confirm = {}) const;
};

} // namespace AS2
