/*
 * Writes the records of a placed drawing and a placed video. Each starts with the peg, a byte
 * chosen by the stream's version, and the matrix. The drawing then writes its shape; the video
 * writes a fixed 17-byte block, two texts, a constant long and the video's number.
 */
#include "fla/placement/PicShape.h"

#include "fla/media/Media.h"

namespace Fla {

namespace {

constexpr std::uint8_t C_Dump_PicVideoStream_0[17] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x19, 0x00, 0x00, 0x00,
                                                      0x00, 0x00, 0x00, 0xC0, 0x12, 0x00, 0x00, 0x00};

} // namespace

const CMfcClass CPicShape::m_MfcClass{"CPicShape", 1};
const CMfcClass CPicVideoStream::m_MfcClass{"CPicVideoStream", 1};

void CPicShape::Write(CStream& out) const
{
    m_Peg.Write(out);
    out.WriteByte(out.ByVersion<std::uint8_t>(2, 2, 3, 6));
    m_Matrix.Write(out);
    m_Shape.Write(out);
}

void CPicVideoStream::Write(CStream& out) const
{
    m_Peg.Write(out);
    out.WriteByte(out.ByVersion<std::uint8_t>(3, 3, 4, 4));
    m_Matrix.Write(out);
    out.WriteBytes(C_Dump_PicVideoStream_0, sizeof C_Dump_PicVideoStream_0);
    out.WriteText("");
    out.WriteText(m_InstanceName);
    out.WriteLong(1);
    // A placement with no video writes the number 0.
    out.WriteWord(m_Video ? m_Video->GetNumber() : 0);
}

} // namespace Fla
