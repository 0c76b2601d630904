#include "bench/BenchSupport.h"
#include "bench/BrewDocuments.h"
#include "bench/ProcessMeasurement.h"
#include "core/homebrew/HomebrewState.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

TEST(InterleavedMilliseconds, TurnsTheOrderEveryRoundAndTimesEachRun)
{
    std::string order;
    const auto times
        = interleavedMilliseconds(4, {[&] { order += 'a'; }, [&] { order += 'b'; }, [&] { order += 'c'; }});
    EXPECT_EQ(order, "abccbaabccba");
    ASSERT_EQ(times.size(), 3u);
    for (const std::vector<double>& runs : times)
        EXPECT_EQ(runs.size(), 4u);
}

TEST(BenchGoals, PrintsOneLineAGoalAndTheFirstGoalsFigureLast)
{
    testing::internal::CaptureStdout();
    BenchGoals goals;
    EXPECT_FALSE(goals.atMost("time", 1.75, 1.5));
    EXPECT_TRUE(goals.atMost("memory", 2.0, 2.0));
    EXPECT_EQ(goals.finish(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "goal time 1.750 1.500 short\n"
        "goal memory 2.000 2.000 met\n"
        "ratio 1.750\n");
}

// Memory the process held before, or that another measurement touched, must not count; memory the
// work touches must, even when the process had freed that much before.
TEST(PeakAddedMebibytes, CountsWhatTheWorkTouchesAndNothingElse)
{
    constexpr size_t size = 64 << 20;
    const auto touch = [] {
        char* block = static_cast<char*>(std::malloc(size));
        std::memset(block, 1, size);
        asm volatile("" : : "r"(block) : "memory");
        std::free(block);
    };
    touch();
    const std::optional<double> touched = peakAddedMebibytes(touch);
    const std::optional<double> idle = peakAddedMebibytes([] {});
    ASSERT_TRUE(touched && idle);
    EXPECT_GE(*touched, 60);
    EXPECT_LT(*idle, 8);
}

// The generated documents must read as the program reads brew's output, with formulae, casks and
// outdated packages in the proportions the benchmarks state.
TEST(BrewDocuments, StandInBrewIsFetchedWholeByTheProgram)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(writeStandInBrew(folder.path(), generatedBrewDocuments(100)));
    HomebrewService::overrideSearchBundle(TruneBundle({}, folder.path()));
    const auto items = HomebrewService::fetchInstalledAndOutdated();
    HomebrewService::overrideSearchBundle(std::nullopt);
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 100u);
    EXPECT_EQ(std::ranges::count_if(*items, [](const HomebrewItem& item) { return item.isCask; }), 20);
    EXPECT_GT(std::ranges::count_if(*items, [](const HomebrewItem& item) { return item.isOutdated; }), 0);
    EXPECT_GT(std::ranges::count_if(*items, [](const HomebrewItem& item) { return !item.installedOnRequest; }), 0);
}

} // namespace
