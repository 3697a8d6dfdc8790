/*
 * Builds and prints the expression nodes for comparisons, the logical operators, not, typeof,
 * instanceof and casts. Parsing pops operands from the parser's stack and pushes a node back. The
 * movie's SWF version, read during parsing, picks a form that OnWrite later follows: plain, word
 * or number for comparisons, and words, short or bitwise for the SWF 4 And and Or. The form takes
 * part in node equality, and CreateAntonym carries it over to the opposite comparison so that a
 * negated condition keeps its meaning. ActionLogicalNot lets ExpressionConvertor fold a negation
 * before it builds a node of its own.
 */
#include "as/expressions/ASComparisons.h"

#include "as/engine/ASContext.h"
#include "as/engine/ASFactory.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASWriting.h"
#include "as/expressions/ASArithmetic.h"
#include "as/expressions/ASConstant.h"
#include "as/expressions/ASExpressionConvertor.h"
#include "as/names/ASEval.h"
#include "as/support/ASStringStream.h"

#include <utility>

namespace AS {

// Makes the new node through the factory by class id and copies only as many children as both
// nodes have. The cast to Comparator holds for every antonym id paired in the AS_COMPARISON_BODY
// list below.
Action* Comparator::CreateAntonym(ActionFactory& factory) const
{
    Action* antonym = factory.Fabricate(GetAntonym());
    for (std::size_t i = 0; i < ChildCount() && i < antonym->ChildCount(); ++i)
        antonym->SetChild(i, GetChild(i));
    static_cast<Comparator*>(antonym)->m_Form = m_Form;
    return antonym;
}

// Two comparisons match only when the base comparison matches, the other node is also a
// Comparator, and both print in the same form, so a number-form == never equals a plain one over
// the same operands.
bool Comparator::operator==(const Action& other) const
{
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const Comparator&>(other).m_Form == m_Form;
}

// Only a plain < or > can yield undefined. Every other comparison gives a truth value, and so do <
// and > in the word or number form: a plain Less returns false, a Less in number form returns
// true.
bool Comparator::IsBooleanValued() const
{
    return m_Form != OperatorForm::Plain ||
           !(Is(Less::instanceOfRegistrator) || Is(Greater::instanceOfRegistrator));
}

void Comparator::WriteNumbers(StringStream& out, std::string_view symbol, std::uint8_t numberFlags) const
{
    const Action* first = GetChild(0);
    const Action* second = GetChild(1);
    // A Constant operand runs no conversion code, so when either operand is a literal the order
    // cannot matter and the swap is skipped.
    const auto isLiteral = [](const Action* node) {
        return node != nullptr && node->Is(Constant::instanceOfRegistrator);
    };
    // Equality is symmetric: naming the right operand first keeps the order in which
    // the action converts them.
    if ((numberFlags & NUMBERS_RIGHT_FIRST) != 0 && !isLiteral(first) && !isLiteral(second))
        std::swap(first, second);
    // Both operands are written through WriteAsNumber at this node's priority, the right one
    // strict. The truth flag only adds the Boolean( ) wrapper around the whole relation.
    const bool truth = (numberFlags & NUMBERS_TRUTH) != 0;
    if (truth)
        out << "Boolean(";
    WriteAsNumber(out, first, GetPriority(), false);
    out << symbol;
    WriteAsNumber(out, second, GetPriority(), true);
    if (truth)
        out << ')';
}

// Each line gives a comparison class its antonym and its writer: the symbol for the plain form,
// the word for the word form, and the number-form flags. For example, Less pairs with
// GreaterEquals and sets NUMBERS_TRUTH, while LessEquals pairs with Greater and carries no flags.
#define AS_COMPARISON_BODY(X, symbol, word, antonym, numberFlags)                                  \
    ActionCode X::GetAntonym() const { return antonym::instanceOfRegistrator; }                    \
    void X::OnWrite(StringStream& out) const { WriteComparison(out, symbol, word, numberFlags); }

AS_COMPARISON_BODY(Less, " < ", " lt ", GreaterEquals, NUMBERS_TRUTH)
AS_COMPARISON_BODY(LessEquals, " <= ", " le ", Greater, 0)
AS_COMPARISON_BODY(Greater, " > ", " gt ", LessEquals, NUMBERS_TRUTH)
AS_COMPARISON_BODY(GreaterEquals, " >= ", " ge ", Less, 0)
AS_COMPARISON_BODY(Equals, " == ", " eq ", NotEquals, NUMBERS_RIGHT_FIRST)
AS_COMPARISON_BODY(NotEquals, " != ", " ne ", Equals, NUMBERS_RIGHT_FIRST)
AS_COMPARISON_BODY(StrictEquals, " === ", " === ", NotStrictEquals, 0)
AS_COMPARISON_BODY(NotStrictEquals, " !== ", " !== ", StrictEquals, 0)

#undef AS_COMPARISON_BODY

#define AS_NUMBER_COMPARISON_PARSE(X)                                                              \
    void X::OnParse(Parser& parser)                                                                \
    {                                                                                              \
        m_Form = parser.m_Context.m_SwfVersion >= 5 ? OperatorForm::Number : OperatorForm::Plain;  \
        BinaryOperator::OnParse(parser);                                                           \
    }

AS_NUMBER_COMPARISON_PARSE(ActionEquals)
AS_NUMBER_COMPARISON_PARSE(ActionLess)

#undef AS_NUMBER_COMPARISON_PARSE

namespace {

// Shared by LogicalAnd::Make and LogicalOr::Make: left becomes child 0 and right becomes child 1.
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

// BinaryOperator parsing takes both operands before the form is chosen. Version 4 and older print
// the words. Later versions use the bitwise form only when the right operand may have an effect,
// because && or || could skip that operand. The node itself is pushed last.
void FullCurcuitLogical::MakeFullCurcuit(Parser& parser)
{
    BinaryAction::OnParse(parser);
    if (parser.m_Context.m_SwfVersion <= 4) {
        m_Form = Form::Words;
    } else if (MayHaveEffect(GetChild(1))) {
        // Both operands run: the bitwise operator evaluates both, Boolean( ) makes
        // its number a truth value again.
        m_Form = Form::Bitwise;
        // In this form the node prints wrapped in Boolean( ), so it gets priority 25 instead of
        // its 6 or 5 as a bare operator.
        SetPriority(25);
    } else {
        m_Form = Form::Short;
    }
    parser.GetStack().push(this);
}

// Recurses through nested && and ||: a Logical counts as boolean only when both its children do,
// so true && (a < b) does not, since a plain < may give undefined. Not, the SWF 4 And/Or nodes and
// instanceof always count; a null node never does.
bool FullCurcuitLogical::IsBooleanValued(const Action* node)
{
    if (node == nullptr)
        return false;
    if (node->Is(Constant::instanceOfRegistrator))
        return static_cast<const Constant*>(node)->Kind() == KIND_BOOLEAN;
    if (node->Is(Comparator::instanceOfRegistrator))
        return static_cast<const Comparator*>(node)->IsBooleanValued();
    if (node->Is(Logical::instanceOfRegistrator))
        return IsBooleanValued(node->GetChild(0)) && IsBooleanValued(node->GetChild(1));
    return node->Is(ActionLogicalNot::instanceOfRegistrator) || node->Is(instanceOfRegistrator) ||
           node->Is(ActionInstanceOf::instanceOfRegistrator);
}

namespace {

// An operand as a truth value: as it is when it is one, else in Boolean( ).
void WriteTruth(StringStream& out, const Action* operand, Priority priority, bool strict)
{
    // A boolean operand prints at the caller's priority. Any other operand is written whole, as a
    // list item, inside Boolean( ).
    if (FullCurcuitLogical::IsBooleanValued(operand)) {
        WriteChild(out, operand, priority, strict);
        return;
    }
    out << "Boolean(";
    WriteListItem(out, operand);
    out << ')';
}

} // namespace

// Words writes the operands as they are, between the and/or word. The other two forms write each
// operand as a truth value. Bitwise writes them at the bitwise operator's priority, 9 for & and 7
// for |, and wraps the result in Boolean( ).
void FullCurcuitLogical::OnWrite(StringStream& out) const
{
    switch (m_Form) {
    case Form::Words:
        Write(out, Words(), STRICT_RIGHT);
        return;
    case Form::Short:
        WriteTruth(out, GetChild(0), GetPriority(), false);
        out << Symbol();
        WriteTruth(out, GetChild(1), GetPriority(), true);
        return;
    case Form::Bitwise:
        out << "Boolean(";
        WriteTruth(out, GetChild(0), BitwisePriority(), false);
        out << BitwiseSymbol();
        WriteTruth(out, GetChild(1), BitwisePriority(), true);
        out << ')';
        return;
    }
}

// The form takes part in equality, so an "and" node never matches the same operands in the &&
// form.
bool FullCurcuitLogical::operator==(const Action& other) const
{
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const FullCurcuitLogical&>(other).m_Form == m_Form;
}

// When ExpressionConvertor folds the negation, its result goes on the stack in place of this node.
// When it returns null, the operand becomes child 0 and this node is pushed.
void ActionLogicalNot::OnParse(Parser& parser)
{
    Action* operand = parser.GetStack().pop();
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
    // The operand is parenthesised only when it binds more loosely than ! (priority 21), as in !(a
    // && b). A null child gets no parentheses.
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

// The object lies on top of the type, so it is popped first. The FunctionCall goes back on the
// stack, not this node.
void ActionCast::OnParse(Parser& parser)
{
    Stack& stack = parser.GetStack();
    Action* object = stack.pop();
    Action* type = stack.pop();
    FunctionCall* call = FunctionCall::Create(parser.Factory(), type);
    call->AppendChild(object);
    stack.push(call);
}

} // namespace AS
