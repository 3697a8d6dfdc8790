/*
 * Turns break and continue into statements that print their keyword, and lets an enumerate node
 * claim the for-in loop after it: the object comes off the stack, and a following label with a
 * loop offset marks the nodes handed to LoopParser.
 */
#include "ASLoop.h"

#include "ASContext.h"
#include "ASEval.h"
#include "ASParser.h"
#include "ASSourceList.h"
#include "ASStringStream.h"

namespace AS {

void Break::OnParse(Parser& parser)
{
    parser.AddStatement(this);
}

void Break::OnWrite(StringStream& out) const
{
    out << "break";
}

void Continue::OnParse(Parser& parser)
{
    parser.AddStatement(this);
}

void Continue::OnWrite(StringStream& out) const
{
    out << "continue";
}

void Enumerate::OnParse(Parser& parser)
{
    SetChild(0, parser.GetStack().pop());
    const std::size_t next = parser.m_Next;
    if (next >= parser.m_Source->Size())
        return;
    const Action* label = parser.m_Source->At(next);
    if (!label->Is(Label::instanceOfRegistrator))
        return;
    const std::int64_t offset = static_cast<const Label*>(label)->GetLoopOffset();
    if (offset == -1)
        return;
    // The label plus the offset nodes after it: for next 5 and offset 3, end is 9, so nodes 5 to 8
    // make the loop.
    const std::size_t end = next + static_cast<std::size_t>(offset) + 1;
    if (Action* loop = LoopParser(parser.m_Context).ParseForInLoop(this, parser, next, end))
        parser.AddStatement(loop);
    // Skipped whether or not a loop came back, so the loop's nodes are not parsed again one by
    // one.
    parser.m_Next = end;
}

void ActionEnumerate::OnParse(Parser& parser)
{
    // The variable-name form evaluates the stack top before the shared handling pops it.
    Eval::EvaluateStackTop(parser);
    Enumerate::OnParse(parser);
}

Action* LoopParser::Parse(Parser&, std::size_t, std::size_t)
{
    NotSupportedYet(m_Context, "Loops are not supported yet.");
}

Action* LoopParser::ParseForInLoop(Action*, Parser&, std::size_t, std::size_t)
{
    NotSupportedYet(m_Context, "for-in loops are not supported yet.");
}

} // namespace AS
