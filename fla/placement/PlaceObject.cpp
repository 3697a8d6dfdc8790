/*
 * Gives placed objects their position and keeps a frame's list of them. The list owns each
 * placement, copies it through the virtual Clone so each kind keeps its own type, and writes only
 * the kinds that the stream's version can hold.
 */
#include "fla/placement/PlaceObject.h"

namespace Fla {

void CPlaceObject::MoveTo(std::int32_t x, std::int32_t y)
{
    // The peg and the matrix translation are set together, so both record the same position.
    m_Peg.m_X = x;
    m_Peg.m_Y = y;
    m_Matrix.m_TranslateX = x;
    m_Matrix.m_TranslateY = y;
}

CPlaceObjectList::CPlaceObjectList(const CPlaceObjectList& other)
    : CObject()
{
    *this = other;
}

CPlaceObjectList& CPlaceObjectList::operator=(const CPlaceObjectList& other)
{
    if (this == &other)
        return *this;
    std::vector<std::unique_ptr<CPlaceObject>> copies;
    copies.reserve(other.m_Placements.size());
    // The clones are built before the old placements are dropped, so a failure leaves this list
    // unchanged.
    for (const auto& placement : other.m_Placements)
        copies.push_back(placement->Clone());
    m_Placements = std::move(copies);
    return *this;
}

void CPlaceObjectList::Write(CStream& out) const
{
    for (const auto& placement : m_Placements)
        if (placement->ExistsIn(out.GetVersion()))
            out.WriteObject(placement.get());
}

CPlaceObject* CPlaceObjectList::Add(std::unique_ptr<CPlaceObject> placement)
{
    m_Placements.push_back(std::move(placement));
    return m_Placements.back().get();
}

} // namespace Fla
