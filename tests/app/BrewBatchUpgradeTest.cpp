/*
 * Checks upgradeAllBrew's batch upgrade against the fixture's fake brew. It covers which packages
 * are planned and in what order, the console text and titles while each step runs, and how
 * successes, failures and cancelling are counted in history, toasts and logs. It also checks when
 * the automatic cleanup follows a batch. Each test scripts brew's answers (package lists,
 * per-command output, exit codes and sleeps), starts the model in English and starts the batch. It
 * then waits for the model to go idle and write its single history entry. A long sleep on one step
 * holds the batch mid-run so tests can read progress or list order, or cancel.
 */
#include "tests/app/BrewDeskFixture.h"

#include "app/UpdateStudioCommands.h"
#include "app/viewmodel/StudioDerived.h"
#include "tests/support/BundleMaker.h"

using namespace Qt::StringLiterals;

namespace {

// A formula that brew reports as outdated from 1.0 to 2.0, the versions header() prints.
FakePackage outdatedFormula(const QString& name)
{
    return {.name = name, .installed = u"1.0"_s, .latest = u"2.0"_s, .outdated = true};
}

// Brew arguments for upgrading one formula; cask steps add --cask, as the tests spell out.
QStringList upgrade(const QString& name)
{
    return {u"upgrade"_s, name};
}

// Console header printed before each step; e.g. header(1, 2, "bat") gives a blank line, then "==>
// [1/2] brew upgrade bat (1.0 → 2.0)". Cask steps pass "--cask name" as the name.
QString header(int index, int total, const QString& name)
{
    return u"\n==> [%1/%2] brew upgrade %3 (1.0 → 2.0)\n"_s.arg(index).arg(total).arg(name);
}

} // namespace

class BrewBatchUpgradeTest : public BrewDeskTest {
protected:
    UpdateStudioViewModel& startWith(const std::vector<FakePackage>& packages)
    {
        // Scripted before start, so the model's first load sees these packages.
        answerWithPackages(brew.fake, packages);
        UpdateStudioViewModel& started = start();
        started.setLanguage(TruneLanguage::en);
        return started;
    }

    // Looks the package up by name in state().homebrewItems; a missing name fails the test and
    // returns false.
    bool isOutdated(const QString& name) const
    {
        for (const HomebrewItem& item : state().homebrewItems) {
            if (item.name == name)
                return item.isOutdated;
        }
        ADD_FAILURE() << "no package " << name.toStdString();
        return false;
    }

    // Whether the command menu offers "Upgrade All Homebrew" now.
    bool upgradeAllIsEnabled()
    {
        // Expects Upgrade All Homebrew as the menu's second element; at(1) throws if the menu is
        // shorter, and std::get throws if that element is not a menu item.
        const TruneCustomMenu menu = updateStudioCommandMenu(*model);
        return std::get<TruneMenuItem>(menu.elements.at(1).value()).isEnabled();
    }
};

