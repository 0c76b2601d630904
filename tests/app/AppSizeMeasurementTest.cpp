/*
 * Tests the batched size measurement and the step that writes measured sizes onto app records. A
 * counting fake measure sleeps briefly and tracks its calls, the number in flight and the peak at
 * once. The measure helper runs a set of targets through a 16-thread pool and records batch sizes,
 * ids and that peak. Each test then checks batch splitting, the concurrency cap, limits below one,
 * stopping, throwing measures, or in-place application of sizes.
 */
#include "app/viewmodel/AppSizeMeasurement.h"
#include "tests/support/RecordBuilders.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <new>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A size measure that takes a little while and counts how many run at once.
class CountingMeasure final {
public:
    qint64 operator()(const QString& path)
    {
        // The compare-exchange loop raises the recorded peak only while this run's count exceeds
        // it. On failure it reloads the current peak into seen and checks again.
        const int now = ++m_running;
        int seen = m_mostAtOnce.load();
        while (now > seen && !m_mostAtOnce.compare_exchange_weak(seen, now)) { }
        // The sleep makes runs overlap, so a missing concurrency cap would show up in the peak.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        ++m_calls;
        --m_running;
        // Returning the path length lets each delivered size be checked against its own target.
        return path.size();
    }

    int mostAtOnce() const { return m_mostAtOnce; }
    int running() const { return m_running; }
    int calls() const { return m_calls; }

private:
    std::atomic<int> m_running{0};
    std::atomic<int> m_mostAtOnce{0};
    std::atomic<int> m_calls{0};
};

std::vector<AppSizeTarget> targets(int count)
{
    std::vector<AppSizeTarget> list;
    for (int i = 0; i < count; ++i)
        list.push_back({.id = u"app-%1"_s.arg(i), .path = u"/Applications/App%1.app"_s.arg(i)});
    return list;
}

struct Outcome {
    std::vector<size_t> batchSizes;
    QSet<QString> ids;
    int mostAtOnce = 0;
};

Outcome measure(int count, BundleSizeBatchOptions options)
{
    QThreadPool pool;
    pool.setMaxThreadCount(16);
    CountingMeasure counting;
    Outcome outcome;
    measureBundleSizesInBatches(
        targets(count), options, [&](const QString& path, std::stop_token) { return counting(path); },
        [&](std::vector<AppSizeMeasurement> batch) {
            outcome.batchSizes.push_back(batch.size());
            for (const AppSizeMeasurement& measured : batch) {
                // mid(4) drops "app-", so "app-12" rebuilds "/Applications/App12.app", whose
                // length of 23 must be the size delivered.
                EXPECT_EQ(measured.sizeBytes, u"/Applications/App%1.app"_s.arg(measured.id.mid(4)).size());
                outcome.ids.insert(measured.id);
            }
        },
        pool);
    outcome.mostAtOnce = counting.mostAtOnce();
    return outcome;
}

TEST(AppSizeMeasurementTest, SeventeenTargetsComeInBatchesOfEightEightAndOneSixAtATime)
{
    const Outcome outcome = measure(17, {.maxConcurrency = 6, .batchSize = 8});
    // With 17 targets and a batch size of 8, the splits are 8, 8 and then the remaining 1.
    EXPECT_EQ(outcome.batchSizes, (std::vector<size_t>{8, 8, 1}));
    EXPECT_EQ(outcome.ids.size(), 17);
    EXPECT_LE(outcome.mostAtOnce, 6);
    EXPECT_GE(outcome.mostAtOnce, 2); // they do overlap
}

TEST(AppSizeMeasurementTest, LimitsBelowOneCountAsOne)
{
    for (const int limit : {0, -3}) {
        SCOPED_TRACE(limit);
        // Zero and negative values for both limits act as 1, so three targets arrive one per batch
        // with no overlap.
        const Outcome outcome = measure(3, {.maxConcurrency = limit, .batchSize = limit});
        EXPECT_EQ(outcome.batchSizes, (std::vector<size_t>{1, 1, 1}));
        EXPECT_EQ(outcome.mostAtOnce, 1);
    }
    // Zero targets never call the batch callback.
    EXPECT_TRUE(measure(0, {}).batchSizes.empty());
}

