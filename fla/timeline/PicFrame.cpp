/*
 * Writes a keyframe span. Its placements sit between the peg head and tail, then come the matrix
 * and drawing, and then a run of fields with version-dependent marks. Version 3 and later add two
 * longs at the end.
 */
#include "fla/timeline/PicFrame.h"

#include "fla/media/Media.h"

namespace Fla {

namespace {

constexpr std::uint8_t C_Dump_PicFrame_1[10] = {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x3F, 0xFF, 0xFF};

std::uint8_t Bit(std::uint8_t flags, std::uint8_t mask)
{
    return (flags & mask) ? 1 : 0;
}

} // namespace

const CMfcClass CPicFrame::m_MfcClass{"CPicFrame", 1};

void CPicFrame::Write(CStream& out) const
{
    const CStream::Version version = out.GetVersion();
    m_Peg.WriteHead(out);
    m_Placements.Write(out);
    m_Peg.WriteTail(out);
    out.WriteByte(out.ByVersion<std::uint8_t>(2, 2, 3, 6));
    m_Matrix.Write(out);
    m_Shape.Write(out);
    out.WriteByte(out.ByVersion<std::uint8_t>(22, 23, 24, 26));
    out.WriteWord(m_Duration);
    out.WriteByte(GetTweenType());
    // Packs, from bit 0 up, Flag1, Flag0, whether any tween options are set, Flag2 and Flag3. The
    // default flags (Flag0 only) with no options give 0x02.
    out.WriteByte(static_cast<std::uint8_t>(Bit(m_Flags, Flag1) | Bit(m_Flags, Flag0) << 1
                                            | (GetTweenOptions() != 0 ? 1 : 0) << 2 | Bit(m_Flags, Flag2) << 3
                                            | Bit(m_Flags, Flag3) << 4));
    // m_Q is negated into a word: 3 becomes 0xFFFD, and -128 becomes 0x0080.
    out.WriteWord(static_cast<std::uint16_t>(-static_cast<int>(m_Q)));
    // With no sound, 0 is written.
    out.WriteWord(m_Sound ? m_Sound->GetNumber() : 0);
    m_SoundInfo.Write(out);
    out.WriteBytes(C_Dump_PicFrame_1, sizeof C_Dump_PicFrame_1);
    out.WriteText(m_Label);
    m_Script.Write(out);
    out.WriteLong(GetTweenOptions());
    // m_P is sign-extended, so -1 becomes 0xFFFFFFFF.
    out.WriteLong(static_cast<std::uint32_t>(static_cast<std::int32_t>(m_P)));
    out.WriteLong(0);
    out.WriteLong(0);
    out.WriteLong(0);
    out.WriteText("");
    out.WriteLong(1);
    out.WriteLong(0);
    out.WriteLong(Bit(m_Flags, Anchor));
    if (version >= CStream::Version3) {
        out.WriteLong(1);
        out.WriteLong(0);
    }
}

} // namespace Fla
