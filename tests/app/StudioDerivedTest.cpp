/*
 * Checks, case by case, the values StudioDerived computes from a StudioState or from plain lists.
 * The tests cover which apps count as ignored or outdated, the menu-bar badge and popover claim,
 * Homebrew partitions and sub-tab filtering, the native-architecture percentage, search, ranking
 * and sort orders, byte totals and the raw values of navigation enums. Each test builds its state
 * with the record builders and compares names, ids or counts against a table of expected rows,
 * with SCOPED_TRACE naming the failing row. The Homebrew filter tests run every query both with a
 * reused HomebrewFilterIndex and without one, so the two paths must agree.
 */
#include "app/viewmodel/StudioDerived.h"

#include "tests/support/RecordBuilders.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

#include <functional>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Fixed US-English locale passed to every list function that takes one, so the expected orders
// here do not follow the locale of the machine running the tests.
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Reduces a result to its names in list order, so a whole ordering is checked with one QStringList
// comparison; the overload below does the same for Homebrew items.
QStringList namesOf(const std::vector<InstalledAppRecord>& apps)
{
    QStringList names;
    for (const InstalledAppRecord& app : apps)
        names.append(app.name);
    return names;
}

QStringList namesOf(const std::vector<HomebrewItem>& items)
{
    QStringList names;
    for (const HomebrewItem& item : items)
        names.append(item.name);
    return names;
}

// Builds an app that reports an update, carrying the bundle ID that the ignore list is matched
// against.
InstalledAppRecord outdatedApp(const QString& name, const QString& bundleID)
{
    return AppRecordBuilder(name).bundleID(bundleID).updateAvailable().build();
}

