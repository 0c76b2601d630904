/*
 * Rounds a range inward to whole pages with the cached page size, then either asks the kernel to
 * make those pages present and writable or reads one byte per page. The mask arithmetic needs the
 * page size to be a power of two.
 */
#include "kit/foundation/TrunePagePrefault.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace {

std::uintptr_t pageSize()
{
    static const auto size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace

const char* trunePrefaultWholePages(const char* begin, const char* end)
{
    const std::uintptr_t page = pageSize();
    // With 4096-byte pages, begin 0x1001 and end 0x5FFF give first 0x2000 and last 0x5000, so
    // three pages are populated and begin + 0x3FFF, which is 0x5000, is returned.
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
    if (last <= first)
        return begin;
#ifdef MADV_POPULATE_WRITE
    madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
    return begin + (last - reinterpret_cast<std::uintptr_t>(begin));
}

void truneTouchPages(const char* begin, const char* end)
{
    const std::uintptr_t page = pageSize();
    const auto last = reinterpret_cast<std::uintptr_t>(end);
    // The first byte of the range, then the first of each page that begins after it.
    for (auto at = reinterpret_cast<std::uintptr_t>(begin); at < last; at = (at & ~(page - 1)) + page)
        static_cast<void>(*reinterpret_cast<const volatile char*>(at));
}
