#include "as/statements/ASConditional.h"

#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASSourceList.h"
#include "as/engine/ASWriting.h"
#include "as/expressions/ASComparisons.h"
#include "as/expressions/ASConstant.h"
#include "as/expressions/ASExpressionConvertor.h"
#include "as/expressions/ASStackActions.h"
#include "as/names/ASEval.h"
#include "as/names/ASVariables.h"
#include "as/statements/ASBlock.h"
#include "as/statements/ASFunction.h"
#include "as/statements/ASJump.h"
#include "as/statements/ASLoop.h"
#include "as/statements/ASTellTarget.h"
#include "as/statements/ASTry.h"
#include "as/statements/ASWaitForFrame.h"
#include "as/statements/ASWith.h"
#include "as/support/ASStringStream.h"

#include <algorithm>

namespace AS {
namespace {

// The if an else-block holds and nothing else, which then continues a chain.
IfThenElse* ChainedIf(const Block* block)
{
    if (block == nullptr || block->ChildCount() != 1)
        return nullptr;
    Action* only = block->GetChild(0);
    if (only == nullptr || !only->Is(IfThenElse::instanceOfRegistrator))
        return nullptr;
    auto* chained = static_cast<IfThenElse*>(only);
    return chained->GetCondition() != nullptr ? chained : nullptr;
}

// Whether a block is written without braces around its statements.
bool WrittenBare(const Block* block, const LookTuning& look)
{
    return block->m_Braces == Block::BRACES_NONE ||
           (block->m_Braces == Block::BRACES_AUTO && !look.bracesForSingleStatement && block->ChildCount() < 2);
}

// The block a statement's text ends with: the body of a loop other than do-while, of
// with, tellTarget or ifFrameLoaded; null for a statement that ends otherwise.
const Action* TrailingBody(const Action* statement)
{
    if (statement->Is(WhileLoop::instanceOfRegistrator) || statement->Is(With::instanceOfRegistrator) ||
        statement->Is(TellTarget::instanceOfRegistrator) || statement->Is(WaitForFrame::instanceOfRegistrator))
        return statement->GetChild(1);
    if (statement->Is(ForInLoop::instanceOfRegistrator))
        return statement->GetChild(2);
    if (statement->Is(ForLoop::instanceOfRegistrator))
        return statement->GetChild(3);
    return nullptr;
}

// Whether the text of a node ends in an if without an else: an else written after it
// would belong to that inner if. The walk goes through every body written without
// braces, however the statements around the if nest.
bool EndsInOpenIf(const Action* node, const LookTuning& look)
{
    while (node != nullptr) {
        if (node->Is(Block::instanceOfRegistrator)) {
            const auto* block = static_cast<const Block*>(node);
            if (block->ChildCount() == 0 || !WrittenBare(block, look))
                return false;
            node = block->GetChild(block->ChildCount() - 1);
        } else if (node->Is(IfThenElse::instanceOfRegistrator)) {
            const auto* inner = static_cast<const IfThenElse*>(node);
            if (inner->GetCondition() == nullptr)
                node = inner->GetThen() != nullptr ? inner->GetThen() : inner->GetElse();
            else if (inner->GetElse() == nullptr)
                return true;
            else
                node = inner->GetElse();
        } else {
            node = TrailingBody(node);
        }
    }
    return false;
}

bool IsEmpty(const Block* block)
{
    return block == nullptr || block->ChildCount() == 0;
}

void DropEmptyBlocks(IfThenElse* node)
{
    if (IsEmpty(node->GetThen()))
        node->SetChild(1, nullptr);
    if (IsEmpty(node->GetElse()))
        node->SetChild(2, nullptr);
}

void RemoveLast(Block* block)
{
    block->ResizeChildren(block->ChildCount() - 1);
}

// Whether the code from `start` to the If at `at` is a condition: no jump leaves it
// but forward to its own code or to the If (as && and || do), and only those jumps
// reach into it; its start is reached by no jump back.
bool ConditionFrom(const SourceList& list, std::size_t start, std::size_t at)
{
    const Action* first = list.At(start);
    if (first->Is(Label::instanceOfRegistrator) && static_cast<const Label*>(first)->GetLoopOffset() >= 0)
        return false;
    for (std::size_t i = start; i <= at; ++i) {
        const auto here = static_cast<std::int64_t>(i);
        if (i > start && list.At(i)->Is(Label::instanceOfRegistrator)) {
            for (const std::int64_t offset : static_cast<const Label*>(list.At(i))->m_Offsets) {
                if (here + offset < static_cast<std::int64_t>(start) || offset >= 0)
                    return false;
            }
        }
        if (i == at)
            break;
        const Action* node = list.GetUnlabeled(i);
        if (node->Is(Return::instanceOfRegistrator) || node->Is(Continue::instanceOfRegistrator) ||
            node->Is(Break::instanceOfRegistrator) || node->Is(ActionTry::instanceOfRegistrator))
            return false;
        if (node->Is(Jump::instanceOfRegistrator)) {
            const std::int64_t offset = static_cast<const Jump*>(node)->m_Offset;
            if (offset <= 0 || here + offset > static_cast<std::int64_t>(at))
                return false;
        }
    }
    return true;
}

} // namespace

IfThenElse* IfThenElse::Make(ActionFactory& factory, Action* condition, Block* then, Block* otherwise)
{
    IfThenElse* node = factory.Make<IfThenElse>();
    node->SetChild(0, condition);
    node->SetChild(1, then);
    node->SetChild(2, otherwise);
    return node;
}

IfThenElse* IfThenElse::JoinChain(IfThenElse* node)
{
    IfThenElse* chained = ChainedIf(node->GetElse());
    if (node->GetCondition() == nullptr || chained == nullptr)
        return node;
    chained->AppendChild(chained->GetChild(0));
    chained->AppendChild(chained->GetChild(1));
    chained->SetChild(0, node->GetCondition());
    chained->SetChild(1, node->GetThen());
    return chained;
}

Block* IfThenElse::GetThen() const
{
    return static_cast<Block*>(GetChild(1));
}

Block* IfThenElse::GetElse() const
{
    return static_cast<Block*>(GetChild(2));
}

Block* IfThenElse::GetLinkBlock(std::size_t link) const
{
    return static_cast<Block*>(GetChild(LinkSlot(link) + 1));
}

void IfThenElse::WriteBranch(StringStream& out, const Block* block, bool elseFollows) const
{
    if (block != nullptr && elseFollows && EndsInOpenIf(block, out.GetLook())) {
        block->WriteBraced(out);
        return;
    }
    if (block != nullptr) {
        block->Write(out);
        return;
    }
    // A missing then-block still needs a statement: the empty one.
    out.WriteBlockBegin(false);
    out.WriteStatementBegin();
    out.WriteStatementEnd();
    out.WriteBlockEnd(false);
}

void IfThenElse::OnWrite(StringStream& out) const
{
    if (GetCondition() == nullptr) {
        if (const Block* block = GetThen() != nullptr ? GetThen() : GetElse())
            block->Write(out);
        return;
    }
    for (const IfThenElse* node = this; node != nullptr;) {
        const Block* otherwise = node->GetElse();
        const std::size_t links = node->LinkCount();
        for (std::size_t link = 0; link < links; ++link) {
            if (link > 0) {
                out.WriteStatementBegin();
                out << "else ";
            }
            out << "if (";
            node->GetLinkCondition(link)->Write(out);
            out << ") ";
            WriteBranch(out, node->GetLinkBlock(link), link + 1 < links || otherwise != nullptr);
        }
        if (otherwise == nullptr)
            break;
        out.WriteStatementBegin();
        out << "else ";
        node = ChainedIf(otherwise);
        if (node == nullptr)
            otherwise->Write(out);
    }
}

Conditional* Conditional::JoinChain(Conditional* node)
{
    Action* otherwise = node->GetChild(2);
    if (otherwise == nullptr || !otherwise->Is(instanceOfRegistrator) || !static_cast<Conditional*>(otherwise)->m_Unshared)
        return node;
    auto* chained = static_cast<Conditional*>(otherwise);
    chained->m_Unshared = false;
    chained->AppendChild(chained->GetChild(0));
    chained->AppendChild(chained->GetChild(1));
    chained->SetChild(0, node->GetChild(0));
    chained->SetChild(1, node->GetChild(1));
    return chained;
}

void Conditional::OnWrite(StringStream& out) const
{
    const auto part = [&](std::size_t i) {
        const Action* node = GetChild(i);
        WriteWithParentheses(node, out, node != nullptr && node->GetPriority() <= GetPriority());
    };
    const std::size_t links = LinkCount();
    for (std::size_t link = 0; link < links; ++link) {
        if (link > 0)
            out << '(';
        part(LinkSlot(link));
        out << " ? ";
        part(LinkSlot(link) + 1);
        out << " : ";
    }
    part(2);
    for (std::size_t link = 1; link < links; ++link)
        out << ')';
}

ConditionalStatement* ConditionalStatement::Create(ActionFactory& factory, Action* statement)
{
    ConditionalStatement* node = factory.Make<ConditionalStatement>();
    node->SetChild(0, statement);
    return node;
}

void ConditionalStatement::OnParse(Parser& parser)
{
    ActionFactory& factory = parser.Factory();
    Action* condition = ExpressionConvertor(factory).Simplify(parser.GetStack().pop());
    const std::size_t before = parser.m_Statements.size();
    // What follows a conditional exit is reached when the condition fails. A return
    // skips what follows it up to the next label: started at the end, that skip costs
    // nothing, so a run of guards before one far label parses in linear time.
    const std::size_t next = parser.m_Next;
    parser.m_Next = parser.m_Source->Size();
    GetChild(0)->Parse(parser);
    parser.m_Next = next;
    if (parser.m_Statements.size() != before + 1)
        throw Exception("Internal decoder error");
    Block* block = factory.Make<Block>();
    block->AppendChild(parser.LastStatement());
    parser.RemoveLastStatement();
    parser.AddStatement(IfThenElse::Make(factory, condition, block, nullptr));
}

void TurnGuards(ActionFactory& factory, std::vector<Action*>& statements, bool (*isGuard)(Action*))
{
    if (statements.size() < 2 ||
        static_cast<std::size_t>(std::count_if(statements.begin(), statements.end(), isGuard)) > kMaxTurnedGuards)
        return;
    ExpressionConvertor convertor(factory);
    for (std::size_t k = statements.size(); k-- > 0;) {
        Action* statement = statements[k];
        if (!isGuard(statement))
            continue;
        auto* branch = static_cast<IfThenElse*>(statement);
        Action* inverse = convertor.InvertWithSimplification(branch->GetCondition());
        if (inverse == nullptr)
            continue;
        Block* rest = factory.Make<Block>();
        for (std::size_t j = k + 1; j < statements.size(); ++j)
            rest->AppendChild(statements[j]);
        statements.resize(k + 1);
        branch->SetChild(0, inverse);
        branch->SetChild(1, rest);
        branch->UpdateHeight();
    }
}

Action* CheckIfStatement(Action* node, int mask)
{
    if (node == nullptr || !node->Is(IfThenElse::instanceOfRegistrator))
        return nullptr;
    const auto* branch = static_cast<const IfThenElse*>(node);
    const Block* then = branch->GetThen();
    if (branch->LinkCount() != 1 || branch->GetElse() != nullptr || then == nullptr || then->ChildCount() != 1)
        return nullptr;
    Action* statement = then->GetChild(0);
    if (statement == nullptr)
        return nullptr;
    if (((mask & CHECK_BREAK) != 0 && statement->Is(Break::instanceOfRegistrator)) ||
        ((mask & CHECK_CONTINUE) != 0 && statement->Is(Continue::instanceOfRegistrator)) ||
        ((mask & CHECK_RETURN) != 0 && statement->Is(Return::instanceOfRegistrator)))
        return statement;
    return nullptr;
}

IfParser::IfParser(Context& context) : m_Context(context) {}

IfParser::~IfParser() = default;

// An if that ends where its branch ends (an "else if", or an if at the end of a
// branch) is parsed after the if it ends rather than inside it: each link of an
// else-if chain of any length takes one parse of the same call stack depth. The
// steps of each link still come in the order the nested parse would take them.
void IfParser::Parse(Parser& parser)
{
    ParserNesting nesting(m_Context);
    Open(parser, FindSentiel(*parser.m_Source, parser.m_Index));
    std::vector<std::unique_ptr<IfParser>> links;
    IfParser* link = this;
    for (;;) {
        if (std::unique_ptr<IfParser> next = link->Step()) {
            links.push_back(std::move(next));
            link = links.back().get();
            continue;
        }
        if (links.empty())
            break;
        links.pop_back();
        link = links.empty() ? this : links.back().get();
    }
}

void IfParser::Open(Parser& parser, std::size_t sentinel)
{
    m_Parser = &parser;
    const SourceList& source = *parser.m_Source;
    m_Index = parser.m_Index;
    m_First = m_Index + 1;
    m_Sentinel = sentinel;
    m_Condition = parser.GetStack().pop();
    const auto* branch = static_cast<const Jump*>(source.GetUnlabeled(m_Index));
    m_Target = std::min(m_Index + static_cast<std::size_t>(branch->m_Offset), m_Sentinel);
    TakeShortCircuit();
    if (FalseBranchRunsToEnd())
        return;
    // Going on in place, the false branch is all of the list after the If but the
    // case: its indices are not needed.
    if (!m_FalseInPlace)
        m_FalseSet = MakeBranch(source, m_Index + 1, m_Sentinel);
    if (m_ShortCircuit && !OperandIsFalseBranch())
        TryShortCircuitAlone();
}

std::unique_ptr<IfParser> IfParser::Step()
{
    switch (m_Phase) {
    case Phase::START:
        StartTrueBranch();
        m_Phase = Phase::TRUE_BRANCH;
        [[fallthrough]];
    case Phase::TRUE_BRANCH:
        if (std::unique_ptr<IfParser> link = ParseOn(*m_TrueParser, m_TrueKnown))
            return link;
        m_TrueBlock = m_TrueParser->Finish();
        StartFalseBranch();
        m_Phase = Phase::FALSE_BRANCH;
        [[fallthrough]];
    case Phase::FALSE_BRANCH:
        if (std::unique_ptr<IfParser> link = ParseOn(*m_FalseParser, m_FalseKnown))
            return link;
        if (m_ShortCircuit && MakeShortCircuit())
            break;
        m_FalseBlock = m_FalseParser->Finish();
        JoinBranches(m_Condition);
        m_Parser->m_Next = m_Sentinel;
        m_Phase = Phase::DONE;
        break;
    case Phase::DONE:
        break;
    }
    return nullptr;
}

// The code at the jump target, run when the condition holds. It works on a stack of
// its own that starts as the outer one: the outer values are shared, never changed.
// The rest of an else-if chain goes on in the list of the link before.
void IfParser::StartTrueBranch()
{
    SourceList* list = m_Parser->m_Source;
    if (m_InPlace) {
        m_TrueKnown = Branch{m_Target, true, m_Known.noJumpBack, 0, 0};
    } else {
        const IndexSet set = MakeBranch(*list, m_Target, m_Sentinel);
        m_TrueList = BranchList(set, m_FalseSet);
        m_TrueBegin = set.Begin();
        m_TrueEnd = set.End();
        for (std::size_t i = m_TrueBegin; i < m_TrueEnd; ++i) {
            if (m_FalseSet.Has(i)) {
                m_TrueEnd = m_TrueBegin;
                break;
            }
        }
        list = m_TrueList.get();
        m_TrueKnown = Branch{0, set.Begin() == m_Target, !HasJumpBack(*list), 0, 0};
    }
    m_TrueStack = std::make_unique<Stack>(m_Context);
    m_TrueStack->m_Items = m_Parser->GetStack().m_Items;
    m_TrueParser = std::make_unique<Parser>(m_Context, m_TrueStack.get(), &m_Parser->GetRegisters());
    m_TrueParser->Start(list, m_TrueKnown.start);
}

// The code after the If, run when the condition fails, on the outer stack itself.
void IfParser::StartFalseBranch()
{
    // A condition that was duplicated before the branch (the && and || shapes) is
    // dropped by the Pop that starts the other branch; that is no statement.
    SourceList& source = *m_Parser->m_Source;
    Stack& stack = m_Parser->GetStack();
    const bool dropsPop = DropsPop();
    const std::size_t operand = m_Index + (dropsPop ? 2 : 1);
    // Read where it lies, the rest of the list reads as a list of its own would, but
    // for the labels of jumps from before it, which that list leaves out.
    const bool operandInPlace =
        m_FalseToEnd && m_Rest->lowestSource[operand - m_Rest->first] >= static_cast<std::int64_t>(operand);
    if (m_FalseToEnd && !operandInPlace)
        m_FalseSet = MakeBranch(source, m_Index + 1, m_Sentinel);
    if (dropsPop) {
        if (m_FalseInPlace) {
            m_FalseInPlace = false;
            m_FalseSet = MakeBranch(source, m_Index + 1, m_Sentinel);
        }
        if (operandInPlace || m_FalseSet.Has(m_Index + 1)) {
            stack.pop_back();
            m_FalseSet.Set(m_Index + 1, false);
        }
    } else if (m_ShortCircuit && !stack.empty()) {
        m_DroppedCopy = stack.m_Items.back();
    }
    SourceList* list = &source;
    if (m_FalseInPlace) {
        // The case was parsed as the true branch; after the If, the list now holds
        // what a list of the false branch's own would.
        ActionFactory& factory = m_Context.m_Factory;
        for (std::size_t i = m_Target; i < m_CaseEnd; ++i)
            source.m_Items[i] = factory.Make<Nop>();
        m_FalseKnown = Branch{m_Index + 1, true, m_Known.noJumpBack, m_Target, m_CaseEnd};
    } else if (operandInPlace) {
        m_FalseKnown =
            Branch{operand, operand == m_Index + 1, m_Rest->jumpsBack[operand - m_Rest->first] == 0, 0, 0, m_Rest};
    } else {
        m_FalseList = BranchList(m_FalseSet, IndexSet());
        list = m_FalseList.get();
        const std::size_t begin = m_FalseSet.Begin();
        m_FalseKnown = Branch{0, begin == m_Index + 1, !HasJumpBack(*list), 0, 0};
        // The true branch's indices are Nops here; whether any path could run into
        // them matters only when the code before them cannot fall into them.
        if (m_TrueBegin < m_TrueEnd && m_TrueBegin > begin &&
            source.GetUnlabeled(m_TrueBegin - 1)->Is(ActionJump::instanceOfRegistrator)) {
            m_FalseKnown.holesBegin = m_TrueBegin - begin;
            m_FalseKnown.holesEnd = m_TrueEnd - begin;
        }
    }
    // Links of a long chain wait for one another: what each no longer needs is let go.
    m_FalseSet = IndexSet();
    m_FalseParser = std::make_unique<Parser>(m_Context, &m_Parser->GetStack(), &m_Parser->GetRegisters());
    m_FalseParser->Start(list, m_FalseKnown.start);
}

// Parses on in a branch up to an if that ends where the branch does, and returns the
// parser for that if; null once the branch is parsed.
std::unique_ptr<IfParser> IfParser::ParseOn(Parser& branch, const Branch& known)
{
    if (m_Suspended) {
        branch.Advance();
        m_Suspended = false;
    }
    const SourceList& list = *branch.m_Source;
    while (branch.m_Index < list.Size()) {
        const std::size_t at = branch.m_Index;
        const Action* node = list.At(at);
        if (node->Is(Label::instanceOfRegistrator) && static_cast<const Label*>(node)->GetLoopOffset() >= 0)
            node = nullptr;
        else
            node = list.GetUnlabeled(at);
        if (node != nullptr && node->Is(ActionIf::instanceOfRegistrator) && static_cast<const Jump*>(node)->m_Offset >= 1) {
            auto link = std::make_unique<IfParser>(m_Context);
            link->m_Linked = true;
            link->m_Known = known;
            link->m_InPlace = known.reached && ContinuesInPlace(list, known, at);
            std::size_t sentinel = list.Size();
            if (!link->m_InPlace && known.reached && known.noJumpBack)
                link->m_CaseEnd = link->CaseOfSwitch(list, known, at);
            link->m_FalseInPlace = link->m_CaseEnd != 0;
            if (!link->m_FalseInPlace)
                sentinel = FindSentiel(list, at);
            if (sentinel == list.Size()) {
                branch.m_Next = at + 1;
                link->Open(branch, sentinel);
                m_Suspended = true;
                return link;
            }
        }
        branch.ParseAction();
    }
    return nullptr;
}

bool IfParser::HasJumpBack(const SourceList& list)
{
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const Action* node = list.GetUnlabeled(i);
        if (node->Is(ActionJump::instanceOfRegistrator) && static_cast<const Jump*>(node)->m_Offset <= 0)
            return true;
    }
    return false;
}

