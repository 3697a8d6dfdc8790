#pragma once

#include "as/engine/ASAction.h"

#include <array>
#include <cstdint>
#include <string>

namespace AS {

// Try: the try, catch and finally blocks that follow it, of the sizes in its record.
// Parsed, it becomes the try statement: children the try block, the catch block and
// the finally block (null when absent).
class ActionTry : public Action {
    AS_NODE_CLASS(ActionTry, Action)
public:
    enum Part : std::size_t { TRY = 0, CATCH = 1, FINALLY = 2 };
    // Where a block ends: the record's action index, an offset from the node's own
    // index once the action list has been made into nodes.
    struct End {
        std::int64_t offset = 0;
        bool valid = true;
    };

    ActionTry() { AddSlots(3); }
    void InitWith(const CAction* record, ActionFactory& factory) override;
    void OnParse(Parser& parser) override;
    void OnWrite(StringStream& out) const override;
    bool operator==(const Action& other) const override;
    // The index at which each block starts, for a node at `index` of a list of
    // `size` nodes: blocks reaching past the list end with it.
    std::array<std::size_t, 4> Bounds(std::size_t index, std::size_t size) const;

    std::array<End, 3> m_Ends;
    bool m_HasCatch = false;
    bool m_HasFinally = false;
    bool m_CatchInRegister = false;
    std::uint8_t m_CatchRegister = 0;
    // The movie's bytes; as parsed, the text the catch clause names.
    std::string m_CatchName;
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
