#include "app/ProgramEnd.h"
#include "core/records/UpdateConfigStore.h"
#include "kit/platform/TruneBundle.h"
#include "tests/app/StudioTestHome.h"
#include "tests/support/AccessibilityBusPeer.h"
#include "tests/support/BundleMaker.h"
#include "tests/support/FakeBrew.h"
#include "tests/support/HeldStoreLock.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PrivateAccessibilityBus.h"
#include "tests/support/StandInTrayHost.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestWaits.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString studioTitle = u"TruneUpdate — by Quorvane"_s;
// What a quit must have done well within: its bound is 1.5 s.
constexpr std::chrono::milliseconds quitWatchdog = 4 * ProgramEnd::defaultBound;

QString xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(u"xdotool"_s, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The studio window of `pid` while it is shown; empty otherwise.
QString visibleStudioWindow(qint64 pid)
{
    return xdotool({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid), u"--name"_s, studioTitle})
        .section(u'\n', 0, 0);
}

// Gives the window the keyboard (there is no window manager on the test's X server) and types.
void typeInto(const QString& window, const QString& keys)
{
    xdotool({u"windowfocus"_s, u"--sync"_s, window});
    xdotool({u"key"_s, keys});
}

bool ownsName(const QString& name)
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(name).value();
}

bool ownsTheProgramsName()
{
    return ownsName(TruneBundle::main().bundleIdentifier());
}

// The process that owns `name` on the session bus; 0 when none does.
qint64 ownerOf(const QString& name)
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const QDBusReply<uint> pid = bus ? bus->servicePid(name) : QDBusReply<uint>();
    return pid.isValid() ? qint64(pid.value()) : 0;
}

qint64 ownerOfTheProgramsName()
{
    return ownerOf(TruneBundle::main().bundleIdentifier());
}

// The item `pid` shows in the tray (the bus name of the connection Qt keeps for it) while it shows
// one; empty otherwise.
QString trayItemOf(qint64 pid)
{
    for (const QString& item : standInTrayItems()) {
        if (ownerOf(item) == pid)
            return item;
    }
    return {};
}

void endProgram(QProcess& program)
{
    program.terminate();
    if (!program.waitForFinished(10000))
        program.kill();
    program.waitForFinished();
}

QByteArray homebrewFixture(const QString& name)
{
    return FakeBrew::fileContents(QStringLiteral(TRUNE_HOMEBREW_FIXTURE_DIR "/") + name);
}

// A stand-in brew in ~/.linuxbrew/bin, where the program looks for one, with packages to upgrade
// whose upgrades wait for release("upgrade").
struct OutdatedBrew {
    OutdatedBrew()
    {
        fake.respond({u"info"_s, u"--json=v2"_s, u"--installed"_s},
            {.stdoutPieces = {homebrewFixture(u"info-installed.json"_s)}});
        const QByteArray outdated = homebrewFixture(u"outdated.json"_s);
        fake.respond({u"outdated"_s, u"--json=v2"_s}, {.stdoutPieces = {outdated}});
        for (const QString& kind : {u"formulae"_s, u"casks"_s}) {
            for (const QJsonValue& package : QJsonDocument::fromJson(outdated)[kind].toArray()) {
                const QString name = package[u"name"_s].toString();
                fake.respond(
                    kind == u"casks"_s ? QStringList{u"upgrade"_s, u"--cask"_s, name} : QStringList{u"upgrade"_s, name},
                    {.gate = u"upgrade"_s});
            }
        }
        const QString folder = QDir::homePath() + u"/.linuxbrew/bin"_s;
        installed = QDir().mkpath(folder) && QFile::link(fake.executablePath(), folder + u"/brew"_s);
    }

    bool hasUpgraded() const
    {
        const std::vector<FakeBrew::Run> runs = fake.runs();
        return std::ranges::any_of(
            runs, [](const FakeBrew::Run& run) { return run.arguments.first() == u"upgrade"_s; });
    }

    FakeBrew fake;
    bool installed = false;
};

bool logHolds(const QString& text)
{
    const QDir logs(UpdateConfigStore::defaultDirectoryURL() + u"/logs"_s);
    for (const QString& name : logs.entryList(QDir::Files)) {
        if (FakeBrew::fileContents(logs.filePath(name)).contains(text.toUtf8()))
            return true;
    }
    return false;
}

