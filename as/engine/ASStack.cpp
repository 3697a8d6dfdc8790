#include "as/engine/ASStack.h"

#include "as/expressions/ASConstant.h"
#include "as/engine/ASContext.h"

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

Action* Stack::top()
{
    if (m_Items.empty())
        m_Items.push_back(Underflow());
    return m_Items.back();
}

Action* Stack::pop()
{
    if (m_Items.empty())
        return Underflow();
    Action* node = m_Items.back();
    m_Items.pop_back();
    return node;
}

void Stack::pop_back()
{
    if (!m_Items.empty())
        m_Items.pop_back();
}

} // namespace AS
