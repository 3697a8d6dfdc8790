#pragma once

#include "LowCore/movie/ValueItems.h"
#include "LowCore/shapes/MorphStyles.h"
#include "LowCore/shapes/ShapeRecords.h"

#include <cstdint>
#include <memory>

// DefineMorphShape: the start and end outlines of a shape tween with paired styles.
// The end outline is found through an offset counted from just after the offset
// field, and written back patched to where it really begins.
class CDefineMorphShapeTag : public CTag {
public:
    CDefineMorphShapeTag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineMorphShapeTag; }
    const std::uint16_t* GetCharacterIdField() const override { return &m_CharacterId; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    // The version the tag was made for stays.
    void SetItemStyle(unsigned char) override {}
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    // The bitmaps of its fills and bitmap-filled lines: the paired styles, then the
    // start outline's style changes (the end outline's carry no styles).
    void ForEachUsedCharacterId(const CharacterIdVisitor& visit) override;

    void SetStartBounds(const CRectItem* bounds);
    void SetEndBounds(const CRectItem* bounds);
    void SetMorphFillStyles(const CMorphFillStylesItem* fills);
    void SetMorphLineStyles(const CMorphLineStylesItem* lines);
    void SetStartEdges(const CShapeItem* edges);
    void SetEndEdges(const CShapeItem* edges);

    std::uint16_t m_CharacterId = 0;
    std::unique_ptr<CRectItem> m_StartBounds;
    std::unique_ptr<CRectItem> m_EndBounds;
    std::unique_ptr<CMorphFillStylesItem> m_MorphFillStyles;
    std::unique_ptr<CMorphLineStylesItem> m_MorphLineStyles;
    std::unique_ptr<CShapeItem> m_StartEdges;
    std::unique_ptr<CShapeItem> m_EndEdges;

protected:
    // Gives the styles and outlines the tag's version.
    void StyleMembers();
    // From the offset field on: styles, start outline, then the end outline where the
    // offset says.
    bool ReadFromOffset(CSWFStream* s, bool readStyles);
    bool WriteFromOffset(CSWFStream* s);
    void DescribeStylesAndEdges(CObjectDescriber& d) const;
};

// DefineMorphShape2 adds the edge bounds and the stroke flags.
class CDefineMorphShape2Tag : public CDefineMorphShapeTag {
public:
    CDefineMorphShape2Tag(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineMorphShape2Tag; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    void SetStartEdgeBounds(const CRectItem* bounds);
    void SetEndEdgeBounds(const CRectItem* bounds);

    std::unique_ptr<CRectItem> m_StartEdgeBounds;
    std::unique_ptr<CRectItem> m_EndEdgeBounds;
    std::uint8_t m_Reserved = 0;
    std::uint8_t m_UsesNonScalingStrokes = 0;
    std::uint8_t m_UsesScalingStrokes = 0;
};