bool IfParser::TakeShortCircuit()
{
    std::optional<ShortCircuitStart>& left = m_Parser->m_ShortCircuit;
    if (!left || left->list != m_Parser->m_Source || left->at != m_Index)
        return false;
    m_ShortCircuit = std::move(left);
    left.reset();
    return true;
}

// b reads otherwise in the false branch than on its own: it is tried on its own, as
// the operator reads it.
void IfParser::TryShortCircuitAlone()
{
    const ShortCircuitStart start = std::move(*m_ShortCircuit);
    m_ShortCircuit.reset();
    if (start.declaration != nullptr && m_Parser->LastStatement() != start.declaration)
        return;
    if (Action* right = TryShortCircuitOperand(*m_Parser, start))
        PlaceShortCircuit(start, right);
}

IfParser::Rest::Rest(const SourceList& source, std::size_t from) : list(&source), first(from)
{
    const std::size_t size = source.Size() - first;
    goesOn.assign(size + 1, 1);
    lowestTarget.assign(size + 1, INT64_MAX);
    lowestSource.assign(size + 1, INT64_MAX);
    jumpsBack.assign(size + 1, 0);
    for (std::size_t k = size; k-- > 0;) {
        const std::size_t i = first + k;
        const auto here = static_cast<std::int64_t>(i);
        const Action* node = source.GetUnlabeled(i);
        goesOn[k] =
            goesOn[k + 1] && !(node->Is(Return::instanceOfRegistrator) || node->Is(Continue::instanceOfRegistrator) ||
                               node->Is(Break::instanceOfRegistrator) || node->Is(ActionJump::instanceOfRegistrator) ||
                               node->Is(ActionTry::instanceOfRegistrator));
        lowestTarget[k] = lowestTarget[k + 1];
        jumpsBack[k] = jumpsBack[k + 1];
        if (node->Is(Jump::instanceOfRegistrator)) {
            const std::int64_t offset = static_cast<const Jump*>(node)->m_Offset;
            lowestTarget[k] = std::min(lowestTarget[k], here + offset);
            jumpsBack[k] = jumpsBack[k] || (node->Is(ActionJump::instanceOfRegistrator) && offset <= 0);
        }
        lowestSource[k] = lowestSource[k + 1];
        if (const Action* labeled = source.At(i); labeled->Is(Label::instanceOfRegistrator)) {
            for (const std::int64_t offset : static_cast<const Label*>(labeled)->m_Offsets)
                lowestSource[k] = std::min(lowestSource[k], here + offset);
        }
    }
}

