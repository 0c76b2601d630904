#pragma once

#include "app/viewmodel/AppSizeMeasurement.h"
#include "app/viewmodel/StudioState.h"
#include "app/viewmodel/UninstallSelection.h"
#include "app/viewmodel/UpdateStudioEnvironment.h"
#include "kit/foundation/TrunePermissionCenter.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
struct HomebrewCommandError;
struct SparkleUpdateCheckResult;
class SparkleFeedAppQueue;
class TruneProcessCancellation;

// The studio's one state object, on the main thread: every view reads state() and calls the
// operations below. `changed` names the fields that changed, at most once per event-loop turn.
//
// Work that would block (scans, brew, feeds, sizes) runs on the studio's worker pools; each
// result comes back to the main thread tagged with the refresh pass it belongs to and is
// dropped there when the view model is gone or a newer pass has started.
class UpdateStudioViewModel final : public QObject {
    Q_OBJECT

public:
    // When a new view model begins its first work: the Homebrew query, the hotkey, the watchers,
    // the app scan and the reading of the stored files.
    enum class FirstWork { atOnce, whenStarted };

    explicit UpdateStudioViewModel(
        UpdateStudioEnvironment environment = UpdateStudioEnvironment::real(), QObject* parent = nullptr);
    UpdateStudioViewModel(UpdateStudioEnvironment environment, FirstWork firstWork, QObject* parent = nullptr);
    // Stops the watchers (waiting for a running check), the toast timer, the size measurement and
    // the Homebrew query, and cancels a running brew command without waiting for it; work still
    // running on a pool finishes on its own and is dropped.
    ~UpdateStudioViewModel() override;

    // Begins the first work of a view model made with FirstWork::whenStarted; once only.
    void startFirstWork();
    // Asks brew for its packages ahead of the rest of the first work, whose longest wait its answer
    // is, and shows the apps as being looked at; startFirstWork() then leaves the query running. A
    // view model gone before that stops the query.
    void startHomebrewQueryAhead();

    const StudioState& state() const { return m_state; }
    // Whether the stored settings and history have been read. They are read off the main thread
    // when the view model is made, the history once the settings are in; until then the state
    // holds the defaults and no history, and the feeds of the first refresh, the Trash watcher
    // and the check timer wait for the settings. The settings are read twice: at once, and again
    // once no other copy writes them (a copy that quits may still be writing its last change).
    bool hasLoadedStoredFiles() const;
    // Changes are announced once per turn of the event loop; this announces those collected so far
    // at once, for a window about to paint, so that its frame shows the state as it is.
    void announcePendingChanges();
    const UpdateStudioEnvironment& environment() const { return m_environment; }

    // The text for the view model's language.
    QString t(const QString& en, const QString& tr) const;

    // Shows `message` until 3.6 s have passed or a newer toast replaces it.
    void showToast(const QString& message, bool isError);

    // Keeps the latest opener of the studio window; the reopen-studio-window notification calls it.
    void bindStudioWindowOpener(std::function<void()> opener);
    // The program quits: lets go of the global hot key at once, so that a copy started while this
    // one still finishes can take it.
    void releaseGlobalHotkey();
    // The program quits: a copy started from now on reads the settings again only once this
    // process has ended, and so after the writes it still has to land.
    void holdStoreReadsUntilExit();

    // Switches the interface language and stores it as the user's choice.
    void setLanguage(TruneLanguage language);

    int menuBarBadgeCount() const;
    int outdatedBrewCount() const;
    int outdatedDependencyBrewCount() const;

    // Rescans apps, Homebrew and the update feeds. A request during a pass causes one more pass
    // after it, however many arrive; `done` runs when the series that covers this request ends.
    void refreshAllAndCheckUpdates(std::function<void()> done = {});

    // Puts measured sizes into the app list and the uninstaller's target.
    void applySizeMeasurements(const std::vector<AppSizeMeasurement>& measurements);

