#include "app/viewmodel/UpdateStudioViewModel.h"

#include "app/viewmodel/StudioDerived.h"
#include "core/homebrew/HomebrewState.h"
#include "tests/app/BrewDeskFixture.h"
#include "tests/app/StudioTestHome.h"
#include "tests/core/homebrew/InstalledFakeBrew.h"
#include "tests/support/BundleMaker.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestWaits.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTimeZone>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>

using namespace Qt::StringLiterals;

namespace {

// Reads a fixture from the directory the build names. A missing file marks the test as failed but
// does not stop it, so the test goes on with whatever the read returns.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(TRUNE_HOMEBREW_FIXTURE_DIR "/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

// The exact argument lists the fake brew is told to answer. runsOf compares whole lists, so they
// must match what the view model passes, item for item.
const QStringList infoArguments{u"info"_s, u"--json=v2"_s, u"--installed"_s};
const QStringList outdatedArguments{u"outdated"_s, u"--json=v2"_s};

// Builds a feed with a single item. %1 fills the title, both links and the short version, and %2
// fills the build number: appcast("2.0", "200") offers a download ending in 2.0.zip, with build
// 200.
QByteArray appcast(const QString& version, const QString& build)
{
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
           "<item><title>Version %1</title>"
           "<sparkle:releaseNotesLink>https://notes.example/%1.html</sparkle:releaseNotesLink>"
           "<enclosure url=\"https://downloads.example/%1.zip\" sparkle:version=\"%2\" "
           "sparkle:shortVersionString=\"%1\" length=\"1\" type=\"application/octet-stream\"/>"
           "</item></channel></rss>\n"_s.arg(version, build)
               .toUtf8();
}

// The defaults give a thin arm64 executable, no feed and no store receipt, so each test sets only
// the facts its case turns on.
struct BundleFacts {
    QString name;
    QString bundleID;
    QString version;
    QByteArray executable = BundleMaker::thinMachO(BundleMaker::kCpuTypeArm64);
    std::optional<QString> feed = std::nullopt;
    bool appStoreReceipt = false;
};

// Writes one version into both version keys, and adds a feed key only when a feed is given. The
// bundle goes to folder/name.app, and makeAppBundle's result is passed back to the caller.
QString makeBundle(const QString& folder, const BundleFacts& facts)
{
    QVariantMap info{{u"CFBundleIdentifier"_s, facts.bundleID}, {u"CFBundleName"_s, facts.name},
        {u"CFBundleShortVersionString"_s, facts.version}, {u"CFBundleVersion"_s, facts.version}};
    if (facts.feed)
        info.insert(u"SUFeedURL"_s, *facts.feed);
    return BundleMaker::makeAppBundle(folder + u"/"_s + facts.name + u".app"_s,
        {.info = info,
            .executableName = u"main"_s,
            .executable = facts.executable,
            .appStoreReceipt = facts.appStoreReceipt});
}

// Hands out 1 000 000 000 s, then one second later on every call.
std::function<QDateTime()> steppingClock(std::shared_ptr<int> calls)
{
    // The counter is shared so that the test can read how often the model asked for the time. The
    // first call gives 1 000 000 000 and the second 1 000 000 001, which is the merge time the
    // first test expects.
    return [calls] { return QDateTime::fromSecsSinceEpoch(1'000'000'000 + (*calls)++, QTimeZone::utc()); };
}

// Counts only the runs whose whole argument list equals the one given. A run with extra or
// reordered arguments does not count.
int runsOf(const FakeBrew& fake, const QStringList& arguments)
{
    int count = 0;
    for (const FakeBrew::Run& run : fake.runs())
        count += run.arguments == arguments ? 1 : 0;
    return count;
}

// Each test gets a fresh temporary home and a fake brew installed in it. The brew is optional so
// that a test can reset it and run passes with no brew at all.
class RefreshPipelineTest : public ::testing::Test {
protected:
    void answerWithFixtures()
    {
        brew->fake.respond(infoArguments, {.stdoutPieces = {fixture("info-installed.json")}});
        brew->fake.respond(outdatedArguments, {.stdoutPieces = {fixture("outdated.json")}});
    }

    // The packages a pass should end with, computed by the same parse and merge over the same
    // fixture files. Both parses are dereferenced unchecked, so they must succeed on the fixtures.
    static std::vector<HomebrewItem> fixtureItems()
    {
        return HomebrewService::merge(*HomebrewService::parseInstalledInfoJSON(fixture("info-installed.json")),
            *HomebrewService::parseOutdatedJSON(fixture("outdated.json")), true);
    }

    StudioTestHome home;
    std::optional<InstalledFakeBrew> brew{std::in_place};
};

// Seven bundles, one for each case the pass tells apart: thin arm, thin intel, fat, store receipt,
// own feed, the vendor's bundle id, and a bundle brew knows as a cask that also has a feed.
TEST_F(RefreshPipelineTest, OneSeriesBringsEverySourceTogether)
{
    answerWithFixtures();
    LoopbackHttpServer server;
    server.setResponse(u"/feedy.xml"_s, LoopbackHttpServer::Response::ok(appcast(u"2.0"_s, u"200"_s)));
    server.setResponse(u"/firefox.xml"_s, LoopbackHttpServer::Response::ok(appcast(u"124.0.2"_s, u"124.0.2"_s)));

    const QString folder = home.applications();
    makeBundle(folder, {.name = u"Arm Native"_s, .bundleID = u"com.example.armnative"_s, .version = u"1.0"_s});
    makeBundle(folder,
        {.name = u"Intel Tool"_s,
            .bundleID = u"com.example.inteltool"_s,
            .version = u"3.1"_s,
            .executable = BundleMaker::thinMachO(BundleMaker::kCpuTypeX86_64)});
    makeBundle(folder,
        {.name = u"Fat App"_s,
            .bundleID = u"com.example.fat"_s,
            .version = u"5"_s,
            .executable = BundleMaker::fatMachO({BundleMaker::kCpuTypeX86_64, BundleMaker::kCpuTypeArm64})});
    makeBundle(folder,
        {.name = u"Store App"_s, .bundleID = u"com.example.store"_s, .version = u"2.2"_s, .appStoreReceipt = true});
    makeBundle(folder,
        {.name = u"Feedy"_s, .bundleID = u"net.feedy"_s, .version = u"1.0"_s, .feed = server.url(u"/feedy.xml"_s)});
    makeBundle(folder, {.name = u"Quorvane Beam"_s, .bundleID = u"com.quorvane.beam"_s, .version = u"1.4"_s});
    makeBundle(folder,
        {.name = u"Firefox"_s,
            .bundleID = u"org.mozilla.firefox"_s,
            .version = u"124.0.2"_s,
            .feed = server.url(u"/firefox.xml"_s)});

    UpdateStudioEnvironment environment = home.environment();
    const auto clockCalls = std::make_shared<int>(0);
    // The stepping clock makes the merge time exact instead of whatever the wall clock says.
    environment.now = steppingClock(clockCalls);
    UpdateStudioViewModel model(environment);
    ASSERT_TRUE(waitForFirstRefresh(model));
    // A reference to the model's live state. Every read below sees the state as it stands at that
    // moment, which is why the size check further down can simply poll it.
    const StudioState& state = model.state();
    // The Homebrew metadata took the first time, the feed merge the second.
    const QDateTime mergeTime = QDateTime::fromSecsSinceEpoch(1'000'000'001, QTimeZone::utc());

    struct Expected {
        QString name;
        AppOriginKind origin;
        AppArchitecture architecture;
        std::optional<QString> latestVersion;
        bool updateAvailable;
        std::optional<QString> downloadURL;
        std::optional<QString> releaseNotesURL;
        std::optional<QString> caskToken;
        std::optional<QDateTime> lastCheckedAt;
    };
    // Listed by name in alphabetical order, because the loop below compares the model's list index
    // by index with this one.
    const Expected expected[] = {
        {u"Arm Native"_s, AppOriginKind::direct, AppArchitecture::appleSilicon, {}, false, {}, {}, {}, {}},
        {u"Fat App"_s, AppOriginKind::direct, AppArchitecture::universal, {}, false, {}, {}, {}, {}},
        {u"Feedy"_s, AppOriginKind::sparkle, AppArchitecture::appleSilicon, u"2.0"_s, true,
            u"https://downloads.example/2.0.zip"_s, u"https://notes.example/2.0.html"_s, {}, mergeTime},
        // Homebrew's verdict stands against a feed that offers nothing newer; the feed fills the links.
        {u"Firefox"_s, AppOriginKind::homebrewCask, AppArchitecture::appleSilicon, u"125.0.3"_s, true,
            u"https://downloads.example/124.0.2.zip"_s, u"https://notes.example/124.0.2.html"_s, u"firefox"_s,
            mergeTime},
        {u"Intel Tool"_s, AppOriginKind::direct, AppArchitecture::intel, {}, false, {}, {}, {}, {}},
        {u"Quorvane Beam"_s, AppOriginKind::quorvane, AppArchitecture::appleSilicon, {}, false, {}, {}, {}, {}},
        {u"Store App"_s, AppOriginKind::appStore, AppArchitecture::appleSilicon, {}, false, {}, {}, {}, {}},
    };
    // Asserted rather than expected, because the indexing below would run past the end if the list
    // were shorter.
    ASSERT_EQ(state.installedApps.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& want = expected[i];
        const InstalledAppRecord& app = state.installedApps[i];
        SCOPED_TRACE(want.name.toStdString());
        EXPECT_EQ(app.name, want.name);
        EXPECT_EQ(app.origin, want.origin);
        EXPECT_EQ(app.architecture, want.architecture);
        EXPECT_EQ(app.latestVersion, want.latestVersion);
        EXPECT_EQ(app.updateAvailable, want.updateAvailable);
        EXPECT_EQ(app.downloadURL, want.downloadURL);
        EXPECT_EQ(app.releaseNotesURL, want.releaseNotesURL);
        EXPECT_EQ(app.homebrewCaskToken, want.caskToken);
        EXPECT_EQ(app.lastCheckedAt, want.lastCheckedAt);
    }
    EXPECT_EQ(state.homebrewItems, fixtureItems());
    EXPECT_EQ(state.brewExecutablePath, brew->fake.executablePath());
    EXPECT_EQ(state.lastCheckDate, mergeTime);
    EXPECT_FALSE(state.isScanningApps);
    EXPECT_FALSE(state.isCheckingUpdates);
    // Two apps have an update: the one with its own feed, and the cask whose version brew reports
    // as newer.
    EXPECT_EQ(model.menuBarBadgeCount(), 2);
    // The closing line counts the seven bundles, the two updates, and the fixture's eleven
    // packages with five outdated.
    EXPECT_EQ(home.logMessages(TruneLogLevel::info, u"scan"_s),
        (QStringList{u"Starting app inventory scan and update check"_s,
            u"Scan finished: 7 app(s) (2 update(s)), 11 Homebrew item(s) (5 outdated, 0 outdated deps)"_s}));
    // Sizes arrive after the list, measured in the background.
    ASSERT_TRUE(waitUntil([&] {
        // Polled, because sizes are applied in later batches after the list itself has arrived.
        return std::all_of(state.installedApps.begin(), state.installedApps.end(),
            [](const InstalledAppRecord& app) { return app.sizeBytes > 0; });
    }));
}

// The closing line counts outdated casks and requested formulae as outdated, and outdated
// formulae that are there only as dependencies apart.
TEST_F(RefreshPipelineTest, TheClosingLineCountsOutdatedDependenciesApart)
{
    // Two outdated packages that count as outdated (a cask and a requested formula), one outdated
    // dependency counted apart, and one cask that is current.
    answerWithPackages(brew->fake,
        {{.name = u"alpha-app"_s, .isCask = true, .latest = u"2.0"_s, .outdated = true},
            {.name = u"bat"_s, .latest = u"2.0"_s, .outdated = true},
            {.name = u"libdep"_s, .latest = u"2.0"_s, .outdated = true, .onRequest = false},
            {.name = u"current-app"_s, .isCask = true}});
    UpdateStudioViewModel model(home.environment());
    ASSERT_TRUE(waitForFirstRefresh(model));
    EXPECT_EQ(home.logMessages(TruneLogLevel::info, u"scan"_s).last(),
        u"Scan finished: 0 app(s) (0 update(s)), 4 Homebrew item(s) (2 outdated, 1 outdated deps)"_s);
}

// Three requests made while one pass is already running: the first starts a pass, and the other
// two arrive during it and fold into one more pass.
TEST_F(RefreshPipelineTest, RequestsDuringAPassMakeOneMorePassAndAllWaitForIt)
{
    answerWithFixtures();
    UpdateStudioViewModel model(home.environment());
    ASSERT_TRUE(waitForFirstRefresh(model));
    const int before = runsOf(brew->fake, infoArguments);

    std::vector<int> passesSeenAtCompletion;
    // Each completion records how many info runs it has seen so far. A completion that ran before
    // the second pass ended would record 1 here instead of 2.
    const auto waiter = [&] {
        passesSeenAtCompletion.push_back(runsOf(brew->fake, infoArguments) - before);
        EXPECT_FALSE(model.state().isCheckingUpdates);
    };
    model.refreshAllAndCheckUpdates(waiter);
    model.refreshAllAndCheckUpdates(waiter);
    model.refreshAllAndCheckUpdates(waiter);
    // The completions are never called inside the request; they run only once the passes are over.
    EXPECT_TRUE(passesSeenAtCompletion.empty());
    ASSERT_TRUE(waitUntil([&] { return passesSeenAtCompletion.size() == 3; }));
    EXPECT_EQ(passesSeenAtCompletion, (std::vector{2, 2, 2}));
    ASSERT_TRUE(waitForStudioWork());
    // Only two passes ran for the three requests, yet each request still logged its own start
    // line.
    EXPECT_EQ(runsOf(brew->fake, infoArguments) - before, 2);
    EXPECT_EQ(
        home.logMessages(TruneLogLevel::info, u"scan"_s).count(u"Starting app inventory scan and update check"_s), 3);
}

// A refresh keeps the texts the list holds for the packages brew reports as they were, rather
// than a second copy of each, and takes the new state of the one that changed.
TEST_F(RefreshPipelineTest, ARefreshSharesTheTextsOfUnchangedPackagesWithTheListItReplaces)
{
    answerWithPackages(brew->fake, {{.name = u"bat"_s}, {.name = u"wget"_s}});
    UpdateStudioViewModel model(home.environment());
    ASSERT_TRUE(waitForFirstRefresh(model));
    const std::vector<HomebrewItem> before = model.state().homebrewItems;
    ASSERT_EQ(before.size(), 2u);

    // On the first round bat is unchanged, because 1.0 is not outdated. On the second it changes,
    // because 2.0 is marked outdated.
    for (const QString& latest : {u"1.0"_s, u"2.0"_s}) {
        SCOPED_TRACE(latest.toStdString());
        answerWithPackages(
            brew->fake, {{.name = u"bat"_s, .latest = latest, .outdated = latest != u"1.0"_s}, {.name = u"wget"_s}});
        ASSERT_TRUE(refreshAndWait(model));
        const std::vector<HomebrewItem>& after = model.state().homebrewItems;
        const auto wget = std::ranges::find(after, u"wget"_s, &HomebrewItem::name);
        ASSERT_NE(wget, after.end());
        // Shared data means the refresh kept the list's existing string for wget rather than a
        // fresh copy parsed from brew's new answer. before[1] is wget, the second of the two
        // packages in the list.
        EXPECT_TRUE(wget->name.isSharedWith(before[1].name));
        EXPECT_TRUE(wget->fullName.isSharedWith(before[1].fullName));
        const auto bat = std::ranges::find(after, u"bat"_s, &HomebrewItem::name);
        ASSERT_NE(bat, after.end());
        EXPECT_EQ(bat->latestVersion, latest);
    }
}

// A scan may list a bundle just before a copy of it goes to the Trash: the alert filed meanwhile
// is left for the next pass to judge, not taken for stale on the word of the listing before it.
TEST_F(RefreshPipelineTest, AnAlertFiledWhileAScanRunsIsJudgedByTheNextPassOnly)
{
    answerWithFixtures();
    makeBundle(home.applications(), {.name = u"Prism"_s, .bundleID = u"com.example.prism"_s, .version = u"1.0"_s});
    UpdateStudioViewModel model(home.environment());
    ASSERT_TRUE(waitForFirstRefresh(model));
    const StudioState& state = model.state();

    // Brew's answer, and with it the end of the pass, waits for the test's word.
    brew->fake.respond(infoArguments, {.stdoutPieces = {fixture("info-installed.json")}, .gate = u"info"_s});
    bool refreshed = false;
    model.refreshAllAndCheckUpdates([&] { refreshed = true; });
    // The scan part of the pass is done, but the pass itself is still held open by the gated brew
    // answer.
    ASSERT_TRUE(waitUntil([&] { return !state.isScanningApps; }));
    ASSERT_TRUE(
        std::ranges::any_of(state.installedApps, [](const InstalledAppRecord& app) { return app.name == u"Prism"_s; }));
    const QString trashed = home.home.filePath(u"Trashed/Prism.app"_s);
    ASSERT_TRUE(QDir().mkpath(trashed));
    // The alert is filed while that pass is still open, and the pass's listing was taken before
    // the copy went to the Trash.
    const TrashLeftoverAlert alert(
        QUuid::createUuid(), u"Prism"_s, u"com.example.prism"_s, trashed, QDateTime::currentDateTimeUtc(), {});
    model.receiveTrashAlert(alert);
    brew->fake.release(u"info"_s);
    ASSERT_TRUE(waitUntil([&] { return refreshed; }));
    // The alert survives the pass that was running when it came in, even though that pass listed
    // Prism as installed.
    EXPECT_EQ(state.trashAlerts, std::vector{alert});

    // Prism is still installed, as the next pass's listing shows: now the alert is stale.
    ASSERT_TRUE(refreshAndWait(model));
    EXPECT_TRUE(state.trashAlerts.empty());
}

TEST_F(RefreshPipelineTest, WithoutBrewThePackagesEmptyQuietly)
{
    answerWithFixtures();
    UpdateStudioViewModel model(home.environment());
    ASSERT_TRUE(waitForFirstRefresh(model));
    ASSERT_FALSE(model.state().homebrewItems.empty());

    // The fake is dropped and NoBrewAnywhere is in scope, so the next pass runs without brew.
    brew.reset();
    const NoBrewAnywhere noBrew;
    ASSERT_TRUE(refreshAndWait(model));
    EXPECT_TRUE(model.state().homebrewItems.empty());
    EXPECT_EQ(model.state().brewExecutablePath, std::nullopt);
    // A brew that cannot be found is not logged as a failure.
    EXPECT_TRUE(home.logMessages(TruneLogLevel::warn, u"homebrew"_s).isEmpty());
}

TEST_F(RefreshPipelineTest, BrewFailingTwiceKeepsThePreviousPackagesAndWarnsOnce)
{
    const FakeBrew::Response refused{.stderr = "Error: Permission denied @ rb_sysopen\n", .exitCode = 1};
    const FakeBrew::Response installed{.stdoutPieces = {fixture("info-installed.json")}};
    brew->fake.respond(outdatedArguments, {.stdoutPieces = {fixture("outdated.json")}});
    // Answers in turn: the first refresh succeeds; the second fails on both its run and its retry;
    // the third fails once and then succeeds.
    brew->fake.respondInTurn(infoArguments, {installed, refused, refused, refused, installed});
    UpdateStudioViewModel model(home.environment());
    ASSERT_TRUE(waitForFirstRefresh(model));
    const std::vector<HomebrewItem> first = model.state().homebrewItems;
    ASSERT_EQ(first, fixtureItems());

    ASSERT_TRUE(refreshAndWait(model));
    // One run for the first refresh, then two for the second (the failed run and the failed
    // retry), which makes three.
    EXPECT_EQ(runsOf(brew->fake, infoArguments), 3);
    EXPECT_EQ(model.state().homebrewItems, first);
    EXPECT_EQ(home.logMessages(TruneLogLevel::warn, u"homebrew"_s),
        QStringList{u"Homebrew metadata fetch failed: Error: Permission denied @ rb_sysopen"_s});

    // One failure, then the retry works: no warning.
    ASSERT_TRUE(refreshAndWait(model));
    // Two more runs: the failure and the retry that worked. The packages stay as they were, and no
    // second warning is logged.
    EXPECT_EQ(runsOf(brew->fake, infoArguments), 5);
    EXPECT_EQ(model.state().homebrewItems, first);
    EXPECT_EQ(home.logMessages(TruneLogLevel::warn, u"homebrew"_s).size(), 1);
}

// A measure that can hold its callers until the test lets them go, and counts them.
class GatedMeasure final {
public:
    // Counts the caller as running, records the highest number running at once, and blocks until
    // open. The 5 ms pause after release runs outside the lock, so callers overlap as they finish.
    // The answer is read last: with answer 7 and a 40-character path the call returns 7040.
    qint64 operator()(const QString& path)
    {
        std::unique_lock lock(m_mutex);
        ++m_running;
        m_mostAtOnce = std::max(m_mostAtOnce, m_running);
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        lock.lock();
        --m_running;
        ++m_finished;
        m_changed.notify_all();
        return m_answer * 1000 + path.size();
    }

    // Once opened, the gate stays open for every later caller too.
    void open(qint64 answer)
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_answer = answer;
        m_changed.notify_all();
    }

    // Does not open the gate. It changes what calls return from then on, including calls that are
    // already past the gate.
    void setAnswer(qint64 answer)
    {
        std::lock_guard lock(m_mutex);
        m_answer = answer;
    }

    // Gives up after 20 s and returns false, so a pass that never starts its measures fails the
    // test instead of hanging it.
    bool waitForRunning(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_running >= count; });
    }

    bool waitForFinished(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_finished >= count; });
    }

    int mostAtOnce()
    {
        std::lock_guard lock(m_mutex);
        return m_mostAtOnce;
    }

    int running()
    {
        std::lock_guard lock(m_mutex);
        return m_running;
    }

