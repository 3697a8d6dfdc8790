/*
 * Builds ifFrameLoaded statements from the two wait-for-frame actions. Each subclass first sets
 * child 0, the frame: ActionWaitForFrame makes it from its record, and ActionWaitForFrame2 pops it
 * off the stack. Then the shared WaitForFrame::OnParse parses the next m_SkipCount nodes as the
 * body and adds the node itself as a statement. Writing puts the frame in the header and the body
 * after it.
 */
#include "as/statements/ASWaitForFrame.h"

#include "as/statements/ASBlock.h"
#include "as/expressions/ASConstant.h"
#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASRecord.h"
#include "as/support/ASStringStream.h"
#include "as/statements/ASWith.h"
#include "as/engine/ASWriting.h"
#include "LowCore/actions/OperandActions.h"

namespace AS {

void WaitForFrame::OnParse(Parser& parser)
{
    // The bound is one past the last body node. At index 10 with a skip count of 3, the body is
    // nodes 11 to 13 and the bound is 14.
    SetChild(1, ParseFollowingBlock(parser, static_cast<std::int64_t>(parser.m_Index) + m_SkipCount + 1));
    parser.AddStatement(this);
}

void WaitForFrame::OnWrite(StringStream& out) const
{
    WriteHeadAndBlock(out, "ifFrameLoaded (", GetChild(0), ") ", GetChild(1));
}

bool WaitForFrame::operator==(const Action& other) const
{
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const WaitForFrame&>(other).m_SkipCount == m_SkipCount;
}

void ActionWaitForFrame::InitWith(const CAction* record, ActionFactory&)
{
    const auto* wait = RecordAs<CWaitForFrameAction>(record, ID_CWaitForFrameAction);
    m_Frame = wait->m_Frame;
    m_SkipCount = wait->m_SkipCount;
}

void ActionWaitForFrame::OnParse(Parser& parser)
{
    // A record frame of 4 becomes the constant 5.
    SetFrame(Constant::FromInt(parser.Factory(), static_cast<long>(m_Frame) + 1));
    WaitForFrame::OnParse(parser);
}

bool ActionWaitForFrame::operator==(const Action& other) const
{
    return WaitForFrame::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const ActionWaitForFrame&>(other).m_Frame == m_Frame;
}

void ActionWaitForFrame2::InitWith(const CAction* record, ActionFactory&)
{
    m_SkipCount = RecordAs<CWaitForFrame2Action>(record, ID_CWaitForFrame2Action)->m_SkipCount;
}

void ActionWaitForFrame2::OnParse(Parser& parser)
{
    // The pop must come before the body is parsed, because the body's parser shares this stack and
    // would otherwise see the frame as one of its own values.
    SetFrame(parser.GetStack().pop());
    WaitForFrame::OnParse(parser);
}

} // namespace AS
