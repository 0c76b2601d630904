#pragma once

// Waiting on the interface thread the way the program's own event loop does: asleep until an
// event comes. QCoreApplication::processEvents() with a time limit never sleeps, so a loop of it
// keeps a core busy and, on a loaded machine, takes it from the very threads being waited for.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <limits>

// Handles events until `done` holds or `limitMs` have passed; true when `done` held. A timer wakes
// the wait every `lookMs`, so `done` and the limit are looked at even when nothing else happens.
inline bool waitForEvents(
    const std::function<bool()>& done, int limitMs = std::numeric_limits<int>::max(), int lookMs = 20)
{
    QTimer look;
    look.start(lookMs);
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() >= limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Handles events for `milliseconds`.
inline void handleEventsFor(int milliseconds)
{
    waitForEvents([] { return false; }, milliseconds, milliseconds);
}
