#pragma once

#include <QDeadlineTimer>

#include <chrono>
#include <optional>

// The end of the program, bounded from the moment the quit is asked for to the end of the
// process, the windows' teardown included: the user waits for all of it. From begin() on, a watch
// on a thread of its own ends the process at the deadline whatever still runs then (a window whose
// teardown waits for a task, a pool that waits for its tasks as it goes, the application object
// waiting for Qt's own pool). Past the deadline nothing more is destroyed: a task still running
// may go on using whatever it captured, so the process ends on the spot. The one exception is a
// settings or history write the program has accepted (queued or running): the process ends only
// once it is done, however long past the deadline, so that no entry or setting is lost. The stored
// files are only ever replaced whole and the log is written unbuffered, so what is cut short leaves
// no half file.
class ProgramEnd final {
public:
    // From the quit's request to the end of the process; leaves room, within the two seconds a
    // quit may take, for the key to reach the program and for the system to take the process down.
    static constexpr std::chrono::milliseconds defaultBound{1500};

    explicit ProgramEnd(std::chrono::milliseconds bound = defaultBound);

    // The quit was asked for: the count starts (once; a later call does nothing) and the settings
    // and history writes still pending are waited for first, so that the teardown does not take
    // the time they need.
    void begin();
    // The program's objects are gone: waits, within what is left of the bound, for the work still
    // running on the worker pools and Qt's own pool, and returns `exitCode` when it all ended;
    // otherwise ends the process at once with that code. Begins the count if nothing did.
    int end(int exitCode);

private:
    std::chrono::milliseconds m_bound;
    std::optional<QDeadlineTimer> m_deadline;
};