TEST_F(BrewBatchUpgradeTest, UpgradesWhatTheUserAskedForThenCleansUp)
{
    // The cleanup prints Pruned and sleeps a second, long enough for the test to read its title
    // while it runs.
    brew.fake.respond({u"cleanup"_s, u"--prune=all"_s}, {.stdoutPieces = {"Pruned\n"}, .sleepBeforeExit = 1});
    saveSettings([](TruneUpdateConfig& config) { config.autoCleanupAfterBrewUpgrade = true; });
    // Four packages but two planned: libdep is an outdated dependency not installed on request,
    // and current-app is not outdated.
    UpdateStudioViewModel& model = startWith({
        {.name = u"alpha-app"_s, .isCask = true, .installed = u"1.0"_s, .latest = u"2.0"_s, .outdated = true},
        outdatedFormula(u"bat"_s),
        {.name = u"libdep"_s, .installed = u"1.0"_s, .latest = u"2.0"_s, .outdated = true, .onRequest = false},
        {.name = u"current-app"_s, .isCask = true, .installed = u"3.0"_s, .latest = u"3.0"_s},
    });

    // upgradeAllBrew sets the running flag, title, first-step progress and console visibility
    // before returning. The formula bat is step 1 ahead of the cask alpha-app, although alpha-app
    // sorts first by name.
    model.upgradeAllBrew();
    EXPECT_TRUE(state().isBrewCommandRunning);
    EXPECT_EQ(state().activeBrewCommandTitle, u"brew upgrade (2 outdated)"_s);
    EXPECT_EQ(state().batchUpgradeProgress, (BatchUpgradeProgress{1, 2, u"bat"_s}));
    EXPECT_TRUE(state().showBrewConsole);

    // Waits for the cleanup's output while its own title is still showing.
    ASSERT_TRUE(waitForConsole(u"Pruned\n"_s));
    EXPECT_EQ(state().activeBrewCommandTitle, u"brew cleanup --prune=all"_s);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(waitForHistory(1));

    // One header per planned step, then the cleanup line and its output, then the outcome line.
    EXPECT_EQ(state().brewConsoleLog,
        u"\n$ Upgrading 2 outdated Homebrew package(s)...\n"_s + header(1, 2, u"bat"_s)
            + header(2, 2, u"--cask alpha-app"_s)
            + u"\n$ brew cleanup --prune=all (auto)\nPruned\n\n✅ Upgraded all 2 outdated package(s).\n"_s);
    QList<QStringList> arguments;
    for (const FakeBrew::Run& run : commandRuns()) {
        arguments << run.arguments;
        // Every run, cleanup included, gets HOMEBREW_NO_ENV_HINTS=1.
        EXPECT_EQ(run.environment.value(u"HOMEBREW_NO_ENV_HINTS"_s), u"1"_s);
        // The batch's own steps never update the index; the cleanup has no index to update.
        EXPECT_EQ(run.environment.value(u"HOMEBREW_NO_AUTO_UPDATE"_s),
            run.arguments.first() == u"upgrade"_s ? u"1"_s : QString());
    }
    EXPECT_EQ(arguments,
        (QList<QStringList>{
            upgrade(u"bat"_s), {u"upgrade"_s, u"--cask"_s, u"alpha-app"_s}, {u"cleanup"_s, u"--prune=all"_s}}));

    // One history entry covers the whole batch and is named with the planned count; it has no
    // versions since it spans several packages.
    const UpdateLogEntry& entry = state().history.front();
    EXPECT_EQ(entry.appName, u"Homebrew Batch (2)"_s);
    EXPECT_EQ(entry.action, UpdateLogAction::brewUpgrade);
    EXPECT_EQ(entry.status, UpdateLogStatus::success);
    EXPECT_EQ(entry.details, u"2 succeeded, 0 failed, 0 skipped"_s);
    EXPECT_FALSE(entry.fromVersion);
    EXPECT_FALSE(entry.toVersion);
    EXPECT_EQ(lastToast(), (Toast{u"Upgraded all 2 outdated Homebrew packages."_s, false}));
    EXPECT_EQ(home.logMessages(TruneLogLevel::info, u"upgrade"_s),
        (QStringList{u"Starting batch Homebrew upgrade for 2 outdated package(s)"_s,
            u"Batch Homebrew upgrade succeeded for all 2 package(s)"_s}));
    // Progress and title are both cleared once the model is idle.
    EXPECT_FALSE(state().batchUpgradeProgress);
    EXPECT_EQ(state().activeBrewCommandTitle, QString());
}