// A home whose history holds one earlier entry, with a stand-in brew whose upgrades wait.
struct HomeWithHistory {
    HomeWithHistory() { store.appendHistory(earlier); }

    const TempHome home;
    OutdatedBrew brew;
    UpdateConfigStore store{UpdateConfigStore::defaultDirectoryURL(), 500};
    const UpdateLogEntry earlier{QUuid::createUuid(), QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc()),
        u"Lumen"_s, UpdateLogAction::brewUpgrade, std::nullopt, std::nullopt, UpdateLogStatus::success, u"lumen"_s};
};

// Starts the program (`path`) and asks it to upgrade every package, until brew is asked for an
// upgrade.
void startAndUpgradeAll(QProcess& program, const OutdatedBrew& brew, QString& window,
    const QString& path = QStringLiteral(TRUNE_PROGRAM_PATH))
{
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(path, {});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return !(window = visibleStudioWindow(program.processId())).isEmpty(); }));
    // "Upgrade All Homebrew" does nothing until brew's packages are in; once it runs, a press more
    // is refused while the upgrades wait.
    ASSERT_TRUE(waitUntil([&] {
        if (brew.hasUpgraded())
            return true;
        typeInto(window, u"ctrl+shift+u"_s);
        return false;
    }));
}

// Lets the upgrades end, until the program has logged the batch's success; the write of its
// history entry comes next.
void finishBatch(OutdatedBrew& brew)
{
    brew.fake.release(u"upgrade"_s);
    ASSERT_TRUE(waitUntil([] { return logHolds(u"Batch Homebrew upgrade succeeded"_s); }));
}

} // namespace

// Two real launches of bin/truneupdate in a private home on the private session bus (where the
// stand-in tray host runs, so closing the window keeps the first running).
TEST(SecondLaunchTest, ASecondLaunchFrontsTheFirstAndExitsAndCtrlQQuits)
{
    const TempHome home;
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    ASSERT_FALSE(ownsTheProgramsName());
    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QStringLiteral(TRUNE_PROGRAM_PATH), {});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(waitUntil(ownsTheProgramsName));
    ASSERT_TRUE(waitUntil([&] { return !visibleStudioWindow(first.processId()).isEmpty(); }));

    // Closed, the window hides; the program stays in the tray. Shortly after its start the program
    // brings its window forward once more, which brings back a window closed before then: close
    // until the window stays closed.
    ASSERT_TRUE(waitUntil([&] {
        const QString shown = visibleStudioWindow(first.processId());
        if (shown.isEmpty())
            return true;
        typeInto(shown, u"ctrl+w"_s);
        return false;
    }));
    EXPECT_EQ(first.state(), QProcess::Running);

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QStringLiteral(TRUNE_PROGRAM_PATH), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return !visibleStudioWindow(first.processId()).isEmpty(); }))
        << "the running copy showed its studio again";
    EXPECT_EQ(first.state(), QProcess::Running);

    typeInto(visibleStudioWindow(first.processId()), u"ctrl+q"_s);
    ASSERT_TRUE(waitUntilWithin(quitWatchdog, [&] { return first.state() == QProcess::NotRunning; }));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(waitUntil([] { return !ownsTheProgramsName(); }));
}

