/*
 * Writes fill and line styles. A fill writes its colour and kind, then, unless it is solid, its
 * matrix and either its gradient stops or its bitmap's number. A line writes colour and width, and
 * from Version3 on also its hinting, scaling, cap, join, miter limit and its own fill.
 */
#include "fla/drawing/Styles.h"

#include "fla/media/Media.h"

namespace Fla {

void CFillStyle::Write(CStream& out) const
{
    // Kind 0x13 with focal 0.5 is written as 0x12 plus 0.5. Kind 0x12 writes focal 0, and 0x41
    // keeps its bit 0.
    FillStyleKind kind = m_Kind;
    double focal = 0.0;
    // Bit 0 only means "focal" for gradients: a clipped bitmap keeps it.
    if (kind & 0x10) {
        if (kind & 1)
            focal = m_FocalPoint;
        kind &= ~FillStyleKind{1};
    }
    m_Color.Write(out);
    out.WriteWord(static_cast<std::uint16_t>(kind));
    if (kind == kSolidFill)
        return;
    m_Matrix.Write(out);
    if (kind & 0x10) {
        out.WriteCountByte(m_Gradient.size());
        if (out.GetVersion() >= CStream::Version3) {
            // The 8.8 focal point fills 32 bits, sign-extended as the authoring tool stores it.
            out.WriteDouble8_8Long(focal);
            // Spread times four plus interpolation: spread 1 with interpolation 2 gives 6.
            out.WriteLong(static_cast<std::uint32_t>(m_SpreadMode) * 4u + static_cast<std::uint32_t>(m_InterpolationMode));
        }
        for (const CGradientItem& item : m_Gradient)
            item.Write(out);
    } else if (kind & 0x40) {
        // A bitmap fill with no bitmap set writes number 0.
        out.WriteWord(m_Bitmap ? m_Bitmap->GetNumber() : 0);
    }
}

void CLineStyle::Write(CStream& out) const
{
    m_Color.Write(out);
    out.WriteWord(m_Width);
    out.WriteLong(0);
    if (out.GetVersion() < CStream::Version3)
        return;
    out.WriteByte(m_Flags & PixelHinting ? 1 : 0);
    // Vertical gives 2 and horizontal gives 1, the reverse of their flag bits; with both set it
    // writes 3.
    out.WriteByte(static_cast<std::uint8_t>((m_Flags & NoVerticalScale ? 2 : 0) + (m_Flags & NoHorizontalScale ? 1 : 0)));
    out.WriteByte(static_cast<std::uint8_t>(m_Cap));
    out.WriteByte(static_cast<std::uint8_t>(m_Join));
    out.WriteDouble8_8(m_MiterLimit);
    m_Fill.Write(out);
}

} // namespace Fla
