#pragma once

#include "LowCore/core/ObjectList.h"
#include "LowCore/core/RecordFields.h"
#include "LowCore/movie/ValueItems.h"

#include <cstdint>

// Base of the bitmap filters. Every filter has item style 4, so its colours are RGBA.
class CFilter : public CSWFItem {
public:
    CFilter(CSWFObject* parent, unsigned char) : CSWFItem(parent, 4) {}
    int GetClassID() const override { return ID_CFilter; }
};

// What drop shadow, bevel and both gradient filters share: blur, offset, strength and
// how the shadow is laid on.
class CShadowParameters : public CFilter {
public:
    using CFilter::CFilter;

    template <class V>
    static void ShadowFields(V& v)
    {
        using R = CShadowParameters;
        v.Field("blur x", &R::m_BlurX);
        v.Field("blur y", &R::m_BlurY);
        v.Field("angle", &R::m_Angle);
        v.Field("distance", &R::m_Distance);
        v.Field("strength", &R::m_Strength);
        v.Flag("inner shadow", &R::m_InnerShadow);
        v.Flag("knockout", &R::m_Knockout);
        v.Flag("composite source", &R::m_CompositeSource);
    }

    Fixed16 m_BlurX;
    Fixed16 m_BlurY;
    Fixed16 m_Angle;
    Fixed16 m_Distance;
    Fixed8 m_Strength;
    std::uint8_t m_InnerShadow = 0;
    std::uint8_t m_Knockout = 0;
    std::uint8_t m_CompositeSource = 0;
};

// Bevel and both gradient filters end with the shadow's parameters, the on-top flag
// and 4 bits of passes.
class CBevelParameters : public CShadowParameters {
public:
    using CShadowParameters::CShadowParameters;

    template <class V>
    static void BevelFields(V& v)
    {
        ShadowFields(v);
        v.Flag("on top", &CBevelParameters::m_OnTop);
        v.Bits("passes", &CBevelParameters::m_Passes, 4);
    }

    std::uint8_t m_OnTop = 0;
    std::uint8_t m_Passes = 0;
};

class CDropShadowFilter : public TFieldRecord<CDropShadowFilter, CShadowParameters> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CDropShadowFilter; }
    void SetDropShadowColor(const CColorItem* color);

    template <class V>
    static void Fields(V& v)
    {
        v.Child("color", &CDropShadowFilter::m_DropShadowColor, 4);
        ShadowFields(v);
        v.Bits("passes", &CDropShadowFilter::m_Passes, 5);
    }

    std::unique_ptr<CColorItem> m_DropShadowColor;
    std::uint8_t m_Passes = 0;
};

class CBlurFilter : public TFieldRecord<CBlurFilter, CFilter> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CBlurFilter; }

    template <class V>
    static void Fields(V& v)
    {
        using R = CBlurFilter;
        v.Field("blur x", &R::m_BlurX);
        v.Field("blur y", &R::m_BlurY);
        v.Bits("passes", &R::m_Passes, 5);
        v.Reserved("reserved", &R::m_Reserved, 3);
    }

    Fixed16 m_BlurX;
    Fixed16 m_BlurY;
    std::uint8_t m_Passes = 0;
    std::uint32_t m_Reserved = 0;
};

class CGlowFilter : public TFieldRecord<CGlowFilter, CFilter> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CGlowFilter; }
    void SetGlowColor(const CColorItem* color);

    template <class V>
    static void Fields(V& v)
    {
        using R = CGlowFilter;
        v.Child("color", &R::m_GlowColor, 4);
        v.Field("blur x", &R::m_BlurX);
        v.Field("blur y", &R::m_BlurY);
        v.Field("strength", &R::m_Strength);
        v.Flag("inner glow", &R::m_InnerGlow);
        v.Flag("knockout", &R::m_Knockout);
        v.Flag("composite source", &R::m_CompositeSource);
        v.Bits("passes", &R::m_Passes, 5);
    }

    std::unique_ptr<CColorItem> m_GlowColor;
    Fixed16 m_BlurX;
    Fixed16 m_BlurY;
    Fixed8 m_Strength;
    std::uint8_t m_InnerGlow = 0;
    std::uint8_t m_Knockout = 0;
    std::uint8_t m_CompositeSource = 0;
    std::uint8_t m_Passes = 0;
};

// The body holds the highlight colour first and the shadow colour second: the
// published format description names them the other way round, but players light the
// bevel with the first colour and shade it with the second.
class CBevelFilter : public TFieldRecord<CBevelFilter, CBevelParameters> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CBevelFilter; }
    void SetShadowColor(const CColorItem* color);
    void SetHighlightColor(const CColorItem* color);

    template <class V>
    static void Fields(V& v)
    {
        using R = CBevelFilter;
        v.Child("highlight color", &R::m_HighlightColor, 4);
        v.Child("shadow color", &R::m_ShadowColor, 4);
        BevelFields(v);
    }

    std::unique_ptr<CColorItem> m_ShadowColor;
    std::unique_ptr<CColorItem> m_HighlightColor;
};

