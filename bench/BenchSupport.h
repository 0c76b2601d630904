#pragma once

// Small pieces the benchmark programs share: reading their options and timing their work.

#include <QElapsedTimer>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

// One "--name N" option of a benchmark: a positive whole number.
struct BenchNumberOption {
    QLatin1String name;
    int* target;
};

// Reads the command line after the program name into the given options. With `positional`, one
// argument that is not an option is stored there. Returns false on anything else (an unknown
// option, a missing or non-positive number), so the caller prints its usage.
inline bool readBenchOptions(
    const QStringList& arguments, std::initializer_list<BenchNumberOption> numbers, QString* positional = nullptr)
{
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        const BenchNumberOption* option = nullptr;
        for (const BenchNumberOption& candidate : numbers) {
            if (argument == candidate.name)
                option = &candidate;
        }
        if (option) {
            bool ok = false;
            if (index + 1 < arguments.size())
                *option->target = arguments[++index].toInt(&ok);
            if (!ok || *option->target <= 0)
                return false;
        } else if (positional && positional->isEmpty() && !argument.startsWith(QLatin1Char('-'))) {
            *positional = argument;
        } else {
            return false;
        }
    }
    return true;
}

// Seconds that `work` takes once.
inline double secondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// The shortest of `runs` timings of `work`, in milliseconds.
inline double bestMilliseconds(int runs, const std::function<void()>& work)
{
    double best = 0;
    for (int run = 0; run < runs; ++run) {
        const double elapsed = secondsOf(work) * 1e3;
        best = run == 0 ? elapsed : std::min(best, elapsed);
    }
    return best;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs each of `contenders` once a round for `rounds` rounds, the first one first in even rounds
// and last in odd ones, so a change of the machine's load falls on all of them alike. Returns the
// milliseconds of every run, one list a contender in the order given.
inline std::vector<std::vector<double>> interleavedMilliseconds(
    int rounds, const std::vector<std::function<void()>>& contenders)
{
    std::vector<std::vector<double>> times(contenders.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t turn = 0; turn < contenders.size(); ++turn) {
            const size_t which = round % 2 == 0 ? turn : contenders.size() - 1 - turn;
            times[which].push_back(secondsOf(contenders[which]) * 1e3);
        }
    }
    return times;
}

// The goals a benchmark judges. Each prints "goal <name> <measured> <limit> met|short"; finish()
// prints "ratio <x>" with the first goal's measured figure last.
class BenchGoals {
public:
    // A goal met when `measured` is at most `limit`.
    bool atMost(const char* name, double measured, double limit)
    {
        const bool met = measured <= limit;
        std::printf("goal %s %.3f %.3f %s\n", name, measured, limit, met ? "met" : "short");
        if (!m_first)
            m_first = measured;
        return met;
    }

    // Returns the exit status: 0, since a goal falling short is a finding and not a failure.
    int finish() const
    {
        std::printf("ratio %.3f\n", m_first.value_or(0));
        std::fflush(stdout);
        return 0;
    }

private:
    std::optional<double> m_first;
};
