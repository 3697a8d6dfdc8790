/*
 * Writes a frame's sound settings and its script source, each after fixed leading values.
 */
#include "fla/timeline/FrameParts.h"

namespace Fla {

namespace {

constexpr std::uint8_t C_Dump_ActionScript_0[15] = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xAE,
                                                    0x72, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

} // namespace

void CSoundInfo::Write(CStream& out) const
{
    out.WriteWord(0);
    // The count is written only when kLoops is set, and 1 otherwise.
    out.WriteWord((m_Flags & kLoops) ? m_LoopCount : 1);
    // Bit 7 is masked off: flags 0x83 write the byte 0x03.
    out.WriteByte(m_Flags & 0x7F);
}

void CActionScript::Write(CStream& out) const
{
    const CStream::Version version = out.GetVersion();
    out.WriteByte(out.ByVersion<std::uint8_t>(1, 4, 4, 5));
    out.WriteBytes(C_Dump_ActionScript_0, sizeof C_Dump_ActionScript_0);
    if (version == CStream::Version4)
        out.WriteLong(0);
    // Version 1 writes a narrow string, and later versions write a wide one.
    if (version == CStream::Version1)
        out.WriteActionsString(m_Source);
    else
        out.WriteWideActionsString(m_Source);
}

} // namespace Fla
