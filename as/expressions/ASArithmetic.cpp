/*
 * Writes the arithmetic and bitwise operators as source text, and decides at parse time which form
 * each addition takes. ActionAdd and ActionStringAdd set m_Form from the movie's SWF version, and
 * the string addition also looks at its operands. Add::OnWrite then writes +, add, or both
 * operands as numbers. IsNumberValued lets an operand that is already a number skip the Number( )
 * wrapper.
 */
#include "as/expressions/ASArithmetic.h"

#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASWriting.h"
#include "as/expressions/ASConstant.h"
#include "as/expressions/ASCrement.h"
#include "as/support/ASStringStream.h"

namespace AS {
namespace {

// A number literal, or an operator whose value is always a number.
bool IsNumberValued(const Action* node)
{
    // A missing child does not count as a number, so WriteAsNumber wraps it in Number( ).
    if (node == nullptr)
        return false;
    if (node->Is(Constant::instanceOfRegistrator))
        return static_cast<const Constant*>(node)->IsNumber();
    // A nested addition is known to be a number only in its Number form; the Plain form may be
    // joining strings.
    if (node->Is(Add::instanceOfRegistrator))
        return static_cast<const Add*>(node)->m_Form == OperatorForm::Number;
    return node->Is(CrementAction::instanceOfRegistrator) || node->Is(Crement::instanceOfRegistrator) ||
           node->Is(ActionSubtract::instanceOfRegistrator) || node->Is(ActionMultiply::instanceOfRegistrator) ||
           node->Is(ActionDivide::instanceOfRegistrator) || node->Is(ActionModulo::instanceOfRegistrator) ||
           node->Is(BitwiseOperator::instanceOfRegistrator);
}

} // namespace

void WriteAsNumber(StringStream& out, const Action* operand, Priority priority, bool strict)
{
    // Example: a version-5 ActionAdd of the literal 1 and a variable x writes 1 as it is and x as
    // Number(x), giving 1 + Number(x).
    if (IsNumberValued(operand)) {
        WriteChild(out, operand, priority, strict);
        return;
    }
    out << "Number(";
    // Inside the parentheses the operator's priority no longer applies, so the operand is written
    // as a list item.
    WriteListItem(out, operand);
    out << ')';
}

void Add::OnWrite(StringStream& out) const
{
    switch (m_Form) {
    case OperatorForm::Plain:
        Write(out, " + ", STRICT_RIGHT);
        return;
    case OperatorForm::Word:
        Write(out, " add ", STRICT_RIGHT);
        return;
    case OperatorForm::Number:
        // The left operand is written non-strict and the right one strict, so an equal-priority
        // right operand keeps its parentheses.
        WriteAsNumber(out, GetChild(0), GetPriority(), false);
        out << " + ";
        WriteAsNumber(out, GetChild(1), GetPriority(), true);
        return;
    }
}

bool Add::operator==(const Action& other) const
{
    // The form must match as well as code and children, so "a add b" and "a + b" over the same
    // operands compare unequal.
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const Add&>(other).m_Form == m_Form;
}

void ActionStringAdd::OnParse(Parser& parser)
{
    BinaryOperator::OnParse(parser);
    const auto literal = [](const Action* node) { return node != nullptr && node->Is(Constant::instanceOfRegistrator); };
    const auto text = [&](const Action* node) { return literal(node) && static_cast<const Constant*>(node)->IsString(); };
    const Action* left = GetChild(0);
    const Action* right = GetChild(1);
    // Example: in version 6, the literals "a" and 1 give Plain and are written "a" + 1. In version
    // 4, or when either operand is not a literal, the form stays Word and is written with add.
    m_Form = parser.m_Context.m_SwfVersion >= 5 && literal(left) && literal(right) && (text(left) || text(right))
                 ? OperatorForm::Plain
                 : OperatorForm::Word;
}

void ActionAdd::OnParse(Parser& parser)
{
    // Depends only on the version, so it can be set before the operands are parsed. From version 5
    // on, the version-4 addition is written as numbers added.
    m_Form = parser.m_Context.m_SwfVersion >= 5 ? OperatorForm::Number : OperatorForm::Plain;
    BinaryOperator::OnParse(parser);
}

// Each operator writes its symbol between the operands with STRICT_RIGHT, which keeps left
// grouping.
#define AS_OPERATOR_TEXT(X, text)                                                                  \
    void X::OnWrite(StringStream& out) const { Write(out, text, STRICT_RIGHT); }

AS_OPERATOR_TEXT(ActionSubtract, " - ")
AS_OPERATOR_TEXT(ActionMultiply, " * ")
AS_OPERATOR_TEXT(ActionDivide, " / ")
AS_OPERATOR_TEXT(ActionModulo, " % ")
AS_OPERATOR_TEXT(ActionBitAnd, " & ")
AS_OPERATOR_TEXT(ActionBitOr, " | ")
AS_OPERATOR_TEXT(ActionBitXor, " ^ ")
AS_OPERATOR_TEXT(ActionBitLShift, " << ")
AS_OPERATOR_TEXT(ActionBitRShift, " >> ")
AS_OPERATOR_TEXT(ActionBitURShift, " >>> ")

#undef AS_OPERATOR_TEXT

} // namespace AS