// Every node from the If on goes on to the next, so that the false branch runs through
// all of them to the end of the list, where the If jumps: the true branch is empty.
// Ifs nested at the end of one another (short circuits, or ifs inside the then-part
// of one another) each run to the end of the one around them, so the facts read for
// the outermost serve them all.
bool IfParser::FalseBranchRunsToEnd()
{
    const SourceList& source = *m_Parser->m_Source;
    const std::size_t first = m_Index + 1;
    if (m_Target != source.Size() || m_Sentinel != source.Size() || m_FalseInPlace)
        return false;
    if (m_Known.rest != nullptr && m_Known.rest->list == &source && first >= m_Known.rest->first) {
        m_Rest = m_Known.rest;
    } else {
        m_OwnRest = std::make_unique<Rest>(source, first);
        m_Rest = m_OwnRest.get();
    }
    const std::size_t at = first - m_Rest->first;
    if (m_Rest->goesOn[at] == 0)
        return false;
    // With the Pop kept, a jump from b to the Pop or before it would land on another
    // node in a list of b's own.
    if (m_ShortCircuit && !DropsPop() && m_Rest->lowestTarget[at + 1] <= static_cast<std::int64_t>(first))
        return false;
    m_FalseToEnd = true;
    return true;
}

// The false branch is b alone, or the Pop and b, when it runs from the Pop through
// every node up to where the If jumps, which is where both ways meet: the true branch
// is empty. A list of b's own then holds b's nodes as the branch's list does; with the
// Pop kept, a jump from b to the Pop or before it would land on another node of each.
bool IfParser::OperandIsFalseBranch() const
{
    const ShortCircuitStart& start = *m_ShortCircuit;
    if (m_Sentinel != start.end || m_FalseInPlace || m_FalseSet.Begin() != m_Index + 1 || m_FalseSet.End() != start.end)
        return false;
    for (std::size_t i = m_Index + 1; i < start.end; ++i) {
        if (!m_FalseSet.Has(i))
            return false;
    }
    if (DropsPop())
        return true;
    const SourceList& source = *m_Parser->m_Source;
    for (std::size_t i = m_Index + 2; i < start.end; ++i) {
        const Action* node = source.GetUnlabeled(i);
        if (node->Is(Jump::instanceOfRegistrator) &&
            static_cast<std::int64_t>(i) + static_cast<const Jump*>(node)->m_Offset <=
                static_cast<std::int64_t>(m_Index + 1))
            return false;
    }
    return true;
}

