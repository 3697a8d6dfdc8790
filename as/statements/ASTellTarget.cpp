/*
 * Reads the set-target records into SetTarget statements and later folds a parsed statement list
 * into nested tellTarget blocks. Detect runs one processor, and only over lists that hold a
 * SetTarget. DetectImpl walks the statements once, keeping a stack of open blocks (m_Open) whose
 * innermost list receives each statement. It opens a TellTarget for each new target and builds
 * that block's Block body when the block closes. Recorded reads of _target let a later switch
 * return to the blocks that were open when the value was read, and a value used under other open
 * blocks is rewritten or warned about.
 */
#include "as/statements/ASTellTarget.h"

#include "as/statements/ASBlock.h"
#include "as/expressions/ASConstant.h"
#include "as/engine/ASContext.h"
#include "as/names/ASEval.h"
#include "as/expressions/ASExpressionConvertor.h"
#include "as/names/ASMembers.h"
#include "as/support/ASLimits.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASRecord.h"
#include "as/support/ASStringStream.h"
#include "as/engine/ASWriting.h"
#include "LowCore/actions/OperandActions.h"

#include <algorithm>
#include <unordered_set>

namespace AS {

void ActionSetTarget::InitWith(const CAction* record, ActionFactory&)
{
    const auto* target = RecordAs<CSetTargetAction>(record, ID_CSetTargetAction);
    // An absent name reads as the empty path, which the folding later treats as the end of every
    // open block.
    m_TargetName = target->m_TargetName ? target->m_TargetName->GetStr() : std::string();
}

void ActionSetTarget::OnParse(Parser& parser)
{
    SetChild(0, Constant::FromString(parser.Factory(), parser.m_Context.DecodeText(m_TargetName)));
    // The statement is kept as it stands; TellTargetProcessor folds it into a block later.
    parser.AddStatement(this);
}

bool ActionSetTarget::operator==(const Action& other) const
{
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const ActionSetTarget&>(other).m_TargetName == m_TargetName;
}

void ActionSetTarget2::OnParse(Parser& parser)
{
    // The target is whatever expression the stack holds; a _target value read earlier makes the
    // fold return to where that value was read.
    SetChild(0, parser.GetStack().pop());
    parser.AddStatement(this);
}

void TellTarget::OnWrite(StringStream& out) const
{
    WriteHeadAndBlock(out, "tellTarget(", GetChild(0), ") ", GetChild(1));
}

TellTargetProcessor::TellTargetProcessor(ActionFactory& factory, std::vector<Action*>& statements,
                                         const std::vector<TargetRead>& reads)
    : m_Factory(factory), m_Statements(statements), m_Reads(reads)
{
}

void TellTargetProcessor::Detect(ActionFactory& factory, std::vector<Action*>& statements,
                                 const std::vector<TargetRead>& reads)
{
    for (const Action* statement : statements) {
        if (statement != nullptr && statement->Is(SetTarget::instanceOfRegistrator)) {
            // One processor runs over the whole list once any SetTarget is seen; without one, the
            // list and its reads are left untouched.
            TellTargetProcessor(factory, statements, reads).DetectImpl();
            return;
        }
    }
}

const std::vector<Action*>* TellTargetProcessor::ReadIn(const Action* value) const
{
    const auto found = m_ReadTargets.find(value);
    return found != m_ReadTargets.end() ? &found->second : nullptr;
}

std::vector<Action*> TellTargetProcessor::OpenTargets() const
{
    std::vector<Action*> chain;
    for (const OpenBlock& open : m_Open)
        chain.push_back(open.node->GetChild(0));
    return chain;
}

// A value of _target stands for the clip it was read in. Where the text uses it
// elsewhere, the bare name would read another clip's: read in a block and used on
// the script's own timeline, it names the target of that block, as
// getProperty(target, _target) reads it there.
void TellTargetProcessor::PlaceReadsUsedBy(const Action* statement)
{
    if (m_Unused.empty() || statement == nullptr)
        return;
    std::vector<const Action*> pending = {statement};
    std::unordered_set<const Action*> seen;
    // A depth-first walk over the statement's nodes; the seen set visits a shared node only once,
    // and the walk stops as soon as no unused read remains.
    while (!pending.empty() && !m_Unused.empty()) {
        const Action* node = pending.back();
        pending.pop_back();
        if (node == nullptr || !seen.insert(node).second)
            continue;
        const auto unused = m_Unused.find(node);
        if (unused == m_Unused.end()) {
            // Only nodes that are not pending reads are descended into, so a read's own children
            // are not searched.
            for (const Action* child : node->Children())
                pending.push_back(child);
            continue;
        }
        Action* read = unused->second;
        // The read is erased before it is placed, so each read is placed or warned about at most
        // once, at its first use.
        m_Unused.erase(unused);
        const std::vector<Action*>& readIn = m_ReadTargets.at(read);
        const std::vector<Action*> here = OpenTargets();
        if (readIn == here)
            continue;
        // Only from the script's own timeline does a path name the clip a target of it
        // switched to: a switch inside a block starts from that timeline too.
        Action* target = readIn.size() == 1 ? readIn.front() : nullptr;
        // The read is left as it is, with a warning, when a block is open here, when it was read
        // under more than one target or under none, or when its target may have an effect that
        // would run again.
        if (!here.empty() || target == nullptr || MayHaveEffect(target)) {
            m_Factory.GetContext().Warn("A value of _target is used where another clip is the target than where it "
                                        "was read: the text reads _target where it is used, which names that clip.");
            continue;
        }
        if (read->Is(FunctionCall::instanceOfRegistrator))
            read->SetChild(1, target);
        else
            read->SetChild(0, PropertyAccess::MakePropertyAccess(m_Factory, target, read->GetChild(0)));
    }
}

void TellTargetProcessor::Retarget(const std::vector<Action*>& chain)
{
    std::size_t kept = 0;
    // Open blocks are kept while their targets are the same nodes as the chain's, compared by
    // pointer: with a, b, c open and the chain a, d, one is kept, c and then b are closed, and d
    // is opened.
    while (kept < m_Open.size() && kept < chain.size() && m_Open[kept].node->GetChild(0) == chain[kept])
        ++kept;
    while (m_Open.size() > kept)
        CloseInnermost();
    for (std::size_t i = kept; i < chain.size(); ++i)
        Open(chain[i]);
}

bool TellTargetProcessor::IsEndAll(const Action* target)
{
    // Only a string literal counts; a computed target that turns out empty does not end any block.
    return target != nullptr && target->Is(Constant::instanceOfRegistrator) &&
           static_cast<const Constant*>(target)->IsString() && static_cast<const Constant*>(target)->Text().empty();
}

bool TellTargetProcessor::IsEndCurrent(const Action* target)
{
    // The switch back must be an eval of a string literal equal to the name Property(11) prints;
    // any other eval is opened as a target.
    if (target == nullptr || !target->Is(Eval::instanceOfRegistrator))
        return false;
    const Action* name = target->GetChild(0);
    return name != nullptr && name->Is(Constant::instanceOfRegistrator) &&
           static_cast<const Constant*>(name)->IsString() &&
           static_cast<const Constant*>(name)->Text() == Property(11).ToString();
}

std::vector<Action*>& TellTargetProcessor::Current()
{
    // With no block open, statements go to m_Folded, the list that replaces the input at the end.
    return m_Open.empty() ? m_Folded : m_Open.back().statements;
}

// One pass: every statement goes into the innermost open block; blocks are made when
// they close, so the work stays linear in the number of statements.
void TellTargetProcessor::DetectImpl()
{
    const std::size_t n = m_Statements.size();
    std::size_t nextRead = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A value read before statement i ran in the targets open now.
        for (; nextRead < m_Reads.size() && m_Reads[nextRead].statements <= i; ++nextRead) {
            Action* read = m_Reads[nextRead].value;
            m_ReadTargets.emplace(read, OpenTargets());
            m_Unused.emplace(read, read);
        }
        Action* statement = m_Statements[i];
        // Null entries are kept in place like any other statement.
        if (statement == nullptr || !statement->Is(SetTarget::instanceOfRegistrator)) {
            PlaceReadsUsedBy(statement);
            Current().push_back(statement);
            continue;
        }
        Action* target = statement->GetChild(0);
        // Setting the target to a _target read earlier goes back to where it was read,
        // whatever was set between.
        if (const std::vector<Action*>* chain = ReadIn(target)) {
            // A read used as a target needs no rewriting, so it leaves m_Unused; the SetTarget
            // itself is dropped, as every SetTarget is.
            m_Unused.erase(target);
            Retarget(*chain);
            continue;
        }
        // Reads used inside the target expression are placed before the switch changes which
        // blocks are open.
        PlaceReadsUsedBy(target);
        if (IsEndAll(target)) {
            // Looks one statement ahead to tell the end of a nested block from the end of all
            // blocks.
            const Action* next = i + 1 < n ? m_Statements[i + 1] : nullptr;
            const std::vector<Action*>* chain =
                next != nullptr && next->Is(SetTarget::instanceOfRegistrator) ? ReadIn(next->GetChild(0)) : nullptr;
            if (chain != nullptr) {
                Retarget(*chain);
                // The following SetTarget has been handled here, so it is skipped.
                ++i;
            } else if (!m_Open.empty() && next != nullptr && next->Is(SetTarget::instanceOfRegistrator) &&
                IsEndCurrent(next->GetChild(0))) {
                CloseInnermost();
                ++i;
            } else {
                // An empty path without a matching follower ends every block, and does nothing
                // when none is open.
                CloseAll();
            }
        } else if (IsEndCurrent(target) && !m_Open.empty()) {
            CloseInnermost();
        } else {
            // Any other target, and also a switch back while no block is open, opens a new block
            // inside the innermost one.
            Open(target);
        }
    }
    // Blocks still open at the end run to the last statement.
    CloseAll();
    // The folded list is written back through the reference held to the caller's statements.
    m_Statements = std::move(m_Folded);
}

void TellTargetProcessor::Open(Action* target)
{
    // The depth limit stops the parse with an exception instead of nesting without bound.
    if (m_Open.size() >= Limits::kMaxNesting)
        throw LimitException("The script is nested too deeply to be decompiled.");
    TellTarget* node = m_Factory.Make<TellTarget>();
    node->SetChild(0, target);
    // The node is added to the enclosing list before its own block opens, so it stands where the
    // switch stood.
    Current().push_back(node);
    m_Open.push_back({node, {}});
}

void TellTargetProcessor::CloseInnermost()
{
    // The block is moved out before pop_back, because popping destroys the element, and a
    // reference to its statements would then dangle.
    OpenBlock open = std::move(m_Open.back());
    m_Open.pop_back();
    Block* body = m_Factory.Make<Block>();
    // The body is built only now, with the statements in the order they arrived.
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
