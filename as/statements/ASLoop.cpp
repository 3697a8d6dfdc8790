#include "as/statements/ASLoop.h"

#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASWriting.h"
#include "as/expressions/ASCalls.h"
#include "as/expressions/ASComparisons.h"
#include "as/expressions/ASConstant.h"
#include "as/expressions/ASExpressionConvertor.h"
#include "as/expressions/ASStackActions.h"
#include "as/names/ASEval.h"
#include "as/names/ASRegister.h"
#include "as/names/ASVariables.h"
#include "as/statements/ASBlock.h"
#include "as/statements/ASConditional.h"
#include "as/statements/ASFunction.h"
#include "as/statements/ASJump.h"
#include "as/support/ASStringStream.h"

#include <algorithm>
#include <unordered_set>

namespace AS {
namespace {

void WriteBody(StringStream& out, const Action* body)
{
    if (body != nullptr)
        body->Write(out);
    EndWithBlock(out);
}

bool IsA(const Action* node, ActionCode code)
{
    return node != nullptr && node->Is(code);
}

// Whether `value` reads what an assignment to `target` stored: the evaluation of the
// same register or name.
bool ReadsBack(const Action* value, const Action* target)
{
    if (!IsA(value, Eval::instanceOfRegistrator) || target == nullptr)
        return false;
    const Action* read = value->GetChild(0);
    return read == target || TestForEquality(read, target);
}

// Whether the statements hold a continue of the loop they make up: one outside the
// loops and functions nested in them. The tree may share subtrees and may be deep, so
// the walk keeps its own stack.
bool HoldsContinue(const std::vector<Action*>& statements)
{
    std::vector<const Action*> pending(statements.begin(), statements.end());
    std::unordered_set<const Action*> seen;
    while (!pending.empty()) {
        const Action* node = pending.back();
        pending.pop_back();
        if (node == nullptr || !seen.insert(node).second || IsA(node, Loop::instanceOfRegistrator) ||
            IsA(node, FunctionDefinition::instanceOfRegistrator))
            continue;
        if (IsA(node, Continue::instanceOfRegistrator))
            return true;
        pending.insert(pending.end(), node->Children().begin(), node->Children().end());
    }
    return false;
}

} // namespace

WhileLoop* WhileLoop::Make(ActionFactory& factory, Action* condition, Block* body)
{
    auto* loop = factory.Make<WhileLoop>();
    loop->SetChild(0, condition);
    loop->SetChild(1, body);
    return loop;
}

void WhileLoop::OnWrite(StringStream& out) const
{
    WriteHeadAndBlock(out, "while (", GetChild(0), ") ", GetChild(1));
}

DoWhileLoop* DoWhileLoop::Make(ActionFactory& factory, Action* condition, Block* body)
{
    auto* loop = factory.Make<DoWhileLoop>();
    loop->SetChild(0, condition);
    loop->SetChild(1, body);
    return loop;
}

void DoWhileLoop::OnWrite(StringStream& out) const
{
    out << "do ";
    WriteBody(out, GetChild(1));
    out.WriteStatementBegin();
    out << "while (";
    GetChild(0)->Write(out);
    out << ")";
    out.WriteStatementEnd();
}

void ForLoop::OnWrite(StringStream& out) const
{
    out << "for (";
    if (const Action* initialisation = GetChild(0))
        initialisation->Write(out);
    out << ";";
    if (const Action* condition = GetChild(1)) {
        out << ' ';
        condition->Write(out);
    }
    out << ";";
    if (const Action* step = GetChild(2)) {
        out << ' ';
        step->Write(out);
    }
    out << ") ";
    WriteBody(out, GetChild(3));
}

ForInLoop* ForInLoop::Make(ActionFactory& factory, Action* variable, Action* object, Block* body)
{
    auto* loop = factory.Make<ForInLoop>();
    loop->SetChild(0, variable);
    loop->SetChild(1, object);
    loop->SetChild(2, body);
    return loop;
}

void ForInLoop::OnWrite(StringStream& out) const
{
    out << "for (";
    GetChild(0)->Write(out);
    out << " in ";
    GetChild(1)->Write(out);
    out << ") ";
    WriteBody(out, GetChild(2));
}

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
    const Action* label = next < parser.m_Source->Size() ? parser.m_Source->At(next) : nullptr;
    if (label == nullptr || !label->Is(Label::instanceOfRegistrator)) {
        KeepNames(parser);
        return;
    }
    const std::int64_t offset = static_cast<const Label*>(label)->GetLoopOffset();
    if (offset == -1) {
        KeepNames(parser);
        return;
    }
    const std::size_t end = next + static_cast<std::size_t>(offset) + 1;
    // A loop of another shape after the enumeration is a loop of its own, which reads
    // the names as any code outside a for-in does.
    const std::vector<Action*> stack = parser.GetStack().m_Items;
    if (Action* loop = LoopParser(parser.m_Context).ParseForInLoop(this, parser, next, end)) {
        parser.AddStatement(loop);
        parser.m_Next = end;
        return;
    }
    parser.GetStack().m_Items = stack;
    KeepNames(parser);
}