TEST(AppSizeMeasurementTest, AStopHandsNothingMoreOverAndStartsNothingMore)
{
    QThreadPool pool;
    pool.setMaxThreadCount(6);
    CountingMeasure counting;
    std::stop_source stop;
    std::vector<size_t> batchSizes;
    measureBundleSizesInBatches(
        targets(40), {.maxConcurrency = 4, .batchSize = 8},
        [&](const QString& path, std::stop_token) { return counting(path); },
        [&](std::vector<AppSizeMeasurement> batch) {
            batchSizes.push_back(batch.size());
            // The stop is requested during the first delivery, so no later batch may be handed
            // over.
            stop.request_stop();
        },
        pool, stop.get_token());
    EXPECT_EQ(batchSizes, std::vector<size_t>{8});
    // At most the four running when the stop came were measured after the first batch.
    EXPECT_LE(counting.calls(), 8 + 4);
    EXPECT_EQ(counting.running(), 0); // nothing it started outlives the call
}

} // namespace

// A measurement that throws (memory running out in a huge tree, say) counts 0 like any other
// that cannot be made; the rest are delivered and no exception leaves the worker.
TEST(AppSizeMeasurementTest, AMeasurementThatThrowsCountsZeroAndTheRestAreDelivered)
{
    QThreadPool pool;
    std::map<QString, qint64> sizes;
    measureBundleSizesInBatches(
        targets(5), {.maxConcurrency = 2, .batchSize = 2},
        [](const QString& path, std::stop_token) -> qint64 {
            if (path.endsWith(u"App2.app"_s))
                throw std::bad_alloc();
            return path.size();
        },
        [&](std::vector<AppSizeMeasurement> batch) {
            for (const AppSizeMeasurement& measured : batch)
                sizes[measured.id] = measured.sizeBytes;
        },
        pool);
    // ASSERT ends the test here on a miss, because the operator[] lookups below would otherwise
    // insert zeros and hide the gap.
    ASSERT_EQ(sizes.size(), 5u);
    EXPECT_EQ(sizes[u"app-2"_s], 0);
    EXPECT_EQ(sizes[u"app-4"_s], u"/Applications/App4.app"_s.size());
}

TEST(AppSizeMeasurementTest, MeasuredSizesLandOnTheirAppsInPlace)
{
    struct Case {
        const char* name;
        std::vector<AppSizeMeasurement> measurements;
        std::vector<qint64> sizes; // of a, b, a again, c
        bool changed;
    };
    // Records a and A2 share id "a", and the measurement lands only on the later one. C starts at
    // 5, so measuring 5 again changes nothing, and an unknown id changes nothing either.
    const Case cases[] = {
        {"one app", {{.id = u"b"_s, .sizeBytes = 7}}, {0, 7, 0, 5}, true},
        {"an id held twice takes its last place", {{.id = u"a"_s, .sizeBytes = 9}}, {0, 0, 9, 5}, true},
        {"the later of two measurements", {{.id = u"b"_s, .sizeBytes = 1}, {.id = u"b"_s, .sizeBytes = 2}},
            {0, 2, 0, 5}, true},
        {"an unknown id", {{.id = u"gone"_s, .sizeBytes = 3}}, {0, 0, 0, 5}, false},
        {"the size it had", {{.id = u"c"_s, .sizeBytes = 5}}, {0, 0, 0, 5}, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<InstalledAppRecord> apps{AppRecordBuilder(u"A"_s).id(u"a"_s).build(),
            AppRecordBuilder(u"B"_s).id(u"b"_s).build(), AppRecordBuilder(u"A2"_s).id(u"a"_s).build(),
            AppRecordBuilder(u"C"_s).id(u"c"_s).sizeBytes(5).build()};
        // The return value reports whether any stored size actually changed.
        EXPECT_EQ(applyMeasuredSizes(apps, row.measurements), row.changed);
        std::vector<qint64> sizes;
        for (const InstalledAppRecord& app : apps)
            sizes.push_back(app.sizeBytes);
        EXPECT_EQ(sizes, row.sizes);
    }
}
