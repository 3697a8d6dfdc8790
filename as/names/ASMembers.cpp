/*
 * Turns the GetMember, SetMember, Delete, Delete2, GetProperty and SetProperty actions into
 * member-access, assignment, delete and call nodes, and prints member access and delete. Each
 * OnParse takes its operands off the parser's stack, top first. It builds a MemberAccess or a name
 * for the target, then either pushes an Eval of it or hands it to Assigment::Make. The property
 * actions first map a literal index to a name through DecodeProperty. When that fails, or when the
 * useProperty option is set, they keep the getProperty or setProperty call built by PropertyCall.
 */
#include "as/names/ASMembers.h"

#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASWriting.h"
#include "as/expressions/ASConstant.h"
#include "as/names/ASEval.h"
#include "as/names/ASVariables.h"
#include "as/support/ASStringStream.h"
#include "as/support/ASText.h"

#include <string_view>

namespace AS {
namespace {

FunctionCall* PropertyCall(Parser& parser, const char* name, std::initializer_list<Action*> arguments)
{
    // The callee goes through the name-based FunctionCall::Create, so it prints bare. The
    // arguments follow in list order.
    FunctionCall* call = FunctionCall::Create(parser.Factory(), name);
    for (Action* argument : arguments)
        call->AppendChild(argument);
    return call;
}

} // namespace

MemberAccess* MemberAccess::Make(ActionFactory& factory, Action* object, Action* member)
{
    auto* access = factory.Make<MemberAccess>();
    access->SetChild(0, object);
    access->SetChild(1, member);
    return access;
}

bool MemberAccess::UseDot() const
{
    const Action* member = GetChild(1);
    // A null member, a non-constant member, or a number constant takes the bracket form.
    if (member == nullptr || !member->Is(Constant::instanceOfRegistrator))
        return false;
    const auto* name = static_cast<const Constant*>(member);
    return name->IsString() && IsPlainIdentifier(name->Text());
}

void MemberAccess::OnWrite(StringStream& out) const
{
    const Action* object = GetChild(0);
    // A number before a dot would read as its decimal point.
    const bool numberObject = object != nullptr && object->Is(Constant::instanceOfRegistrator) &&
                              static_cast<const Constant*>(object)->IsNumber();
    if (UseDot()) {
        // The object is parenthesized when it is a number constant or binds less tightly than
        // member access (priority 24).
        WriteWithParentheses(object, out, numberObject || (object != nullptr && object->GetPriority() < GetPriority()));
        out << '.' << static_cast<const Constant*>(GetChild(1))->Text();
        return;
    }
    // In the bracket form, a null member prints as [].
    WriteChild(out, object, GetPriority(), false);
    out << '[';
    if (const Action* member = GetChild(1))
        member->Write(out);
    out << ']';
}

void ActionGetMember::OnParse(Parser& parser)
{
    // The MemberAccess parse leaves the access on the stack, where EvaluateStackTop wraps it.
    parser.Factory().Make<MemberAccess>()->Parse(parser);
    Eval::EvaluateStackTop(parser);
}

void ActionSetMember::OnParse(Parser& parser)
{
    Stack& stack = parser.GetStack();
    // The value was pushed last, so it sits above the object and member and must come off before
    // the member access is parsed.
    Action* value = stack.pop();
    parser.Factory().Make<MemberAccess>()->Parse(parser);
    Assigment::Make(stack.pop(), value, parser, true);
}

void Delete::OnWrite(StringStream& out) const
{
    out << "delete ";
    // A dotted name deletes as the member it names: source has no delete of a path.
    const Action* operand = GetChild(0);
    if (operand != nullptr && operand->Is(Eval::instanceOfRegistrator) && operand->GetChild(0) != nullptr &&
        operand->GetChild(0)->Is(Constant::instanceOfRegistrator) &&
        static_cast<const Constant*>(operand->GetChild(0))->IsIdentifierText()) {
        out << static_cast<const Constant*>(operand->GetChild(0))->Text();
        return;
    }
    // Any other operand, including an Eval of a non-identifier name, is written through
    // WriteChild.
    WriteChild(out);
}

void ActionDelete::OnParse(Parser& parser)
{
    // The GetMember parse turns the object and member into an evaluated access. UnaryOperator's
    // parse then takes that access as the operand of the delete.
    parser.Factory().Make<ActionGetMember>()->Parse(parser);
    UnaryOperator::OnParse(parser);
}

void ActionDelete2::OnParse(Parser& parser)
{
    // Delete2 wraps the bare name on the stack in an Eval first, so the name prints without eval(
    // ) when it is an identifier.
    Eval::EvaluateStackTop(parser);
    UnaryOperator::OnParse(parser);
}

Action* PropertyAccess::DecodeProperty(Context& context, Action* property)
{
    if (!property->Is(Constant::instanceOfRegistrator)) {
        context.Warn("Calculable properties are not allowed.");
        return property;
    }
    const auto* index = static_cast<const Constant*>(property);
    // A string index, or an unknown number, comes back as it is without a warning. Callers detect
    // every failure by comparing the result with the pointer they passed in.
    if (!index->IsNumber())
        return property;
    const Property known(index->ToInt());
    if (!known.IsKnown())
        return property;
    Constant* name = Constant::FromString(context.m_Factory, known.ToString());
    name->SetQuoted(false);
    return name;
}

Action* PropertyAccess::MakeObject(ActionFactory& factory, Action* target)
{
    // An Eval of a built-in argument name is returned as it is. Any other target, including an
    // Eval of another name, gets a new Eval around it.
    if (target->Is(Eval::instanceOfRegistrator)) {
        const Action* name = target->GetChild(0);
        if (name != nullptr && name->Is(Constant::instanceOfRegistrator) &&
            IsFunctionBuiltInArg(static_cast<const Constant*>(name)->ToString()))
            return target;
    }
    return Eval::Evaluate(factory, target);
}

Action* PropertyAccess::MakePropertyAccess(ActionFactory& factory, Action* target, Action* property)
{
    if (target->Is(Constant::instanceOfRegistrator)) {
        const auto* path = static_cast<const Constant*>(target);
        // The empty path is the current clip. For it only the property is returned, so the read or
        // write prints as the bare property name.
        if (path->IsString() && path->Text().empty())
            return property;
    }
    return MemberAccess::Make(factory, MakeObject(factory, target), property);
}

// A property that is not a known literal index has no member name: it keeps the
// call form, which says exactly what the action does.
void ActionGetProperty::OnParse(Parser& parser)
{
    Stack& stack = parser.GetStack();
    Action* index = stack.pop();
    Action* property = DecodeProperty(parser.m_Context, index);
    Action* target = stack.pop();
    Action* read = nullptr;
    // The call form is used when the option is set or the index stayed undecoded. Otherwise the
    // result is an Eval of the property access.
    if (parser.m_Context.m_Tuning.decoding.useProperty || property == index)
        read = PropertyCall(parser, "getProperty", {target, property});
    else
        read = Eval::Evaluate(parser.Factory(), MakePropertyAccess(parser.Factory(), target, property));
    stack.push(read);
    // The _target of the current clip, as a read of the name _target gives it.
    const auto* path = target->Is(Constant::instanceOfRegistrator) ? static_cast<const Constant*>(target) : nullptr;
    if (path != nullptr && path->IsString() && path->Text().empty() && property != index &&
        static_cast<const Constant*>(property)->Text() == std::string_view(Property::m_names[11]))
        parser.m_TargetReads.push_back({read, parser.m_Statements.size()});
}

void ActionSetProperty::OnParse(Parser& parser)
{
    Stack& stack = parser.GetStack();
    // The operands come off in reverse push order: value, index, then target.
    Action* value = stack.pop();
    Action* index = stack.pop();
    Action* property = DecodeProperty(parser.m_Context, index);
    Action* target = stack.pop();
    if (parser.m_Context.m_Tuning.decoding.useProperty || property == index) {
        FunctionCall* call = PropertyCall(parser, "setProperty", {target, property, value});
        // Cleared so that the call stands as a statement of its own rather than a value.
        call->SetExpression(false);
        parser.AddStatement(call);
        return;
    }
    // For example, writing a known property of the empty path assigns straight to the bare
    // property name.
    Assigment::Make(MakePropertyAccess(parser.Factory(), target, property), value, parser, true);
}

} // namespace AS
