#include "app/ProgramEnd.h"
#include "app/viewmodel/StoredFileWrites.h"
#include "app/viewmodel/StudioThreadPools.h"
#include "tests/support/TestWaits.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int kExitCode = 3;

// A task that never hears a stop and never ends, as a parse or a walk that does not look at its
// stop token, a read from a file system that hangs, or a desktop opener that never answers.
void holdForever(QThreadPool& pool)
{
    static auto* const neverReleased = new std::latch(1);
    pool.start([] { neverReleased->wait(); });
}

[[noreturn]] void quitWhileStuckOn(const std::function<std::vector<QThreadPool*>()>& pools)
{
    for (QThreadPool* pool : pools())
        holdForever(*pool);
    const int returned = ProgramEnd(1s).end(kExitCode);
    std::fprintf(stderr, "the quit came back with %d instead of ending the process\n", returned);
    std::abort();
}

// What the program does between the quit's request and its end, when that takes longer than the
// bound: a window whose teardown waits for a task of its own, or the application object waiting
// for a pool.
[[noreturn]] void quitWhileTheTeardownHangs()
{
    ProgramEnd programEnd(100ms);
    programEnd.begin();
    std::this_thread::sleep_for(testDeadline());
    std::fputs("the process outlived its quit\n", stderr);
    std::abort();
}

// A settings write still under way as the quit is asked for.
[[noreturn]] void quitWhileASettingsWriteRuns()
{
    auto* written = new std::atomic<bool>(false);
    auto* started = new std::latch(1);
    StudioThreadPools::settings().start([written, started] {
        started->count_down();
        std::this_thread::sleep_for(50ms);
        *written = true;
    });
    started->wait();
    ProgramEnd programEnd(testDeadline());
    programEnd.begin();
    if (!*written) {
        std::fputs("the teardown would have begun before the settings were written\n", stderr);
        std::abort();
    }
    std::_Exit(programEnd.end(kExitCode));
}

// Settings and history writes the program accepted, all held back until well after the quit's
// bound has passed: one running, one queued behind it, one queued behind a long read of the
// history, and one accepted during the teardown. The process ends only once all have landed.
[[noreturn]] void quitWhileAcceptedWritesAreHeldBack()
{
    auto* const heldBack = new std::latch(1);
    auto* const landed = new std::atomic<int>(0);
    constexpr int writes = 4;
    const auto land = [landed] {
        if (++*landed == writes)
            std::fputs("every accepted write landed\n", stderr);
    };
    StoredFileWrites::start(StudioThreadPools::settings(), [heldBack, land] {
        heldBack->wait();
        land();
    });
    StoredFileWrites::start(StudioThreadPools::settings(), land);
    StudioThreadPools::history().start([heldBack] { heldBack->wait(); });
    StoredFileWrites::start(StudioThreadPools::history(), land);

    constexpr auto bound = 100ms;
    ProgramEnd programEnd(bound);
    programEnd.begin();
    StoredFileWrites::start(StudioThreadPools::history(), land);
    std::thread([heldBack, bound] {
        std::this_thread::sleep_for(bound * 20);
        heldBack->count_down();
    }).detach();
    std::_Exit(programEnd.end(kExitCode));
}

} // namespace

// The death tests run in a child process of their own; threadsafe starts it afresh instead of
// forking a process that already has worker threads.
TEST(ProgramEndTest, AQuitEndsTheProcessWhileWorkersIgnoreTheStop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* label;
        std::function<std::vector<QThreadPool*>()> pools;
    } cases[] = {
        {"every studio pool",
            [] {
                return std::vector{&StudioThreadPools::refresh(), &StudioThreadPools::sizes(),
                    &StudioThreadPools::homebrew(), &StudioThreadPools::files(), &StudioThreadPools::settings(),
                    &StudioThreadPools::history(), &StudioThreadPools::views()};
            }},
        // The feedback form's opener runs there, and the application object waits for it as it goes.
        {"Qt's global pool", [] { return std::vector{QThreadPool::globalInstance()}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EXIT(quitWhileStuckOn(c.pools), testing::ExitedWithCode(kExitCode), "left unfinished");
    }
}

TEST(ProgramEndTest, TheTeardownCountsAgainstTheBoundFromTheQuitsRequest)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quitWhileTheTeardownHangs(), testing::ExitedWithCode(0), "left unfinished");
}

TEST(ProgramEndTest, TheSettingsAndHistoryWritesAreWaitedForBeforeTheTeardown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quitWhileASettingsWriteRuns(), testing::ExitedWithCode(kExitCode), "");
}

TEST(ProgramEndTest, AQuitEndsTheProcessOnlyOnceEveryAcceptedWriteLanded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quitWhileAcceptedWritesAreHeldBack(), testing::ExitedWithCode(kExitCode),
        "every accepted write landed.*left unfinished");
}

TEST(ProgramEndTest, EndingThePoolsFinishesTheQueuedWorkFirst)
{
    std::atomic<int> finished = 0;
    std::latch running(1);
    // One task holds the settings pool while a second waits behind it: both are settings writes the
    // quit must not drop.
    StudioThreadPools::settings().start([&] {
        running.wait();
        ++finished;
    });
    StudioThreadPools::settings().start([&] { ++finished; });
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