// The rows show both sides folded to one case before comparing, while a trailing blank in an entry
// still stops the match; an app without a bundle ID is not ignored by an empty entry either.
TEST(StudioDerivedTest, TheIgnoreListFoldsCaseButTrimsNothing)
{
    struct Case {
        const char* label;
        QString ignoredEntry;
        QString bundleID;
        bool ignored;
    };
    const Case cases[] = {
        {"same text", u"com.example.lumen"_s, u"com.example.lumen"_s, true},
        {"entry in capitals", u"COM.Example.Lumen"_s, u"com.example.lumen"_s, true},
        {"bundle id in capitals", u"com.example.lumen"_s, u"Com.Example.LUMEN"_s, true},
        {"entry with a trailing blank", u"com.example.lumen "_s, u"com.example.lumen"_s, false},
        {"another app", u"com.example.other"_s, u"com.example.lumen"_s, false},
        {"no bundle id, even with an empty entry", QString(), QString(), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        StudioState state;
        // The list holds only this row's entry, so the outcome rests on that one comparison.
        state.config.ignoredBundleIDs = {row.ignoredEntry};
        state.installedApps = {outdatedApp(u"Lumen"_s, row.bundleID)};
        // The reference stays valid because installedApps is not reassigned for the rest of the
        // row.
        const InstalledAppRecord& app = state.installedApps.front();

        EXPECT_EQ(StudioDerived::isIgnored(app, StudioDerived::ignoredBundleSet(state.config)), row.ignored);
        // An ignored app drops out of the outdated list: 0 apps when ignored, otherwise the single
        // outdated app.
        EXPECT_EQ(StudioDerived::outdatedApps(state).size(), row.ignored ? 0u : 1u);
        // Under the updatesAvailable filter the ignored app is hidden as well, in step with
        // outdatedApps.
        state.selectedFilter = AppFilterKind::updatesAvailable;
        EXPECT_EQ(StudioDerived::filteredApps(state, english).size(), row.ignored ? 0u : 1u);
        // Every other list still counts the ignored app.
        EXPECT_EQ(StudioDerived::filteredUninstallerApps(state, english).size(), 1u);
    }
}

// Worked badge: apps A, B and C are outdated and B's bundle ID is ignored, so 2 apps count; the
// four Homebrew items add nothing until includeHomebrewFormulaeInBadge is set.
TEST(StudioDerivedTest, BadgeCountsIgnoredAppsOutAndFormulaeOnlyWhenAsked)
{
    StudioState state;
    state.installedApps = {outdatedApp(u"A"_s, u"com.a"_s), outdatedApp(u"B"_s, u"com.b"_s),
        outdatedApp(u"C"_s, u"com.c"_s), AppRecordBuilder(u"Current"_s).build()};
    state.config.ignoredBundleIDs = {u"com.b"_s};
    state.homebrewItems = {
        HomebrewItemBuilder(u"wget"_s).outdated().build(),
        HomebrewItemBuilder(u"libpng"_s).outdated().installedOnRequest(false).build(),
        HomebrewItemBuilder(u"firefox"_s).cask().outdated().build(),
        HomebrewItemBuilder(u"jq"_s).build(),
    };

    EXPECT_EQ(StudioDerived::outdatedAppsCount(state), 2);
    EXPECT_EQ(StudioDerived::menuBarBadgeCount(state), 2);
    // With the flag set only wget is added: libpng is outdated but not installed on request, so as
    // a dependency it stays out of the badge, giving 2 + 1 = 3.
    state.config.includeHomebrewFormulaeInBadge = true;
    EXPECT_EQ(StudioDerived::menuBarBadgeCount(state), 3); // the outdated formula, never the cask
    EXPECT_EQ(StudioDerived::outdatedBrewCount(state), 2);
    // libpng is the one outdated formula not installed on request, hence a dependency count of 1.
    EXPECT_EQ(StudioDerived::outdatedDependencyBrewCount(state), 1);
}

// The popover claims a status only about what was found: with no app known and nothing else
// pending it says nothing.
TEST(StudioDerivedTest, ThePopoverClaimsAStatusOnlyAboutWhatWasFound)
{
    // One outdated formula, shared by the rows that need a pending package.
    const std::vector<HomebrewItem> outdatedFormula{HomebrewItemBuilder(u"wget"_s).outdated().build()};
    struct Row {
        const char* name;
        std::vector<InstalledAppRecord> apps;
        std::vector<HomebrewItem> packages;
        bool formulaeInBadge;
        // std::nullopt means no claim at all; otherwise the number claimed.
        std::optional<int> claim;
    };
    // Once an app is known the claim is a number even when nothing counts: the current-app row
    // claims 0 beside an outdated formula the badge leaves out, and the last row adds one app and
    // one formula to 2.
    const std::vector<Row> rows{
        {"no app, nothing pending", {}, {}, true, std::nullopt},
        {"no app, a formula not counted", {}, outdatedFormula, false, std::nullopt},
        {"no app, a formula counted", {}, outdatedFormula, true, 1},
        {"a current app", {AppRecordBuilder(u"Current"_s).build()}, outdatedFormula, false, 0},
        {"an outdated app", {outdatedApp(u"A"_s, u"com.a"_s)}, {}, false, 1},
        {"an outdated app and a formula", {outdatedApp(u"A"_s, u"com.a"_s)}, outdatedFormula, true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StudioState state;
        state.installedApps = row.apps;
        state.homebrewItems = row.packages;
        state.config.includeHomebrewFormulaeInBadge = row.formulaeInBadge;
        EXPECT_EQ(StudioDerived::popoverPendingClaim(state), row.claim);
    }
}

// Each partition keeps the input order, so zeta precedes alpha. Worked counts: direct formulae are
// zeta, alpha, jq and ghost, 4, since ghost is not a dependency; dependencies are libpng and pcre,
// 2, because ghost is not installed; the casks arc and iterm2 count in neither.
TEST(StudioDerivedTest, HomebrewPartitionsKeepListOrder)
{
    const std::vector<HomebrewItem> items = {
        HomebrewItemBuilder(u"zeta"_s).outdated().build(),
        HomebrewItemBuilder(u"libpng"_s).outdated().installedOnRequest(false).build(),
        HomebrewItemBuilder(u"arc"_s).cask().outdated().build(),
        HomebrewItemBuilder(u"alpha"_s).outdated().build(),
        HomebrewItemBuilder(u"pcre"_s).installedOnRequest(false).build(),
        HomebrewItemBuilder(u"iterm2"_s).cask().build(),
        HomebrewItemBuilder(u"jq"_s).build(),
        // Not installed (a search result copied in): a formula, but not a dependency.
        HomebrewItemBuilder(u"ghost"_s).installed(false).installedOnRequest(false).build(),
    };
    EXPECT_EQ(namesOf(StudioDerived::outdatedFormulae(items)), (QStringList{u"zeta"_s, u"alpha"_s}));
    EXPECT_EQ(namesOf(StudioDerived::outdatedDependencyFormulae(items)), QStringList{u"libpng"_s});
    EXPECT_EQ(namesOf(StudioDerived::outdatedCasks(items)), QStringList{u"arc"_s});
    EXPECT_EQ(StudioDerived::outdatedFormulaeCount(items), 2);
    EXPECT_EQ(StudioDerived::outdatedDependencyFormulaeCount(items), 1);
    EXPECT_EQ(StudioDerived::outdatedCasksCount(items), 1);
    EXPECT_EQ(StudioDerived::directFormulaeCount(items), 4);
    EXPECT_EQ(StudioDerived::dependencyFormulaeCount(items), 2);
}

TEST(StudioDerivedTest, NativePercentageRoundsHalvesUp)
{
    struct Case {
        int native;
        int universal;
        int intel;
        int unknown;
        int percent;
    };
    // The percent is the native apps (Apple silicon or universal) over all apps, unknown included,
    // rounded half up: 1 of 8 is 12.5, so 13; 3 of 8 is 37.5, so 38; 1 native beside 1 unknown is
    // 50. An empty list gives 0 instead of dividing by zero.
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {1, 0, 7, 0, 13},
        {2, 1, 5, 0, 38},
        {1, 1, 1, 0, 67},
        {0, 1, 2, 0, 33},
        {1, 0, 0, 1, 50},
        {0, 0, 0, 3, 0},
        {4, 4, 0, 0, 100},
    };
    for (const Case& row : cases) {
        // The rows carry no label, so the trace spells out their counts.
        SCOPED_TRACE(testing::Message() << row.native << " arm, " << row.universal << " universal, " << row.intel
                                        << " intel, " << row.unknown << " unknown");
        std::vector<InstalledAppRecord> apps;
        // Appends count copies of one app with the given architecture; every name is the same
        // because only architectures matter here.
        const auto add = [&](int count, AppArchitecture architecture) {
            for (int i = 0; i < count; ++i)
                apps.push_back(AppRecordBuilder(u"App"_s).architecture(architecture).build());
        };
        add(row.native, AppArchitecture::appleSilicon);
        add(row.universal, AppArchitecture::universal);
        add(row.intel, AppArchitecture::intel);
        add(row.unknown, AppArchitecture::unknown);
        EXPECT_EQ(StudioDerived::appleSiliconNativePercent(apps), row.percent);
    }
}

// One inventory for the filter table: inventory order is not name order.
std::vector<InstalledAppRecord> filterInventory()
{
    // Three apps report updates, Caskette, Sparky and Ignored, and the tests using this list
    // ignore com.ignored, so only the first two are actionable. Caskette is a direct app with a
    // cask token and Feedy a cask-origin app with a Sparkle feed, so each can appear under two
    // origin filters. Feedy, Sparky and Ignored keep the builder's default architecture.
    return {
        AppRecordBuilder(u"Zed"_s).bundleID(u"com.zed"_s).architecture(AppArchitecture::universal).build(),
        AppRecordBuilder(u"Beam"_s)
            .bundleID(u"com.quorvane.beam"_s)
            .origin(AppOriginKind::quorvane)
            .architecture(AppArchitecture::appleSilicon)
            .build(),
        AppRecordBuilder(u"Caskette"_s)
            .bundleID(u"org.caskette"_s)
            .homebrewCaskToken(u"caskette"_s)
            .origin(AppOriginKind::direct)
            .architecture(AppArchitecture::intel)
            .updateAvailable()
            .build(),
        AppRecordBuilder(u"Feedy"_s)
            .bundleID(u"net.feedy"_s)
            .sparkleFeedURL(u"https://feedy.example/appcast.xml"_s)
            .origin(AppOriginKind::homebrewCask)
            .build(),
        AppRecordBuilder(u"Storely"_s)
            .bundleID(u"com.store.ly"_s)
            .origin(AppOriginKind::appStore)
            .architecture(AppArchitecture::intel)
            .build(),
        AppRecordBuilder(u"Sparky"_s).bundleID(u"io.sparky"_s).origin(AppOriginKind::sparkle).updateAvailable().build(),
        AppRecordBuilder(u"Ignored"_s).bundleID(u"com.ignored"_s).updateAvailable().build(),
    };
}

TEST(StudioDerivedTest, EachFilterKeepsItsAppsActionableUpdatesFirstThenByName)
{
    struct Case {
        AppFilterKind filter;
        QStringList names;
    };
    // In the all row Caskette and Sparky lead as actionable updates and the rest follow by name,
    // Ignored among them because its update is ignored. The homebrew row takes Caskette by its
    // cask token and Feedy by its origin; the sparkle row takes Sparky by origin and Feedy by its
    // feed; the appleSilicon row includes the universal Zed.
    const Case cases[] = {
        {AppFilterKind::all, {u"Caskette"_s, u"Sparky"_s, u"Beam"_s, u"Feedy"_s, u"Ignored"_s, u"Storely"_s, u"Zed"_s}},
        {AppFilterKind::updatesAvailable, {u"Caskette"_s, u"Sparky"_s}},
        {AppFilterKind::quorvane, {u"Beam"_s}},
        {AppFilterKind::homebrew, {u"Caskette"_s, u"Feedy"_s}},
        {AppFilterKind::sparkle, {u"Sparky"_s, u"Feedy"_s}},
        {AppFilterKind::appStore, {u"Storely"_s}},
        {AppFilterKind::appleSilicon, {u"Beam"_s, u"Zed"_s}},
        {AppFilterKind::intel, {u"Caskette"_s, u"Storely"_s}},
    };
    for (const Case& row : cases) {
        // rawValue gives the enum's text, so a failing row names its filter.
        SCOPED_TRACE(rawValue(row.filter).toStdString());
        StudioState state;
        state.installedApps = filterInventory();
        state.config.ignoredBundleIDs = {u"com.ignored"_s};
        state.selectedFilter = row.filter;
        EXPECT_EQ(namesOf(StudioDerived::filteredApps(state, english)), row.names);
    }
}

TEST(StudioDerivedTest, AppSearchLooksAtNameBundleIDAndCaskToken)
{
    struct Case {
        QString query;
        QStringList apps;
        QStringList uninstallerApps;
    };
    // A query of only blanks, newline and tab counts as empty and keeps every app; the apps list
    // keeps updates first, while the uninstaller list, set to nameAscending, is plain name order.
    // The ' SPARK\n' row shows the query is trimmed and case-folded before matching.
    const Case cases[] = {
        {u"  \n\t "_s, {u"Caskette"_s, u"Sparky"_s, u"Beam"_s, u"Feedy"_s, u"Ignored"_s, u"Storely"_s, u"Zed"_s},
            {u"Beam"_s, u"Caskette"_s, u"Feedy"_s, u"Ignored"_s, u"Sparky"_s, u"Storely"_s, u"Zed"_s}},
        {u" SPARK\n"_s, {u"Sparky"_s}, {u"Sparky"_s}}, {u"quorvane"_s, {u"Beam"_s}, {u"Beam"_s}}, // bundle identifier
        {u"ette"_s, {u"Caskette"_s}, {u"Caskette"_s}},                             // name, bundle id and token alike
        {u"caskette"_s, {u"Caskette"_s}, {u"Caskette"_s}}, {u"appcast"_s, {}, {}}, // the feed address is not searched
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.query.toStdString());
        StudioState state;
        state.installedApps = filterInventory();
        state.config.ignoredBundleIDs = {u"com.ignored"_s};
        state.appSearchQuery = row.query;
        state.uninstallerSearchQuery = row.query;
        // Set explicitly so that the uninstaller expectations are in pure name order.
        state.uninstallerSortOrder = UninstallerAppSortOrder::nameAscending;
        EXPECT_EQ(namesOf(StudioDerived::filteredApps(state, english)), row.apps);
        EXPECT_EQ(namesOf(StudioDerived::filteredUninstallerApps(state, english)), row.uninstallerApps);
    }
}

