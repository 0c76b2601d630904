#include "bench/EventWait.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <ctime>

namespace {

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

TEST(WaitForEvents, EndsOnceAnEventMakesItDone)
{
    bool done = false;
    QTimer::singleShot(10, [&] { done = true; });
    EXPECT_TRUE(waitForEvents([&] { return done; }, 60'000));
}

// A wait that spun on the interface thread would take a core from the program it measures: over
// a quarter of a second with nothing to do, the thread must be asleep nearly all of it.
TEST(WaitForEvents, SleepsUntilItsLimitWhenNothingHappens)
{
    const double cpuBefore = threadCpuMilliseconds();
    EXPECT_FALSE(waitForEvents([] { return false; }, 250));
    EXPECT_LT(threadCpuMilliseconds() - cpuBefore, 25.0);
}

} // namespace
