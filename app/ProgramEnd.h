#pragma once

#include <QDeadlineTimer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// The end of the program, bounded from the moment the quit is asked for to the end of the
// process, the windows' teardown included: the user waits for all of it. From begin() on, a watch
// on a thread of its own ends the process at the deadline whatever still runs then (a window whose
// teardown waits for a task, a pool that waits for its tasks as it goes, the application object
// waiting for Qt's own pool). Past the deadline nothing more is destroyed: a task still running
// may go on using whatever it captured, so the process ends on the spot. The one exception is a
// settings or history write the program has accepted (queued or running): the process waits for
// it a while longer, so that no entry or setting is lost, but not for ever: another process may
// hold the store's lock without end. A write that has not landed by then is named in the runtime
// log, and so on standard error. The stored files are only ever replaced whole and the log is
// written unbuffered, so what is cut short leaves no half file.
class ProgramEnd final {
public:
    // From the quit's request to the end of the process; leaves room, within the two seconds a
    // quit may take, for the key to reach the program and for the system to take the process down.
    static constexpr std::chrono::milliseconds defaultBound{1500};
    // How much longer the accepted writes are waited for: far beyond a write of the history at its
    // size cap on a busy machine.
    static constexpr std::chrono::milliseconds defaultWritesBound{30'000};

    struct Options {
        std::chrono::milliseconds quit = defaultBound;
        // Counted from the end of `quit`.
        std::chrono::milliseconds writesPastQuit = defaultWritesBound;
        // Where a write that never landed is told: when empty, the program's runtime log, which
        // prints it on standard error as well.
        std::function<void(const QString& line)> log = {};
    };

    // When a quit asked for at `request` stops waiting: for the work still running (`quit`), and
    // past that for the accepted writes (`writes`).
    struct Deadlines {
        std::chrono::steady_clock::time_point quit;
        std::chrono::steady_clock::time_point writes;
    };
    static Deadlines deadlinesFor(std::chrono::steady_clock::time_point request, const Options& options);

    ProgramEnd();
    explicit ProgramEnd(Options options);

    // The quit was asked for: the count starts (once; a later call does nothing) and the settings
    // and history writes still pending are waited for first, so that the teardown does not take
    // the time they need.
    void begin();
    // The program's objects are gone: waits, within what is left of the bound, for the work still
    // running on the worker pools and Qt's own pool, and returns `exitCode` when it all ended;
    // otherwise ends the process with that code, once the accepted writes have landed or their
    // bound has passed. Begins the count if nothing did.
    int end(int exitCode);

private:
    Options m_options;
    std::optional<QDeadlineTimer> m_deadline;
    std::chrono::steady_clock::time_point m_writesDeadline;
};
