#pragma once

#include "LowCore/core/ObjectList.h"
#include "LowCore/shapes/FillStyles.h"
#include "LowCore/shapes/LineStyles.h"

#include <cstdint>
#include <memory>

// A style change: pen move, style selection and new style arrays. The shape hands
// it the index widths in force before it reads or writes itself and takes them
// back afterwards (new styles change them). Without new styles and state flags it is
// the end record.
class CStyleChangeRecordItem : public CSWFItem {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CStyleChangeRecordItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    bool IsEmpty() const override;
    void SetEmpty() override;

    // New styles are present exactly when both arrays are.
    bool GetStateNewStyles() const { return m_FillStyles && m_LineStyles; }
    void SetStateNewStyles(bool newStyles);
    void SetFillStyles(const CFillStyleArrayItem* fills);
    void SetLineStyles(const CLineStyleArrayItem* lines);

    std::uint8_t m_StateLineStyle = 0;
    std::uint8_t m_StateFillStyle1 = 0;
    std::uint8_t m_StateFillStyle0 = 0;
    std::uint8_t m_StateMoveTo = 0;
    std::int32_t m_MoveDeltaX = 0;
    std::int32_t m_MoveDeltaY = 0;
    std::uint32_t m_FillStyle0 = 0;
    std::uint32_t m_FillStyle1 = 0;
    std::uint32_t m_LineStyle = 0;
    std::unique_ptr<CFillStyleArrayItem> m_FillStyles;
    std::unique_ptr<CLineStyleArrayItem> m_LineStyles;
    std::uint8_t m_NumFillBits = 0;
    std::uint8_t m_NumLineBits = 0;
};

class CStraightedEdgeRecordItem : public CSWFItem {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CStraightedEdgeRecordItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    std::int32_t m_DeltaX = 0;
    std::int32_t m_DeltaY = 0;
};

// The control point is relative to the pen, the anchor to the control point.
class CCurvedEdgeRecordItem : public CSWFItem {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CCurvedEdgeRecordItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    std::int32_t m_ControlDeltaX = 0;
    std::int32_t m_ControlDeltaY = 0;
    std::int32_t m_AnchorDeltaX = 0;
    std::int32_t m_AnchorDeltaY = 0;
};

// The SWF SHAPE: the starting index widths, then records up to the end record.
// Writing recomputes every width from the data.
class CShapeItem : public CSWFItemsUnCountable {
public:
    CShapeItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CShapeItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    bool GetSWFItem(CSWFStream* s, SWFItemPtr& out, int id) override;
    bool ItemReadSWF(CSWFStream* s, CSWFItem* item) override;
    bool ItemWriteSWF(CSWFStream* s, CSWFItem* item) override;
    bool PostSWFItem(CSWFStream* s, CSWFItem* item) override;
    bool IsLastItem(const CSWFItem* item) const override;
    // Kind 0 appends a style change, 1 a straight edge, 2 a curved edge.
    CSWFItem* Add(int kind) override;
    // The bitmaps of the fills and lines that style changes bring in, record by record.
    void ForEachBitmapId(const CharacterIdVisitor& visit);

    std::uint8_t m_NumFillBits = 0;
    std::uint8_t m_NumLineBits = 0;
};

// The SWF SHAPEWITHSTYLE: fill styles, line styles and the shape records.
class CShapeWithStyleItem : public CSWFItem {
public:
    CShapeWithStyleItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CShapeWithStyleItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    void SetFillStyles(const CFillStyleArrayItem* fills);
    void SetLineStyles(const CLineStyleArrayItem* lines);
    void SetShapeRecords(const CShapeItem* records);

    std::unique_ptr<CFillStyleArrayItem> m_FillStyles;
    std::unique_ptr<CLineStyleArrayItem> m_LineStyles;
    std::unique_ptr<CShapeItem> m_ShapeRecords;
};
