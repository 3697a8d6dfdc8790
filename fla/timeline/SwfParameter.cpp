/*
 * Builds and writes component parameters. Each parameter's 16 identifier bytes come from the
 * document's generator. Its values follow its name and type, and the save version decides the
 * marks, a word after each value, and the fields added at version 2 and later. Helpers write a
 * counted list, find a parameter by name, and set a value from text according to the type.
 */
#include "fla/timeline/SwfParameter.h"

#include "fla/common/IdentifierGenerator.h"

#include <algorithm>

namespace Fla {

CSwfParameter::CSwfParameter(CIdentifierGenerator& identifiers)
{
    // Bytes are drawn in order, so the order in which parameters are built decides their
    // identifiers.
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
    // From version 3 on, each value is followed by the word 1.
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
        // Only bit 0 of the flags is written.
        out.WriteLong(m_Flags & 1);
    }
}

void WriteParameters(const std::vector<CSwfParameter>& parameters, CStream& out)
{
    out.WriteCountLong(parameters.size());
    for (const CSwfParameter& parameter : parameters)
        parameter.Write(out);
}

CSwfParameter* FindParameterByName(std::vector<CSwfParameter>& parameters, const std::string& name)
{
    const auto found = std::find_if(parameters.begin(), parameters.end(),
                                    [&name](const CSwfParameter& parameter) { return parameter.m_Name == name; });
    // The pointer points into the vector and becomes invalid if the vector reallocates.
    return found == parameters.end() ? nullptr : &*found;
}

void SetStringValue(CSwfParameter& parameter, const std::string& value)
{
    switch (parameter.m_Type) {
    case CSwfParameter::Array:
        // An array loses all its values, whatever the text.
        parameter.m_Values.clear();
        break;
    case CSwfParameter::List: {
        // With values {"a", "b"}, the text "b" selects 1. Text that matches nothing leaves the
        // selection as it was.
        const auto found = std::find(parameter.m_Values.begin(), parameter.m_Values.end(), value);
        if (found != parameter.m_Values.end())
            parameter.m_Selected = static_cast<std::uint32_t>(found - parameter.m_Values.begin());
        break;
    }
    default:
        // Only the first value is replaced, and any later values stay.
        if (parameter.m_Values.empty())
            parameter.m_Values.push_back(value);
        else
            parameter.m_Values.front() = value;
        break;
    }
}

} // namespace Fla
