#include "app/ProgramEnd.h"

#include "app/viewmodel/StoredFileWrites.h"
#include "app/viewmodel/StudioThreadPools.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace {

// What the process ends with: the program's exit code once it is known, before that the quit's
// own.
std::atomic<int> exitCodeAtEnd = 0;

// A settings or history write the program has accepted is finished first, however long it takes;
// the program may meanwhile come to know its exit code.
[[noreturn]] void endNow()
{
    StoredFileWrites::closeOnceWritten();
    static constexpr char message[] = "TruneUpdate: work still running at quit was left unfinished\n";
    // Not through stdio, whose lock a thread that is stuck may hold.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
    std::_Exit(exitCodeAtEnd.load());
}

// Touches nothing that the end of the process destroys, so it may fire while that goes on.
void watchUntil(std::chrono::steady_clock::time_point deadline)
{
    std::thread([deadline] {
        std::this_thread::sleep_until(deadline);
        endNow();
    }).detach();
}

} // namespace

ProgramEnd::ProgramEnd(std::chrono::milliseconds bound)
    : m_bound(bound)
{
}

void ProgramEnd::begin()
{
    if (m_deadline)
        return;
    const auto deadline = std::chrono::steady_clock::now() + m_bound;
    m_deadline = QDeadlineTimer(deadline, Qt::PreciseTimer);
    watchUntil(deadline);
    StudioThreadPools::storedFileWritesEndWithin(*m_deadline);
}

int ProgramEnd::end(int exitCode)
{
    exitCodeAtEnd = exitCode;
    begin();
    if (StudioThreadPools::endWithin(*m_deadline))
        return exitCode;
    std::fflush(nullptr);
    endNow();
}
