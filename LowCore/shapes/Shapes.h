#pragma once

#include "LowCore/movie/ValueItems.h"
#include "LowCore/shapes/ShapeRecords.h"

#include <cstdint>
#include <memory>
#include <string>

class CShapeTag;

// A shape tag's SHAPEWITHSTYLE, used as the owning pointer it stands for. A tag of a
// movie keeps the bytes of its styles and records as they came and reads them when
// they are first asked for: a job that never looks at a shape costs only its bytes.
class CShapeWithStyleMember {
public:
    CShapeWithStyleMember(const CShapeTag& tag, std::unique_ptr<CShapeWithStyleItem> item)
        : m_Tag(&tag), m_Item(std::move(item))
    {
    }
    CShapeWithStyleItem* get() const;
    CShapeWithStyleItem* operator->() const { return get(); }
    CShapeWithStyleItem& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    friend class CShapeTag;
    friend class CDefineShape4Tag;
    const CShapeTag* m_Tag;
    std::unique_ptr<CShapeWithStyleItem> m_Item;
    // The whole tag body as it came, while its styles and records are unread; they
    // start at m_KeptFrom.
    mutable std::unique_ptr<std::string> m_Kept;
    std::uint32_t m_KeptFrom = 0;
};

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

    bool ReadLater(CSWFStream* s) override;
    void ReadKeptBody() const override;
    // The bitmaps of its fills and bitmap-filled lines, those of the style arrays first.
    void ForEachUsedCharacterId(const CharacterIdVisitor& visit) override;

    void SetShapeBounds(const CRectItem* bounds);
    void SetShapeWithStyle(const CShapeWithStyleItem* shape);

    std::uint16_t m_ShapeId = 0;
    std::unique_ptr<CRectItem> m_ShapeBounds;
    CShapeWithStyleMember m_ShapeWithStyle;

protected:
    // The fields before the SHAPEWITHSTYLE.
    virtual bool ReadHead(CSWFStream* s);
    // The SHAPEWITHSTYLE itself, whether read or kept.
    CShapeWithStyleItem& Styles() const { return *m_ShapeWithStyle.m_Item; }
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

protected:
    bool ReadHead(CSWFStream* s) override;
};
