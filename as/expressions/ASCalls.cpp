/*
 * Parses the actions that build calls, constructions and array or object literals from the
 * parser's stack, and writes the literals and new expressions as text. StackCall provides the
 * shared steps. GetStackArgs pops a count and then that many values times a factor.
 * RefuseLiteralCount replaces a count the player rejects with undefined. MakeFunctionCall wraps a
 * callee and its arguments into a call. Method calls first resolve the member by parsing an
 * ActionGetMember. When the method name is undefined or empty, they call the object itself
 * instead.
 */
#include "as/expressions/ASCalls.h"

#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASWriting.h"
#include "as/expressions/ASConstant.h"
#include "as/expressions/ASExpressionConvertor.h"
#include "as/names/ASEval.h"
#include "as/names/ASMembers.h"
#include "as/support/ASLimits.h"
#include "as/support/ASStringStream.h"
#include "as/support/ASText.h"

#include <algorithm>
#include <cmath>

namespace AS {
namespace {

// Priority at which member access and calls bind; a callee below it needs parentheses after new.
constexpr Priority kMemberPriority = 24;

// Whether a call (an eval( ) form counts) stands in the object chain of a member
// expression: after "new" it would take the "new" for itself.
bool HoldsCall(const Action* node)
{
    // Walks down child 0 through Eval and MemberAccess nodes. Example: f().x is a MemberAccess
    // over a FunctionCall, so the result is true.
    while (node != nullptr) {
        if (node->Is(FunctionCall::instanceOfRegistrator) ||
            (node->Is(Eval::instanceOfRegistrator) && static_cast<const Eval*>(node)->PrintsAsCall()))
            return true;
        if (node->Is(Eval::instanceOfRegistrator) || node->Is(MemberAccess::instanceOfRegistrator))
            node = node->GetChild(0);
        else
            return false;
    }
    return false;
}

} // namespace

void StackCall::DropComputedCount(Parser& parser, Action* count)
{
    parser.m_Context.Warn("A call or literal takes a count of values computed when it runs: the text takes none of "
                          "them.");
    // The values are not taken, but a count expression that may have an effect is kept as its own
    // statement so that effect still appears.
    if (MayHaveEffect(count))
        parser.AddStatement(count);
}

std::vector<Action*> StackCall::GetStackArgs(Parser& parser, std::size_t factor)
{
    Stack& stack = parser.GetStack();
    Action* count = stack.pop();
    if (!count->Is(Constant::instanceOfRegistrator)) {
        DropComputedCount(parser, count);
        return {};
    }
    // Computed in long long so that count times factor cannot overflow. A zero or negative count
    // takes nothing.
    const long long wanted = static_cast<long long>(static_cast<Constant*>(count)->ToInt()) * static_cast<long long>(factor);
    std::size_t n = wanted > 0 ? static_cast<std::size_t>(wanted) : 0;
    // On an unbounded stack, up to kMaxSpilledTaken values beyond those held may still be taken.
    const std::size_t held = stack.size() + (stack.Unbounded() ? Limits::kMaxSpilledTaken : 0);
    if (n > held) {
        parser.m_Context.Warn("Stack underflow.");
        // Rounds down to a whole number of groups so that key and value pairs stay together: 5
        // held with factor 2 gives 4.
        n = held - held % factor;
    }
    std::vector<Action*> values;
    values.reserve(n);
    // Popped from the top, so values[0] is the value pushed last.
    for (std::size_t i = 0; i < n; ++i)
        values.push_back(stack.pop());
    return values;
}

bool StackCall::RefuseLiteralCount(Parser& parser, std::size_t factor)
{
    Stack& stack = parser.GetStack();
    // Only a literal number count is checked here; any other count is left to GetStackArgs.
    if (stack.empty() || !stack.m_Items.back()->Is(Constant::instanceOfRegistrator))
        return false;
    const auto* count = static_cast<const Constant*>(stack.m_Items.back());
    if (!count->IsNumber())
        return false;
    const ConstantValue& value = count->Value();
    const double n = value.m_Kind == KIND_INTEGER ? value.m_Integer
                     : value.m_Kind == KIND_FLOAT ? value.m_Float
                                                  : value.m_Double;
    // Below values kept in an array lie as many more as the running script has.
    const double available = stack.Unbounded() ? 2147483647.0
                                               : static_cast<double>(stack.size() - 1) / static_cast<double>(factor);
    // The count itself is excluded from the stack size. Example: count 3 over two values with
    // factor 1 gives available 2, so the count is refused; a count of 2.7 truncates to 2 and is
    // accepted.
    if (n >= 0 && n <= 2147483647.0 && std::trunc(n) <= available)
        return false;
    stack.pop_back();
    parser.m_Context.Warn("The player refuses the count of an array or object literal: it takes nothing from the "
                          "stack and gives undefined.");
    stack.push(Constant::FromUndefined(parser.Factory()));
    return true;
}

FunctionCall* StackCall::MakeFunctionCall(Parser& parser, Action* callee)
{
    std::vector<Action*> arguments = GetStackArgs(parser, 1);
    FunctionCall* call = FunctionCall::Create(parser.Factory(), callee);
    for (Action* argument : arguments)
        call->AppendChild(argument);
    return call;
}

void ActionCallFunction::OnParse(Parser& parser)
{
    Action* name = parser.GetStack().pop();
    // The popped name is turned into the callee by Eval::Evaluate before the count and arguments
    // are taken.
    parser.GetStack().push(MakeFunctionCall(parser, Eval::Evaluate(parser.Factory(), name)));
}

void ActionNewObject::OnParse(Parser& parser)
{
    Action* name = parser.GetStack().pop();
    FunctionCall* call = MakeFunctionCall(parser, Eval::Evaluate(parser.Factory(), name));
    parser.GetStack().push(New::Make(parser.Factory(), call));
}

void ActionInitArray::OnParse(Parser& parser)
{
    if (RefuseLiteralCount(parser, 1))
        return;
    std::vector<Action*> elements = GetStackArgs(parser, 1);
    // Cleared first so that parsing the same node again does not keep elements from before.
    ClearChildren();
    for (Action* element : elements)
        AppendChild(element);
    parser.GetStack().push(this);
}

void ActionInitArray::OnWrite(StringStream& out) const
{
    out << '[';
    for (std::size_t i = 0; i < ChildCount(); ++i) {
        if (i > 0)
            out << ", ";
        WriteListItem(out, GetChild(i));
    }
    out << ']';
}

bool ActionInitObject::ReadFromStack(Parser& parser)
{
    if (RefuseLiteralCount(parser, 2))
        return false;
    std::vector<Action*> values = GetStackArgs(parser, 2);
    ClearChildren();
    for (Action* value : values)
        AppendChild(value);
    return true;
}

void ActionInitObject::OnParse(Parser& parser)
{
    // When the count is refused, undefined has already been pushed in this node's place.
    if (ReadFromStack(parser))
        parser.GetStack().push(this);
}

// A literal key is a name, a string or a number in source. The object's key is the
// text of the value, so any other literal is written as that text in quotes.
void ActionInitObject::WriteKey(StringStream& out, const Action* name)
{
    if (name == nullptr)
        return;
    if (!name->Is(Constant::instanceOfRegistrator)) {
        name->Write(out);
        return;
    }
    const auto* key = static_cast<const Constant*>(name);
    if (key->IsString()) {
        // A string that is a plain identifier is written bare; any other string is quoted.
        if (IsPlainIdentifier(key->Text()))
            out << key->Text();
        else
            key->WriteQuoted(out);
        return;
    }
    StringStream text(out.GetLook());
    key->Write(text);
    // A number that reads as itself stays a number; a sign, a NaN, a boolean or null
    // would not stand as a key.
    if (key->IsNumber() && text.str().find_first_not_of("0123456789.e+") == std::string::npos)
        out << text.str();
    else
        out << '"' << Escaper::GetInstance().EscapeString(text.str()) << '"';
}

void ActionInitObject::OnWrite(StringStream& out) const
{
    out << '{';
    const std::size_t pairs = ChildCount() / 2;
    // Children are popped value, key, value, key from the top, so child 2k+1 is a key and child 2k
    // its value. Writing from the last pair first gives back the pushed order.
    for (std::size_t k = pairs; k-- > 0;) {
        // The first pair written has k equal to pairs minus 1, so every later pair gets a leading
        // comma.
        if (k + 1 < pairs)
            out << ", ";
        WriteKey(out, GetChild(2 * k + 1));
        out << ": ";
        WriteListItem(out, GetChild(2 * k));
    }
    out << '}';
}

FunctionCall* MethodCallAcion::MakeMethodCall(Parser& parser)
{
    Stack& stack = parser.GetStack();
    Action* method = stack.top();
    bool callsObject = false;
    if (method->Is(Constant::instanceOfRegistrator)) {
        const auto* name = static_cast<const Constant*>(method);
        // An undefined or empty method name means the object below it is called directly, with the
        // name dropped.
        callsObject = name->Kind() == KIND_UNDEFINED || (name->IsString() && name->Text().empty());
    }
    if (callsObject)
        stack.pop_back();
    else
        parser.Factory().Make<ActionGetMember>()->Parse(parser);
    // The callee is popped before MakeFunctionCall runs, so the count and arguments come from
    // below it.
    return MakeFunctionCall(parser, stack.pop());
}

void ActionCallMethod::OnParse(Parser& parser)
{
    parser.GetStack().push(MakeMethodCall(parser));
}

void ActionNewMethod::OnParse(Parser& parser)
{
    FunctionCall* call = MakeMethodCall(parser);
    parser.GetStack().push(New::Make(parser.Factory(), call));
}

New* New::Make(ActionFactory& factory, Action* call)
{
    New* node = factory.Make<New>();
    node->SetChild(0, call);
    return node;
}

void New::OnWrite(StringStream& out) const
{
    out << "new ";
    const Action* operand = GetChild(0);
    if (operand == nullptr)
        return;
    if (!operand->Is(FunctionCall::instanceOfRegistrator)) {
        // An operand that is not a call is written at member priority.
        WriteChild(out, operand, kMemberPriority, false);
        return;
    }
    const Action* callee = operand->GetChild(0);
    // Example: a callee a.b() holds a call, so it is written new (a.b())(x); without the
    // parentheses, new would bind to a.b.
    WriteWithParentheses(callee, out,
                         callee != nullptr && (callee->GetPriority() < kMemberPriority || HoldsCall(callee)));
    // Child 0 is the callee, so the arguments start at child 1.
    WriteFunctionArgs(out, std::span<Action* const>(operand->Children()).subspan(1));
}

} // namespace AS
