// What the studio offers on an installed app: update it by the best route, open its release
// notes, launch or reveal it, and ignore or restore its updates.

#include "app/viewmodel/UpdateStudioViewModelPrivate.h"

#include "app/viewmodel/StoredFileWrites.h"
#include "app/viewmodel/StudioDerived.h"
#include "app/viewmodel/StudioThreadPools.h"
#include "app/viewmodel/StudioWebLink.h"
#include "app/viewmodel/WorkerTaskEdge.h"
#include "kit/foundation/TruneAppLogger.h"
#include "kit/platform/TruneDesktopServices.h"
#include "kit/platform/TruneWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kUpgradeCategory = u"upgrade"_s;

bool sameBundleID(const QString& left, const QString& right)
{
    return left.toLower() == right.toLower();
}

} // namespace

void UpdateStudioViewModel::updateApp(const InstalledAppRecord& app)
{
    if (app.homebrewCaskToken && StudioDerived::canUpgradeAppViaHomebrew(m_state, app)) {
        upgradeBrewCaskToken(*app.homebrewCaskToken, app.name, app.displayVersion(), app.latestVersion);
        return;
    }

    if (const std::optional<QUrl> download = studioWebLink(app.downloadURL)) {
        openUpdatePage(app, *download, [app](UpdateStudioViewModel& model, bool opened) {
            if (opened)
                model.recordOpenedDownload(app);
            else
                model.showToast(model.t(u"Could not open the update download for "_s + app.name + u"."_s,
                                    app.name + u" güncelleme bağlantısı açılamadı."_s),
                    true);
        });
        return;
    }

    if (app.origin == AppOriginKind::appStore) {
        if (const TruneWorkspace::Result opened = TruneWorkspace::openAppStoreUpdatesPage(); !opened) {
            showToast(t(opened.error().english, opened.error().turkish), true);
            return;
        }
        watchForExternalUpdate();
        m_environment.logger->info(u"Opened Mac App Store updates page for "_s + app.name, kUpgradeCategory);
        return;
    }

    if (const std::optional<QUrl> notes = studioWebLink(app.releaseNotesURL)) {
        openUpdatePage(app, *notes, [name = app.name](UpdateStudioViewModel& model, bool opened) {
            if (opened)
                model.watchForExternalUpdate();
            else
                model.showReleaseNotesFailure(name);
        });
        return;
    }

    showToast(t(u"No automatic updater available for "_s + app.name + u"."_s,
                  app.name + u" için otomatik güncelleyici bulunamadı."_s),
        true);
}

void UpdateStudioViewModel::recordOpenedDownload(const InstalledAppRecord& app)
{
    watchForExternalUpdate();
    m_environment.logger->info(u"Opened Sparkle update download for %1 (%2 -> %3)"_s.arg(
                                   app.name, app.displayVersion(), app.latestVersion.value_or(u"latest"_s)),
        kUpgradeCategory);
    recordHistory(UpdateLogEntry(QUuid::createUuid(), m_environment.now(), app.name, UpdateLogAction::sparkleDownload,
        app.displayVersion(), app.latestVersion, UpdateLogStatus::success, *app.downloadURL));
    showToast(
        t(u"Opened update download for "_s + app.name + u"."_s, app.name + u" güncelleme bağlantısı açıldı."_s), false);
}

void UpdateStudioViewModel::showReleaseNotesFailure(const QString& name)
{
    showToast(
        t(u"Could not open the release notes for "_s + name + u"."_s, name + u" sürüm notları açılamadı."_s), true);
}

void UpdateStudioViewModel::openReleaseNotes(const InstalledAppRecord& app)
{
    if (const std::optional<QUrl> link = studioWebLink(app.releaseNotesURL ? app.releaseNotesURL : app.downloadURL)) {
        openExternally(*link, [name = app.name](UpdateStudioViewModel& model, bool opened) {
            if (!opened)
                model.showReleaseNotesFailure(name);
        });
    }
}

void UpdateStudioViewModel::openWebPage(const QUrl& page)
{
    const std::optional<QUrl> link = studioWebLink(page.toString(QUrl::FullyEncoded));
    if (!link)
        return;
    openExternally(*link, [shown = link->toDisplayString()](UpdateStudioViewModel& model, bool opened) {
        if (!opened)
            model.showToast(
                model.t(u"Could not open "_s + shown + u" in the browser."_s, shown + u" tarayıcıda açılamadı."_s),
                true);
    });
}

void UpdateStudioViewModel::openExternally(
    const QUrl& url, std::function<void(UpdateStudioViewModel&, bool opened)> then)
{
    StudioThreadPools::refresh().start([self = QPointer(this), open = m_environment.openUrl, url, then] {
        const bool opened = resultOrFailure([&] { return open(url); }, [](const std::exception&) { return false; });
        post(self, [then, opened](UpdateStudioViewModel& model) { then(model, opened); });
    });
}

