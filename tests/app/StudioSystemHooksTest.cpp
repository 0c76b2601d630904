/*
 * Table-driven checks of two StudioSystemHooks decisions: turning an automatic-check setting in
 * hours into an optional timer interval, and choosing what to do when the app is activated. The
 * second decision weighs brew activity, a running check, first activation, the last check time, an
 * external update watch window and whether anything is outdated. Each row is traced by its hours
 * or name, and decision structs are compared whole.
 */
#include "app/viewmodel/StudioSystemHooks.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <limits>

using namespace StudioSystemHooks;
using namespace std::chrono_literals;

namespace {

// Worked bound: 596 h is 2,145,600,000 ms and fits under int's 2,147,483,647; 597 h is
// 2,149,200,000 ms and is capped. Zero or negative hours give no interval, and huge hours cap
// instead of overflowing the hour-to-millisecond product.
TEST(StudioSystemHooksTest, AutoCheckIntervalIsWholeHoursHeldWithinWhatATimerCounts)
{
    // The largest count of milliseconds an int holds; longer intervals are expected to be capped
    // to it.
    constexpr std::chrono::milliseconds longest(std::numeric_limits<int>::max());
    const struct {
        qint64 hours;
        std::optional<std::chrono::milliseconds> interval;
    } cases[] = {
        {std::numeric_limits<qint64>::min(), std::nullopt},
        {-1, std::nullopt},
        {0, std::nullopt},
        {1, 3600s},
        {6, 21600s},
        {596, 596h},
        {597, longest},  // 597 h no longer fits in an int of milliseconds
        {1194, longest}, // once a 57-minute timer when truncated
        {std::numeric_limits<qint64>::max() / 3600, longest},
        {std::numeric_limits<qint64>::max(), longest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hours);
        EXPECT_EQ(autoCheckInterval(c.hours), c.interval);
    }
}

TEST(StudioSystemHooksTest, ReactivationRefreshesByTheWatchWindowTheAgeOfTheLastCheckAndWhatIsOutdated)
{
    // A fixed UTC instant, so every age below is an exact number of milliseconds.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(2'000'000'000, QTimeZone::utc());
    const auto ago = [&](qint64 ms) { return std::optional(now.addMSecs(-ms)); };
    // A window ending a second from now is still open, while one ending exactly now counts as
    // over.
    const std::optional<QDateTime> open = now.addSecs(1);
    const std::optional<QDateTime> expired = now;
    const std::optional<QDateTime> none;
    // Expected outcomes: nothing, refresh, close the watch window, or refresh and close the window
    // only if the apps turn out current.
    const ActivationDecision nothing{};
    const ActivationDecision refresh{.refresh = true};
    const ActivationDecision refreshInWindow{.refresh = true, .closeWatchWindowIfAppsAreCurrent = true};
    const ActivationDecision close{.closeWatchWindow = true};
    const ActivationDecision closeAndRefresh{.refresh = true, .closeWatchWindow = true};

    // `first`: the first activation since the start.
    const struct {
        // The rows set the thresholds: with no window a refresh needs something outdated and a
        // last check at least 30 s old, or none; an open window refreshes after 5 s whether or not
        // anything is outdated; an over window closes, refreshing only at 30 s. A running brew
        // command, or a last check in the future, blocks everything, and a first activation while
        // checking refreshes only inside a window.
        const char* name;
        bool brew;
        bool checking;
        bool first;
        std::optional<QDateTime> lastCheck;
        std::optional<QDateTime> window;
        bool outdated;
        ActivationDecision expected;
    } cases[] = {
        {"never checked, outdated", false, false, false, std::nullopt, none, true, refresh},
        {"never checked, all current", false, false, false, std::nullopt, none, false, nothing},
        {"29.999 s, outdated", false, false, false, ago(29'999), none, true, nothing},
        {"30 s, outdated", false, false, false, ago(30'000), none, true, refresh},
        {"an hour, all current", false, false, false, ago(3'600'000), none, false, nothing},
        {"window, 4.999 s", false, false, false, ago(4'999), open, false, nothing},
        {"window, 5 s, all current", false, false, false, ago(5'000), open, false, refreshInWindow},
        {"window, 5 s, outdated", false, false, false, ago(5'000), open, true, refreshInWindow},
        {"window, never checked", false, false, false, std::nullopt, open, false, refreshInWindow},
        {"window ends now, all current", false, false, false, ago(5'000), expired, false, close},
        {"expired window, 30 s, outdated", false, false, false, ago(30'000), expired, true, closeAndRefresh},
        {"expired window, 10 s, outdated", false, false, false, ago(10'000), expired, true, close},
        {"brew runs, outdated", true, false, false, std::nullopt, none, true, nothing},
        {"brew runs, window", true, false, false, ago(60'000), open, true, nothing},
        {"brew runs, expired window kept", true, false, false, ago(60'000), expired, true, nothing},
        {"clock set back", false, false, false, std::optional(now.addSecs(60)), none, true, nothing},
        // A check under way takes the request: the refresh runs once more after it.
        {"checking, never checked, outdated", false, true, false, std::nullopt, none, true, refresh},
        {"checking, an hour, outdated", false, true, false, ago(3'600'000), none, true, refresh},
        {"checking, 29.999 s, outdated", false, true, false, ago(29'999), none, true, nothing},
        {"checking, an hour, all current", false, true, false, ago(3'600'000), none, false, nothing},
        {"checking, expired window, 30 s, outdated", false, true, false, ago(30'000), expired, true, closeAndRefresh},
        {"checking, window, 5 s", false, true, false, ago(5'000), open, false, refreshInWindow},
        // The window coming up at the start while the start's own check runs.
        {"start, checking, never checked, outdated", false, true, true, std::nullopt, none, true, nothing},
        {"start, checking, an hour, outdated", false, true, true, ago(3'600'000), none, true, nothing},
        {"start, no check running, outdated", false, false, true, std::nullopt, none, true, refresh},
        {"start, checking, window, 5 s", false, true, true, ago(5'000), open, false, refreshInWindow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decideOnActivation({.isBrewCommandRunning = c.brew,
                      .isCheckingUpdates = c.checking,
                      .isFirstActivation = c.first,
                      .now = now,
                      .lastCheckDate = c.lastCheck,
                      .externalUpdateWatchUntil = c.window,
                      .somethingOutdated = c.outdated}),
            c.expected);
    }
}

} // namespace
