#pragma once

#include "LowCore/core/ClassTable.h"

// The numeric class ids of the SWF model, from the class table. Every class answers
// its own id from GetClassID(); readers create objects from ids, copies clone by id,
// and engines dispatch on ids instead of run-time type information.
enum ClassID : int {
#define QUENBY_CLASS_ID(Class, number, ...) ID_##Class = number,
    QUENBY_MODEL_CLASSES(QUENBY_CLASS_ID, QUENBY_CLASS_ID, QUENBY_CLASS_ID)
#undef QUENBY_CLASS_ID
    ID_Count
};

// The name text of every id of the table, indexed by id.
inline constexpr const char* ObjectsNames[ID_Count] = {
#define QUENBY_CLASS_NAME(Class, number, name, ...) name,
    QUENBY_MODEL_CLASSES(QUENBY_CLASS_NAME, QUENBY_CLASS_NAME, QUENBY_CLASS_NAME)
#undef QUENBY_CLASS_NAME
};

namespace ClassTable {

// The rows run from 0 without a gap, so that the name and creator arrays built from
// them line up with the ids.
inline constexpr int kNumbers[ID_Count] = {
#define QUENBY_CLASS_NUMBER(Class, number, ...) number,
    QUENBY_MODEL_CLASSES(QUENBY_CLASS_NUMBER, QUENBY_CLASS_NUMBER, QUENBY_CLASS_NUMBER)
#undef QUENBY_CLASS_NUMBER
};

consteval bool RowsInIdOrder()
{
    for (int i = 0; i < ID_Count; ++i)
        if (kNumbers[i] != i)
            return false;
    return true;
}
static_assert(RowsInIdOrder(), "the class table's rows must hold the ids 0, 1, 2, ... in order");

} // namespace ClassTable
