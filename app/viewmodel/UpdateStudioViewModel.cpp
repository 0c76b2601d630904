#include "app/viewmodel/UpdateStudioViewModelPrivate.h"

#include "app/ProcessMemory.h"
#include "app/viewmodel/FeedResultMerge.h"
#include "app/viewmodel/HeldRowOrder.h"
#include "app/viewmodel/HomebrewFilterIndex.h"
#include "app/viewmodel/StudioDerived.h"
#include "app/viewmodel/StudioThreadPools.h"
#include "app/viewmodel/UnchangedPackages.h"
#include "app/viewmodel/WorkerTaskEdge.h"
#include "core/homebrew/HomebrewState.h"
#include "core/homebrew/HomebrewStateReconciler.h"
#include "core/inventory/FastDirectorySizeReader.h"
#include "core/inventory/InstalledAppScanner.h"
#include "core/leftovers/AppLeftoverScanner.h"
#include "kit/foundation/TruneAppLogger.h"
#include "kit/foundation/TruneLaunchAtLogin.h"
#include "kit/foundation/TrunePagePrefault.h"
#include "kit/foundation/TrunePermissionCenter.h"
#include "kit/localization/TruneText.h"
#include "kit/platform/TruneNotifier.h"

#include <QCoreApplication>
#include <QPointer>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMaxHistoryCount = 500;
constexpr double kApplicationsDebounceSeconds = 1.5;
constexpr std::chrono::milliseconds kToastDuration{3600};
// One frame of the screen: brew's output reaches the console at most this often.
constexpr std::chrono::milliseconds kConsoleFrame{16};
constexpr std::chrono::milliseconds kHomebrewRetryDelay{400};
constexpr std::chrono::milliseconds kFreedMemoryDelay{250};
constexpr int kMaxBundlesScannedAtOnce = 8;
constexpr int kMaxFeedsFetchedAtOnce = 6;
constexpr BundleSizeBatchOptions kSizeBatches{.maxConcurrency = 6, .batchSize = 8};

QString boolText(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

std::shared_future<bool> readyFuture(bool value)
{
    std::promise<bool> promise;
    promise.set_value(value);
    return promise.get_future().share();
}

// Thousands of packages let go of one by one cost the interface thread milliseconds; their texts
// are shared with the list kept, so a worker can drop them.
void dropOnWorker(std::vector<HomebrewItem> items)
{
    StudioThreadPools::homebrew().start([gone = std::move(items)] {});
}

} // namespace

UpdateStudioViewModel::Private::Private(UpdateStudioViewModel& model)
    : host(model)
    , desk(host, model.m_environment)
    , uninstallSession(host, model.m_environment)
    , store(model.m_environment.configFolder, kMaxHistoryCount)
    , sparkleChecker(model.m_environment.feedTimeoutSeconds)
    , trashWatcher(
          model.m_environment.trashFolder, model.m_environment.libraryRoot, model.m_environment.searchDirectories)
    , applicationsWatcher(std::make_shared<ApplicationsDirectoryWatcher>(
          model.m_environment.searchDirectories, kApplicationsDebounceSeconds))
    , homebrewQueryCancellation(std::make_shared<TruneProcessCancellation>())
{
}

UpdateStudioViewModel::UpdateStudioViewModel(UpdateStudioEnvironment environment, QObject* parent)
    : UpdateStudioViewModel(std::move(environment), FirstWork::atOnce, parent)
{
}

