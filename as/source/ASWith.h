#pragma once

#include "ASOperatorBases.h"

#include <cstdint>

namespace AS {

// with (object) body: child 0 the object, child 1 the body Block.
class With : public Action {
    AS_NODE_CLASS(With, Action)
public:
    With() { AddSlots(2); }
    void OnParse(Parser&) override {}
};

// With: a block of the following nodes up to m_BlockEnd (an offset from the node's
// own index once the action list has been made into nodes).
class ActionWith : public UnaryAction {
    AS_NODE_CLASS(ActionWith, UnaryAction)
public:
    void InitWith(const CAction* record) override;
    void OnParse(Parser& parser) override;

    std::int64_t m_BlockEnd = 0;
    bool m_BlockEndValid = true;
};

} // namespace AS
