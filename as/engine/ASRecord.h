#pragma once

#include "as/engine/ASAction.h"
#include "LowCore/core/LowCoreObject.h"

namespace AS {

// The SWF record a node is made from, as the class its code stands for; a record of
// another class is refused rather than misread.
template <class R>
const R* RecordAs(const CAction* record, int classId)
{
    if (record == nullptr || record->GetClassID() != classId)
        throw Exception("Internal decoder error");
    return static_cast<const R*>(record);
}

} // namespace AS
