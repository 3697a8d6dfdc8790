#pragma once

#include "as/support/ASLimits.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace AS {

// The memory of one decompilation's nodes and of the arrays they keep: carved one
// after another from blocks of one size and given back all at once. The nodes lie end
// to end in blocks of their own, so the factory finds every node it made by walking
// them and keeps no list of them. Every decompilation of the process draws on one store
// of blocks, which keeps a few megabytes given back for the next script; what a long
// script took beyond that goes back to the heap when the script is done.
class NodeArena {
public:
    // Every allocation is a multiple of the grain and aligned to it.
    static constexpr std::size_t kGrain = 8;
    static constexpr std::size_t kBlockSize = 32 * 1024;
    // The largest allocation; a node class is far smaller.
    static constexpr std::size_t kMaxAllocation = 1024;

    static constexpr std::size_t RoundUp(std::size_t bytes) { return (bytes + kGrain - 1) & ~(kGrain - 1); }

    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    ~NodeArena() { Release(); }

    // `bytes` (at most kMaxAllocation), rounded up to the grain. Over the cap it throws.
    void* Allocate(std::size_t bytes)
    {
        const std::size_t size = RoundUp(bytes);
        if (size > m_Left)
            NewBlock(size);
        void* p = m_Next;
        m_Next += size;
        m_Left -= size;
        return p;
    }
    // Gives back the latest allocation, whose object could not be made.
    void Unallocate(void* p, std::size_t bytes)
    {
        m_Next = static_cast<std::byte*>(p);
        m_Left += RoundUp(bytes);
    }
    // `bytes` for an array of plain values that a node keeps, apart from the nodes so
    // that the walk does not meet it; aligned to the grain. Over the cap it throws.
    void* AllocateData(std::size_t bytes);
    // Calls `visit` with the address of every node allocation in the order they were made;
    // `visit` returns the size that was allocated there.
    template <class Visit>
    void Walk(Visit&& visit) const
    {
        for (std::size_t b = 0; b < m_Blocks.size(); ++b) {
            std::byte* p = m_Blocks[b].begin;
            const std::byte* end = b + 1 == m_Blocks.size() ? m_Next : p + m_Blocks[b].used;
            while (p < end)
                p += RoundUp(visit(static_cast<void*>(p)));
        }
    }
    // Whether `p` lies in memory this arena handed out for a node.
    bool Holds(const void* p) const;
    // Gives back everything allocated so far.
    void Release();
    // Counts `bytes` against the cap without allocating them, for memory taken
    // elsewhere on the arena's behalf; over the cap it throws.
    void Charge(std::size_t bytes);
    // Lowers the cap on what the arena takes (the script memory cap by default).
    void LimitMemory(std::size_t bytes) { m_Cap = bytes; }

private:
    struct Block {
        std::byte* begin;
        // Bytes handed out from the block; the last block's run up to m_Next.
        std::uint32_t used;
    };
    static_assert(kBlockSize <= UINT32_MAX && kMaxAllocation <= kBlockSize);

    // Closes the current block and starts a new one with room for `size` bytes.
    void NewBlock(std::size_t size);

    std::vector<Block> m_Blocks;
    std::byte* m_Next = nullptr;
    std::size_t m_Left = 0;
    // The arrays: blocks shared by the small ones, and one of its own for each large one.
    std::vector<std::pair<void*, std::size_t>> m_DataBlocks;
    std::byte* m_DataNext = nullptr;
    std::size_t m_DataLeft = 0;
    std::size_t m_Taken = 0;
    std::size_t m_Cap = Limits::kMaxScriptMemory;
};

} // namespace AS
