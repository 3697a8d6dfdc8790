#include "as/statements/ASClassActions.h"

#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASWriting.h"
#include "as/expressions/ASCalls.h"
#include "as/expressions/ASConstant.h"
#include "as/expressions/ASExpressionConvertor.h"
#include "as/names/ASEval.h"
#include "as/names/ASMembers.h"
#include "as/names/ASVariables.h"
#include "as/support/ASLimits.h"
#include "as/support/ASStringStream.h"

namespace AS {
namespace {

Action* Prototype(ActionFactory& factory, Action* owner)
{
    return MemberAccess::Make(factory, owner, Constant::FromString(factory, "prototype"));
}

} // namespace

void ActionExtends::OnParse(Parser& parser)
{
    ActionFactory& factory = parser.Factory();
    Stack& stack = parser.GetStack();
    Action* superclass = stack.pop();
    Action* subclass = stack.pop();
    // The text names the superclass three times: one given by an expression that does
    // more than name it is kept in a local first. A subclass given by such an
    // expression is named once, inside the call that hides the two names, so that no
    // variable the movie never had stands on its timeline.
    const bool nested = MayHaveEffect(subclass);
    if (MayHaveEffect(superclass))
        superclass = Eval::Evaluate(factory, LocalVariable::Create(parser, superclass));
    Action* prototype = Prototype(factory, subclass);
    SetChild(0, prototype);
    SetChild(1, superclass);
    SetChild(2, Prototype(factory, superclass));

    auto* hidden = factory.Make<ActionInitArray>();
    hidden->AppendChild(Constant::FromString(factory, "constructor"));
    hidden->AppendChild(Constant::FromString(factory, "__constructor__"));
    FunctionCall* hide = FunctionCall::Create(factory, "ASSetPropFlags");
    if (nested) {
        SetExpression(true);
        SetPriority(3);  // the priority of an assignment
        hide->AppendChild(this);
    } else {
        parser.AddStatement(this);
        hide->AppendChild(prototype);
    }
    hide->AppendChild(hidden);
    hide->AppendChild(Constant::FromInt(factory, 1));
    hide->SetExpression(false);
    parser.AddStatement(hide);
}

void ActionExtends::OnWrite(StringStream& out) const
{
    GetChild(0)->Write(out);
    out << " = {__proto__: ";
    GetChild(2)->Write(out);
    out << ", constructor: ";
    GetChild(1)->Write(out);
    out << ", __constructor__: ";
    GetChild(1)->Write(out);
    out << '}';
}

const Action* ActionExtends::GetSubclass() const
{
    const Action* prototype = GetChild(0);
    return prototype != nullptr ? prototype->GetChild(0) : nullptr;
}

void ActionImplements::OnParse(Parser& parser)
{
    Stack& stack = parser.GetStack();
    ResizeChildren(1);
    SetChild(0, stack.pop());
    Action* count = stack.pop();
    if (!count->Is(Constant::instanceOfRegistrator)) {
        TakeComputedCount(parser, count);
        return;
    }
    std::size_t n = 0;
    if (static_cast<Constant*>(count)->ToInt() > 0)
        n = static_cast<std::size_t>(static_cast<Constant*>(count)->ToInt());
    const std::size_t held = stack.size() + (stack.Unbounded() ? Limits::kMaxSpilledTaken : 0);
    if (n > held) {
        parser.m_Context.Warn("Stack underflow.");
        n = held;
    }
    for (std::size_t i = 0; i < n; ++i)
        AppendChild(stack.pop());
    // The comment drops what it names: a value with an effect is kept in a local
    // first, the first pushed first.
    for (std::size_t i = ChildCount(); i-- > 1;) {
        if (MayHaveEffect(GetChild(i)))
            SetChild(i, Eval::Evaluate(parser.Factory(), LocalVariable::Create(parser, GetChild(i))));
    }
    if (MayHaveEffect(GetChild(0)))
        SetChild(0, Eval::Evaluate(parser.Factory(), LocalVariable::Create(parser, GetChild(0))));
    AddComment(parser);
}

// A count known only when the script runs takes as many values as it says then: the
// stack goes into an array, top first, the interfaces are spliced off its front, and
// the code after reads on from what is left.
void ActionImplements::TakeComputedCount(Parser& parser, Action* count)
{
    ActionFactory& factory = parser.Factory();
    Action* remaining = nullptr;
    const std::vector<Action*> values = SpilledValues::TakeStack(parser, remaining);
    auto* literal = factory.Make<ActionInitArray>();
    for (Action* value : values)
        literal->AppendChild(value);
    LocalVariable* stack = LocalVariable::Create(parser, literal);
    SpilledValues::Append(parser, stack, {}, remaining);
    LocalVariable* interfaces = LocalVariable::Create(
        parser, SpilledValues::Call(factory, stack, "splice", {Constant::FromInt(factory, 0), count}));
    SpilledValues::ReadOnFrom(parser, stack);
    AppendChild(Eval::Evaluate(factory, interfaces));
    m_CountComputed = true;
    if (MayHaveEffect(GetChild(0)))
        SetChild(0, Eval::Evaluate(factory, LocalVariable::Create(parser, GetChild(0))));
    AddComment(parser);
}

void ActionImplements::AddComment(Parser& parser)
{
    if (!parser.m_Context.m_ReadingClasses)
        parser.m_Context.Warn("A plain script has no statement that gives a class its interfaces: the text names "
                              "them in a comment, and instanceof does not see them there.");
    parser.AddStatement(this);
}

void ActionImplements::OnWrite(StringStream& out) const
{
    out << "/* ";
    for (std::size_t i = 0; i < ChildCount(); ++i) {
        if (i > 1)
            out << ", ";
        WriteInComment(out, GetChild(i));
        if (i == 0)
            out << " implements ";
    }
    out << " */";
}

} // namespace AS
