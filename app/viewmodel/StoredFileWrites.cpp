#include "app/viewmodel/StoredFileWrites.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace {

// Never destroyed: the end of the process may go on while a write runs or the process is ended.
struct Pending {
    std::mutex mutex;
    std::condition_variable ended;
    // By the order they were accepted in.
    std::map<quint64, QString> writes;
    quint64 accepted = 0;
};

Pending& pending()
{
    static auto* const instance = new Pending;
    return *instance;
}

// Held by the task for as long as it runs, so that the write counts until it is done.
class Finishes final {
public:
    explicit Finishes(quint64 write)
        : m_write(write)
    {
    }
    Finishes(const Finishes&) = delete;
    Finishes& operator=(const Finishes&) = delete;
    ~Finishes()
    {
        Pending& all = pending();
        const std::scoped_lock lock(all.mutex);
        all.writes.erase(m_write);
        if (all.writes.empty())
            all.ended.notify_all();
    }

private:
    quint64 m_write;
};

} // namespace

namespace StoredFileWrites {

void start(QThreadPool& pool, QString what, std::function<void()> write)
{
    quint64 number = 0;
    {
        Pending& all = pending();
        const std::scoped_lock lock(all.mutex);
        number = ++all.accepted;
        all.writes.emplace(number, std::move(what));
    }
    pool.start([number, write = std::move(write)] {
        const Finishes finishes(number);
        write();
    });
}

std::vector<QString> closeOnceWrittenBy(std::chrono::steady_clock::time_point deadline)
{
    Pending& all = pending();
    std::unique_lock lock(all.mutex);
    all.ended.wait_until(lock, deadline, [&] { return all.writes.empty(); });
    std::vector<QString> unwritten;
    for (const auto& [number, what] : all.writes)
        unwritten.push_back(what);
    // Kept locked until the process ends: a write asked for from now on is never accepted, and one
    // that lands late changes nothing that was reported.
    lock.release();
    return unwritten;
}

} // namespace StoredFileWrites