UpdateStudioViewModel::UpdateStudioViewModel(UpdateStudioEnvironment environment, FirstWork firstWork, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , d(std::make_unique<Private>(*this))
{
    m_state.brewExecutablePath = HomebrewService::brewExecutableURL();
    m_state.language = TruneLanguage::current();
    m_state.launchAtLogin = TruneLaunchAtLogin::isEnabled();
    m_state.accessibilityGranted = TrunePermissionCenter::isAccessibilityGranted(false);
    m_state.screenRecordingGranted = TrunePermissionCenter::isScreenRecordingGranted();

    d->toastTimer.setSingleShot(true);
    d->toastTimer.setTimerType(Qt::PreciseTimer); // a coarse timer may end a toast 5 % early
    // The toast ends by the environment's steady clock; the timer only says when to look. The
    // wall clock would hold a toast longer, or end it early, when the user sets the time.
    connect(&d->toastTimer, &QTimer::timeout, this, [this] {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(d->toastEndsAt - m_environment.steadyNow());
        if (left > std::chrono::milliseconds::zero())
            d->toastTimer.start(left);
        else
            assign(StudioField::toastMessage, &StudioState::toastMessage, std::optional<QString>());
    });

    d->brewOutputFrame.setSingleShot(true);
    d->brewOutputFrame.setInterval(kConsoleFrame);
    connect(&d->brewOutputFrame, &QTimer::timeout, this, [this] { appendBrewLog(QString()); });

    connect(&d->autoCheckTimer, &QTimer::timeout, this, [this] { refreshAllAndCheckUpdates(); });
    if (firstWork == FirstWork::atOnce)
        startFirstWork();
}

void UpdateStudioViewModel::startFirstWork()
{
    if (std::exchange(d->firstWorkStarted, true))
        return;
    // Brew's answer comes last of the first pass's work, so it is asked for before anything else.
    startHomebrewQueryAhead();
    registerGlobalHotkey();
    registerAppActivationObserver();
    // The watcher takes its baseline on the scan's worker, right before the scan lists the
    // bundles, so that a bundle changed while the scan lists them is still reported and the
    // interface thread does not wait for the walk of the folders.
    std::promise<bool> storedIncludePrereleases;
    startAppScan(storedIncludePrereleases.get_future().share(), applicationsWatcherStart());
    loadStoredFiles(std::move(storedIncludePrereleases));
}

bool UpdateStudioViewModel::hasLoadedStoredFiles() const
{
    return d->storedFilesLoaded && d->configReadBetweenWrites && !m_state.isLoadingHistory;
}

// A hand-edited settings file may take a while to read, so the window comes up with the defaults
// meanwhile. The settings pool runs one task at a time in order, so the file is read before any
// write asked for afterwards lands.
void UpdateStudioViewModel::loadStoredFiles(std::promise<bool> includePrereleases)
{
    StudioThreadPools::settings().start(
        [self = QPointer(this), store = d->store,
            includePrereleases = std::make_shared<std::promise<bool>>(std::move(includePrereleases))]() mutable {
            // A file that cannot be read in memory counts as an unreadable one: the defaults.
            TruneUpdateConfig config = resultOrFailure(
                [&] { return store.loadConfig(); }, [](const std::exception&) { return TruneUpdateConfig(); });
            includePrereleases->set_value(config.includePrereleases);
            post(self, [config = std::move(config)](UpdateStudioViewModel& model) mutable {
                model.applyStoredConfig(std::move(config));
            });
        });
}

void UpdateStudioViewModel::applyStoredConfig(TruneUpdateConfig config)
{
    for (const auto& change : d->configChangesBeforeReadBetweenWrites)
        change(config);
    d->storedFilesLoaded = true;
    assign(StudioField::config, &StudioState::config, std::move(config));

    configureTrashWatcher();
    scheduleAutoCheckTimer();
    m_environment.logger->info(
        u"TruneUpdate initialized (brewAvailable=%1, watchTrash=%2, autoCheckHours=%3)"_s.arg(
            boolText(m_state.brewExecutablePath.has_value()), boolText(m_state.config.watchTrashForLeftovers),
            QString::number(m_state.config.autoCheckIntervalHours)),
        u"lifecycle"_s);
    refreshAllAndCheckUpdates();
    loadStoredHistory();
    loadConfigBetweenWrites();
}

// The first read takes no lock, for another copy may hold the store's lock for ever; but a copy
// that is quitting may still have a change of the settings to write, which that read missed. Asked
// for once the first read's settings are shown, so that its answer comes after them; on a pool of
// its own, so that no write waits behind it.
void UpdateStudioViewModel::loadConfigBetweenWrites()
{
    StudioThreadPools::settingsReads().start([self = QPointer(this), store = d->store] {
        // A read that throws leaves the settings shown as they are.
        std::optional<TruneUpdateConfig> config
            = resultOrFailure([&] { return std::optional(store.loadConfigBetweenWrites()); },
                [](const std::exception&) { return std::optional<TruneUpdateConfig>(); });
        post(self, [config = std::move(config)](UpdateStudioViewModel& model) mutable {
            model.applyConfigReadBetweenWrites(std::move(config));
        });
    });
}

// What this copy changed meanwhile stands: it is made again on what was read.
void UpdateStudioViewModel::applyConfigReadBetweenWrites(std::optional<TruneUpdateConfig> read)
{
    std::vector<std::function<void(TruneUpdateConfig&)>> changes
        = std::exchange(d->configChangesBeforeReadBetweenWrites, {});
    d->configReadBetweenWrites = true;
    if (!read)
        return;
    TruneUpdateConfig config = std::move(*read);
    for (const auto& change : changes)
        change(config);
    const TruneUpdateConfig shown = m_state.config;
    assign(StudioField::config, &StudioState::config, config);
    if (config.watchTrashForLeftovers != shown.watchTrashForLeftovers)
        configureTrashWatcher();
    if (config.autoCheckIntervalHours != shown.autoCheckIntervalHours)
        scheduleAutoCheckTimer();
}

// A long history takes seconds to read on a busy machine, and the first check needs the settings
// alone, so the history is read once that check has begun. The history pool runs one task at a
// time in order: an entry added before this read is in the file it reads, and one added later
// lands, and is shown, after it. A copy that is quitting may still be writing its last entry: the
// read waits for that write.
void UpdateStudioViewModel::loadStoredHistory()
{
    StudioThreadPools::history().start([self = QPointer(this), store = d->store] {
        // A file that cannot be read in memory counts as an unreadable one: no history.
        std::vector<UpdateLogEntry> history = resultOrFailure([&] { return store.loadHistoryBetweenWrites(); },
            [](const std::exception&) { return std::vector<UpdateLogEntry>(); });
        post(self, [history = std::move(history)](UpdateStudioViewModel& model) mutable {
            model.applyStoredHistory(std::move(history));
        });
    });
}

// One cleared while it was read stays clear.
void UpdateStudioViewModel::applyStoredHistory(std::vector<UpdateLogEntry> history)
{
    if (!d->historyClearedBeforeLoad)
        assign(StudioField::history, &StudioState::history, std::move(history));
    assign(StudioField::isLoadingHistory, &StudioState::isLoadingHistory, false);
}

// Quitting waits a bounded time for the work still running on the worker pools, and then ends the
// process whatever runs: the long work of the refresh is asked to stop here (the command desk
// cancels its own job), so that a slow feed, a size scan or a Homebrew query ends within it.
UpdateStudioViewModel::~UpdateStudioViewModel()
{
    d->applicationsWatcher->stop();
    d->trashWatcher.stop();
    d->toastTimer.stop();
    d->sizeScan.request_stop();
    d->feedCheck.request_stop();
    d->homebrewQueryCancellation->cancel();
}

const QTimer& UpdateStudioViewModel::autoCheckTimer() const
{
    return d->autoCheckTimer;
}

std::optional<QDateTime> UpdateStudioViewModel::externalUpdateWatchUntil() const
{
    return d->externalUpdateWatchUntil;
}

QString UpdateStudioViewModel::t(const QString& en, const QString& tr) const
{
    return truneText(en, tr, m_state.language);
}

void UpdateStudioViewModel::showToast(const QString& message, bool isError)
{
    assign(StudioField::toastMessage, &StudioState::toastMessage, std::optional<QString>(message));
    assign(StudioField::toastIsError, &StudioState::toastIsError, isError);
    d->toastEndsAt = m_environment.steadyNow() + kToastDuration;
    d->toastTimer.start(kToastDuration);
    emit toastShown(message, isError);
}

void UpdateStudioViewModel::bindStudioWindowOpener(std::function<void()> opener)
{
    d->studioWindowOpener = std::move(opener);
    if (d->reopenWindowObserver)
        return;
    d->reopenWindowObserver
        = connect(&TruneNotifier::instance(), &TruneNotifier::posted, this, [this](const QString& name) {
              if (name != TruneNotificationName::reopenStudioWindow)
                  return;
              QMetaObject::invokeMethod(
                  this,
                  [this] {
                      if (d->studioWindowOpener)
                          d->studioWindowOpener();
                  },
                  Qt::QueuedConnection);
          });
}

void UpdateStudioViewModel::setLanguage(TruneLanguage language)
{
    assign(StudioField::language, &StudioState::language, language);
    TruneLanguage::setCurrent(language);
}

int UpdateStudioViewModel::menuBarBadgeCount() const
{
    return StudioDerived::menuBarBadgeCount(m_state);
}

int UpdateStudioViewModel::outdatedBrewCount() const
{
    return StudioDerived::outdatedBrewCount(m_state);
}

int UpdateStudioViewModel::outdatedDependencyBrewCount() const
{
    return StudioDerived::outdatedDependencyBrewCount(m_state);
}

void UpdateStudioViewModel::setSelectedTab(UpdateStudioTab tab)
{
    assign(StudioField::selectedTab, &StudioState::selectedTab, tab);
}

void UpdateStudioViewModel::setSelectedFilter(AppFilterKind filter)
{
    assign(StudioField::selectedFilter, &StudioState::selectedFilter, filter);
}

void UpdateStudioViewModel::setAppSearchQuery(const QString& query)
{
    assign(StudioField::appSearchQuery, &StudioState::appSearchQuery, query);
}

void UpdateStudioViewModel::setHomebrewSubTab(HomebrewSubTab tab)
{
    assign(StudioField::homebrewSubTab, &StudioState::homebrewSubTab, tab);
}

void UpdateStudioViewModel::setHomebrewFilterQuery(const QString& query)
{
    assign(StudioField::homebrewFilterQuery, &StudioState::homebrewFilterQuery, query);
}

void UpdateStudioViewModel::setShowBrewDependencies(bool show)
{
    assign(StudioField::showBrewDependencies, &StudioState::showBrewDependencies, show);
}

void UpdateStudioViewModel::setUninstallerSearchQuery(const QString& query)
{
    assign(StudioField::uninstallerSearchQuery, &StudioState::uninstallerSearchQuery, query);
}

void UpdateStudioViewModel::setUninstallerSortOrder(UninstallerAppSortOrder order)
{
    assign(StudioField::uninstallerSortOrder, &StudioState::uninstallerSortOrder, order);
}

void UpdateStudioViewModel::setLeftoverSortOrder(LeftoverSortOrder order)
{
    assign(StudioField::leftoverSortOrder, &StudioState::leftoverSortOrder, order);
}

void UpdateStudioViewModel::setVersionLogsSheetPresented(bool presented)
{
    assign(StudioField::isVersionLogsSheetPresented, &StudioState::isVersionLogsSheetPresented, presented);
}

void UpdateStudioViewModel::setShowBrewConsole(bool show)
{
    assign(StudioField::showBrewConsole, &StudioState::showBrewConsole, show);
}

void UpdateStudioViewModel::markChanged(StudioFields fields)
{
    const bool announcementDue = m_unannounced.isEmpty();
    m_unannounced |= fields;
    if (announcementDue)
        QMetaObject::invokeMethod(this, &UpdateStudioViewModel::announcePendingChanges, Qt::QueuedConnection);
}

void UpdateStudioViewModel::announcePendingChanges()
{
    const StudioFields fields = std::exchange(m_unannounced, StudioFields());
    if (!fields.isEmpty())
        emit changed(fields);
}

// --- Refresh ---

void UpdateStudioViewModel::refreshAllAndCheckUpdates(std::function<void()> done)
{
    if (done)
        d->refreshWaiters.push_back(std::move(done));
    if (d->refreshSeriesRunning) {
        d->pendingRefreshRequested = true;
        return;
    }
    d->refreshSeriesRunning = true;
    startRefreshPass();
}

void UpdateStudioViewModel::startRefreshPass()
{
    d->pendingRefreshRequested = false;
    std::optional<Deliveries> firstPassDeliveries = std::exchange(d->deliveriesBeforeFirstPass, std::nullopt);
    if (!firstPassDeliveries) {
        ++d->scanGeneration;
        d->sizeScan.request_stop();
    }
    d->pass = RefreshPass{};

    assign(StudioField::isScanningApps, &StudioState::isScanningApps, true);
    assign(StudioField::isCheckingUpdates, &StudioState::isCheckingUpdates, true);
    assign(StudioField::accessibilityGranted, &StudioState::accessibilityGranted,
        TrunePermissionCenter::isAccessibilityGranted(false));
    assign(StudioField::screenRecordingGranted, &StudioState::screenRecordingGranted,
        TrunePermissionCenter::isScreenRecordingGranted());
    m_environment.logger->info(u"Starting app inventory scan and update check"_s, u"scan"_s);

    if (firstPassDeliveries)
        takeDeliveriesBeforeFirstPass(std::move(*firstPassDeliveries));
    else
        startPassWork(readyFuture(m_state.config.includePrereleases));
}

void UpdateStudioViewModel::startHomebrewQueryAhead()
{
    if (std::exchange(d->firstHomebrewQueryStarted, true))
        return;
    ++d->scanGeneration;
    d->deliveriesBeforeFirstPass.emplace();
    startHomebrewQuery();
    // The bundles are listed once the rest of the first work starts, and the pass that takes them
    // waits for the stored files, which a long history makes slow to read: meanwhile an empty list
    // must read as being looked at, not as nothing found.
    assign(StudioField::isScanningApps, &StudioState::isScanningApps, true);
}

void UpdateStudioViewModel::startPassWork(std::shared_future<bool> includePrereleases)
{
    startHomebrewQuery();
    startAppScan(std::move(includePrereleases));
}

// A delivery may end the pass, and whoever waited for it may start the next: what is left then
// belongs to a pass that is over.
void UpdateStudioViewModel::takeDeliveriesBeforeFirstPass(Deliveries deliveries)
{
    const quint64 generation = d->scanGeneration;
    for (const std::function<void(UpdateStudioViewModel&)>& apply : deliveries) {
        if (d->scanGeneration != generation)
            return;
        apply(*this);
    }
}

void UpdateStudioViewModel::deliver(
    QPointer<UpdateStudioViewModel> self, quint64 generation, std::function<void(UpdateStudioViewModel&)> apply)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application,
        [self = std::move(self), generation, apply = std::move(apply)]() mutable {
            if (!self || self->d->scanGeneration != generation)
                return;
            if (self->d->deliveriesBeforeFirstPass)
                self->d->deliveriesBeforeFirstPass->push_back(std::move(apply));
            else
                apply(*self);
        },
        Qt::QueuedConnection);
}

