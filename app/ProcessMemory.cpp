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
    // parse apart. Fixing it also fixes the trim threshold.
    constexpr int mmapThreshold = 1024 * 1024;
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
