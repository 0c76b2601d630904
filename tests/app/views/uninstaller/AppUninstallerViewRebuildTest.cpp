/*
 * Checks that one AppUninstallerView kept alive through a run of view-model changes always shows
 * what a view newly built from the current state shows. The fixture writes three app bundles with
 * cache and preference leftovers into a test home, starts the view model on that home and waits
 * for its first refresh. It then hosts one live view for the whole run. Each RebuildStep changes
 * the state and may wait for a condition before the live view is compared with a fresh view from
 * the same factory. The steps run in order, and several of them rely on the state the earlier ones
 * left.
 */
#include "app/views/uninstaller/AppUninstallerView.h"

#include "app/viewmodel/StudioThreadPools.h"
#include "kit/ui/TruneAnimations.h"
#include "tests/app/StudioTestAccess.h"
#include "tests/app/views/RebuildStep.h"
#include "tests/core/homebrew/InstalledFakeBrew.h"
#include "tests/support/BundleMaker.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

class AppUninstallerViewRebuildTest : public ::testing::Test {
protected:
    AppUninstallerViewRebuildTest() { TruneAnimations::setEnabled(false); }
    // The model is dropped first and the file pool is drained before the members, `home` with its
    // folders among them, are destroyed, so no file work of the model is still running when they
    // go; the language goes back to following the system because the test sets it explicitly.
    ~AppUninstallerViewRebuildTest() override
    {
        model.reset();
        StudioThreadPools::files().waitForDone();
        TruneAnimations::setEnabled(true);
        TruneLanguage::setFollowSystem();
    }

    // An app in Applications with `leftovers` files of `size` bytes in the Library's caches and
    // one in its Preferences.
    void makeApp(const QString& name, int leftovers, qsizetype size)
    {
        // For example, "Lumen" gives the identifier "com.example.lumen", which names its Caches
        // folder and its Preferences plist.
        const QString bundleID = u"com.example."_s + name.toLower();
        const QString library = home.home.filePath(u"Library/"_s);
        // makeApp("Lumen", 3, 30000) writes Caches/com.example.lumen/file0, file1 and file2, each
        // 30000 bytes.
        for (int index = 0; index < leftovers; ++index)
            BundleMaker::writeFile(library + u"Caches/%1/file%2"_s.arg(bundleID).arg(index), QByteArray(size, 'c'));
        BundleMaker::writeFile(library + u"Preferences/"_s + bundleID + u".plist"_s, QByteArray(300, 'p'));
        const QVariantMap info{{u"CFBundleIdentifier"_s, bundleID}, {u"CFBundleName"_s, name},
            {u"CFBundleShortVersionString"_s, u"1.0"_s}};
        BundleMaker::makeAppBundle(
            home.applications() + u"/"_s + name + u".app"_s, {.info = info, .executableName = name});
    }

    const InstalledAppRecord& appNamed(const QString& name) const
    {
        const auto& apps = model->state().installedApps;
        // Finds the first app whose name matches, by projecting each record onto its name.
        const auto found = std::ranges::find(apps, name, &InstalledAppRecord::name);
        // Throws rather than dereferencing end(), so a step that names a missing app fails with
        // that name.
        if (found == apps.end())
            throw std::runtime_error("no app named " + name.toStdString());
        return *found;
    }

    // Serves as the wait condition of the inspection steps: a target is set and its leftover scan
    // has ended.
    bool scanned() const { return model->state().uninstallerTargetApp && !model->state().isScanningLeftovers; }

    NoBrewAnywhere noBrew;
    StudioTestHome home;
    std::unique_ptr<UpdateStudioViewModel> model;
};