// Runs on a worker: brew's installed and outdated packages, asked a second time after a failure.
UpdateStudioViewModel::HomebrewOutcome UpdateStudioViewModel::queryHomebrew(
    const std::shared_ptr<TruneProcessCancellation>& cancellation)
{
    HomebrewOutcome outcome;
    outcome.brewPath = HomebrewService::brewExecutableURL();
    if (!outcome.brewPath) {
        outcome.items = std::vector<HomebrewItem>();
        return outcome;
    }
    auto fetched = HomebrewService::fetchInstalledAndOutdated(cancellation);
    // The quit waits for this task: a cancel during the pause ends the pause and the query.
    if (!fetched && !cancellation->waitForCancel(kHomebrewRetryDelay))
        fetched = HomebrewService::fetchInstalledAndOutdated(cancellation);
    if (fetched)
        outcome.items = std::move(*fetched);
    else
        outcome.failure = std::move(fetched.error());
    return outcome;
}

// The packages the list holds now go along, so that the worker, not the interface thread, drops
// the new copies of those that did not change and lower-cases the texts of the others for the
// Homebrew list's filter. At many thousands of packages the copy is megabytes, and faulting its
// pages one by one took longer than copying.
void UpdateStudioViewModel::startHomebrewQuery()
{
    const quint64 generation = d->scanGeneration;
    StudioThreadPools::homebrew().start([self = QPointer(this), generation, cancellation = d->homebrewQueryCancellation,
                                            previous = trunePrefaultedCopy(m_state.homebrewItems)]() mutable {
        HomebrewOutcome outcome = resultOrFailure([&] { return queryHomebrew(cancellation); },
            [](const std::exception& error) {
                return HomebrewOutcome{
                    .brewPath = HomebrewService::brewExecutableURL(), .failure = homebrewTaskFailure(error)};
            });
        if (outcome.items) {
            shareUnchangedPackages(*outcome.items, previous);
            HomebrewFilterIndex::foldAhead(*outcome.items, previous);
        }
        previous = {};
        // The decode's garbage, tens of megabytes in a pool thread's arena.
        ProcessMemory::returnFreed();
        deliver(self, generation, [outcome = std::move(outcome)](UpdateStudioViewModel& model) mutable {
            model.receiveHomebrew(std::move(outcome));
        });
    });
}

