/*
 * Turns jump and branch records into nodes whose offsets count nodes; a forward jump makes the
 * parser skip the nodes it passes over, and a forward branch goes to the conditional parser.
 */
#include "as/statements/ASJump.h"

#include "as/statements/ASConditional.h"
#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASRecord.h"
#include "LowCore/actions/OperandActions.h"

namespace AS {

bool Jump::operator==(const Action& other) const
{
    // Equality also needs the other node to be a Jump with the same offset; m_TargetValid is not
    // compared.
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const Jump&>(other).m_Offset == m_Offset;
}

void ActionJump::InitWith(const CAction* record, ActionFactory&)
{
    const auto* jump = RecordAs<CJumpAction>(record, ID_CJumpAction);
    m_Offset = jump->m_TargetIndex;
    m_TargetValid = jump->m_TargetValid;
}

void ActionJump::OnParse(Parser& parser)
{
    // Index 5 with offset 3 resumes parsing at node 8; a zero or backward offset leaves m_Next
    // unchanged.
    if (m_Offset > 0)
        parser.m_Next = parser.m_Index + static_cast<std::size_t>(m_Offset);
}

void ActionIf::InitWith(const CAction* record, ActionFactory&)
{
    const auto* branch = RecordAs<CIfAction>(record, ID_CIfAction);
    m_Offset = branch->m_TargetIndex;
    m_TargetValid = branch->m_TargetValid;
}

void ActionIf::OnParse(Parser& parser)
{
    if (m_Offset < 1) {
        // The condition the branch would have tested is popped, so it does not stay on the stack
        // for the code after.
        parser.GetStack().pop();
        parser.m_Context.Warn("Loop statement wasn't properly decoded");
        return;
    }
    IfParser(parser.m_Context).Parse(parser);
}

} // namespace AS