// The desktop may take seconds to answer, above all to say that nothing could open the page: the
// app's update button shows that it is busy until then.
void UpdateStudioViewModel::openUpdatePage(
    const InstalledAppRecord& app, const QUrl& url, std::function<void(UpdateStudioViewModel&, bool opened)> then)
{
    const QString id = app.id();
    QStringList opening = m_state.openingUpdateApps;
    opening.append(id);
    assign(StudioField::openingUpdateApps, &StudioState::openingUpdateApps, std::move(opening));
    openExternally(url, [id, then = std::move(then)](UpdateStudioViewModel& model, bool opened) {
        QStringList stillOpening = model.m_state.openingUpdateApps;
        stillOpening.removeOne(id);
        model.assign(StudioField::openingUpdateApps, &StudioState::openingUpdateApps, std::move(stillOpening));
        then(model, opened);
    });
}

void UpdateStudioViewModel::launchApp(const InstalledAppRecord& app)
{
    if (const TruneWorkspace::Result launched = TruneWorkspace::launchApplication(app.path); !launched)
        showToast(t(launched.error().english, launched.error().turkish), true);
}

// The file manager is asked over the session bus, which may take a while to answer.
void UpdateStudioViewModel::revealInFinder(const QString& path)
{
    StudioThreadPools::refresh().start([self = QPointer(this), path] {
        if (resultOrFailure([&] { return TruneDesktopServices::revealInFileManager(path); },
                [](const std::exception&) { return false; }))
            return;
        post(self, [name = QFileInfo(QDir::cleanPath(path)).fileName()](UpdateStudioViewModel& model) {
            model.showToast(model.t(u"Could not show "_s + name + u" in the file manager."_s,
                                name + u" dosya yöneticisinde gösterilemedi."_s),
                true);
        });
    });
}

void UpdateStudioViewModel::toggleIgnoreApp(const InstalledAppRecord& app)
{
    if (app.bundleID.isEmpty())
        return;
    const auto isEntry = [bundleID = app.bundleID](const QString& entry) { return sameBundleID(entry, bundleID); };
    const bool ignore = std::ranges::none_of(m_state.config.ignoredBundleIDs, isEntry);
    // The change names its outcome rather than a toggle, for it may be made again on the stored list.
    changeConfig([isEntry, ignore, bundleID = app.bundleID](TruneUpdateConfig& config) {
        QStringList& ignored = config.ignoredBundleIDs;
        const auto found = std::ranges::find_if(ignored, isEntry);
        if (ignore && found == ignored.end())
            ignored.append(bundleID);
        else if (!ignore && found != ignored.end())
            ignored.erase(found);
    });
    if (ignore)
        showToast(t(u"Ignored updates for "_s + app.name + u"."_s, app.name + u" güncellemeleri yoksayıldı."_s), false);
    else
        showToast(t(u"Restored "_s + app.name + u" to update checks."_s,
                      app.name + u" güncelleme kontrollerine geri alındı."_s),
            false);
}

void UpdateStudioViewModel::removeIgnoredBundleID(const QString& bundleID)
{
    changeConfig([bundleID](TruneUpdateConfig& config) {
        config.ignoredBundleIDs.removeIf([&](const QString& entry) { return sameBundleID(entry, bundleID); });
    });
}

// The store waits for a lock another copy of the program may hold, so it is written off the
// main thread; the history it hands back is published when the write is done.
void UpdateStudioViewModel::recordHistory(UpdateLogEntry entry)
{
    const QString what = u"the history entry \"%1\" (%2)"_s.arg(entry.appName, rawValue(entry.action));
    StoredFileWrites::start(StudioThreadPools::history(), what,
        [self = QPointer(this), store = d->store, entry = std::move(entry)]() mutable {
            // A write that throws leaves the history shown as it was.
            std::optional<std::vector<UpdateLogEntry>> history
                = resultOrFailure([&] { return std::optional(store.appendHistory(entry)); },
                    [](const std::exception&) { return std::optional<std::vector<UpdateLogEntry>>(); });
            if (!history)
                return;
            post(self, [history = std::move(*history)](UpdateStudioViewModel& model) {
                model.assign(StudioField::history, &StudioState::history, history);
            });
        });
}

// Another copy may write the settings too (one that is quitting, say): the change is made on what
// is stored when it is written, so that neither copy's changes to other settings are lost. When
// nothing readable is stored (the file or its folder deleted, a damaged file), it is made on the
// settings `shown` before it, so that the others are kept as the user sees them.
void UpdateStudioViewModel::saveConfigChange(std::function<void(TruneUpdateConfig&)> change, TruneUpdateConfig shown)
{
    StoredFileWrites::start(StudioThreadPools::settings(), u"the settings"_s,
        [store = d->store, change = std::move(change), shown = std::move(shown)]() mutable {
            resultOrFailure([&] { store.saveConfigChange(change, shown); }, [](const std::exception&) {});
        });
}
