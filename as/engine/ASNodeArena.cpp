#include "as/engine/ASNodeArena.h"

#include "as/engine/ASAction.h"

#include <algorithm>
#include <memory_resource>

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
        m_Blocks.back().begin = static_cast<std::byte*>(BlockPool().allocate(kBlockSize, alignof(std::max_align_t)));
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
            begin = static_cast<std::byte*>(BlockPool().allocate(block, alignof(std::max_align_t)));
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
        BlockPool().deallocate(block.begin, kBlockSize, alignof(std::max_align_t));
    for (const auto& [block, bytes] : m_DataBlocks)
        BlockPool().deallocate(block, bytes, alignof(std::max_align_t));
    m_Blocks.clear();
    m_DataBlocks.clear();
    m_Next = nullptr;
    m_Left = 0;
    m_DataNext = nullptr;
    m_DataLeft = 0;
    m_Taken = 0;
}

} // namespace AS
