#include "tests/support/TestWaits.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// A wait answers whether what it waited for came: a test that trusts a wait which reports success
// at its deadline would go on over a state that never came.
TEST(TestWaitsTest, AWaitTellsWhetherItsConditionCame)
{
    const auto never = [] { return false; };
    EXPECT_FALSE(waitUntilWithin(50ms, never));

    int looks = 0;
    EXPECT_TRUE(waitUntilWithin(testDeadline(), [&] { return ++looks >= 3; }));
    EXPECT_EQ(looks, 3) << "the wait ends at the first look that sees it";

    // What comes from the event loop, as a queued result does, comes while the wait runs.
    bool posted = false;
    QTimer::singleShot(0, [&] { posted = true; });
    EXPECT_TRUE(waitUntil([&] { return posted; }));
}
