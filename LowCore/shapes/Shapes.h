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
// A job done with a shape for now may let what was read go again (LetReadBodyGo).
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
    // None while the body is kept unread: a movie of many shapes would hold as many
    // empty items. Made when the body is read.
    mutable std::unique_ptr<CShapeWithStyleItem> m_Item;
    // The whole tag body as it came, while its styles and records are unread; they
    // start at m_KeptFrom.
    mutable std::unique_ptr<std::string> m_Kept;
    // The body once read cleanly, while the item holds what was read from it and
    // nothing was set in its place: what the records can be read from again.
    mutable std::unique_ptr<std::string> m_ReadFrom;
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
    // Lets go of the styles and records read from a body kept for later, keeping the
    // body to read them again when they are next asked for: a job that looks at a
    // movie's many shapes one after another then holds the records of those it is
    // looking at, not of all of them. Nothing is let go of a shape read with its
    // movie, of one whose body did not read cleanly, nor of one given other records
    // (SetShapeWithStyle) or other ids (ForEachUsedCharacterId) since it was read; a
    // caller that changed the records in place must not let them go.
    void LetReadBodyGo() const;
    // Whether it holds styles and records that LetReadBodyGo would let go.
    bool HoldsReadBody() const { return m_ShapeWithStyle.m_ReadFrom != nullptr; }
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
    // The SHAPEWITHSTYLE itself, made empty where the tag holds none, to read into.
    CShapeWithStyleItem& Styles() const;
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
