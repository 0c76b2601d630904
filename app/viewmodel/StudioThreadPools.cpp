#include "app/viewmodel/StudioThreadPools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

class Pools final : public QObject {
public:
    Pools()
        : QObject(QCoreApplication::instance())
    {
        refresh = make(u"studio.refresh"_s, 4);
        sizes = make(u"studio.sizes"_s, 6);
        homebrew = make(u"studio.homebrew"_s, 2);
        files = make(u"studio.files"_s, 2);
        settings = make(u"studio.settings"_s, 1);
        history = make(u"studio.history"_s, 1);
        settingsReads = make(u"studio.settingsReads"_s, 1);
        views = make(u"studio.views"_s, 2);
    }

    QThreadPool* refresh = nullptr;
    QThreadPool* sizes = nullptr;
    QThreadPool* homebrew = nullptr;
    QThreadPool* files = nullptr;
    QThreadPool* settings = nullptr;
    QThreadPool* history = nullptr;
    QThreadPool* settingsReads = nullptr;
    QThreadPool* views = nullptr;

    // Writes first, so that a task stuck elsewhere does not take the time they need; the refresh
    // pool before the sizes pool, which its work may still feed.
    std::array<QThreadPool*, 8> inEndingOrder() const
    {
        return {settings, history, refresh, sizes, homebrew, files, views, settingsReads};
    }

private:
    QThreadPool* make(const QString& name, int maxThreads)
    {
        auto* pool = new QThreadPool(this);
        pool->setObjectName(name);
        pool->setMaxThreadCount(maxThreads);
        return pool;
    }
};

QPointer<Pools> current;

// Qt delivers no event to a worker thread once the application object has left its instance
// pointer, which it does before it deletes its children. A task still running then would never
// hear from its sockets (a readable socket's notifier fires unhandled, again and again: a busy
// loop), its timers or its queued calls, and the pool would wait for it without end. The post
// routines run first, while events still flow.
void endPools()
{
    delete current;
}

bool endsWithin(QThreadPool& pool, QDeadlineTimer deadline)
{
    return pool.waitForDone(int(std::max<qint64>(0, deadline.remainingTime())));
}

Pools& pools()
{
    if (!current) {
        current = new Pools;
        qAddPostRoutine(endPools);
    }
    return *current;
}

} // namespace

namespace StudioThreadPools {

QThreadPool& refresh()
{
    return *pools().refresh;
}

QThreadPool& sizes()
{
    return *pools().sizes;
}

QThreadPool& homebrew()
{
    return *pools().homebrew;
}

QThreadPool& files()
{
    return *pools().files;
}

QThreadPool& settings()
{
    return *pools().settings;
}

QThreadPool& history()
{
    return *pools().history;
}

QThreadPool& settingsReads()
{
    return *pools().settingsReads;
}

QThreadPool& views()
{
    return *pools().views;
}

bool storedFileWritesEndWithin(QDeadlineTimer deadline)
{
    return !current || (endsWithin(*current->settings, deadline) && endsWithin(*current->history, deadline));
}

bool endWithin(QDeadlineTimer deadline)
{
    if (current) {
        for (QThreadPool* pool : current->inEndingOrder()) {
            if (!endsWithin(*pool, deadline))
                return false;
        }
        endPools();
    }
    // Qt's own pool, which the kit's quick jobs use (the feedback form's opener among them): the
    // application object waits for it without end as it goes.
    return endsWithin(*QThreadPool::globalInstance(), deadline);
}

} // namespace StudioThreadPools