    // The views' own settings of what they show.
    void setSelectedTab(UpdateStudioTab tab);
    void setSelectedFilter(AppFilterKind filter);
    void setAppSearchQuery(const QString& query);
    void setHomebrewSubTab(HomebrewSubTab tab);
    void setHomebrewFilterQuery(const QString& query);
    void setShowBrewDependencies(bool show);
    void setUninstallerSearchQuery(const QString& query);
    void setUninstallerSortOrder(UninstallerAppSortOrder order);
    void setLeftoverSortOrder(LeftoverSortOrder order);
    void setVersionLogsSheetPresented(bool presented);
    void setShowBrewConsole(bool show);

    // --- Uninstaller and Trash alerts ---
    // Each app the uninstaller takes up is numbered and named: a scan that ends after the user picked
    // another target is dropped, never shown under the new one. A bundle that lies in the Trash is
    // never taken along by a move, as that would only rename it there and orphan its record.

    // Makes `app` the uninstaller's target and scans its leftovers in the background.
    void inspectAppForUninstall(const InstalledAppRecord& app, bool switchToTab);
    // Reads a bundle dropped on the uninstaller and inspects it, on the uninstaller tab.
    void inspectDroppedAppURL(const QUrl& url);
    // Shows the alert's leftovers (as found by the Trash watcher) and dismisses the alert.
    void openTrashAlertInUninstaller(const TrashLeftoverAlert& alert);
    void dismissTrashAlert(const TrashLeftoverAlert& alert);
    void toggleLeftoverSelection(const QString& id);
    void setAllLeftoversSelected(bool selected);
    void setIncludeAppBundleInTrash(bool include);
    // Moves the selected leftovers, and the bundle when chosen and still there, to the Trash;
    // ignored while a move runs (isMovingToTrash) or the leftovers are being scanned.
    void trashSelectedLeftovers();
    // Moves what `selection` names (taken when the confirmation opened), and nothing else: the
    // bundle only when it is still there and outside the Trash. Ignored unless the selection's
    // target is still the target, and while a move runs or the leftovers are being scanned.
    void trashUninstallSelection(const UninstallSelection& selection);
    // What the Trash watcher found, on the main thread: filed first unless its path is known or
    // the bundle is one this program moved to the Trash in the last minute.
    void receiveTrashAlert(const TrashLeftoverAlert& alert);

    // --- Settings, watchers, timers and system hooks ---
    // Changes the settings in place, saves the change, restarts the Trash watcher and the timer.
    // The change is saved as itself, made on the stored settings, so `change` must name its
    // outcome (set a value, add or remove an entry) rather than toggle, and must own what it uses:
    // it is also made again on the settings each read of the stored ones brings.
    void updateConfig(const std::function<void(TruneUpdateConfig&)>& change);
    // Starts (or restarts) the Trash watcher when the setting is on, else stops it.
    void configureTrashWatcher();
    // Replaces the repeating update check by one of the configured period (none below one hour).
    void scheduleAutoCheckTimer();
    const QTimer& autoCheckTimer() const;
    void clearHistory();
    void refreshPermissions();
    void openPermissionSettings(TruneSystemPermissionKind kind);
    // Asks the desktop for the login item; the published state is what the desktop then reports.
    void toggleLaunchAtLogin(bool enabled);
    // Reacts to the application becoming active, once per view model.
    void registerAppActivationObserver();
    // Opens the 600 s watch after an update was handed to an outside updater: re-activations then
    // refresh sooner, until a refresh finds every app current.
    void watchForExternalUpdate();
    // The application became active again: refreshes as decideOnActivation says.
    void handleAppDidBecomeActive();
    // The Applications folders changed: refreshes unless a Homebrew command runs.
    void handleApplicationsChanged();
    // The global hot key's action: the studio window on the updates tab, in front.
    void performGlobalHotkeyAction();