TEST_F(BrewBatchUpgradeTest, FailuresDoNotStopTheBatchAndAreCounted)
{
    // With the automatic cleanup on, it follows a batch that upgraded something, and only then.
    saveSettings([](TruneUpdateConfig& config) { config.autoCleanupAfterBrewUpgrade = true; });
    // names are planned in this order; names in failing get a scripted exit code 1; the other
    // fields are what the case expects to see.
    struct Case {
        std::vector<QString> names;
        QSet<QString> failing;
        bool cleansUp;
        QString outcomeLine;
        QString toast;
        UpdateLogStatus status;
        QString details;
    };
    // In the first case one of three fails, so the cleanup runs and the status stays success. In
    // the second both fail, nothing was upgraded, so there is no cleanup and the status is failed.
    // Both toasts are errors.
    const Case cases[] = {
        {{u"a1"_s, u"a2"_s, u"a3"_s}, {u"a2"_s}, true, u"\n⚠️ Completed with 1 failure(s): 2/3 upgraded.\n"_s,
            u"Upgraded 2/3 packages (1 failed)."_s, UpdateLogStatus::success, u"2 succeeded, 1 failed, 0 skipped"_s},
        {{u"b1"_s, u"b2"_s}, {u"b1"_s, u"b2"_s}, false, u"\n⚠️ Completed with 2 failure(s): 0/2 upgraded.\n"_s,
            u"Upgraded 0/2 packages (2 failed)."_s, UpdateLogStatus::failed, u"0 succeeded, 2 failed, 0 skipped"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast.toStdString());
        // Each case gets its own fake brew, so scripted answers and recorded runs do not carry
        // over between cases.
        InstalledFakeBrew caseBrew;
        std::vector<FakePackage> packages;
        QString expected = u"\n$ Upgrading %1 outdated Homebrew package(s)...\n"_s.arg(c.names.size());
        for (size_t index = 0; index < c.names.size(); ++index) {
            const QString& name = c.names[index];
            packages.push_back(outdatedFormula(name));
            expected += header(int(index + 1), int(c.names.size()), name);
            if (c.failing.contains(name)) {
                caseBrew.fake.respond(upgrade(name), {.stderr = "Error: " + name.toUtf8() + " broke\n", .exitCode = 1});
                // A failed step prints brew's stderr and then a failure line quoting that error.
                expected += u"Error: %1 broke\n⚠️ Failed %1: Error: %1 broke\n"_s.arg(name);
            }
        }
        answerWithPackages(caseBrew.fake, packages);
        start();
        model->setLanguage(TruneLanguage::en);
        const size_t historyBefore = state().history.size();

        model->upgradeAllBrew();
        ASSERT_TRUE(waitUntilIdle());
        ASSERT_TRUE(waitForHistory(historyBefore + 1));

        // The cleanup line comes after all step output and before the outcome line.
        if (c.cleansUp)
            expected += u"\n$ brew cleanup --prune=all (auto)\n"_s;
        EXPECT_EQ(state().brewConsoleLog, expected + c.outcomeLine);
        const bool cleanupRan = std::ranges::any_of(caseBrew.fake.runs(), [](const FakeBrew::Run& run) {
            return run.arguments == QStringList{u"cleanup"_s, u"--prune=all"_s};
        });
        EXPECT_EQ(cleanupRan, c.cleansUp);
        EXPECT_EQ(lastToast(), (Toast{c.toast, true}));
        const UpdateLogEntry& entry = state().history.front();
        EXPECT_EQ(entry.appName, u"Homebrew Batch (%1)"_s.arg(c.names.size()));
        EXPECT_EQ(entry.status, c.status);
        EXPECT_EQ(entry.details, c.details);
        // Drops the model so the next case starts a new one against its own fake brew.
        model.reset();
    }
}

// Before the closing refresh brings brew's own word, the lists show a package upgraded as soon as
// its step succeeded, and never one whose step failed.
TEST_F(BrewBatchUpgradeTest, ProgressFollowsTheStepsAndOnlyUpgradedPackagesShowAtOnce)
{
    std::vector<FakePackage> packages;
    for (const QString& name : {u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s, u"p5"_s})
        packages.push_back(outdatedFormula(name));
    // p2 fails at once and p3 runs for 30 seconds, holding the batch at step 3 of 5.
    brew.fake.respond(upgrade(u"p2"_s), {.stderr = "Error: p2 broke\n", .exitCode = 1});
    brew.fake.respond(upgrade(u"p3"_s), {.stdoutPieces = {"working on p3\n"}, .sleepBeforeExit = 30});
    UpdateStudioViewModel& model = startWith(packages);

    model.upgradeAllBrew();
    ASSERT_TRUE(waitForConsole(u"working on p3\n"_s));
    // Lets queued state updates land before the state is read.
    settle();
    EXPECT_EQ(state().batchUpgradeProgress, (BatchUpgradeProgress{3, 5, u"p3"_s}));
    EXPECT_EQ(state().activeBrewCommandTitle, u"[3/5] brew upgrade p3"_s);
    // p1 succeeded and shows as upgraded already; p2 failed and p3 is still running, so both stay
    // outdated.
    EXPECT_FALSE(isOutdated(u"p1"_s));
    EXPECT_TRUE(isOutdated(u"p2"_s));
    EXPECT_TRUE(isOutdated(u"p3"_s));

    // Cancelling ends the held step, so the test need not wait out the 30 seconds.
    model.cancelBrewCommand();
    ASSERT_TRUE(waitUntilIdle());
}

