#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class WindowProbe;

// What starting one program showed, measured from outside: the time from the start of the
// process until its window with the expected title was painted, until that window showed what it
// shows once its start-up work is done, and its resident memory once that stayed flat afterwards.
struct LaunchMeasurement {
    std::optional<double> firstPaintMs;     // none: no painted window before the time-out
    std::optional<double> completeScreenMs; // the last visible change before the window stayed still
                                            // showing its start-up work
    bool screenSettled = false;             // false: the window still changed at the time-out
    std::optional<qint64> residentBytes;
    bool memorySettled = false; // false: residentBytes is the last value before the time-out
    QString failure;            // why there is no figure ("" when there is one)
};

struct LaunchPlan {
    QString program = {};
    QStringList arguments = {};
    QString windowTitle = {};
    int paintTimeoutMs = 30'000;
    // The screen counts as complete once its pixels stayed the same for screenSettleMs (changes
    // no wider than a text caret not counted); looked at for at most screenTimeoutMs after the
    // first paint.
    int screenSettleMs = 3'000;
    int screenTimeoutMs = 60'000;
    // What the settled screen still lacks of the program's start-up work (empty when it shows all
    // of it), asked of the process id each time the pixels have settled and the resident memory
    // was measured after them: a screen that lacks some
    // counts as not complete yet, and one that still lacks it at the time-out fails the
    // measurement. None: any settled screen is complete.
    std::function<QString(qint64 pid)> missingWork = {};
    // The resident memory counts as settled once it moved less than settleToleranceBytes over
    // settleWindowMs; at most memoryTimeoutMs after the first paint.
    int settleWindowMs = 3'000;
    qint64 settleToleranceBytes = 512 * 1024;
    int memoryTimeoutMs = 60'000;
};

// Starts the program (in this process's environment), measures it and ends it again: SIGTERM,
// then SIGKILL after five seconds. A program that ends by itself before its window was painted
// gives a failure at once.
LaunchMeasurement measureLaunch(const LaunchPlan& plan, const WindowProbe& probe);

// VmRSS of /proc/<pid>/status in bytes; none when the process is gone.
std::optional<qint64> residentBytesOf(qint64 pid);
