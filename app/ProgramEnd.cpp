#include "app/ProgramEnd.h"

#include "app/viewmodel/StoredFileWrites.h"
#include "app/viewmodel/StudioThreadPools.h"
#include "kit/foundation/TruneAppLogger.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;
using LogLine = std::function<void(const QString&)>;

// What the process ends with: the program's exit code once it is known, before that the quit's
// own.
std::atomic<int> exitCodeAtEnd = 0;

void reportUnwritten(const std::vector<QString>& unwritten, const LogLine& log)
{
    for (const QString& what : unwritten)
        log(u"Ended without writing %1"_s.arg(what));
}

// A settings or history write the program has accepted is finished first, unless that takes past
// `writesDeadline`; the program may meanwhile come to know its exit code.
[[noreturn]] void endNow(Clock::time_point writesDeadline, const LogLine& log)
{
    reportUnwritten(StoredFileWrites::closeOnceWrittenBy(writesDeadline), log);
    static constexpr char message[] = "TruneUpdate: work still running at quit was left unfinished\n";
    // Not through stdio, whose lock a thread that is stuck may hold.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
    std::_Exit(exitCodeAtEnd.load());
}

// Touches nothing that the end of the process destroys, so it may fire while that goes on.
void watchUntil(Clock::time_point deadline, Clock::time_point writesDeadline, LogLine log)
{
    std::thread([deadline, writesDeadline, log = std::move(log)] {
        std::this_thread::sleep_until(deadline);
        endNow(writesDeadline, log);
    }).detach();
}

// Which also prints each line on standard error.
LogLine runtimeLog()
{
    return [](const QString& line) { TruneAppLogger::shared(u"TruneUpdate"_s).error(line, u"lifecycle"_s); };
}

} // namespace

ProgramEnd::ProgramEnd()
    : ProgramEnd(Options{})
{
}

ProgramEnd::ProgramEnd(Options options)
    : m_options(std::move(options))
{
    if (!m_options.log)
        m_options.log = runtimeLog();
}

ProgramEnd::Deadlines ProgramEnd::deadlinesFor(Clock::time_point request, const Options& options)
{
    const Clock::time_point quit = request + options.quit;
    return {.quit = quit, .writes = quit + options.writesPastQuit};
}

void ProgramEnd::begin()
{
    if (m_deadline)
        return;
    const Deadlines deadlines = deadlinesFor(Clock::now(), m_options);
    m_deadline = QDeadlineTimer(deadlines.quit, Qt::PreciseTimer);
    m_writesDeadline = deadlines.writes;
    watchUntil(deadlines.quit, m_writesDeadline, m_options.log);
    StudioThreadPools::storedFileWritesEndWithin(*m_deadline);
}

int ProgramEnd::end(int exitCode)
{
    exitCodeAtEnd = exitCode;
    begin();
    if (StudioThreadPools::endWithin(*m_deadline))
        return exitCode;
    std::fflush(nullptr);
    endNow(m_writesDeadline, m_options.log);
}
