#pragma once

#include "fla/FlaStream.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Fla {

class CIdentifierGenerator;

// One parameter of a component.
class CSwfParameter : public CObject {
public:
    enum Type : std::uint16_t {
        String = 1,
        Array = 2,
        List = 4,
        Unknown = 5,
        Number = 6,
        Boolean = 7,
        WebServiceUrl = 10,
        WebServiceOperation = 11,
    };

    // The identifier is drawn from the document's generator, so that the same document
    // always gets the same identifiers.
    explicit CSwfParameter(CIdentifierGenerator& identifiers);

    void Write(CStream& out) const override;

    std::array<std::uint8_t, 16> m_Identifier{};
    std::string m_Name;
    std::string m_Text2;
    std::string m_Text3;
    std::vector<std::string> m_Values{std::string()};
    std::uint32_t m_Selected = 0;
    Type m_Type = String;
    std::uint8_t m_Flags = 0;
};

// The count, then every parameter.
void WriteParameters(const std::vector<CSwfParameter>& parameters, CStream& out);

// The first parameter of that name, or null.
CSwfParameter* FindParameterByName(std::vector<CSwfParameter>& parameters, const std::string& name);

// Gives a parameter a value by its text: an array loses its values, a list selects the
// value equal to the text (nothing changes when none is), any other type takes the text
// as its first value.
void SetStringValue(CSwfParameter& parameter, const std::string& value);

} // namespace Fla
