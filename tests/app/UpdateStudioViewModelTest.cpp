/*
 * Tests drive UpdateStudioViewModel against a per-test StudioTestHome and stubbed environment
 * hooks. They check its start-up state, how the stored settings and history are read on worker
 * pools, and how those reads are merged with changes made before or during them. They also cover
 * the deferred first-work start, batched change announcements, toast timing and notification
 * handling. Many tests hold one StudioThreadPools pool with PoolHold to freeze a stage of
 * start-up, act on the model, then release the pool and poll with waitUntil, waitForFirstRefresh
 * or waitForStudioWork. Fake brew installs (InstalledFakeBrew, or NoBrewAnywhere for none) and a
 * LoopbackHttpServer stand in for the external tool and the update feeds.
 */
#include "app/viewmodel/UpdateStudioViewModel.h"

#include "app/viewmodel/StudioThreadPools.h"
#include "kit/platform/TruneNotifier.h"
#include "tests/app/BrewDeskFixture.h"
#include "tests/app/StudioTestAccess.h"
#include "tests/app/StudioTestHome.h"
#include "tests/core/homebrew/InstalledFakeBrew.h"
#include "tests/support/BundleMaker.h"
#include "tests/support/HeldStoreLock.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PoolHold.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TestWaits.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Fixture shared by every test here; gtest builds one per test, so each test gets its own
// StudioTestHome for its settings, history, bundles and log.
class UpdateStudioViewModelTest : public ::testing::Test {
protected:
    // Builds a successful brewUpgrade entry with a fresh random UUID and a UTC time, so entries
    // made with the same app name still differ by id. Callers give later entries larger seconds,
    // for example 1'700'000'000 then 1'700'000'100.
    UpdateLogEntry historyEntry(const QString& appName, qint64 secondsSinceEpoch) const
    {
        return UpdateLogEntry(QUuid::createUuid(), QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, QTimeZone::utc()),
            appName, UpdateLogAction::brewUpgrade, std::nullopt, std::nullopt, UpdateLogStatus::success, {});
    }

    // Gives each test its own folders and environment, and collects the log lines the model
    // writes.
    StudioTestHome home;
};

// Each default is compared with a literal. The fields that loading could touch are compared again
// only after the stored-file read has finished.
TEST_F(UpdateStudioViewModelTest, StartsFromTheDefaultsAndLogsWhatItFound)
{
    // With no brew anywhere, the lifecycle line must report brewAvailable=false.
    const NoBrewAnywhere noBrew;
    UpdateStudioViewModel model(home.environment());

    // Literal values, not the state record's own defaults, so that a wrong default shows.
    const StudioState& state = model.state();
    EXPECT_EQ(state.selectedTab, UpdateStudioTab::updates);
    EXPECT_EQ(state.selectedFilter, AppFilterKind::all);
    EXPECT_EQ(state.appSearchQuery, QString());
    EXPECT_EQ(state.homebrewSubTab, HomebrewSubTab::casks);
    EXPECT_EQ(state.homebrewFilterQuery, QString());
    EXPECT_FALSE(state.showBrewDependencies);
    EXPECT_TRUE(state.installedApps.empty());
    EXPECT_TRUE(state.isScanningApps) << "the first scan starts with the view model";
    EXPECT_FALSE(state.isCheckingUpdates);
    EXPECT_EQ(state.lastCheckDate, std::nullopt);
    EXPECT_EQ(state.brewExecutablePath, std::nullopt);
    EXPECT_TRUE(state.homebrewItems.empty());
    EXPECT_EQ(state.brewSearchQuery, QString());
    EXPECT_TRUE(state.brewSearchResults.empty());
    EXPECT_FALSE(state.isSearchingBrew);
    EXPECT_FALSE(state.isBrewCommandRunning);
    EXPECT_EQ(state.activeBrewCommandTitle, QString());
    EXPECT_EQ(state.batchUpgradeProgress, std::nullopt);
    EXPECT_EQ(state.brewConsoleLog, QString());
    EXPECT_FALSE(state.showBrewConsole);
    EXPECT_EQ(state.uninstallerTargetApp, std::nullopt);
    EXPECT_TRUE(state.leftoverItems.empty());
    EXPECT_FALSE(state.isScanningLeftovers);
    EXPECT_TRUE(state.includeAppBundleInTrash);
    EXPECT_EQ(state.uninstallerSearchQuery, QString());
    EXPECT_EQ(state.uninstallerSortOrder, UninstallerAppSortOrder::sizeDescending);
    EXPECT_EQ(state.leftoverSortOrder, LeftoverSortOrder::category);
    EXPECT_TRUE(state.trashAlerts.empty());
    EXPECT_FALSE(state.accessibilityGranted);
    EXPECT_FALSE(state.screenRecordingGranted);
    EXPECT_TRUE(state.config.ignoredBundleIDs.isEmpty());
    EXPECT_EQ(state.config.autoCheckIntervalHours, 6);
    EXPECT_TRUE(state.config.watchTrashForLeftovers);
    EXPECT_FALSE(state.config.includePrereleases);
    EXPECT_FALSE(state.config.autoCleanupAfterBrewUpgrade);
    EXPECT_FALSE(state.config.includeHomebrewFormulaeInBadge);
    EXPECT_TRUE(state.history.empty());
    EXPECT_EQ(state.language, TruneLanguage::current());
    // The fields after this wait are checked once the stored files are in, so they show the state
    // after loading, not only the constructor's.
    ASSERT_TRUE(waitUntil([&] { return model.hasLoadedStoredFiles(); }));
    EXPECT_FALSE(state.launchAtLogin);
    EXPECT_FALSE(state.isVersionLogsSheetPresented);
    EXPECT_EQ(state.toastMessage, std::nullopt);
    EXPECT_FALSE(state.toastIsError);
    EXPECT_FALSE(state.isMovingToTrash);
    EXPECT_EQ(state.searchedBrewQuery, std::nullopt);
    EXPECT_EQ(state.heldAppOrder, std::nullopt);
    // Exactly one lifecycle info line is expected, and it echoes the defaults checked above:
    // watchTrash=true and autoCheckHours=6.
    EXPECT_EQ(home.logMessages(TruneLogLevel::info, u"lifecycle"_s),
        QStringList{u"TruneUpdate initialized (brewAvailable=false, watchTrash=true, autoCheckHours=6)"_s});
    // The test ends only after the start-up pass has run, so no first-pass work is still going
    // when the model is destroyed.
    ASSERT_TRUE(waitForFirstRefresh(model));
}