// The demo runs the program on a throwaway home as an instance of its own: started while the
// user's own copy runs, it comes up beside it instead of fronting it, and a later plain launch
// still fronts the user's copy and steps aside.
TEST(SecondLaunchTest, AnInstanceOfItsOwnRunsBesideTheUsersCopy)
{
    const TempHome home;
    ASSERT_FALSE(ownsTheProgramsName());
    QProcess own;
    own.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    own.start(QStringLiteral(TRUNE_PROGRAM_PATH), {});
    ASSERT_TRUE(own.waitForStarted());
    ASSERT_TRUE(waitUntil(ownsTheProgramsName));
    ASSERT_TRUE(waitUntil([&] { return !visibleStudioWindow(own.processId()).isEmpty(); }));

    const QTemporaryDir demoHome;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.insert(QString::fromLatin1(variable), demoHome.path());
    environment.insert(u"TRUNE_INSTANCE_NAME"_s, u"Demo"_s);
    QProcess demo;
    demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    demo.setProcessEnvironment(environment);
    demo.start(QStringLiteral(TRUNE_PROGRAM_PATH), {});
    ASSERT_TRUE(demo.waitForStarted());
    EXPECT_TRUE(waitUntil([] { return ownsName(TruneBundle::main().bundleIdentifier() + u".Demo"_s); }));
    EXPECT_TRUE(waitUntil([&] { return !visibleStudioWindow(demo.processId()).isEmpty(); }))
        << "the demo shows its own window";
    EXPECT_EQ(demo.state(), QProcess::Running);
    EXPECT_EQ(own.state(), QProcess::Running);
    EXPECT_TRUE(ownsTheProgramsName());

    QProcess later;
    later.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    later.start(QStringLiteral(TRUNE_PROGRAM_PATH), {});
    ASSERT_TRUE(later.waitForFinished(20000));
    EXPECT_EQ(later.exitCode(), 0) << "a plain launch fronts the user's copy and steps aside";
    EXPECT_EQ(own.state(), QProcess::Running);
    EXPECT_EQ(demo.state(), QProcess::Running);

    endProgram(demo);
    endProgram(own);
}

// Another program owns the program's name on the session bus and answers nothing: the launch
// neither hangs nor steps aside for it, and says so in a dialog over the studio window.
TEST(SecondLaunchTest, ALaunchStartsAnywayAndSaysSoWhenAnotherProgramHoldsTheName)
{
    const TempHome home;
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    const QString name = TruneBundle::main().bundleIdentifier();
    ASSERT_TRUE(bus.registerService(name)) << "the test process stands in for the other program";

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    program.start(QStringLiteral(TRUNE_PROGRAM_PATH), {});
    ASSERT_TRUE(program.waitForStarted());
    const auto visibleWindowNamed = [&](const QString& title) {
        return xdotool(
            {u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(program.processId()), u"--name"_s, title})
            .section(u'\n', 0, 0);
    };
    EXPECT_TRUE(waitUntil([&] { return !visibleStudioWindow(program.processId()).isEmpty(); }))
        << "the program started anyway";
    EXPECT_TRUE(waitUntil([&] { return !visibleWindowNamed(u"^TruneUpdate$"_s).isEmpty(); }))
        << "the dialog tells the user";
    EXPECT_EQ(program.state(), QProcess::Running);
    // Printed before the window shows, but read here only as this process's events come round.
    QString printed;
    EXPECT_TRUE(waitUntil([&] {
        printed += QString::fromUtf8(program.readAllStandardError());
        return printed.contains(u"starting anyway"_s);
    })) << printed.toStdString();

    endProgram(program);
    bus.unregisterService(name);
}

// Ctrl+Q while the update check waits on a feed that never answers ends the program at once: it
// hangs up on the feed instead of waiting for it, and nothing it left running holds it up.
TEST(ProgramQuitTest, CtrlQDuringAnUpdateCheckHangsUpOnAStalledFeedAndExits)
{
    const TempHome home;
    LoopbackHttpServer server;
    LoopbackHttpServer::Response silent = LoopbackHttpServer::Response::ok({});
    silent.delayMs = 3'600'000;
    server.setResponse(u"/silent.xml"_s, silent);
    BundleMaker::makeAppBundle(home.filePath(u"Applications/Silent Feed.app"_s),
        {.info = QVariantMap{{u"CFBundleIdentifier"_s, u"com.example.silent"_s}, {u"CFBundleName"_s, u"Silent Feed"_s},
             {u"CFBundleShortVersionString"_s, u"1.0"_s}, {u"SUFeedURL"_s, server.url(u"/silent.xml"_s)}}});

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(TRUNE_PROGRAM_PATH), {});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return !server.requests(u"/silent.xml"_s).empty(); }));
    ASSERT_TRUE(waitUntil([&] { return !visibleStudioWindow(program.processId()).isEmpty(); }));

    typeInto(visibleStudioWindow(program.processId()), u"ctrl+q"_s);
    const bool exited = waitUntilWithin(quitWatchdog, [&] { return program.state() == QProcess::NotRunning; });
    if (!exited) {
        program.kill();
        program.waitForFinished();
    }
    ASSERT_TRUE(exited);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    ASSERT_TRUE(server.waitUntilSettled());
    const std::vector<LoopbackHttpServer::Request> requests = server.requests(u"/silent.xml"_s);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].clientHungUp);
    EXPECT_FALSE(requests[0].completed);
}