private:
    // Notified on every change of count, so both the blocked callers and the test's waits wake up
    // to check again.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    qint64 m_answer = 0;
    int m_running = 0;
    int m_mostAtOnce = 0;
    int m_finished = 0;
};

// The two-digit numbering keeps alphabetical order the same as creation order: App 00 up to App 16
// for seventeen bundles.
QStringList makePlainBundles(const QString& folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(makeBundle(folder,
            {.name = u"App %1"_s.arg(i, 2, 10, QLatin1Char('0')),
                .bundleID = u"com.example.app%1"_s.arg(i),
                .version = u"1.0"_s}));
    return paths;
}

TEST_F(RefreshPipelineTest, SizesAreMeasuredSixAtATimeAndReachTheListInBatches)
{
    brew.reset();
    const NoBrewAnywhere noBrew;
    // Seventeen bundles: more than the six allowed at once, and more than two batches of eight.
    makePlainBundles(home.applications(), 17);
    const auto measure = std::make_shared<GatedMeasure>();
    UpdateStudioEnvironment environment = home.environment();
    environment.measureSize = [measure](const QString& path, std::stop_token) { return (*measure)(path); };
    UpdateStudioViewModel model(environment);
    QSet<qsizetype> sizedCounts; // how many apps had a size, at each announced change
    QObject::connect(&model, &UpdateStudioViewModel::changed, [&] {
        const auto& apps = model.state().installedApps;
        sizedCounts.insert(
            std::count_if(apps.begin(), apps.end(), [](const InstalledAppRecord& app) { return app.sizeBytes > 0; }));
    });
    ASSERT_TRUE(waitForFirstRefresh(model));

    // The first six measures are now blocked at the gate.
    ASSERT_TRUE(waitUntil([&] { return measure->running() == 6; }));
    // Room for a seventh, were it allowed. Only a fault can make this look differ, so the
    // time it gives can make the test miss a fault but never fail a sound program.
    const QDeadlineTimer roomForASeventh(200);
    // Used only as a pause. Its result is ignored, since the test only needs the 200 ms to pass.
    waitUntil([&] { return roomForASeventh.hasExpired(); });
    EXPECT_EQ(measure->mostAtOnce(), 6);
    // Opens the gate with answer 7, so each size becomes 7000 plus the length of the app's path.
    measure->open(7);
    ASSERT_TRUE(waitUntil([&] {
        const auto& apps = model.state().installedApps;
        return std::all_of(apps.begin(), apps.end(), [](const InstalledAppRecord& app) { return app.sizeBytes > 0; });
    }));
    for (const InstalledAppRecord& app : model.state().installedApps)
        EXPECT_EQ(app.sizeBytes, 7000 + app.path.size());
    EXPECT_EQ(measure->mostAtOnce(), 6);
    ASSERT_TRUE(waitForStudioWork());
    // Never one by one: eight, eight, then the last one (two may land in one announcement).
    QList<qsizetype> seen = sizedCounts.values();
    std::sort(seen.begin(), seen.end());
    // Every count of sized apps that a change announced must be one of 0, 8, 16 or 17, and 17 must
    // be among them. A batch of one, or any other size, would add a count outside that set.
    EXPECT_TRUE((QSet<qsizetype>{0, 8, 16, 17}).contains(sizedCounts)) << testing::PrintToString(seen.toVector());
    EXPECT_TRUE(sizedCounts.contains(17));
}

