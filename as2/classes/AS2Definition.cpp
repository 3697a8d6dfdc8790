/*
 * Joins name lists with separators, writes a definition's name and parent, and keeps rebuilt
 * definitions in a vector indexed by the caller's id. The vector grows on demand, so ids that were
 * never stored stay null slots.
 */
#include "as2/classes/AS2Definition.h"

#include "as/support/ASStringStream.h"

#include <algorithm>

namespace AS2 {

std::string ConcatStringArray(const std::vector<std::string>& strings, const std::string& separator)
{
    std::string text;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        // The separator goes only between neighbours: {"a","b","c"} with '.' gives "a.b.c", and an
        // empty list gives "".
        if (i > 0)
            text += separator;
        text += strings[i];
    }
    return text;
}

std::string ConcatStringArray(const std::vector<std::string>& strings, char separator)
{
    return ConcatStringArray(strings, std::string(1, separator));
}

void Definition::WriteMeAndParent(AS::StringStream& out) const
{
    out << m_Name;
    if (!m_Parent.empty())
        out << " extends " << m_Parent;
}

void OopInfo::Add(unsigned long id, std::unique_ptr<Definition> definition)
{
    // Storing id 5 in a vector of 2 grows it to 6 and leaves slots 2 to 4 null.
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
    // Empty means every slot is null, so a vector grown with gaps but holding no definition still
    // counts as empty.
    return std::none_of(m_Definitions.begin(), m_Definitions.end(), [](const auto& d) { return d != nullptr; });
}

} // namespace AS2
