/*
 * Runs the parse's operand stack: an empty stack warns and yields an undefined constant, and a
 * spilled-values item on top hands out one element per read while staying in place.
 */
#include "as/engine/ASStack.h"

#include "as/engine/ASContext.h"
#include "as/expressions/ASConstant.h"
#include "as/names/ASVariables.h"

namespace AS {

void Stack::push(Action* node)
{
    node->UpdateHeight();
    m_Items.push_back(node);
}

Action* Stack::Underflow()
{
    m_Context.Warn("Stack underflow.");
    return Constant::FromEmptyStack(m_Context.m_Factory);
}

bool Stack::Unbounded() const
{
    return !m_Items.empty() && m_Items.front()->Is(SpilledValues::instanceOfRegistrator);
}

Action* Stack::top()
{
    // Stored, so the pop that usually follows returns this node without a second warning.
    if (m_Items.empty())
        m_Items.push_back(Underflow());
    if (m_Items.back()->Is(SpilledValues::instanceOfRegistrator)) {
        // The element read becomes an item of its own, above the rest.
        Action* read = pop();
        m_Items.push_back(read);
    }
    return m_Items.back();
}

Action* Stack::pop()
{
    if (m_Items.empty())
        return Underflow();
    Action* node = m_Items.back();
    if (node->Is(SpilledValues::instanceOfRegistrator)) {
        const auto* rest = static_cast<const SpilledValues*>(node);
        // The item is replaced by its rest, so the size stays the same and later pops read further
        // elements.
        m_Items.back() = rest->Rest(m_Context.m_Factory);
        return rest->Read(m_Context.m_Factory);
    }
    m_Items.pop_back();
    return node;
}

void Stack::pop_back()
{
    if (!m_Items.empty())
        pop();
}

} // namespace AS
