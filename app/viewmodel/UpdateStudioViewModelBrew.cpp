// The Homebrew side of the studio's view model: the operations it hands to its command desk, what
// the desk reports of its job, the console, the optimistic list patches and the package search.

#include "app/viewmodel/UpdateStudioViewModelPrivate.h"

#include "app/viewmodel/BrewConsoleLog.h"
#include "app/viewmodel/HeldRowOrder.h"
#include "app/viewmodel/MainThreadPost.h"
#include "app/viewmodel/StudioDerived.h"
#include "app/viewmodel/StudioThreadPools.h"
#include "app/viewmodel/WorkerTaskEdge.h"
#include "core/homebrew/HomebrewCanonicalOrder.h"
#include "core/homebrew/HomebrewSearch.h"
#include "core/homebrew/HomebrewStateReconciler.h"

using namespace Qt::StringLiterals;

namespace {

// Ends in a space, so the titles read "brew upgrade --cask name" for a cask and "brew upgrade
// name" for a formula, with no double space.
QString caskFlag(bool isCask)
{
    return isCask ? u"--cask "_s : QString();
}

QString count(qsizetype value)
{
    return QString::number(value);
}

} // namespace

void UpdateStudioViewModel::post(
    QPointer<UpdateStudioViewModel> self, std::function<void(UpdateStudioViewModel&)> apply)
{
    postToMainThread(std::move(self), std::move(apply));
}

// --- The operations ---

void UpdateStudioViewModel::upgradeBrewItem(const HomebrewItem& item)
{
    // The command captures only the name and the cask flag by value, so it needs nothing of the
    // view model when the desk runs it. The success patch captures this and the whole item, for it
    // reads latestVersion. The history names the item by fullName, while the patch and the command
    // go by name.
    d->desk.runOperation({
        .title = u"brew upgrade "_s + caskFlag(item.isCask) + item.name,
        .appName = item.fullName,
        .action = UpdateLogAction::brewUpgrade,
        .fromVersion = item.installedVersion,
        .toVersion = item.latestVersion,
        .onSuccessOptimisticUpdate
        = [this, item] { applyOptimisticBrewUpgrade(item.name, item.isCask, item.latestVersion); },
        .command =
            [name = item.name, isCask = item.isCask](const auto& cancellation, const auto& onOutput) {
                return HomebrewService::upgrade(name, {.isCask = isCask}, cancellation, onOutput);
            },
    });
}

void UpdateStudioViewModel::upgradeBrewCaskToken(const QString& token, const QString& displayName,
    const std::optional<QString>& fromVersion, const std::optional<QString>& toVersion)
{
    // Always a cask, so the success patch also marks the app that the token names as upgraded
    // among the installed apps. updateApp hands in the app's shown version as fromVersion.
    d->desk.runOperation({
        .title = u"brew upgrade --cask "_s + token,
        .appName = displayName,
        .action = UpdateLogAction::brewUpgrade,
        .fromVersion = fromVersion,
        .toVersion = toVersion,
        .onSuccessOptimisticUpdate = [this, token, toVersion] { applyOptimisticBrewUpgrade(token, true, toVersion); },
        .command =
            [token](const auto& cancellation, const auto& onOutput) {
                return HomebrewService::upgrade(token, {.isCask = true}, cancellation, onOutput);
            },
    });
}

void UpdateStudioViewModel::upgradeAllBrewDependenciesNative()
{
    // Counted once, when the operation starts: with 3 outdated dependencies both texts say 3, even
    // if the lists change while brew runs. The entry carries no versions, as it covers many
    // packages.
    const QString dependencies = count(StudioDerived::outdatedDependencyBrewCount(m_state));
    d->desk.runOperation({
        .title = u"brew upgrade (%1 dependencies)"_s.arg(dependencies),
        .appName = u"Homebrew Dependencies (%1)"_s.arg(dependencies),
        .action = UpdateLogAction::brewUpgrade,
        .onSuccessOptimisticUpdate = [this] { applyOptimisticAllBrewUpgraded(); },
        .command = [](const auto& cancellation,
                       const auto& onOutput) { return HomebrewService::upgradeAll(true, cancellation, onOutput); },
    });
}

void UpdateStudioViewModel::installBrewItem(const HomebrewItem& item)
{
    // An empty latestVersion becomes no version at all, so the history entry holds no empty target
    // version.
    d->desk.runOperation({
        .title = u"brew install "_s + caskFlag(item.isCask) + item.name,
        .appName = item.name,
        .action = UpdateLogAction::brewInstall,
        .toVersion = item.latestVersion.isEmpty() ? std::nullopt : std::optional(item.latestVersion),
        .onSuccessOptimisticUpdate = [this, item] { applyOptimisticBrewInstall(item); },
        .command = [name = item.name, isCask = item.isCask](const auto& cancellation,
                       const auto& onOutput) { return HomebrewService::install(name, isCask, cancellation, onOutput); },
    });
}

