/*
 * Drives one live apps tab through a chain of model changes and, after each one, checks it against
 * a tab built fresh from the same state. The changes are filter chips, searches, both languages, a
 * download being opened and answered, an app ignored, a Homebrew batch upgrade started and
 * stopped, and a refresh that finds new versions. Each RebuildStep pairs a label with an action,
 * and some add a second lambda that tests the state. runRebuildSteps applies the steps in order
 * and calls the comparison after each. The order matters because later steps rely on what earlier
 * ones left behind.
 */
#include "app/views/apps/AppsAndUpdatesView.h"

#include "tests/app/StudioTestAccess.h"
#include "tests/app/views/RebuildStep.h"
#include "tests/app/views/apps/AppsTabFixture.h"

namespace {

class AppsAndUpdatesViewRebuildTest : public AppsTabTest {
protected:
    // The steps switch the language for the whole program, so the destructor sets it back to
    // following the system before the next test.
    ~AppsAndUpdatesViewRebuildTest() override { TruneLanguage::setFollowSystem(); }
};

// Filters, searches, both languages, an ignored app, a batch upgrade that runs and is stopped and a
// check that finds other versions: after each, the tab shows what a tab built from the state shows.
TEST_F(AppsAndUpdatesViewRebuildTest, ShowsAfterEveryChangeWhatATabBuiltFromTheStateShows)
{
    UpdateStudioViewModel& model = startStudio();
    // Each call builds a new view on the same model: once for the live host, and again for every
    // fresh tab it is compared against.
    const auto makeView = [&] { return new AppsAndUpdatesView(model, studioAccent()); };
    const ViewHost<AppsAndUpdatesView> live(makeView());
    // The returned actions capture the filter, query or language by value, so they stay valid
    // after these helpers return; only the model is held by reference.
    const auto setFilter = [&](AppFilterKind filter) { return [&model, filter] { model.setSelectedFilter(filter); }; };
    const auto search = [&](const QString& query) { return [&model, query] { model.setAppSearchQuery(query); }; };
    const auto language = [&](TruneLanguage to) { return [&model, to] { model.setLanguage(to); }; };

    const std::vector<RebuildStep> steps{
        {"the sizes come in", [&] { ASSERT_TRUE(waitForSizes()); }},
        {"the updates chip", setFilter(AppFilterKind::updatesAvailable)},
        {"a search within it", search(u"fire"_s)},
        {"Turkish", language(TruneLanguage::tr)},
        {"Feedy's download being opened",
            [&] { StudioTestAccess::publishOpeningUpdateApps(model, {appNamed(u"Feedy"_s).id()}); }},
        {"the desktop answered", [&] { StudioTestAccess::publishOpeningUpdateApps(model, {}); }},
        {"a search that finds nothing", search(u"no such app"_s)},
        {"the Intel chip without a search",
            [&] {
                // The query is cleared first, so the Intel chip is judged without the earlier "no
                // such app" search still narrowing it.
                model.setAppSearchQuery({});
                model.setSelectedFilter(AppFilterKind::intel);
            }},
        {"Firefox ignored", [&] { model.toggleIgnoreApp(appNamed(u"Firefox"_s)); },
            [&] { return state().config.ignoredBundleIDs.contains(u"org.mozilla.firefox"_s); }},
        {"every app", setFilter(AppFilterKind::all)},
        {"the console shown", [&] { model.setShowBrewConsole(true); }},
        {"a batch upgrade underway",
            [&] {
                // The fake brew waits 60 seconds before exiting, so the upgrade is still underway
                // while this step's tab is compared.
                brew.fake.setDefaultResponse({.sleepBeforeExit = 60});
                model.upgradeAllBrew();
            },
            [&] { return state().batchUpgradeProgress.has_value(); }, true},
        {"the batch stopped, the console hidden",
            [&] {
                // The fake is reset to exit at once before waiting for idle, so the stopped batch
                // and any later commands finish.
                model.cancelBrewCommand();
                brew.fake.setDefaultResponse({});
                ASSERT_TRUE(waitUntilIdle());
                model.setShowBrewConsole(false);
            }},
        {"a check that finds a newer Feedy and a current Firefox",
            [&] {
                server.setResponse(u"/feedy.xml"_s, LoopbackHttpServer::Response::ok(appcast(u"3.0"_s)));
                answerWithPackages(brew.fake,
                    {{.name = u"firefox"_s,
                        .isCask = true,
                        .installed = u"124.0.2"_s,
                        .latest = u"124.0.2"_s,
                        .app = u"Firefox.app"_s}});
                // The earlier step ignored this app; toggling again stops ignoring it, so the
                // check reports it as current.
                model.toggleIgnoreApp(appNamed(u"Firefox"_s));
                ASSERT_TRUE(refreshAndWait(model));
            },
            [&] { return appNamed(u"Feedy"_s).latestVersion == u"3.0"_s; }},
        {"the updates chip again", setFilter(AppFilterKind::updatesAvailable)},
        {"English", language(TruneLanguage::en)},
    };
    // After every step, the live host is compared with a view newly made by makeView.
    runRebuildSteps(steps, [&] { return showsWhatAFreshViewShows<AppsAndUpdatesView>(live, makeView); });
}

} // namespace
