#include "LowCore/core/SmallObjectPool.h"

#include <memory_resource>
#include <new>

namespace SmallObject {
#ifndef QUENBY_SANITIZE
namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kLargestPooled = 256;
constexpr std::size_t kClasses = kLargestPooled / kAlign;
// Blocks each thread keeps at hand per size class before handing them back.
constexpr int kCacheDepth = 4096;

std::pmr::memory_resource& Pool()
{
    // Never destroyed: objects may still be freed while other statics are torn down.
    static auto* pool = new std::pmr::synchronized_pool_resource(std::pmr::pool_options{0, kLargestPooled});
    return *pool;
}

// The shared pool takes a lock on every call; most blocks of a job are made and freed
// on one thread in quick succession, so each thread first reuses the blocks it freed
// itself. A block may still be freed on another thread: it is one of that size class
// either way, and the pool accepts blocks from any thread.
struct ThreadCache {
    struct Block {
        Block* next;
    };
    Block* heads[kClasses + 1] = {};
    int counts[kClasses + 1] = {};

    ~ThreadCache();
};

thread_local ThreadCache cache;
// Trivially destructible, so it can still be read once the cache is gone: objects
// freed by later destructors of the thread then go straight to the pool.
thread_local bool cacheGone = false;

ThreadCache::~ThreadCache()
{
    for (std::size_t c = 1; c <= kClasses; ++c)
        while (Block* b = heads[c]) {
            heads[c] = b->next;
            Pool().deallocate(b, c * kAlign, kAlign);
        }
    cacheGone = true;
}

std::size_t ClassOf(std::size_t size) { return (size + kAlign - 1) / kAlign; }

} // namespace
#endif

void* Allocate(std::size_t size)
{
#ifdef QUENBY_SANITIZE
    return ::operator new(size);
#else
    if (size == 0 || size > kLargestPooled)
        return Pool().allocate(size, kAlign);
    const std::size_t c = ClassOf(size);
    if (cacheGone)
        return Pool().allocate(c * kAlign, kAlign);
    if (ThreadCache::Block* b = cache.heads[c]) {
        cache.heads[c] = b->next;
        --cache.counts[c];
        return b;
    }
    return Pool().allocate(c * kAlign, kAlign);
#endif
}

void Deallocate(void* p, std::size_t size) noexcept
{
    if (p == nullptr)
        return;
#ifdef QUENBY_SANITIZE
    (void)size;
    ::operator delete(p);
#else
    if (size == 0 || size > kLargestPooled) {
        Pool().deallocate(p, size, kAlign);
        return;
    }
    const std::size_t c = ClassOf(size);
    if (!cacheGone && cache.counts[c] < kCacheDepth) {
        auto* b = static_cast<ThreadCache::Block*>(p);
        b->next = cache.heads[c];
        cache.heads[c] = b;
        ++cache.counts[c];
        return;
    }
    Pool().deallocate(p, c * kAlign, kAlign);
#endif
}

} // namespace SmallObject