// Rows would otherwise move under the pointer as each package is upgraded: an upgraded cask
// leaves the outdated group of both lists. The order the lists had stays until the batch ends.
TEST_F(BrewBatchUpgradeTest, TheListsKeepTheirOrderWhileABatchRuns)
{
    // Three app bundles at 1.0, each tied to a cask through the app field of its FakePackage.
    for (const QString& name : {u"Aardvark"_s, u"Alpha"_s, u"Beta"_s}) {
        BundleMaker::makeAppBundle(home.applications() + u"/"_s + name + u".app"_s,
            {.info = QVariantMap{{u"CFBundleIdentifier"_s, u"com.example."_s + name.toLower()},
                 {u"CFBundleName"_s, name}, {u"CFBundleShortVersionString"_s, u"1.0"_s}},
                .executableName = u"main"_s});
    }
    // The cask name is the lowercased app name plus -app; a latest of 2.0 against 1.0 makes it
    // outdated.
    const auto cask = [](const QString& name, bool outdated) {
        return FakePackage{.name = name.toLower() + u"-app"_s,
            .isCask = true,
            .latest = outdated ? u"2.0"_s : u"1.0"_s,
            .outdated = outdated,
            .app = name + u".app"_s};
    };
    brew.fake.respond(
        {u"upgrade"_s, u"--cask"_s, u"beta-app"_s}, {.stdoutPieces = {"working on beta-app\n"}, .sleepBeforeExit = 30});
    UpdateStudioViewModel& model
        = startWith({cask(u"Aardvark"_s, false), cask(u"Alpha"_s, true), cask(u"Beta"_s, true)});
    const auto appOrder = [&] {
        QStringList names;
        for (const InstalledAppRecord& app : StudioDerived::filteredApps(state(), home.environment().locale))
            names << app.name;
        return names;
    };
    const auto caskOrder = [&] {
        QStringList names;
        for (const HomebrewItem& item : StudioDerived::filteredHomebrewItems(state()))
            names << item.name;
        return names;
    };
    // Before the batch, both lists put the outdated Alpha and Beta first, then Aardvark.
    const QStringList appsBefore{u"Alpha"_s, u"Beta"_s, u"Aardvark"_s};
    const QStringList casksBefore{u"alpha-app"_s, u"beta-app"_s, u"aardvark-app"_s};
    ASSERT_EQ(appOrder(), appsBefore);
    ASSERT_EQ(caskOrder(), casksBefore);

    model.upgradeAllBrew();
    ASSERT_TRUE(waitForConsole(u"working on beta-app\n"_s));
    // Alpha's step has finished and Beta's is held: Alpha shows as upgraded yet keeps its row, and
    // changing the filter mid-batch does not reorder either.
    EXPECT_FALSE(isOutdated(u"alpha-app"_s)) << "upgraded, and shown so at once";
    EXPECT_EQ(appOrder(), appsBefore);
    EXPECT_EQ(caskOrder(), casksBefore);
    model.setSelectedFilter(AppFilterKind::homebrew);
    EXPECT_EQ(appOrder(), appsBefore);

    // Brew's next answer has Alpha current, so the refresh after cancelling sorts by the new data:
    // Beta, still outdated, first, then Aardvark and Alpha by name.
    answerWithPackages(brew.fake, {cask(u"Aardvark"_s, false), cask(u"Alpha"_s, false), cask(u"Beta"_s, true)});
    model.cancelBrewCommand();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(appOrder(), (QStringList{u"Beta"_s, u"Aardvark"_s, u"Alpha"_s}));
    EXPECT_EQ(caskOrder(), (QStringList{u"beta-app"_s, u"aardvark-app"_s, u"alpha-app"_s}));
}

