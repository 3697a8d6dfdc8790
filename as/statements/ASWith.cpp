/*
 * Builds with statements. ActionWith pops the object, parses the nodes up to m_BlockEnd as the
 * body, and adds a With node that Create assembles from the two. ParseFollowingBlock is also used
 * by the wait-for-frame statements. It parses a range of the following nodes with the caller's
 * stack and registers, then moves the caller past them.
 */
#include "as/statements/ASWith.h"

#include "as/statements/ASBlock.h"
#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASRecord.h"
#include "as/engine/ASSourceList.h"
#include "as/support/ASStringStream.h"
#include "as/engine/ASWriting.h"
#include "LowCore/actions/OperandActions.h"

#include <algorithm>

namespace AS {

With* With::Create(ActionFactory& factory, Action* object, Block* body)
{
    With* node = factory.Make<With>();
    node->SetChild(0, object);
    node->SetChild(1, body);
    return node;
}

void With::OnWrite(StringStream& out) const
{
    WriteHeadAndBlock(out, "with (", GetChild(0), ")", GetChild(1));
}

void ActionWith::InitWith(const CAction* record, ActionFactory&)
{
    const auto* with = RecordAs<CWithAction>(record, ID_CWithAction);
    m_BlockEnd = with->m_BlockEndIndex;
    m_BlockEndValid = with->m_BlockEndValid;
}

void ActionWith::OnParse(Parser& parser)
{
    // The object is popped before the body is parsed, since the body's parser works on the same
    // stack.
    Action* object = parser.GetStack().pop();
    Block* body = ParseFollowingBlock(parser, static_cast<std::int64_t>(parser.m_Index) + m_BlockEnd);
    parser.AddStatement(With::Create(parser.Factory(), object, body));
}

Block* ParseFollowingBlock(Parser& parser, std::int64_t end)
{
    const std::size_t first = parser.m_Index + 1;
    // An end before the first node gives an empty body. An end past the list is cut to its size:
    // with first 6, size 10 and end 20, last is 10.
    const std::size_t last =
        static_cast<std::size_t>(std::clamp<std::int64_t>(end, static_cast<std::int64_t>(first),
                                                           static_cast<std::int64_t>(parser.m_Source->Size())));
    SourceList nodes(parser.m_Context);
    nodes.Add(*parser.m_Source, first, last);
    Parser inner(parser.m_Context, &parser.GetStack(), &parser.GetRegisters());
    Block* body = inner.Parse(&nodes);
    // The outer parser resumes after the body, so the body's nodes are not parsed a second time as
    // plain statements.
    parser.m_Next = std::max(last, first);
    return body;
}

} // namespace AS
