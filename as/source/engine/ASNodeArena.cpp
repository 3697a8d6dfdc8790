/*
 * Hands out node memory by bumping a pointer through 32 KiB blocks from one process-wide
 * synchronized pool; frees do nothing, and Release returns all blocks and large requests at once.
 */
#include "engine/ASNodeArena.h"

#include <memory>

namespace AS {
namespace {

std::pmr::memory_resource& BlockPool()
{
    // Never destroyed: a decompilation may still end while other statics are torn down.
    static auto* pool =
        new std::pmr::synchronized_pool_resource(std::pmr::pool_options{0, NodeArena::kBlockSize});
    return *pool;
}

} // namespace

void* NodeArena::do_allocate(std::size_t bytes, std::size_t alignment)
{
    if (bytes > kBlockSize / 4 || alignment > alignof(std::max_align_t)) {
        // Added before allocating, so a failed push leaks nothing and a failed allocation leaves a
        // null Release skips.
        m_Large.push_back({nullptr, bytes, alignment});
        m_Large.back().p = BlockPool().allocate(bytes, alignment);
        return m_Large.back().p;
    }
    // An empty arena has m_Left 0, so its first request takes a block; a fresh block is
    // max-aligned and small requests are at most 8 KiB, so the carve always fits.
    if (std::align(alignment, bytes, m_Next, m_Left) == nullptr) {
        m_Blocks.push_back(nullptr);
        m_Blocks.back() = BlockPool().allocate(kBlockSize, alignof(std::max_align_t));
        m_Next = m_Blocks.back();
        m_Left = kBlockSize;
    }
    void* p = m_Next;
    m_Next = static_cast<std::byte*>(m_Next) + bytes;
    m_Left -= bytes;
    return p;
}

void NodeArena::Release()
{
    for (void* block : m_Blocks) {
        if (block != nullptr)
            BlockPool().deallocate(block, kBlockSize, alignof(std::max_align_t));
    }
    for (const Large& large : m_Large) {
        if (large.p != nullptr)
            BlockPool().deallocate(large.p, large.bytes, large.alignment);
    }
    m_Blocks.clear();
    m_Large.clear();
    m_Next = nullptr;
    m_Left = 0;
}

} // namespace AS
