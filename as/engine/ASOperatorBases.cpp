/*
 * Parses operator nodes off the simulated stack and writes them back as source text, with the
 * parentheses their priority asks for. Binary nodes pop the right operand before the left, because
 * the left was pushed first. Operators then push themselves, so the stack holds one expression in
 * place of the operands.
 */
#include "as/engine/ASOperatorBases.h"

#include "as/engine/ASParser.h"
#include "as/engine/ASWriting.h"
#include "as/support/ASStringStream.h"

namespace AS {

void UnaryAction::OnParse(Parser& parser)
{
    SetChild(0, parser.GetStack().pop());
}

void BinaryAction::OnParse(Parser& parser)
{
    Stack& stack = parser.GetStack();
    SetChild(1, stack.pop());
    SetChild(0, stack.pop());
}

void UnaryOperator::OnParse(Parser& parser)
{
    UnaryAction::OnParse(parser);
    parser.GetStack().push(this);
}

void UnaryOperator::WriteChild(StringStream& out) const
{
    const Action* operand = GetChild(0);
    // A null operand is written without parentheses, since it has no priority to compare.
    WriteWithParentheses(operand, out, operand != nullptr && operand->GetPriority() < GetPriority());
}

void BinaryOperator::OnParse(Parser& parser)
{
    BinaryAction::OnParse(parser);
    parser.GetStack().push(this);
}

void BinaryOperator::Write(StringStream& out, std::string_view text, std::uint8_t flags) const
{
    AS::WriteChild(out, GetChild(0), GetPriority(), (flags & STRICT_LEFT) != 0);
    out << text;
    AS::WriteChild(out, GetChild(1), GetPriority(), (flags & STRICT_RIGHT) != 0);
}

} // namespace AS
