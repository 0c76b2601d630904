// The floor of bench_homebrew_decode: runs BREW as the program does for its two documents, reads
// each through a pipe and walks it with simdjson's On-Demand reader, touching the fields the
// program reads and no other, then prints the bytes of text touched and its own peak memory.
//
//   bench-homebrew-walk BREW
#include "bench/BareBrewWalk.h"
#include "bench/OwnPeakMemory.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench-homebrew-walk BREW\n");
        return 2;
    }
    const std::optional<std::size_t> touched = fetchAndWalkBrew(argv[1]);
    if (!touched) {
        std::fprintf(stderr, "brew failed or its output could not be walked\n");
        return 1;
    }
    std::printf("%zu bytes touched\n", *touched);
    printOwnPeakMemory();
    return 0;
}