// The feeds are fetched while the scan is still reading bundles: each app goes to the feed check
// as soon as it is read. The scan is queued first, so a check waiting on the refresh pool always
// has its scan running or done before it. The sizes are measured on the same worker right after
// the list is handed over, without waiting for the window to take it; their batches arrive after
// the list, as they are delivered in the order they were sent.
void UpdateStudioViewModel::startAppScan(
    std::shared_future<bool> includePrereleases, std::function<void()> beforeListing)
{
    const quint64 generation = d->scanGeneration;
    d->trashAlertsBeforeListing.clear();
    for (const TrashLeftoverAlert& alert : m_state.trashAlerts)
        d->trashAlertsBeforeListing.insert(alert.id());
    auto feedApps = std::make_shared<SparkleFeedAppQueue>();
    d->sizeScan = std::stop_source();
    StudioThreadPools::refresh().start([self = QPointer(this), generation, folders = m_environment.searchDirectories,
                                           locale = m_environment.locale, feedApps, sizes = &StudioThreadPools::sizes(),
                                           measure = m_environment.measureSize, stop = d->sizeScan.get_token(),
                                           beforeListing = std::move(beforeListing)] {
        if (beforeListing)
            beforeListing();
        const InstalledAppScanner::InspectionObserver toFeedCheck{
            .inspected = [&](const InstalledAppRecord& app) { feedApps->add(app); }};
        std::optional<std::vector<InstalledAppRecord>> scanned = resultOrFailure(
            [&] {
                return std::optional(InstalledAppScanner::scanInstalledApps(
                    folders, false, kMaxBundlesScannedAtOnce, locale, toFeedCheck, stop));
            },
            [](const std::exception&) { return std::optional<std::vector<InstalledAppRecord>>(); });
        feedApps->close();
        // A stopped scan found nothing worth showing: a newer pass or the program's end stopped it.
        if (stop.stop_requested())
            return;
        // A scan that failed leaves the list as it was and the pass goes on with it.
        if (!scanned) {
            deliver(self, generation,
                [](UpdateStudioViewModel& model) { model.publishScannedApps(model.m_state.installedApps); });
            return;
        }
        std::vector<InstalledAppRecord> apps = std::move(*scanned);
        std::vector<AppSizeTarget> unmeasured;
        for (InstalledAppRecord& app : apps) {
            if (const std::optional<qint64> cached = FastDirectorySizeReader::cachedSize(app.path))
                app.sizeBytes = *cached;
            if (app.sizeBytes < 1)
                unmeasured.push_back({.id = app.id(), .path = app.path});
        }
        deliver(self, generation, [apps = std::move(apps)](UpdateStudioViewModel& model) mutable {
            model.publishScannedApps(std::move(apps));
        });
        measureBundleSizesInBatches(
            unmeasured, kSizeBatches, measure,
            [&](std::vector<AppSizeMeasurement> batch) {
                deliver(self, generation,
                    [batch = std::move(batch)](UpdateStudioViewModel& model) { model.applySizeMeasurements(batch); });
            },
            *sizes, stop);
    });
    startFeedCheck(std::move(feedApps), std::move(includePrereleases));
}

