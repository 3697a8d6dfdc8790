/*
 * Writes a placed object's framing: a version byte and a flag byte, then a tail holding its
 * position.
 */
#include "fla/common/Peg.h"

namespace Fla {

void CPeg::WriteHead(CStream& out) const
{
    out.WriteByte(out.ByVersion<std::uint8_t>(1, 2, 4, 5));
    // Bit 0 is set when m_B is zero and bit 1 when m_A is nonzero; A = 5 with B = 0 gives 3.
    out.WriteByte(static_cast<std::uint8_t>((m_B == 0 ? 1 : 0) | (m_A != 0 ? 2 : 0)));
}

void CPeg::WriteTail(CStream& out) const
{
    out.WriteWord(0);
    // kNotPlaced is written as 0x80000000.
    out.WriteLong(static_cast<std::uint32_t>(m_X));
    out.WriteLong(static_cast<std::uint32_t>(m_Y));
    if (out.GetVersion() >= CStream::Version3) {
        out.WriteByte(0);
        out.WriteByte(m_C);
    }
}

void CPeg::Write(CStream& out) const
{
    WriteHead(out);
    WriteTail(out);
}

} // namespace Fla
