#pragma once

#include "as/engine/ASOperatorBases.h"

#include <string>

namespace AS {

class ActionFactory;

// The value of a name or member expression: a bare identifier, the expression itself
// (members, registers, locals), or an eval( ) form for any other name.
class Eval : public UnaryAction {
    AS_NODE_CLASS(Eval, UnaryAction)
public:
    Eval()
    {
        SetPriority(26);
        SetExpression(true);
    }
    static Eval* Evaluate(ActionFactory& factory, Action* x);
    // Pops the name expression and pushes its evaluation.
    static void EvaluateStackTop(Parser& parser);
    void OnWrite(StringStream& out) const override;
    // Whether the node prints in the eval( ) form, which reads as a call.
    bool PrintsAsCall() const;
};

// The one printed form of every call: the callee (child 0) and its arguments.
class FunctionCall : public Action {
    AS_NODE_CLASS(FunctionCall, Action)
public:
    FunctionCall()
    {
        SetPriority(25);
        SetExpression(true);
        AddSlots(1);
    }
    // A call of `callee` with no arguments yet; callers append them.
    static FunctionCall* Create(ActionFactory& factory, Action* callee);
    // A call of the name evaluated: an identifier prints bare, any other name in an
    // eval( ) form.
    static FunctionCall* Create(ActionFactory& factory, const std::string& name);
    void OnParse(Parser&) override {}
    void OnWrite(StringStream& out) const override;
};

} // namespace AS
