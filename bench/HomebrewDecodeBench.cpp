// Fetches every installed Homebrew package from a stand-in brew that prints generated documents
// (see BrewDocuments.h) the way the program's refresh does, in a process of its own
// (bench-homebrew-fetch: brew's output read through the program's process runner, decoded, merged
// and sorted). The floor is bench-homebrew-walk: the same brew's two documents read through a pipe
// and walked with simdjson's On-Demand reader, touching the same fields. Both are whole processes,
// run one after the other in every round; the medians are compared.
//
//   bench_homebrew_decode [--packages N] [--small N] [--runs N]
//
// Goals, for --packages (12,000, about 77 MB) and --small (600) packages: our median time at most
// 1.3 times the floor's. Peak memories are printed beside them.
#include "bench/BenchSupport.h"
#include "bench/BrewDocuments.h"
#include "bench/ProcessMeasurement.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

struct Options {
    int packages = 12'000;
    int small = 600;
    int runs = 7;
};

std::optional<Options> parseOptions(const QStringList& arguments)
{
    Options options;
    if (!readBenchOptions(arguments,
            {{QLatin1String("--packages"), &options.packages}, {QLatin1String("--small"), &options.small},
                {QLatin1String("--runs"), &options.runs}}))
        return std::nullopt;
    return options;
}

// Our time over the floor's for a brew of `packages` packages; nullopt when a run failed.
std::optional<double> compare(int packages, int runs)
{
    const QTemporaryDir folder;
    const BrewDocuments documents = generatedBrewDocuments(packages);
    if (!folder.isValid() || !writeStandInBrew(folder.path(), documents)) {
        std::fprintf(stderr, "cannot write the stand-in brew\n");
        return std::nullopt;
    }
    const QString directory = QCoreApplication::applicationDirPath();
    const QString fetch = directory + QStringLiteral("/bench-homebrew-fetch");
    const QString walk = directory + QStringLiteral("/bench-homebrew-walk");
    std::vector<double> walkMs, walkMiB, oursMs, oursMiB;
    bool failed = false;
    const auto measure = [&failed](const QString& program, const QString& argument, std::vector<double>& times,
                             std::vector<double>& peaks) {
        const std::optional<ProcessMeasurement> measured = measureProcess(program, {argument});
        failed = failed || !measured;
        if (measured) {
            times.push_back(measured->milliseconds);
            peaks.push_back(measured->peakMebibytes);
        }
    };
    interleavedMilliseconds(runs,
        {[&] { measure(walk, folder.filePath(QStringLiteral("bin/brew")), walkMs, walkMiB); },
            [&] { measure(fetch, folder.path(), oursMs, oursMiB); }});
    if (failed) {
        std::fprintf(stderr, "a run failed on the %d-package brew\n", packages);
        return std::nullopt;
    }
    std::printf("%6d packages, info %5.1f MB: floor simdjson walk %8.1f ms %6.1f MiB | ours %8.1f ms %6.1f MiB | "
                "memory %.2fx (medians of %d interleaved runs)\n",
        packages, documents.info.size() / 1e6, median(walkMs), median(walkMiB), median(oursMs), median(oursMiB),
        median(oursMiB) / median(walkMiB), runs);
    return median(oursMs) / median(walkMs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parseOptions(app.arguments());
    if (!options) {
        std::fprintf(stderr, "usage: bench_homebrew_decode [--packages N] [--small N] [--runs N]\n");
        return 2;
    }
    const std::optional<double> large = compare(options->packages, options->runs);
    const std::optional<double> small = compare(options->small, options->runs);
    if (!large || !small)
        return 1;
    BenchGoals goals;
    goals.atMost(qPrintable(QStringLiteral("homebrew_decode_%1").arg(options->packages)), *large, 1.3);
    goals.atMost(qPrintable(QStringLiteral("homebrew_decode_%1").arg(options->small)), *small, 1.3);
    return goals.finish();
}
