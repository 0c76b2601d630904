// The settings, watchers, timers and system hooks of the studio's view model.
#include "app/viewmodel/UpdateStudioViewModelPrivate.h"

#include "app/viewmodel/StoredFileWrites.h"
#include "app/viewmodel/StudioDerived.h"
#include "app/viewmodel/StudioSystemHooks.h"
#include "app/viewmodel/StudioThreadPools.h"
#include "app/viewmodel/WorkerTaskEdge.h"
#include "kit/desktop/TruneAppActivationDelegate.h"
#include "kit/foundation/TruneLaunchAtLogin.h"
#include "kit/platform/TruneNotifier.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// How long after watchForExternalUpdate the studio keeps looking for an update made outside it:
// 600 seconds, passed to the activation decision as the end of that watch.
constexpr std::chrono::seconds kExternalUpdateWatch{600};
// Option-Command-U: U is key code 32 of the ANSI layout.
constexpr TruneHotkeyDescriptor kStudioHotkey{.keyCode = 32, .carbonModifiers = TruneHotkeyDescriptor::cmdOptionFlag};

// True when any of the three outdated counts (apps, Homebrew packages, dependency packages) is
// above zero; the activation decision takes it as one flag.
bool somethingOutdated(const StudioState& state)
{
    return StudioDerived::outdatedAppsCount(state) > 0 || StudioDerived::outdatedBrewCount(state) > 0
        || StudioDerived::outdatedDependencyBrewCount(state) > 0;
}

} // namespace

void UpdateStudioViewModel::updateConfig(const std::function<void(TruneUpdateConfig&)>& change)
{
    // Until the stored settings are loaded, changeConfig returns false, so the Trash watcher and
    // the auto-check timer are set up only from settings that have been read.
    if (!changeConfig(change))
        return;
    configureTrashWatcher();
    scheduleAutoCheckTimer();
}

// The change alone is saved, made on the stored settings, so it may be saved before they are read;
// with the settings shown, for when none can be read.
bool UpdateStudioViewModel::changeConfig(std::function<void(TruneUpdateConfig&)> change)
{
    // The settings as shown before the change serve twice: as the copy the change is made on, and
    // as what saveConfigChange falls back on.
    const TruneUpdateConfig shown = m_state.config;
    TruneUpdateConfig config = shown;
    change(config);
    assign(StudioField::config, &StudioState::config, std::move(config));
    saveConfigChange(change, shown);
    // Once the settings have been read the second time, a change is no longer kept to be made
    // again.
    if (!d->configReadBetweenWrites)
        d->configChangesBeforeReadBetweenWrites.push_back(std::move(change));
    return d->storedFilesLoaded;
}

void UpdateStudioViewModel::configureTrashWatcher()
{
    // Turning the option off stops the watcher; turning it on starts it with a callback that
    // reaches the model only through post and a QPointer, never directly.
    if (!m_state.config.watchTrashForLeftovers) {
        d->trashWatcher.stop();
        return;
    }
    d->trashWatcher.start([self = QPointer(this)](const TrashLeftoverAlert& alert) {
        post(self, [alert](UpdateStudioViewModel& model) { model.receiveTrashAlert(alert); });
    });
}

void UpdateStudioViewModel::scheduleAutoCheckTimer()
{
    // Stopped first, so a setting for which autoCheckInterval gives no interval leaves no timer
    // running, and a new interval never adds to an old one.
    d->autoCheckTimer.stop();
    const std::optional<std::chrono::milliseconds> interval
        = StudioSystemHooks::autoCheckInterval(m_state.config.autoCheckIntervalHours);
    if (!interval)
        return;
    d->autoCheckTimer.setInterval(*interval);
    d->autoCheckTimer.start();
}

void UpdateStudioViewModel::clearHistory()
{
    // Queued behind any history write still pending, so nothing written before survives the clear.
    StoredFileWrites::start(StudioThreadPools::history(), u"the cleared history"_s,
        [store = d->store]() mutable { resultOrFailure([&] { store.clearHistory(); }, [](const std::exception&) {}); });
    // Notes whether the clear came while the history was still loading; the shown list is emptied
    // either way.
    d->historyClearedBeforeLoad = m_state.isLoadingHistory;
    assign(StudioField::history, &StudioState::history, std::vector<UpdateLogEntry>());
    showToast(t(u"Update history cleared."_s, u"Güncelleme geçmişi temizlendi."_s), false);
}

void UpdateStudioViewModel::refreshPermissions()
{
    assign(StudioField::accessibilityGranted, &StudioState::accessibilityGranted,
        TrunePermissionCenter::isAccessibilityGranted(false));
    assign(StudioField::screenRecordingGranted, &StudioState::screenRecordingGranted,
        TrunePermissionCenter::isScreenRecordingGranted());
}