    // --- Homebrew commands, the console, and app update actions ---
    //
    // One Homebrew command runs at a time (a single operation or a batch); a start meanwhile is
    // refused with an error toast. Each command streams brew's output into the console in the
    // order brew printed it, writes one history entry, shows a toast and ends with a refresh.

    void upgradeBrewItem(const HomebrewItem& item);
    void upgradeBrewCaskToken(const QString& token, const QString& displayName,
        const std::optional<QString>& fromVersion, const std::optional<QString>& toVersion);
    // One "brew upgrade" of everything outdated, for the outdated dependency formulae.
    void upgradeAllBrewDependenciesNative();
    void installBrewItem(const HomebrewItem& item);
    void uninstallBrewItem(const HomebrewItem& item);
    void runBrewCleanup();
    void runBrewUpdateMetadata();
    // Upgrades the outdated casks and requested formulae one by one.
    void upgradeAllBrew();
    void cancelBrewCommand();
    void clearBrewConsole();

    void setBrewSearchQuery(const QString& query);
    // Searches for brewSearchQuery. Searches may overlap: only the latest one started publishes.
    void performBrewSearch();

    // Updates the app by the first route that applies: its Homebrew cask, its download link, the
    // App Store, its release notes. A link is taken as opened, and recorded so, only once the
    // desktop says it showed it; otherwise an error toast says it could not be opened.
    void updateApp(const InstalledAppRecord& app);
    void openReleaseNotes(const InstalledAppRecord& app);
    // Opens a web page (a package's home page, Homebrew's site) in the browser; an error toast
    // says so when the desktop could not show it.
    void openWebPage(const QUrl& page);
    void launchApp(const InstalledAppRecord& app);
    void revealInFinder(const QString& path);
    void toggleIgnoreApp(const InstalledAppRecord& app);
    // Removes every entry equal to `bundleID` when case is ignored.
    void removeIgnoredBundleID(const QString& bundleID);

    // Until when coming back to the program means the user may have updated an app elsewhere.
    std::optional<QDateTime> externalUpdateWatchUntil() const;

private:
    // The services, timers, tasks and bookkeeping behind the state; only the view model's own
    // source files see them.
    struct Private;
    struct PartsHost;
    struct HomebrewOutcome;
    struct RefreshPass;
    // Results of a pass's work, each waiting to be taken in on the main thread.
    using Deliveries = std::vector<std::function<void(UpdateStudioViewModel&)>>;

    // What the Homebrew command desk reports of its job, published into the state.
    void brewJobStarted();
    void publishBrewJob();
    void brewJobEnded();
    // Keeps the rows of the apps and package lists in place while a batch runs.
    void holdRowOrder();
    bool holdsRowOrder() const;
    void releaseRowOrder();
    // The search results' installed state brought in line with the installed packages.
    void syncSearchResultsWithPackages();
    // Where a worker passes brew's output for the console.
    std::function<void(QByteArrayView utf8)> brewConsoleOutput();
    void showBrewOutputNextFrame();
    // Adds `text` to the console after the brew output that waits for it.
    void appendBrewLog(const QString& text);

    void applyOptimisticBrewUpgrade(const QString& name, bool isCask, const std::optional<QString>& newVersion);
    void applyOptimisticAllBrewUpgraded();
    void applyOptimisticBrewInstall(const HomebrewItem& item);
    void applyOptimisticBrewUninstall(const QString& name, bool isCask);
    void setHomebrewItemsAndResync(std::vector<HomebrewItem> items);

    void receiveSearchResults(quint64 search, const QString& query,
        const std::expected<std::vector<HomebrewItem>, HomebrewCommandError>& outcome);

