#include "app/ProgramEnd.h"
#include "app/viewmodel/StoredFileWrites.h"
#include "app/viewmodel/StudioThreadPools.h"
#include "core/records/UpdateConfigStore.h"
#include "tests/support/HeldStoreLock.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestWaits.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThreadPool>
#include <QTimeZone>
#include <QUuid>

#include <atomic>
#include <cstdio>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr int kExitCode = 3;

// What a quit whose bound is at most a second must have ended well within.
constexpr std::chrono::milliseconds quitWatchdog = 10s;

// Ends the death test's process with `message` on standard error unless it has ended within
// `watchdog` (grown with the load): a quit that never ends fails its test within seconds.
void endAfter(std::chrono::milliseconds watchdog, const char* message)
{
    std::thread([watchdog = scaledWithLoad(watchdog), message] {
        std::this_thread::sleep_for(watchdog);
        std::fputs(message, stderr);
        std::abort();
    }).detach();
}

std::latch& neverReleased()
{
    static auto* const latch = new std::latch(1);
    return *latch;
}

// A task that never hears a stop and never ends, as a parse or a walk that does not look at its
// stop token, a read from a file system that hangs, or a desktop opener that never answers.
void holdForever(QThreadPool& pool)
{
    pool.start([] { neverReleased().wait(); });
}

[[noreturn]] void quitWhileStuckOn(const std::function<std::vector<QThreadPool*>()>& pools)
{
    for (QThreadPool* pool : pools())
        holdForever(*pool);
    endAfter(quitWatchdog, "the quit did not end the process\n");
    const int returned = ProgramEnd({.quit = 1s}).end(kExitCode);
    std::fprintf(stderr, "the quit came back with %d instead of ending the process\n", returned);
    std::abort();
}

// What the program does between the quit's request and its end, when that takes longer than the
// bound: a window whose teardown waits for a task of its own, or the application object waiting
// for a pool.
[[noreturn]] void quitWhileTheTeardownHangs()
{
    ProgramEnd programEnd({.quit = 100ms});
    programEnd.begin();
    std::this_thread::sleep_for(scaledWithLoad(quitWatchdog));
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
    ProgramEnd programEnd({.quit = testDeadline()});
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
    StoredFileWrites::start(StudioThreadPools::settings(), u"the running write"_s, [heldBack, land] {
        heldBack->wait();
        land();
    });
    StoredFileWrites::start(StudioThreadPools::settings(), u"the queued write"_s, land);
    StudioThreadPools::history().start([heldBack] { heldBack->wait(); });
    StoredFileWrites::start(StudioThreadPools::history(), u"the write behind a read"_s, land);

    constexpr auto bound = 100ms;
    endAfter(bound * 20 + quitWatchdog, "the quit waited for the writes without end\n");
    ProgramEnd programEnd({.quit = bound});
    programEnd.begin();
    StoredFileWrites::start(StudioThreadPools::history(), u"the write accepted during the teardown"_s, land);
    std::thread([heldBack, bound] {
        std::this_thread::sleep_for(bound * 20);
        heldBack->count_down();
    }).detach();
    std::_Exit(programEnd.end(kExitCode));
}

// Where the end tells of a write that never landed: here standard error, marked, so that a death
// test reads it.
void printAsLogged(const QString& line)
{
    std::fprintf(stderr, "logged: %s\n", qPrintable(line));
}

// A settings or history write the program accepted before its quit can never land: the quit waits
// for it past its own bound, but only so long.
[[noreturn]] void quitWithAWriteThatNeverLands(const std::function<void()>& accept)
{
    endAfter(quitWatchdog, "the quit waited for the write without end\n");
    accept();
    std::_Exit(ProgramEnd({.quit = 100ms, .writesPastQuit = 200ms, .log = printAsLogged}).end(kExitCode));
}

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every line of the program's runtime log.
QString runtimeLog()
{
    const QDir logs(UpdateConfigStore::defaultDirectoryURL() + u"/logs"_s);
    QString lines;
    for (const QString& name : logs.entryList(QDir::Files))
        lines += QString::fromUtf8(fileContents(logs.filePath(name)));
    return lines;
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
                    &StudioThreadPools::history(), &StudioThreadPools::views(), &StudioThreadPools::settingsReads()};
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