void UpdateStudioViewModel::openPermissionSettings(TruneSystemPermissionKind kind)
{
    TrunePermissionCenter::openSystemSettings(kind);
}

void UpdateStudioViewModel::toggleLaunchAtLogin(bool enabled)
{
    // The shown state comes from isEnabled after the call rather than from the requested value, so
    // the toggle matches the real registration even when setEnabled fails.
    const bool changed = TruneLaunchAtLogin::setEnabled(enabled);
    assign(StudioField::launchAtLogin, &StudioState::launchAtLogin, TruneLaunchAtLogin::isEnabled());
    if (!changed)
        showToast(t(u"Could not update Login Item registration."_s, u"Oturum açma öğesi güncellenemedi."_s), true);
}

void UpdateStudioViewModel::registerAppActivationObserver()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Connected at most once; without a QGuiApplication no observer is made.
    if (d->appActiveObserver || !application)
        return;
    d->appActiveObserver = connect(
        application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Queued, so handleAppDidBecomeActive runs after the state-change signal has been
            // delivered.
            if (state == Qt::ApplicationActive)
                QMetaObject::invokeMethod(this, &UpdateStudioViewModel::handleAppDidBecomeActive, Qt::QueuedConnection);
        });
}

void UpdateStudioViewModel::watchForExternalUpdate()
{
    d->externalUpdateWatchUntil = m_environment.now().addSecs(kExternalUpdateWatch.count());
}

void UpdateStudioViewModel::handleAppDidBecomeActive()
{
    // std::exchange reads the old flag and sets it, so only the first activation is reported as
    // first.
    const StudioSystemHooks::ActivationDecision decision = StudioSystemHooks::decideOnActivation({
        .isBrewCommandRunning = m_state.isBrewCommandRunning,
        .isCheckingUpdates = m_state.isCheckingUpdates,
        .isFirstActivation = !std::exchange(d->activatedBefore, true),
        .now = m_environment.now(),
        .lastCheckDate = m_state.lastCheckDate,
        .externalUpdateWatchUntil = d->externalUpdateWatchUntil,
        .somethingOutdated = somethingOutdated(m_state),
    });
    if (decision.closeWatchWindow)
        d->externalUpdateWatchUntil.reset();
    if (!decision.refresh)
        return;
    // When the window should close only if the apps are current, the check waits for the refresh
    // to end; the QPointer skips it if the model is gone by then.
    if (!decision.closeWatchWindowIfAppsAreCurrent) {
        refreshAllAndCheckUpdates();
        return;
    }
    refreshAllAndCheckUpdates([self = QPointer(this)] {
        if (self && StudioDerived::outdatedApps(self->m_state).empty())
            self->d->externalUpdateWatchUntil.reset();
    });
}

std::function<void()> UpdateStudioViewModel::applicationsWatcherStart()
{
    // The returned function only starts the shared watcher when called; each change it reports is
    // posted back as handleApplicationsChanged.
    return [watcher = d->applicationsWatcher, self = QPointer(this)] {
        watcher->start([self] { post(self, [](UpdateStudioViewModel& model) { model.handleApplicationsChanged(); }); });
    };
}

void UpdateStudioViewModel::handleApplicationsChanged()
{
    // Changes seen while a brew command runs start no refresh.
    if (!m_state.isBrewCommandRunning)
        refreshAllAndCheckUpdates();
}

void UpdateStudioViewModel::registerGlobalHotkey()
{
    // A new manager replaces any earlier one; the registered flag follows whether registerHotkey
    // gave back an id.
    d->hotkeyManager = std::make_unique<TruneGlobalHotkeyManager>();
    const std::optional<quint32> id = d->hotkeyManager->registerHotkey(kStudioHotkey, [self = QPointer(this)] {
        if (self)
            self->performGlobalHotkeyAction();
    });
    assign(StudioField::globalHotkeyRegistered, &StudioState::globalHotkeyRegistered, id.has_value());
}

void UpdateStudioViewModel::releaseGlobalHotkey()
{
    d->hotkeyManager.reset();
    // The flag is cleared whether or not a hotkey had been registered.
    assign(StudioField::globalHotkeyRegistered, &StudioState::globalHotkeyRegistered, false);
}

void UpdateStudioViewModel::holdStoreReadsUntilExit()
{
    d->store.holdReadsUntilExit();
}

void UpdateStudioViewModel::performGlobalHotkeyAction()
{
    // The Updates tab is chosen before the window is reopened, so the window shows it when it
    // comes up.
    setSelectedTab(UpdateStudioTab::updates);
    TruneNotifier::instance().post(TruneNotificationName::reopenStudioWindow);
    // Queued behind the reopening, so that a closed studio window is open by then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { TruneAppActivationDelegate::bringStudioWindowToFront(); },
        Qt::QueuedConnection);
}