// The user upgrades every package and quits at once, while the history's write that records the
// batch cannot finish until well after the quit's bound has passed (as a write of a history at its
// size cap on a busy machine): the process waits for it, and the entry is on disk.
TEST(ProgramQuitTest, AQuitRightAfterABatchUpgradeKeepsItsHistoryEntry)
{
    HomeWithHistory scene;
    ASSERT_TRUE(scene.brew.installed);
    UpdateConfigStore& store = scene.store;

    QProcess program;
    QString window;
    ASSERT_NO_FATAL_FAILURE(startAndUpgradeAll(program, scene.brew, window));
    HeldStoreLock lock(store.directoryURL());
    ASSERT_TRUE(lock.isHeld());
    ASSERT_NO_FATAL_FAILURE(finishBatch(scene.brew));
    typeInto(window, u"ctrl+q"_s);
    program.waitForFinished(int(3 * ProgramEnd::defaultBound.count()));
    lock.release();

    ASSERT_TRUE(waitUntilWithin(quitWatchdog, [&] { return program.state() == QProcess::NotRunning; }))
        << "the quit ended once its write landed";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    const std::vector<UpdateLogEntry> history = store.loadHistory();
    ASSERT_EQ(history.size(), 2u) << "the batch's entry was lost";
    EXPECT_TRUE(history.front().appName.startsWith(u"Homebrew Batch"_s)) << history.front().appName.toStdString();
    EXPECT_EQ(history.back(), scene.earlier);
}

// The user quits while the history's write of the batch waits for the store, whose lock another
// copy's write holds, and starts the program again at once. From the quit on nothing of the
// quitting copy is seen or answers, though it runs until its write lands: the new launch is an
// ordinary start, the one running copy at once, whose read of the history waits behind the pending
// write. The quitting copy's entry lands once the lock is free.
TEST(ProgramQuitTest, ALaunchWhileTheQuitStillWritesIsAnOrdinaryStart)
{
    HomeWithHistory scene;
    ASSERT_TRUE(scene.brew.installed);
    UpdateConfigStore& store = scene.store;

    QProcess first;
    QString window;
    ASSERT_NO_FATAL_FAILURE(
        startAndUpgradeAll(first, scene.brew, window, QStringLiteral(TRUNE_LONG_WRITES_PROGRAM_PATH)));
    QString firstTrayItem;
    ASSERT_TRUE(waitUntil([&] { return !(firstTrayItem = trayItemOf(first.processId())).isEmpty(); }));
    HeldStoreLock lock(store.directoryURL());
    ASSERT_TRUE(lock.isHeld());
    ASSERT_NO_FATAL_FAILURE(finishBatch(scene.brew));
    ASSERT_TRUE(waitUntil([&] { return lock.waitingProcesses().contains(first.processId()); }))
        << "the batch's entry waits for the store";
    typeInto(window, u"ctrl+q"_s);
    // The quitting copy waits for its write for as long as the lock is held.
    ASSERT_TRUE(waitUntilWithin(quitWatchdog, [&] { return ownerOfTheProgramsName() == 0; }))
        << "the quitting copy let go of its name at once";
    EXPECT_TRUE(waitUntilWithin(quitWatchdog, [&] { return visibleStudioWindow(first.processId()).isEmpty(); }))
        << "its window went at once";
    EXPECT_TRUE(waitUntilWithin(quitWatchdog, [&] { return ownerOf(firstTrayItem) == 0; }))
        << "its tray item went at once";
    ASSERT_EQ(first.state(), QProcess::Running) << "the quitting copy ended before its write could land";

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QStringLiteral(TRUNE_PROGRAM_PATH), {});
    ASSERT_TRUE(second.waitForStarted());
    EXPECT_TRUE(waitUntil([&] { return ownerOfTheProgramsName() == second.processId(); }));
    EXPECT_TRUE(waitUntil([&] { return !visibleStudioWindow(second.processId()).isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return !trayItemOf(second.processId()).isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return lock.waitingProcesses().contains(second.processId()); }))
        << "the new copy reads the history behind the pending write";
    // The global hot key is the new copy's: it brings back its closed window.
    ASSERT_TRUE(waitUntil([&] {
        const QString shown = visibleStudioWindow(second.processId());
        if (shown.isEmpty())
            return true;
        typeInto(shown, u"ctrl+w"_s);
        return false;
    }));
    xdotool({u"key"_s, u"ctrl+alt+u"_s});
    EXPECT_TRUE(waitUntil([&] { return !visibleStudioWindow(second.processId()).isEmpty(); }));
    ASSERT_EQ(first.state(), QProcess::Running) << "the quitting copy ended before its write could land";

    lock.release();
    ASSERT_TRUE(waitUntilWithin(quitWatchdog, [&] { return first.state() == QProcess::NotRunning; }))
        << "the quitting copy ended once its write landed";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    const std::vector<UpdateLogEntry> history = store.loadHistory();
    ASSERT_EQ(history.size(), 2u) << "the batch's entry was lost";
    EXPECT_TRUE(history.front().appName.startsWith(u"Homebrew Batch"_s)) << history.front().appName.toStdString();
    EXPECT_EQ(second.state(), QProcess::Running);
    endProgram(second);
}

