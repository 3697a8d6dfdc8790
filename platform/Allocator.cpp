#include "platform/Allocator.h"

#include <malloc.h>

namespace platform {

void TuneAllocator()
{
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}

} // namespace platform
