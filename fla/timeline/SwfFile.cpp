/*
 * Writes an embedded SWF as a version mark, its name, the data length and bytes, and a value.
 */
#include "fla/timeline/SwfFile.h"

namespace Fla {

void CSwfFile::Write(CStream& out) const
{
    out.WriteByte(out.GetVersion() == CStream::Version1 ? 2 : 3);
    out.WriteText(m_Name);
    out.WriteCountLong(m_Data.m_Buffer.size());
    out.WriteBytes(m_Data.m_Buffer.data(), m_Data.m_Buffer.size());
    out.WriteLong(m_Value);
}

} // namespace Fla
