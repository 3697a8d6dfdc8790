/*
 * Turns class-building actions into statements. Extends assigns a new superclass instance to
 * prototype. ImplementsOp keeps the constructor and its interface list taken from the stack.
 */
#include "statements/ASClassActions.h"

#include "expressions/ASCalls.h"
#include "expressions/ASConstant.h"
#include "engine/ASContext.h"
#include "names/ASEval.h"
#include "names/ASMembers.h"
#include "engine/ASParser.h"

namespace AS {

void ActionExtends::OnParse(Parser& parser)
{
    ActionFactory& factory = parser.Factory();
    Stack& stack = parser.GetStack();
    Action* superclass = stack.pop();
    New* instance = New::Make(factory, FunctionCall::Create(factory, superclass));
    // The subclass stays below the popped superclass, so SetMember's own parse takes it together
    // with these two pushes.
    stack.push(Constant::FromString(factory, "prototype"));
    stack.push(instance);
    factory.Make<ActionSetMember>()->Parse(parser);
}

void ActionImplements::OnParse(Parser& parser)
{
    Stack& stack = parser.GetStack();
    ResizeChildren(1);
    SetChild(0, stack.pop());
    Action* count = stack.pop();
    if (!count->Is(Constant::instanceOfRegistrator) || static_cast<Constant*>(count)->ToInt() <= 0)
        throw Exception("Calculable length interface lists are not supported.");
    std::size_t n = static_cast<std::size_t>(static_cast<Constant*>(count)->ToInt());
    // A count larger than the stack is cut to the stack's size after a warning. A count of 3 over
    // 2 items keeps 2 interfaces.
    if (n > stack.size()) {
        parser.m_Context.Warn("Stack underflow.");
        n = stack.size();
    }
    for (std::size_t i = 0; i < n; ++i)
        AppendChild(stack.pop());
}

} // namespace AS