// Outside a for-in loop the names are values on the stack, as many as the object has
// when the script runs: the stack goes into an array, the names a for-in loop visits
// first, in its order, then the end marker undefined and the values below, and the
// code after reads them from there one by one.
void Enumerate::KeepNames(Parser& parser)
{
    ActionFactory& factory = parser.Factory();
    Action* remaining = nullptr;
    std::vector<Action*> below = SpilledValues::TakeStack(parser, remaining);
    LocalVariable* names = LocalVariable::Create(parser, factory.Make<ActionInitArray>());
    auto* name = factory.Make<LocalVariable>();
    name->m_Number = parser.m_Context.m_LocalCounter++;
    Block* body = factory.Make<Block>();
    body->AppendChild(SpilledValues::Call(factory, names, "push", {Eval::Evaluate(factory, name)}));
    parser.AddStatement(ForInLoop::Make(factory, DefineLocal::Create(factory, name, nullptr), GetChild(0), body));
    ConstantValue end;
    end.m_Kind = KIND_UNDEFINED;
    below.insert(below.begin(), Constant::FromValue(factory, end));
    SpilledValues::Append(parser, names, below, remaining);
    SpilledValues::ReadOnFrom(parser, names);
}

void Enumerate::OnWrite(StringStream& out) const
{
    out << "undefined /* the names of ";
    WriteInComment(out, GetChild(0));
    out << ", pushed by an enumeration */";
}

void ActionEnumerate::OnParse(Parser& parser)
{
    Eval::EvaluateStackTop(parser);
    Enumerate::OnParse(parser);
}

LoopParser::LoopParser(Context& context) : m_Context(context), m_Body(context) {}

void LoopParser::Copy(const SourceList& source, std::size_t first, std::size_t end)
{
    m_Body.m_Items.clear();
    if (first >= end || first >= source.Size())
        return;
    m_Body.Append(source.GetUnlabeled(first));
    m_Body.Add(source, first + 1, end);
    const auto size = static_cast<std::int64_t>(m_Body.Size());
    for (std::int64_t i = 0; i < size; ++i) {
        const Action* node = m_Body.GetUnlabeled(static_cast<std::size_t>(i));
        // A function's body is a script of its own: a branch in it never leaves the
        // function, and one that would goes to the function's end.
        if (IsA(node, DefineFunction::instanceOfRegistrator)) {
            i += std::max<std::int64_t>(static_cast<const DefineFunction*>(node)->m_BodyEnd, 1) - 1;
            continue;
        }
        if (!IsA(node, Jump::instanceOfRegistrator))
            continue;
        const std::int64_t target = i + static_cast<const Jump*>(node)->m_Offset;
        if (target <= 0)
            m_Body.SetUnlabeled(static_cast<std::size_t>(i), AddControlFlowAction(node, true));
        else if (target >= size)
            m_Body.SetUnlabeled(static_cast<std::size_t>(i), AddControlFlowAction(node, false));
    }
}

