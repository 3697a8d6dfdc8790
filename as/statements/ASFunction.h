#pragma once

#include "as/engine/ASAction.h"
#include "as/engine/ASSourceList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace AS {

class ActionFactory;
class Block;
class Context;
class RegisterPool;

// The name and parameter names of a function.
struct FunctionHeader {
    // "function ", the name, "(", the parameters separated by ", ", ")".
    std::string ToString() const;

    std::string m_Name;
    std::vector<std::string> m_Args;
};

// DefineFunction and DefineFunction2: the header from the record, the body the
// nodes up to m_BodyEnd (an offset from the node's own index once the action list
// has been made into nodes). Names hold the movie's bytes.
class DefineFunction : public Action {
    AS_NODE_CLASS(DefineFunction, Action)
public:
    // What the register naming of a DefineFunction2 record had to mend.
    enum : std::uint8_t {
        NAMES_BEYOND_COUNT = 1,   // preloads or parameters past the declared count, dropped
        PARAMETER_RENAMED = 2,    // a register parameter whose name was taken or unusable
    };

    // Cuts the body out of the list and hands it to the function parser; a named
    // function becomes a statement, an anonymous one an expression.
    void OnParse(Parser& parser) override;
    void SetArg(std::size_t index, const std::string& name) { m_Args.at(index) = name; }

    std::string m_Name;
    std::vector<std::string> m_Args;
    // The parameter names as the record has them, where m_Args may hold a register's.
    std::vector<std::string> m_RecordArgs;
    // Indexed by register number; empty for the older function action.
    std::vector<std::string> m_RegisterNames;
    std::int64_t m_BodyEnd = 0;
    bool m_BodyEndValid = true;
    // The registers of the function's own, from 0; the others are those of the code
    // around it.
    std::size_t m_LocalRegisters = 256;
    std::uint8_t m_NameIssues = 0;
};

class ActionDefineFunction : public DefineFunction {
    AS_NODE_CLASS(ActionDefineFunction, DefineFunction)
public:
    void InitWith(const CAction* record, ActionFactory& factory) override;
};

class ActionDefineFunction2 : public DefineFunction {
    AS_NODE_CLASS(ActionDefineFunction2, DefineFunction)
public:
    // Registers 1, 2, ... take the preloaded names in the order this, arguments,
    // super, _root, _parent, _global; parameters in registers take theirs. A
    // parameter whose name another parameter or a preload also holds, or that cannot
    // stand in source, is named after its register, so that no name stands for two
    // values.
    void InitWith(const CAction* record, ActionFactory& factory) override;
};

// A function with its body (child 0, a Block). An anonymous one is a value.
class FunctionDefinition : public Action {
    AS_NODE_CLASS(FunctionDefinition, Action)
public:
    FunctionDefinition()
    {
        SetPriority(26);
        AddSlots(1);
    }
    // A definition with a new, empty body.
    static FunctionDefinition* Create(ActionFactory& factory);
    // The body always gets braces.
    void SetBody(Block* body);
    Block* GetBody() const;
    void SetHeader(const FunctionHeader& header);
    const FunctionHeader& GetHeader() const { return m_Header; }

    void OnParse(Parser&) override {}
    // The header and the braced body; after an anonymous function the enclosing
    // statement goes on at its own indentation on a new line.
    void OnWrite(StringStream& out) const override;

private:
    FunctionHeader m_Header;
};

// return, with the value (child 0) or without.
class Return : public Action {
    AS_NODE_CLASS(Return, Action)
public:
    Return() { AddSlots(1); }
    // Takes the stack top as the value when there is one and becomes a statement.
    void OnParse(Parser& parser) override;
    void OnWrite(StringStream& out) const override;

    // Made from a jump to the end of the function body rather than from a return
    // action: at the end of the body it says nothing.
    bool m_FromJump = false;
};

class ActionReturn : public Action {
    AS_NODE_CLASS(ActionReturn, Action)
public:
    void OnParse(Parser& parser) override;
};

// Rebuilds a function definition from its body nodes.
class FunctionParser {
public:
    static FunctionDefinition* Parse(const DefineFunction* function, SourceList body);

private:
    FunctionParser(const DefineFunction* function, SourceList body);

    FunctionDefinition* DoParse();
    // Old-style bodies: the pushes that save the registers the body overwrites, and
    // the stores that restore them at its end.
    struct Prologue {
        std::size_t pushes = 0;              // whole pushes of registers
        std::size_t partial = 0;             // leading registers of the push after them
        std::vector<std::uint16_t> saved;    // the registers, in push order
    };
    void RemovePrologueAndEpilogue();
    Prologue FindPrologue() const;
    std::size_t FindEpilogueStart() const;
    std::size_t CalcRestoreRegsSectionSize(std::size_t last) const;
    bool FindFunctionEpilogue(std::size_t& start) const;
    // Jumps that leave the body become returns.
    void FixJumps();
    bool UsesRegistersBeyondCount() const;
    void MakeRegisterPool(RegisterPool& pool);
    void BindRegisters(RegisterPool& pool);
    void NormalizeReturns(Block* body) const;
    // The parameter names the header prints, each one that the text renames with its
    // own in a comment.
    std::vector<std::string> NameParameters();

    Context& m_Context;
    SourceList m_Source;
    const DefineFunction* m_Function;
};

// The first use of register 0 in `node` outside nested functions; null when there is
// none.
const Action* GetReg0(const Action* node);

} // namespace AS