// The user upgrades every package, ticks a setting and quits while another process holds the
// store's lock, and starts the program again at once, where a second setting is ticked before the
// lock is let go. The new copy shows the first tick once the quitting copy has written it, keeps
// its own, and the settings file keeps both whichever copy's write landed first.
TEST(ProgramQuitTest, ASettingChangedJustBeforeAQuitIsSeenAndKeptByACopyStartedDuringIt)
{
    ASSERT_TRUE(startPrivateAccessibilityBus());
    ASSERT_TRUE(waitUntil([] { return ownsName(u"org.a11y.Bus"_s); }));
    const QString settingsTab = u"Settings"_s;
    const QString prereleases = u"Include prerelease/beta Sparkle builds"_s;
    const QString cleanup = u"Auto-run brew cleanup after upgrades"_s;
    constexpr auto checked = AccessibilityBusPeer::State::checked;
    HomeWithHistory scene;
    ASSERT_TRUE(scene.brew.installed);
    UpdateConfigStore& store = scene.store;

    QProcess first;
    QString window;
    ASSERT_NO_FATAL_FAILURE(
        startAndUpgradeAll(first, scene.brew, window, QStringLiteral(TRUNE_LONG_WRITES_PROGRAM_PATH)));
    HeldStoreLock lock(store.directoryURL());
    ASSERT_TRUE(lock.isHeld());
    ASSERT_NO_FATAL_FAILURE(finishBatch(scene.brew));
    AccessibilityBusPeer firstCopy;
    ASSERT_TRUE(firstCopy.connect(first.processId()));
    ASSERT_TRUE(waitUntil([&] { return firstCopy.press(settingsTab); }));
    ASSERT_TRUE(waitUntil([&] { return firstCopy.press(prereleases); }));
    ASSERT_TRUE(waitUntil([&] { return firstCopy.has(prereleases, checked) == true; }));
    typeInto(window, u"ctrl+q"_s);
    ASSERT_TRUE(waitUntilWithin(quitWatchdog, [&] { return ownerOfTheProgramsName() == 0; }))
        << "the quitting copy let go of its name at once";

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QStringLiteral(TRUNE_PROGRAM_PATH), {});
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return !visibleStudioWindow(second.processId()).isEmpty(); }));
    AccessibilityBusPeer secondCopy;
    ASSERT_TRUE(secondCopy.connect(second.processId()));
    ASSERT_TRUE(waitUntil([&] { return secondCopy.press(settingsTab); }));
    ASSERT_TRUE(waitUntil([&] { return secondCopy.press(cleanup); }));
    ASSERT_TRUE(waitUntil([&] { return secondCopy.has(cleanup, checked) == true; }));
    EXPECT_TRUE(waitUntil([&] {
        return processesWaitingForALockOn(store.directoryURL()).contains(second.processId());
    })) << "the new copy reads the settings again only once the quitting copy has ended";
    ASSERT_EQ(first.state(), QProcess::Running) << "the quitting copy ended before its writes could land";

    lock.release();
    ASSERT_TRUE(waitUntilWithin(quitWatchdog, [&] { return first.state() == QProcess::NotRunning; }))
        << "the quitting copy ended once its writes landed";
    EXPECT_TRUE(waitUntil([&] { return secondCopy.has(prereleases, checked) == true; }))
        << "the new copy shows the setting the quitting copy wrote";
    EXPECT_EQ(secondCopy.has(cleanup, checked), true) << "the new copy's own change stands";
    typeInto(visibleStudioWindow(second.processId()), u"ctrl+q"_s);
    ASSERT_TRUE(waitUntilWithin(quitWatchdog, [&] { return second.state() == QProcess::NotRunning; }));
    const TruneUpdateConfig config = store.loadConfig();
    EXPECT_TRUE(config.includePrereleases) << "the quitting copy's change was lost";
    EXPECT_TRUE(config.autoCleanupAfterBrewUpgrade) << "the new copy's change was lost";
    EXPECT_EQ(store.loadHistory().size(), 2u) << "the batch's entry was lost";
}

