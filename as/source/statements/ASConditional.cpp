#include "statements/ASConditional.h"

#include "statements/ASBlock.h"
#include "expressions/ASComparisons.h"
#include "expressions/ASConstant.h"
#include "engine/ASContext.h"
#include "names/ASEval.h"
#include "expressions/ASExpressionConvertor.h"
#include "statements/ASFunction.h"
#include "statements/ASJump.h"
#include "statements/ASLoop.h"
#include "engine/ASParser.h"
#include "engine/ASSourceList.h"
#include "expressions/ASStackActions.h"
#include "support/ASStringStream.h"
#include "statements/ASTry.h"
#include "names/ASVariables.h"
#include "engine/ASWriting.h"

#include <algorithm>

namespace AS {
namespace {

// The if an else-block holds and nothing else, which then continues a chain.
const IfThenElse* ChainedIf(const Block* block)
{
    if (block == nullptr || block->ChildCount() != 1)
        return nullptr;
    const Action* only = block->GetChild(0);
    if (only == nullptr || !only->Is(IfThenElse::instanceOfRegistrator))
        return nullptr;
    const auto* chained = static_cast<const IfThenElse*>(only);
    return chained->GetCondition() != nullptr ? chained : nullptr;
}

// Whether the text of a block ends in an if without an else: an else written after
// it without braces around the block would belong to that inner if.
bool EndsInOpenIf(const Block* block)
{
    while (block != nullptr && block->ChildCount() > 0) {
        const Action* last = block->GetChild(block->ChildCount() - 1);
        if (last == nullptr || !last->Is(IfThenElse::instanceOfRegistrator))
            return false;
        const auto* inner = static_cast<const IfThenElse*>(last);
        if (inner->GetElse() == nullptr)
            return true;
        block = inner->GetElse();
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

} // namespace

IfThenElse* IfThenElse::Make(ActionFactory& factory, Action* condition, Block* then, Block* otherwise)
{
    IfThenElse* node = factory.Make<IfThenElse>();
    node->SetChild(0, condition);
    node->SetChild(1, then);
    node->SetChild(2, otherwise);
    return node;
}

Block* IfThenElse::GetThen() const
{
    return static_cast<Block*>(GetChild(1));
}

Block* IfThenElse::GetElse() const
{
    return static_cast<Block*>(GetChild(2));
}

void IfThenElse::WriteBranch(StringStream& out, const Block* block, bool elseFollows) const
{
    if (block != nullptr && elseFollows && EndsInOpenIf(block)) {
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
    bool inElse = false;
    for (const IfThenElse* node = this; node != nullptr;) {
        out << "if (";
        node->GetCondition()->Write(out);
        out << ") ";
        const Block* otherwise = node->GetElse();
        WriteBranch(out, node->GetThen(), otherwise != nullptr);
        if (otherwise == nullptr)
            break;
        out.WriteStatementBegin();
        out << "else ";
        inElse = true;
        node = ChainedIf(otherwise);
        if (node == nullptr)
            otherwise->Write(out);
    }
    if (inElse)
        out.WriteStatementEnd();
}

void Conditional::OnWrite(StringStream& out) const
{
    const auto part = [&](std::size_t i) {
        const Action* node = GetChild(i);
        WriteWithParentheses(node, out, node != nullptr && node->GetPriority() <= GetPriority());
    };
    part(0);
    out << " ? ";
    part(1);
    out << " : ";
    part(2);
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
    // What follows a conditional exit is reached when the condition fails.
    const std::size_t next = parser.m_Next;
    GetChild(0)->Parse(parser);
    parser.m_Next = next;
    if (parser.m_Statements.size() != before + 1)
        throw Exception("Internal decoder error");
    Block* block = factory.Make<Block>();
    block->AppendChild(parser.LastStatement());
    parser.RemoveLastStatement();
    parser.AddStatement(IfThenElse::Make(factory, condition, block, nullptr));
}

Action* CheckIfStatement(Action* node, int mask)
{
    if (node == nullptr || !node->Is(IfThenElse::instanceOfRegistrator))
        return nullptr;
    const auto* branch = static_cast<const IfThenElse*>(node);
    const Block* then = branch->GetThen();
    if (branch->GetElse() != nullptr || then == nullptr || then->ChildCount() != 1)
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

void IfParser::Parse(Parser& parser)
{
    m_Parser = &parser;
    const SourceList& source = *parser.m_Source;
    const std::size_t index = parser.m_Index;
    m_First = index + 1;
    m_Sentinel = FindSentiel(source, index);
    Action* condition = parser.GetStack().pop();
    const auto* branch = static_cast<const Jump*>(source.GetUnlabeled(index));
    const std::size_t target = std::min(index + static_cast<std::size_t>(branch->m_Offset), m_Sentinel);
    const IndexSet trueSet = MakeBranch(source, target, m_Sentinel);
    IndexSet falseSet = MakeBranch(source, index + 1, m_Sentinel);
    ParseTrueBranch(trueSet, falseSet);
    // A condition that was duplicated before the branch (the && and || shapes) is
    // dropped by the Pop that starts the other branch; that is no statement.
    Stack& stack = parser.GetStack();
    if (!stack.empty() && stack.m_Items.back() == condition && falseSet.Has(index + 1) &&
        source.At(index + 1)->Is(ActionPop::instanceOfRegistrator)) {
        stack.pop_back();
        falseSet.Set(index + 1, false);
    }
    ParseFalseBranch(falseSet, IndexSet());
    JoinBranches(condition);
    parser.m_Next = m_Sentinel;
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
// that the code after an if-else at the end of a body stays in its branch.
std::size_t IfParser::FindSentiel(const SourceList& list, std::size_t index) const
{
    const Action* node = list.GetUnlabeled(index);
    if (node == nullptr || !node->Is(ActionIf::instanceOfRegistrator) || static_cast<const Jump*>(node)->m_Offset < 1)
        throw Exception("Error while parsing \"if\" statement.");
    const std::size_t size = list.Size();
    // Pending indices after `index`, the end of the list among them. The flags grow
    // only as far as the targets seen, so that a run of ifs in a long script costs
    // no more than the code each if spans.
    std::vector<char> pending;
    std::size_t count = 0;
    // Every index added lies after the one visited, so one pass upward sees them all.
    const auto add = [&](std::int64_t x) {
        const auto at = static_cast<std::size_t>(std::min<std::int64_t>(x, static_cast<std::int64_t>(size))) - index;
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
    for (; count > 1; ++x) {
        if (pending[x - index] == 0)
            continue;
        pending[x - index] = 0;
        --count;
        if (x >= size)
            continue;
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
    while (pending[x - index] == 0)
        ++x;
    return x;
}

// Jumps that leave the range between the If and the sentinel end the branch there. A
// jump back within the range makes the walk go back to its target.
IfParser::IndexSet IfParser::MakeBranch(const SourceList& list, std::size_t from, std::size_t to) const
{
    IndexSet result(m_First, to);
    std::vector<char> queued(to > m_First ? to - m_First : 0, 0);
    std::size_t x = from;
    const auto add = [&](std::int64_t y) {
        if (y < static_cast<std::int64_t>(m_First) || y >= static_cast<std::int64_t>(to))
            return;
        const auto at = static_cast<std::size_t>(y);
        if (queued[at - m_First] != 0)
            return;
        queued[at - m_First] = 1;
        x = std::min(x, at);
    };
    if (from < to)
        queued[from - m_First] = 1;
    while (x < to) {
        if (queued[x - m_First] == 0 || result.Has(x)) {
            ++x;
            continue;
        }
        const std::size_t at = x;
        result.Set(at, true);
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

// The code at the jump target, run when the condition holds. It works on a stack of
// its own that starts as the outer one: the outer values are shared, never changed.
void IfParser::ParseTrueBranch(const IndexSet& set, const IndexSet& other)
{
    m_TrueList = BranchList(set, other);
    m_TrueStack = std::make_unique<Stack>(m_Context);
    m_TrueStack->m_Items = m_Parser->GetStack().m_Items;
    m_TrueParser = std::make_unique<Parser>(m_Context, m_TrueStack.get(), &m_Parser->GetRegisters());
    m_TrueBlock = m_TrueParser->Parse(m_TrueList.get());
}

// The code after the If, run when the condition fails, on the outer stack itself.
void IfParser::ParseFalseBranch(const IndexSet& set, const IndexSet& other)
{
    m_FalseList = BranchList(set, other);
    m_FalseParser = std::make_unique<Parser>(m_Context, &m_Parser->GetStack(), &m_Parser->GetRegisters());
    m_FalseBlock = m_FalseParser->Parse(m_FalseList.get());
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
    if (asExpression && result->Is(IfThenElse::instanceOfRegistrator))
        m_Parser->GetStack().push(ConvertIntoExpression(static_cast<IfThenElse*>(result)));
    else
        m_Parser->AddStatement(result);
}

} // namespace AS
