#pragma once

#include "LowCore/core/ObjectList.h"
#include "LowCore/core/RecordFields.h"
#include "LowCore/movie/ValueItems.h"

#include <cstdint>
#include <memory>

// The styles of a morph shape: every value comes as a start and an end value, and
// every colour is RGBA.

// A start and an end colour.
class CMorphColorItem : public CSWFItem {
public:
    CMorphColorItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CMorphColorItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetStartColor(const CColorItem* color);
    void SetEndColor(const CColorItem* color);

    std::unique_ptr<CColorItem> m_StartColor;
    std::unique_ptr<CColorItem> m_EndColor;
};

class CMorphGradRecordItem : public CSWFItem {
public:
    CMorphGradRecordItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CMorphGradRecordItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetStartColor(const CColorItem* color);
    void SetEndColor(const CColorItem* color);

    std::uint8_t m_StartRatio = 0;
    std::unique_ptr<CColorItem> m_StartColor;
    std::uint8_t m_EndRatio = 0;
    std::unique_ptr<CColorItem> m_EndColor;
};

// The morph gradient's records behind one count byte. Players read that byte as the
// plain gradient's: spread mode in the top two bits, interpolation mode in the next
// two, the record count in the low four; all eight bits are kept.
class CMorphGradientItem : public CSWFItemsByteCount {
public:
    CMorphGradientItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CMorphGradientItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool ReadSWFItemsCount(CSWFStream* s, unsigned long& count) override;
    bool WriteSWFItemsCount(CSWFStream* s, unsigned long count) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    std::uint8_t m_SpreadMode = 0;
    std::uint8_t m_InterpolationMode = 0;
};

class CMorphFocalGradientItem : public CMorphGradientItem {
public:
    using CMorphGradientItem::CMorphGradientItem;
    int GetClassID() const override { return ID_CMorphFocalGradientItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    Fixed8 m_StartFocalPoint;
    Fixed8 m_EndFocalPoint;
};

class CMorphFillGradientItem : public CSWFItem {
public:
    CMorphFillGradientItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CMorphFillGradientItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    void SetStartMatrix(const CMatrixItem* matrix);
    void SetEndMatrix(const CMatrixItem* matrix);
    void SetGradient(const CMorphGradientItem* gradient);
    void SetGradientType(unsigned char type);

    std::unique_ptr<CMatrixItem> m_StartGradientMatrix;
    std::unique_ptr<CMatrixItem> m_EndGradientMatrix;
    std::unique_ptr<CMorphGradientItem> m_Gradient;
};

class CMorphLinearGradientItem : public CMorphFillGradientItem {
public:
    CMorphLinearGradientItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CMorphLinearGradientItem; }
};

class CMorphRadialGradientItem : public CMorphFillGradientItem {
public:
    CMorphRadialGradientItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CMorphRadialGradientItem; }
};

class CMorphFocalRadialGradientItem : public CMorphFillGradientItem {
public:
    CMorphFocalRadialGradientItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CMorphFocalRadialGradientItem; }
};

class CMorphFillBitMapItem : public TFieldRecord<CMorphFillBitMapItem, CSWFItem> {
public:
    CMorphFillBitMapItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CMorphFillBitMapItem; }
    void SetStartMatrix(const CMatrixItem* matrix);
    void SetEndMatrix(const CMatrixItem* matrix);

    template <class V>
    static void Fields(V& v)
    {
        using R = CMorphFillBitMapItem;
        v.Field("bitmap id", &R::m_BitmapId);
        v.Child("start matrix", &R::m_StartBitmapMatrix, RecordFields::kRecordStyle);
        v.Child("end matrix", &R::m_EndBitmapMatrix, RecordFields::kRecordStyle);
    }

    std::uint16_t m_BitmapId = 0;
    std::unique_ptr<CMatrixItem> m_StartBitmapMatrix;
    std::unique_ptr<CMatrixItem> m_EndBitmapMatrix;
};

