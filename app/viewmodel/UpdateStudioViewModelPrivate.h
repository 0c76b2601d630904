#pragma once

// What lies behind the studio's view model: its services, timers, tasks and bookkeeping. Only
// the view model's own source files include this; views see the view model's header alone.

#include "app/viewmodel/AppUpdateFacts.h"
#include "app/viewmodel/BrewCommandDesk.h"
#include "app/viewmodel/BrewConsoleFeed.h"
#include "app/viewmodel/UninstallSession.h"
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "core/homebrew/HomebrewService.h"
#include "core/records/UpdateConfigStore.h"
#include "core/sparkle/SparkleUpdateChecker.h"
#include "core/watchers/ApplicationsDirectoryWatcher.h"
#include "core/watchers/TrashAppWatcher.h"
#include "kit/desktop/TruneGlobalHotkeyManager.h"

#include <QMetaObject>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <stop_token>

// What the Homebrew query of one pass found.
struct UpdateStudioViewModel::HomebrewOutcome {
    std::optional<QString> brewPath = {};
    std::optional<std::vector<HomebrewItem>> items = {}; // none: brew failed twice
    std::optional<HomebrewCommandError> failure = {};
};

// The pass in progress: which of its concurrent parts have come back, what it has found out
// about the apps so far, and what the list knew before it.
struct UpdateStudioViewModel::RefreshPass {
    bool appsPublished = false;
    QHash<QString, AppUpdateFacts> ownFacts;
    QHash<QString, AppUpdateFacts> earlierFacts;
    std::optional<HomebrewOutcome> homebrew;
    bool homebrewApplied = false;
    std::optional<QHash<QString, SparkleUpdateCheckResult>> feeds;
};

// The view model as the host of its command desk and its uninstall session: what they read of
// the state, and how what they report reaches the state, the console, the toasts and the history.
struct UpdateStudioViewModel::PartsHost final : BrewCommandDesk::Host, UninstallSession::Host {
    explicit PartsHost(UpdateStudioViewModel& model)
        : model(model)
    {
    }

    const StudioState& studioState() const override { return model.m_state; }
    void showToast(const QString& message, bool isError) override { model.showToast(message, isError); }
    void recordHistory(UpdateLogEntry entry) override { model.recordHistory(std::move(entry)); }

    void brewJobStarted() override { model.brewJobStarted(); }
    void brewJobChanged() override { model.publishBrewJob(); }
    void brewJobEnded() override { model.brewJobEnded(); }
    void appendBrewLog(const QString& text) override { model.appendBrewLog(text); }
    std::function<void(QByteArrayView utf8)> brewConsoleOutput() override { return model.brewConsoleOutput(); }
    void brewPackageUpgraded(const HomebrewItem& item) override
    {
        model.applyOptimisticBrewUpgrade(item.name, item.isCask, item.latestVersion);
    }

    void sessionChanged() override { model.publishUninstallSession(); }
    void showUninstaller() override { model.setSelectedTab(UpdateStudioTab::uninstaller); }
    void applySizeMeasurements(const std::vector<AppSizeMeasurement>& measurements) override
    {
        model.applySizeMeasurements(measurements);
    }
    void appBundleTrashed() override { model.refreshAllAndCheckUpdates(); }

    UpdateStudioViewModel& model;
};

struct UpdateStudioViewModel::Private {
    explicit Private(UpdateStudioViewModel& model);

    PartsHost host;
    BrewCommandDesk desk;
    UninstallSession uninstallSession;

    UpdateConfigStore store;
    bool storedFilesLoaded = false;       // the settings, read at once
    bool configReadBetweenWrites = false; // and again once no other copy writes them
    // What the user changed before the second read of the settings, made again on each read.
    std::vector<std::function<void(TruneUpdateConfig&)>> configChangesBeforeReadBetweenWrites;
    bool historyClearedBeforeLoad = false;
    SparkleUpdateChecker sparkleChecker;
    TrashAppWatcher trashWatcher;
    // Shared with the first scan's worker, which starts it.
    std::shared_ptr<ApplicationsDirectoryWatcher> applicationsWatcher;

    quint64 scanGeneration = 0;
    // The Trash alerts filed before the latest app scan was started, and so before it listed the
    // bundles; an alert filed later may be for a bundle that listing still found installed.
    QSet<QUuid> trashAlertsBeforeListing;
    bool refreshSeriesRunning = false;
    bool pendingRefreshRequested = false;
    std::vector<std::function<void()>> refreshWaiters;
    std::optional<RefreshPass> pass;
    // The first pass's work starts with the view model, so that the scan, the sizes, the feeds and
    // brew run while the window is built and the stored files are read; what it delivers before
    // the pass begins waits here, in order, and the pass takes it when it begins (whether it is
    // the one the stored files start or one asked for earlier). None once the first pass began.
    std::optional<Deliveries> deliveriesBeforeFirstPass;
    std::stop_source sizeScan;
    std::stop_source feedCheck;
    // Cancelled when the view model ends: its Homebrew queries and searches stop with it.
    HomebrewService::Cancellation homebrewQueryCancellation;

    // Brew's output on its way to the console, which takes it in once a frame.
    std::shared_ptr<BrewConsoleFeed> brewOutput = std::make_shared<BrewConsoleFeed>();
    // Where a frame's output is decoded, emptied but not freed after each: a flood decodes
    // hundreds of kilobytes a frame, which fresh pages would make cost several times over.
    QString brewOutputText;
    QTimer brewOutputFrame;
    quint64 latestBrewSearch = 0;

    QTimer toastTimer;
    std::chrono::steady_clock::time_point toastEndsAt; // on the environment's steady clock
    std::function<void()> studioWindowOpener;
    QMetaObject::Connection reopenWindowObserver;

    QTimer autoCheckTimer;
    QMetaObject::Connection appActiveObserver;
    bool firstWorkStarted = false;
    bool firstHomebrewQueryStarted = false;
    bool activatedBefore = false; // the program has become active once since it started
    std::optional<QDateTime> externalUpdateWatchUntil;
    std::unique_ptr<TruneGlobalHotkeyManager> hotkeyManager;
};
