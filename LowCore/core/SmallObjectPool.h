#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The allocator under the many small objects of the SWF model, the conversion model
// and the decompiler. Blocks up to 256 bytes come from the calling thread's own heap,
// without a lock: a movie is made, worked on and freed by the one thread that runs its
// job. A block may still be freed on another thread; it then goes back to the heap it
// came from. When a thread ends, its heap's memory goes back to the system at once,
// as soon as every block it handed out is free. Larger blocks go to the general heap.
namespace SmallObject {
void* Allocate(std::size_t size);
void Deallocate(void* p, std::size_t size) noexcept;

// For the containers that small objects hold: their storage comes from the same heaps.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Deallocate(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept { return true; }
};

template <class T>
using Vector = std::vector<T, Allocator<T>>;

// The chunks of memory the heaps of all threads hold from the system.
std::int64_t HeldChunks();
// The bytes a chunk holds.
inline constexpr std::size_t kChunkBytes = 64 * 1024;
} // namespace SmallObject
