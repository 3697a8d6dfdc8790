/*
 * Writes comparison, logical, typeof and instanceof nodes as source text, and rebuilds some
 * expressions while parsing. The parse hooks pop operands from the parser's stack and push one
 * replacement node. The SWF 4 And and Or become a bitwise operator over tests against 0. Not
 * becomes an inverted operand where possible, and a cast becomes a call of its type.
 */
#include "expressions/ASComparisons.h"

#include "expressions/ASArithmetic.h"
#include "expressions/ASConstant.h"
#include "names/ASEval.h"
#include "expressions/ASExpressionConvertor.h"
#include "engine/ASFactory.h"
#include "engine/ASParser.h"
#include "support/ASStringStream.h"
#include "engine/ASWriting.h"

namespace AS {

Action* Comparator::CreateAntonym(ActionFactory& factory) const
{
    Action* antonym = factory.Fabricate(GetAntonym());
    // The loop is bounded by both child counts, so only the operand slots that both nodes have are
    // filled.
    for (std::size_t i = 0; i < ChildCount() && i < antonym->ChildCount(); ++i)
        antonym->SetChild(i, GetChild(i));
    return antonym;
}

// GetAntonym returns the opposite class's registration code, which CreateAntonym hands to
// Fabricate. Each pair names the other, so inverting twice gives the original class.
#define AS_COMPARISON_BODY(X, text, antonym)                                                       \
    ActionCode X::GetAntonym() const { return antonym::instanceOfRegistrator; }                    \
    void X::OnWrite(StringStream& out) const { Write(out, text, STRICT_RIGHT); }

AS_COMPARISON_BODY(Less, " < ", GreaterEquals)
AS_COMPARISON_BODY(LessEquals, " <= ", Greater)
AS_COMPARISON_BODY(Greater, " > ", LessEquals)
AS_COMPARISON_BODY(GreaterEquals, " >= ", Less)
AS_COMPARISON_BODY(Equals, " == ", NotEquals)
AS_COMPARISON_BODY(NotEquals, " != ", Equals)
AS_COMPARISON_BODY(StrictEquals, " === ", NotStrictEquals)
AS_COMPARISON_BODY(NotStrictEquals, " !== ", StrictEquals)

#undef AS_COMPARISON_BODY

namespace {

template <class T>
T* MakeBinary(ActionFactory& factory, Action* left, Action* right)
{
    T* node = factory.Make<T>();
    node->SetChild(0, left);
    node->SetChild(1, right);
    return node;
}

} // namespace

LogicalAnd* LogicalAnd::Make(ActionFactory& factory, Action* left, Action* right)
{
    return MakeBinary<LogicalAnd>(factory, left, right);
}

void LogicalAnd::OnWrite(StringStream& out) const
{
    Write(out, " && ", STRICT_RIGHT);
}

LogicalOr* LogicalOr::Make(ActionFactory& factory, Action* left, Action* right)
{
    return MakeBinary<LogicalOr>(factory, left, right);
}

void LogicalOr::OnWrite(StringStream& out) const
{
    Write(out, " || ", STRICT_RIGHT);
}

void FullCurcuitLogical::MakeFullCurcuit(Parser& parser, ActionCode code)
{
    ActionFactory& factory = parser.Factory();
    Stack& stack = parser.GetStack();
    // The right operand is popped first because it was pushed last. Each operand becomes 0 != x,
    // so a = 5, b = 2 gives (0 != 5) & (0 != 2), which is true, where a plain 5 & 2 would be 0.
    Action* right = MakeBinary<NotEquals>(factory, Constant::FromInt(factory, 0), stack.pop());
    Action* left = MakeBinary<NotEquals>(factory, Constant::FromInt(factory, 0), stack.pop());
    Action* both = factory.Fabricate(code);
    both->SetChild(0, left);
    both->SetChild(1, right);
    stack.push(both);
}

void ActionLogicalAnd::OnParse(Parser& parser)
{
    MakeFullCurcuit(parser, ActionBitAnd::instanceOfRegistrator);
}

void ActionLogicalOr::OnParse(Parser& parser)
{
    MakeFullCurcuit(parser, ActionBitOr::instanceOfRegistrator);
}

void ActionLogicalNot::OnParse(Parser& parser)
{
    Action* operand = parser.GetStack().pop();
    // When the operand can be inverted, the inverted expression replaces this node and the Not
    // itself is never pushed.
    if (Action* inverted = ExpressionConvertor(parser.Factory()).InvertWithSimplification(operand)) {
        parser.GetStack().push(inverted);
        return;
    }
    SetChild(0, operand);
    parser.GetStack().push(this);
}

void ActionLogicalNot::OnWrite(StringStream& out) const
{
    out << '!';
    const Action* operand = GetChild(0);
    // Parentheses are added only when the operand binds looser than Not's 21. An Add (15) is
    // written !(a + b).
    WriteWithParentheses(operand, out, operand != nullptr && operand->GetPriority() < GetPriority());
}

void ActionTypeOf::OnWrite(StringStream& out) const
{
    out << "typeof ";
    WriteChild(out);
}

void ActionInstanceOf::OnWrite(StringStream& out) const
{
    Write(out, " instanceof ", STRICT_RIGHT);
}

void ActionCast::OnParse(Parser& parser)
{
    Stack& stack = parser.GetStack();
    // The object lies above the type, so it is popped first. It is then appended as an argument of
    // a call of the type.
    Action* object = stack.pop();
    Action* type = stack.pop();
    FunctionCall* call = FunctionCall::Create(parser.Factory(), type);
    call->AppendChild(object);
    stack.push(call);
}

} // namespace AS
