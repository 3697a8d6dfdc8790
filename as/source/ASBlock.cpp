/*
 * Writes a block of statements, with braces chosen from the block's brace mode and the output
 * style. Each statement is written straight into the shared stream; the text from its start offset
 * is then checked, and an expression statement starting with "{" or the keyword function is
 * wrapped in parentheses in place, so it cannot read as a block or a declaration.
 */
#include "ASBlock.h"

#include "ASStringStream.h"

#include <string_view>

namespace AS {
namespace {

// An expression statement may not start with "{" or the keyword function: the text
// would read as a block or a function declaration.
bool NeedsParentheses(std::string_view text)
{
    if (!text.empty() && text.front() == '{')
        return true;
    constexpr std::string_view kFunction = "function";
    if (text.substr(0, kFunction.size()) != kFunction)
        return false;
    if (text.size() == kFunction.size())
        return true;
    const char next = text[kFunction.size()];
    // A longer identifier such as functionName is left alone; "function" on its own or followed by
    // a space or "(" needs parentheses.
    return !(next == '_' || next == '$' || (next >= '0' && next <= '9') || (next >= 'a' && next <= 'z') ||
             (next >= 'A' && next <= 'Z'));
}

} // namespace

void Block::PlaceBraces(StringStream& out, StringStream& (StringStream::*member)(bool)) const
{
    switch (m_Braces) {
    case BRACES_ALWAYS:
        (out.*member)(true);
        break;
    case BRACES_NONE:
        break;
    default:
        (out.*member)(!(!out.GetLook().bracesForSingleStatement && ChildCount() < 2));
        break;
    }
}

void Block::OnWrite(StringStream& out) const
{
    PlaceBraces(out, &StringStream::WriteBlockBegin);
    for (const Action* statement : Children()) {
        out.WriteStatementBegin();
        const std::size_t start = out.Size();
        if (statement != nullptr) {
            statement->Write(out);
            if (statement->IsExpression() && NeedsParentheses(std::string_view(out.str()).substr(start))) {
                // The opening parenthesis is inserted at the statement's start offset after it was
                // written, and the closing one is appended.
                out.Insert(start, "(");
                out << ')';
            }
        }
        out.WriteStatementEnd();
    }
    PlaceBraces(out, &StringStream::WriteBlockEnd);
}

} // namespace AS
