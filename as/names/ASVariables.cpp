/*
 * Turns the stack-based variable actions into expression nodes: reads are evaluated through Eval,
 * stores become Assigment nodes or set() calls, and declarations become var statements.
 * Assigment::Make first tries FindCrement, which folds a store of an increment of the same target
 * into a prefix or postfix form, then FindSequentallyAssigment, which rewrites chained stores
 * through register 0, and otherwise builds a plain assignment. The parser's Context is shared
 * state: its local counter numbers LocalVariable nodes and renamed locals, and its rename table
 * lets DefineLocalBase and later RenamedVariable calls agree on one __local name. SpilledValues
 * moves the whole parser stack into an array local that later reads take from element by element.
 */
#include "as/names/ASVariables.h"

#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASWriting.h"
#include "as/expressions/ASConstant.h"
#include "as/expressions/ASCrement.h"
#include "as/expressions/ASExpressionConvertor.h"
#include "as/names/ASEval.h"
#include "as/names/ASMembers.h"
#include "as/names/ASRegister.h"
#include "as/support/ASStringStream.h"
#include "as/support/ASText.h"

#include <string_view>

namespace AS {
namespace {

// Returns the node as a Constant only when it is a constant whose text is an identifier; a null
// node, any other node or a constant with other text gives null.
const Constant* AsIdentifierConstant(const Action* node)
{
    if (node == nullptr || !node->Is(Constant::instanceOfRegistrator))
        return nullptr;
    const auto* constant = static_cast<const Constant*>(node);
    return constant->IsIdentifierText() ? constant : nullptr;
}

// An identifier that may stand on the left of an assignment.
const Constant* AsAssignableConstant(const Action* node)
{
    const Constant* constant = AsIdentifierConstant(node);
    // Identifiers that IsSelfName accepts are rejected as well, so they never count as a target
    // for the bare "x = v" form.
    return constant != nullptr && !IsSelfName(constant->Text()) ? constant : nullptr;
}

// The increment or decrement whose operand is the evaluation of `target`.
Action* CrementOf(const Action* target, Action* value)
{
    // The value must be a CrementAction whose operand (child 0) is an Eval of a node equal to
    // target under TestForEquality; for target x, a crement of Eval(x) yields that Eval, while a
    // crement of Eval(y) yields null.
    if (value == nullptr || !value->Is(CrementAction::instanceOfRegistrator))
        return nullptr;
    Action* eval = value->GetChild(0);
    if (eval == nullptr || !eval->Is(Eval::instanceOfRegistrator) || !TestForEquality(target, eval->GetChild(0)))
        return nullptr;
    return eval;
}

} // namespace

VariableReference* VariableReference::From(ActionFactory& factory, Action* x)
{
    auto* reference = factory.Make<VariableReference>();
    reference->SetChild(0, x);
    return reference;
}

void VariableReference::OnWrite(StringStream& out) const
{
    const Action* child = GetChild(0);
    // An identifier constant is written as its bare text, without quotes; any other target writes
    // itself, and a null child writes nothing.
    if (const Constant* name = AsIdentifierConstant(child))
        out << name->Text();
    else if (child != nullptr)
        child->Write(out);
}

Action* Assigment::GetTargetInner() const
{
    const Action* reference = GetChild(0);
    // Null when the assignment has no target or the target reference has no child.
    return reference != nullptr && reference->ChildCount() > 0 ? reference->GetChild(0) : nullptr;
}

void Assigment::Place(Parser& parser, Action* node, bool statement)
{
    if (statement)
        parser.AddStatement(node);
    else
        parser.GetStack().push(node);
}

Assigment* Assigment::MakeWithoutChecks(ActionFactory& factory, Action* target, Action* value)
{
    auto* assignment = factory.Make<Assigment>();
    assignment->SetChild(0, VariableReference::From(factory, target));
    assignment->SetChild(1, value);
    return assignment;
}

void Assigment::Make(Action* target, Action* value, Parser& parser, bool statement)
{
    // Each check places its own node and returns true when it matches, so Make must return at
    // once; otherwise a second node would be placed.
    if (FindCrement(target, value, parser, statement))
        return;
    if (FindSequentallyAssigment(target, value, parser, statement))
        return;
    Place(parser, MakeWithoutChecks(parser.Factory(), target, value), statement);
}

bool Assigment::FindCrement(Action* target, Action* value, Parser& parser, bool statement)
{
    // When the value is itself an assignment, only the prefix fold is tried; if it fails, false
    // lets the chained-assignment check run next.
    if (value->Is(instanceOfRegistrator))
        return MakePrecrement(target, static_cast<Assigment*>(value), parser, statement);
    Action* eval = CrementOf(target, value);
    if (eval == nullptr)
        return false;
    const bool increment = static_cast<CrementAction*>(value)->m_Increment;
    // If the read of the target still stands on the stack top, the store becomes x++ or x-- there
    // and nothing is placed, even for a statement; otherwise ++x or --x is placed.
    if (!MakePostcrement(eval, parser, increment))
        Place(parser, PreCrement::Make(parser.Factory(), eval, increment), statement);
    return true;
}

bool Assigment::FindSequentallyAssigment(Action* target, Action* value, Parser& parser, bool statement)
{
    // Stores into register 0 itself are not rewritten, and the value must be an assignment whose
    // target reference wraps a Register0.
    if (target->Is(Register0::instanceOfRegistrator) || !value->Is(instanceOfRegistrator))
        return false;
    Action* reference = value->GetChild(0);
    if (reference == nullptr || !reference->Is(VariableReference::instanceOfRegistrator) ||
        reference->GetChild(0) == nullptr || !reference->GetChild(0)->Is(Register0::instanceOfRegistrator))
        return false;
    // target = (__reg0 = X) becomes __reg0 = (target = X); the next read of register 0
    // takes the inner assignment as its value. New nodes: the value may stand on
    // another branch's stack as well.
    ActionFactory& factory = parser.Factory();
    // For target a and value (__reg0 = f()) this builds inner a = f() and outer __reg0 = (a =
    // f()).
    Assigment* inner = MakeWithoutChecks(factory, target, value->GetChild(1));
    Assigment* outer = factory.Make<Assigment>();
    outer->SetChild(0, reference);
    outer->SetChild(1, inner);
    Place(parser, outer, statement);
    return true;
}

bool Assigment::MakePostcrement(Action* eval, Parser& parser, bool increment)
{
    Stack& stack = parser.GetStack();
    // The stack top must equal the target's read, the value the expression yields before the
    // change; it is popped and replaced by the postfix node.
    if (stack.empty() || !TestForEquality(stack.m_Items.back(), eval))
        return false;
    stack.pop_back();
    stack.push(PostCrement::Make(parser.Factory(), eval, increment));
    return true;
}

bool Assigment::MakePrecrement(Action* target, Assigment* assignment, Parser& parser, bool statement)
{
    Action* value = assignment->GetChild(1);
    Action* eval = CrementOf(target, value);
    if (eval == nullptr)
        return false;
    // The value assignment stores an increment of the outer target: x = (__reg0 = x + 1) folds to
    // __reg0 = ++x, which keeps the inner target reference and replaces its value.
    Assigment* folded = parser.Factory().Make<Assigment>();
    folded->SetChild(0, assignment->GetChild(0));
    folded->SetChild(1, PreCrement::Make(parser.Factory(), eval, static_cast<CrementAction*>(value)->m_Increment));
    Place(parser, folded, statement);
    return true;
}

void Assigment::OnWrite(StringStream& out) const
{
    const Action* inner = GetTargetInner();
    // The bare form needs an assignable identifier, a member access, a register or a local as
    // target; every other target takes the set() form below.
    const bool bare = inner != nullptr &&
                      (AsAssignableConstant(inner) != nullptr ||
                       inner->Is(MemberAccess::instanceOfRegistrator) ||
                       inner->Is(Register::instanceOfRegistrator) || inner->Is(LocalVariable::instanceOfRegistrator));
    const Action* target = GetChild(0);
    const Action* value = GetChild(1);
    if (bare) {
        // Operands with priority 2 or less are parenthesised; a Comma (priority 1) value is
        // written as x = (a, b).
        WriteWithParentheses(target, out, target != nullptr && target->GetPriority() <= 2);
        out << " = ";
        WriteWithParentheses(value, out, value != nullptr && value->GetPriority() <= 2);
        return;
    }
    out << "set(";
    // The name is a string there, whatever it would print as elsewhere.
    if (inner != nullptr && inner->Is(Constant::instanceOfRegistrator) && static_cast<const Constant*>(inner)->IsString())
        static_cast<const Constant*>(inner)->WriteQuoted(out);
    else
        WriteWithParentheses(target, out, false);
    out << ", (";
    WriteWithParentheses(value, out, false);
    out << "))";
}

LocalVariable* LocalVariable::Create(Parser& parser, Action* value)
{
    auto* local = parser.Factory().Make<LocalVariable>();
    // The counter is read and then incremented: a counter of 4 gives __local4 and leaves 5. The
    // declaration is appended at once, so it comes before any statement that later uses the local.
    local->m_Number = parser.m_Context.m_LocalCounter++;
    parser.AddStatement(DefineLocal::Create(parser.Factory(), local, value));
    return local;
}

void LocalVariable::OnWrite(StringStream& out) const
{
    out << "__local" << m_Number;
}

bool LocalVariable::operator==(const Action& other) const
{
    // Two locals are equal only when both are LocalVariable nodes with the same number.
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const LocalVariable&>(other).m_Number == m_Number;
}

std::vector<Action*> SpilledValues::TakeStack(Parser& parser, Action*& remaining)
{
    ActionFactory& factory = parser.Factory();
    std::vector<Action*>& items = parser.GetStack().m_Items;
    remaining = nullptr;
    std::size_t first = 0;
    // A SpilledValues item at the stack bottom stands for values an earlier spill left; they
    // become array.slice(m_Next), so m_Next 2 gives slice(2). That item is then left out of the
    // values.
    if (!items.empty() && items.front()->Is(instanceOfRegistrator)) {
        const auto* below = static_cast<const SpilledValues*>(items.front());
        remaining = Call(factory, below->GetChild(0), "slice", {Constant::FromInt(factory, below->m_Next)});
        first = 1;
    }
    for (std::size_t i = first; i < items.size(); ++i) {
        // Values that may have an effect are declared in locals now, from bottom to top, so their
        // effects keep the order in which they were pushed; the stack slot then reads the local
        // instead.
        if (MayHaveEffect(items[i]))
            items[i] = Eval::Evaluate(factory, LocalVariable::Create(parser, items[i]));
    }
    // Reversed so the top comes first, with the end cut by first to drop the bottom SpilledValues
    // item: items [S, a, b] give [b, a].
    std::vector<Action*> values(items.rbegin(), items.rend() - static_cast<std::ptrdiff_t>(first));
    items.clear();
    return values;
}

void SpilledValues::Append(Parser& parser, LocalVariable* array, const std::vector<Action*>& values, Action* remaining)
{
    ActionFactory& factory = parser.Factory();
    // No push statement is made for an empty list; the remaining values are joined by concat after
    // the push, so newer values stay ahead of older ones.
    if (!values.empty())
        parser.AddStatement(Call(factory, array, "push", values));
    if (remaining != nullptr)
        parser.AddStatement(Assigment::MakeWithoutChecks(factory, array, Call(factory, array, "concat", {remaining})));
}

Action* SpilledValues::Call(ActionFactory& factory, Action* object, const char* method,
                            const std::vector<Action*>& arguments)
{
    // Builds Eval(object.method) as the callee and appends the arguments in their given order.
    FunctionCall* call = FunctionCall::Create(
        factory, Eval::Evaluate(factory, MemberAccess::Make(factory, object, Constant::FromString(factory, method))));
    for (Action* argument : arguments)
        call->AppendChild(argument);
    return call;
}

void SpilledValues::ReadOnFrom(Parser& parser, LocalVariable* array)
{
    auto* rest = parser.Factory().Make<SpilledValues>();
    rest->SetChild(0, array);
    // The whole stack becomes one SpilledValues item whose m_Next is 0.
    parser.GetStack().m_Items.assign(1, rest);
}

Action* SpilledValues::Read(ActionFactory& factory) const
{
    return Eval::Evaluate(factory, MemberAccess::Make(factory, GetChild(0), Constant::FromInt(factory, m_Next)));
}

SpilledValues* SpilledValues::Rest(ActionFactory& factory) const
{
    auto* rest = factory.Make<SpilledValues>();
    rest->SetChild(0, GetChild(0));
    // The rest shares the same array one index further on: after element 0 is read, it reads from
    // element 1.
    rest->m_Next = m_Next + 1;
    return rest;
}

bool SpilledValues::operator==(const Action& other) const
{
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const SpilledValues&>(other).m_Next == m_Next;
}

void DefineLocalBase::OnParse(Parser& parser)
{
    // A copy: the name constant may stand elsewhere as a string.
    Action* name = GetChild(0);
    // State is reset first, so a declaration parsed again decides its case afresh.
    m_Unnamed = false;
    m_RecordName.clear();
    // A plain identifier constant is written bare. Registers and locals keep their node and fall
    // through to the plain declaration, and any other name takes one of the paths below.
    if (name != nullptr && name->Is(Constant::instanceOfRegistrator) &&
        IsPlainIdentifier(static_cast<Constant*>(name)->ToString())) {
        auto* bare = static_cast<Constant*>(parser.Factory().Clone(name));
        bare->SetQuoted(false);
        SetChild(0, bare);
    } else if (name == nullptr ||
               !(name->Is(Register::instanceOfRegistrator) || name->Is(LocalVariable::instanceOfRegistrator))) {
        // A path, a name with a type or any other that no identifier can write. On
        // the timeline the player sets the variable of that name; in a function it
        // declares a local that no name reads.
        if (parser.m_Context.m_FunctionDepth == 0 || name == nullptr || !name->Is(Constant::instanceOfRegistrator)) {
            // At depth 0, or when the name is null or not a constant, the declaration becomes
            // set(name, value) with undefined when there is no value; a null name passes the value
            // itself as the name. The declaration node is not appended.
            parser.m_Context.Warn("A variable is declared under a name no identifier can write: the text sets it "
                                  "by that name with set().");
            Action* value = GetChild(1) != nullptr ? GetChild(1) : Constant::FromUndefined(parser.Factory());
            parser.AddStatement(MakeSetCall(parser.Factory(), name != nullptr ? name : value, value));
            return;
        }
        const auto* text = static_cast<const Constant*>(name);
        // Only a string that NamesOneVariable accepts can be renamed so that reads reach it.
        if (text->IsString() && NamesOneVariable(text->Text())) {
            // Reads of the name reach the local: it gets a name of the text's own,
            // which the reads and writes after it take too.
            Context& context = parser.m_Context;
            context.Warn("A local variable is declared under a name no identifier can write: the text names it "
                         "__local and a number, with its own name in a comment.");
            // An earlier rename of the same text is reused, so repeated declarations share one
            // __local name. Otherwise the next counter value is taken and recorded so
            // RenamedVariable maps later reads and writes to it.
            std::string renamed = context.RenamedVariable(text->Text());
            if (renamed.empty()) {
                renamed = "__local" + std::to_string(context.m_LocalCounter++);
                context.RenameVariable(text->Text(), renamed);
            }
            // The original text is kept so OnWrite can write it as a comment after the new name.
            m_RecordName = text->Text();
            SetChild(0, RenamedVariable(parser, name));
            parser.AddStatement(this);
            return;
        }
        parser.m_Context.Warn("A local variable is declared under a name no identifier can write, which no "
                              "variable read reaches: the text keeps its value only.");
        // Such a declaration is still appended, and OnWrite comments out the var and the quoted
        // name but keeps the value as code.
        m_Unnamed = true;
    }
    parser.AddStatement(this);
}

void DefineLocalBase::OnWrite(StringStream& out) const
{
    if (m_Unnamed) {
        out << "/* var ";
        // The var and the quoted name go inside a comment that closes before the value, so only
        // the value's evaluation stays live in the text.
        static_cast<const Constant*>(GetChild(0))->WriteQuoted(out);
        out << (GetChild(1) != nullptr ? " = */ " : " */");
        if (const Action* value = GetChild(1))
            WriteListItem(out, value);
        return;
    }
    out << "var ";
    if (const Action* name = GetChild(0))
        name->Write(out);
    if (!m_RecordName.empty())
        out << NameComment(m_RecordName);
    if (const Action* value = GetChild(1)) {
        out << " = ";
        WriteListItem(out, value);
    }
}

DefineLocal* DefineLocal::Create(ActionFactory& factory, Action* name, Action* value)
{
    auto* definition = factory.Make<DefineLocal>();
    definition->SetChild(0, name);
    definition->SetChild(1, value);
    return definition;
}

void ActionDefineLocal::OnParse(Parser& parser)
{
    Stack& stack = parser.GetStack();
    // The value lies on top and the name below it, so the value is popped first.
    SetChild(1, stack.pop());
    SetChild(0, stack.pop());
    DefineLocalBase::OnParse(parser);
}

void ActionDefineLocal2::OnParse(Parser& parser)
{
    // Without a value child the declaration writes as "var name" alone.
    SetChild(1, nullptr);
    SetChild(0, parser.GetStack().pop());
    DefineLocalBase::OnParse(parser);
}

Action* RenamedVariable(Parser& parser, Action* name)
{
    // Only a string constant can be renamed: after a declaration mapped its text to __local3, that
    // constant comes back as an unquoted __local3.
    if (name == nullptr || !name->Is(Constant::instanceOfRegistrator) || !static_cast<Constant*>(name)->IsString())
        return name;
    const std::string renamed = parser.m_Context.RenamedVariable(static_cast<Constant*>(name)->Text());
    if (renamed.empty())
        return name;
    Constant* bare = Constant::FromString(parser.Factory(), renamed);
    bare->SetQuoted(false);
    return bare;
}

void ActionGetVariable::OnParse(Parser& parser)
{
    // The name is renamed before it is evaluated, so a read of a renamed local reaches the new
    // name.
    if (!parser.GetStack().empty()) {
        Action*& name = parser.GetStack().m_Items.back();
        name = RenamedVariable(parser, name);
    }
    Eval::EvaluateStackTop(parser);
    Action* read = parser.GetStack().m_Items.back();
    const Action* name = read->GetChild(0);
    // A read whose name is the string Property::m_names[11] is recorded with the current statement
    // count, which marks where among the statements the read took place.
    if (name->Is(Constant::instanceOfRegistrator) && static_cast<const Constant*>(name)->IsString() &&
        static_cast<const Constant*>(name)->Text() == std::string_view(Property::m_names[11]))
        parser.m_TargetReads.push_back({read, parser.m_Statements.size()});
}

void ActionSetVariable::OnParse(Parser& parser)
{
    Stack& stack = parser.GetStack();
    // The value lies on top and the name below it.
    Action* value = stack.pop();
    Action* name = RenamedVariable(parser, stack.pop());
    const Constant* assignable = AsAssignableConstant(name);
    // Only scope-free identifier names become assignments (with crement and chain folding); any
    // other name becomes a set() statement.
    if (assignable != nullptr && assignable->IsScopeFreeIdentifierText()) {
        Assigment::Make(name, value, parser, true);
        return;
    }
    parser.AddStatement(MakeSetCall(parser.Factory(), name, value));
}

FunctionCall* MakeSetCall(ActionFactory& factory, Action* name, Action* value)
{
    FunctionCall* call = FunctionCall::Create(factory, "set");
    call->AppendChild(name);
    call->AppendChild(value);
    // The call is marked as no expression, so Block does not check it for leading parentheses.
    call->SetExpression(false);
    return call;
}

void Comma::OnWrite(StringStream& out) const
{
    Write(out, ", ", STRICT_RIGHT);
}

} // namespace AS