void UpdateStudioViewModel::uninstallBrewItem(const HomebrewItem& item)
{
    d->desk.runOperation({
        .title = u"brew uninstall "_s + caskFlag(item.isCask) + item.name,
        .appName = item.fullName,
        .action = UpdateLogAction::brewUninstall,
        .fromVersion = item.installedVersion,
        .onSuccessOptimisticUpdate
        = [this, name = item.name, isCask = item.isCask] { applyOptimisticBrewUninstall(name, isCask); },
        .command
        = [name = item.name, isCask = item.isCask](const auto& cancellation,
              const auto& onOutput) { return HomebrewService::uninstall(name, isCask, cancellation, onOutput); },
    });
}

void UpdateStudioViewModel::runBrewCleanup()
{
    // No success patch: the lists change only through the refresh that ends every command.
    d->desk.runOperation({
        .title = BrewCommandDesk::cleanupTitle,
        .appName = u"Homebrew Cleanup"_s,
        .action = UpdateLogAction::brewCleanup,
        .command = [](const auto& cancellation,
                       const auto& onOutput) { return HomebrewService::cleanup(cancellation, onOutput); },
    });
}

// Recorded as an upgrade, so the automatic cleanup follows an index update too.
void UpdateStudioViewModel::runBrewUpdateMetadata()
{
    // No success patch either; only brew's own word, brought by the closing refresh, shows what
    // the index update changed.
    d->desk.runOperation({
        .title = u"brew update"_s,
        .appName = u"Homebrew Index"_s,
        .action = UpdateLogAction::brewUpgrade,
        .command = [](const auto& cancellation,
                       const auto& onOutput) { return HomebrewService::updateRepository(cancellation, onOutput); },
    });
}

// With nothing to upgrade one by one, outdated dependencies go to brew's own upgrade of everything.
void UpdateStudioViewModel::upgradeAllBrew()
{
    // True when the desk took up a batch of the outdated items, and then nothing more happens
    // here.
    if (d->desk.upgradeOutdated(m_state.homebrewItems))
        return;
    if (StudioDerived::outdatedDependencyBrewCount(m_state) > 0)
        upgradeAllBrewDependenciesNative();
    else
        showToast(
            t(u"All Homebrew packages are already up to date."_s, u"Tüm Homebrew paketleri zaten güncel."_s), false);
}

void UpdateStudioViewModel::cancelBrewCommand()
{
    d->desk.cancel();
}

void UpdateStudioViewModel::clearBrewConsole()
{
    // The start offset is read and moved forward before the log is emptied; in the other order it
    // would grow by 0. With a start of 500 and 200 characters shown, the start becomes 700 and the
    // log empty. Both steps mark the same field, announced once.
    assign(StudioField::brewConsoleLog, &StudioState::brewConsoleLogStart,
        m_state.brewConsoleLogStart + m_state.brewConsoleLog.size());
    assign(StudioField::brewConsoleLog, &StudioState::brewConsoleLog, QString());
}

// --- The desk's job in the state ---

void UpdateStudioViewModel::brewJobStarted()
{
    publishBrewJob();
    assign(StudioField::showBrewConsole, &StudioState::showBrewConsole, true);
    // Only a job with batch progress holds the row order; a single operation leaves the lists free
    // to move.
    if (d->desk.progress())
        holdRowOrder();
}

void UpdateStudioViewModel::publishBrewJob()
{
    // assign skips values that did not change, so a republish that changes nothing announces
    // nothing.
    assign(StudioField::isBrewCommandRunning, &StudioState::isBrewCommandRunning, d->desk.isRunning());
    assign(StudioField::activeBrewCommandTitle, &StudioState::activeBrewCommandTitle, d->desk.title());
    assign(StudioField::batchUpgradeProgress, &StudioState::batchUpgradeProgress, d->desk.progress());
}

// After the job, brew's own word replaces the lists' optimistic patches.
void UpdateStudioViewModel::brewJobEnded()
{
    // The order is released before the refresh starts, so the homebrew list is back in canonical
    // order at once, and the refresh's results are not held to the batch's order.
    releaseRowOrder();
    publishBrewJob();
    refreshAllAndCheckUpdates();
}