TEST(StudioDerivedTest, SearchMatchesACaskTokenOnlyInTheAppsList)
{
    StudioState state;
    // Only the cask token contains 'bright', not the name or bundle ID, so the two lists differ on
    // the token alone.
    state.installedApps
        = {AppRecordBuilder(u"Lumen"_s).bundleID(u"com.x.lumen"_s).homebrewCaskToken(u"brightly"_s).build()};
    state.appSearchQuery = u"bright"_s;
    state.uninstallerSearchQuery = u"bright"_s;
    EXPECT_EQ(StudioDerived::filteredApps(state, english).size(), 1u);
    EXPECT_TRUE(StudioDerived::filteredUninstallerApps(state, english).empty());
}

// Alpha comes first by name; the two Lumens, equal when case is ignored, then keep their inventory
// order, first before second.
TEST(StudioDerivedTest, AppsWithNamesEqualButForCaseKeepInventoryOrder)
{
    StudioState state;
    state.installedApps = {AppRecordBuilder(u"lumen"_s).id(u"first"_s).build(),
        AppRecordBuilder(u"Alpha"_s).id(u"alpha"_s).build(), AppRecordBuilder(u"LUMEN"_s).id(u"second"_s).build()};
    const std::vector<InstalledAppRecord> apps = StudioDerived::filteredApps(state, english);
    ASSERT_EQ(apps.size(), 3u);
    EXPECT_EQ(apps[0].id(), u"alpha"_s);
    EXPECT_EQ(apps[1].id(), u"first"_s);
    EXPECT_EQ(apps[2].id(), u"second"_s);
}

