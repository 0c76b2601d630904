#include "app/viewmodel/StoredFileWrites.h"

#include <condition_variable>
#include <mutex>

namespace {

// Never destroyed: the end of the process may go on while a write runs or the process is ended.
struct Pending {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

Pending& pending()
{
    static auto* const instance = new Pending;
    return *instance;
}

// Held by the task for as long as it runs, so the count drops once the write is done.
struct Finishes {
    Finishes() = default;
    Finishes(const Finishes&) = delete;
    Finishes& operator=(const Finishes&) = delete;
    ~Finishes()
    {
        Pending& writes = pending();
        const std::scoped_lock lock(writes.mutex);
        if (--writes.count == 0)
            writes.ended.notify_all();
    }
};

} // namespace

namespace StoredFileWrites {

void start(QThreadPool& pool, std::function<void()> write)
{
    {
        Pending& writes = pending();
        const std::scoped_lock lock(writes.mutex);
        ++writes.count;
    }
    pool.start([write = std::move(write)] {
        const Finishes finishes;
        write();
    });
}

void closeOnceWritten()
{
    Pending& writes = pending();
    std::unique_lock lock(writes.mutex);
    writes.ended.wait(lock, [&] { return writes.count == 0; });
    // Kept locked until the process ends: a write asked for from now on is never accepted.
    lock.release();
}

} // namespace StoredFileWrites
