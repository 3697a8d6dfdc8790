#pragma once

#include "as/support/ASLimits.h"

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace AS {

// The memory of one decompilation's nodes and of the lists they keep: carved in order
// from blocks of one size and given back all at once. The blocks come from a pool
// that every decompilation of the process shares, so that the pages a long script
// used serve the next script instead of going back to the system to be faulted in
// again.
class NodeArena : public std::pmr::memory_resource {
public:
    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    ~NodeArena() override { Release(); }

    // What allocate does, without the virtual call: nodes are made by the hundred
    // thousand.
    void* Allocate(std::size_t bytes, std::size_t alignment)
    {
        // An empty request still gets an address of its own.
        const std::size_t size = bytes == 0 ? kGrain : (bytes + kGrain - 1) & ~(kGrain - 1);
        if (size > m_Left || alignment > kGrain || size < bytes)
            return AllocateElsewhere(bytes, alignment);
        void* p = m_Next;
        m_Next += size;
        m_Left -= size;
        return p;
    }
    // Gives back everything allocated so far.
    void Release();
    // Counts `bytes` against the cap without allocating them, for memory taken
    // elsewhere on the arena's behalf; over the cap it throws.
    void Charge(std::size_t bytes);
    // Lowers the cap on what the arena takes (the script memory cap by default).
    void LimitMemory(std::size_t bytes) { m_Cap = bytes; }

    static constexpr std::size_t kBlockSize = 32 * 1024;

private:
    // Every allocation from a block keeps the next one aligned for any type.
    static constexpr std::size_t kGrain = alignof(std::max_align_t);

    // From a new block, or a block of its own for a large request.
    void* AllocateElsewhere(std::size_t bytes, std::size_t alignment);
    void* do_allocate(std::size_t bytes, std::size_t alignment) override { return Allocate(bytes, alignment); }
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    struct Large {
        void* p;
        std::size_t bytes;
        std::size_t alignment;
    };
    std::vector<void*> m_Blocks;
    // Requests too large to share a block get one of their own.
    std::vector<Large> m_Large;
    std::byte* m_Next = nullptr;
    std::size_t m_Left = 0;
    std::size_t m_Taken = 0;
    std::size_t m_Cap = Limits::kMaxScriptMemory;
};

} // namespace AS
