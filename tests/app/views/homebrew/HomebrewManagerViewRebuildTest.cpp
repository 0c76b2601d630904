/*
 * Drives one live HomebrewManagerView through a chain of view-model changes over a fake brew, and
 * after every change checks that it shows what a view freshly built from the same state shows. The
 * fake answers the package listing from a small shelf, a jq search, an rg search that fails and an
 * update that sleeps, so the steps can reach searching, failed, running and cancelled states. Each
 * step starts from the state the step before it left behind. Some steps carry a predicate on the
 * state that tells when the step's work has finished. runRebuildSteps then compares the live view
 * with one made by makeView.
 */
#include "app/views/homebrew/HomebrewManagerView.h"

#include "kit/ui/TruneAnimations.h"
#include "tests/app/BrewDeskFixture.h"
#include "tests/app/views/RebuildStep.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Two casks (one outdated), two formulae asked for (one outdated) and one dependency.
const std::vector<FakePackage> kShelf{
    {.name = u"firefox"_s, .isCask = true, .installed = u"1.0"_s, .latest = u"2.1"_s, .outdated = true},
    {.name = u"iterm2"_s, .isCask = true, .installed = u"3.5"_s, .latest = u"3.5"_s},
    {.name = u"wget"_s, .installed = u"1.21"_s, .latest = u"1.24"_s, .outdated = true},
    {.name = u"tree"_s, .installed = u"2.1"_s, .latest = u"2.1"_s},
    {.name = u"libidn2"_s, .onRequest = false},
};

// Animations are off for the whole test and back on afterwards. The destructor also returns the
// language to following the system, because the steps switch it between Turkish and English.
class HomebrewManagerViewRebuildTest : public BrewDeskTest {
protected:
    HomebrewManagerViewRebuildTest() { TruneAnimations::setEnabled(false); }
    ~HomebrewManagerViewRebuildTest() override
    {
        TruneAnimations::setEnabled(true);
        TruneLanguage::setFollowSystem();
    }
};

// Sub-tabs, the dependency toggle, a filter, both languages, a search and one that fails, a
// command that runs and is stopped, and an upgrade: after each, the tab shows what a tab built
// from the state shows.
TEST_F(HomebrewManagerViewRebuildTest, ShowsAfterEveryChangeWhatATabBuiltFromTheStateShows)
{
    answerWithPackages(brew.fake, kShelf);
    // jq answers one cask and two formulae, so the search step has three result rows to compare.
    brew.fake.respond({u"search"_s, u"--cask"_s, u"jq"_s}, {.stdoutPieces = {"==> Casks\njqbx\n"}});
    brew.fake.respond({u"search"_s, u"--formula"_s, u"jq"_s}, {.stdoutPieces = {"==> Formulae\njq\ngojq\n"}});
    // rg fails in both kinds with a curl error, which gives the failed-search step its state.
    for (const QString& kind : {u"--cask"_s, u"--formula"_s})
        brew.fake.respond({u"search"_s, kind, u"rg"_s}, {.stderr = "Error: `curl` exited with 6.\n", .exitCode = 1});
    // The update sleeps for 60 s, so "brew update running" is still running when it is compared,
    // and the next step has a command to stop.
    brew.fake.respond({u"update"_s}, {.sleepBeforeExit = 60});
    UpdateStudioViewModel& model = start();
    model.setLanguage(TruneLanguage::en);
    // Called again for each comparison: every call builds a new view over the same model, while
    // live keeps the one that has lived through all the changes.
    const auto makeView = [&] { return new HomebrewManagerView(model, studioAccent()); };
    const ViewHost<HomebrewManagerView> live(makeView());
    // Returns a step action that captures the sub-tab by value, so each step keeps its own tab.
    const auto subTab = [&](HomebrewSubTab tab) { return [&model, tab] { model.setHomebrewSubTab(tab); }; };

    // The order matters: "the search run again" must follow the failed search to show that a good
    // answer clears failedBrewSearchQuery, and the stop step needs the update still running.
    const std::vector<RebuildStep> steps{
        {"the formulae", subTab(HomebrewSubTab::formulae)},
        {"with their dependencies", [&] { model.setShowBrewDependencies(true); }},
        {"filtered", [&] { model.setHomebrewFilterQuery(u"lib"_s); }},
        {"filtered to nothing", [&] { model.setHomebrewFilterQuery(u"zzz"_s); }},
        {"Turkish", [&] { model.setLanguage(TruneLanguage::tr); }},
        {"the search tab", subTab(HomebrewSubTab::search)},
        {"a search typed", [&] { model.setBrewSearchQuery(u"jq"_s); }},
        {"the search run", [&] { model.performBrewSearch(); },
            [&] { return state().searchedBrewQuery == u"jq"_s && !state().isSearchingBrew; }},
        {"a search that fails",
            [&] {
                model.setBrewSearchQuery(u"rg"_s);
                model.performBrewSearch();
            },
            [&] { return state().failedBrewSearchQuery == u"rg"_s && !state().isSearchingBrew; }},
        {"the search run again",
            [&] {
                model.setBrewSearchQuery(u"jq"_s);
                model.performBrewSearch();
            },
            [&] { return !state().failedBrewSearchQuery && !state().isSearchingBrew; }},
        {"brew update running", [&] { model.runBrewUpdateMetadata(); }, [&] { return state().isBrewCommandRunning; },
            true},
        {"brew update stopped",
            [&] {
                // The wait lets the cancelled command and its refresh end before the next step
                // changes the tab and filter.
                model.cancelBrewCommand();
                ASSERT_TRUE(waitUntilIdle());
            }},
        {"the casks, unfiltered",
            [&] {
                model.setHomebrewFilterQuery({});
                model.setHomebrewSubTab(HomebrewSubTab::casks);
            }},
        {"firefox upgraded",
            [&] {
                // The package is taken from the state's items and not from the view; the ASSERT
                // ends the step if the shelf has no firefox.
                const auto firefox = std::ranges::find(state().homebrewItems, u"firefox"_s, &HomebrewItem::name);
                ASSERT_NE(firefox, state().homebrewItems.end());
                model.upgradeBrewItem(*firefox);
                ASSERT_TRUE(waitUntilIdle());
            }},
        {"English, formulae without dependencies",
            [&] {
                model.setLanguage(TruneLanguage::en);
                model.setShowBrewDependencies(false);
                model.setHomebrewSubTab(HomebrewSubTab::formulae);
            }},
    };
    // After each step, a view built now from the state must show the same as the live view that
    // was only updated.
    runRebuildSteps(steps, [&] { return showsWhatAFreshViewShows<HomebrewManagerView>(live, makeView); });
}

} // namespace
