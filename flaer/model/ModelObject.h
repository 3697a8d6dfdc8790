#pragma once

#include "LowCore/core/SmallObjectPool.h"

#include <cstddef>

namespace RavuRiza {

// Base of the model's classes: they are many and small, so they come from the
// process-wide small-object pool.
class CHCObject {
public:
    static void* operator new(std::size_t size) { return SmallObject::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { SmallObject::Deallocate(p, size); }
};

} // namespace RavuRiza
