#pragma once

#include "as/engine/ASOperatorBases.h"

#include <cstdint>

namespace AS {

class ActionFactory;
class Block;

// with (object) body: child 0 the object, child 1 the body Block.
class With : public Action {
    AS_NODE_CLASS(With, Action)
public:
    With() { AddSlots(2); }
    static With* Create(ActionFactory& factory, Action* object, Block* body);
    void OnParse(Parser&) override {}
    void OnWrite(StringStream& out) const override;
};

// With: a block of the following nodes up to m_BlockEnd (an offset from the node's
// own index once the action list has been made into nodes).
class ActionWith : public UnaryAction {
    AS_NODE_CLASS(ActionWith, UnaryAction)
public:
    void InitWith(const CAction* record, ActionFactory& factory) override;
    // The object from the stack and the block, parsed with the stack and registers
    // of the code around it; a block reaching past the list ends with it.
    void OnParse(Parser& parser) override;

    std::int64_t m_BlockEnd = 0;
    bool m_BlockEndValid = true;
};

// Parses the nodes after the parser's current one up to `end` (clamped to the list,
// and never before them) with the parser's stack and registers, and moves the parser
// past them.
Block* ParseFollowingBlock(Parser& parser, std::int64_t end);

} // namespace AS
