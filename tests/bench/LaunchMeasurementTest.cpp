/*
 * Launches programs under measureLaunch on a private Xvfb display, with an accessibility bus
 * running so that started programs publish their accessible trees. The suite starts the server and
 * bus once, and points DISPLAY and the Qt platform at them before any program starts. Each test
 * builds a LaunchPlan, usually for the bare window program, and reads the resulting
 * LaunchMeasurement: first paint, resident memory, settling of memory and screen, and failure
 * text. It also checks through a WindowProbe and /proc that no window or process is left behind.
 */
#include "bench/LaunchMeasurement.h"
#include "bench/AccessibleTreeReader.h"
#include "bench/LaunchWorkOnScreen.h"
#include "bench/WindowProbe.h"
#include "tests/support/PrivateAccessibilityBus.h"
#include "tests/support/PrivateXServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUuid>

#include <cstdlib>
#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The processes whose command line holds `marker`.
int processesWith(const QByteArray& marker)
{
    // Every /proc entry that is a directory is tried. Entries that are not processes, or have
    // ended, fail to open and are skipped.
    int count = 0;
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        QFile commandLine(u"/proc/"_s + entry + u"/cmdline"_s);
        if (commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(marker))
            ++count;
    }
    return count;
}

class LaunchMeasurementTest : public ::testing::Test {
protected:
    // The server is created before the tests' fixtures, because each fixture's probe reads
    // `server` when it is built.
    static void SetUpTestSuite()
    {
        server = std::make_unique<PrivateXServer>(PrivateXServer::Options{.screen = "1920x1080x24", .blackRoot = true});
        ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
        ::setenv("DISPLAY", server->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        // As on a desktop where a screen reader runs: the programs started publish their
        // accessible trees.
        ASSERT_TRUE(startPrivateAccessibilityBus());
    }
    // Ending the server after every test has run shuts down the display that all tests shared.
    static void TearDownTestSuite() { server.reset(); }

    // Each test needs a probe connected to the private display, or none of its window checks would
    // mean anything.
    void SetUp() override { ASSERT_TRUE(probe.isConnected()); }

    // The title passed to the program and the title waited for are kept apart, so a test can start
    // a window that never gets the title being waited for.
    static LaunchPlan bareWindow(const QString& argumentTitle, const QString& expectedTitle, int paintTimeoutMs)
    {
        return {.program = QStringLiteral(TRUNE_BARE_WINDOW_PROGRAM),
            .arguments = {argumentTitle},
            .windowTitle = expectedTitle,
            .paintTimeoutMs = paintTimeoutMs,
            .settleWindowMs = 1000,
            .memoryTimeoutMs = 20'000};
    }

    static inline std::unique_ptr<PrivateXServer> server;
    WindowProbe probe{QString::fromStdString(server->display())};
};

TEST_F(LaunchMeasurementTest, MeasuresTheBareWindowsFirstPaintAndSettledMemory)
{
    const QString title = u"Bare window ✓"_s;
    const LaunchMeasurement measurement = measureLaunch(bareWindow(title, title, 20'000), probe);
    ASSERT_EQ(measurement.failure, QString());
    ASSERT_TRUE(measurement.firstPaintMs);
    EXPECT_GT(*measurement.firstPaintMs, 0.0);
    EXPECT_LT(*measurement.firstPaintMs, 20'000.0);
    ASSERT_TRUE(measurement.residentBytes);
    EXPECT_GT(*measurement.residentBytes, 5 * 1024 * 1024) << "a Qt Widgets process";
    EXPECT_TRUE(measurement.memorySettled);
    EXPECT_FALSE(probe.findWindow(title)) << "the window is closed after the measurement";
}

TEST_F(LaunchMeasurementTest, AWindowThatNeverAppearsTimesOutAndLeavesNoProcess)
{
    // A fresh UUID is passed as the program's argument, so it appears in that process's command
    // line and nowhere else. A later count of zero then shows the timed-out process was ended.
    const QByteArray marker = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QElapsedTimer elapsed;
    elapsed.start();
    const LaunchMeasurement measurement
        = measureLaunch(bareWindow(QString::fromLatin1(marker), u"A title no window has"_s, 1500), probe);
    EXPECT_FALSE(measurement.firstPaintMs);
    EXPECT_FALSE(measurement.residentBytes);
    EXPECT_TRUE(measurement.failure.startsWith(u"no painted window titled \"A title no window has\""_s))
        << measurement.failure.toStdString();
    // This allows the 1500 ms paint time-out plus 7000 ms for ending the process and cleaning up.
    EXPECT_LT(elapsed.elapsed(), 1500 + 7000);
    EXPECT_EQ(processesWith(marker), 0);
}

TEST_F(LaunchMeasurementTest, AProgramThatEndsBeforePaintingFailsAtOnce)
{
    QElapsedTimer elapsed;
    elapsed.start();
    const LaunchMeasurement measurement
        = measureLaunch({.program = u"/bin/sh"_s, .arguments = {u"-c"_s, u"exit 4"_s}, .windowTitle = u"x"_s}, probe);
    EXPECT_TRUE(measurement.failure.contains(u"ended (status 4) before its window was painted"_s))
        << measurement.failure.toStdString();
    // A program that exits must be reported well before any paint time-out would end the wait.
    EXPECT_LT(elapsed.elapsed(), 5000);

    const LaunchMeasurement missing = measureLaunch({.program = u"/no/such/program"_s, .windowTitle = u"x"_s}, probe);
    EXPECT_TRUE(missing.failure.contains(u"cannot be started"_s)) << missing.failure.toStdString();
}

// A window whose pixels settle without the start-up work is not a complete screen: the screen is
// waited for until the time-out and then the measurement fails, naming what is missing.
TEST_F(LaunchMeasurementTest, AWindowThatNeverShowsTheStartUpWorkFails)
{
    const AccessibleTreeReader reader(20'000);
    ASSERT_EQ(reader.failure(), QString());
    const QString title = u"TruneUpdate — by Quorvane"_s;
    const LaunchWorkOnScreen work{.appNames = {u"Feedy"_s}, .outdatedCasks = 1, .outdatedFormulae = 2};
    int asked = 0;
    std::optional<QStringList> namesRead;
    LaunchPlan plan = bareWindow(title, title, 20'000);
    plan.screenSettleMs = 300;
    plan.screenTimeoutMs = 3000;
    // The callback receives the launched process id and returns an empty string once the start-up
    // work is shown. Otherwise it returns what is missing, which ends up in the failure text.
    plan.missingWork = [&](qint64 pid) {
        ++asked;
        namesRead = reader.namesShownBy(pid);
        return namesRead ? work.missingFrom(*namesRead) : u"no accessible tree"_s;
    };
    const LaunchMeasurement measurement = measureLaunch(plan, probe);
    ASSERT_TRUE(namesRead) << "the bare window's tree was read";
    EXPECT_TRUE(namesRead->contains(u"A bare Qt Widgets window"_s)) << namesRead->join(u" | "_s).toStdString();
    // With a 300 ms settle and a 3000 ms time-out, the still screen must be checked again, not
    // only once.
    EXPECT_GE(asked, 2) << "asked again while the screen stayed still";
    EXPECT_TRUE(measurement.failure.contains(u"did not show its start-up work within 3000 ms of its first paint: "
                                             u"1 of 1 apps not listed (\"Feedy\"); no \"1 cask · 2 formulae\""_s))
        << measurement.failure.toStdString();
    EXPECT_FALSE(probe.findWindow(title)) << "the window is closed after the measurement";
}

// The work may show only after the pixels first settled: the screen is complete once it shows it.
TEST_F(LaunchMeasurementTest, ASettledScreenCountsOnceItShowsTheStartUpWork)
{
    const QString title = u"Bare window"_s;
    int asked = 0;
    LaunchPlan plan = bareWindow(title, title, 20'000);
    plan.screenSettleMs = 300;
    // The callback returns "not yet" on its first two calls and an empty string on its third. An
    // exact count of 3 shows that asking stops as soon as the work is shown.
    plan.missingWork = [&](qint64) { return ++asked < 3 ? u"not yet"_s : QString(); };
    const LaunchMeasurement measurement = measureLaunch(plan, probe);
    ASSERT_EQ(measurement.failure, QString());
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(measurement.screenSettled);
    ASSERT_TRUE(measurement.completeScreenMs && measurement.firstPaintMs);
    EXPECT_GE(*measurement.completeScreenMs, *measurement.firstPaintMs);
    EXPECT_TRUE(measurement.residentBytes);
}

TEST(ResidentBytes, ReadsVmRssAndNothingForAProcessThatIsGone)
{
    // Our own process is a running Qt test, so its VmRss must be above 1 MiB.
    const std::optional<qint64> own = residentBytesOf(::getpid());
    ASSERT_TRUE(own);
    EXPECT_GT(*own, 1024 * 1024);
    // Pid 0 has no /proc entry, so no resident size can be read for it.
    EXPECT_FALSE(residentBytesOf(0));
}

} // namespace
