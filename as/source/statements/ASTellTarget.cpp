/*
 * Folds set-target statements into tellTarget blocks. ActionSetTarget takes its target from the
 * record as a string constant, and ActionSetTarget2 takes it from the stack.
 * TellTargetProcessor::Detect runs one pass over a statement list, and only when the list holds a
 * set-target. That pass opens a TellTarget at each ordinary target and closes the innermost one or
 * all open ones at end markers. It then puts the folded list back into the caller's vector.
 */
#include "statements/ASTellTarget.h"

#include "statements/ASBlock.h"
#include "expressions/ASConstant.h"
#include "engine/ASContext.h"
#include "names/ASEval.h"
#include "support/ASLimits.h"
#include "engine/ASParser.h"
#include "engine/ASRecord.h"
#include "support/ASStringStream.h"
#include "engine/ASWriting.h"
#include "actions/OperandActions.h"

namespace AS {

void ActionSetTarget::InitWith(const CAction* record)
{
    const auto* target = RecordAs<CSetTargetAction>(record, ID_CSetTargetAction);
    // A record without a name is kept as an empty string instead of being dereferenced.
    m_TargetName = target->m_TargetName ? target->m_TargetName->GetStr() : std::string();
}

void ActionSetTarget::OnParse(Parser& parser)
{
    SetChild(0, Constant::FromString(parser.Factory(), parser.m_Context.DecodeText(m_TargetName)));
    parser.AddStatement(this);
}

bool ActionSetTarget::operator==(const Action& other) const
{
    // The raw, undecoded names are compared, on top of the base comparison.
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const ActionSetTarget&>(other).m_TargetName == m_TargetName;
}

void ActionSetTarget2::OnParse(Parser& parser)
{
    SetChild(0, parser.GetStack().pop());
    parser.AddStatement(this);
}

void TellTarget::OnWrite(StringStream& out) const
{
    WriteHeadAndBlock(out, "tellTarget(", GetChild(0), ") ", GetChild(1));
}

TellTargetProcessor::TellTargetProcessor(ActionFactory& factory, std::vector<Action*>& statements)
    : m_Factory(factory), m_Statements(statements)
{
}

void TellTargetProcessor::Detect(ActionFactory& factory, std::vector<Action*>& statements)
{
    for (const Action* statement : statements) {
        if (statement != nullptr && statement->Is(SetTarget::instanceOfRegistrator)) {
            // A list with no set-target is left exactly as it was.
            TellTargetProcessor(factory, statements).DetectImpl();
            return;
        }
    }
}

bool TellTargetProcessor::IsEndAll(const Action* target)
{
    // An empty string constant as target closes every open block.
    return target != nullptr && target->Is(Constant::instanceOfRegistrator) &&
           static_cast<const Constant*>(target)->IsString() && static_cast<const Constant*>(target)->Text().empty();
}

bool TellTargetProcessor::IsEndCurrent(const Action* target)
{
    // Only an Eval whose name is a string constant equal to Property(11)'s text counts; it closes
    // the innermost block.
    if (target == nullptr || !target->Is(Eval::instanceOfRegistrator))
        return false;
    const Action* name = target->GetChild(0);
    return name != nullptr && name->Is(Constant::instanceOfRegistrator) &&
           static_cast<const Constant*>(name)->IsString() &&
           static_cast<const Constant*>(name)->Text() == Property(11).ToString();
}

std::vector<Action*>& TellTargetProcessor::Current()
{
    // With no block open, statements go straight into the top-level result.
    return m_Open.empty() ? m_Folded : m_Open.back().statements;
}

// One pass: every statement goes into the innermost open block; blocks are made when
// they close, so the work stays linear in the number of statements.
void TellTargetProcessor::DetectImpl()
{
    const std::size_t n = m_Statements.size();
    for (std::size_t i = 0; i < n; ++i) {
        Action* statement = m_Statements[i];
        if (statement == nullptr || !statement->Is(SetTarget::instanceOfRegistrator)) {
            Current().push_back(statement);
            continue;
        }
        Action* target = statement->GetChild(0);
        if (IsEndAll(target)) {
            const Action* next = i + 1 < n ? m_Statements[i + 1] : nullptr;
            // Example: [SetTarget "a", x, SetTarget "", SetTarget end-current] yields
            // tellTarget("a") { x }, and the pair closes only that block; ++i consumes the second
            // marker.
            if (!m_Open.empty() && next != nullptr && next->Is(SetTarget::instanceOfRegistrator) &&
                IsEndCurrent(next->GetChild(0))) {
                CloseInnermost();
                ++i;
            } else {
                CloseAll();
            }
        } else if (IsEndCurrent(target) && !m_Open.empty()) {
            CloseInnermost();
        } else {
            Open(target);
        }
    }
    // Blocks still open at the end are closed, so every TellTarget gets its body.
    CloseAll();
    // m_Statements refers to the caller's vector, so the folded list replaces its contents.
    m_Statements = std::move(m_Folded);
}

void TellTargetProcessor::Open(Action* target)
{
    // Depth is capped at Limits::kMaxNesting open blocks.
    if (m_Open.size() >= Limits::kMaxNesting)
        throw Exception("The script is nested too deeply to be decompiled.");
    TellTarget* node = m_Factory.Make<TellTarget>();
    node->SetChild(0, target);
    // The node goes into the enclosing list before its own entry is pushed, so it lands in its
    // parent, not in itself.
    Current().push_back(node);
    m_Open.push_back({node, {}});
}

void TellTargetProcessor::CloseInnermost()
{
    // Moved out before pop_back, which destroys the back element.
    OpenBlock open = std::move(m_Open.back());
    m_Open.pop_back();
    Block* body = m_Factory.Make<Block>();
    for (Action* statement : open.statements)
        body->AppendChild(statement);
    open.node->SetChild(1, body);
}

void TellTargetProcessor::CloseAll()
{
    while (!m_Open.empty())
        CloseInnermost();
}

} // namespace AS
