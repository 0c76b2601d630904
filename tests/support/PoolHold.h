#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <memory>
#include <utility>

// Holds one thread of a pool until released: a pool that runs one task at a time (the settings'
// and the history's) is held by one hold, a pool of n threads by n. What a view model asks of a
// held pool meanwhile waits behind the hold.
class PoolHold final {
public:
    explicit PoolHold(QThreadPool& pool)
    {
        pool.start([gate = m_gate] { gate->acquire(); });
    }
    ~PoolHold() { release(); }
    PoolHold(const PoolHold&) = delete;
    PoolHold& operator=(const PoolHold&) = delete;

    void release()
    {
        if (std::exchange(m_held, false))
            m_gate->release();
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_held = true;
};