// Most stored values differ from the defaults (12 hours, trash watching off, prereleases and the
// formula badge on), so a match proves they came from the file.
TEST_F(UpdateStudioViewModelTest, ReadsStoredSettingsHistoryAndBrew)
{
    // Brew is findable here, so brewExecutablePath must equal the fake's executable and the log
    // must say brewAvailable=true.
    InstalledFakeBrew brew;
    UpdateConfigStore store(home.configFolder(), 500);
    const TruneUpdateConfig config{.ignoredBundleIDs = {u"com.example.quiet"_s},
        .autoCheckIntervalHours = 12,
        .watchTrashForLeftovers = false,
        .includePrereleases = true,
        .autoCleanupAfterBrewUpgrade = false,
        .includeHomebrewFormulaeInBadge = true};
    // Settings and history are written before the model exists, so the model's first read finds
    // them.
    store.saveConfig(config);
    const UpdateLogEntry entry(QUuid::createUuid(), QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()),
        u"Homebrew"_s, UpdateLogAction::brewCleanup, std::nullopt, std::nullopt, UpdateLogStatus::success,
        u"brew cleanup --prune=all"_s);
    store.appendHistory(entry);

    UpdateStudioViewModel model(home.environment());
    ASSERT_TRUE(waitUntil([&] { return model.hasLoadedStoredFiles(); }));
    EXPECT_EQ(model.state().config, config);
    EXPECT_EQ(model.state().history, std::vector{entry});
    EXPECT_EQ(model.state().brewExecutablePath, brew.fake.executablePath());
    // The lifecycle line is written from the loaded settings: watchTrash=false and
    // autoCheckHours=12 come from the stored config.
    EXPECT_EQ(home.logMessages(TruneLogLevel::info, u"lifecycle"_s),
        QStringList{u"TruneUpdate initialized (brewAvailable=true, watchTrash=false, autoCheckHours=12)"_s});
    ASSERT_TRUE(waitForFirstRefresh(model));
}

