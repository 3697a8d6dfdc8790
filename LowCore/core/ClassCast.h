#pragma once

#include "LowCore/core/ClassIds.h"
#include "LowCore/core/LowCoreObject.h"

#include <array>
#include <cstdint>
#include <type_traits>

// Class tests by kind instead of by run-time type: isa<T>(object) answers whether the
// object is a T or of a class derived from T, dyn_cast<T>(object) answers it as a T or
// null. Both take null; dyn_cast keeps the constness of what it is given.
// Objects of the SWF model answer by their class id: only classes of the class table
// can be asked for (a base without a row, such as a shared parameter block, is no class
// to test). Other hierarchies that keep a kind of their own say how a T is told from
// its base in a static T::classof(const Base&).

#define QUENBY_DECLARE_CLASS(Class, ...) class Class;
#define QUENBY_DECLARE_NOTHING(...)
QUENBY_MODEL_CLASSES(QUENBY_DECLARE_CLASS, QUENBY_DECLARE_CLASS, QUENBY_DECLARE_NOTHING)
#undef QUENBY_DECLARE_CLASS
#undef QUENBY_DECLARE_NOTHING
// The rows made by nothing that are still classes: bases the made classes share.
class CNumber;
class CFilter;
class CGradientFilter;

namespace ClassTable {

template <class T>
struct IdOf;

#define QUENBY_CLASS_ID_OF(Class, ...) \
    template <>                        \
    struct IdOf<Class> : std::integral_constant<ClassID, ID_##Class> {};
#define QUENBY_NO_ID_OF(...)
QUENBY_MODEL_CLASSES(QUENBY_CLASS_ID_OF, QUENBY_CLASS_ID_OF, QUENBY_NO_ID_OF)
QUENBY_CLASS_ID_OF(CLowCoreObject)
QUENBY_CLASS_ID_OF(CSWFStream)
QUENBY_CLASS_ID_OF(CNumber)
QUENBY_CLASS_ID_OF(CFilter)
QUENBY_CLASS_ID_OF(CGradientFilter)
#undef QUENBY_CLASS_ID_OF
#undef QUENBY_NO_ID_OF

inline constexpr int kLineageWords = (ID_Count + 63) / 64;

// Row `id` holds a bit for every class the class of `id` is or derives from. It is
// worked out from the classes themselves where every class is seen (ClassLineage.cpp),
// so a new row needs nothing more than its class.
using LineageRow = std::array<std::uint64_t, kLineageWords>;
extern const std::array<LineageRow, ID_Count> kLineage;

// Whether the class of `id`, an id of the table, is `base` or derives from it.
inline bool IsKindOf(int id, ClassID base)
{
    return (kLineage[id][base / 64] >> (base % 64) & 1) != 0;
}

// An object itself, rather than a pointer to it (which the other overload of isa takes).
template <class From>
concept NoPointer = !std::is_pointer_v<From>;

} // namespace ClassTable

template <class T, class From>
bool isa(const From* object)
{
    if (object == nullptr)
        return false;
    if constexpr (std::is_base_of_v<CLowCoreObject, From>) {
        const int id = object->GetClassID();
        if (id >= 0 && id < ID_Count)
            return ClassTable::IsKindOf(id, ClassTable::IdOf<std::remove_cv_t<T>>::value);
        // A class registered outside the table (a record a test makes up) has no row to
        // look in; the language's own test answers for it.
        return dynamic_cast<const std::remove_cv_t<T>*>(object) != nullptr;
    } else {
        return std::remove_cv_t<T>::classof(*object);
    }
}

template <class T, ClassTable::NoPointer From>
bool isa(const From& object)
{
    return isa<T>(&object);
}

template <class T, class From>
auto dyn_cast(From* object)
{
    using To = std::conditional_t<std::is_const_v<From>, const std::remove_cv_t<T>, T>;
    return isa<T>(object) ? static_cast<To*>(object) : nullptr;
}
