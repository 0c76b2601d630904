// Fetches every installed Homebrew package as the program's refresh does, from the brew found in
// FOLDER's "bin" (brew's output read through the program's process runner, decoded, merged and
// sorted), and prints the number of items and its own peak memory: our side of
// bench_homebrew_decode.
//
//   bench-homebrew-fetch FOLDER
#include "bench/ProcessMeasurement.h"
#include "core/homebrew/HomebrewState.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench-homebrew-fetch FOLDER\n");
        return 2;
    }
    HomebrewService::overrideSearchBundle(TruneBundle({}, QString::fromLocal8Bit(argv[1])));
    const auto items = HomebrewService::fetchInstalledAndOutdated();
    if (!items) {
        std::fprintf(stderr, "the fetch failed: %s\n", qPrintable(items.error().description(TruneLanguage::en)));
        return 1;
    }
    std::printf("%zu items\n", items->size());
    printOwnPeakMemory();
    return 0;
}
