/*
 * Checks that the popover, after being rebuilt in place for each change to the studio's state,
 * looks the same as a popover newly built from that state. One live popover is shown at the start.
 * runRebuildSteps then applies each step to the view model in order and, after each one, builds a
 * fresh popover with showPopover and compares the two. The steps share the model, the fake brew
 * and the loopback server, so their order matters. The dismiss step relies on the two alerts
 * received just before it, the stop step relies on the upgrade still running, and releasing the
 * held feed ends the check the step before started.
 */
#include "app/menubar/MenuBarUpdatePopoverView.h"

#include "tests/app/StudioTestAccess.h"
#include "tests/app/views/RebuildStep.h"
#include "tests/app/views/apps/AppsTabFixture.h"

namespace {

class MenuBarUpdatePopoverViewRebuildTest : public AppsTabTest {
protected:
    // Steps switch the language to Turkish and back. Restoring TruneLanguage to follow the system
    // keeps the last language set here out of later tests.
    ~MenuBarUpdatePopoverViewRebuildTest() override { TruneLanguage::setFollowSystem(); }

    // The popover as the tray shows it: a frameless window of its own.
    std::unique_ptr<MenuBarUpdatePopoverView> showPopover()
    {
        // Each call builds an independent view on the same model, so the live popover and a fresh
        // one read the same state.
        auto popover = std::make_unique<MenuBarUpdatePopoverView>(
            *model, [] {}, studioAccent());
        popover->setWindowFlags(Qt::FramelessWindowHint);
        popover->show();
        return popover;
    }

    // Builds an alert with one 1,500,000-byte caches leftover, with the bundle ID and Trash path
    // derived from the name, so "Lumen" gives com.example.lumen and /home/u/.Trash/Lumen.app. A
    // new UUID on each call keeps the Lumen and Prism alerts distinct.
    static TrashLeftoverAlert trashAlert(const QString& appName)
    {
        return TrashLeftoverAlert(QUuid::createUuid(), appName, u"com.example."_s + appName.toLower(),
            u"/home/u/.Trash/"_s + appName + u".app"_s, QDateTime::currentDateTimeUtc(),
            {LeftoverFileItem(
                std::nullopt, u"/home/u/Library/Caches/"_s + appName, LeftoverCategory::caches, 1'500'000, true)});
    }

    static void upgradeRuns(UpdateStudioViewModel& model, FakeBrew& fake)
    {
        // Every fake brew answer waits 60 seconds before exiting, so the Firefox upgrade is still
        // running when its step is compared. The next step cancels it and resets the fake.
        fake.setDefaultResponse({.sleepBeforeExit = 60});
        model.upgradeBrewCaskToken(u"firefox"_s, u"Firefox"_s, u"124.0.2"_s, u"125.0.3"_s);
    }
};

// Both languages, an ignored app coming back, Trash alerts coming and going, an upgrade that runs
// and is stopped, a check underway that finds a newer version, formulae counted in the badge and
// no app at all: after each, the popover shows what a popover built from the state shows.
TEST_F(MenuBarUpdatePopoverViewRebuildTest, ShowsAfterEveryChangeWhatAPopoverBuiltFromTheStateShows)
{
    UpdateStudioViewModel& vm = startStudio();
    // Shared through a pointer so that holdUntil, which captures a copy, and the later release
    // step see the same flag. It is atomic because the server reads it while the test writes it.
    const auto feedReleased = std::make_shared<std::atomic<bool>>(false);
    const std::unique_ptr<MenuBarUpdatePopoverView> live = showPopover();

    // Steps that start work and must be caught mid-flight (the upgrade, the held check) carry a
    // condition on the state. The step after each of them undoes or finishes it, so the list must
    // stay in this order.
    const std::vector<RebuildStep> steps{
        {"Turkish", [&] { vm.setLanguage(TruneLanguage::tr); }},
        {"Firefox ignored", [&] { vm.toggleIgnoreApp(appNamed(u"Firefox"_s)); }},
        {"Noisy checked again", [&] { vm.removeIgnoredBundleID(u"com.example.noisy"_s); }},
        {"a Trash alert", [&] { vm.receiveTrashAlert(trashAlert(u"Lumen"_s)); }},
        {"a newer Trash alert", [&] { vm.receiveTrashAlert(trashAlert(u"Prism"_s)); }},
        {"the newest alert dismissed",
            [&] {
                // The two alerts come from the two steps just before. Without this guard, front()
                // on a changed list would dismiss some other alert or fail obscurely.
                ASSERT_EQ(state().trashAlerts.size(), 2u);
                vm.dismissTrashAlert(state().trashAlerts.front());
            }},
        {"Feedy's download being opened",
            [&] { StudioTestAccess::publishOpeningUpdateApps(vm, {appNamed(u"Feedy"_s).id()}); }},
        {"the desktop answered", [&] { StudioTestAccess::publishOpeningUpdateApps(vm, {}); }},
        {"Firefox checked again", [&] { vm.toggleIgnoreApp(appNamed(u"Firefox"_s)); }},
        {"Firefox upgrading", [&] { upgradeRuns(vm, brew.fake); }, [&] { return state().isBrewCommandRunning; }, true},
        {"the upgrade stopped",
            [&] {
                vm.cancelBrewCommand();
                // Resets the fake to answer at once, so commands in later steps do not each wait
                // 60 seconds.
                brew.fake.setDefaultResponse({});
                ASSERT_TRUE(waitUntilIdle());
            }},
        {"a check underway",
            [&] {
                // The Feedy feed answers version 3.0 but is held until feedReleased is true. This
                // keeps isCheckingUpdates true for the comparison, and the next step releases the
                // feed and waits for the check to end.
                LoopbackHttpServer::Response held = LoopbackHttpServer::Response::ok(appcast(u"3.0"_s));
                held.holdUntil = [released = feedReleased] { return released->load(); };
                server.setResponse(u"/feedy.xml"_s, held);
                vm.refreshAllAndCheckUpdates();
            },
            [&] { return state().isCheckingUpdates; }, true},
        {"the check over with a newer Feedy", [&] { feedReleased->store(true); },
            [&] { return !state().isCheckingUpdates; }},
        {"formulae in the badge",
            [&] { vm.updateConfig([](auto& config) { config.includeHomebrewFormulaeInBadge = true; }); }},
        {"English", [&] { vm.setLanguage(TruneLanguage::en); }},
        {"no app found", [&] { StudioTestAccess::publishInstalledApps(vm, {}); }},
    };
    // The fresh popover is created and destroyed inside each comparison, so it always reflects the
    // state right after that step.
    runRebuildSteps(steps, [&] {
        const std::unique_ptr<MenuBarUpdatePopoverView> fresh = showPopover();
        return showsWhatAFreshViewShows(*live, *fresh);
    });
}

} // namespace