Action* LoopParser::AddControlFlowAction(const Action* jump, bool toStart)
{
    ActionFactory& factory = m_Context.m_Factory;
    Action* statement = toStart ? static_cast<Action*>(factory.Make<Continue>()) : factory.Make<Break>();
    if (jump->Is(ActionIf::instanceOfRegistrator))
        return ConditionalStatement::Create(factory, statement);
    return statement;
}

std::vector<Action*> LoopParser::ParseBody(Parser& parser)
{
    Parser inner(m_Context, &parser.GetStack(), &parser.GetRegisters());
    return inner.Parse(&m_Body)->CopyChildren();
}

std::vector<Action*> LoopParser::ParseLoopBody(Parser& parser)
{
    Stack& stack = parser.GetStack();
    const std::vector<Action*> around = stack.m_Items;
    const ParserNesting nesting(m_Context);
    Parser inner(m_Context, &stack, &parser.GetRegisters());
    inner.m_KeepsLeftovers = true;
    inner.m_MarksSpills = true;
    inner.m_LeftoverBase = around.size();
    inner.Start(&m_Body, 0);
    inner.ParseUntil(m_Body.Size());
    const bool kept = stack.size() > around.size() && std::equal(around.begin(), around.end(), stack.m_Items.begin());
    if (kept && FollowsRounds(inner, around.size()))
        KeepRoundValues(parser, inner, around.size());
    else if (stack.m_Items != around)
        m_Context.Warn("A loop takes values from the stack that the code before it left there, as many as the "
                       "rounds that run: the text cannot follow the stack through the loop.");
    return inner.Finish()->CopyChildren();
}

bool LoopParser::FollowsRounds(const Parser& inner, std::size_t base)
{
    const Stack& stack = inner.GetStack();
    if (base > 0 || !stack.Unbounded())
        return true;
    const std::optional<SpillMark>& last = inner.LastSpill();
    return last && stack.m_Items.front()->GetChild(0) == last->array;
}

void LoopParser::KeepRoundValues(Parser& outer, Parser& inner, std::size_t base)
{
    ActionFactory& factory = m_Context.m_Factory;
    std::vector<Action*>& items = outer.GetStack().m_Items;
    const std::vector<Action*> made(items.begin() + static_cast<std::ptrdiff_t>(base), items.end());
    // A round that kept values in an array of its own leaves them all, from the one
    // it reads next on.
    const auto* unbounded = made.front()->Is(SpilledValues::instanceOfRegistrator)
                                ? static_cast<const SpilledValues*>(made.front())
                                : nullptr;
    items.resize(base);
    Action* remaining = nullptr;
    const std::vector<Action*> below = SpilledValues::TakeStack(outer, remaining);
    LocalVariable* values = LocalVariable::Create(outer, factory.Make<ActionInitArray>());
    SpilledValues::Append(outer, values, below, remaining);
    std::vector<Action*>& statements = inner.m_Statements;
    const auto insert = [&](std::size_t at, Action* statement) {
        statement->UpdateHeight();
        statements.insert(statements.begin() + static_cast<std::ptrdiff_t>(std::min(at, statements.size())), statement);
    };
    const std::size_t spilled = unbounded != nullptr ? inner.LastSpill()->statements : 0;
    // Inserted from the last value made to the first, so that the places of the
    // earlier ones stay right and each goes to the front after those made before it.
    const std::vector<std::size_t>& marks = inner.PushMarks();
    for (std::size_t i = made.size(); i-- > (unbounded != nullptr ? 1 : 0);) {
        const std::size_t at = std::max(i < marks.size() ? marks[i] : statements.size(), spilled);
        insert(at, SpilledValues::Call(factory, values, "unshift", {made[i]}));
    }
    if (unbounded != nullptr) {
        // The first array the round kept its stack in holds what the earlier rounds
        // left below it, as the player's stack does, and the last one what the round
        // leaves, once it holds them.
        Action* first = inner.FirstSpill()->array;
        insert(spilled,
               Assigment::MakeWithoutChecks(factory, values,
                                            SpilledValues::Call(factory, unbounded->GetChild(0), "slice",
                                                                {Constant::FromInt(factory, unbounded->m_Next)})));
        insert(inner.FirstSpill()->statements,
               Assigment::MakeWithoutChecks(factory, first, SpilledValues::Call(factory, first, "concat", {values})));
    }
    SpilledValues::ReadOnFrom(outer, values);
}

