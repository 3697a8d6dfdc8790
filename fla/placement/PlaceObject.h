#pragma once

#include "fla/common/Peg.h"
#include "fla/drawing/Basics.h"

#include <memory>
#include <string>
#include <vector>

namespace Fla {

// The base of every object placed on a frame. Each kind writes its own tagged record.
class CPlaceObject : public CMfcObject {
public:
    virtual std::unique_ptr<CPlaceObject> Clone() const = 0;
    // False for kinds a document of that version cannot hold; the frame leaves them out.
    virtual bool ExistsIn(CStream::Version) const { return true; }

    // Puts the object at a position in twips.
    void MoveTo(std::int32_t x, std::int32_t y);

    std::string m_InstanceName;
    CMatrix m_Matrix;
    std::uint32_t m_Value = 0;
    CPeg m_Peg;
};

// The objects of one frame, in stacking order; copies hold clones.
class CPlaceObjectList : public CObject {
public:
    CPlaceObjectList() = default;
    CPlaceObjectList(const CPlaceObjectList& other);
    CPlaceObjectList& operator=(const CPlaceObjectList& other);

    void Write(CStream& out) const override;

    CPlaceObject* Add(std::unique_ptr<CPlaceObject> placement);
    void Clear() { m_Placements.clear(); }
    std::size_t GetSize() const { return m_Placements.size(); }
    CPlaceObject* operator[](std::size_t index) const { return m_Placements[index].get(); }

private:
    std::vector<std::unique_ptr<CPlaceObject>> m_Placements;
};

} // namespace Fla