// The duplicated condition of the && and || shapes is dropped by the Pop that starts
// the other branch; that is no statement.
bool IfParser::DropsPop() const
{
    const Stack& stack = m_Parser->GetStack();
    return !stack.empty() && stack.m_Items.back() == m_Condition &&
           m_Parser->m_Source->At(m_Index + 1)->Is(ActionPop::instanceOfRegistrator);
}

// b leaves one value above the stack under a, and no statement but what the Pop
// dropped, and made no local: the If and its branches are the operator. A trailing if
// of b was read as a link of this branch; on its own it is none.
bool IfParser::MakeShortCircuit()
{
    const ShortCircuitStart start = std::move(*m_ShortCircuit);
    m_ShortCircuit.reset();
    const std::vector<Action*>& statements = m_FalseParser->m_Statements;
    const bool dropped =
        m_DroppedCopy != nullptr && !(m_DroppedCopy->Is(Constant::instanceOfRegistrator) &&
                                      static_cast<const Constant*>(m_DroppedCopy)->Kind() == KIND_UNDEFINED);
    if (statements.size() != (dropped ? 1 : 0) || (dropped && statements.front() != m_DroppedCopy))
        return false;
    Stack& stack = m_Parser->GetStack();
    const std::int32_t locals = start.locals + (start.declaration != nullptr ? 1 : 0);
    if (stack.size() != start.below.size() + 1 ||
        !std::equal(start.below.begin(), start.below.end(), stack.m_Items.begin()) ||
        stack.m_Items.back()->Is(SpilledValues::instanceOfRegistrator) || m_Context.m_LocalCounter != locals ||
        (start.declaration != nullptr && m_Parser->LastStatement() != start.declaration))
        return false;
    Action* right = stack.pop();
    if (right->Is(Conditional::instanceOfRegistrator))
        static_cast<Conditional*>(right)->m_Unshared = false;
    m_Context.m_LocalCounter = start.locals;
    PlaceShortCircuit(start, right);
    return true;
}

