#pragma once

#include "ASAction.h"

namespace AS {

class Context;

// if (condition) then-block else else-block (children 0 to 2; blocks may be null).
class IfThenElse : public Action {
    AS_NODE_CLASS(IfThenElse, Action)
public:
    IfThenElse() { AddSlots(3); }
    void OnParse(Parser&) override {}
};

// condition ? value when true : value when false.
class Conditional : public Action {
    AS_NODE_CLASS(Conditional, Action)
public:
    Conditional()
    {
        SetPriority(4);
        SetExpression(true);
        AddSlots(3);
    }
    void OnParse(Parser&) override {}
    // Each part in parentheses when it binds no tighter than the conditional.
    void OnWrite(StringStream& out) const override;
};

// A conditional jump out of a loop or a function: if (condition) break, continue or
// return (child 0).
class ConditionalStatement : public Action {
    AS_NODE_CLASS(ConditionalStatement, Action)
public:
    ConditionalStatement() { AddSlots(1); }
    void OnParse(Parser& parser) override;
};

// Rebuilds an if statement or a conditional expression from a forward If.
class IfParser {
public:
    explicit IfParser(Context& context) : m_Context(context) {}
    // Consumes the If at the parser's index and both branches up to where they meet.
    void Parse(Parser& parser);

private:
    Context& m_Context;
};

} // namespace AS
