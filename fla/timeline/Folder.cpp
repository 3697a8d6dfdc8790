/*
 * Writes a folder as a version mark, its name, and its entry.
 */
#include "fla/timeline/Folder.h"

namespace Fla {

void CFolder::Write(CStream& out) const
{
    out.WriteLong(out.GetVersion() == CStream::Version1 ? 3 : 4);
    out.WriteText(m_Name);
    m_Entry.Write(out);
}

} // namespace Fla
