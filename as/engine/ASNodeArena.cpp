#include "as/engine/ASNodeArena.h"

#include "as/engine/ASAction.h"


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

void* NodeArena::AllocateElsewhere(std::size_t bytes, std::size_t alignment)
{
    if (bytes > kBlockSize / 4 || alignment > kGrain) {
        Charge(bytes);
        m_Large.push_back({nullptr, bytes, alignment});
        m_Large.back().p = BlockPool().allocate(bytes, alignment);
        return m_Large.back().p;
    }
    Charge(kBlockSize);
    m_Blocks.push_back(nullptr);
    m_Blocks.back() = BlockPool().allocate(kBlockSize, kGrain);
    m_Next = static_cast<std::byte*>(m_Blocks.back());
    m_Left = kBlockSize;
    return Allocate(bytes, alignment);
}

void NodeArena::Release()
{
    for (void* block : m_Blocks) {
        if (block != nullptr)
            BlockPool().deallocate(block, kBlockSize, kGrain);
    }
    for (const Large& large : m_Large) {
        if (large.p != nullptr)
            BlockPool().deallocate(large.p, large.bytes, large.alignment);
    }
    m_Blocks.clear();
    m_Large.clear();
    m_Next = nullptr;
    m_Left = 0;
    m_Taken = 0;
}

} // namespace AS
