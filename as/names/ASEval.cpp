/*
 * Builds and prints two nodes: Eval, which stands for the value of a name expression, and
 * FunctionCall, the node every call prints as. Evaluate wraps any node in a new Eval, and
 * EvaluateStackTop applies this to the top of the parser's stack. When printing, PrintsAsCall
 * chooses between bare text and the eval( ) form. The name-based Create of FunctionCall relies on
 * this choice, so that an identifier callee prints bare. A call prints its callee at member-access
 * priority, followed by its remaining children as arguments.
 */
#include "as/names/ASEval.h"

#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASWriting.h"
#include "as/expressions/ASConstant.h"
#include "as/names/ASMembers.h"
#include "as/names/ASRegister.h"
#include "as/names/ASVariables.h"
#include "as/support/ASStringStream.h"
#include "as/support/ASText.h"

namespace AS {

namespace {
// Member access binds at 24; a callee that binds less tightly needs parentheses.
constexpr Priority kMemberPriority = 24;
} // namespace

Eval* Eval::Evaluate(ActionFactory& factory, Action* x)
{
    // x is not checked. An Eval with a null child prints nothing.
    Eval* eval = factory.Make<Eval>();
    eval->SetChild(0, x);
    return eval;
}

void Eval::EvaluateStackTop(Parser& parser)
{
    Stack& stack = parser.GetStack();
    stack.push(Evaluate(parser.Factory(), stack.pop()));
}

bool Eval::PrintsAsCall() const
{
    const Action* c = GetChild(0);
    if (c == nullptr || c->Is(MemberAccess::instanceOfRegistrator) || c->Is(Register::instanceOfRegistrator) ||
        c->Is(LocalVariable::instanceOfRegistrator))
        return false;
    // Any other expression, for example a computed string, prints as eval(expression).
    if (!c->Is(Constant::instanceOfRegistrator))
        return true;
    const auto* name = static_cast<const Constant*>(c);
    return !name->IsScopeFreeIdentifierText();
}

void Eval::OnWrite(StringStream& out) const
{
    const Action* c = GetChild(0);
    if (c == nullptr)
        return;
    if (!PrintsAsCall()) {
        if (c->Is(Constant::instanceOfRegistrator))
            out << static_cast<const Constant*>(c)->Text();
        else
            c->Write(out);
        return;
    }
    out << "eval(";
    // A constant inside eval( ) is written in its quoted form rather than as bare text.
    if (c->Is(Constant::instanceOfRegistrator))
        static_cast<const Constant*>(c)->WriteQuoted(out);
    else
        c->Write(out);
    out << ')';
}

FunctionCall* FunctionCall::Create(ActionFactory& factory, Action* callee)
{
    FunctionCall* call = factory.Make<FunctionCall>();
    call->SetChild(0, callee);
    return call;
}

FunctionCall* FunctionCall::Create(ActionFactory& factory, const std::string& name)
{
    return Create(factory, Eval::Evaluate(factory, Constant::FromString(factory, name)));
}

void FunctionCall::OnWrite(StringStream& out) const
{
    // Eval has priority 26, above 24, so an eval( ) callee is not parenthesized.
    WriteChild(out, GetChild(0), kMemberPriority, false);
    // Children after the first are the arguments, in the order the callers appended them.
    WriteFunctionArgs(out, std::span<Action* const>(Children()).subspan(1));
}

} // namespace AS