void LoopParser::FixLoop(std::vector<Action*>& body)
{
    if (!body.empty() && IsA(body.back(), Continue::instanceOfRegistrator))
        body.pop_back();
    else
        body.push_back(m_Context.m_Factory.Make<Break>());
}

Block* LoopParser::MakeBlock(const std::vector<Action*>& statements)
{
    Block* block = m_Context.m_Factory.Make<Block>();
    for (Action* statement : statements)
        block->AppendChild(statement);
    return block;
}

// The compiled while: its first statement leaves the loop when the condition fails.
Action* LoopParser::ParseAsWhile(std::vector<Action*>& body)
{
    if (body.size() < 2 || IsA(body.back(), Break::instanceOfRegistrator) ||
        CheckIfStatement(body.front(), CHECK_BREAK) == nullptr)
        return nullptr;
    Action* exit = static_cast<IfThenElse*>(body.front())->GetCondition();
    body.erase(body.begin());
    return ExpressionConvertor(m_Context.m_Factory).Invert(exit);
}

// The compiled do-while: its last statements go back to the start while the condition
// holds and leave the loop otherwise.
Action* LoopParser::ParseAsDoWhile(std::vector<Action*>& body)
{
    if (body.size() < 2)
        return nullptr;
    Action* test = body[body.size() - 2];
    const Action* last = body.back();
    const Action* exit = CheckIfStatement(test, CHECK_BREAK | CHECK_CONTINUE);
    if (exit == nullptr)
        return nullptr;
    ExpressionConvertor convertor(m_Context.m_Factory);
    Action* condition = static_cast<IfThenElse*>(test)->GetCondition();
    if (exit->Is(Continue::instanceOfRegistrator) && IsA(last, Break::instanceOfRegistrator))
        condition = convertor.Simplify(condition);
    else if (exit->Is(Break::instanceOfRegistrator) && IsA(last, Continue::instanceOfRegistrator))
        condition = convertor.Invert(condition);
    else
        return nullptr;
    // A continue in a do-while goes to its test, but these go back to the start of
    // the body: the loop is no do-while.
    if (HoldsContinue(std::vector<Action*>(body.begin(), body.end() - 2)))
        return nullptr;
    body.resize(body.size() - 2);
    return condition;
}

void LoopParser::NormalizeContinues(std::vector<Action*>& body)
{
    if (m_Context.m_Tuning.decoding.normalizeIfInLoops)
        TurnGuards(m_Context.m_Factory, body,
                   [](Action* statement) { return CheckIfStatement(statement, CHECK_CONTINUE) != nullptr; });
}

Action* LoopParser::Parse(Parser& parser, std::size_t first, std::size_t end)
{
    if (IsEnumerationDrain(*parser.m_Source, first, end))
        return nullptr;
    Copy(*parser.m_Source, first, end);
    std::vector<Action*> body = ParseLoopBody(parser);
    FixLoop(body);
    ActionFactory& factory = m_Context.m_Factory;
    if (Action* condition = ParseAsWhile(body)) {
        NormalizeContinues(body);
        return WhileLoop::Make(factory, condition, MakeBlock(body));
    }
    if (Action* condition = ParseAsDoWhile(body)) {
        NormalizeContinues(body);
        return DoWhileLoop::Make(factory, condition, MakeBlock(body));
    }
    NormalizeContinues(body);
    return ParseAsInfinityLoop(body);
}

Action* LoopParser::ParseAsInfinityLoop(std::vector<Action*>& body)
{
    auto* loop = m_Context.m_Factory.Make<ForLoop>();
    loop->SetChild(3, MakeBlock(body));
    return loop;
}