// Holding the settings pool shows the model before and after its stored-file read.
TEST_F(UpdateStudioViewModelTest, TheStoredFilesAreReadOffTheMainThreadAndShownWhenRead)
{
    const NoBrewAnywhere noBrew;
    UpdateConfigStore store(home.configFolder(), 500);
    // An interval of 0 hours; after loading, the auto-check timer is expected to stay inactive.
    const TruneUpdateConfig config{.ignoredBundleIDs = {u"com.example.quiet"_s}, .autoCheckIntervalHours = 0};
    store.saveConfig(config);
    const UpdateLogEntry entry = historyEntry(u"Lumen"_s, 1'700'000'000);
    store.appendHistory(entry);

    // While this hold lasts, the settings pool cannot run the read, so the model stays in its
    // pre-load state.
    PoolHold hold(StudioThreadPools::settings());
    UpdateStudioViewModel model(home.environment());
    // Queued events get their chance to run, so an early load or refresh would show up in the
    // checks below.
    settle();
    EXPECT_FALSE(model.hasLoadedStoredFiles());
    EXPECT_EQ(model.state().config, TruneUpdateConfig());
    EXPECT_TRUE(model.state().history.empty());
    EXPECT_FALSE(model.state().isCheckingUpdates) << "the first refresh waits for the settings";
    // Before loading, the timer must not run on the default interval either.
    EXPECT_FALSE(model.autoCheckTimer().isActive());

    // Freeing the pool lets the queued read run; the loaded values then replace the defaults.
    hold.release();
    ASSERT_TRUE(waitUntil([&] { return model.hasLoadedStoredFiles(); }));
    EXPECT_EQ(model.state().config, config);
    EXPECT_EQ(model.state().history, std::vector{entry});
    EXPECT_FALSE(model.autoCheckTimer().isActive()) << "the stored settings check only when asked";
    ASSERT_TRUE(waitForFirstRefresh(model));
}

// The first pass's work (brew, the scan, the sizes and the feeds) starts with the view model,
// while the stored files are still being read. The pass takes what that work found, whether it
// came before the pass began or comes during it, and asks nothing again; the list waits for the
// pass, and the feeds are read with the stored prerelease setting, not the default.
TEST_F(UpdateStudioViewModelTest, TheFirstPassTakesTheWorkStartedWhileTheStoredFilesWereRead)
{
    // Brew's info answer: one formula, bat, installed at 1.0 on request, stable 2.0 and marked
    // outdated, with no casks.
    const QByteArray info = R"({"formulae":[{"name":"bat","full_name":"bat","versions":{"stable":"2.0"},)"
                            R"("installed":[{"version":"1.0","installed_on_request":true}],"outdated":true}],)"
                            R"("casks":[]})";
    // The feed offers only 2.0-beta1. Feedy can show it as its latest version only if the feed is
    // read with prereleases included, which is the stored setting in each case.
    const QByteArray betaFeed = R"(<?xml version="1.0" encoding="utf-8"?><rss version="2.0" )"
                                R"(xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel><item>)"
                                R"(<enclosure url="https://downloads.example/beta.zip" sparkle:version="2.0-beta1" )"
                                R"(sparkle:shortVersionString="2.0-beta1" length="1" type="application/octet-stream"/>)"
                                R"(</item></channel></rss>)";
    // Counts brew runs made with kInfoArguments. The count must stay at 1 to show the first pass
    // reused the early query instead of asking again.
    const auto infoRuns = [](const FakeBrew& fake) {
        return std::ranges::count_if(
            fake.runs(), [](const FakeBrew::Run& run) { return run.arguments == kInfoArguments; });
    };
    // Runs the same scene twice: with the info answer arriving before the settings read ends, and
    // after the pass has already begun.
    for (const bool answeredBeforeThePass : {true, false}) {
        SCOPED_TRACE(answeredBeforeThePass ? "answered before the pass" : "answered during the pass");
        // Each case gets its own home, so a bundle or setting from the first case never reaches
        // the second.
        StudioTestHome caseHome;
        // Only prereleases are turned on. If the beta version shows up, the feeds were read with
        // the stored setting, not the default.
        UpdateConfigStore(caseHome.configFolder(), 500).saveConfig({.includePrereleases = true});
        InstalledFakeBrew brew;
        answerWithPackages(brew.fake, {{.name = u"bat"_s, .latest = u"2.0"_s, .outdated = true}});
        // The "info" gate holds brew's answer until the case releases it, which decides whether it
        // lands before or during the pass.
        brew.fake.respond(kInfoArguments, {.stdoutPieces = {info}, .gate = u"info"_s});
        LoopbackHttpServer feeds;
        feeds.setResponse(u"/feed.xml"_s, LoopbackHttpServer::Response::ok(betaFeed));
        // Feedy's SUFeedURL points at the loopback server, so its update check fetches betaFeed.
        BundleMaker::makeAppBundle(caseHome.applications() + u"/Feedy.app"_s,
            {.info = QVariantMap{{u"CFBundleIdentifier"_s, u"net.feedy"_s}, {u"CFBundleShortVersionString"_s, u"1.0"_s},
                 {u"SUFeedURL"_s, feeds.url(u"/feed.xml"_s)}}});
        UpdateStudioEnvironment environment = caseHome.environment();
        // A shared atomic counter, so the hook copied into the environment and the test see the
        // same number of size measurements.
        const auto measured = std::make_shared<std::atomic<int>>(0);
        // Wraps the real size reader and counts its calls. The final count of 1 shows the pass
        // took the early measurement instead of measuring again.
        environment.measureSize = [measured](const QString& path, std::stop_token) {
            ++*measured;
            return FastDirectorySizeReader::allocatedSize(path, true);
        };

        // The settings read is held, so brew, the scan and the sizing run while the stored files
        // are still unread.
        PoolHold hold(StudioThreadPools::settings());
        UpdateStudioViewModel model(environment);
        // Both the info query and one size measurement must start before the stored files are
        // read.
        ASSERT_TRUE(waitUntil([&] { return infoRuns(brew.fake) == 1 && *measured == 1; }));
        settle();
        EXPECT_FALSE(model.hasLoadedStoredFiles());
        EXPECT_TRUE(model.state().installedApps.empty());
        EXPECT_TRUE(model.state().isScanningApps) << "an empty list meanwhile is no \"nothing found\"";
        // Before the pass: brew's answer is released and the homebrew pool drains (waitForDone(0)
        // polls without blocking) before the settings read is let go.
        if (answeredBeforeThePass) {
            brew.fake.release(u"info"_s);
            ASSERT_TRUE(waitUntil([&] { return StudioThreadPools::homebrew().waitForDone(0); }));
            settle();
            hold.release();
        } else {
            // During the pass: the settings read goes first, and brew answers only once the model
            // reports it is checking updates.
            hold.release();
            ASSERT_TRUE(waitUntil([&] { return model.state().isCheckingUpdates; }));
            brew.fake.release(u"info"_s);
        }
        ASSERT_TRUE(waitForFirstRefresh(model));
        ASSERT_TRUE(waitForStudioWork());
        // In both orders the early query is the only info run.
        EXPECT_EQ(infoRuns(brew.fake), 1);
        ASSERT_EQ(model.state().homebrewItems.size(), 1u);
        EXPECT_EQ(model.state().homebrewItems.front().name, u"bat"_s);
        EXPECT_TRUE(model.state().homebrewItems.front().isOutdated);
        ASSERT_EQ(model.state().installedApps.size(), 1u);
        const InstalledAppRecord& feedy = model.state().installedApps.front();
        // The beta version is only chosen with prereleases on, so this confirms the stored setting
        // reached the feed read.
        EXPECT_EQ(feedy.latestVersion, u"2.0-beta1"_s);
        EXPECT_TRUE(feedy.updateAvailable);
        EXPECT_GT(feedy.sizeBytes, 0);
        EXPECT_EQ(*measured, 1);
    }
}

// Made to start later, as the program makes it while it finds out whether it is the running copy,
// a view model asks brew nothing and reads no bundle and no stored file until started; started
// (twice, the second time doing nothing), it makes the usual first pass and watches its folders.
TEST_F(UpdateStudioViewModelTest, AViewModelMadeToStartLaterWorksOnlyOnceStartedAndThenWatchesItsFolders)
{
    // Brew has one outdated formula and one bundle exists, so the deferred start has both brew and
    // scan work to do.
    InstalledFakeBrew brew;
    answerWithPackages(brew.fake, {{.name = u"bat"_s, .latest = u"2.0"_s, .outdated = true}});
    BundleMaker::makeAppBundle(home.applications() + u"/Plain.app"_s,
        {.info = QVariantMap{{u"CFBundleIdentifier"_s, u"net.plain"_s}, {u"CFBundleShortVersionString"_s, u"1.0"_s}}});
    // Counts size measurements so the test can show none happen before the start.
    UpdateStudioEnvironment environment = home.environment();
    const auto measured = std::make_shared<std::atomic<int>>(0);
    environment.measureSize = [measured](const QString& path, std::stop_token) {
        ++*measured;
        return FastDirectorySizeReader::allocatedSize(path, true);
    };

    // FirstWork::whenStarted builds the model without starting any of its first work.
    UpdateStudioViewModel model(environment, UpdateStudioViewModel::FirstWork::whenStarted);
    // Once every studio pool is idle, there has been time for work to run; none should have.
    ASSERT_TRUE(waitForStudioWork());
    EXPECT_TRUE(brew.fake.runs().empty());
    EXPECT_EQ(*measured, 0);
    EXPECT_FALSE(model.hasLoadedStoredFiles());
    EXPECT_TRUE(model.state().installedApps.empty());

    // The second call must do nothing: the single info run and the single measurement below prove
    // it.
    model.startFirstWork();
    model.startFirstWork();
    ASSERT_TRUE(waitForFirstRefresh(model));
    ASSERT_TRUE(waitForStudioWork());
    EXPECT_TRUE(model.hasLoadedStoredFiles());
    EXPECT_EQ(std::ranges::count_if(
                  brew.fake.runs(), [](const FakeBrew::Run& run) { return run.arguments == kInfoArguments; }),
        1);
    ASSERT_EQ(model.state().homebrewItems.size(), 1u);
    EXPECT_EQ(model.state().homebrewItems.front().name, u"bat"_s);
    ASSERT_EQ(model.state().installedApps.size(), 1u);
    EXPECT_EQ(*measured, 1);

    // The bundle is added after the first pass, so only a folder watcher can bring it into the
    // list.
    BundleMaker::makeAppBundle(home.applications() + u"/Later.app"_s,
        {.info = QVariantMap{{u"CFBundleIdentifier"_s, u"net.later"_s}, {u"CFBundleShortVersionString"_s, u"1.0"_s}}});
    EXPECT_TRUE(waitUntil([&] { return model.state().installedApps.size() == 2; }))
        << "the Applications watcher started with the first scan reports a bundle added later";
}

// The program asks brew as soon as its window is up, and the rest of the first work once the window
// has painted: the answer waits for the first pass, which then asks brew no second time, nothing
// else of the first work runs before it, and the empty list meanwhile reads as being looked at.
TEST_F(UpdateStudioViewModelTest, BrewAskedAheadAnswersTheFirstPassOnceItStarts)
{
    InstalledFakeBrew brew;
    answerWithPackages(brew.fake, {{.name = u"bat"_s, .latest = u"2.0"_s, .outdated = true}});
    BundleMaker::makeAppBundle(home.applications() + u"/Plain.app"_s,
        {.info = QVariantMap{{u"CFBundleIdentifier"_s, u"net.plain"_s}, {u"CFBundleShortVersionString"_s, u"1.0"_s}}});
    // Same count of kInfoArguments runs as in the test above, taken over this test's fake.
    const auto infoRuns = [&] {
        return std::ranges::count_if(
            brew.fake.runs(), [](const FakeBrew::Run& run) { return run.arguments == kInfoArguments; });
    };

    // Deferred construction again, so only the early brew query runs before startFirstWork.
    UpdateStudioViewModel model(home.environment(), UpdateStudioViewModel::FirstWork::whenStarted);
    // Called twice to show a repeat call starts no second info query.
    model.startHomebrewQueryAhead();
    model.startHomebrewQueryAhead();
    // Waits for two brew runs in all, then checks that only one of them was the info query.
    ASSERT_TRUE(waitUntil([&] { return brew.fake.runs().size() == 2; }));
    ASSERT_TRUE(waitForStudioWork());
    EXPECT_EQ(infoRuns(), 1);
    // The early answer is held back: no brew items and no apps appear before the pass starts.
    EXPECT_TRUE(model.state().homebrewItems.empty());
    EXPECT_TRUE(model.state().installedApps.empty());
    EXPECT_TRUE(model.state().isScanningApps) << "an empty list meanwhile is no \"nothing found\"";
    EXPECT_FALSE(model.hasLoadedStoredFiles());

    // Starting the first work lets the pass take the held answer.
    model.startFirstWork();
    ASSERT_TRUE(waitForFirstRefresh(model));
    ASSERT_TRUE(waitForStudioWork());
    // Still a single info run, so the pass asked brew nothing new.
    EXPECT_EQ(infoRuns(), 1);
    ASSERT_EQ(model.state().homebrewItems.size(), 1u);
    EXPECT_EQ(model.state().homebrewItems.front().name, u"bat"_s);
    EXPECT_EQ(model.state().installedApps.size(), 1u);
}

// A launch that finds another copy running drops its view model before starting it: brew, asked
// ahead and still running, is stopped rather than waited for.
TEST_F(UpdateStudioViewModelTest, AViewModelDroppedBeforeItsStartStopsTheBrewItAskedAhead)
{
    // The gate is never released, so the info run blocks until something stops it.
    InstalledFakeBrew brew;
    brew.fake.respond(kInfoArguments, {.gate = u"never released"_s});
    {
        // The model is destroyed at the end of this block while its early brew run is still
        // blocked.
        UpdateStudioViewModel model(home.environment(), UpdateStudioViewModel::FirstWork::whenStarted);
        model.startHomebrewQueryAhead();
        ASSERT_TRUE(brew.fake.waitForRuns(1));
    }
    // If the pools drain at all, the blocked run was stopped, since its gate never opens. A run
    // count still at 1 shows nothing was retried.
    EXPECT_TRUE(waitForStudioWork());
    EXPECT_EQ(brew.fake.runs().size(), 1u);
}

// A window about to paint asks for the changes collected so far at once; the turn's own
// announcement then has nothing left to say.
TEST_F(UpdateStudioViewModelTest, PendingChangesCanBeAnnouncedBeforeTheTurnEnds)
{
    const NoBrewAnywhere noBrew;
    // Changes here are made after start-up has settled, so the spy sees only the two setters
    // below.
    UpdateStudioViewModel model(home.environment());
    ASSERT_TRUE(waitForFirstRefresh(model));
    settle();
    // The spy is attached after settling, so start-up announcements are not counted.
    QSignalSpy changes(&model, &UpdateStudioViewModel::changed);

    model.setAppSearchQuery(u"lumen"_s);
    model.setSelectedFilter(AppFilterKind::sparkle);
    // Setters gather their fields instead of emitting on the spot.
    EXPECT_EQ(changes.count(), 0);
    // A single emission names both fields ORed together.
    model.announcePendingChanges();
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<StudioFields>(), StudioField::appSearchQuery | StudioField::selectedFilter);
    // After settling, the count stays at one: the turn's own announcement found nothing pending.
    settle();
    EXPECT_EQ(changes.count(), 1);

    // A later change with no early call is announced on its own at the end of the turn.
    model.setAppSearchQuery(u"kestrel"_s);
    settle();
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(1).at(0).value<StudioFields>(), StudioFields(StudioField::appSearchQuery));
}

