/*
 * Declares the filter kinds, numbered as they are written in the kind byte, and one CFilter class
 * that holds the fields of every kind. m_Kind decides which of those fields Write emits.
 */
#pragma once

#include "fla/drawing/Basics.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fla {

enum FilterKind : std::int32_t {
    DropShadowFilter = 0,
    BlurFilter = 1,
    GlowFilter = 2,
    BevelFilter = 3,
    GradientGlowFilter = 4,
    ConvolutionFilter = 5,
    ColorAdjustmentFilter = 6,
    GradientBevelFilter = 7,
};

class CFilter : public CObject {
public:
    // Bits of m_Flags; each one goes out as a separate 0 or 1 long.
    enum Flags : std::uint8_t { Enabled = 0x01, Knockout = 0x02, HideObject = 0x04, Inner = 0x08, OnTop = 0x10 };

    CFilter() = default;
    explicit CFilter(FilterKind kind) : m_Kind(kind) {}

    void Write(CStream& out) const override;

    std::vector<CGradientItem> m_Gradient;
    CColor m_Color;
    CColor m_SecondColor;
    std::array<double, 4> m_Adjustments{};
    double m_BlurX = 0.0;
    double m_BlurY = 0.0;
    double m_Distance = 0.0;
    double m_Angle = 0.0;
    std::int32_t m_Quality = 0;
    std::int32_t m_Strength = 0;   // the movie's strength x 100
    FilterKind m_Kind = DropShadowFilter;
    // A new filter is enabled and has no other flag set.
    std::uint8_t m_Flags = Enabled;

private:
    void WriteBase(CStream& out) const;
    void WriteGradients(CStream& out) const;
};

} // namespace Fla
