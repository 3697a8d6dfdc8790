#pragma once

#include "engine/ASAction.h"

namespace AS {

// Extends: subclass.prototype = new superclass().
class ActionExtends : public Action {
    AS_NODE_CLASS(ActionExtends, Action)
public:
    void OnParse(Parser& parser) override;
};

// ImplementsOp: collects the class constructor (child 0) and its interfaces for the
// class rebuilding; it writes nothing and leaves nothing on the stack.
class ActionImplements : public Action {
    AS_NODE_CLASS(ActionImplements, Action)
public:
    ActionImplements() { AddSlots(1); }
    void OnParse(Parser& parser) override;
};

} // namespace AS