TEST_F(UpdateStudioViewModelTest, WhatIsWrittenBeforeTheStoredFilesAreReadKeepsThemAndItself)
{
    const NoBrewAnywhere noBrew;
    const UpdateLogEntry stored = historyEntry(u"Stored"_s, 1'700'000'000);
    const UpdateLogEntry added = historyEntry(u"Added"_s, 1'700'000'100);
    const InstalledAppRecord quiet = AppRecordBuilder(u"Quiet"_s).bundleID(u"com.example.quiet"_s).build();
    // Each case makes one write while the stored files are unread, then gives the history, ignored
    // IDs and hours expected in both the model and the file. The restore case passes
    // "COM.example.KEPT" and expects an empty list, so ignored IDs are matched without regard to
    // case.
    const struct {
        const char* label;
        std::function<void(UpdateStudioViewModel&)> write;
        std::vector<UpdateLogEntry> history;
        QStringList ignored;
        qint64 hours;
    } cases[] = {
        {"a history entry", [&](UpdateStudioViewModel& model) { StudioTestAccess::recordHistory(model, added); },
            {added, stored}, {u"com.example.kept"_s}, 12},
        {"a cleared history", [](UpdateStudioViewModel& model) { model.clearHistory(); }, {}, {u"com.example.kept"_s},
            12},
        {"an ignored app", [&](UpdateStudioViewModel& model) { model.toggleIgnoreApp(quiet); }, {stored},
            {u"com.example.kept"_s, u"com.example.quiet"_s}, 12},
        {"a restored app", [](UpdateStudioViewModel& model) { model.removeIgnoredBundleID(u"COM.example.KEPT"_s); },
            {stored}, {}, 12},
        {"a setting",
            [](UpdateStudioViewModel& model) {
                // The hours change alone must keep the stored ignored ID and history, and move the
                // timer to 24 hours.
                model.updateConfig([](TruneUpdateConfig& config) { config.autoCheckIntervalHours = 24; });
            },
            {stored}, {u"com.example.kept"_s}, 24},
    };
    // Each case starts from stored settings (one ignored ID, 12 hours) and one stored entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        StudioTestHome caseHome;
        UpdateConfigStore store(caseHome.configFolder(), 500);
        store.saveConfig({.ignoredBundleIDs = {u"com.example.kept"_s}, .autoCheckIntervalHours = 12});
        store.appendHistory(stored);

        // Holding the settings pool makes the write happen before the stored files are read.
        PoolHold hold(StudioThreadPools::settings());
        UpdateStudioViewModel model(caseHome.environment());
        // The write lands on the defaults shown before loading; after the read, the stored values
        // and the write must both stand.
        c.write(model);
        hold.release();
        ASSERT_TRUE(waitUntil([&] { return model.hasLoadedStoredFiles(); }));
        ASSERT_TRUE(waitForStudioWork());
        EXPECT_EQ(model.state().history, c.history);
        EXPECT_EQ(store.loadHistory(), c.history);
        EXPECT_EQ(model.state().config.ignoredBundleIDs, c.ignored);
        EXPECT_EQ(store.loadConfig().ignoredBundleIDs, c.ignored);
        EXPECT_EQ(store.loadConfig().autoCheckIntervalHours, c.hours);
        // The timer interval follows the resulting hours, so the merged settings reached the timer
        // as well as the file.
        EXPECT_EQ(model.autoCheckTimer().intervalAsDuration(), std::chrono::hours(c.hours));
    }
}

// A long history takes seconds to read on a busy machine; the first check needs only the settings.
// With the history's pool held, the check begins without the history and runs to its end, and the
// file is not read at all until the pool is free: an entry another copy of the program writes
// meanwhile is in what is shown.
TEST_F(UpdateStudioViewModelTest, TheFirstCheckBeginsAndEndsWhileTheHistoryIsStillRead)
{
    const NoBrewAnywhere noBrew;
    UpdateConfigStore store(home.configFolder(), 500);
    // A stored interval of 12 hours shows the first check used the stored settings even though the
    // history read is held.
    store.saveConfig({.autoCheckIntervalHours = 12});
    const UpdateLogEntry entry = historyEntry(u"Lumen"_s, 1'700'000'000);
    store.appendHistory(entry);

    // Only the history pool is held; the settings are read as usual.
    PoolHold hold(StudioThreadPools::history());
    UpdateStudioViewModel model(home.environment());
    // The first check starts and finishes while the history is still unread.
    ASSERT_TRUE(waitUntil([&] { return hasEndedFirstCheck(model); }));
    ASSERT_TRUE(waitForStudioWork(&StudioThreadPools::history()));
    // The lifecycle line already reports the stored 12 hours, written before the history is in.
    EXPECT_EQ(home.logMessages(TruneLogLevel::info, u"lifecycle"_s),
        QStringList{u"TruneUpdate initialized (brewAvailable=false, watchTrash=true, autoCheckHours=12)"_s});
    EXPECT_FALSE(model.hasLoadedStoredFiles());
    // Nothing of the stored history shows until its read runs.
    EXPECT_TRUE(model.state().history.empty());

    // Appended after the check but before the read, so the entry is on disk when the read finally
    // runs.
    const UpdateLogEntry writtenMeanwhile = historyEntry(u"Orbit"_s, 1'700'000'100);
    store.appendHistory(writtenMeanwhile);
    hold.release();
    ASSERT_TRUE(waitUntil([&] { return model.hasLoadedStoredFiles(); }));
    // The entry appended later comes first, ahead of the older stored one.
    EXPECT_EQ(model.state().history, (std::vector{writtenMeanwhile, entry}));
}

// Another copy of the program is in the middle of its write of the history as this one starts (a
// copy that quits while its last entry lands): the read waits for that write, and what is shown
// holds its entry.
TEST_F(UpdateStudioViewModelTest, AnEntryAnotherCopyIsWritingAtTheStartIsInWhatIsShown)
{
    const NoBrewAnywhere noBrew;
    UpdateConfigStore store(home.configFolder(), 500);
    const UpdateLogEntry stored = historyEntry(u"Lumen"_s, 1'700'000'000);
    // The entry already in this copy's history before the other copy's write lands.
    store.appendHistory(stored);
    // The other copy's history as it lands: made beside and put in place whole.
    const QTemporaryDir beside;
    UpdateConfigStore landing(beside.path(), 500);
    const UpdateLogEntry written = historyEntry(u"Orbit"_s, 1'700'000'100);
    // The landing file holds the stored entry plus the new one, so after the swap the history has
    // both.
    landing.appendHistory(stored);
    landing.appendHistory(written);

    // Takes the store's lock as another process's write would; the model's read must wait on it.
    HeldStoreLock otherCopysWrite(store.directoryURL());
    ASSERT_TRUE(otherCopysWrite.isHeld());
    UpdateStudioViewModel model(home.environment());
    // Waits until this process is listed as waiting on the lock. If the model loads instead, the
    // assertion below reports that it did not wait.
    ASSERT_TRUE(waitUntil([&] {
        return otherCopysWrite.waitingProcesses().contains(QCoreApplication::applicationPid())
            || model.hasLoadedStoredFiles();
    }));
    ASSERT_FALSE(model.hasLoadedStoredFiles()) << "the history was read while another copy wrote it";
    // Swaps the complete landing file over the real history while the lock is still held, as the
    // other copy's finished write would.
    ASSERT_EQ(std::rename(QFile::encodeName(landing.historyURL()).constData(),
                  QFile::encodeName(store.historyURL()).constData()),
        0);
    // Dropping the lock lets the waiting read take the swapped-in file.
    otherCopysWrite.release();
    ASSERT_TRUE(waitUntil([&] { return model.hasLoadedStoredFiles(); }));
    EXPECT_EQ(model.state().history, (std::vector{written, stored}));
}

// Another copy of the program is writing the settings as this one starts (a copy that quits while
// its last change lands): the stored settings are shown at once, and the other copy's change once
// it has landed; what the user changed meanwhile stands, and the file keeps both changes.
TEST_F(UpdateStudioViewModelTest, ASettingAnotherCopyIsWritingAtTheStartIsShownAndKept)
{
    const NoBrewAnywhere noBrew;
    UpdateConfigStore store(home.configFolder(), 500);
    store.saveConfig({.autoCheckIntervalHours = 12});
    // The other copy's settings as they land: made beside and put in place whole.
    const QTemporaryDir beside;
    UpdateConfigStore landing(beside.path(), 500);
    // The other copy's change turns prereleases on and keeps the 12 hours.
    landing.saveConfig({.autoCheckIntervalHours = 12, .includePrereleases = true});

    // The lock is held from before the model is built, so every write the model makes meets it.
    HeldStoreLock otherCopysWrite(store.directoryURL());
    ASSERT_TRUE(otherCopysWrite.isHeld());
    UpdateStudioViewModel model(home.environment());
    // The 12 hours show while the lock is still held, so the settings are shown without waiting
    // for the lock.
    ASSERT_TRUE(waitUntil([&] { return model.state().config.autoCheckIntervalHours == 12; }))
        << "the stored settings are shown while the other copy writes";
    // The user's change is made while the other copy still holds the lock.
    model.updateConfig([](TruneUpdateConfig& config) { config.autoCleanupAfterBrewUpgrade = true; });
    // The other copy's file lands whole before its lock goes, as in the history test above.
    ASSERT_EQ(std::rename(
                  QFile::encodeName(landing.configURL()).constData(), QFile::encodeName(store.configURL()).constData()),
        0);
    otherCopysWrite.release();
    ASSERT_TRUE(waitUntil([&] { return model.hasLoadedStoredFiles(); }));
    ASSERT_TRUE(waitForStudioWork());
    // Expected merge: the other copy's prereleases plus the user's cleanup, on the stored 12
    // hours.
    const TruneUpdateConfig both{
        .autoCheckIntervalHours = 12, .includePrereleases = true, .autoCleanupAfterBrewUpgrade = true};
    EXPECT_EQ(model.state().config, both);
    EXPECT_EQ(store.loadConfig(), both);
}

// The settings file goes while the program runs (deleted alone or with its folder, or left half
// written): the user's next change keeps the other settings as the studio shows them instead of
// resetting them to the defaults. A file another copy wrote meanwhile is still what the change is
// made on.
TEST_F(UpdateStudioViewModelTest, AChangeAfterTheSettingsFileWentKeepsTheOtherSettingsShown)
{
    const NoBrewAnywhere noBrew;
    // The first change, made while the file is intact.
    const auto cleanupOn = [](TruneUpdateConfig& config) { config.autoCleanupAfterBrewUpgrade = true; };
    // The second change, made after each case has damaged or replaced the file.
    const auto prereleasesOn = [](TruneUpdateConfig& config) { config.includePrereleases = true; };
    // What the studio shows, and what the file must hold, after the first change.
    const TruneUpdateConfig shown{.autoCheckIntervalHours = 12, .autoCleanupAfterBrewUpgrade = true};
    // The other copy's settings: 24 hours with cleanup on, different from what this copy shows.
    const TruneUpdateConfig otherCopys{.autoCheckIntervalHours = 24, .autoCleanupAfterBrewUpgrade = true};
    // Each case damages or replaces the file between the two changes and gives what the second
    // change must save.
    const struct {
        const char* label;
        std::function<void(const UpdateConfigStore&)> meanwhile;
        TruneUpdateConfig saved;
    } cases[] = {
        {"the file deleted", [](const UpdateConfigStore& store) { QFile::remove(store.configURL()); },
            {.autoCheckIntervalHours = 12, .includePrereleases = true, .autoCleanupAfterBrewUpgrade = true}},
        {"the folder deleted", [](const UpdateConfigStore& store) { QDir(store.directoryURL()).removeRecursively(); },
            {.autoCheckIntervalHours = 12, .includePrereleases = true, .autoCleanupAfterBrewUpgrade = true}},
        {"a half-written file",
            [](const UpdateConfigStore& store) {
                // Leaves a truncated JSON object that cannot be read back as settings.
                QFile file(store.configURL());
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(R"({"autoCheckIntervalHours": 12, "autoClea)");
            },
            {.autoCheckIntervalHours = 12, .includePrereleases = true, .autoCleanupAfterBrewUpgrade = true}},
        {"another copy's settings written",
            [&](const UpdateConfigStore& store) {
                // A separate store on the same folder writes as another copy of the program would.
                UpdateConfigStore(store.directoryURL(), 500).saveConfig(otherCopys);
            },
            {.autoCheckIntervalHours = 24, .includePrereleases = true, .autoCleanupAfterBrewUpgrade = true}},
    };
    // Each case begins with a fresh home holding only the 12-hour setting.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        StudioTestHome caseHome;
        // A second store on the same folder, used only to read back what the model wrote.
        const UpdateConfigStore store(caseHome.configFolder(), 500);
        UpdateConfigStore(caseHome.configFolder(), 500).saveConfig({.autoCheckIntervalHours = 12});
        UpdateStudioViewModel model(caseHome.environment());
        ASSERT_TRUE(waitUntil([&] { return model.hasLoadedStoredFiles(); }));
        // The first change must be on disk before the damage, so the file matches what is shown.
        model.updateConfig(cleanupOn);
        ASSERT_TRUE(waitForStudioWork());
        ASSERT_EQ(store.loadConfig(), shown);

        // After this, the file is gone, unreadable, or replaced by the other copy's settings.
        c.meanwhile(store);
        // For a gone or unreadable file, the save builds on the shown settings (12 hours,
        // cleanup). For the other copy's file, it builds on that file's 24 hours.
        model.updateConfig(prereleasesOn);
        ASSERT_TRUE(waitForStudioWork());
        EXPECT_EQ(store.loadConfig(), c.saved);
    }
}

// Entries added and clears asked for while the history is still being read: none is lost, none
// brings back what it replaced, and what is written holds the whole stored history.
TEST_F(UpdateStudioViewModelTest, WhatIsWrittenWhileTheHistoryIsReadKeepsItAndItself)
{
    const NoBrewAnywhere noBrew;
    const UpdateLogEntry stored = historyEntry(u"Stored"_s, 1'700'000'000);
    const UpdateLogEntry added = historyEntry(u"Added"_s, 1'700'000'100);
    const UpdateLogEntry later = historyEntry(u"Later"_s, 1'700'000'200);
    // Each case writes while the history read is held, with the history expected in the model and
    // the file.
    const struct {
        const char* label;
        std::function<void(UpdateStudioViewModel&)> write;
        std::vector<UpdateLogEntry> history;
    } cases[] = {
        {"an entry", [&](UpdateStudioViewModel& model) { StudioTestAccess::recordHistory(model, added); },
            {added, stored}},
        {"a clear", [](UpdateStudioViewModel& model) { model.clearHistory(); }, {}},
        {"a clear, then an entry",
            [&](UpdateStudioViewModel& model) {
                // The clear comes first, so only the later entry must survive, with no stored
                // entry brought back.
                model.clearHistory();
                StudioTestAccess::recordHistory(model, later);
            },
            {later}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        StudioTestHome caseHome;
        UpdateConfigStore store(caseHome.configFolder(), 500);
        store.appendHistory(stored);

        // The history read is held while the first check runs to its end.
        PoolHold hold(StudioThreadPools::history());
        UpdateStudioViewModel model(caseHome.environment());
        // Writes start only after the first check has ended, so they fall between that check and
        // the history read.
        ASSERT_TRUE(waitUntil([&] { return hasEndedFirstCheck(model); }));
        c.write(model);
        // Freeing the pool lets the held read merge with the writes made meanwhile.
        hold.release();
        ASSERT_TRUE(waitUntil([&] { return model.hasLoadedStoredFiles(); }));
        ASSERT_TRUE(waitForStudioWork());
        EXPECT_EQ(model.state().history, c.history);
        // The file must match what is shown, so the merge was also written back.
        EXPECT_EQ(store.loadHistory(), c.history);
    }
}

TEST_F(UpdateStudioViewModelTest, ChangesAreAnnouncedOncePerTurnNamingEveryField)
{
    const NoBrewAnywhere noBrew;
    UpdateStudioViewModel model(home.environment());
    ASSERT_TRUE(waitForFirstRefresh(model));
    ASSERT_TRUE(waitForStudioWork());
    // The spy is attached only after start-up work has drained, so it counts only the setters
    // below.
    QSignalSpy spy(&model, &UpdateStudioViewModel::changed);

    model.setSelectedTab(UpdateStudioTab::homebrew);
    // Two settings of the same field within one turn are announced as one change.
    model.setAppSearchQuery(u"lu"_s);
    model.setAppSearchQuery(u"lumen"_s);
    model.setSelectedFilter(AppFilterKind::all); // unchanged: not named
    // Nothing is emitted until control returns to the event loop.
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return spy.count() > 0; }));
    // Runs more events so a second emission in the same batch would be caught.
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    // Expected names: the tab and the search query, with the final "lumen" kept.
    EXPECT_EQ(spy.at(0).at(0).value<StudioFields>(), StudioField::selectedTab | StudioField::appSearchQuery);
    EXPECT_EQ(model.state().appSearchQuery, u"lumen"_s);

    // Setting the tab it already has marks nothing, so no new emission follows.
    model.setSelectedTab(UpdateStudioTab::homebrew);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(UpdateStudioViewModelTest, ANewerToastGetsItsOwnFullTimeAndTheErrorFlagStays)
{
    const NoBrewAnywhere noBrew;
    const auto start = std::chrono::steady_clock::now();
    // A steady clock the test moves by hand; the model reads it through steadyNow.
    const auto steadyClock = std::make_shared<std::chrono::steady_clock::time_point>(start);
    UpdateStudioEnvironment environment = home.environment();
    environment.steadyNow = [steadyClock] { return *steadyClock; };
    UpdateStudioViewModel model(environment);
    ASSERT_TRUE(waitForFirstRefresh(model));

    // First toast at the start time; its 3.6 s would end at 3600 ms.
    model.showToast(u"First"_s, false);
    *steadyClock = start + 1000ms;
    // Second toast at 1000 ms, so its own end is 1000 + 3600 = 4600 ms on the steady clock.
    model.showToast(u"Second"_s, true);
    EXPECT_EQ(model.state().toastMessage, u"Second"_s);
    EXPECT_TRUE(model.state().toastIsError);

    // Past the moment the first would have ended, short of the second's own full time: when its
    // 3.6 s are up the toast's timer looks at the clock and keeps the toast.
    *steadyClock = start + 4500ms;
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    // 3.7 s of real time lets the toast's timer fire. The clock reads 4500 ms, short of 4600, so
    // the toast stays.
    ASSERT_TRUE(waitUntil([&] { return sinceSecond.hasExpired(3700); }));
    EXPECT_EQ(model.state().toastMessage, u"Second"_s);

    // Its full time on the clock ends it; the error flag stays for the fade.
    *steadyClock = start + 4600ms;
    ASSERT_TRUE(waitUntil([&] { return !model.state().toastMessage; }));
    // The message is cleared, while the error flag of the last toast is left set.
    EXPECT_TRUE(model.state().toastIsError);
}

// The user sets the system's time back 2 s while a toast shows: it still goes after its 3.6 s.
TEST_F(UpdateStudioViewModelTest, AToastEndsAfterItsTimeWhenTheWallClockIsSetBack)
{
    const NoBrewAnywhere noBrew;
    const QDateTime wallStart = QDateTime::currentDateTimeUtc();
    const auto wallClock = std::make_shared<QDateTime>(wallStart);
    const auto steadyStart = std::chrono::steady_clock::now();
    const auto steadyClock = std::make_shared<std::chrono::steady_clock::time_point>(steadyStart);
    UpdateStudioEnvironment environment = home.environment();
    // The wall clock is stubbed so it can be set back; only the steady clock should decide when
    // the toast ends.
    environment.now = [wallClock] { return *wallClock; };
    environment.steadyNow = [steadyClock] { return *steadyClock; };
    UpdateStudioViewModel model(environment);
    ASSERT_TRUE(waitForFirstRefresh(model));

    model.showToast(u"Opened update download for Kestrel Notes."_s, false);
    *wallClock = wallStart.addMSecs(3600 - 2000);
    *steadyClock = steadyStart + 3600ms;
    // The toast still ends, so its expiry follows the steady clock, not the wall clock.
    ASSERT_TRUE(waitUntil([&] { return !model.state().toastMessage; }));
}

TEST_F(UpdateStudioViewModelTest, TheReopenNotificationCallsTheLatestOpener)
{
    const NoBrewAnywhere noBrew;
    UpdateStudioViewModel model(home.environment());
    ASSERT_TRUE(waitForFirstRefresh(model));
    int firstCalls = 0;
    int secondCalls = 0;

    // Posted before any opener is bound; the opener bound afterwards must not be called for it.
    TruneNotifier::instance().post(TruneNotificationName::reopenStudioWindow);
    model.bindStudioWindowOpener([&] { ++firstCalls; });
    // The second binding replaces the first, so only it may be called from now on.
    model.bindStudioWindowOpener([&] { ++secondCalls; });
    QCoreApplication::processEvents();
    EXPECT_EQ(firstCalls + secondCalls, 0); // before any binding, nothing was remembered

    // A language change is posted as well, to show that other notifications do not call the
    // opener.
    TruneNotifier::instance().post(TruneNotificationName::reopenStudioWindow);
    TruneNotifier::instance().post(TruneNotificationName::languageDidChange);
    ASSERT_TRUE(waitUntil([&] { return secondCalls > 0; }));
    QCoreApplication::processEvents();
    // Exactly one call, to the latest opener only.
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 1);
}

TEST_F(UpdateStudioViewModelTest, ReleasedViewModelIgnoresTheReopenNotification)
{
    const NoBrewAnywhere noBrew;
    // Counts opener calls made after the model is gone.
    int calls = 0;
    {
        UpdateStudioViewModel model(home.environment());
        model.bindStudioWindowOpener([&] { ++calls; });
        TruneNotifier::instance().post(TruneNotificationName::reopenStudioWindow); // queued, then released
    }
    // Posted after the model is destroyed; its old binding must not fire.
    TruneNotifier::instance().post(TruneNotificationName::reopenStudioWindow);
    // Lets both the queued and the new notification be delivered before counting.
    settle();
    EXPECT_EQ(calls, 0);
}

TEST_F(UpdateStudioViewModelTest, SetLanguageShowsAndStoresTheChoice)
{
    const NoBrewAnywhere noBrew;
    UpdateStudioViewModel model(home.environment());
    ASSERT_TRUE(waitForFirstRefresh(model));
    QStringList announced;
    // Records the language code carried by each languageDidChange posting.
    const QMetaObject::Connection listening = QObject::connect(
        &TruneNotifier::instance(), &TruneNotifier::posted, [&](const QString& name, const QVariantMap& info) {
            if (name == TruneNotificationName::languageDidChange)
                announced.append(info.value(TruneLanguage::languageDidChangeKey).toString());
        });

    // The connection is dropped right after, so only this call's announcement is recorded.
    model.setLanguage(TruneLanguage::tr);
    QObject::disconnect(listening);
    EXPECT_EQ(model.state().language, TruneLanguage::tr);
    // With Turkish chosen, t returns its second, Turkish string.
    EXPECT_EQ(model.t(u"Update history cleared."_s, u"Güncelleme geçmişi temizlendi."_s),
        u"Güncelleme geçmişi temizlendi."_s);
    // The choice is also stored as the preference code "tr".
    EXPECT_EQ(TruneLanguage::storedPreferenceCode(), u"tr"_s);
    EXPECT_EQ(announced, QStringList{u"tr"_s});
    // Turns the stored preference back to following the system, so the choice does not reach later
    // tests.
    TruneLanguage::setFollowSystem();
}

} // namespace
