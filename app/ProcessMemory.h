#pragma once

// How the program's memory goes back to the system. glibc's allocator keeps what a large piece of
// work freed (a Homebrew list of many thousands of packages decoded from tens of megabytes of
// JSON) for later use, and raises the size it serves from the heap after each large free; the
// resident memory would then grow with every refresh. Elsewhere these do nothing.
namespace ProcessMemory {

// Fixes the allocator's thresholds, before the program's work begins.
void tuneAllocator();

// Gives the pages of freed memory back to the system, after a large result has been taken in.
void returnFreed();

} // namespace ProcessMemory
