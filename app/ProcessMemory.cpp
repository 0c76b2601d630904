#include "app/ProcessMemory.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ProcessMemory {

void tuneAllocator()
{
#if defined(__GLIBC__)
    // Left to move, the threshold climbs to the largest block freed so far (up to 32 MiB), after
    // which such blocks come from the heap and stay resident once freed. Held at glibc's own
    // starting value (128 KiB), every picture and text layout of a window frame above it is
    // mapped and its pages faulted in anew, which made the first complete screen take nearly
    // twice as long; a mebibyte keeps those in the heap and still maps a large document and its
    // parse apart.
    constexpr int mmapThreshold = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, mmapThreshold);
    // Fixing the threshold stops it moving but leaves the trim threshold where the blocks freed so
    // far raised it (up to 64 MiB). Free space at the end of a worker's arena goes back only once
    // it is above it, malloc_trim() does not reach it, so a decode's garbage there would stay
    // resident. Twice the mapping threshold is the pair glibc itself keeps.
    mallopt(M_TRIM_THRESHOLD, 2 * mmapThreshold);
#endif
}

void returnFreed()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace ProcessMemory