// Until the pass has its own answer for an app, the list keeps what it knew of it.
void UpdateStudioViewModel::publishScannedApps(std::vector<InstalledAppRecord> apps)
{
    d->pass->earlierFacts = AppUpdateFacts::byID(m_state.installedApps);
    d->pass->ownFacts = AppUpdateFacts::byID(apps);
    assign(StudioField::installedApps, &StudioState::installedApps,
        withEarlierFacts(apps, d->pass->earlierFacts, RefreshPassStage::scanned));
    assign(StudioField::isScanningApps, &StudioState::isScanningApps, false);
    d->pass->appsPublished = true;
    continueRefreshPass();
}

void UpdateStudioViewModel::startFeedCheck(
    std::shared_ptr<SparkleFeedAppQueue> apps, std::shared_future<bool> includePrereleases)
{
    const quint64 generation = d->scanGeneration;
    d->feedCheck = std::stop_source();
    d->sparkleChecker.releaseNotesLanguage = m_state.language;
    StudioThreadPools::refresh().start(
        [self = QPointer(this), generation, checker = d->sparkleChecker, apps = std::move(apps),
            includePrereleases = std::move(includePrereleases), stop = d->feedCheck.get_token()] {
            // A check that fails as a whole finds no update, as a feed that cannot be read finds none.
            QHash<QString, SparkleUpdateCheckResult> results = resultOrFailure(
                [&] { return checker.checkUpdates(*apps, includePrereleases.get(), kMaxFeedsFetchedAtOnce, stop); },
                [](const std::exception&) { return QHash<QString, SparkleUpdateCheckResult>(); });
            if (stop.stop_requested())
                return;
            deliver(self, generation, [results = std::move(results)](UpdateStudioViewModel& model) mutable {
                model.receiveFeeds(std::move(results));
            });
        });
}

