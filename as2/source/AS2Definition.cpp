/*
 * Writes a definition's name and its parent after "extends", and keeps definitions in a vector
 * indexed by id that grows on Add. Ids never added hold null, which Get and IsEmpty treat as
 * absent.
 */
#include "AS2Definition.h"

#include "ASStringStream.h"

#include <algorithm>

namespace AS2 {

void Definition::WriteMeAndParent(AS::StringStream& out) const
{
    out << m_Name;
    if (!m_Parent.empty())
        out << " extends " << m_Parent;
}

void OopInfo::Add(unsigned long id, std::unique_ptr<Definition> definition)
{
    if (id >= m_Definitions.size())
        m_Definitions.resize(id + 1);
    m_Definitions[id] = std::move(definition);
}

const Definition* OopInfo::Get(unsigned long id) const
{
    return id < m_Definitions.size() ? m_Definitions[id].get() : nullptr;
}

bool OopInfo::IsEmpty() const
{
    return std::none_of(m_Definitions.begin(), m_Definitions.end(), [](const auto& d) { return d != nullptr; });
}

} // namespace AS2
