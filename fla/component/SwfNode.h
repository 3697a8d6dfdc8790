#pragma once

#include "fla/FlaStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Fla {

class CSwfNode;

// Nodes ordered by name; a node whose name is already held is not added again.
class CSwfNodeSet {
public:
    // False when a node of that name is already held.
    bool Insert(CSwfNode node);

    std::size_t size() const;
    bool empty() const;
    std::vector<CSwfNode>::const_iterator begin() const;
    std::vector<CSwfNode>::const_iterator end() const;

private:
    std::vector<CSwfNode> m_Nodes;
};

// One element of a component's description: the component itself, or one of its
// assets with the files it includes and the ones exported after it.
class CSwfNode : public CObject {
public:
    void Write(CStream& out) const override;

    std::string m_Name;        // the element's id
    std::string m_FileName;    // the package's implementation file
    std::string m_SourceName;  // the script file's name without its extension
    std::string m_Script;      // the script file's text
    CSwfNodeSet m_Children;
    CSwfNodeSet m_Includes;
    CSwfNodeSet m_ExportAfter;
    std::uint32_t m_Modified = 0;
};

bool operator<(const CSwfNode& left, const CSwfNode& right);

// Defined once CSwfNode is complete: the nodes' vector needs its element type here.
inline std::size_t CSwfNodeSet::size() const { return m_Nodes.size(); }
inline bool CSwfNodeSet::empty() const { return m_Nodes.empty(); }
inline std::vector<CSwfNode>::const_iterator CSwfNodeSet::begin() const { return m_Nodes.begin(); }
inline std::vector<CSwfNode>::const_iterator CSwfNodeSet::end() const { return m_Nodes.end(); }

} // namespace Fla
