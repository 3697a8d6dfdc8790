/*
 * Reads and writes the anti-aliasing settings tag field by field, copies it and lists its fields
 * for display. The read and write orders match: a 16-bit text id, then 2, 3 and 3 bits, then two
 * floats and a reserved byte.
 */
#include "LowCore/text/TextSettings.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/shapes/VectorSupport.h"

bool CCSMTextSettings::ReadSWF(CSWFStream* s)
{
    m_TextId = s->GetU16();
    // The 2, 3 and 3 bits fill exactly one byte, so the floats start on a byte boundary.
    m_UseFlashType = static_cast<std::uint8_t>(s->GetU(2));
    m_GridFit = static_cast<std::uint8_t>(s->GetU(3));
    unsigned long reserved = 0;
    // The reserved bits are kept in the tag rather than dropped, so a nonzero value that is read
    // is written back unchanged.
    CheckReserved(this, s, 3, &reserved, 0);
    m_Reserved = static_cast<std::uint8_t>(reserved);
    m_Thickness = s->GetFloat();
    m_Sharpness = s->GetFloat();
    CheckReserved(this, s, 8, &reserved, 0);
    m_Reserved2 = static_cast<std::uint8_t>(reserved);
    return Model::Clean(s);
}

bool CCSMTextSettings::WriteSWF(CSWFStream* s)
{
    // Each bit field is written through WriteUnsigned with its width and a name, and the final
    // reserved byte is written whole.
    return s->WriteU16(m_TextId) && Model::WriteUnsigned(this, s, m_UseFlashType, 2, "flash type")
        && Model::WriteUnsigned(this, s, m_GridFit, 3, "grid fit")
        && Model::WriteUnsigned(this, s, m_Reserved, 3, "reserved bits") && s->WriteFloat(m_Thickness)
        && s->WriteFloat(m_Sharpness) && s->WriteU8(m_Reserved2);
}

void CCSMTextSettings::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_TextId = m_TextId;
        c->m_UseFlashType = m_UseFlashType;
        c->m_GridFit = m_GridFit;
        c->m_Reserved = m_Reserved;
        c->m_Thickness = m_Thickness;
        c->m_Sharpness = m_Sharpness;
        c->m_Reserved2 = m_Reserved2;
    }
}

void CCSMTextSettings::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("text id", static_cast<std::int64_t>(m_TextId));
    d.Field("use flash type", static_cast<std::int64_t>(m_UseFlashType));
    d.Field("grid fit", static_cast<std::int64_t>(m_GridFit));
    // Reserved values are listed only when they are nonzero.
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
    d.Field("thickness", static_cast<double>(m_Thickness));
    d.Field("sharpness", static_cast<double>(m_Sharpness));
    if (m_Reserved2)
        d.Field("reserved 2", static_cast<std::int64_t>(m_Reserved2));
}
