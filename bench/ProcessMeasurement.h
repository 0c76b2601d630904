#pragma once

// Runs a program as a whole process and measures it from outside: wall time from start to exit,
// and the peak resident memory of the program itself. The peak is the "VmHWM" line that the
// program prints from /proc/self/status as it ends (printOwnPeakMemory, OwnPeakMemory.h): the system's own
// figure for a child also counts the memory of the process that started it, before the start.

#include "bench/OwnPeakMemory.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

struct ProcessMeasurement {
    double milliseconds = 0;
    double peakMebibytes = 0; // 0 when the program printed no peak
};

// The figure after `key` ("VmRSS:", "VmHWM:") in this process's status, in MiB; 0 when missing.
inline double ownStatusMebibytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    }
    return 0;
}

// How much resident memory `work` adds at its highest, in MiB: run in a forked copy of this
// process whose free heap is handed back and whose peak is then brought down to what it holds
// (the kernel's "5" to clear_refs), so neither what this process held before nor another
// contender's peak counts. nullopt when the
// copy could not be made. Only for single-threaded work: the copy has no other threads.
inline std::optional<double> peakAddedMebibytes(const std::function<void()>& work)
{
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // Heap the parent freed is still resident in the copy; handed back, the work's own
        // allocations show as new pages instead of reusing it unseen.
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        const bool cleared = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        const double before = ownStatusMebibytes("VmRSS:");
        work();
        const double added = cleared ? ownStatusMebibytes("VmHWM:") - before : -1;
        const bool sent = write(channel[1], &added, sizeof added) == sizeof added;
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    double added = -1;
    const bool got = child > 0 && read(channel[0], &added, sizeof added) == sizeof added;
    close(channel[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    if (!got || added < 0)
        return std::nullopt;
    return added;
}

inline double peakMebibytesIn(const QByteArray& output)
{
    const qsizetype at = output.indexOf("VmHWM:");
    if (at < 0)
        return 0;
    const QByteArray line = output.mid(at + 6, output.indexOf('\n', at) - at - 6).trimmed();
    return line.split(' ').constFirst().toDouble() / 1024.0;
}

// One run of `program` with `arguments`; nullopt when it cannot be started or does not exit with
// status 0.
inline std::optional<ProcessMeasurement> measureProcess(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> storage{program.toLocal8Bit()};
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : storage)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    int output[2];
    if (pipe(output) != 0)
        return std::nullopt;

    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(output[1]);
    QByteArray printed;
    char buffer[4096];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, got);
    close(output[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return ProcessMeasurement{
        .milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6, .peakMebibytes = peakMebibytesIn(printed)};
}