void IfParser::PlaceShortCircuit(const ShortCircuitStart& start, Action* right)
{
    if (start.declaration != nullptr)
        m_Parser->RemoveLastStatement();
    m_Parser->GetStack().m_Items = start.below;
    PushShortCircuit(*m_Parser, start.value, right, start.negate);
    m_Parser->m_Next = start.end;
    m_Phase = Phase::DONE;
}

// A test of a switch: a condition of nodes that neither jump nor are jumped to, then
// an If to its case, a run of code that only this If enters (by its label, not from
// the code before it) and that ends in a jump to the end of the list, its break; the
// list reaching all its code from the start and holding no jump back. Then both
// branches run to the end of the list without meeting, and the false branch is the
// list after the If without the case.
std::size_t IfParser::CaseOfSwitch(const SourceList& list, const Branch& known, std::size_t at)
{
    const std::size_t size = list.Size();
    const auto offset = static_cast<const Jump*>(list.GetUnlabeled(at))->m_Offset;
    if (!ConditionFrom(list, known.start, at) || offset < 2 || static_cast<std::int64_t>(at) + offset >= static_cast<std::int64_t>(size))
        return 0;
    const std::size_t target = at + static_cast<std::size_t>(offset);
    const bool afterHole = target - 1 >= known.holesBegin && target - 1 < known.holesEnd;
    if (!afterHole && !list.GetUnlabeled(target - 1)->Is(ActionJump::instanceOfRegistrator))
        return 0;
    m_First = at + 1;
    const IndexSet set = MakeBranch(list, target, size);
    const std::size_t end = set.End();
    if (set.Begin() != target || end <= target)
        return 0;
    for (std::size_t i = target; i < end; ++i) {
        const auto here = static_cast<std::int64_t>(i);
        const Action* node = list.GetUnlabeled(i);
        if (!set.Has(i))
            return 0;
        if (list.At(i)->Is(Label::instanceOfRegistrator)) {
            for (const std::int64_t from : static_cast<const Label*>(list.At(i))->m_Offsets) {
                const std::int64_t source = here + from;
                if (!(source == static_cast<std::int64_t>(at) && i == target) &&
                    (source < static_cast<std::int64_t>(target) || source >= static_cast<std::int64_t>(end)))
                    return 0;
            }
        }
        if (node->Is(Jump::instanceOfRegistrator)) {
            const std::int64_t to = here + static_cast<const Jump*>(node)->m_Offset;
            if (to < static_cast<std::int64_t>(target) || (to >= static_cast<std::int64_t>(end) && to < static_cast<std::int64_t>(size)))
                return 0;
        }
        if (node->Is(ActionTry::instanceOfRegistrator))
            return 0;
    }
    const Action* last = list.GetUnlabeled(end - 1);
    if (!last->Is(ActionJump::instanceOfRegistrator) ||
        static_cast<std::int64_t>(end - 1) + static_cast<const Jump*>(last)->m_Offset < static_cast<std::int64_t>(size))
        return 0;
    return end;
}