// The settings file goes while the program runs (deleted alone or with its folder, or left half
// written) between two ticks of the user's: the file the quit leaves holds both ticks, and the
// other settings as the studio showed them.
TEST(ProgramQuitTest, ASettingTickedAfterTheSettingsFileWentKeepsTheEarlierTick)
{
    ASSERT_TRUE(startPrivateAccessibilityBus());
    ASSERT_TRUE(waitUntil([] { return ownsName(u"org.a11y.Bus"_s); }));
    const QString prereleases = u"Include prerelease/beta Sparkle builds"_s;
    const QString cleanup = u"Auto-run brew cleanup after upgrades"_s;
    constexpr auto checked = AccessibilityBusPeer::State::checked;
    const struct {
        const char* label;
        std::function<void(const UpdateConfigStore&)> meanwhile;
    } cases[] = {
        {"the file deleted", [](const UpdateConfigStore& store) { QFile::remove(store.configURL()); }},
        {"the folder deleted", [](const UpdateConfigStore& store) { QDir(store.directoryURL()).removeRecursively(); }},
        {"a half-written file",
            [](const UpdateConfigStore& store) {
                QFile file(store.configURL());
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(R"({"autoCheckIntervalHours": 12, "autoClea)");
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TempHome home;
        const UpdateConfigStore store(UpdateConfigStore::defaultDirectoryURL(), 500);
        UpdateConfigStore(store.directoryURL(), 500).saveConfig({.autoCheckIntervalHours = 12});
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(TRUNE_PROGRAM_PATH), {});
        ASSERT_TRUE(program.waitForStarted());
        QString window;
        ASSERT_TRUE(waitUntil([&] { return !(window = visibleStudioWindow(program.processId())).isEmpty(); }));
        AccessibilityBusPeer peer;
        ASSERT_TRUE(peer.connect(program.processId()));
        ASSERT_TRUE(waitUntil([&] { return peer.press(u"Settings"_s); }));
        ASSERT_TRUE(waitUntil([&] { return peer.press(cleanup); }));
        ASSERT_TRUE(waitUntil([&] { return store.loadConfig().autoCleanupAfterBrewUpgrade; }));

        c.meanwhile(store);
        ASSERT_TRUE(waitUntil([&] { return peer.press(prereleases); }));
        ASSERT_TRUE(waitUntil([&] { return peer.has(prereleases, checked) == true; }));
        typeInto(window, u"ctrl+q"_s);
        ASSERT_TRUE(waitUntilWithin(quitWatchdog, [&] { return program.state() == QProcess::NotRunning; }));
        EXPECT_EQ(store.loadConfig(),
            (TruneUpdateConfig{
                .autoCheckIntervalHours = 12, .includePrereleases = true, .autoCleanupAfterBrewUpgrade = true}));
    }
}
