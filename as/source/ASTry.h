#pragma once

#include "ASAction.h"

namespace AS {

// Try: the try, catch and finally blocks that follow.
class ActionTry : public Action {
    AS_NODE_CLASS(ActionTry, Action)
public:
    void OnParse(Parser& parser) override;
};

// Throw: the statement "throw" and the value taken from the stack (child 0 of the
// statement node it makes).
class ActionThrow : public Action {
    AS_NODE_CLASS(ActionThrow, Action)
public:
    void OnParse(Parser& parser) override;
    void OnWrite(StringStream& out) const override;
};

} // namespace AS
