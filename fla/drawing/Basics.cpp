/*
 * Writes the basic drawing values as fixed-size records. Colours are four bytes in RGBA order,
 * rectangles four longs, a matrix four WriteDouble16_16 values and two translation longs, a colour
 * transform eight words, and a gradient stop a ratio byte before its colour.
 */
#include "fla/drawing/Basics.h"

namespace Fla {

void CColor::Write(CStream& out) const
{
    const std::uint8_t bytes[4] = {m_Red, m_Green, m_Blue, m_Alpha};
    out.WriteBytes(bytes, sizeof bytes);
}

// Signed twips are cast bit for bit, so an x-min of -20 goes out as 0xFFFFFFEC.
void CRectangle::Write(CStream& out) const
{
    out.WriteLong(static_cast<std::uint32_t>(m_XMin));
    out.WriteLong(static_cast<std::uint32_t>(m_XMax));
    out.WriteLong(static_cast<std::uint32_t>(m_YMin));
    out.WriteLong(static_cast<std::uint32_t>(m_YMax));
}

// Same four fields as Write, but the larger of each pair comes first: the default stage {0, 11000,
// 0, 8000} goes out as 11000, 0, 8000, 0.
void CRectangle::WriteBoundBox(CStream& out) const
{
    out.WriteLong(static_cast<std::uint32_t>(m_XMax));
    out.WriteLong(static_cast<std::uint32_t>(m_XMin));
    out.WriteLong(static_cast<std::uint32_t>(m_YMax));
    out.WriteLong(static_cast<std::uint32_t>(m_YMin));
}

// Field declaration order plays no part here; the order of these calls is the record layout.
void CMatrix::Write(CStream& out) const
{
    out.WriteDouble16_16(m_ScaleX);
    out.WriteDouble16_16(m_RotateSkew0);
    out.WriteDouble16_16(m_RotateSkew1);
    out.WriteDouble16_16(m_ScaleY);
    out.WriteLong(static_cast<std::uint32_t>(m_TranslateX));
    out.WriteLong(static_cast<std::uint32_t>(m_TranslateY));
}

// Alpha comes first, and each multiplier is followed by its addition; negative values go out as
// two's-complement words.
void CColorTransform::Write(CStream& out) const
{
    for (std::int16_t value : {m_AlphaMultiplier, m_AlphaAddition, m_RedMultiplier, m_RedAddition,
                               m_GreenMultiplier, m_GreenAddition, m_BlueMultiplier, m_BlueAddition})
        out.WriteWord(static_cast<std::uint16_t>(value));
}

void CGradientItem::Write(CStream& out) const
{
    out.WriteByte(m_Ratio);
    m_Color.Write(out);
}

} // namespace Fla
