/*
 * Builds directory entries whose names are cut to the format's limit, and orders them as the
 * directory tree needs. Names are compared by length first, then unit by unit after UpperCaseUnit.
 * UpperCaseUnit maps lower-case letters of a few Latin, Greek, Cyrillic and fullwidth ranges to
 * upper case and leaves every other unit as it is.
 */
#include "fla/poifs/PropertyNode.h"

#include "fla/poifs/Constants.h"

namespace Poifs {

PropertyNode::PropertyNode(std::u16string name, std::uint32_t index)
    : m_Name(std::move(name)), m_Index(index)
{
    if (m_Name.size() > kMaxNameUnits) {
        std::size_t keep = kMaxNameUnits;
        // A high surrogate in position 31 would lose its partner, so it is dropped too: a 40-unit
        // name with one there keeps 30 units.
        if (m_Name[keep - 1] >= 0xD800 && m_Name[keep - 1] <= 0xDBFF)
            --keep;
        m_Name.resize(keep);
    }
}

char16_t UpperCaseUnit(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return c - 0x20;
    if (c < 0xB5)
        return c;
    if (c == 0xB5)
        return 0x39C;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs an upper-case letter with the lower-case one after it,
        // on even code points except in the two runs that start on odd ones.
        const bool oddRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x131)
            return u'I';
        if (c == 0x17F)
            return u'S';
        if (c == 0x130 || c == 0x138 || c == 0x149)
            return c;
        if (oddRun)
            return (c % 2 == 0) ? c - 1 : c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2)
        return c - 0x20;
    if (c == 0x3C2)
        return 0x3A3;
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    if (c >= 0xFF41 && c <= 0xFF5A)
        return c - 0x20;
    return c;
}

bool PropertyNode::operator<(const PropertyNode& other) const
{
    // Length decides first, so "Z" sorts before "AA". Names equal after upper-casing give false
    // both ways, which Find takes as a match.
    if (m_Name.size() != other.m_Name.size())
        return m_Name.size() < other.m_Name.size();
    for (std::size_t i = 0; i < m_Name.size(); ++i) {
        const char16_t a = UpperCaseUnit(m_Name[i]);
        const char16_t b = UpperCaseUnit(other.m_Name[i]);
        if (a != b)
            return a < b;
    }
    return false;
}

} // namespace Poifs