TEST_F(BrewBatchUpgradeTest, CancellingStopsBeforeTheNextStepWithoutCleanup)
{
    std::vector<FakePackage> packages;
    for (const QString& name : {u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s})
        packages.push_back(outdatedFormula(name));
    // c2 sleeps 30 seconds, so the batch is cancelled during step 2 of 4.
    brew.fake.respond(upgrade(u"c2"_s), {.stdoutPieces = {"working on c2\n"}, .sleepBeforeExit = 30});
    // The cleanup is switched on to show that a cancelled batch skips it.
    saveSettings([](TruneUpdateConfig& config) { config.autoCleanupAfterBrewUpgrade = true; });
    UpdateStudioViewModel& model = startWith(packages);

    model.upgradeAllBrew();
    ASSERT_TRUE(waitForConsole(u"working on c2\n"_s));
    model.cancelBrewCommand();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(waitForHistory(1));

    EXPECT_TRUE(state().brewConsoleLog.endsWith(
        u"working on c2\n\n[TruneUpdate] Cancelling command...\n\n⚠️ Batch upgrade cancelled (1/4 completed).\n"_s));
    QList<QStringList> arguments;
    for (const FakeBrew::Run& run : commandRuns())
        arguments << run.arguments;
    // c3 and c4 never ran, and no cleanup ran.
    EXPECT_EQ(arguments, (QList<QStringList>{upgrade(u"c1"_s), upgrade(u"c2"_s)}));
    const UpdateLogEntry& entry = state().history.front();
    EXPECT_EQ(entry.appName, u"Homebrew Batch (4)"_s);
    EXPECT_EQ(entry.status, UpdateLogStatus::cancelled);
    // c2, interrupted, counts as skipped and not as failed, along with c3 and c4: 1 succeeded, 0
    // failed, 3 skipped.
    EXPECT_EQ(entry.details, u"1 succeeded, 0 failed, 3 skipped"_s);
    EXPECT_EQ(lastToast(), (Toast{u"Batch upgrade cancelled (1/4 upgraded)."_s, true}));
    EXPECT_EQ(home.logMessages(TruneLogLevel::warn, u"upgrade"_s),
        QStringList{u"Batch Homebrew upgrade cancelled (1/4 succeeded)"_s});
}

TEST_F(BrewBatchUpgradeTest, WithNothingToPlanItFallsBackOrSaysAllIsCurrent)
{
    // Only an outdated dependency and a current cask, so no named package can be planned.
    UpdateStudioViewModel& model = startWith({
        {.name = u"libdep"_s, .installed = u"1.0"_s, .latest = u"2.0"_s, .outdated = true, .onRequest = false},
        {.name = u"current-app"_s, .isCask = true, .installed = u"3.0"_s, .latest = u"3.0"_s},
    });
    EXPECT_TRUE(upgradeAllIsEnabled()) << "an outdated dependency is something to upgrade";
    model.upgradeAllBrew();
    EXPECT_FALSE(upgradeAllIsEnabled()) << "while the upgrade runs";
    // With nothing planned, the model falls back to one plain brew upgrade, titled by the
    // dependency count and without step progress.
    EXPECT_EQ(state().activeBrewCommandTitle, u"brew upgrade (1 dependencies)"_s);
    EXPECT_FALSE(state().batchUpgradeProgress);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(waitForHistory(1));
    EXPECT_EQ(state().history.front().appName, u"Homebrew Dependencies (1)"_s);
    ASSERT_EQ(commandRuns().size(), 1u);
    // The fallback passes no package names, so brew itself chooses what to upgrade.
    EXPECT_EQ(commandRuns().front().arguments, QStringList{u"upgrade"_s});

    // Once brew reports nothing outdated, there is nothing to do.
    answerWithPackages(
        brew.fake, {{.name = u"current-app"_s, .isCask = true, .installed = u"3.0"_s, .latest = u"3.0"_s}});
    ASSERT_TRUE(refreshAndWait(model));
    // After the refresh brings the empty outdated list, the menu item is off. A direct call still
    // shows a non-error toast and runs no command, so the run count stays at the fallback's one.
    EXPECT_FALSE(upgradeAllIsEnabled());
    model.upgradeAllBrew();
    EXPECT_FALSE(state().isBrewCommandRunning);
    EXPECT_EQ(toasts.lastMessage(), u"All Homebrew packages are already up to date."_s);
    EXPECT_FALSE(toasts.lastIsError());
    EXPECT_EQ(commandRuns().size(), 1u);
}