// Gradient glow and gradient bevel: colour and ratio lists of m_NumColors entries,
// then the bevel's parameters. The caller keeps the count and the lists in agreement.
class CGradientFilter : public TFieldRecord<CGradientFilter, CBevelParameters> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CGradientFilter; }
    void SetColors(const CSWFItemsDefineCountable* colors);
    void SetRatios(const CSWFItemsDefineCountable* ratios);

    template <class V>
    static void Fields(V& v)
    {
        using R = CGradientFilter;
        v.Field("colors", &R::m_NumColors);
        v.List("gradient colors", &R::m_GradientColors, ID_CColorItem, 4, v.Get(&R::m_NumColors));
        v.List("gradient ratios", &R::m_GradientRatio, ID_CUInt8, 4, v.Get(&R::m_NumColors));
        BevelFields(v);
    }

    std::uint8_t m_NumColors = 0;
    std::unique_ptr<CSWFItemsDefineCountable> m_GradientColors;   // CColorItem, RGBA
    std::unique_ptr<CSWFItemsDefineCountable> m_GradientRatio;    // CUInt8
};

class CGradientGlowFilter : public CGradientFilter {
public:
    using CGradientFilter::CGradientFilter;
    int GetClassID() const override { return ID_CGradientGlowFilter; }
};

class CGradientBevelFilter : public CGradientFilter {
public:
    using CGradientFilter::CGradientFilter;
    int GetClassID() const override { return ID_CGradientBevelFilter; }
};

class CConvolutionFilter : public TFieldRecord<CConvolutionFilter, CFilter> {
public:
    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CConvolutionFilter; }
    // The caller keeps m_MatrixX and m_MatrixY in agreement with the list.
    void SetMatrix(const CSWFItemsDefineCountable* matrix);
    void SetDefaultColor(const CColorItem* color);

    template <class V>
    static void Fields(V& v)
    {
        using R = CConvolutionFilter;
        v.Field("matrix x", &R::m_MatrixX);
        v.Field("matrix y", &R::m_MatrixY);
        v.Field("divisor", &R::m_Divisor);
        v.Field("bias", &R::m_Bias);
        v.List("matrix", &R::m_Matrix, ID_CFloat, 4, unsigned{v.Get(&R::m_MatrixX)} * v.Get(&R::m_MatrixY));
        v.Child("default color", &R::m_DefaultColor, 4);
        v.Reserved("reserved", &R::m_Reserved, 6);
        v.Flag("clamp", &R::m_Clamp);
        v.Flag("preserve alpha", &R::m_PreserveAlpha);
    }

    std::uint8_t m_MatrixX = 0;
    std::uint8_t m_MatrixY = 0;
    float m_Divisor = 0;
    float m_Bias = 0;
    std::unique_ptr<CSWFItemsDefineCountable> m_Matrix;   // CFloat, m_MatrixX x m_MatrixY
    std::unique_ptr<CColorItem> m_DefaultColor;
    std::uint32_t m_Reserved = 0;
    std::uint8_t m_Clamp = 0;
    std::uint8_t m_PreserveAlpha = 0;
};

class CColorMatrixFilter : public TFieldRecord<CColorMatrixFilter, CFilter> {
public:
    static constexpr unsigned long kEntries = 20;

    using TFieldRecord::TFieldRecord;
    int GetClassID() const override { return ID_CColorMatrixFilter; }
    void SetMatrix(const CSWFItemsDefineCountable* matrix);

    template <class V>
    static void Fields(V& v)
    {
        v.List("matrix", &CColorMatrixFilter::m_Matrix, ID_CFloat, 4, kEntries);
    }

    std::unique_ptr<CSWFItemsDefineCountable> m_Matrix;   // CFloat, 4 x 5 in row order
};

// One entry of a filter list: the FilterID and the filter of the matching class.
class CFilterItem : public CSWFItem {
public:
    enum TFilterType : int {
        None = -1,
        DropShadow = 0,
        Blur = 1,
        Glow = 2,
        Bevel = 3,
        GradientGlow = 4,
        Convolution = 5,
        ColorMatrix = 6,
        GradientBevel = 7,
    };

    using CSWFItem::CSWFItem;
    int GetClassID() const override { return ID_CFilterItem; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    // A type above 7 is reported and changes nothing; otherwise a new empty filter of
    // the type's class replaces the current one.
    void SetFilterType(int type);
    void SetFilterObject(const CFilter* filter);

    int m_FilterType = None;
    std::unique_ptr<CFilter> m_Filter;
};

// The filters of a PlaceObject3 or a DefineButton2 record, counted in 8 bits.
class CFilterListItem : public CSWFItemsByteCount {
public:
    CFilterListItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CFilterListItem; }
};
