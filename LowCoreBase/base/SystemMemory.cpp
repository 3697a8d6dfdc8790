#include "LowCoreBase/base/SystemMemory.h"

#include <atomic>
// Any header of the C library says which library it is.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

std::atomic<std::int64_t> g_TimesGivenBack{0};

} // namespace

void GiveMemoryBackToTheSystem()
{
    g_TimesGivenBack.fetch_add(1, std::memory_order_relaxed);
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

std::int64_t TimesMemoryWentBack()
{
    return g_TimesGivenBack.load(std::memory_order_relaxed);
}
