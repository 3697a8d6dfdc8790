#include "as/engine/ASNodeArena.h"

#include "as/engine/ASAction.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace AS {
namespace {

constexpr std::align_val_t kAlignment{alignof(std::max_align_t)};

// The blocks every decompilation of the process shares: those given back are kept for
// the next script, up to a few megabytes, so that the pages of a run of scripts are
// not faulted in again for each. A long script's other blocks go back to the heap, which
// keeps them for whatever comes next: handed back to the system, they would lower no
// peak (the script's is reached by then) and every later movie of a run would fault
// them in again; a window gives them back with the rest of its job's memory.
class BlockCache {
public:
    static constexpr std::size_t kKeptBlocks = 256;

    void* Allocate()
    {
        {
            const std::lock_guard lock(m_Mutex);
            if (!m_Free.empty()) {
                void* block = m_Free.back();
                m_Free.pop_back();
                return block;
            }
        }
        return ::operator new(NodeArena::kBlockSize, kAlignment);
    }

    void Deallocate(void* block)
    {
        {
            const std::lock_guard lock(m_Mutex);
            if (m_Free.size() < kKeptBlocks) {
                m_Free.push_back(block);
                return;
            }
        }
        ::operator delete(block, NodeArena::kBlockSize, kAlignment);
    }

private:
    std::mutex m_Mutex;
    std::vector<void*> m_Free;
};

BlockCache& Blocks()
{
    // Never destroyed: a decompilation may still end while other statics are torn down.
    static auto* cache = new BlockCache();
    return *cache;
}

void* AllocateBlock(std::size_t bytes)
{
    return bytes == NodeArena::kBlockSize ? Blocks().Allocate() : ::operator new(bytes, kAlignment);
}

void DeallocateBlock(void* block, std::size_t bytes)
{
    if (bytes == NodeArena::kBlockSize)
        Blocks().Deallocate(block);
    else
        ::operator delete(block, bytes, kAlignment);
}

} // namespace

void NodeArena::Charge(std::size_t bytes)
{
    if (bytes > m_Cap || m_Taken > m_Cap - bytes)
        throw LimitException("The script is too large to be decompiled.");
    m_Taken += bytes;
}

void NodeArena::NewBlock(std::size_t)
{
    Charge(kBlockSize);
    if (!m_Blocks.empty())
        m_Blocks.back().used = static_cast<std::uint32_t>(m_Next - m_Blocks.back().begin);
    m_Blocks.push_back({nullptr, 0});
    try {
        m_Blocks.back().begin = static_cast<std::byte*>(AllocateBlock(kBlockSize));
    } catch (...) {
        m_Blocks.pop_back();
        throw;
    }
    m_Next = m_Blocks.back().begin;
    m_Left = kBlockSize;
}

void* NodeArena::AllocateData(std::size_t bytes)
{
    const std::size_t size = RoundUp(std::max<std::size_t>(bytes, 1));
    if (size > m_DataLeft) {
        // An array larger than a quarter block would waste too much of one.
        const std::size_t block = size > kBlockSize / 4 ? size : kBlockSize;
        Charge(block);
        m_DataBlocks.emplace_back(nullptr, block);
        std::byte* begin;
        try {
            begin = static_cast<std::byte*>(AllocateBlock(block));
        } catch (...) {
            m_DataBlocks.pop_back();
            throw;
        }
        m_DataBlocks.back().first = begin;
        if (block != kBlockSize)
            return begin;
        m_DataNext = begin;
        m_DataLeft = block;
    }
    void* p = m_DataNext;
    m_DataNext += size;
    m_DataLeft -= size;
    return p;
}

bool NodeArena::Holds(const void* p) const
{
    const auto* at = static_cast<const std::byte*>(p);
    for (std::size_t b = 0; b < m_Blocks.size(); ++b) {
        const std::byte* begin = m_Blocks[b].begin;
        const std::byte* end = b + 1 == m_Blocks.size() ? m_Next : begin + m_Blocks[b].used;
        if (at >= begin && at < end)
            return true;
    }
    return false;
}

void NodeArena::Release()
{
    for (const Block& block : m_Blocks)
        DeallocateBlock(block.begin, kBlockSize);
    for (const auto& [block, bytes] : m_DataBlocks)
        DeallocateBlock(block, bytes);
    m_Blocks.clear();
    m_DataBlocks.clear();
    m_Next = nullptr;
    m_Left = 0;
    m_DataNext = nullptr;
    m_DataLeft = 0;
    m_Taken = 0;
}

} // namespace AS
