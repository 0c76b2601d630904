/*
 * Measures app bundle sizes on a thread pool, with only a bounded number running at once, delivers
 * the results in batches, and writes them back onto app records. A MeasurementWindow counts
 * running tasks and queues finished results under one mutex, waking waiters through a condition
 * variable. measureBundleSizesInBatches fills the window up to the concurrency limit, and each
 * result it takes frees a slot for the next target. The window's destructor waits for running
 * tasks, so an early return on stop still waits for every task it started.
 */
#include "app/viewmodel/AppSizeMeasurement.h"

#include "app/viewmodel/WorkerTaskEdge.h"

#include <QHash>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// The measurements in flight and those finished but not yet taken by the coordinator.
class MeasurementWindow final {
public:
    MeasurementWindow(
        QThreadPool& pool, const std::function<qint64(const QString&, std::stop_token)>& measure, std::stop_token stop)
        : m_pool(pool)
        , m_measure(measure)
        , m_stop(std::move(stop))
    {
    }

    // Waits for every measurement still running: they refer to this window.
    ~MeasurementWindow()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_running == 0; });
    }

    void start(const AppSizeTarget& target)
    {
        {
            std::lock_guard lock(m_mutex);
            // The task is counted before it is queued, so takeNext cannot see zero running tasks
            // and stop while this one is still pending.
            ++m_running;
        }
        m_pool.start([this, target] {
            // What cannot be measured counts 0, a measurement that throws too.
            const qint64 size = resultOrFailure(
                [&] { return m_measure(target.path, m_stop); }, [](const std::exception&) { return qint64(0); });
            // Notified under the lock: once the lock is released the window may be gone.
            std::lock_guard lock(m_mutex);
            m_finished.push_back({.id = target.id, .sizeBytes = size});
            --m_running;
            m_changed.notify_all();
        });
    }

    // The next finished measurement, waiting for one; none once nothing is running or finished.
    std::optional<AppSizeMeasurement> takeNext()
    {
        std::unique_lock lock(m_mutex);
        // Wakes on a new result or when the last task ends. The predicate is checked again after
        // every wakeup, so spurious wakeups do no harm.
        m_changed.wait(lock, [&] { return !m_finished.empty() || m_running == 0; });
        // Nothing is finished and nothing is running, so the caller's loop ends.
        if (m_finished.empty())
            return std::nullopt;
        AppSizeMeasurement next = std::move(m_finished.front());
        m_finished.pop_front();
        return next;
    }

private:
    QThreadPool& m_pool;
    // Held by reference: the callable belongs to the caller of measureBundleSizesInBatches, whose
    // window does not outlive the call.
    const std::function<qint64(const QString&, std::stop_token)>& m_measure;
    const std::stop_token m_stop;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<AppSizeMeasurement> m_finished;
    int m_running = 0;
};

} // namespace

void measureBundleSizesInBatches(const std::vector<AppSizeTarget>& targets, const BundleSizeBatchOptions& options,
    const std::function<qint64(const QString& path, std::stop_token stop)>& measure,
    const std::function<void(std::vector<AppSizeMeasurement>)>& onBatch, QThreadPool& pool, std::stop_token stop)
{
    if (targets.empty())
        return;
    // Values of zero or below count as 1, so at least one measurement runs and every batch holds
    // at least one result.
    const size_t concurrency = static_cast<size_t>(std::max(1, options.maxConcurrency));
    const size_t batchSize = static_cast<size_t>(std::max(1, options.batchSize));

    MeasurementWindow window(pool, measure, stop);
    size_t next = 0;
    // Starts the first min(targets, concurrency) measurements. For example, with 20 targets and
    // concurrency 6 it starts 6, and each result taken starts one more until all 20 have been
    // started.
    for (; next < std::min(targets.size(), concurrency); ++next)
        window.start(targets[next]);

    std::vector<AppSizeMeasurement> batch;
    batch.reserve(batchSize);
    while (std::optional<AppSizeMeasurement> measured = window.takeNext()) {
        // A stop drops the result in hand and the batch held back; the window's destructor then
        // waits for the measurements still running.
        if (stop.stop_requested())
            return;
        batch.push_back(std::move(*measured));
        if (batch.size() == batchSize) {
            // exchange hands over the full batch and leaves an empty vector, which needs its
            // capacity reserved again. With batchSize 8 and 20 targets, onBatch gets 8, then 8,
            // then the last 4 after the loop.
            onBatch(std::exchange(batch, {}));
            batch.reserve(batchSize);
        }
        if (next < targets.size() && !stop.stop_requested())
            window.start(targets[next++]);
    }
    if (!batch.empty() && !stop.stop_requested())
        onBatch(std::move(batch));
}

bool applyMeasuredSizes(std::vector<InstalledAppRecord>& apps, const std::vector<AppSizeMeasurement>& measurements)
{
    QHash<QString, qint64> sizeByID;
    for (const AppSizeMeasurement& measurement : measurements)
        sizeByID.insert(measurement.id, measurement.sizeBytes);
    bool changed = false;
    // Walks the apps from the back and erases each id once it has been applied, which puts a
    // duplicated id's size at its last place. The walk stops once every measurement has been
    // placed. Ids that no app holds are ignored.
    for (auto app = apps.rbegin(); app != apps.rend() && !sizeByID.isEmpty(); ++app) {
        const auto found = sizeByID.constFind(app->id());
        if (found == sizeByID.cend())
            continue;
        // exchange writes the new size and returns the old one. The exchange sits before "||
        // changed" so that short-circuiting never skips the write.
        changed = std::exchange(app->sizeBytes, *found) != *found || changed;
        sizeByID.erase(found);
    }
    return changed;
}