// Whether the true branch of the If at `at` can go on in `list` itself, whose nodes
// from `start` on are those its branch reaches (the rest Nops): so when the code
// from `start` is a condition of nodes that neither jump nor are jumped to, then
// the If, whose part jumped over is entered and left only at its ends (or by a jump
// to the end of the list). The If's target then starts the code of its true branch,
// and a list of its own for it would hold the same nodes.
bool IfParser::ContinuesInPlace(const SourceList& list, const Branch& known, std::size_t at) const
{
    if (!ConditionFrom(list, known.start, at))
        return false;
    const std::size_t size = list.Size();
    const auto offset = static_cast<const Jump*>(list.GetUnlabeled(at))->m_Offset;
    const auto end = static_cast<std::int64_t>(size);
    const std::int64_t target = std::min<std::int64_t>(static_cast<std::int64_t>(at) + offset, end);
    // Jumped over to the end of the list, the part is left only there; what the rest of
    // the list is known to be settles the rest, when it holds.
    if (const Rest* rest = known.rest;
        target == end && rest != nullptr && rest->list == &list && at + 1 >= rest->first) {
        const std::size_t k = at + 1 - rest->first;
        const auto here = static_cast<std::int64_t>(at);
        if (rest->lowestSource[k] > here && rest->lowestTarget[k] > here)
            return true;
    }
    const auto inside = [&](std::int64_t i) { return (i > static_cast<std::int64_t>(at) && i < target) || i >= end; };
    for (std::size_t i = at + 1; i < static_cast<std::size_t>(target); ++i) {
        const auto here = static_cast<std::int64_t>(i);
        if (list.At(i)->Is(Label::instanceOfRegistrator)) {
            for (const std::int64_t from : static_cast<const Label*>(list.At(i))->m_Offsets) {
                if (!inside(here + from) || here + from >= end)
                    return false;
            }
        }
        const Action* node = list.GetUnlabeled(i);
        if (node->Is(Jump::instanceOfRegistrator) && !inside(here + static_cast<const Jump*>(node)->m_Offset))
            return false;
        if (node->Is(ActionTry::instanceOfRegistrator)) {
            const auto bounds = static_cast<const ActionTry*>(node)->Bounds(i, size);
            if (!inside(static_cast<std::int64_t>(bounds[1])) || !inside(static_cast<std::int64_t>(bounds[2])))
                return false;
        }
    }
    return true;
}

void IfParser::IndexSet::PutOutside(std::size_t i, char mark)
{
    if (i < m_First) {
        if (mark == 0)
            return;
        m_In.insert(m_In.begin(), m_First - i, 0);
        m_First = i;
    }
    const std::size_t at = i - m_First;
    if (at >= m_In.size()) {
        if (mark == 0)
            return;
        m_In.resize(std::max(at + 1, m_In.size() * 2), 0);
    }
    m_In[at] = mark;
}

std::size_t IfParser::IndexSet::Begin() const
{
    std::size_t i = 0;
    while (i < m_In.size() && m_In[i] == 0)
        ++i;
    return m_First + i;
}

std::size_t IfParser::IndexSet::End() const
{
    std::size_t i = m_In.size();
    while (i > 0 && m_In[i - 1] == 0)
        --i;
    return i > 0 ? m_First + i : Begin();
}

