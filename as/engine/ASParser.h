#pragma once

#include "as/engine/ASAction.h"
#include "as/engine/ASStack.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace AS {

class Block;
class Context;
class SourceList;
class ActionFactory;

// A read of _target: the value, and the number of statements there were when it was
// read. A target set back to that value is the target the reading ran in.
struct TargetRead {
    Action* value;
    std::size_t statements;
};

// Where the bottom of the stack came to read from an array of values kept
// (SpilledValues): the array, and the number of statements there were once it held
// them all.
struct SpillMark {
    Action* array;
    std::size_t statements;
};

// What a PushDuplicate leaves for the If after it when the two may be the compiled form
// of a || b or a && b: value, PushDuplicate, Nots, If end, Pop, b, end. The conditional
// parser of that If then parses b once, as the code the If falls through to, and makes
// the operator of it when b leaves one value and no statement.
struct ShortCircuitStart {
    const SourceList* list = nullptr;
    // The If, and where it jumps (bounded by the list).
    std::size_t at = 0;
    std::size_t end = 0;
    // The value duplicated, as it stood before its copies.
    Action* value = nullptr;
    // An odd number of Nots: a && b.
    bool negate = false;
    // The stack under the value, which b must leave as it is.
    std::vector<Action*> below;
    // The declaration of the local the copies went through, or null.
    Action* declaration = nullptr;
    // The local counter before the duplicate.
    std::int32_t locals = 0;
};

// Counts the parsers running inside one another for the nesting cap.
class ParserNesting {
public:
    explicit ParserNesting(Context& context);
    ~ParserNesting();
    ParserNesting(const ParserNesting&) = delete;
    ParserNesting& operator=(const ParserNesting&) = delete;

private:
    Context& m_Context;
};

// A stack-simulating parser over one source list: each node's OnParse pushes
// expressions on the stack or appends statements.
class Parser {
public:
    // Passed to the constructor to ask for a stack or a register pool of its own.
    static constexpr Stack* OWN_STACK = nullptr;
    static constexpr RegisterPool* OWN_REGISTER_POOL = nullptr;

    Parser(Context& context, Stack* stack, RegisterPool* registers);
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Parses the whole list into a new Block of the statements; null for no list.
    // With m_KeepsLeftovers, values with an effect that nothing took from the stack
    // become statements where they were made: the player ran them.
    Block* Parse(SourceList* list);
    // Parses the node at m_Index and moves on to m_Next (always forward).
    void ParseAction();

    // Parse in steps, for the links of an else-if chain that one parser takes one
    // after another: from `index` of `list`, up to `end`, then the Block. Unlike
    // Parse, these do not count towards the nesting cap.
    void Start(SourceList* list, std::size_t index);
    void ParseUntil(std::size_t end);
    // Moves on to m_Next, as after a node's parse.
    void Advance() { m_Index = m_Next > m_Index ? m_Next : m_Index + 1; }
    Block* Finish();

    ActionFactory& Factory() const;
    // With m_KeepsLeftovers: for each value on the stack from m_LeftoverBase up, the
    // number of statements there were when it was made.
    const std::vector<std::size_t>& PushMarks() const { return m_PushMarks; }
    // With m_MarksSpills: the first and the last time the bottom of the stack came to
    // read from another array; none when it never did.
    const std::optional<SpillMark>& FirstSpill() const { return m_FirstSpill; }
    const std::optional<SpillMark>& LastSpill() const { return m_LastSpill; }
    Stack& GetStack() const { return *m_Stack; }
    RegisterPool& GetRegisters() const { return *m_Registers; }
    void AddStatement(Action* statement);
    // The last statement, or null when there is none.
    Action* LastStatement() const { return m_Statements.empty() ? nullptr : m_Statements.back(); }
    void RemoveLastStatement() { m_Statements.pop_back(); }

    Context& m_Context;
    SmartPtr<RegisterPool> m_Registers;
    SmartPtr<Stack> m_Stack;
    SourceList* m_Source = nullptr;
    std::vector<Action*> m_Statements;
    std::size_t m_Index = 0;
    std::size_t m_Next = 0;
    bool m_KeepsLeftovers = false;
    // With m_KeepsLeftovers, whether FirstSpill and LastSpill are kept.
    bool m_MarksSpills = false;
    // The stack items below this one belong to the code around the list: leftovers are
    // only those made above it.
    std::size_t m_LeftoverBase = 0;
    // The reads of _target among the values made here, for the tellTarget blocks.
    std::vector<TargetRead> m_TargetReads;
    // Left by the latest PushDuplicate for the If it may make a || b or a && b with.
    std::optional<ShortCircuitStart> m_ShortCircuit;

private:
    void KeepLeftovers();
    // The array the bottom of the stack reads from, or null.
    Action* SpillArray() const;

    std::vector<std::size_t> m_PushMarks;
    std::optional<SpillMark> m_FirstSpill;
    std::optional<SpillMark> m_LastSpill;
};

} // namespace AS