// Packages upgraded one by one would otherwise move to the end of their group, and apps that
// were updated out of the updates-first ranking, under the pointer of a user who is watching.
void UpdateStudioViewModel::holdRowOrder()
{
    // A copy with the filter set to all and the search cleared, so the held order covers every app
    // and not just the rows that are shown now.
    StudioState everyApp = m_state;
    everyApp.selectedFilter = AppFilterKind::all;
    everyApp.appSearchQuery.clear();
    assign(StudioField::heldAppOrder, &StudioState::heldAppOrder,
        std::optional(rowIDs(StudioDerived::filteredApps(everyApp, m_environment.locale))));
}

bool UpdateStudioViewModel::holdsRowOrder() const
{
    return m_state.heldAppOrder.has_value();
}

void UpdateStudioViewModel::releaseRowOrder()
{
    if (!holdsRowOrder())
        return;
    // Cleared before the list is set again below; otherwise setHomebrewItemsAndResync would sort
    // it back into the order it was held in.
    assign(StudioField::heldAppOrder, &StudioState::heldAppOrder, std::optional<QStringList>());
    std::vector<HomebrewItem> items = m_state.homebrewItems;
    // During the batch the list kept its held order, so it is sorted canonically here once.
    sortHomebrewItemsCanonically(items, m_environment.locale);
    setHomebrewItemsAndResync(std::move(items));
}

std::function<void(QByteArrayView utf8)> UpdateStudioViewModel::brewConsoleOutput()
{
    // The lambda holds the shared feed itself and not the view model, so a worker may still put
    // output after the view model is gone. A main-thread wake-up is posted only when put returns
    // true, not for every chunk.
    return [self = QPointer(this), feed = d->brewOutput](QByteArrayView chunk) {
        if (feed->put(chunk))
            post(self, [](UpdateStudioViewModel& model) { model.showBrewOutputNextFrame(); });
    };
}

void UpdateStudioViewModel::showBrewOutputNextFrame()
{
    // A running frame timer is not restarted: output that arrives within one frame is shown
    // together, and steady output can't keep pushing the display back.
    if (!d->brewOutputFrame.isActive())
        d->brewOutputFrame.start();
}

// In place: the console is long and grows a line at a time.
void UpdateStudioViewModel::appendBrewLog(const QString& text)
{
    QString& output = d->brewOutputText;
    // The brew output that waits goes in first, so that `text` follows what brew printed before
    // it.
    d->brewOutput->takeInto(output);
    output += text;
    // With neither waiting output nor text there is nothing to add, and no change is announced.
    if (output.isEmpty())
        return;
    // What append returns is added to the start offset, as clearBrewConsole does with the
    // characters it drops. The buffer is then emptied with truncate, which keeps its memory for
    // the next line.
    m_state.brewConsoleLogStart += BrewConsoleLog::append(m_state.brewConsoleLog, output);
    output.truncate(0);
    markChanged(StudioField::brewConsoleLog);
}

// --- Optimistic list patches, until the closing refresh brings brew's own word ---

void UpdateStudioViewModel::applyOptimisticBrewUpgrade(
    const QString& name, bool isCask, const std::optional<QString>& newVersion)
{
    if (isCask) {
        // An upgraded cask is also an installed app, so its row in the app list gets the new
        // version too.
        assign(StudioField::installedApps, &StudioState::installedApps,
            HomebrewStateReconciler::markCaskUpgraded(m_state.installedApps, name, newVersion));
    }
    setHomebrewItemsAndResync(
        HomebrewStateReconciler::applyUpgradeSuccess(m_state.homebrewItems, name, isCask, m_environment.locale));
}

void UpdateStudioViewModel::applyOptimisticAllBrewUpgraded()
{
    setHomebrewItemsAndResync(HomebrewStateReconciler::applyAllUpgraded(m_state.homebrewItems, m_environment.locale));
}

void UpdateStudioViewModel::applyOptimisticBrewInstall(const HomebrewItem& item)
{
    setHomebrewItemsAndResync(
        HomebrewStateReconciler::applyInstallSuccess(m_state.homebrewItems, item, m_environment.locale));
}

void UpdateStudioViewModel::applyOptimisticBrewUninstall(const QString& name, bool isCask)
{
    setHomebrewItemsAndResync(HomebrewStateReconciler::applyUninstallSuccess(m_state.homebrewItems, name, isCask));
}

void UpdateStudioViewModel::setHomebrewItemsAndResync(std::vector<HomebrewItem> items)
{
    // During a batch, the patched list is ordered by the row IDs of the list it replaces, so a
    // package that was just upgraded stays in its row.
    if (holdsRowOrder())
        sortByHeldOrder(items, rowIDs(m_state.homebrewItems));
    assign(StudioField::homebrewItems, &StudioState::homebrewItems, std::move(items));
    syncSearchResultsWithPackages();
}

