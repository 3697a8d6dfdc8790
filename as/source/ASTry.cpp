/*
 * Makes throw statements from the stack value and writes them as "throw" and the value.
 */
#include "ASTry.h"

#include "ASContext.h"
#include "ASParser.h"
#include "ASStringStream.h"

namespace AS {

void ActionTry::OnParse(Parser& parser)
{
    NotSupportedYet(parser.m_Context, "try blocks are not supported yet.");
}

void ActionThrow::OnParse(Parser& parser)
{
    // A fresh factory node takes the value, leaving this source node as it was.
    auto* statement = parser.Factory().Make<ActionThrow>();
    statement->AppendChild(parser.GetStack().pop());
    parser.AddStatement(statement);
}

void ActionThrow::OnWrite(StringStream& out) const
{
    out << "throw";
    if (ChildCount() > 0 && GetChild(0) != nullptr) {
        out << ' ';
        GetChild(0)->Write(out);
    }
}

} // namespace AS
