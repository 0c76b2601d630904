// The floor of bench_first_paint's complete screen: the program's launch work done by a plain
// program (see BareLaunchWork.h) over the Applications folders of HOME and the root, then a line
// of what it found and its own peak memory. Ends with status 1 when brew failed or a feed could
// not be read, so that a floor that skipped work never counts.
//
//   bench-launch-work BREW
#include "bench/BareLaunchWork.h"
#include "bench/OwnPeakMemory.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* home = std::getenv("HOME");
    if (argc != 2 || !home) {
        std::fprintf(stderr, "usage: HOME=FOLDER bench-launch-work BREW\n");
        return 2;
    }
    // As many feeds at a time as the program fetches.
    constexpr int feedThreads = 6;
    const std::optional<BareLaunchWork::Summary> summary
        = BareLaunchWork::run(argv[1], {"/Applications", std::string(home) + "/Applications"}, feedThreads);
    if (!summary) {
        std::fprintf(stderr, "brew failed or its output could not be walked\n");
        return 1;
    }
    std::printf("%zu apps of %lld bytes, %zu feeds read, %zu failed, %zu bytes of brew's text touched\n", summary->apps,
        summary->totalSizeBytes, summary->feedsRead, summary->feedsFailed, summary->brewBytesTouched);
    printOwnPeakMemory();
    return summary->feedsFailed == 0 ? 0 : 1;
}
