#pragma once

#include <vector>

// Makes the whole pages inside [begin, end) present and writable in one call, instead of one fault
// per page at their first write. Where a fault is dear (a virtual machine), filling megabytes of
// fresh memory costs more in faults than in the writing. Nothing in the range is read or written,
// so another thread may use it meanwhile; a kernel without the advice leaves the pages to fault as
// before. Returns the end of the last whole page in the range, or `begin` when there is none.
const char* trunePrefaultWholePages(const char* begin, const char* end);

// Reads one byte of every page in [begin, end). Where the host of a virtual machine backs a page
// only at its first access, some microseconds a page even once it is present, this takes that
// cost, for a block another thread is about to write where a pause shows. Nothing is written.
void truneTouchPages(const char* begin, const char* end);

// A copy of `source` in storage whose pages are made present before the elements are copied in:
// for a list of megabytes copied where a pause shows, on the interface thread.
template <typename T> std::vector<T> trunePrefaultedCopy(const std::vector<T>& source)
{
    std::vector<T> copy;
    copy.reserve(source.size());
    const auto* const storage = reinterpret_cast<const char*>(copy.data());
    trunePrefaultWholePages(storage, storage + source.size() * sizeof(T));
    copy.insert(copy.end(), source.begin(), source.end());
    return copy;
}
