#pragma once

#include "LowCore/core/ObjectList.h"
#include "LowCore/core/RecordFields.h"
#include "LowCore/movie/ValueItems.h"
#include "LowCore/shapes/FillStyles.h"

#include <cstdint>
#include <memory>

// The SWF LINESTYLE: a width and a colour of the line style's item style.
class CLineStyleItem : public TFieldRecord<CLineStyleItem, CSWFItem> {
public:
    CLineStyleItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CLineStyleItem; }
    virtual void SetColor(const CColorItem* color);

    template <class V>
    static void Fields(V& v)
    {
        v.Field("width", &CLineStyleItem::m_Width);
        v.Child("color", &CLineStyleItem::m_Color, RecordFields::kRecordStyle);
    }

    std::uint16_t m_Width = 0;
    std::unique_ptr<CColorItem> m_Color;
};

// The SWF LINESTYLE2 of DefineShape4: caps, join, stroke flags, and either a colour
// (HasFillFlag 0) or a fill style (HasFillFlag 1).
class CLineStyle2Item : public CLineStyleItem {
public:
    using CLineStyleItem::CLineStyleItem;
    int GetClassID() const override { return ID_CLineStyle2Item; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // Installs a colour and drops the fill.
    void SetColor(const CColorItem* color) override;
    // Installs a fill and drops the colour.
    void SetFillType(const CFillStyleItem* fill);
    void SetHasFillFlag(bool hasFill);

    std::uint8_t m_StartCapStyle = 0;
    std::uint8_t m_JoinStyle = 0;
    std::uint8_t m_HasFillFlag = 0;
    std::uint8_t m_NoHScaleFlag = 0;
    std::uint8_t m_NoVScaleFlag = 0;
    std::uint8_t m_PixelHintingFlag = 0;
    std::uint8_t m_Reserved = 0;
    std::uint8_t m_NoClose = 0;
    std::uint8_t m_EndCapStyle = 0;
    Fixed8 m_MiterLimitFactor;
    std::unique_ptr<CFillStyleItem> m_FillType;
};

// Line styles preceded by their count. The record form is chosen once, by the item
// style the array is made with: LINESTYLE2 under 4, LINESTYLE otherwise. A copy made
// under another form converts its records where the target form can hold them; a
// record that stays in the wrong form fails the write instead of being written into
// a shape that cannot read it.
class CLineStyleArrayItem : public CSWFItemsByteWordCount {
public:
    CLineStyleArrayItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CLineStyleArrayItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    // The bitmap of each line painted with a bitmap fill.
    void ForEachBitmapId(const CharacterIdVisitor& visit);

    // Whether the array holds LINESTYLE2 records.
    bool HoldsSecondForm() const { return m_DefaultClassID == ID_CLineStyle2Item; }
};
