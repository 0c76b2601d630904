/*
 * Works out the lists, counts and sums the studio's views show, afresh from a StudioState on every
 * call. The helpers in the unnamed namespace hold the tests: package kinds, app filters, search
 * matching and the actionable-update rank. Each count uses the same test as its list, so the two
 * always agree. The app and Homebrew lists are built as positions into the state's vectors first,
 * and the copying variants copy the records at those positions. An ActionableUpdateTest is built
 * once per call and carries the lower-cased ignore set through the whole pass.
 */
#include "app/viewmodel/StudioDerived.h"

#include "app/viewmodel/HeldRowOrder.h"
#include "core/homebrew/HomebrewStateReconciler.h"
#include "core/records/LocalizedNameComparison.h"
#include "kit/foundation/TruneAppVersion.h"
#include "kit/platform/TruneStableSort.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// A blank or all-space search becomes empty, which every caller takes as matching everything; "
// Firefox " becomes "firefox".
QString normalisedQuery(const QString& text)
{
    return text.trimmed().toLower();
}

// `query` must already be lower-cased (normalisedQuery); only `text` is lower-cased here, once per
// call.
bool textMatches(const QString& text, const QString& query)
{
    return text.toLower().contains(query);
}

// __builtin_add_overflow returns true on overflow, and the sign of `value` then says which limit
// was crossed: max - 10 plus 20 gives max, not a negative total.
qint64 saturatingAdd(qint64 total, qint64 value)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(total, value, &sum))
        return sum;
    return value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// The ignore test with the ignored set built once, for a pass over a whole list.
class ActionableUpdateTest final {
public:
    explicit ActionableUpdateTest(const TruneUpdateConfig& config)
        : m_ignored(StudioDerived::ignoredBundleSet(config))
    {
    }

    // An app is actionable only with an update available and a bundle identifier not on the ignore
    // list.
    bool operator()(const InstalledAppRecord& app) const
    {
        return app.updateAvailable && !StudioDerived::isIgnored(app, m_ignored);
    }

private:
    QSet<QString> m_ignored;
};

bool isFormula(const HomebrewItem& item)
{
    return !item.isCask;
}

bool isOutdatedFormula(const HomebrewItem& item)
{
    // Dependency-only formulae are left to isOutdatedDependencyFormula, so the two tests split the
    // outdated formulae between them with none in both.
    return isFormula(item) && item.isOutdated && !item.isDependencyOnly();
}

bool isOutdatedDependencyFormula(const HomebrewItem& item)
{
    return isFormula(item) && item.isOutdated && item.isDependencyOnly();
}

bool isOutdatedCask(const HomebrewItem& item)
{
    return item.isCask && item.isOutdated;
}

bool runsNatively(const InstalledAppRecord& app)
{
    // Universal builds count as native, so an app built for both architectures passes both this
    // test and, when its architecture is not intel, not the intel filter.
    return app.architecture == AppArchitecture::appleSilicon || app.architecture == AppArchitecture::universal;
}

// The homebrew and sparkle filters also take apps that merely carry a cask token or feed URL,
// whatever their origin; the closing false covers values outside the enum.
bool passesFilter(const InstalledAppRecord& app, AppFilterKind filter, const ActionableUpdateTest& actionable)
{
    switch (filter) {
    case AppFilterKind::all:
        return true;
    case AppFilterKind::updatesAvailable:
        return actionable(app);
    case AppFilterKind::quorvane:
        return app.origin == AppOriginKind::quorvane;
    case AppFilterKind::homebrew:
        return app.origin == AppOriginKind::homebrewCask || app.homebrewCaskToken.has_value();
    case AppFilterKind::sparkle:
        return app.sparkleFeedURL.has_value() || app.origin == AppOriginKind::sparkle;
    case AppFilterKind::appStore:
        return app.origin == AppOriginKind::appStore;
    case AppFilterKind::appleSilicon:
        return runsNatively(app);
    case AppFilterKind::intel:
        return app.architecture == AppArchitecture::intel;
    }
    return false;
}

bool appMatchesSearch(const InstalledAppRecord& app, const QString& query)
{
    return query.isEmpty() || textMatches(app.name, query) || textMatches(app.bundleID, query)
        || (app.homebrewCaskToken && textMatches(*app.homebrewCaskToken, query));
}

