#include "app/ProcessMemory.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ProcessMemory {

void tuneAllocator()
{
#if defined(__GLIBC__)
    // glibc's own starting value, held: left to move, it climbs to the largest block freed so
    // far (up to 32 MiB), after which such blocks come from the heap and stay resident once
    // freed. Fixing it also fixes the trim threshold at its default.
    constexpr int mmapThreshold = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, mmapThreshold);
#endif
}

void returnFreed()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace ProcessMemory
