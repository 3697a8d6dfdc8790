#pragma once

#include "fla/common/LibEntry.h"

#include <string>

namespace Fla {

// A library folder.
class CFolder : public CObject {
public:
    void Write(CStream& out) const override;

    std::string m_Name = "The Folder";
    CLibEntry m_Entry;
};

} // namespace Fla