// The scan hands its apps over in name order; ranking them must still bring actionable updates
// forward, keep the rest in name order and keep names equal but for case in inventory order.
TEST(StudioDerivedTest, AnInventoryInNameOrderStillPutsActionableUpdatesFirst)
{
    StudioState state;
    state.installedApps = {
        AppRecordBuilder(u"Alpha"_s).id(u"alpha"_s).build(),
        AppRecordBuilder(u"beam"_s).id(u"beam"_s).bundleID(u"com.beam"_s).updateAvailable().build(),
        AppRecordBuilder(u"Cask"_s).id(u"cask"_s).build(),
        AppRecordBuilder(u"lumen"_s).id(u"lumen-1"_s).bundleID(u"com.lumen.1"_s).updateAvailable().build(),
        AppRecordBuilder(u"LUMEN"_s).id(u"lumen-2"_s).build(),
        AppRecordBuilder(u"Lumen"_s).id(u"lumen-3"_s).bundleID(u"com.lumen.3"_s).updateAvailable().build(),
        AppRecordBuilder(u"Muted"_s).id(u"muted"_s).bundleID(u"com.muted"_s).updateAvailable().build(),
        AppRecordBuilder(u"zed"_s).id(u"zed"_s).build(),
    };
    // Capitals here still ignore com.muted, so muted falls back among the non-actionable apps.
    state.config.ignoredBundleIDs = {u"COM.MUTED"_s};
    QStringList ids;
    for (const InstalledAppRecord& app : StudioDerived::filteredApps(state, english))
        ids.append(app.id());
    // Worked order: the actionable updates beam, lumen-1 and lumen-3 come first in name order,
    // lumen-1 before lumen-3 by inventory; then alpha, cask, lumen-2, muted and zed by name, muted
    // placed by name despite its ignored update.
    EXPECT_EQ(ids,
        (QStringList{
            u"beam"_s, u"lumen-1"_s, u"lumen-3"_s, u"alpha"_s, u"cask"_s, u"lumen-2"_s, u"muted"_s, u"zed"_s}));
}

