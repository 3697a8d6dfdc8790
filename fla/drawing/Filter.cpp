/*
 * Writes a filter as a kind byte, a few fixed bytes that depend on the kind, and then that kind's
 * fields. Most kinds share the record from WriteBase. Bevel adds a second colour and the on-top
 * flag, and the two gradient kinds add their stop list. Colour adjustment writes only its enabled
 * flag and four values.
 */
#include "fla/drawing/Filter.h"

namespace Fla {

namespace {

// Turns a flag bit into 1 or 0, so that each boolean takes a whole long.
std::uint32_t Bit(std::uint8_t flags, std::uint8_t mask)
{
    return (flags & mask) ? 1 : 0;
}

void WriteBytes(CStream& out, std::initializer_list<std::uint8_t> bytes)
{
    for (std::uint8_t byte : bytes)
        out.WriteByte(byte);
}

} // namespace

void CFilter::WriteBase(CStream& out) const
{
    out.WriteLong(Bit(m_Flags, Enabled));
    m_Color.Write(out);
    out.WriteDoubleFloat(m_Distance);
    out.WriteDoubleFloat(m_BlurX);
    out.WriteDoubleFloat(m_BlurY);
    out.WriteDoubleFloat(m_Angle);
    out.WriteLong(Bit(m_Flags, Inner));
    out.WriteLong(Bit(m_Flags, Knockout));
    out.WriteLong(static_cast<std::uint32_t>(m_Quality));
    out.WriteLong(static_cast<std::uint32_t>(m_Strength));
    out.WriteLong(Bit(m_Flags, HideObject));
}

// The stop count, a zero long and the on-top flag come before the stops. Each ratio is widened to
// a long here, whereas CGradientItem::Write writes it as a single byte.
void CFilter::WriteGradients(CStream& out) const
{
    out.WriteCountLong(m_Gradient.size());
    out.WriteLong(0);
    out.WriteLong(Bit(m_Flags, OnTop));
    for (const CGradientItem& item : m_Gradient) {
        out.WriteLong(item.m_Ratio);
        item.m_Color.Write(out);
    }
}

void CFilter::Write(CStream& out) const
{
    out.WriteByte(static_cast<std::uint8_t>(m_Kind));
    switch (m_Kind) {
    case DropShadowFilter:
        WriteBytes(out, {4, 1});
        WriteBase(out);
        break;
    case BlurFilter:
    case GlowFilter:
        WriteBytes(out, {3, 4, 1});
        WriteBase(out);
        break;
    case BevelFilter:
        WriteBytes(out, {3, 4, 1});
        WriteBase(out);
        m_SecondColor.Write(out);
        out.WriteLong(Bit(m_Flags, OnTop));
        break;
    case GradientGlowFilter:
        WriteBytes(out, {1, 4, 1});
        WriteBase(out);
        WriteGradients(out);
        break;
    case ColorAdjustmentFilter:
        WriteBytes(out, {1, 1});
        out.WriteLong(Bit(m_Flags, Enabled));
        // Exactly four values are written, because m_Adjustments is a fixed array.
        for (double value : m_Adjustments)
            out.WriteDoubleFloat(value);
        break;
    case GradientBevelFilter:
        WriteBytes(out, {1, 1, 4, 1});
        WriteBase(out);
        WriteGradients(out);
        break;
    // A convolution filter, like any unlisted kind, writes only its kind byte.
    case ConvolutionFilter:
    default:
        break;
    }
}

} // namespace Fla
