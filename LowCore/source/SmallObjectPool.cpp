#include "SmallObjectPool.h"

#include <memory_resource>
#include <new>

namespace SmallObject {
#ifndef QUENBY_SANITIZE
namespace {

std::pmr::memory_resource& Pool()
{
    // Never destroyed: objects may still be freed while other statics are torn down.
    static auto* pool = new std::pmr::synchronized_pool_resource(std::pmr::pool_options{0, 256});
    return *pool;
}

} // namespace
#endif

void* Allocate(std::size_t size)
{
#ifdef QUENBY_SANITIZE
    return ::operator new(size);
#else
    return Pool().allocate(size, alignof(std::max_align_t));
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
    Pool().deallocate(p, size, alignof(std::max_align_t));
#endif
}

} // namespace SmallObject
