/*
 * Writes nodes as ActionScript text. Operands get parentheses by comparing priorities, and list
 * items and call arguments are written at comma priority. Text inside a comment is kept from
 * closing it, and head-and-block statements end without a semicolon.
 */
#include "as/engine/ASWriting.h"

#include "as/support/ASStringStream.h"

#include <string>

namespace AS {

namespace {
// The priority of the comma operator, the loosest binding of all.
constexpr Priority kCommaPriority = 1;
} // namespace

void WriteChild(StringStream& out, const Action* child, Priority priority, bool strict)
{
    if (child == nullptr)
        return;
    const Priority own = child->GetPriority();
    // Example: an operand of priority 5 under priority 5 is bare unless strict; under 6 it is
    // always enclosed.
    WriteWithParentheses(child, out, own < priority || (strict && own == priority));
}

void WriteInComment(StringStream& out, const Action* node)
{
    if (node == nullptr)
        return;
    StringStream text(out.GetLook(), 0);
    node->Write(text);
    std::string written = text.str();
    // The space that parts "*/" goes in as a character: inserted as the string " ",
    // it draws a false -Wrestrict from g++ 12 inside std::string.
    for (std::size_t at = written.find("*/"); at != std::string::npos; at = written.find("*/", at))
        written.insert(at + 1, 1, ' ');
    out << written;
}

void WriteWithParentheses(const Action* node, StringStream& out, bool parenthesise)
{
    if (node == nullptr)
        return;
    if (parenthesise)
        out << '(';
    node->Write(out);
    if (parenthesise)
        out << ')';
}

void WriteListItem(StringStream& out, const Action* item)
{
    // Strict at the loosest priority: any operand of priority 1 or lower is enclosed.
    WriteChild(out, item, kCommaPriority, true);
}

void WriteFunctionArgs(StringStream& out, std::span<Action* const> arguments)
{
    out << '(';
    bool first = true;
    for (const Action* argument : arguments) {
        if (!first)
            out << ", ";
        first = false;
        WriteListItem(out, argument);
    }
    out << ')';
}

void EndWithBlock(StringStream& out)
{
    out.SetStatementBegun(false);
}

void WriteHeadAndBlock(StringStream& out, std::string_view opening, const Action* head, std::string_view closing,
                       const Action* body)
{
    out << opening;
    if (head != nullptr)
        head->Write(out);
    out << closing;
    if (body != nullptr)
        body->Write(out);
    EndWithBlock(out);
}

} // namespace AS
