#include "kit/foundation/TrunePagePrefault.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

const char* trunePrefaultWholePages(const char* begin, const char* end)
{
    static const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(pageSize - 1);
    if (last <= first)
        return begin;
#ifdef MADV_POPULATE_WRITE
    madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
    return begin + (last - reinterpret_cast<std::uintptr_t>(begin));
}