    // Reads the stored settings on a worker, then the history; the stored prerelease setting goes
    // to `includePrereleases` as soon as it is read, for the first pass's feed check.
    void loadStoredFiles(std::promise<bool> includePrereleases);
    void applyStoredConfig(TruneUpdateConfig config);
    void loadConfigBetweenWrites();
    void applyConfigReadBetweenWrites(std::optional<TruneUpdateConfig> read);
    void loadStoredHistory();
    void applyStoredHistory(std::vector<UpdateLogEntry> history);
    // Shows the changed settings and saves the change; returns false while the stored settings are
    // still being read, when the Trash watcher and the timer wait for them.
    bool changeConfig(std::function<void(TruneUpdateConfig&)> change);
    void recordHistory(UpdateLogEntry entry);
    void saveConfigChange(std::function<void(TruneUpdateConfig&)> change, TruneUpdateConfig shown);
    // Hands `url` to the environment's opener on a worker, for the desktop may take a while to
    // answer, and gives `then` its answer on the main thread while this view model exists.
    void openExternally(const QUrl& url, std::function<void(UpdateStudioViewModel&, bool opened)> then);
    // openExternally for the page `app`'s update button opens, with the app among the
    // openingUpdateApps until the desktop answers.
    void openUpdatePage(
        const InstalledAppRecord& app, const QUrl& url, std::function<void(UpdateStudioViewModel&, bool opened)> then);
    // The download route's record of an opened download: watch window, log line, history, toast.
    void recordOpenedDownload(const InstalledAppRecord& app);
    void showReleaseNotesFailure(const QString& name);

    // Runs `apply` on the main thread if this view model still exists. Callable from any thread;
    // calls from one thread run in the order they were made.
    static void post(QPointer<UpdateStudioViewModel> self, std::function<void(UpdateStudioViewModel&)> apply);

signals:
    void changed(StudioFields fields);
    // Every toast as it is shown; `changed` may come after a short toast has already ended.
    void toastShown(const QString& message, bool isError);

private:
    template <typename T> void assign(StudioField field, T StudioState::*member, T value);
    void markChanged(StudioFields fields);

    void startRefreshPass();
    void startPassWork(std::shared_future<bool> includePrereleases);
    std::vector<TrashLeftoverAlert> trashAlertsAfterListing() const;
    void startHomebrewQuery();
    // `beforeListing` runs on the scan's worker before it lists the bundles.
    void startAppScan(std::shared_future<bool> includePrereleases, std::function<void()> beforeListing = {});
    void startFeedCheck(std::shared_ptr<SparkleFeedAppQueue> apps, std::shared_future<bool> includePrereleases);
    void takeDeliveriesBeforeFirstPass(Deliveries deliveries);
    void publishScannedApps(std::vector<InstalledAppRecord> apps);
    void receiveHomebrew(HomebrewOutcome outcome);
    static HomebrewOutcome queryHomebrew(const std::shared_ptr<TruneProcessCancellation>& cancellation);
    void receiveFeeds(QHash<QString, SparkleUpdateCheckResult> results);
    void continueRefreshPass();
    void applyHomebrewOutcome(HomebrewOutcome& outcome);
    void finishRefreshPass();
    void logScanSummary();

    // Runs `apply` on the main thread if this view model still exists and `generation` is still
    // the latest pass (kept for the first pass if it has not begun yet). Callable from any thread;
    // the QPointer must have been made on the main one.
    static void deliver(
        QPointer<UpdateStudioViewModel> self, quint64 generation, std::function<void(UpdateStudioViewModel&)> apply);

    // The uninstall session's state, published into the state.
    void publishUninstallSession();
    void registerGlobalHotkey();
    // Starts the Applications watcher when run, on any thread; the watcher outlives a view model
    // gone meanwhile for as long as the step is held.
    std::function<void()> applicationsWatcherStart();

    friend struct StudioTestAccess; // lets tests stand in for what the view model learns from outside

    UpdateStudioEnvironment m_environment;
    StudioState m_state;
    StudioFields m_unannounced;

    std::unique_ptr<Private> d;
};

// Defined here, as the view model's operations are spread over several source files.
template <typename T> void UpdateStudioViewModel::assign(StudioField field, T StudioState::*member, T value)
{
    if (m_state.*member == value)
        return;
    m_state.*member = std::move(value);
    markChanged(field);
}