// The sizes do not wait for the main thread to take the scanned list: one still busy with the
// window's first frame (here, not turning at all) does not hold them back.
TEST_F(RefreshPipelineTest, SizesAreMeasuredBeforeTheMainThreadTakesTheList)
{
    brew.reset();
    const NoBrewAnywhere noBrew;
    makePlainBundles(home.applications(), 2);
    const auto measure = std::make_shared<GatedMeasure>();
    UpdateStudioEnvironment environment = home.environment();
    environment.measureSize = [measure](const QString& path, std::stop_token) { return (*measure)(path); };
    UpdateStudioViewModel model(environment);

    // The main thread waits here, without taking what the scan delivers.
    EXPECT_TRUE(measure->waitForRunning(2));
    // Nothing has reached the model's state yet, because the main thread has not run since the
    // model was built.
    EXPECT_TRUE(model.state().installedApps.empty());
    // Opens the gate with answer 3, so each size becomes 3000 plus the length of the path.
    measure->open(3);
    ASSERT_TRUE(waitForFirstRefresh(model));
    ASSERT_TRUE(waitUntil([&] {
        const auto& apps = model.state().installedApps;
        return apps.size() == 2
            && std::all_of(apps.begin(), apps.end(), [](const InstalledAppRecord& app) { return app.sizeBytes > 0; });
    }));
    for (const InstalledAppRecord& app : model.state().installedApps)
        EXPECT_EQ(app.sizeBytes, 3000 + app.path.size());
}

