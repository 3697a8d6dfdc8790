/*
 * Keeps component description nodes in a vector sorted by name, and writes a node with its
 * children recursively.
 */
#include "fla/component/SwfNode.h"

#include "fla/Containers.h"

#include <algorithm>

namespace Fla {

bool operator<(const CSwfNode& left, const CSwfNode& right)
{
    return left.m_Name < right.m_Name;
}

bool CSwfNodeSet::Insert(CSwfNode node)
{
    // lower_bound finds the first node not less than the new one. If that node is not greater
    // either, the names are equal and the insert is refused. Holding "a" and "c", "b" goes between
    // them and "c" returns false.
    const auto at = std::lower_bound(m_Nodes.begin(), m_Nodes.end(), node);
    if (at != m_Nodes.end() && !(node < *at))
        return false;
    m_Nodes.insert(at, std::move(node));
    return true;
}

void CSwfNode::Write(CStream& out) const
{
    out.WriteByte(4);
    out.WriteWidePascalString(m_Name);
    out.WriteWidePascalString(m_FileName);
    out.WriteLong(m_Modified);
    // Writes 1 when any of the three sets holds a node.
    out.WriteLong(m_Children.empty() && m_Includes.empty() && m_ExportAfter.empty() ? 0 : 1);
    out.WriteCountLong(m_Children.size());
    for (const CSwfNode& child : m_Children) {
        // Each child's name goes ahead of its record, which repeats that name.
        out.WriteWidePascalString(child.m_Name);
        child.Write(out);
    }
    WriteWithLongLen(m_Includes, out);
    WriteWithLongLen(m_ExportAfter, out);
    out.WriteWidePascalString(m_SourceName);
    out.WriteWideActionsString(m_Script);
}

} // namespace Fla