// After a for-in loop left early, the names the enumeration still holds on the stack
// are dropped one by one up to its end marker, which equals null: label, push null,
// an equality, not, if back to the label.
bool LoopParser::IsEnumerationDrain(const SourceList& source, std::size_t first, std::size_t end) const
{
    if (end != first + 4 || end > source.Size())
        return false;
    const Action* push = source.GetUnlabeled(first);
    if (!IsA(push, ActionPush::instanceOfRegistrator))
        return false;
    const auto* values = static_cast<const ActionPush*>(push);
    if (values->ValueCount() != 1 || values->ValueAt(0).m_Kind != KIND_NULL)
        return false;
    const Action* back = source.GetUnlabeled(first + 3);
    return IsA(source.GetUnlabeled(first + 1), Equals::instanceOfRegistrator) &&
           IsA(source.GetUnlabeled(first + 2), ActionLogicalNot::instanceOfRegistrator) &&
           IsA(back, ActionIf::instanceOfRegistrator) && static_cast<const Jump*>(back)->m_Offset == -3;
}

Action* LoopParser::ParseForInLoop(Action* enumerate, Parser& parser, std::size_t first, std::size_t end)
{
    Copy(*parser.m_Source, first, end);
    parser.GetStack().push(enumerate);
    std::vector<Action*> body = ParseBody(parser);
    FixLoop(body);
    Action* loop = FixForInLoop(body);
    if (loop == nullptr)
        m_Context.Warn("Incorrect for-in loop");
    return loop;
}

// The compiled test stores the next name and leaves the loop at the end marker, which
// equals null: if ((t = enumerate) == null) break; then the name goes from t into the
// loop variable.
Action* LoopParser::FixForInLoop(std::vector<Action*>& body)
{
    if (!body.empty() && IsA(body.back(), Continue::instanceOfRegistrator))
        body.pop_back();
    // A register of a function's own that holds the names is declared on its first
    // store, in front of the test.
    if (body.size() > 1 && IsA(body[0], DefineLocalBase::instanceOfRegistrator) && body[0]->GetChild(1) == nullptr &&
        IsA(body[0]->GetChild(0), Register::instanceOfRegistrator))
        body.erase(body.begin());
    if (body.empty() || CheckIfStatement(body.front(), CHECK_BREAK | CHECK_RETURN) == nullptr)
        return nullptr;
    Action* test = static_cast<IfThenElse*>(body.front())->GetCondition();
    if (!IsA(test, Equals::instanceOfRegistrator) || !IsA(test->GetChild(0), Assigment::instanceOfRegistrator))
        return nullptr;
    auto* store = static_cast<Assigment*>(test->GetChild(0));
    Action* enumerate = store->GetChild(1);
    if (!IsA(enumerate, Enumerate::instanceOfRegistrator))
        return nullptr;
    Action* object = enumerate->GetChild(0);
    Action* temporary = store->GetTargetInner();
    ActionFactory& factory = m_Context.m_Factory;

    // The loop variable: a declaration or an assignment that takes the name from the
    // temporary; a declaration without a value followed by such an assignment to the
    // declared name; or, when the body reads the temporary itself, the temporary.
    std::size_t used = 1;
    Action* variable = nullptr;
    Action* second = body.size() > 1 ? body[1] : nullptr;
    Action* third = body.size() > 2 ? body[2] : nullptr;
    if (IsA(second, DefineLocalBase::instanceOfRegistrator) && ReadsBack(second->GetChild(1), temporary)) {
        second->SetChild(1, nullptr);
        second->UpdateHeight();
        variable = second;
        used = 2;
    } else if (IsA(second, Assigment::instanceOfRegistrator) && ReadsBack(second->GetChild(1), temporary)) {
        variable = second->GetChild(0);
        used = 2;
    } else if (IsA(second, DefineLocalBase::instanceOfRegistrator) && second->GetChild(1) == nullptr &&
               IsA(third, Assigment::instanceOfRegistrator) && ReadsBack(third->GetChild(1), temporary) &&
               TestForEquality(static_cast<Assigment*>(third)->GetTargetInner(), second->GetChild(0))) {
        variable = second;
        used = 3;
    } else {
        variable = VariableReference::From(factory, temporary);
    }
    body.erase(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(used));
    return ForInLoop::Make(factory, variable, object, MakeBlock(body));
}

} // namespace AS
