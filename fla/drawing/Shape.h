#pragma once

#include "fla/drawing/Styles.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fla {

// One run of a path, in twips.
class CEdge : public CObject {
public:
    enum Flags : std::uint8_t { StylesApply = 0x01 };

    void Write(CStream& out) const override;

    bool IsCurve() const { return m_ControlDx != 0 || m_ControlDy != 0; }

    // How far the pen moves before this edge, from the end of the previous one.
    std::int32_t m_MoveX = 0;
    std::int32_t m_MoveY = 0;
    // A straight edge itself; for a curve, the step from the control point to the end.
    std::int32_t m_AnchorDx = 0;
    std::int32_t m_AnchorDy = 0;
    // A curve's control point from the edge's start; 0, 0 for a straight edge.
    std::int32_t m_ControlDx = 0;
    std::int32_t m_ControlDy = 0;
    // 1-based into the shape's styles, 0 for none.
    std::uint16_t m_LineStyle = 0;
    std::uint16_t m_FillStyle0 = 0;
    std::uint16_t m_FillStyle1 = 0;
    std::uint8_t m_Flags = 0;
};

class CPatch : public CObject {
public:
    void Write(CStream& out) const override;

    std::array<std::int32_t, 8> m_Values{};
};

class CShape : public CObject {
public:
    void Write(CStream& out) const override;

    std::vector<CEdge> m_Edges;
    std::vector<CPatch> m_Patches;
    std::vector<CFillStyle> m_FillStyles;
    std::vector<CLineStyle> m_LineStyles;
};

} // namespace Fla
