#include "app/TruneUpdateApp.h"
#include "app/viewmodel/StudioThreadPools.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <latch>

namespace {

constexpr int kExitCode = 3;

// Every pool busy with a task that never hears a stop and never ends, as a parse or a walk that
// does not look at its stop token, or a read from a file system that hangs.
[[noreturn]] void quitWhileEveryPoolIsStuck()
{
    auto* neverReleased = new std::latch(1);
    for (QThreadPool* pool :
        {&StudioThreadPools::refresh(), &StudioThreadPools::sizes(), &StudioThreadPools::homebrew(),
            &StudioThreadPools::files(), &StudioThreadPools::records(), &StudioThreadPools::views()})
        pool->start([neverReleased] { neverReleased->wait(); });
    const int returned = TruneUpdateApp::endAfterQuit(kExitCode);
    std::fprintf(stderr, "the quit came back with %d instead of ending the process\n", returned);
    std::abort();
}

} // namespace

// The death test runs in a child process of its own; threadsafe starts it afresh instead of
// forking a process that already has worker threads.
TEST(ProgramEndTest, AQuitEndsTheProcessWhileWorkersIgnoreTheStop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quitWhileEveryPoolIsStuck(), testing::ExitedWithCode(kExitCode), "");
}

TEST(ProgramEndTest, EndingThePoolsFinishesTheQueuedWorkFirst)
{
    std::atomic<int> finished = 0;
    std::latch running(1);
    // One task holds the records pool while a second waits behind it: both are settings writes the
    // quit must not drop.
    StudioThreadPools::records().start([&] {
        running.wait();
        ++finished;
    });
    StudioThreadPools::records().start([&] { ++finished; });
    StudioThreadPools::files().start([&] {
        running.count_down();
        ++finished;
    });

    EXPECT_TRUE(StudioThreadPools::endWithin(std::chrono::hours(1)));
    EXPECT_EQ(finished.load(), 3);
    // The pools were ended; the next request makes new ones that work.
    std::atomic<bool> ranAfterwards = false;
    StudioThreadPools::files().start([&] { ranAfterwards = true; });
    StudioThreadPools::files().waitForDone();
    EXPECT_TRUE(ranAfterwards.load());
}
