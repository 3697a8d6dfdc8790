#include "LowCoreBase/base/SystemMemory.h"

// Any header of the C library says which library it is.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

void GiveMemoryBackToTheSystem()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
