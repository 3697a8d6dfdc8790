#pragma once

#include <cstddef>

// The process-wide pool under the many small objects of the SWF model and the
// decompiler. Blocks up to 256 bytes are pooled; larger ones go to the heap.
namespace SmallObject {
void* Allocate(std::size_t size);
void Deallocate(void* p, std::size_t size) noexcept;
} // namespace SmallObject

namespace SmallObject {
// For blocks the standard library makes, such as those of std::allocate_shared.
template <class T>
struct Allocator {
    using value_type = T;

    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Deallocate(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept
    {
        return true;
    }
};
} // namespace SmallObject
