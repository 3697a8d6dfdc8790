/*
 * Writes a conditional expression as condition ? a : b, and each of its three parts is
 * parenthesised when it binds no tighter than the conditional.
 */
#include "ASConditional.h"

#include "ASContext.h"
#include "ASParser.h"
#include "ASStringStream.h"
#include "ASWriting.h"

namespace AS {

void Conditional::OnWrite(StringStream& out) const
{
    const auto part = [&](std::size_t i) {
        const Action* node = GetChild(i);
        // Priority 4 or less is wrapped: an assignment (3) or a nested conditional (4) in any part
        // gets parentheses.
        WriteWithParentheses(node, out, node != nullptr && node->GetPriority() <= GetPriority());
    };
    part(0);
    out << " ? ";
    part(1);
    out << " : ";
    part(2);
}

void ConditionalStatement::OnParse(Parser& parser)
{
    NotSupportedYet(parser.m_Context, "Conditional statements are not supported yet.");
}

void IfParser::Parse(Parser&)
{
    NotSupportedYet(m_Context, "Conditional statements are not supported yet.");
}

} // namespace AS
