#pragma once

#include "fla/drawing/Shape.h"
#include "fla/placement/PlaceObject.h"

namespace Fla {

class CMediaVideoStream;

// A drawing placed as an object of its own.
class CPicShape : public CPlaceObject {
public:
    void Write(CStream& out) const override;
    const CMfcClass& GetClass() const override { return m_MfcClass; }
    std::unique_ptr<CPlaceObject> Clone() const override { return std::make_unique<CPicShape>(*this); }

    static const CMfcClass m_MfcClass;

    CShape m_Shape;
};

// An instance of an embedded video.
class CPicVideoStream : public CPlaceObject {
public:
    void Write(CStream& out) const override;
    const CMfcClass& GetClass() const override { return m_MfcClass; }
    std::unique_ptr<CPlaceObject> Clone() const override { return std::make_unique<CPicVideoStream>(*this); }

    static const CMfcClass m_MfcClass;

    const CMediaVideoStream* m_Video = nullptr;   // owned by the document
};

} // namespace Fla
