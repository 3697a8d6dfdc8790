#pragma once

#include "fla/drawing/Basics.h"

#include <cstdint>
#include <vector>

namespace Fla {

class CMediaBits;

// Fill kinds as the movie numbers them; bit 0 of a gradient kind marks that the focal
// point applies, bit 0 of a bitmap kind that the bitmap is clipped, not repeated.
using FillStyleKind = std::uint32_t;
constexpr FillStyleKind kSolidFill = 0x00;
constexpr FillStyleKind kLinearGradientFill = 0x10;
constexpr FillStyleKind kRadialGradientFill = 0x12;
constexpr FillStyleKind kFocalRadialGradientFill = 0x13;
constexpr FillStyleKind kRepeatingBitmapFill = 0x40;
constexpr FillStyleKind kClippedBitmapFill = 0x41;
constexpr FillStyleKind kRepeatingHardBitmapFill = 0x42;
constexpr FillStyleKind kClippedHardBitmapFill = 0x43;

class CFillStyle : public CObject {
public:
    CFillStyle() = default;
    explicit CFillStyle(FillStyleKind kind) : m_Kind(kind) {}

    void Write(CStream& out) const override;

    FillStyleKind m_Kind = kSolidFill;
    CColor m_Color{0, 0, 0, 255};
    CMatrix m_Matrix;
    std::vector<CGradientItem> m_Gradient;
    std::int32_t m_SpreadMode = 0;
    std::int32_t m_InterpolationMode = 0;
    const CMediaBits* m_Bitmap = nullptr;   // the library item, owned by the document
    double m_FocalPoint = 0.0;
};

class CLineStyle : public CObject {
public:
    enum Flags : std::uint8_t { PixelHinting = 0x01, NoVerticalScale = 0x02, NoHorizontalScale = 0x04 };

    void Write(CStream& out) const override;

    CColor m_Color{0, 0, 0, 255};
    std::uint16_t m_Width = 20;   // twips
    CFillStyle m_Fill;
    double m_MiterLimit = 0.0;
    std::uint32_t m_Cap = 1;      // 0 none, 1 round, 2 square
    std::uint32_t m_Join = 1;     // 0 miter, 1 round, 2 bevel
    std::uint8_t m_Flags = 0;
};

} // namespace Fla
