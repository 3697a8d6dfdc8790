/*
 * Builds a component parameter whose identifier is drawn from a shared generator, and writes it
 * alone or as a counted list, in a layout that changes with the stream's version.
 */
#include "timeline/SwfParameter.h"

#include "common/IdentifierGenerator.h"

namespace Fla {

CSwfParameter::CSwfParameter(CIdentifierGenerator& identifiers)
{
    // One byte is drawn for each identifier byte, so parameters built in the same order from equal
    // generators get equal identifiers.
    for (std::uint8_t& byte : m_Identifier)
        byte = identifiers.NextByte();
}

void CSwfParameter::Write(CStream& out) const
{
    const CStream::Version version = out.GetVersion();
    out.WriteByte(version == CStream::Version1 ? 1 : 3);
    out.WriteText(m_Name);
    out.WriteByte(out.ByVersion<std::uint8_t>(1, 5, 7, 8));
    out.WriteWord(m_Type);
    out.WriteCountLong(m_Values.size());
    out.WriteLong(m_Selected);
    out.WriteLong(0);
    for (const std::string& value : m_Values) {
        out.WriteText(value);
        if (version >= CStream::Version3)
            out.WriteWord(1);
    }
    if (version == CStream::Version4)
        out.WriteLong(0);
    out.WriteText(m_Text2);
    out.WriteByte(0);
    out.WriteBytes(m_Identifier.data(), m_Identifier.size());
    if (version >= CStream::Version2) {
        out.WriteWidePascalString(m_Text3);
        out.WriteLong(m_Flags & 1);
    }
}

void WriteParameters(const std::vector<CSwfParameter>& parameters, CStream& out)
{
    // The count comes first, so the reader knows how many parameter records follow.
    out.WriteCountLong(parameters.size());
    for (const CSwfParameter& parameter : parameters)
        parameter.Write(out);
}

} // namespace Fla
