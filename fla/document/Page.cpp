/*
 * Writes a page's or symbol's stream: a tag byte, then its timeline.
 */
#include "fla/document/Page.h"

namespace Fla {

void CPageResource::Write(CStream& out) const
{
    out.WriteByte(1);
    out.WriteObject(m_Object);
}

} // namespace Fla