// The picker's sort and search, a target and its leftovers ticked, sorted and moved, the bundle
// choice, a Trash alert's leftovers and both languages: after each, the tab and its leftover review show what a tab
// built from the state shows.
TEST_F(AppUninstallerViewRebuildTest, ShowsAfterEveryChangeWhatATabBuiltFromTheStateShows)
{
    // The apps differ in leftover count and size, so the size, name and date orders give different
    // lists; the search "u" below matches Lumen only, as no other name or identifier has a "u".
    makeApp(u"Lumen"_s, 3, 30000);
    makeApp(u"Apex"_s, 1, 9000);
    makeApp(u"Zephyr"_s, 2, 100);
    model = std::make_unique<UpdateStudioViewModel>(home.environment());
    ASSERT_TRUE(waitForFirstRefresh(*model));
    model->setLanguage(TruneLanguage::en);
    UpdateStudioViewModel& vm = *model;
    // One factory serves both the live view and every fresh view it is compared with.
    const auto makeView = [&] { return new AppUninstallerView(vm, studioAccent()); };
    const ViewHost<AppUninstallerView> live(makeView());
    // Each call returns a step action that looks the app up only when the step runs, so it reads
    // installedApps as they are at that point.
    const auto inspect
        = [&](const QString& name) { return [this, &vm, name] { vm.inspectAppForUninstall(appNamed(name), true); }; };
    // Reads the first leftover when its step runs, so it needs an inspection with leftovers before
    // it; "Lumen inspected" comes first.
    const auto firstLeftover = [&] { return vm.state().leftoverItems.front().id(); };

    const std::vector<RebuildStep> steps{
        {"sorted by name", [&] { vm.setUninstallerSortOrder(UninstallerAppSortOrder::nameAscending); }},
        {"searched", [&] { vm.setUninstallerSearchQuery(u"u"_s); }},
        {"Lumen inspected", inspect(u"Lumen"_s), [&] { return scanned(); }},
        {"a leftover unticked", [&] { vm.toggleLeftoverSelection(firstLeftover()); }},
        {"leftovers by size", [&] { vm.setLeftoverSortOrder(LeftoverSortOrder::sizeDescending); }},
        {"the bundle left out", [&] { vm.setIncludeAppBundleInTrash(false); }},
        {"newest first, with the apps' dates",
            [&] { vm.setUninstallerSortOrder(UninstallerAppSortOrder::newestFirst); }},
        {"Turkish", [&] { vm.setLanguage(TruneLanguage::tr); }},
        {"nothing ticked", [&] { vm.setAllLeftoversSelected(false); }},
        {"a search that finds nothing", [&] { vm.setUninstallerSearchQuery(u"no such app"_s); }},
        {"Zephyr inspected", inspect(u"Zephyr"_s),
            [&] { return scanned() && vm.state().uninstallerTargetApp->name == u"Zephyr"_s; }},
        {"everything ticked and moved to the Trash",
            [&] {
                // Ticks every leftover and the bundle, so the move takes Zephyr's leftovers and
                // its bundle; the step waits until history has an entry and no move is running.
                vm.setAllLeftoversSelected(true);
                vm.setIncludeAppBundleInTrash(true);
                vm.trashSelectedLeftovers();
            },
            [&] { return !vm.state().history.empty() && !vm.state().isMovingToTrash; }},
        {"a Trash alert opened",
            [&] {
                // An alert for an app "Gone" with one 4096-byte caches leftover; it is received
                // before it is opened, and the step waits until "Gone" is the target.
                const TrashLeftoverAlert alert(QUuid::createUuid(), u"Gone"_s, u"com.example.gone"_s,
                    home.home.filePath(u"Trash/Gone.app"_s), QDateTime::currentDateTimeUtc(),
                    {LeftoverFileItem(std::nullopt, home.home.filePath(u"Library/Caches/com.example.gone"_s),
                        LeftoverCategory::caches, 4096, true)});
                vm.receiveTrashAlert(alert);
                vm.openTrashAlertInUninstaller(alert);
            },
            [&] { return vm.state().uninstallerTargetApp && vm.state().uninstallerTargetApp->name == u"Gone"_s; }},
        {"English, every app by size",
            [&] {
                // Back to English with no search, so the size order lists every app before the
                // last step empties the list.
                vm.setLanguage(TruneLanguage::en);
                vm.setUninstallerSearchQuery({});
                vm.setUninstallerSortOrder(UninstallerAppSortOrder::sizeDescending);
            }},
        {"no app found", [&] { StudioTestAccess::publishInstalledApps(vm, {}); }},
    };
    // After each step, the live view is compared with one built afresh from the current state.
    runRebuildSteps(steps, [&] { return showsWhatAFreshViewShows<AppUninstallerView>(live, makeView); });
}

} // namespace
