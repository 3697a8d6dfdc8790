/*
 * Writes and compares the add-or-subtract-one nodes. CrementAction prints its operand plus or
 * minus one inside parentheses, while PreCrement and PostCrement print a ++ or -- sign before or
 * after the operand; both of the latter are built through one shared template factory.
 */
#include "as/expressions/ASCrement.h"

#include "as/engine/ASFactory.h"
#include "as/engine/ASWriting.h"
#include "as/support/ASStringStream.h"

namespace AS {

void CrementAction::OnWrite(StringStream& out) const
{
    // A missing operand still prints the parentheses and the step, for example "( + 1)".
    out << '(';
    if (const Action* operand = GetChild(0))
        operand->Write(out);
    out << (m_Increment ? " + 1)" : " - 1)");
}

bool CrementAction::operator==(const Action& other) const
{
    // The Is test comes before the cast, so m_Increment is read only from a node that Is this
    // class; an increment and a decrement on equal operands differ only by the flag.
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const CrementAction&>(other).m_Increment == m_Increment;
}

bool Crement::operator==(const Action& other) const
{
    return Action::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const Crement&>(other).m_Increment == m_Increment;
}

template <class T>
T* Crement::Make(ActionFactory& factory, Action* operand, bool increment)
{
    // The factory makes the node first; the sign flag and then the single operand are set on it
    // before it is returned.
    T* node = factory.Make<T>();
    node->m_Increment = increment;
    node->SetChild(0, operand);
    return node;
}

PreCrement* PreCrement::Make(ActionFactory& factory, Action* operand, bool increment)
{
    return Crement::Make<PreCrement>(factory, operand, increment);
}

void PreCrement::OnWrite(StringStream& out) const
{
    // A prefix writes the sign first, giving "++i"; PostCrement below reverses the order, giving
    // "i--".
    out << GetSign();
    WriteChild(out);
}

PostCrement* PostCrement::Make(ActionFactory& factory, Action* operand, bool increment)
{
    return Crement::Make<PostCrement>(factory, operand, increment);
}

void PostCrement::OnWrite(StringStream& out) const
{
    WriteChild(out);
    out << GetSign();
}

} // namespace AS
