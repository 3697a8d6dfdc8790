#pragma once

#include "LowCore/core/ObjectList.h"
#include "LowCore/core/RecordFields.h"
#include "LowCore/movie/ValueItems.h"

#include <cstdint>
#include <memory>

// One colour stop of a gradient. The colour follows the record's item style (RGB
// under 1 and 2, RGBA under 3 and 4).
class CGradRecordItem : public TFieldRecord<CGradRecordItem, CSWFItem> {
public:
    CGradRecordItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CGradRecordItem; }
    void SetColor(const CColorItem* color);

    template <class V>
    static void Fields(V& v)
    {
        using R = CGradRecordItem;
        v.Field("ratio", &R::m_Ratio);
        v.Child("color", &R::m_Color, RecordFields::kRecordStyle);
    }

    std::uint8_t m_Ratio = 0;
    std::unique_ptr<CColorItem> m_Color;
};

// Gradient records preceded by a one-byte count.
class CGradRecordsItem : public CSWFItemsByteCount {
public:
    CGradRecordsItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CGradRecordsItem; }
};

// The SWF GRADIENT: spread and interpolation modes, then up to 15 records.
class CGradientItem : public CSWFItemsDefineCountable {
public:
    CGradientItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CGradientItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // Under item styles other than 4 these bits are reserved; they are kept as read.
    std::uint8_t m_SpreadMode = 0;
    std::uint8_t m_InterpolationMode = 0;
};

// A gradient with a focal point (FIXED8 after the records).
class CFocalGradientItem : public CGradientItem {
public:
    using CGradientItem::CGradientItem;
    int GetClassID() const override { return ID_CFocalGradientItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    Fixed8 m_FocalPoint;
};

// Base of the gradient fills: a matrix and a gradient.
class CFillGradientItem : public CSWFItem {
public:
    CFillGradientItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CFillGradientItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    void SetMatrix(const CMatrixItem* matrix);
    void SetGradient(const CGradientItem* gradient);
    // 0x10 and 0x12 give a new empty gradient, 0x13 a new empty focal gradient.
    void SetGradientType(unsigned char type);

    std::unique_ptr<CMatrixItem> m_GradientMatrix;
    std::unique_ptr<CGradientItem> m_Gradient;
};

class CLinearGradientItem : public CFillGradientItem {
public:
    CLinearGradientItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CLinearGradientItem; }
};

class CRadialGradientItem : public CFillGradientItem {
public:
    CRadialGradientItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CRadialGradientItem; }
};

class CFocalRadialGradientItem : public CFillGradientItem {
public:
    CFocalRadialGradientItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CFocalRadialGradientItem; }
};

// Base of the bitmap fills: the bitmap's character id and its matrix.
class CFillBitMapItem : public TFieldRecord<CFillBitMapItem, CSWFItem> {
public:
    CFillBitMapItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CFillBitMapItem; }
    void SetMatrix(const CMatrixItem* matrix);

    template <class V>
    static void Fields(V& v)
    {
        using R = CFillBitMapItem;
        v.Field("bitmap id", &R::m_BitmapId);
        v.Child("matrix", &R::m_BitmapMatrix, RecordFields::kRecordStyle);
    }

    std::uint16_t m_BitmapId = 0;
    std::unique_ptr<CMatrixItem> m_BitmapMatrix;
};

class CTiledBitMapItem : public CFillBitMapItem {
public:
    using CFillBitMapItem::CFillBitMapItem;
    int GetClassID() const override { return ID_CTiledBitMapItem; }
};

class CClippedBitMapItem : public CFillBitMapItem {
public:
    using CFillBitMapItem::CFillBitMapItem;
    int GetClassID() const override { return ID_CClippedBitMapItem; }
};

class CNoSmoothTiledBitMapItem : public CFillBitMapItem {
public:
    using CFillBitMapItem::CFillBitMapItem;
    int GetClassID() const override { return ID_CNoSmoothTiledBitMapItem; }
};

class CNoSmoothClippedBitMapItem : public CFillBitMapItem {
public:
    using CFillBitMapItem::CFillBitMapItem;
    int GetClassID() const override { return ID_CNoSmoothClippedBitMapItem; }
};

// The SWF FILLSTYLE: a type byte and a payload whose class follows the type.
class CFillStyleItem : public CSWFItem {
public:
    CFillStyleItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CFillStyleItem; }
    // The bitmap a bitmap fill shows; other fills show none.
    void ForEachBitmapId(const CharacterIdVisitor& visit);
    // A type byte that names no fill fails the read (0x800F) instead of being brought
    // to a listed type: what follows it could not be read correctly.
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // Brings any value to a listed type, installs a fresh payload for it and answers
    // the type in force.
    unsigned char SetFillStyle(unsigned char type);
    // Installs a copy of the payload and takes the type from its class.
    void SetFillStyleObject(const CSWFItem* payload);

    std::uint8_t m_FillStyleType = 0;
    std::unique_ptr<CSWFItem> m_FillStyleObject;
};

// Fill styles preceded by their count (one byte, escaped to 16 bits except under
// item style 1).
class CFillStyleArrayItem : public CSWFItemsByteWordCount {
public:
    CFillStyleArrayItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CFillStyleArrayItem; }
    bool ReadSWF(CSWFStream* s) override;
    // The bitmap each bitmap fill shows.
    void ForEachBitmapId(const CharacterIdVisitor& visit);
};

// The class of the payload of a listed fill type, or 0 for a value that is not one.
int FillPayloadClass(unsigned char type);
// The fill type of a payload class, or -1 for a class that is no fill payload.
int FillTypeOfPayload(int classId);