// A measurement that runs until it is asked to stop (or the test's deadline passes), noting how
// many started and how many ended by their stop.
class MeasureUntilStopped final {
public:
    // The predicate is never true, so only a stop or the deadline ends the wait. The wait releases
    // the mutex while it waits, so the other measurement and the counters are not blocked. A stop
    // is counted only if one was asked for, and the answer is 1000 either way.
    qint64 operator()(const std::stop_token& stop)
    {
        std::unique_lock lock(m_mutex);
        ++m_started;
        m_wakeUp.wait_for(lock, stop, testDeadline(), [] { return false; });
        if (stop.stop_requested())
            ++m_stopped;
        return 1000;
    }
    int started() const
    {
        const std::lock_guard lock(m_mutex);
        return m_started;
    }
    int stopped() const
    {
        const std::lock_guard lock(m_mutex);
        return m_stopped;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wakeUp;
    int m_started = 0;
    int m_stopped = 0;
};

TEST_F(RefreshPipelineTest, ANewPassAndTheViewModelsEndStopTheMeasurementsStillRunning)
{
    brew.reset();
    const NoBrewAnywhere noBrew;
    makePlainBundles(home.applications(), 2);
    const auto measure = std::make_shared<MeasureUntilStopped>();
    UpdateStudioEnvironment environment = home.environment();
    environment.measureSize = [measure](const QString&, std::stop_token stop) { return (*measure)(stop); };
    {
        UpdateStudioViewModel model(environment);
        ASSERT_TRUE(waitForFirstRefresh(model));
        // Both of the first pass's measurements are now waiting for a stop.
        ASSERT_TRUE(waitUntil([&] { return measure->started() == 2; }));
        model.refreshAllAndCheckUpdates();
        // The new pass stops the older one's measurements and starts its own.
        ASSERT_TRUE(waitUntil([&] { return measure->stopped() == 2 && measure->started() == 4; }));
    }
    // The view model's end stops the ones still running.
    EXPECT_TRUE(waitUntil([&] { return measure->stopped() == 4; }));
    // No measurement started after the model's end.
    EXPECT_EQ(measure->started(), 4);
}

TEST_F(RefreshPipelineTest, AStalePassNeverAppliesItsSizes)
{
    brew.reset();
    const NoBrewAnywhere noBrew;
    makePlainBundles(home.applications(), 3);
    const auto measure = std::make_shared<GatedMeasure>();
    UpdateStudioEnvironment environment = home.environment();
    environment.measureSize = [measure](const QString& path, std::stop_token) { return (*measure)(path); };
    // While the first pass merges its feeds (the second time asked), its size batch is let go and
    // reaches the main thread before the second pass starts.
    const auto clockCalls = std::make_shared<int>(0);
    // Runs on the second call, the first pass's feed merge. It lets the three measures run with
    // answer 1, waits for all three to finish, and gives their batch 200 ms to reach the main
    // thread. It then switches the answer to 2 for the second pass.
    environment.now = [measure, clockCalls] {
        if (++*clockCalls == 2) {
            measure->open(1);
            measure->waitForFinished(3);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            measure->setAnswer(2);
        }
        return QDateTime::currentDateTimeUtc();
    };
    UpdateStudioViewModel model(environment);
    bool sawStaleSize = false;
    // Any size from 1 to 1999 can only come from the first pass's answer of 1, since these paths
    // are far shorter than a thousand characters.
    QObject::connect(&model, &UpdateStudioViewModel::changed, [&] {
        for (const InstalledAppRecord& app : model.state().installedApps)
            sawStaleSize = sawStaleSize || (app.sizeBytes > 0 && app.sizeBytes < 2000);
    });

    // This request starts the first pass; the one construction queued makes the second.
    ASSERT_TRUE(refreshAndWait(model));
    // Four or more calls show that the clock was asked beyond the first pass's two calls.
    EXPECT_GE(*clockCalls, 4);
    ASSERT_TRUE(waitUntil([&] {
        const auto& apps = model.state().installedApps;
        return std::all_of(apps.begin(), apps.end(), [](const InstalledAppRecord& app) { return app.sizeBytes > 0; });
    }));
    ASSERT_TRUE(waitForStudioWork());
    EXPECT_FALSE(sawStaleSize);
    // Every size is 2000 plus the length of the path, the second pass's answer.
    for (const InstalledAppRecord& app : model.state().installedApps)
        EXPECT_EQ(app.sizeBytes, 2000 + app.path.size());
}

TEST_F(RefreshPipelineTest, ReleasingTheViewModelMidRefreshDropsEveryLateResult)
{
    // Brew cannot end its run before the view model is gone: a release that waited for it would
    // never return.
    brew->fake.respond(infoArguments, {.stdoutPieces = {fixture("info-installed.json")}, .gate = u"info"_s});
    LoopbackHttpServer server;
    LoopbackHttpServer::Response slowFeed = LoopbackHttpServer::Response::ok(appcast(u"2.0"_s, u"200"_s));
    // The feed answers only after 1.5 s, so its fetch is still open when the model is released.
    slowFeed.delayMs = 1500;
    server.setResponse(u"/slow.xml"_s, slowFeed);
    // With ten bundles, six measures are blocked at the gate and four more wait behind them.
    makePlainBundles(home.applications(), 9);
    makeBundle(home.applications(),
        {.name = u"Slow Feed"_s,
            .bundleID = u"com.example.slow"_s,
            .version = u"1.0"_s,
            .feed = server.url(u"/slow.xml"_s)});
    const auto measure = std::make_shared<GatedMeasure>();
    UpdateStudioEnvironment environment = home.environment();
    environment.measureSize = [measure](const QString& path, std::stop_token) { return (*measure)(path); };

    auto model = std::make_unique<UpdateStudioViewModel>(environment);
    // Brew, the size measures and the feed fetch are all still in flight at once.
    ASSERT_TRUE(
        waitUntil([&] { return !brew->fake.runs().empty() && measure->running() == 6 && !server.requests().empty(); }));
    model->showToast(u"Pending toast"_s, false);

    // The model is destroyed while all three kinds of work are still held.
    model.reset();

    // Only now is each kind of work let go. Their late results must find nothing left to apply to,
    // and the test ends once all the work has drained.
    brew->fake.release(u"info"_s);
    measure->open(1);
    ASSERT_TRUE(server.waitUntilSettled());
    ASSERT_TRUE(measure->waitForFinished(6));
    ASSERT_TRUE(waitForStudioWork());
}

TEST_F(RefreshPipelineTest, ReleasingTheViewModelHangsUpOnAFeedThatNeverAnswers)
{
    answerWithFixtures();
    LoopbackHttpServer server;
    LoopbackHttpServer::Response silent = LoopbackHttpServer::Response::ok(appcast(u"2.0"_s, u"200"_s));
    // The feed would take an hour to answer.
    silent.delayMs = 3'600'000;
    server.setResponse(u"/silent.xml"_s, silent);
    makeBundle(home.applications(),
        {.name = u"Silent Feed"_s,
            .bundleID = u"com.example.silent"_s,
            .version = u"1.0"_s,
            .feed = server.url(u"/silent.xml"_s)});
    UpdateStudioEnvironment environment = home.environment();
    // Longer than any test runs: only the release can end the fetch while the test looks.
    environment.feedTimeoutSeconds = 3600;
    auto model = std::make_unique<UpdateStudioViewModel>(environment);
    ASSERT_TRUE(waitUntil([&] { return !server.requests(u"/silent.xml"_s).empty(); }));

    // The release must end the fetch itself rather than wait for the feed's one-hour timeout.
    model.reset();

    // The check ended, and with it the work the application would wait for when it quits, while
    // the server still held the feed back.
    ASSERT_TRUE(waitForStudioWork());
    ASSERT_TRUE(server.waitUntilSettled());
    const std::vector<LoopbackHttpServer::Request> requests = server.requests(u"/silent.xml"_s);
    ASSERT_EQ(requests.size(), 1u);
    // The client hung up before the server's answer was complete, so the release closed the
    // connection itself.
    EXPECT_TRUE(requests[0].clientHungUp);
    EXPECT_FALSE(requests[0].completed);
    // The abandoned pass never logged its closing line.
    EXPECT_TRUE(home.logMessages(TruneLogLevel::info, u"scan"_s).filter(u"Scan finished"_s).isEmpty());
}

} // namespace
