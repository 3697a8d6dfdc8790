#pragma once

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/LowCoreObject.h"
#include "as/engine/ASAction.h"

namespace AS {

// The SWF record a node is made from, as the class its code stands for; a record of
// another class is refused rather than misread.
template <class R>
const R* RecordAs(const CAction* record)
{
    if (const R* typed = dyn_cast<R>(record))
        return typed;
    throw Exception("Internal decoder error");
}

} // namespace AS
