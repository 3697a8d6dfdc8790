/*
 * Builds set-target nodes: the record form keeps the target path as movie bytes and decodes it
 * into a string constant when parsed, the stack form pops its target, and both become statements.
 */
#include "ASTellTarget.h"

#include "ASConstant.h"
#include "ASContext.h"
#include "ASParser.h"
#include "ASRecord.h"
#include "actions/OperandActions.h"

namespace AS {

void ActionSetTarget::InitWith(const CAction* record)
{
    const auto* target = RecordAs<CSetTargetAction>(record, ID_CSetTargetAction);
    // A record without a target name gives an empty path.
    m_TargetName = target->m_TargetName ? target->m_TargetName->GetStr() : std::string();
}

void ActionSetTarget::OnParse(Parser& parser)
{
    SetChild(0, Constant::FromString(parser.Factory(), parser.m_Context.DecodeText(m_TargetName)));
    parser.AddStatement(this);
}

bool ActionSetTarget::operator==(const Action& other) const
{
    // Compares the raw bytes, not the decoded text, after the base check and a class check against
    // ActionSetTarget's own id.
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const ActionSetTarget&>(other).m_TargetName == m_TargetName;
}

void ActionSetTarget2::OnParse(Parser& parser)
{
    SetChild(0, parser.GetStack().pop());
    parser.AddStatement(this);
}

void TellTargetProcessor::Detect(ActionFactory& factory, std::vector<Action*>& statements)
{
    for (const Action* statement : statements) {
        // The base id matches both set-target forms, since Is also answers for base ids.
        if (statement->Is(SetTarget::instanceOfRegistrator))
            NotSupportedYet(factory.GetContext(), "tellTarget blocks are not supported yet.");
    }
}

} // namespace AS