void UpdateStudioViewModel::receiveHomebrew(HomebrewOutcome outcome)
{
    d->pass->homebrew = std::move(outcome);
    continueRefreshPass();
}

void UpdateStudioViewModel::receiveFeeds(QHash<QString, SparkleUpdateCheckResult> results)
{
    d->pass->feeds = std::move(results);
    continueRefreshPass();
}

// The parts of a pass come back in any order; each step waits only for what it reads: the
// Homebrew metadata for the scanned list and the Homebrew result, the feed merge for both.
void UpdateStudioViewModel::continueRefreshPass()
{
    if (!d->pass->appsPublished || !d->pass->homebrew)
        return;
    if (!d->pass->homebrewApplied) {
        applyHomebrewOutcome(*d->pass->homebrew);
        d->pass->homebrewApplied = true;
    }
    if (d->pass->feeds)
        finishRefreshPass();
}

// The outcome's packages move into the state: the pass only remembers that brew answered.
void UpdateStudioViewModel::applyHomebrewOutcome(HomebrewOutcome& outcome)
{
    assign(StudioField::brewExecutablePath, &StudioState::brewExecutablePath, outcome.brewPath);
    if (outcome.items) {
        std::vector<HomebrewItem> items = std::exchange(*outcome.items, {});
        if (holdsRowOrder())
            sortByHeldOrder(items, rowIDs(m_state.homebrewItems));
        // A refresh that found the packages as they were brings them anew all the same.
        if (items == m_state.homebrewItems) {
            dropOnWorker(std::move(items));
        } else {
            dropOnWorker(std::exchange(m_state.homebrewItems, std::move(items)));
            markChanged(StudioField::homebrewItems);
        }
    } else
        m_environment.logger->warn(
            u"Homebrew metadata fetch failed: "_s + outcome.failure->description(m_state.language), u"homebrew"_s);
    syncSearchResultsWithPackages();
    std::vector<InstalledAppRecord> apps = withOwnFacts(m_state.installedApps, d->pass->ownFacts);
    // The casks are indexed for the match: thousands of packages, worth it only for some apps.
    if (!apps.empty())
        apps = HomebrewStateReconciler::applyHomebrewMetadata(apps, m_state.homebrewItems, m_environment.now());
    d->pass->ownFacts = AppUpdateFacts::byID(apps);
    assign(StudioField::installedApps, &StudioState::installedApps,
        withEarlierFacts(std::move(apps), d->pass->earlierFacts, RefreshPassStage::homebrewMetadataApplied));
    assign(StudioField::trashAlerts, &StudioState::trashAlerts, trashAlertsAfterListing());
}