// An app of a filtered list with its rank, worked out once rather than at every comparison.
struct RankedApp {
    // Points into state.installedApps; the position is later recovered by subtraction, so that
    // vector must not change while the ranking is in use.
    const InstalledAppRecord* app = nullptr;
    bool actionable = false;
};

// Actionable updates first, then by name; a stable sort. The scan hands its apps over in name order
// and the list keeps it, so the usual case needs one comparison an app, not a sort by name.
void rankActionableFirstThenByName(std::vector<RankedApp>& apps, const LocalizedNameComparison& names)
{
    const auto byName = [&](const RankedApp& left, const RankedApp& right) {
        return names.compare(left.app->name, right.app->name) < 0;
    };
    // When the apps already stand in name order, a stable sort on the flag alone keeps that order
    // within each group: A(no), B(yes), C(no) becomes B, A, C.
    if (std::ranges::is_sorted(apps, byName)) {
        truneStableSort(apps, std::ranges::greater(), &RankedApp::actionable);
        return;
    }
    // Otherwise one comparison does both: actionable apps before the rest, then by localized name.
    truneStableSort(apps, [&](const RankedApp& left, const RankedApp& right) {
        if (left.actionable != right.actionable)
            return left.actionable;
        return byName(left, right);
    });
}

// Copies each kept item; countOf below counts with the same test and copies nothing.
template <typename Item, typename Keep> std::vector<Item> keptItems(const std::vector<Item>& items, Keep keep)
{
    std::vector<Item> kept;
    std::copy_if(items.begin(), items.end(), std::back_inserter(kept), keep);
    return kept;
}

template <typename Item, typename Keep> int countOf(const std::vector<Item>& items, Keep keep)
{
    return static_cast<int>(std::count_if(items.begin(), items.end(), keep));
}

} // namespace