// What the user waits at most once the program's quit is asked for: its bound for the work still
// running, and half a minute past it for a settings or history write that cannot land (another
// process holding the store's lock for ever). Counted from the request, whatever the machine's load.
TEST(ProgramEndTest, TheProgramsQuitGivesUpOnItsWorkAndThenOnItsWritesAtItsBounds)
{
    const auto request = std::chrono::steady_clock::time_point() + 1h;
    const ProgramEnd::Deadlines deadlines = ProgramEnd::deadlinesFor(request, {});
    EXPECT_EQ(deadlines.quit - request, 1500ms);
    EXPECT_EQ(deadlines.writes - request, 31'500ms);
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

// A write the quit cannot wait for any longer is not lost silently: the end names it, and the
// process ends. It counts from its acceptance until it has run, wherever it
// stands at the quit.
TEST(ProgramEndTest, AWriteStillPendingPastItsBoundIsNamedAndTheProcessEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* label;
        std::function<void()> accept;
        std::string named;
    } cases[] = {
        {"queued behind a read of the history that does not end",
            [] {
                holdForever(StudioThreadPools::history());
                StoredFileWrites::start(StudioThreadPools::history(), u"the write behind a read"_s, [] {});
            },
            "the write behind a read"},
        {"held while it runs",
            [] {
                auto* const running = new std::latch(1);
                StoredFileWrites::start(StudioThreadPools::settings(), u"the running write"_s, [running] {
                    running->count_down();
                    neverReleased().wait();
                });
                running->wait();
            },
            "the running write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EXIT(quitWithAWriteThatNeverLands(c.accept), testing::ExitedWithCode(kExitCode),
            "logged: Ended without writing " + c.named
                + "\nTruneUpdate: work still running at quit was left unfinished");
    }
}

// Another process holds the store's lock past the quit's wait for the writes it accepted (a copy
// suspended in a terminal in the middle of its own write): the program still ends, names on
// standard error and in the runtime log the entry and the setting it could not write, and leaves
// the files as they were.
TEST(ProgramEndTest, AQuitEndsWhileAnotherProcessHoldsTheStoreAndNamesWhatItCouldNotWrite)
{
    const TempHome home;
    UpdateConfigStore store(UpdateConfigStore::defaultDirectoryURL(), 500);
    const UpdateLogEntry earlier(QUuid::createUuid(), QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc()),
        u"Vela"_s, UpdateLogAction::sparkleDownload, std::nullopt, std::nullopt, UpdateLogStatus::success, QString());
    store.appendHistory(earlier);
    store.saveConfig(TruneUpdateConfig());
    const QByteArray storedConfig = fileContents(store.configURL());

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TRUNE_QUIT_PROBE), {});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return program.canReadLine() || program.state() != QProcess::Running; }));
    ASSERT_EQ(program.readLine(), "ready\n") << program.readAllStandardError().toStdString();

    HeldStoreLock lock(store.directoryURL());
    ASSERT_TRUE(lock.isHeld());
    program.write("quit\n");
    const bool ended = waitUntilWithin(quitWatchdog, [&] { return program.state() == QProcess::NotRunning; });
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the quit did not end while the lock was held";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 3);

    const QString printed = QString::fromUtf8(program.readAllStandardError());
    const QString logged = runtimeLog();
    for (const QString& what : {u"the history entry \"Lumen\" (brewUpgrade)"_s, u"the settings"_s}) {
        const QString told = u"Ended without writing "_s + what;
        EXPECT_TRUE(printed.contains(told)) << printed.toStdString();
        // A line of the log is a JSON object.
        EXPECT_TRUE(logged.contains(QString(told).replace(u'"', u"\\\""_s))) << logged.toStdString();
    }
    lock.release();
    EXPECT_EQ(store.loadHistory(), std::vector{earlier});
    EXPECT_EQ(fileContents(store.configURL()), storedConfig);
}
