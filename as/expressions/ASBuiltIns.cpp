/*
 * Turns built-in actions into ordinary calls of a global name while parsing. Each OnParse pops its
 * arguments from the parser's stack, and PushCall builds a FunctionCall and pushes it. The
 * procedure forms then move that call off the stack into the statements. ActionStartDrag takes a
 * varying number of values depending on its constraint flag. When the flag is only known at run
 * time, it writes both calls under a ?: choice.
 */
#include "as/expressions/ASBuiltIns.h"

#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/expressions/ASConstant.h"
#include "as/names/ASEval.h"
#include "as/statements/ASConditional.h"

#include <array>

namespace AS {

FunctionCall* BuiltInFunctionCall::PushCall(Parser& parser, const std::string& name,
                                            std::span<Action* const> arguments) const
{
    FunctionCall* call = FunctionCall::Create(parser.Factory(), name);
    for (Action* argument : arguments)
        call->AppendChild(argument);
    parser.GetStack().push(call);
    return call;
}

void BuiltInFunctionCall::MakeStatement(Parser& parser, bool expression)
{
    // Takes the call PushCall has just pushed, so it must directly follow a PushCall.
    Action* call = parser.GetStack().pop();
    call->SetExpression(expression);
    parser.AddStatement(call);
}

void BuiltInFunctionCall::OnParse(Parser& parser)
{
    PushCall(parser, m_Name, {});
}

void UnaryBIFunctionCall::OnParse(Parser& parser)
{
    Action* const argument = parser.GetStack().pop();
    // A span of length one over the local pointer; AppendChild keeps the pointer, not the span.
    PushCall(parser, m_Name, {&argument, 1});
}

void UnaryBIProcedureCall::OnParse(Parser& parser)
{
    UnaryBIFunctionCall::OnParse(parser);
    MakeStatement(parser, false);
}

void TernaryBIFunctionCall::OnParse(Parser& parser)
{
    Stack& stack = parser.GetStack();
    std::array<Action*, 3> arguments{};
    // Popped in reverse, so the value pushed last becomes the third argument: with s, i and n
    // pushed in that order, the result is substring(s, i, n).
    arguments[2] = stack.pop();
    arguments[1] = stack.pop();
    arguments[0] = stack.pop();
    PushCall(parser, m_Name, arguments);
}

void TernaryBIProcedureCall::OnParse(Parser& parser)
{
    TernaryBIFunctionCall::OnParse(parser);
    MakeStatement(parser, false);
}

void MovieControlAction::MakeProcedure(Parser& parser, const std::string& name,
                                       const std::vector<Action*>& arguments) const
{
    PushCall(parser, name, arguments);
    MakeStatement(parser, false);
}

void MovieControlAction::OnParse(Parser& parser)
{
    MakeProcedure(parser, m_Name, {});
}

bool MovieControlAction::operator==(const Action& other) const
{
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const MovieControlAction&>(other).m_Name == m_Name;
}

void ActionStartDrag::OnParse(Parser& parser)
{
    Stack& stack = parser.GetStack();
    std::vector<Action*> arguments;
    // Target first, then lock, as the call's first two arguments.
    arguments.push_back(stack.pop());
    arguments.push_back(stack.pop());
    Action* constrain = stack.pop();
    const bool computed = !constrain->Is(Constant::instanceOfRegistrator);
    // A literal false flag means only target and lock are taken; the four bounds are not popped.
    if (!computed && !static_cast<Constant*>(constrain)->ToBool()) {
        MakeProcedure(parser, m_Name, arguments);
        return;
    }
    Action* bottom = stack.pop();
    Action* right = stack.pop();
    Action* top = stack.pop();
    Action* left = stack.pop();
    std::vector<Action*> bounded = arguments;
    // The bounds were popped bottom, right, top, left; appending them reversed makes the call read
    // left, top, right, bottom.
    bounded.insert(bounded.end(), {left, top, right, bottom});
    if (!computed) {
        MakeProcedure(parser, m_Name, bounded);
        return;
    }
    // How many values the action takes is known only when it runs: the text chooses
    // between the two calls, and a warning says what it cannot keep.
    parser.m_Context.Warn("A startDrag's constraint flag is computed when it runs: the text chooses between the "
                          "calls with and without bounds, and takes the four bounds from the stack either way, "
                          "where the player leaves them there when the flag is false.");
    auto* choice = parser.Factory().Make<Conditional>();
    choice->SetChild(0, constrain);
    choice->SetChild(1, PushCall(parser, m_Name, bounded));
    // PushCall has just pushed the call. It is popped again because the call now lives in the
    // Conditional, and only the choice goes on the stack for MakeStatement.
    stack.pop();
    // The false branch reuses the two-argument list, which is still untouched.
    choice->SetChild(2, PushCall(parser, m_Name, arguments));
    stack.pop();
    stack.push(choice);
    MakeStatement(parser, false);
}

} // namespace AS