namespace StudioDerived {

QSet<QString> ignoredBundleSet(const TruneUpdateConfig& config)
{
    // Lower-cased so that a match ignores case; entries differing only in case collapse into one.
    QSet<QString> ignored;
    for (const QString& bundleID : config.ignoredBundleIDs)
        ignored.insert(bundleID.toLower());
    return ignored;
}

bool isIgnored(const InstalledAppRecord& app, const QSet<QString>& ignoredSet)
{
    // The empty-set check spares lower-casing each bundle identifier when nothing is ignored; an
    // app without a bundle identifier is never ignored.
    return !ignoredSet.isEmpty() && !app.bundleID.isEmpty() && ignoredSet.contains(app.bundleID.toLower());
}

std::vector<InstalledAppRecord> outdatedApps(const StudioState& state)
{
    return keptItems(state.installedApps, ActionableUpdateTest(state.config));
}

bool canUpgradeAppViaHomebrew(const StudioState& state, const InstalledAppRecord& app)
{
    // Without a cask token or a brew executable, Homebrew cannot upgrade the app at all.
    if (!app.homebrewCaskToken || !state.brewExecutablePath)
        return false;
    // An up-to-date cask still goes through Homebrew when the app has no download URL of its own,
    // as Homebrew is then its only route.
    return HomebrewStateReconciler::isCaskOutdated(*app.homebrewCaskToken, state.homebrewItems)
        || !app.downloadURL.has_value();
}

std::vector<HomebrewItem> outdatedFormulae(const std::vector<HomebrewItem>& items)
{
    return keptItems(items, isOutdatedFormula);
}

std::vector<HomebrewItem> outdatedDependencyFormulae(const std::vector<HomebrewItem>& items)
{
    return keptItems(items, isOutdatedDependencyFormula);
}

std::vector<HomebrewItem> outdatedCasks(const std::vector<HomebrewItem>& items)
{
    return keptItems(items, isOutdatedCask);
}

int outdatedFormulaeCount(const std::vector<HomebrewItem>& items)
{
    return countOf(items, isOutdatedFormula);
}

int outdatedDependencyFormulaeCount(const std::vector<HomebrewItem>& items)
{
    return countOf(items, isOutdatedDependencyFormula);
}

int outdatedCasksCount(const std::vector<HomebrewItem>& items)
{
    return countOf(items, isOutdatedCask);
}

int directFormulaeCount(const std::vector<HomebrewItem>& items)
{
    return countOf(items, [](const HomebrewItem& item) { return isFormula(item) && !item.isDependencyOnly(); });
}

int dependencyFormulaeCount(const std::vector<HomebrewItem>& items)
{
    return countOf(items, [](const HomebrewItem& item) { return isFormula(item) && item.isDependencyOnly(); });
}

int outdatedAppsCount(const StudioState& state)
{
    return countOf(state.installedApps, ActionableUpdateTest(state.config));
}

int menuBarBadgeCount(const StudioState& state)
{
    const int apps = outdatedAppsCount(state);
    // With the setting off, the badge counts apps only; outdated casks are never added either way.
    if (!state.config.includeHomebrewFormulaeInBadge)
        return apps;
    return apps + outdatedFormulaeCount(state.homebrewItems);
}

std::optional<int> popoverPendingClaim(const StudioState& state)
{
    const int pending = menuBarBadgeCount(state);
    // nullopt only when nothing is pending and no app is known; outdated formulae counted in the
    // badge still yield a count with no apps.
    if (pending == 0 && state.installedApps.empty())
        return std::nullopt;
    return pending;
}

int outdatedBrewCount(const StudioState& state)
{
    // Dependency-only formulae stay out; outdatedDependencyBrewCount counts them apart.
    return outdatedCasksCount(state.homebrewItems) + outdatedFormulaeCount(state.homebrewItems);
}

int outdatedDependencyBrewCount(const StudioState& state)
{
    return outdatedDependencyFormulaeCount(state.homebrewItems);
}

std::vector<InstalledAppRecord> quorvaneApps(const std::vector<InstalledAppRecord>& apps)
{
    return keptItems(apps, [](const InstalledAppRecord& app) { return app.origin == AppOriginKind::quorvane; });
}

int appleSiliconNativePercent(const std::vector<InstalledAppRecord>& apps)
{
    // Avoids dividing by zero.
    if (apps.empty())
        return 0;
    const double native = countOf(apps, runsNatively);
    // std::round takes halves away from zero: 2 of 3 native is 66.67, giving 67; 1 of 8 is 12.5,
    // giving 13.
    return static_cast<int>(std::round(native / static_cast<double>(apps.size()) * 100.0));
}

qint64 totalAppsDiskBytes(const std::vector<InstalledAppRecord>& apps)
{
    qint64 total = 0;
    for (const InstalledAppRecord& app : apps)
        total = saturatingAdd(total, app.sizeBytes);
    return total;
}

std::vector<InstalledAppRecord> filteredApps(const StudioState& state, const QLocale& locale)
{
    std::vector<InstalledAppRecord> kept;
    const std::vector<size_t> positions = filteredAppPositions(state, locale);
    kept.reserve(positions.size());
    for (const size_t position : positions)
        kept.push_back(state.installedApps[position]);
    return kept;
}

std::vector<size_t> filteredAppPositions(const StudioState& state, const QLocale& locale)
{
    // The query and the ignore set are each worked out once for the whole pass.
    const QString query = normalisedQuery(state.appSearchQuery);
    const ActionableUpdateTest actionable(state.config);
    std::vector<RankedApp> ranked;
    for (const InstalledAppRecord& app : state.installedApps) {
        if (passesFilter(app, state.selectedFilter, actionable) && appMatchesSearch(app, query))
            ranked.push_back({.app = &app, .actionable = actionable(app)});
    }
    rankActionableFirstThenByName(ranked, LocalizedNameComparison(locale));
    std::vector<size_t> positions;
    positions.reserve(ranked.size());
    for (const RankedApp& entry : ranked)
        positions.push_back(static_cast<size_t>(entry.app - state.installedApps.data()));
    // While a batch upgrade holds the order, it is applied after the ranking, keyed by each app's
    // id.
    if (state.heldAppOrder) {
        sortByHeldOrder(positions, *state.heldAppOrder,
            [&](size_t position) -> const QString& { return state.installedApps[position].id(); });
    }
    return positions;
}

std::vector<HomebrewItem> filteredHomebrewItems(const StudioState& state)
{
    // A fresh index for each call lower-cases every package's texts each time; views that filter
    // often pass their own index instead.
    HomebrewFilterIndex index;
    return filteredHomebrewItems(state, index);
}

std::vector<HomebrewItem> filteredHomebrewItems(const StudioState& state, HomebrewFilterIndex& index)
{
    const std::vector<HomebrewItem>& source = homebrewRowSource(state);
    std::vector<HomebrewItem> kept;
    const std::vector<size_t> positions = filteredHomebrewPositions(state, index);
    kept.reserve(positions.size());
    for (const size_t position : positions)
        kept.push_back(source[position]);
    return kept;
}

const std::vector<HomebrewItem>& homebrewRowSource(const StudioState& state)
{
    // A reference into `state`, valid only as long as that state is.
    return state.homebrewSubTab == HomebrewSubTab::search ? state.brewSearchResults : state.homebrewItems;
}

std::vector<size_t> filteredHomebrewPositions(const StudioState& state, HomebrewFilterIndex& index)
{
    std::vector<size_t> positions;
    // The search sub-tab lists every result in its own order: no filter text, sub-tab test or
    // dependency setting applies.
    if (state.homebrewSubTab == HomebrewSubTab::search) {
        positions.resize(state.brewSearchResults.size());
        std::iota(positions.begin(), positions.end(), size_t(0));
        return positions;
    }
    // Followed even without a query, so that the first key does not lower-case the whole list.
    index.follow(state.homebrewItems);
    const QString query = normalisedQuery(state.homebrewFilterQuery);
    const bool casks = state.homebrewSubTab == HomebrewSubTab::casks;
    // Typing a query shows dependency-only formulae even while the setting hides them, so a search
    // can find them.
    const bool showDependencies = state.showBrewDependencies || !query.isEmpty();
    // With no query the match vector stays empty and is never read, as the test below checks the
    // query first.
    const std::vector<bool> matching = query.isEmpty() ? std::vector<bool>() : index.matching(query);
    for (size_t position = 0; position < state.homebrewItems.size(); ++position) {
        const HomebrewItem& item = state.homebrewItems[position];
        // On the casks sub-tab every cask counts; otherwise formulae only, without the
        // dependency-only ones unless they are shown.
        const bool onSubTab = casks ? item.isCask : isFormula(item) && (showDependencies || !item.isDependencyOnly());
        if (onSubTab && (query.isEmpty() || matching[position]))
            positions.push_back(position);
    }
    return positions;
}

std::vector<InstalledAppRecord> filteredUninstallerApps(const StudioState& state, const QLocale& locale)
{
    const QString query = normalisedQuery(state.uninstallerSearchQuery);
    // Unlike the apps list, this search leaves out the cask token, and the ignore list plays no
    // part.
    const std::vector<InstalledAppRecord> matching = keptItems(state.installedApps, [&](const InstalledAppRecord& app) {
        return query.isEmpty() || textMatches(app.name, query) || textMatches(app.bundleID, query);
    });
    return sort(state.uninstallerSortOrder, matching, locale);
}

std::vector<LeftoverFileItem> sortedLeftoverItems(const StudioState& state, const QLocale& locale)
{
    return sort(state.leftoverSortOrder, state.leftoverItems, locale);
}

qint64 selectedLeftoverBytes(const StudioState& state)
{
    qint64 total = 0;
    for (const LeftoverFileItem& item : state.leftoverItems) {
        if (item.isSelected)
            total = saturatingAdd(total, item.sizeBytes);
    }
    // The bundle's size counts only when the bundle goes to the Trash too and a target app is set.
    if (state.includeAppBundleInTrash && state.uninstallerTargetApp)
        total = saturatingAdd(total, state.uninstallerTargetApp->sizeBytes);
    return total;
}

int selectedLeftoverCount(const StudioState& state)
{
    return countOf(state.leftoverItems, [](const LeftoverFileItem& item) { return item.isSelected; });
}

QLocale dateLocale(const QLocale& userLocale, TruneLanguage language)
{
    // Any named locale is kept as it is, whatever the interface language.
    if (userLocale.language() != QLocale::C)
        return userLocale;
    if (language == TruneLanguage::tr)
        return QLocale(QLocale::Turkish, QLocale::Turkey);
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QString appVersionString()
{
    return TruneAppVersion::current().tag();
}

} // namespace StudioDerived
