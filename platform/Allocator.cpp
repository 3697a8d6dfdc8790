#include "platform/Allocator.h"

#include <malloc.h>

namespace platform {

void TuneAllocator()
{
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    // One heap for every thread: a job's worker and the main thread take turns at
    // allocating, and what one frees at the end of a job (a whole document) the other
    // then reuses, where with a heap each the peak is the sum of both.
    mallopt(M_ARENA_MAX, 1);
}

} // namespace platform