// Both outcomes are followed in index order until a single index is left. A return
// made from a jump to the end of a function body goes to the end of the list, so
// that the code after an if-else at the end of a body stays in its branch. Once the
// end of the list is reached, nothing after it can be left: it is the sentinel.
std::size_t IfParser::FindSentiel(const SourceList& list, std::size_t index) const
{
    const Action* node = list.GetUnlabeled(index);
    if (node == nullptr || !node->Is(ActionIf::instanceOfRegistrator) || static_cast<const Jump*>(node)->m_Offset < 1)
        throw Exception("Error while parsing \"if\" statement.");
    const std::size_t size = list.Size();
    // Pending indices after `index`, and whether the end of the list is pending. The
    // flags grow only as far as the targets seen before the end, so that a run of
    // ifs in a long script costs no more than the code each if spans.
    std::vector<char> pending;
    std::size_t count = 0;
    bool endPending = false;
    // Every index added lies after the one visited, so one pass upward sees them all.
    const auto add = [&](std::int64_t x) {
        if (x >= static_cast<std::int64_t>(size)) {
            count += endPending ? 0 : 1;
            endPending = true;
            return;
        }
        const auto at = static_cast<std::size_t>(x) - index;
        if (at >= pending.size())
            pending.resize(std::max(at + 1, pending.size() * 2), 0);
        if (pending[at] == 0) {
            pending[at] = 1;
            ++count;
        }
    };
    add(static_cast<std::int64_t>(index) + static_cast<const Jump*>(node)->m_Offset);
    add(static_cast<std::int64_t>(index) + 1);
    std::size_t x = index + 1;
    for (; count > 1 && !endPending; ++x) {
        if (pending[x - index] == 0)
            continue;
        pending[x - index] = 0;
        --count;
        const Action* u = list.GetUnlabeled(x);
        const auto at = static_cast<std::int64_t>(x);
        if (u->Is(Jump::instanceOfRegistrator)) {
            const std::int64_t offset = static_cast<const Jump*>(u)->m_Offset;
            if (offset > 0)
                add(at + offset);
            if (!u->Is(ActionJump::instanceOfRegistrator))
                add(at + 1);
        } else if (u->Is(Return::instanceOfRegistrator) && static_cast<const Return*>(u)->m_FromJump) {
            add(static_cast<std::int64_t>(size));
        } else {
            add(at + 1);
        }
    }
    if (endPending)
        return size;
    while (pending[x - index] == 0)
        ++x;
    return x;
}

// Jumps that leave the range between the If and the sentinel end the branch there. A
// jump back within the range makes the walk go back to its target.
IfParser::IndexSet IfParser::MakeBranch(const SourceList& list, std::size_t from, std::size_t to) const
{
    // The indices queued and visited, marked over the span the walk covers, and how
    // many queued ones wait for their visit. Every queued index is visited before the
    // walk ends, so the marks end up as the branch.
    constexpr char kQueued = 1;
    constexpr char kVisited = 2;
    IndexSet result(from);
    std::size_t waiting = 0;
    std::size_t x = from;
    const auto add = [&](std::int64_t y) {
        if (y < static_cast<std::int64_t>(m_First) || y >= static_cast<std::int64_t>(to))
            return;
        const auto at = static_cast<std::size_t>(y);
        if (result.Has(at))
            return;
        result.Put(at, kQueued);
        ++waiting;
        x = std::min(x, at);
    };
    add(static_cast<std::int64_t>(from));
    // Every index waiting lies at or after x.
    while (waiting > 0) {
        if (result.Get(x) != kQueued) {
            ++x;
            continue;
        }
        const std::size_t at = x;
        result.Put(at, kVisited);
        --waiting;
        const Action* u = list.GetUnlabeled(at);
        const auto here = static_cast<std::int64_t>(at);
        if (u->Is(Jump::instanceOfRegistrator))
            add(here + static_cast<const Jump*>(u)->m_Offset);
        // The handlers of a try are reached by what the try block throws.
        if (u->Is(ActionTry::instanceOfRegistrator)) {
            const auto bounds = static_cast<const ActionTry*>(u)->Bounds(at, list.Size());
            add(static_cast<std::int64_t>(bounds[1]));
            add(static_cast<std::int64_t>(bounds[2]));
        }
        if (!(u->Is(Return::instanceOfRegistrator) || u->Is(Continue::instanceOfRegistrator) ||
              u->Is(Break::instanceOfRegistrator) || u->Is(ActionJump::instanceOfRegistrator)))
            add(here + 1);
        if (x == at)
            ++x;
    }
    return result;
}

std::unique_ptr<SourceList> IfParser::BranchList(const IndexSet& set, const IndexSet& other) const
{
    auto list = std::make_unique<SourceList>(m_Context);
    ActionFactory& factory = m_Context.m_Factory;
    const SourceList& source = *m_Parser->m_Source;
    const std::size_t first = set.Begin();
    const std::size_t end = set.End();
    std::size_t shared = 0;
    for (std::size_t i = first; i < end; ++i)
        shared += set.Has(i) && other.Has(i) ? 1 : 0;
    // Copies inside copies grow with every level of nesting.
    if (shared > m_Context.m_CopiesLeft)
        throw LimitException("The script repeats too much of its code to be decompiled.");
    m_Context.m_CopiesLeft -= shared;
    list->Reserve(end - first);
    for (std::size_t i = first; i < end; ++i) {
        Action* node = nullptr;
        if (!set.Has(i))
            node = factory.Make<Nop>();
        else if (other.Has(i))
            node = factory.Clone(source.At(i));
        else
            node = source.At(i);
        list->Append(node != nullptr ? node : factory.Make<Nop>());
    }
    list->RemoveExternalJumps();
    return list;
}

IfThenElse* IfParser::MakeIfThenElse(Action* condition)
{
    return IfThenElse::Make(m_Context.m_Factory, condition, m_TrueBlock, m_FalseBlock);
}

