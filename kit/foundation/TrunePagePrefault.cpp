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
    const std::uintptr_t pageSize = ::pageSize();
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(pageSize - 1);
    if (last <= first)
        return begin;
#ifdef MADV_POPULATE_WRITE
    madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
    return begin + (last - reinterpret_cast<std::uintptr_t>(begin));
}

void truneTouchPages(const char* begin, const char* end)
{
    const std::uintptr_t pageSize = ::pageSize();
    const volatile char* const bytes = begin;
    const auto length = static_cast<std::uintptr_t>(end > begin ? end - begin : 0);
    for (std::uintptr_t offset = 0; offset < length; offset += pageSize)
        static_cast<void>(bytes[offset]);
}
