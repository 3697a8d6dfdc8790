#pragma once

#include "LowCore/shapes/ShapeRecords.h"
#include "LowCore/movie/ValueItems.h"

#include <cstdint>
#include <memory>

// Base of the four shape definition tags: a character id, the bounds and a
// SHAPEWITHSTYLE. The tag's item style is its version and never changes after
// construction; it decides RGB or RGBA colours, the count form of style arrays and
// the form of line styles below it.
class CShapeTag : public CTag {
public:
    CShapeTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CShapeTag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_ShapeId; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void SetItemStyle(unsigned char) override {}
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    void SetShapeBounds(const CRectItem* bounds);
    void SetShapeWithStyle(const CShapeWithStyleItem* shape);

    std::uint16_t m_ShapeId = 0;
    std::unique_ptr<CRectItem> m_ShapeBounds;
    std::unique_ptr<CShapeWithStyleItem> m_ShapeWithStyle;
};

class CDefineShapeTag : public CShapeTag {
public:
    CDefineShapeTag(CSWFObject* parent, unsigned char) : CShapeTag(parent, 1) {}
    int GetClassID() const override { return ID_CDefineShapeTag; }
};

class CDefineShape2Tag : public CShapeTag {
public:
    CDefineShape2Tag(CSWFObject* parent, unsigned char) : CShapeTag(parent, 2) {}
    int GetClassID() const override { return ID_CDefineShape2Tag; }
};

class CDefineShape3Tag : public CShapeTag {
public:
    CDefineShape3Tag(CSWFObject* parent, unsigned char) : CShapeTag(parent, 3) {}
    int GetClassID() const override { return ID_CDefineShape3Tag; }
};

// DefineShape4 adds the edge bounds (without strokes) and the stroke flags.
class CDefineShape4Tag : public CShapeTag {
public:
    CDefineShape4Tag(CSWFObject* parent, unsigned char);
    int GetClassID() const override { return ID_CDefineShape4Tag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    void SetEdgeBounds(const CRectItem* bounds);

    std::unique_ptr<CRectItem> m_EdgeBounds;
    // The six bits before the stroke flags, kept and written as read; later players
    // read the lowest as the fill winding rule.
    std::uint8_t m_Reserved = 0;
    std::uint8_t m_UsesNonScalingStrokes = 0;
    std::uint8_t m_UsesScalingStrokes = 0;
};