TEST(StudioDerivedTest, HomebrewSubTabsChooseTheirListAndFilter)
{
    const std::vector<HomebrewItem> installed = {
        HomebrewItemBuilder(u"firefox"_s).cask().description(u"Web browser"_s).build(),
        HomebrewItemBuilder(u"wget"_s).description(u"Internet file retriever"_s).build(),
        HomebrewItemBuilder(u"libidn2"_s)
            .description(u"International domain names"_s)
            .installedOnRequest(false)
            .build(),
        HomebrewItemBuilder(u"iterm2"_s).cask().fullName(u"homebrew/cask/iterm2"_s).build(),
    };
    // A separate list from homebrewItems: the search tab reads it, while the other tabs read the
    // installed packages.
    const std::vector<HomebrewItem> searchResults = {HomebrewItemBuilder(u"zz-found"_s).installed(false).build()};

    struct Case {
        const char* label;
        HomebrewSubTab tab;
        QString filter;
        bool showDependencies;
        QStringList names;
    };
    // The rows show the filter trimmed, case-folded and matched against full name and description
    // as well as name. On the formulae tab dependencies stay hidden unless showBrewDependencies is
    // set or the trimmed filter has text; 'INTERN' then finds wget by 'Internet' and libidn2 by
    // 'International'. The search tab ignores the filter.
    const Case cases[] = {
        {"casks", HomebrewSubTab::casks, {}, false, {u"firefox"_s, u"iterm2"_s}},
        {"casks by full name", HomebrewSubTab::casks, u"CASK/"_s, false, {u"iterm2"_s}},
        {"casks by description", HomebrewSubTab::casks, u" web "_s, false, {u"firefox"_s}},
        {"formulae without dependencies", HomebrewSubTab::formulae, {}, false, {u"wget"_s}},
        {"formulae with dependencies", HomebrewSubTab::formulae, {}, true, {u"wget"_s, u"libidn2"_s}},
        {"blank filter keeps dependencies hidden", HomebrewSubTab::formulae, u" \n"_s, false, {u"wget"_s}},
        {"any filter text shows matching dependencies", HomebrewSubTab::formulae, u"INTERN"_s, false,
            {u"wget"_s, u"libidn2"_s}},
        {"search ignores the filter", HomebrewSubTab::search, u"nothing matches this"_s, false, {u"zz-found"_s}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        StudioState state;
        state.homebrewItems = installed;
        state.brewSearchResults = searchResults;
        state.homebrewSubTab = row.tab;
        state.homebrewFilterQuery = row.filter;
        state.showBrewDependencies = row.showDependencies;
        EXPECT_EQ(namesOf(StudioDerived::filteredHomebrewItems(state)), row.names);
    }
}

// One index serves every key typed over a list that changes in between: each change must reach
// the filter, including a text edited in place without changing its length.
TEST(StudioDerivedTest, TheHomebrewFilterIndexFollowsEveryChangeOfThePackages)
{
    StudioState state;
    state.homebrewSubTab = HomebrewSubTab::formulae;
    state.homebrewItems = {
        HomebrewItemBuilder(u"wget"_s).description(u"Internet file retriever"_s).build(),
        // Built at run time: a literal's text is never edited in place.
        HomebrewItemBuilder(u"jq"_s).description(u"JSON"_s + u" processor"_s).build(),
        HomebrewItemBuilder(u"tree"_s).build(),
    };
    // One index reused across all steps, so a cached text that missed a change would show up in a
    // later step as a wrong result.
    HomebrewFilterIndex index;

    struct Step {
        const char* what;
        std::function<void(std::vector<HomebrewItem>&)> change;
        QString filter;
        QStringList names;
    };
    // Worked step two: replacing the first letter turns 'JSON processor' into 'ESON processor'
    // without changing its length, so 'eson' must now find jq.
    const std::vector<Step> steps{
        {"first key", [](auto&) {}, u"et"_s, {u"wget"_s}},
        {"a description edited in place, same length", [](auto& items) { items[1].description[0] = u'E'; }, u"eson"_s,
            {u"jq"_s}},
        {"a package renamed", [](auto& items) { items[2].fullName = u"TREE-ESON"_s; }, u"eson"_s, {u"jq"_s, u"tree"_s}},
        {"a package added", [](auto& items) { items.push_back(HomebrewItemBuilder(u"mesonx"_s).build()); }, u"eson"_s,
            {u"jq"_s, u"tree"_s, u"mesonx"_s}},
        {"a package removed ahead of others", [](auto& items) { items.erase(items.begin()); }, u"t"_s, {u"tree"_s}},
        {"a new list of the same length",
            [](auto& items) {
                // Three fresh packages replace the three held before, so the package count alone
                // does not reveal the change; only ct contains 't'.
                items = {HomebrewItemBuilder(u"a"_s).build(), HomebrewItemBuilder(u"b"_s).build(),
                    HomebrewItemBuilder(u"ct"_s).build()};
            },
            u"t"_s, {u"ct"_s}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The list changes before the filter is set, and each step then checks the indexed and
        // index-free paths against the same names.
        step.change(state.homebrewItems);
        state.homebrewFilterQuery = step.filter;
        EXPECT_EQ(namesOf(StudioDerived::filteredHomebrewItems(state, index)), step.names);
        EXPECT_EQ(namesOf(StudioDerived::filteredHomebrewItems(state)), step.names) << "without an index";
    }
}

// The texts of every package are searched at once, one after another: a match must still lie
// within one text, never run from one into the next or into the next package's.
TEST(StudioDerivedTest, TheHomebrewFilterMatchesWithinOneTextOnly)
{
    StudioState state;
    state.homebrewSubTab = HomebrewSubTab::formulae;
    state.homebrewItems = {
        HomebrewItemBuilder(u"alpha"_s).fullName(u"tap/alpha"_s).description(u"First"_s).build(),
        HomebrewItemBuilder(u"beta"_s).build(),
        HomebrewItemBuilder(u"gamma"_s).description(u"Last"_s).build(),
    };
    struct Case {
        const char* label;
        QString filter;
        QStringList names;
    };
    // Each cross query joins the end of one text to the start of the next: 'hatap' ends alpha's
    // name and starts 'tap/alpha', 'firstbeta' ends alpha's description and starts beta's name,
    // and 'betagamma' joins beta, which has no description, to gamma. The last four rows show
    // matches inside one text are still found, up to its final letter.
    const Case cases[] = {
        {"across name and full name", u"hatap"_s, {}},
        {"across full name and description", u"alphafirst"_s, {}},
        {"across two packages", u"firstbeta"_s, {}},
        {"across a package without a description", u"betagamma"_s, {}},
        {"inside a name", u"pha"_s, {u"alpha"_s}},
        {"a whole full name", u"tap/alpha"_s, {u"alpha"_s}},
        {"at the very end", u"last"_s, {u"gamma"_s}},
        {"in every package", u"a"_s, {u"alpha"_s, u"beta"_s, u"gamma"_s}},
    };
    // One index for all rows while the packages stay fixed, so only the query changes between
    // calls.
    HomebrewFilterIndex index;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        state.homebrewFilterQuery = row.filter;
        EXPECT_EQ(namesOf(StudioDerived::filteredHomebrewItems(state, index)), row.names);
        EXPECT_EQ(namesOf(StudioDerived::filteredHomebrewItems(state)), row.names) << "without an index";
    }
}

// ASCII texts are lower-cased by a quicker way than others; both must fold as QString does.
TEST(StudioDerivedTest, TheHomebrewFilterFoldsTheCaseOfAsciiAndOtherTexts)
{
    struct Case {
        const char* label;
        QString description;
        QString filter;
        bool matches;
    };
    // 'STRASSE' and 'straße' still differ after lower-casing, so that row expects no match; '['
    // follows 'Z' in ASCII, and the last row expects the two not to meet.
    const Case cases[] = {
        {"ASCII capitals", u"Tools for ZIP archives"_s, u"zip ARCH"_s, true},
        {"ASCII already lower-case", u"tools for zip archives"_s, u"zip"_s, true},
        {"ASCII punctuation and digits stay", u"[A-Z] @ 0-9"_s, u"[a-z] @ 0-9"_s, true},
        {"letters past ASCII", u"ÄRGER über Öl"_s, u"ärger ÜBER öl"_s, true},
        {"ASCII capitals beside letters past ASCII", u"Café CRÈME"_s, u"café crème"_s, true},
        {"no folding beyond QString's", u"STRASSE"_s, u"straße"_s, false},
        {"a capital is not a neighbouring letter", u"Z"_s, u"["_s, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        StudioState state;
        state.homebrewSubTab = HomebrewSubTab::formulae;
        state.homebrewItems = {HomebrewItemBuilder(u"pkg"_s).description(row.description).build()};
        state.homebrewFilterQuery = row.filter;
        // A fresh index per row, since each row has its own package.
        HomebrewFilterIndex index;
        EXPECT_EQ(StudioDerived::filteredHomebrewItems(state, index).size(), row.matches ? 1u : 0u);
    }
}

// Texts folded ahead on a worker serve only the list they were folded from: an index that
// follows another list, or packages skipped as already followed, folds its own.
TEST(StudioDerivedTest, TheHomebrewFilterIndexTakesTextsFoldedAheadOnlyFromTheirOwnList)
{
    // Copies each text into a new QString from its characters, so packages in the two lists hold
    // separate strings even where the text is equal.
    const auto built = [](const QString& name, const QString& description) {
        return HomebrewItemBuilder(QString(name.constData(), name.size()))
            .description(QString(description.constData(), description.size()))
            .build();
    };
    const std::vector<HomebrewItem> shown = {built(u"wget"_s, u"Internet FILE retriever"_s),
        built(u"jq"_s, u"JSON processor"_s), built(u"tree"_s, u"Lists FILES as a tree"_s)};
    const std::vector<HomebrewItem> other = {
        built(u"wget"_s, u"Retrieves nothing"_s), built(u"jq"_s, u"A FILE processor"_s), built(u"bat"_s, u"Pages"_s)};
    // Holds shown's wget and tree around other's jq.
    const std::vector<HomebrewItem> partly = {shown[0], other[1], shown[2]};
    struct Case {
        const char* label;
        const std::vector<HomebrewItem>* foldedFrom;
        std::vector<HomebrewItem> followedBefore;
    };
    // Every row expects wget and tree, whose descriptions contain 'FILE'. Had the index used
    // other's texts, jq's 'A FILE processor' would add jq and wget's 'Retrieves nothing' would
    // drop wget, so the last row fails if texts are taken from another list.
    const Case cases[] = {
        {"every package folded ahead", &shown, {}},
        {"the packages another list held folded ahead", &shown, partly},
        {"nothing folded ahead", &shown, shown},
        {"another list folded ahead", &other, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        HomebrewFilterIndex index;
        // foldAhead is called on the class, not on index, and before the state exists; index is
        // first consulted by filteredHomebrewItems below.
        HomebrewFilterIndex::foldAhead(*row.foldedFrom, row.followedBefore);
        StudioState state;
        state.homebrewSubTab = HomebrewSubTab::formulae;
        state.homebrewItems = shown;
        state.homebrewFilterQuery = u"file"_s;
        EXPECT_EQ(namesOf(StudioDerived::filteredHomebrewItems(state, index)), (QStringList{u"wget"_s, u"tree"_s}));
    }
}

TEST(StudioDerivedTest, HomebrewRouteNeedsBrewAndAnOutdatedCaskOrNoDownload)
{
    const std::vector<HomebrewItem> casks
        = {HomebrewItemBuilder(u"lumen"_s).cask().outdated().build(), HomebrewItemBuilder(u"beam"_s).cask().build()};
    struct Case {
        const char* label;
        std::optional<QString> token;
        std::optional<QString> downloadURL;
        std::optional<QString> brew;
        bool viaHomebrew;
    };
    const std::optional<QString> brew = u"/opt/homebrew/bin/brew"_s;
    const std::optional<QString> download = u"https://beam.example/beam.zip"_s;
    // The rows show the token trimmed and case-folded against the listed casks (' LUMEN ' finds
    // the outdated lumen). With a download URL only an outdated listed cask takes the Homebrew
    // route; without one any token does, even one brew does not list. Rows without a brew path or
    // without a token refuse.
    const Case cases[] = {
        {"outdated cask with a download", u" LUMEN "_s, download, brew, true},
        {"current cask without a download", u"beam"_s, std::nullopt, brew, true},
        {"current cask with a download", u"beam"_s, download, brew, false},
        {"no brew", u"lumen"_s, std::nullopt, std::nullopt, false},
        {"no cask", std::nullopt, std::nullopt, brew, false},
        {"a cask brew does not list, no download", u"gone"_s, std::nullopt, brew, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        StudioState state;
        state.homebrewItems = casks;
        state.brewExecutablePath = row.brew;
        const InstalledAppRecord app
            = AppRecordBuilder(u"App"_s).homebrewCaskToken(row.token).downloadURL(row.downloadURL).build();
        EXPECT_EQ(StudioDerived::canUpgradeAppViaHomebrew(state, app), row.viaHomebrew);
    }
}

TEST(StudioDerivedTest, LeftoverTotalsCountTheBundleOnlyInBytes)
{
    StudioState state;
    state.leftoverItems
        = {LeftoverFileItem(std::nullopt, u"/h/Library/Caches/a"_s, LeftoverCategory::caches, 100, true),
            LeftoverFileItem(std::nullopt, u"/h/Library/Logs/b"_s, LeftoverCategory::logs, 20, false),
            LeftoverFileItem(std::nullopt, u"/h/Library/Preferences/c"_s, LeftoverCategory::preferences, 3, true)};
    struct Case {
        const char* label;
        bool includeBundle;
        bool hasTarget;
        qint64 bytes;
    };
    // Worked totals: the selected items are 100 and 3, so 103, and the 20-byte log is unselected.
    // The 5000-byte bundle is added only when included and a target app exists, and the count
    // stays 2 either way.
    const Case cases[] = {
        {"bundle included", true, true, 103 + 5000},
        {"bundle left out", false, true, 103},
        {"bundle included but no target", true, false, 103},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        state.includeAppBundleInTrash = row.includeBundle;
        state.uninstallerTargetApp
            = row.hasTarget ? std::optional(AppRecordBuilder(u"T"_s).sizeBytes(5000).build()) : std::nullopt;
        EXPECT_EQ(StudioDerived::selectedLeftoverBytes(state), row.bytes);
        EXPECT_EQ(StudioDerived::selectedLeftoverCount(state), 2);
    }
}

TEST(StudioDerivedTest, ByteTotalsSaturateInsteadOfWrapping)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    // Huge plus Big exceeds qint64's maximum, so the total is held at max; an empty list sums to
    // 0.
    const std::vector<InstalledAppRecord> apps = {AppRecordBuilder(u"Huge"_s).sizeBytes(max - 10).build(),
        AppRecordBuilder(u"Big"_s).sizeBytes(max / 2).build(), AppRecordBuilder(u"Small"_s).sizeBytes(5).build()};
    EXPECT_EQ(StudioDerived::totalAppsDiskBytes(apps), max);
    EXPECT_EQ(StudioDerived::totalAppsDiskBytes({}), 0);

    StudioState state;
    state.leftoverItems = {LeftoverFileItem(std::nullopt, u"/a"_s, LeftoverCategory::caches, max - 1, true)};
    // A selected max - 1 plus the bundle's max also stops at max instead of wrapping negative.
    state.uninstallerTargetApp = AppRecordBuilder(u"T"_s).sizeBytes(max).build();
    EXPECT_EQ(StudioDerived::selectedLeftoverBytes(state), max);
}

TEST(StudioDerivedTest, SortedListsFollowTheirSortOrders)
{
    StudioState state;
    state.installedApps = {AppRecordBuilder(u"Small"_s).sizeBytes(1).build(),
        AppRecordBuilder(u"Large"_s).sizeBytes(30).build(), AppRecordBuilder(u"Medium"_s).sizeBytes(20).build()};
    // With no sort order set, the uninstaller list runs largest first.
    EXPECT_EQ(namesOf(StudioDerived::filteredUninstallerApps(state, english)),
        (QStringList{u"Large"_s, u"Medium"_s, u"Small"_s}));
    state.uninstallerSortOrder = UninstallerAppSortOrder::sizeAscending;
    EXPECT_EQ(namesOf(StudioDerived::filteredUninstallerApps(state, english)),
        (QStringList{u"Small"_s, u"Medium"_s, u"Large"_s}));

    state.leftoverItems = {LeftoverFileItem(std::nullopt, u"/L/Logs/b"_s, LeftoverCategory::logs, 900, true),
        LeftoverFileItem(std::nullopt, u"/L/Caches/a"_s, LeftoverCategory::caches, 5, true)};
    // The default leftover order puts the 5-byte cache ahead of the 900-byte log, although it is
    // listed second; sizeDescending reverses that.
    EXPECT_EQ(StudioDerived::sortedLeftoverItems(state, english).front().path, u"/L/Caches/a"_s);
    state.leftoverSortOrder = LeftoverSortOrder::sizeDescending;
    EXPECT_EQ(StudioDerived::sortedLeftoverItems(state, english).front().path, u"/L/Logs/b"_s);
}

// Raw values are read only on an exact match: a capital first letter or a shortened word gives
// std::nullopt. allCases is checked against a fixed order and a count of 8 filters.
TEST(StudioDerivedTest, NavigationEnumsReadOnlyTheirExactRawValues)
{
    EXPECT_EQ(allCases<UpdateStudioTab>(),
        (std::vector{UpdateStudioTab::updates, UpdateStudioTab::homebrew, UpdateStudioTab::uninstaller,
            UpdateStudioTab::suiteHub, UpdateStudioTab::settings}));
    EXPECT_EQ(fromRawValue<UpdateStudioTab>(u"suiteHub"), UpdateStudioTab::suiteHub);
    EXPECT_EQ(fromRawValue<UpdateStudioTab>(u"SuiteHub"), std::nullopt);
    EXPECT_EQ(fromRawValue<AppFilterKind>(u"appleSilicon"), AppFilterKind::appleSilicon);
    EXPECT_EQ(allCases<AppFilterKind>().size(), 8u);
    EXPECT_EQ(rawValue(HomebrewSubTab::formulae), u"formulae"_s);
    EXPECT_EQ(fromRawValue<HomebrewSubTab>(u"formula"), std::nullopt);
}

} // namespace
