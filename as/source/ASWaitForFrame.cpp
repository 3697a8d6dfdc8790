/*
 * Holds the frame-loaded nodes' operands: InitWith copies the skip count, and for the record form
 * the frame number, and equality compares those on top of the base structural check.
 */
#include "ASWaitForFrame.h"

#include "ASContext.h"
#include "ASParser.h"
#include "ASRecord.h"
#include "actions/OperandActions.h"

namespace AS {

void WaitForFrame::OnParse(Parser& parser)
{
    NotSupportedYet(parser.m_Context, "ifFrameLoaded blocks are not supported yet.");
}

bool WaitForFrame::operator==(const Action& other) const
{
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const WaitForFrame&>(other).m_SkipCount == m_SkipCount;
}

void ActionWaitForFrame::InitWith(const CAction* record)
{
    const auto* wait = RecordAs<CWaitForFrameAction>(record, ID_CWaitForFrameAction);
    m_Frame = wait->m_Frame;
    m_SkipCount = wait->m_SkipCount;
}

bool ActionWaitForFrame::operator==(const Action& other) const
{
    // The base call already checks the skip count; this adds the class and the frame, so a
    // WaitForFrame2 node with the same skip count is never equal.
    return WaitForFrame::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const ActionWaitForFrame&>(other).m_Frame == m_Frame;
}

void ActionWaitForFrame2::InitWith(const CAction* record)
{
    m_SkipCount = RecordAs<CWaitForFrame2Action>(record, ID_CWaitForFrame2Action)->m_SkipCount;
}

} // namespace AS
