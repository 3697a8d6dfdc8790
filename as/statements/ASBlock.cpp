#include "as/statements/ASBlock.h"

#include "as/support/ASStringStream.h"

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
    // A branch written without braces must still be one statement: the empty one
    // when the block holds none.
    const bool bare = m_Braces == BRACES_AUTO && !out.GetLook().bracesForSingleStatement && ChildCount() < 2;
    PlaceBraces(out, &StringStream::WriteBlockBegin);
    if (bare && ChildCount() == 0) {
        out.WriteStatementBegin();
        out.WriteStatementEnd();
    } else {
        WriteStatements(out, bare);
    }
    PlaceBraces(out, &StringStream::WriteBlockEnd);
}

void Block::WriteBraced(StringStream& out) const
{
    out.WriteBlockBegin(true);
    WriteStatements(out, false);
    out.WriteBlockEnd(true);
}

void Block::WriteStatements(StringStream& out, bool bare) const
{
    for (const Action* statement : Children()) {
        out.WriteStatementBegin();
        const std::size_t start = out.Size();
        if (statement != nullptr) {
            statement->Write(out);
            if (statement->IsExpression() && NeedsParentheses(std::string_view(out.str()).substr(start))) {
                out.Insert(start, "(");
                out << ')';
            }
        }
        // A compound statement whose own block was empty leaves its ";" pending; as
        // the one statement of a bare branch that ";" would be a second statement.
        if (bare && out.IsStatementBegun() && std::string_view(out.str()).ends_with("}\n"))
            out.SetStatementBegun(false);
        out.WriteStatementEnd();
    }
}

} // namespace AS