// The alerts the pass's listing shows to be stale go (their app is installed again, or its bundle
// left the Trash); an alert filed after the scan began stays for the next pass to judge, since
// the listing may have read its bundle before it was moved to the Trash.
std::vector<TrashLeftoverAlert> UpdateStudioViewModel::trashAlertsAfterListing() const
{
    const std::vector<TrashLeftoverAlert> current
        = AppLeftoverScanner::pruneStaleTrashAlerts(m_state.trashAlerts, m_state.installedApps);
    std::vector<TrashLeftoverAlert> kept;
    for (const TrashLeftoverAlert& alert : m_state.trashAlerts) {
        if (!d->trashAlertsBeforeListing.contains(alert.id())
            || std::ranges::any_of(current, [&](const TrashLeftoverAlert& still) { return still.id() == alert.id(); }))
            kept.push_back(alert);
    }
    return kept;
}

void UpdateStudioViewModel::finishRefreshPass()
{
    const QDateTime mergeTime = m_environment.now();
    assign(StudioField::installedApps, &StudioState::installedApps,
        mergeFeedResults(withOwnFacts(m_state.installedApps, d->pass->ownFacts), *d->pass->feeds, mergeTime));
    assign(StudioField::lastCheckDate, &StudioState::lastCheckDate, std::optional(mergeTime));
    logScanSummary();
    assign(StudioField::isScanningApps, &StudioState::isScanningApps, false);
    assign(StudioField::isCheckingUpdates, &StudioState::isCheckingUpdates, false);
    d->pass.reset();
    // Once the views have taken the new lists in, what the pass left behind is free; the trim
    // walks the heap, so not on the interface thread.
    QTimer::singleShot(
        kFreedMemoryDelay, this, [] { StudioThreadPools::homebrew().start([] { ProcessMemory::returnFreed(); }); });

    if (d->pendingRefreshRequested) {
        startRefreshPass();
        return;
    }
    d->refreshSeriesRunning = false;
    for (const std::function<void()>& waiter : std::exchange(d->refreshWaiters, {}))
        waiter();
}

void UpdateStudioViewModel::logScanSummary()
{
    const auto count = [](auto size) { return QString::number(size); };
    m_environment.logger->info(
        u"Scan finished: %1 app(s) (%2 update(s)), %3 Homebrew item(s) (%4 outdated, %5 outdated deps)"_s.arg(
            count(m_state.installedApps.size()), count(StudioDerived::outdatedAppsCount(m_state)),
            count(m_state.homebrewItems.size()), count(StudioDerived::outdatedBrewCount(m_state)),
            count(StudioDerived::outdatedDependencyBrewCount(m_state))),
        u"scan"_s);
}

void UpdateStudioViewModel::applySizeMeasurements(const std::vector<AppSizeMeasurement>& measurements)
{
    if (measurements.empty())
        return;
    if (applyMeasuredSizes(m_state.installedApps, measurements))
        markChanged(StudioField::installedApps);
    d->uninstallSession.applySizeMeasurements(measurements);
}
