#pragma once

#include "ASAction.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AS {

class SourceList;

// The name and parameter names of a function.
struct FunctionHeader {
    std::string m_Name;
    std::vector<std::string> m_Args;
};

// DefineFunction and DefineFunction2: the header from the record, the body the
// nodes up to m_BodyEnd (an offset from the node's own index once the action list
// has been made into nodes). Names hold the movie's bytes.
class DefineFunction : public Action {
    AS_NODE_CLASS(DefineFunction, Action)
public:
    // Cuts the body out of the list and hands it to the function parser; a named
    // function becomes a statement, an anonymous one an expression.
    void OnParse(Parser& parser) override;

    std::string m_Name;
    std::vector<std::string> m_Args;
    // Indexed by register number; empty for the older function action.
    std::vector<std::string> m_RegisterNames;
    std::int64_t m_BodyEnd = 0;
    bool m_BodyEndValid = true;
};

class ActionDefineFunction : public DefineFunction {
    AS_NODE_CLASS(ActionDefineFunction, DefineFunction)
public:
    void InitWith(const CAction* record) override;
};

class ActionDefineFunction2 : public DefineFunction {
    AS_NODE_CLASS(ActionDefineFunction2, DefineFunction)
public:
    // Registers 1, 2, ... take the preloaded names in the order this, arguments,
    // super, _root, _parent, _global; parameters in registers take theirs.
    void InitWith(const CAction* record) override;
};

// A function with its body (child 0, a Block).
class FunctionDefinition : public Action {
    AS_NODE_CLASS(FunctionDefinition, Action)
public:
    FunctionDefinition()
    {
        SetPriority(26);
        AddSlots(1);
    }
    void OnParse(Parser&) override {}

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
};

class ActionReturn : public Action {
    AS_NODE_CLASS(ActionReturn, Action)
public:
    void OnParse(Parser& parser) override;
};

// Rebuilds a function definition from its body nodes.
class FunctionParser {
public:
    static FunctionDefinition* Parse(const DefineFunction* function, const SourceList& body);
};

} // namespace AS