// Without results there is nothing to sync, and the installed packages may be many thousands.
void UpdateStudioViewModel::syncSearchResultsWithPackages()
{
    if (m_state.brewSearchResults.empty())
        return;
    assign(StudioField::brewSearchResults, &StudioState::brewSearchResults,
        HomebrewStateReconciler::syncSearchResults(m_state.brewSearchResults, m_state.homebrewItems));
}

// --- Search ---

void UpdateStudioViewModel::setBrewSearchQuery(const QString& query)
{
    // Only stores the text; performBrewSearch starts the search.
    assign(StudioField::brewSearchQuery, &StudioState::brewSearchQuery, query);
}

void UpdateStudioViewModel::performBrewSearch()
{
    // Surrounding spaces are trimmed, so a query of only spaces counts as empty.
    const QString query = m_state.brewSearchQuery.trimmed();
    if (query.isEmpty()) {
        // Also silences a search still running for an earlier query.
        ++d->latestBrewSearch;
        assign(StudioField::brewSearchResults, &StudioState::brewSearchResults, std::vector<HomebrewItem>());
        assign(StudioField::searchedBrewQuery, &StudioState::searchedBrewQuery, std::optional<QString>());
        assign(StudioField::failedBrewSearchQuery, &StudioState::failedBrewSearchQuery, std::optional<QString>());
        assign(StudioField::isSearchingBrew, &StudioState::isSearchingBrew, false);
        return;
    }
    // The counter is not raised here, so a search still running for an earlier valid query may
    // still publish.
    if (!HomebrewService::isValidToken(query)) {
        showToast(
            t(u"Search query contains invalid characters."_s, u"Arama sorgusu geçersiz karakterler içeriyor."_s), true);
        return;
    }
    // Each search is numbered when it starts. If searches 4 and 5 both run and 4 ends last, its
    // results see 4 ≠ 5 and are dropped.
    const quint64 search = ++d->latestBrewSearch;
    assign(StudioField::isSearchingBrew, &StudioState::isSearchingBrew, true);
    // The installed packages are copied as they are at the start. The search shares the Homebrew
    // query's cancellation, so what cancels that query reaches this search too.
    StudioThreadPools::homebrew().start([self = QPointer(this), search, query, installed = m_state.homebrewItems,
                                            cancellation = d->homebrewQueryCancellation] {
        // An exception becomes an error outcome, so the main thread always gets an answer and
        // isSearchingBrew is cleared.
        auto outcome = resultOrFailure([&] { return HomebrewService::search(query, installed, cancellation); },
            [](const std::exception& error) {
                return std::expected<std::vector<HomebrewItem>, HomebrewCommandError>(
                    std::unexpected(homebrewTaskFailure(error)));
            });
        post(self, [search, query, outcome = std::move(outcome)](UpdateStudioViewModel& model) {
            model.receiveSearchResults(search, query, outcome);
        });
    });
}

// An earlier search that ends after a later one has started is dropped whole, its error too.
// A failed search (brew missing, offline, brew's own failure) keeps the old results and says why;
// it is remembered by its query, so the results tab names the search that failed rather than
// answering the new query with the old one's results.
void UpdateStudioViewModel::receiveSearchResults(
    quint64 search, const QString& query, const std::expected<std::vector<HomebrewItem>, HomebrewCommandError>& outcome)
{
    if (search != d->latestBrewSearch)
        return;
    if (outcome) {
        assign(StudioField::brewSearchResults, &StudioState::brewSearchResults, *outcome);
        assign(StudioField::searchedBrewQuery, &StudioState::searchedBrewQuery, std::optional(query));
        // Success switches to the search sub-tab, so the user sees the results.
        assign(StudioField::homebrewSubTab, &StudioState::homebrewSubTab, HomebrewSubTab::search);
        assign(StudioField::failedBrewSearchQuery, &StudioState::failedBrewSearchQuery, std::optional<QString>());
    } else {
        assign(StudioField::failedBrewSearchQuery, &StudioState::failedBrewSearchQuery, std::optional(query));
        // The error is worded in the language the user has chosen now, not the one that was set
        // when the search started.
        showToast(outcome.error().description(m_state.language), true);
    }
    // Cleared on success and on failure; a dropped search leaves it set, since the newer search
    // set it and will clear it itself.
    assign(StudioField::isSearchingBrew, &StudioState::isSearchingBrew, false);
}