// Branches that leave one different value each, and only expressions besides, are
// a conditional expression. Otherwise every value that differs goes through a new
// local variable assigned at the end of both branches.
bool IfParser::CanParseAsExpression(IfThenElse* node)
{
    std::vector<Action*>& onTrue = m_TrueStack->m_Items;
    std::vector<Action*>& onFalse = m_Parser->GetStack().m_Items;
    if (onTrue.size() != onFalse.size()) {
        if (!TakeValueOfTrailingPop(node))
            m_Context.Warn("Incorrect \"if\" statement was found while decompiling ActionScript.");
        return false;
    }
    std::size_t first = 0;
    while (first < onTrue.size() && TestForEquality(onTrue[first], onFalse[first]))
        ++first;
    if (first == onTrue.size())
        return false;
    Block* then = node->GetThen();
    Block* otherwise = node->GetElse();
    if (onTrue.size() - first == 1) {
        then->AppendChild(onTrue.back());
        otherwise->AppendChild(onFalse.back());
        if (CanConvertIntoExpression(node)) {
            onTrue.pop_back();
            onFalse.pop_back();
            return true;
        }
        RemoveLast(then);
        RemoveLast(otherwise);
    }
    ActionFactory& factory = m_Context.m_Factory;
    for (std::size_t p = first; p < onTrue.size(); ++p) {
        LocalVariable* local = LocalVariable::Create(*m_Parser, nullptr);
        otherwise->AppendChild(Assigment::MakeWithoutChecks(factory, local, onFalse[p]));
        then->AppendChild(Assigment::MakeWithoutChecks(factory, local, onTrue[p]));
        onFalse[p] = Eval::Evaluate(factory, local);
    }
    return false;
}

// Compilers move the Pop that ends a branch's last statement past the point where
// the branches meet, where it also runs after the other branch. When that branch
// left the stack empty the Pop does nothing there, and the values the first branch
// left (one, or more when a statement before also kept its value) are statements of
// that branch.
bool IfParser::TakeValueOfTrailingPop(IfThenElse* node)
{
    const SourceList& source = *m_Parser->m_Source;
    if (m_Sentinel >= source.Size() || !source.GetUnlabeled(m_Sentinel)->Is(ActionPop::instanceOfRegistrator))
        return false;
    Stack& onTrue = *m_TrueStack;
    Stack& onFalse = m_Parser->GetStack();
    Stack* full = nullptr;
    Block* block = nullptr;
    if (onTrue.empty()) {
        full = &onFalse;
        block = node->GetElse();
    } else if (onFalse.empty()) {
        full = &onTrue;
        block = node->GetThen();
    } else {
        return false;
    }
    for (Action* value : full->m_Items) {
        if (!value->Is(Constant::instanceOfRegistrator) || static_cast<Constant*>(value)->Kind() != KIND_UNDEFINED)
            block->AppendChild(value);
    }
    full->m_Items.clear();
    m_Sentinel += 1;
    return true;
}

bool IfParser::CanConvertIntoExpression(const IfThenElse* node) const
{
    ExpressionConvertor convertor(m_Context.m_Factory);
    return convertor.CanConvertBlockIntoExpression(node->GetThen()) &&
           convertor.CanConvertBlockIntoExpression(node->GetElse());
}

Action* IfParser::ConvertIntoExpression(IfThenElse* node)
{
    ExpressionConvertor convertor(m_Context.m_Factory);
    Action* conditional = m_Context.m_Factory.Make<Conditional>();
    conditional->SetChild(0, convertor.Simplify(node->GetCondition()));
    conditional->SetChild(1, convertor.ConvertBlockIntoExpression(node->GetThen()));
    conditional->SetChild(2, convertor.ConvertBlockIntoExpression(node->GetElse()));
    return convertor.Simplify(conditional);
}

// The compiled form jumps to the else-part when the condition fails; with both
// parts present the condition is turned back so that they come in source order.
Action* IfParser::Simplify(IfThenElse* node)
{
    DropEmptyBlocks(node);
    if (node->GetThen() == nullptr || node->GetElse() == nullptr)
        return Tidy(m_Context.m_Factory, node);
    ExpressionConvertor convertor(m_Context.m_Factory);
    Action* condition = node->GetCondition();
    if (condition->Is(Equals::instanceOfRegistrator)) {
        node->SetChild(0, convertor.Simplify(condition));
        return node;
    }
    if (Action* inverse = convertor.InvertWithSimplification(condition)) {
        Action* then = node->GetThen();
        node->SetChild(1, node->GetElse());
        node->SetChild(2, then);
        node->SetChild(0, inverse);
        return node;
    }
    node->SetChild(0, convertor.Simplify(condition));
    return node;
}

Action* IfParser::Tidy(ActionFactory& factory, IfThenElse* node)
{
    DropEmptyBlocks(node);
    ExpressionConvertor convertor(factory);
    Action* condition = node->GetCondition();
    if (node->GetThen() != nullptr) {
        if (node->GetElse() == nullptr)
            node->SetChild(0, convertor.Simplify(condition));
        return node;
    }
    if (Block* otherwise = node->GetElse()) {
        node->SetChild(1, otherwise);
        node->SetChild(2, nullptr);
        node->SetChild(0, convertor.Invert(condition));
        return node;
    }
    return convertor.Simplify(condition);
}

void IfParser::JoinBranches(Action* condition)
{
    IfThenElse* node = MakeIfThenElse(condition);
    const bool asExpression = CanParseAsExpression(node);
    Action* result = Simplify(node);
    if (!result->Is(IfThenElse::instanceOfRegistrator)) {
        m_Parser->AddStatement(result);
        return;
    }
    if (asExpression) {
        Action* value = ConvertIntoExpression(static_cast<IfThenElse*>(result));
        if (value->Is(Conditional::instanceOfRegistrator)) {
            auto* chain = Conditional::JoinChain(static_cast<Conditional*>(value));
            // Nothing is parsed after a link in its branch: the value stays there alone.
            chain->m_Unshared = m_Linked;
            value = chain;
        }
        m_Parser->GetStack().push(value);
        return;
    }
    result = IfThenElse::JoinChain(static_cast<IfThenElse*>(result));
    // A chain's height is kept as its links join; its weight is summed once, when
    // the first link places it, rather than again for every link.
    if (m_Linked)
        m_Parser->m_Statements.push_back(result);
    else
        m_Parser->AddStatement(result);
}

} // namespace AS
