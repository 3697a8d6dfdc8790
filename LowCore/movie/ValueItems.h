#pragma once

#include "LowCore/core/FixedPoint.h"
#include "LowCore/core/LowCoreObject.h"

#include <cstdint>

// The SWF RECT, in twips.
class CRectItem : public CSWFItem {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CRectItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    std::int32_t m_Xmin = 0;
    std::int32_t m_Xmax = 0;
    std::int32_t m_Ymin = 0;
    std::int32_t m_Ymax = 0;
};

// RGB, or RGBA under item styles 3 and 4.
class CColorItem : public CSWFItem {
public:
    CColorItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CColorItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void SetItemStyle(unsigned char style) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // Red in the lowest byte; alpha not included.
    int GetColor() const { return m_Red + m_Green * 256 + m_Blue * 65536; }
    void SetColor(int rgb);

    std::uint8_t m_Red = 255;
    std::uint8_t m_Green = 255;
    std::uint8_t m_Blue = 255;
    std::uint8_t m_Alpha = 255;
    bool m_HasAlpha = false;
};

// The terms of a SWF MATRIX as a plain value, for records that hold one in themselves:
// a long timeline has a place tag for every depth of every frame, and an item apiece
// would cost more than the terms.
struct MatrixFields {
    bool IsIdentity() const { return !GetHasScale() && !GetHasRotate() && m_TranslateX == 0 && m_TranslateY == 0; }
    bool GetHasScale() const { return m_ScaleX != Fixed16::Whole(1) || m_ScaleY != Fixed16::Whole(1); }
    bool GetHasRotate() const { return m_RotateSkew0 != Fixed16() || m_RotateSkew1 != Fixed16(); }
    bool operator==(const MatrixFields&) const = default;

    Fixed16 m_ScaleX = Fixed16::Whole(1);
    Fixed16 m_ScaleY = Fixed16::Whole(1);
    Fixed16 m_RotateSkew0;
    Fixed16 m_RotateSkew1;
    std::int32_t m_TranslateX = 0;
    std::int32_t m_TranslateY = 0;
};

// The SWF MATRIX.
class CMatrixItem : public CSWFItem, public MatrixFields {
public:
    using CSWFItem::CSWFItem;
    CMatrixItem(CSWFObject* parent, unsigned char style, const MatrixFields& fields)
        : CSWFItem(parent, style), MatrixFields(fields) {}
    int GetClassID() const override { return ID_CMatrixItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    bool IsEmpty() const override { return IsIdentity(); }
    void SetEmpty() override;
};

// The SWF CXFORM and CXFORMWITHALPHA. A multiplier of 1 marks that the record has no
// multiplication terms (consumers then use 256, 1.0 in 8.8).
class CCXFormItem : public CSWFItem {
public:
    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CCXFormItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    bool IsEmpty() const override { return !GetHasAddTerms() && !GetHasMultTerms(); }
    void SetEmpty() override;

    bool GetHasAddTerms() const;
    bool GetHasMultTerms() const;
    // Leaves every colour as it is: no additions, and multipliers absent or 1.0 (a
    // record may carry terms that change nothing, as button records often do).
    bool IsIdentity() const;

    bool m_HasAlpha = false;
    std::int32_t m_RedAddTerm = 0;
    std::int32_t m_GreenAddTerm = 0;
    std::int32_t m_BlueAddTerm = 0;
    std::int32_t m_AlphaAddTerm = 0;
    std::int32_t m_RedMultTerm = 1;
    std::int32_t m_GreenMultTerm = 1;
    std::int32_t m_BlueMultTerm = 1;
    std::int32_t m_AlphaMultTerm = 1;
};

// Writes `values` as signed fields of one width preceded by the width in
// `widthBits` bits. The width comes from the largest absolute value among them; false
// (with 0x8019 from `owner`) when that width does not fit the width field.
bool WriteSignedFields(const CSWFObject* owner, CSWFStream* s, unsigned char widthBits,
                       const std::int64_t* values, int count);
