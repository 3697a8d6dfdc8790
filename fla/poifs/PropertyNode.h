#pragma once

#include <cstdint>
#include <string>

namespace Poifs {

// One stream's directory entry while the file is written.
class PropertyNode {
public:
    PropertyNode() = default;
    // The name is cut to 31 units (never between the halves of a surrogate pair).
    PropertyNode(std::u16string name, std::uint32_t index);

    // Directory order: shorter names first, names of one length compared unit by unit
    // after simple upper-casing, so that names differing only in case are equal.
    bool operator<(const PropertyNode& other) const;

    std::u16string m_Name;
    std::uint32_t m_Index = 0;
    std::uint32_t m_StartSector = 0;
    std::uint32_t m_Size = 0;
};

// Upper case of one UTF-16 unit for directory order (Latin, Greek and Cyrillic letters).
char16_t UpperCaseUnit(char16_t unit);

} // namespace Poifs
