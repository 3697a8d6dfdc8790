#pragma once

#include "fla/FlaStream.h"

#include <cstdint>
#include <string>

namespace Fla {

// A SWF file embedded in a record.
class CSwfFile : public CObject {
public:
    void Write(CStream& out) const override;

    std::string m_Name;
    CMemoryStream m_Data;
    std::uint32_t m_Value = 0;
};

} // namespace Fla
