/*
 * Writes the palettes: a word count, then each swatch through WriteObject.
 */
#include "fla/drawing/ColorDef.h"

namespace Fla {

const CMfcClass CColorDef::m_MfcClass{"CColorDef", 0};

// The lead byte is 4 from Version3 on and 3 before that; three zero words follow the fill.
void CColorDef::Write(CStream& out) const
{
    out.WriteByte(out.GetVersion() >= CStream::Version3 ? 4 : 3);
    m_Style.Write(out);
    out.WriteWord(0);
    out.WriteWord(0);
    out.WriteWord(0);
}

void CColorDefsList::Write(CStream& out) const
{
    out.WriteCountWord(m_Definitions.size());
    for (const CColorDef& definition : m_Definitions)
        out.WriteObject(&definition);
}

} // namespace Fla
