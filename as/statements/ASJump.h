#pragma once

#include "as/engine/ASAction.h"

#include <cstdint>

namespace AS {

// Stands for every action whose code has no node class; does nothing.
class Nop : public Action {
    AS_NODE_CLASS(Nop, Action)
public:
    void OnParse(Parser&) override {}
};

// The End action; does nothing.
class ActionEnd : public Action {
    AS_NODE_CLASS(ActionEnd, Action)
public:
    void OnParse(Parser&) override {}
};

// A branch. m_Offset counts nodes: the target is the jump's own index + m_Offset
// once the action list has been made into nodes.
class Jump : public Action {
    AS_NODE_CLASS(Jump, Action)
public:
    bool operator==(const Action& other) const override;

    std::int64_t m_Offset = 0;
    // The record's branch distance landed on an action.
    bool m_TargetValid = true;
};

class ActionJump : public Jump {
    AS_NODE_CLASS(ActionJump, Jump)
public:
    void InitWith(const CAction* record, ActionFactory& factory) override;
    // A forward jump that nothing consumed skips the dead code it jumps over.
    void OnParse(Parser& parser) override;
};

class ActionIf : public Jump {
    AS_NODE_CLASS(ActionIf, Jump)
public:
    void InitWith(const CAction* record, ActionFactory& factory) override;
    // A forward branch goes to the conditional parser; a backward one that no loop
    // took is dropped with a warning.
    void OnParse(Parser& parser) override;
};

} // namespace AS
