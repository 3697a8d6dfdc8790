/*
 * Declares the bitmap filter classes, one per FilterID, each owning its numbers and, through
 * unique_ptr, its colour and list members, plus the filter item and the byte-counted list that
 * hold them. Every filter reads and writes only its own body; CFilterItem picks the class to build
 * from the id byte. The two gradient filters share one body in CGradientFilter and differ only in
 * class id. The bit widths noted on members are the widths each field takes on the stream.
 */
#pragma once

#include "core/ObjectList.h"
#include "movie/ValueItems.h"

#include <cstdint>

// Base of the bitmap filters. Every filter has item style 4, so its colours are RGBA.
class CFilter : public CSWFItem {
public:
    // The style argument is ignored: every filter is built with style 4, whatever NewInstance or a
    // copy passes in.
    CFilter(CSWFObject* parent, unsigned char) : CSWFItem(parent, 4) {}
    // ID_CFilter is among the ids the factory never creates, so only the concrete filter classes
    // are built.
    int GetClassID() const override { return ID_CFilter; }
};

class CDropShadowFilter : public CFilter {
public:
    using CFilter::CFilter;
    int GetClassID() const override { return ID_CDropShadowFilter; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetDropShadowColor(const CColorItem* color);

    std::unique_ptr<CColorItem> m_DropShadowColor;
    Fixed16 m_BlurX;
    Fixed16 m_BlurY;
    Fixed16 m_Angle;
    Fixed16 m_Distance;
    Fixed8 m_Strength;
    std::uint8_t m_InnerShadow = 0;
    std::uint8_t m_Knockout = 0;
    std::uint8_t m_CompositeSource = 0;
    // 5 bits, because drop shadow has only three flags before it in the byte.
    std::uint8_t m_Passes = 0;          // 5 bits
};

class CBlurFilter : public CFilter {
public:
    using CFilter::CFilter;
    int GetClassID() const override { return ID_CBlurFilter; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    Fixed16 m_BlurX;
    Fixed16 m_BlurY;
    std::uint8_t m_Passes = 0;          // 5 bits
    std::uint32_t m_Reserved = 0;       // 3 bits, kept as read
};

class CGlowFilter : public CFilter {
public:
    using CFilter::CFilter;
    int GetClassID() const override { return ID_CGlowFilter; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetGlowColor(const CColorItem* color);

    std::unique_ptr<CColorItem> m_GlowColor;
    Fixed16 m_BlurX;
    Fixed16 m_BlurY;
    Fixed8 m_Strength;
    std::uint8_t m_InnerGlow = 0;
    std::uint8_t m_Knockout = 0;
    std::uint8_t m_CompositeSource = 0;
    std::uint8_t m_Passes = 0;          // 5 bits
};

class CBevelFilter : public CFilter {
public:
    using CFilter::CFilter;
    int GetClassID() const override { return ID_CBevelFilter; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetShadowColor(const CColorItem* color);
    void SetHighlightColor(const CColorItem* color);

    // Declared first but read second, after the highlight colour.
    std::unique_ptr<CColorItem> m_ShadowColor;
    std::unique_ptr<CColorItem> m_HighlightColor;
    Fixed16 m_BlurX;
    Fixed16 m_BlurY;
    Fixed16 m_Angle;
    Fixed16 m_Distance;
    Fixed8 m_Strength;
    std::uint8_t m_InnerShadow = 0;
    std::uint8_t m_Knockout = 0;
    std::uint8_t m_CompositeSource = 0;
    std::uint8_t m_OnTop = 0;
    // Four bits, sharing the byte with the fourth flag m_OnTop.
    std::uint8_t m_Passes = 0;          // 4 bits
};

// Gradient glow and gradient bevel: colour and ratio lists of m_NumColors entries,
// then the bevel's parameters. The caller keeps the count and the lists in agreement.
class CGradientFilter : public CFilter {
public:
    using CFilter::CFilter;
    int GetClassID() const override { return ID_CGradientFilter; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetColors(const CSWFItemsDefineCountable* colors);
    void SetRatios(const CSWFItemsDefineCountable* ratios);

    // The one count for both lists; changing it needs both lists resized to match before writing.
    std::uint8_t m_NumColors = 0;
    std::unique_ptr<CSWFItemsDefineCountable> m_GradientColors;   // CColorItem, RGBA
    std::unique_ptr<CSWFItemsDefineCountable> m_GradientRatio;    // CUInt8
    Fixed16 m_BlurX;
    Fixed16 m_BlurY;
    Fixed16 m_Angle;
    Fixed16 m_Distance;
    Fixed8 m_Strength;
    std::uint8_t m_InnerShadow = 0;
    std::uint8_t m_Knockout = 0;
    std::uint8_t m_CompositeSource = 0;
    std::uint8_t m_OnTop = 0;
    std::uint8_t m_Passes = 0;          // 4 bits
};

// Reads and writes exactly like the gradient bevel; the class id is all SetFilterObject has to
// tell the two apart and choose FilterID 4 or 7.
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

class CConvolutionFilter : public CFilter {
public:
    using CFilter::CFilter;
    int GetClassID() const override { return ID_CConvolutionFilter; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    // The caller keeps m_MatrixX and m_MatrixY in agreement with the list.
    void SetMatrix(const CSWFItemsDefineCountable* matrix);
    void SetDefaultColor(const CColorItem* color);

    std::uint8_t m_MatrixX = 0;
    std::uint8_t m_MatrixY = 0;
    // Written and read as a float just after the two dimension bytes.
    float m_Divisor = 0;
    float m_Bias = 0;
    std::unique_ptr<CSWFItemsDefineCountable> m_Matrix;   // CFloat, m_MatrixX x m_MatrixY
    std::unique_ptr<CColorItem> m_DefaultColor;
    std::uint32_t m_Reserved = 0;       // 6 bits, kept as read
    std::uint8_t m_Clamp = 0;
    std::uint8_t m_PreserveAlpha = 0;
};

class CColorMatrixFilter : public CFilter {
public:
    using CFilter::CFilter;
    int GetClassID() const override { return ID_CColorMatrixFilter; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetMatrix(const CSWFItemsDefineCountable* matrix);

    std::unique_ptr<CSWFItemsDefineCountable> m_Matrix;   // CFloat, 4 x 5 in row order
};

// One entry of a filter list: the FilterID and the filter of the matching class.
class CFilterItem : public CSWFItem {
public:
    // The values are the FilterID bytes on the stream; None marks an item that has no filter yet.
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
    // Stores a copy of the given filter and takes the type from its class.
    void SetFilterObject(const CFilter* filter);

    // Stays None until a type is set, and WriteSWF fails while it does.
    int m_FilterType = None;
    std::unique_ptr<CFilter> m_Filter;
};

// The filters of a PlaceObject3 or a DefineButton2 record, counted in 8 bits.
class CFilterListItem : public CSWFItemsByteCount {
public:
    // Sets the list's item class to CFilterItem.
    CFilterListItem(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CFilterListItem; }
};