class CMorphTiledBitMapItem : public CMorphFillBitMapItem {
public:
    using CMorphFillBitMapItem::CMorphFillBitMapItem;
    int GetClassID() const override { return ID_CMorphTiledBitMapItem; }
};

class CMorphClippedBitMapItem : public CMorphFillBitMapItem {
public:
    using CMorphFillBitMapItem::CMorphFillBitMapItem;
    int GetClassID() const override { return ID_CMorphClippedBitMapItem; }
};

class CMorphNoSmoothTiledBitMapItem : public CMorphFillBitMapItem {
public:
    using CMorphFillBitMapItem::CMorphFillBitMapItem;
    int GetClassID() const override { return ID_CMorphNoSmoothTiledBitMapItem; }
};

class CMorphNoSmoothClippedBitMapItem : public CMorphFillBitMapItem {
public:
    using CMorphFillBitMapItem::CMorphFillBitMapItem;
    int GetClassID() const override { return ID_CMorphNoSmoothClippedBitMapItem; }
};

// A morph fill style: the type byte and its payload. Unlike the plain fill style, a
// value that names no morph fill is not brought to a listed one.
class CMorphFillStyleItem : public CSWFItem {
public:
    CMorphFillStyleItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CMorphFillStyleItem; }
    // The bitmap a bitmap fill shows; other fills show none.
    void ForEachBitmapId(const CharacterIdVisitor& visit);
    // An unlisted type fails the read (0x800F): the bytes after it cannot be read.
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // A listed value installs a fresh payload of its class; any other value changes
    // nothing and is reported (0x800F).
    void SetFillStyle(unsigned char type);
    void SetFillStyleObject(const CSWFItem* payload);

    std::uint8_t m_FillStyleType = 0;
    std::unique_ptr<CSWFItem> m_FillStyleObject;
};

class CMorphFillStylesItem : public CSWFItemsByteWordCount {
public:
    CMorphFillStylesItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CMorphFillStylesItem; }
    bool ReadSWF(CSWFStream* s) override;
    // The bitmap each bitmap fill shows.
    void ForEachBitmapId(const CharacterIdVisitor& visit);
};

class CMorphLineStyleItem : public CSWFItem {
public:
    CMorphLineStyleItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CMorphLineStyleItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // The colour pair counts as present only when both colours exist.
    bool GetHasColors() const { return m_StartColor && m_EndColor; }
    void SetHasColors(bool hasColors);
    void SetStartColor(const CColorItem* color);
    void SetEndColor(const CColorItem* color);

    std::uint16_t m_StartWidth = 0;
    std::uint16_t m_EndWidth = 0;
    std::unique_ptr<CColorItem> m_StartColor;
    std::unique_ptr<CColorItem> m_EndColor;

protected:
    bool ReadColors(CSWFStream* s);
    bool WriteColors(CSWFStream* s);
};

class CMorphLineStyle2Item : public CMorphLineStyleItem {
public:
    using CMorphLineStyleItem::CMorphLineStyleItem;
    int GetClassID() const override { return ID_CMorphLineStyle2Item; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    void SetHasFillFlag(bool hasFill);
    // Installs the fill without touching the flag or the colours.
    void SetFillType(const CMorphFillStyleItem* fill);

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
    std::unique_ptr<CMorphFillStyleItem> m_FillType;
};

// Morph line styles behind a byte-or-word count. The record form follows the item
// style each time it is set (the second form under 4). A copy converts its records
// to its own form where that form can hold them; a record left in the other form
// fails the write.
class CMorphLineStylesItem : public CSWFItemsByteWordCount {
public:
    CMorphLineStylesItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CMorphLineStylesItem; }
    // The bitmap of each line painted with a bitmap fill.
    void ForEachBitmapId(const CharacterIdVisitor& visit);
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void SetItemStyle(unsigned char style) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
};

// The class of the payload of a listed morph fill type, or 0.
int MorphFillPayloadClass(unsigned char type);
