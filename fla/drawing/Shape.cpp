/*
 * Writes a shape: a header byte, the edge count, the fill and line styles, the edges, a zero byte,
 * and then the patches. Each edge begins with a flag byte that says what follows: optional style
 * indices, an optional pen move, and then its coordinates as scaled twips.
 */
#include "fla/drawing/Shape.h"

#include "fla/Containers.h"

namespace Fla {

void CEdge::Write(CStream& out) const
{
    const bool styles = (m_Flags & StylesApply) != 0;
    // The indices are written as bytes only if all three fit; a fill index of 300 forces all three
    // into words.
    const bool narrowStyles = m_LineStyle <= 0xFF && m_FillStyle0 <= 0xFF && m_FillStyle1 <= 0xFF;
    const bool move = m_MoveX != 0 || m_MoveY != 0;
    // Every edge sets 0x20; 0x02 marks a move and 0x08 a curve. Styles add 0xC0 for byte indices
    // or 0x40 for word indices.
    std::uint8_t flag = 0x20;
    if (move)
        flag |= 0x02;
    if (IsCurve())
        flag |= 0x08;
    if (styles)
        flag |= narrowStyles ? 0xC0 : 0x40;
    out.WriteByte(flag);
    if (styles) {
        for (std::uint16_t index : {m_LineStyle, m_FillStyle0, m_FillStyle1}) {
            if (narrowStyles)
                out.WriteByte(static_cast<std::uint8_t>(index));
            else
                out.WriteWord(index);
        }
    }
    if (move) {
        out.WriteScaledTwips(m_MoveX);
        out.WriteScaledTwips(m_MoveY);
    }
    if (IsCurve()) {
        // The end point is stored from the edge's start.
        out.WriteScaledTwips(m_ControlDx);
        out.WriteScaledTwips(m_ControlDy);
        // Adding in 64 bits keeps two int32 values from overflowing. A control of 100 with an
        // anchor of 50 stores the end as 150 from the start.
        out.WriteScaledTwips(std::int64_t{m_AnchorDx} + m_ControlDx);
        out.WriteScaledTwips(std::int64_t{m_AnchorDy} + m_ControlDy);
    } else {
        out.WriteScaledTwips(m_AnchorDx);
        out.WriteScaledTwips(m_AnchorDy);
        // At Version4, one zero byte follows a straight edge only.
        if (out.GetVersion() == CStream::Version4)
            out.WriteByte(0);
    }
}

void CPatch::Write(CStream& out) const
{
    for (std::int32_t value : m_Values)
        out.WriteLong(static_cast<std::uint32_t>(value));
}

void CShape::Write(CStream& out) const
{
    out.WriteByte(5);
    // The count comes before the styles, while the edges themselves come after them.
    out.WriteCountLong(m_Edges.size());
    WriteWithWordLen(m_FillStyles, out);
    WriteWithWordLen(m_LineStyles, out);
    Fla::Write(m_Edges, out);
    out.WriteByte(0);
    WriteWithLongLen(m_Patches, out);
    // The trailing block is written only at Version4, and only when there are patches.
    if (out.GetVersion() == CStream::Version4 && !m_Patches.empty()) {
        out.WriteByte(2);
        static constexpr std::uint8_t kFiller[20] = {0x52, 0x52, 0x52, 0x52, 0x52, 0x52, 0x52, 0x52, 0x52, 0x52,
                                                     0x52, 0x52, 0x52, 0x52, 0x52, 0x52, 0x52, 0x52, 0x52, 0x52};
        out.WriteBytes(kFiller, sizeof kFiller);
        out.WriteByte(0);
    }
}

} // namespace Fla
