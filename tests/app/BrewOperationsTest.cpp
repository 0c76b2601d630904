/*
 * Drives the studio view model's Homebrew operations against a scripted fake brew and checks what
 * each one leaves behind: the console text, the running flag and title, the run's arguments and
 * environment, the history entry on screen and on disk, the toast and the log lines. Each test
 * first scripts answers with brew.fake.respond and then starts the model through
 * startWithPackages, which serves the shared package list before start(). A response must be
 * scripted before the operation that runs it. Waits such as waitUntilIdle and waitForHistory let
 * the asynchronous command finish before state() is read. The search tests cover trimming, refused
 * queries, failures, finding nothing and overlapping searches.
 */
#include "tests/app/BrewDeskFixture.h"

#include "tests/support/BundleMaker.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TestWaits.h"

using namespace Qt::StringLiterals;

namespace {

// Four installed packages shared by the tests. Three are outdated, one of them a cask. openssl@3
// is the only outdated package with onRequest false, which matches the single dependency that the
// dependency-upgrade case expects in its title and app name.
const std::vector<FakePackage> kPackages{
    {.name = u"firefox"_s, .isCask = true, .installed = u"124.0.2"_s, .latest = u"125.0.3"_s, .outdated = true},
    {.name = u"wget"_s, .installed = u"1.24.4"_s, .latest = u"1.24.5"_s, .outdated = true},
    {.name = u"openssl@3"_s, .installed = u"3.2.1"_s, .latest = u"3.3.0"_s, .outdated = true, .onRequest = false},
    {.name = u"jq"_s, .installed = u"1.7.1"_s, .latest = u"1.7.1"_s},
};

// Exact argument lists, used both as keys for scripted responses and for lastRunOf. kCleanup is
// the same command the automatic cleanup runs, so a test can tell whether that cleanup happened.
const QStringList kUpgradeWget{u"upgrade"_s, u"wget"_s};
const QStringList kCleanup{u"cleanup"_s, u"--prune=all"_s};

} // namespace

class BrewOperationsTest : public BrewDeskTest {
protected:
    // Scripts brew's listings with kPackages before start(), so the first refresh already sees
    // them, and only then sets the language. The language matters for the cancellation and failure
    // texts.
    UpdateStudioViewModel& startWithPackages(TruneLanguage language = TruneLanguage::en)
    {
        answerWithPackages(brew.fake, kPackages);
        UpdateStudioViewModel& started = start();
        started.setLanguage(language);
        return started;
    }

    // A miss records a test failure but still returns a bare item built from the name, so the
    // calling test keeps running and can report further mismatches.
    HomebrewItem item(const QString& name) const
    {
        for (const HomebrewItem& candidate : state().homebrewItems) {
            if (candidate.name == name)
                return candidate;
        }
        ADD_FAILURE() << "no package " << name.toStdString();
        return HomebrewItemBuilder(name).build();
    }

    // Keeps the last run whose arguments equal the list exactly and in order, or returns nullopt.
    // Taking the latest matters because a command can run more than once in a test: both
    // cask-upgrade cases below run upgrade --cask with the same token.
    std::optional<FakeBrew::Run> lastRunOf(const QStringList& arguments) const
    {
        std::optional<FakeBrew::Run> found;
        for (const FakeBrew::Run& run : commandRuns()) {
            if (run.arguments == arguments)
                found = run;
        }
        return found;
    }
};

// Runs eight operations one after another on a single model. Every case adds exactly one entry and
// history.front() is the newest, so case index i waits for i + 1 entries and reads front().
TEST_F(BrewOperationsTest, EveryOperationRunsItsCommandAndRecordsOneEntry)
{
    UpdateStudioViewModel& model = startWithPackages();
    struct Case {
        std::function<void()> operation;
        QStringList arguments;
        QString title;
        QString appName;
        UpdateLogAction action;
        // fromVersion and toVersion are what the entry records. Upgrading an item takes both from
        // the package. The token upgrade records only what was passed, so its nullopt latest
        // version stays nullopt.
        std::optional<QString> fromVersion;
        std::optional<QString> toVersion;
        // True only for the dependency upgrade, whose run alone must carry
        // HOMEBREW_NO_AUTO_UPDATE. The other runs must not carry it at all.
        bool skipsAutoUpdate = false;
    };
    // Titles spell the brew command. appName is the passed display name where one is given, and a
    // fixed label for cleanup, index update and dependency runs. The index update is recorded
    // under brewUpgrade.
    const std::vector<Case> cases{
        {[&] { model.upgradeBrewItem(item(u"firefox"_s)); }, {u"upgrade"_s, u"--cask"_s, u"firefox"_s},
            u"brew upgrade --cask firefox"_s, u"firefox"_s, UpdateLogAction::brewUpgrade, u"124.0.2"_s, u"125.0.3"_s},
        {[&] { model.upgradeBrewCaskToken(u"firefox"_s, u"Firefox"_s, u"124.0.2"_s, std::nullopt); },
            {u"upgrade"_s, u"--cask"_s, u"firefox"_s}, u"brew upgrade --cask firefox"_s, u"Firefox"_s,
            UpdateLogAction::brewUpgrade, u"124.0.2"_s, std::nullopt},
        {[&] { model.upgradeAllBrewDependenciesNative(); }, {u"upgrade"_s}, u"brew upgrade (1 dependencies)"_s,
            u"Homebrew Dependencies (1)"_s, UpdateLogAction::brewUpgrade, std::nullopt, std::nullopt, true},
        {[&] { model.installBrewItem(HomebrewItemBuilder(u"ripgrep"_s).latestVersion(u"14.1.0"_s).build()); },
            {u"install"_s, u"ripgrep"_s}, u"brew install ripgrep"_s, u"ripgrep"_s, UpdateLogAction::brewInstall,
            std::nullopt, u"14.1.0"_s},
        {[&] { model.installBrewItem(HomebrewItemBuilder(u"iterm2"_s).cask().build()); },
            {u"install"_s, u"--cask"_s, u"iterm2"_s}, u"brew install --cask iterm2"_s, u"iterm2"_s,
            UpdateLogAction::brewInstall, std::nullopt, std::nullopt},
        {[&] { model.uninstallBrewItem(item(u"wget"_s)); }, {u"uninstall"_s, u"wget"_s}, u"brew uninstall wget"_s,
            u"wget"_s, UpdateLogAction::brewUninstall, u"1.24.4"_s, std::nullopt},
        {[&] { model.runBrewCleanup(); }, kCleanup, u"brew cleanup --prune=all"_s, u"Homebrew Cleanup"_s,
            UpdateLogAction::brewCleanup, std::nullopt, std::nullopt},
        {[&] { model.runBrewUpdateMetadata(); }, {u"update"_s}, u"brew update"_s, u"Homebrew Index"_s,
            UpdateLogAction::brewUpgrade, std::nullopt, std::nullopt},
    };

    for (size_t index = 0; index < cases.size(); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(c.title.toStdString());
        // The console is never cleared between cases, so each case checks only the text it
        // appended after consoleBefore.
        const QString consoleBefore = state().brewConsoleLog;
        c.operation();
        // Checked right after the call, before any wait, so the running flag, the title and the
        // console's visibility must be set as the command starts.
        EXPECT_TRUE(state().isBrewCommandRunning);
        EXPECT_EQ(state().activeBrewCommandTitle, c.title);
        EXPECT_TRUE(state().showBrewConsole);
        // Waits first for the command to end and then for the history to reach this case's count,
        // since both the console and the entry are checked below.
        ASSERT_TRUE(waitUntilIdle());
        ASSERT_TRUE(waitForHistory(index + 1));

        // No response is scripted for these commands, so the console gains only the command header
        // and the completion line, each wrapped in the newlines shown.
        EXPECT_EQ(
            state().brewConsoleLog, consoleBefore + u"\n$ "_s + c.title + u"\n\n✅ Completed: "_s + c.title + u"\n"_s);
        EXPECT_EQ(state().activeBrewCommandTitle, QString());
        const std::optional<FakeBrew::Run> run = lastRunOf(c.arguments);
        ASSERT_TRUE(run);
        // Every run carries HOMEBREW_NO_ENV_HINTS set to 1. HOMEBREW_NO_AUTO_UPDATE is checked for
        // presence only, not for its value.
        EXPECT_EQ(run->environment.value(u"HOMEBREW_NO_ENV_HINTS"_s), u"1"_s);
        EXPECT_EQ(run->environment.contains(u"HOMEBREW_NO_AUTO_UPDATE"_s), c.skipsAutoUpdate);

        const UpdateLogEntry& entry = state().history.front();
        EXPECT_EQ(entry.appName, c.appName);
        EXPECT_EQ(entry.action, c.action);
        EXPECT_EQ(entry.fromVersion, c.fromVersion);
        EXPECT_EQ(entry.toVersion, c.toVersion);
        EXPECT_EQ(entry.status, UpdateLogStatus::success);
        EXPECT_EQ(entry.details, c.title);
        EXPECT_EQ(lastToast(), (Toast{u"Completed: "_s + c.appName, false}));
        // Only the last two info lines in the upgrade category are compared, because earlier cases
        // logged theirs first. rawValue gives the action's name as it appears in the brackets, for
        // example brewCleanup.
        const QStringList logged = home.logMessages(TruneLogLevel::info, u"upgrade"_s);
        const QString action = rawValue(c.action);
        EXPECT_EQ(logged.mid(logged.size() - 2),
            (QStringList{u"Running Homebrew operation [%1] for %2"_s.arg(action, c.appName),
                u"Completed Homebrew operation [%1] for %2"_s.arg(action, c.appName)}));
    }
    // The history on disk is the one shown, newest first.
    const auto ids = [](const std::vector<UpdateLogEntry>& history) {
        QList<QUuid> ids;
        for (const UpdateLogEntry& entry : history)
            ids << entry.id();
        return ids;
    };
    // A fresh store on the same config folder reads the saved history back. Comparing ids in order
    // shows that the file holds every entry in the same newest-first order as the screen.
    EXPECT_EQ(ids(UpdateConfigStore(home.configFolder(), 500).loadHistory()), ids(state().history));
}

TEST_F(BrewOperationsTest, OutputReachesTheConsoleInPiecesAndInOrder)
{
    // Each piece is written separately with a pause after it, so the first line can be seen while
    // brew is still running and before the completion mark appears.
    brew.fake.respond(kUpgradeWget,
        {.stdoutPieces = {"==> Upgrading wget\n", "1.24.4 -> 1.24.5\n", "\xF0\x9F\x8D\xBA  wget was upgraded\n"},
            .pauseAfterPiece = 0.2});
    UpdateStudioViewModel& model = startWithPackages();
    model.upgradeBrewItem(item(u"wget"_s));

    // The first piece shows while brew still works on the rest.
    ASSERT_TRUE(waitForConsole(u"==> Upgrading wget\n"_s));
    EXPECT_TRUE(state().isBrewCommandRunning);
    EXPECT_FALSE(state().brewConsoleLog.contains(u"✅"_s));
    ASSERT_TRUE(waitUntilIdle());

    // The emoji arrives as UTF-8 bytes and is shown decoded, and the pieces join in the order they
    // were written. The completion line follows only after the last piece.
    EXPECT_EQ(state().brewConsoleLog,
        u"\n$ brew upgrade wget\n==> Upgrading wget\n1.24.4 -> 1.24.5\n🍺  wget was upgraded\n"
        "\n✅ Completed: brew upgrade wget\n"_s);
}

TEST_F(BrewOperationsTest, AFailureShowsBrewsErrorAndRecordsIt)
{
    // Brew writes one stdout line, pauses, writes its error to stderr and exits with code 1, which
    // makes the run a failure. Both streams reach the console, stdout first.
    brew.fake.respond({u"install"_s, u"--cask"_s, u"nosuch"_s},
        {.stdoutPieces = {"==> Fetching nosuch\n"},
            .pauseAfterPiece = 0.1,
            .stderr = "Error: Cask 'nosuch' is unavailable.\n",
            .exitCode = 1});
    UpdateStudioViewModel& model = startWithPackages();
    model.installBrewItem(HomebrewItemBuilder(u"nosuch"_s).cask().build());
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(waitForHistory(1));

    // Brew's stderr without its trailing newline. The same text becomes the error line in the
    // console, the entry's details, the error toast and the tail of the error log message.
    const QString error = u"Error: Cask 'nosuch' is unavailable."_s;
    EXPECT_EQ(state().brewConsoleLog,
        u"\n$ brew install --cask nosuch\n==> Fetching nosuch\nError: Cask 'nosuch' is unavailable.\n"
        "\n❌ Error: "_s
            + error + u"\n"_s);
    const UpdateLogEntry& entry = state().history.front();
    EXPECT_EQ(entry.status, UpdateLogStatus::failed);
    EXPECT_EQ(entry.details, error);
    EXPECT_EQ(entry.action, UpdateLogAction::brewInstall);
    EXPECT_EQ(lastToast(), (Toast{error, true}));
    EXPECT_EQ(home.logMessages(TruneLogLevel::error, u"upgrade"_s),
        QStringList{u"Failed Homebrew operation [brewInstall] for nosuch: "_s + error});
    // Nothing was patched: the package is not shown as installed.
    EXPECT_TRUE(std::none_of(state().homebrewItems.begin(), state().homebrewItems.end(),
        [](const HomebrewItem& item) { return item.name == u"nosuch"_s; }));
}

// The language the model is switched to, and the cancellation text expected in it. That text also
// becomes the entry's details and the toast.
struct CancellationCase {
    TruneLanguage language;
    QString description;
};

// Reuses the operations fixture, with one parameter set per language.
class BrewCancellationTest : public BrewOperationsTest, public ::testing::WithParamInterface<CancellationCase> { };

TEST_P(BrewCancellationTest, CancellingStopsBrewAndRecordsTheCancellationInTheUsersLanguage)
{
    const CancellationCase& c = GetParam();
    // The upgrade prints one line and then sleeps before exiting, so it is still running when the
    // cancel arrives. The cancel has to stop it rather than wait for it to finish.
    brew.fake.respond(kUpgradeWget, {.stdoutPieces = {"==> Downloading wget\n"}, .sleepBeforeExit = 30});
    // Automatic cleanup is switched on, so the test can show that a cancelled upgrade does not set
    // it off.
    saveSettings([](TruneUpdateConfig& config) { config.autoCleanupAfterBrewUpgrade = true; });
    UpdateStudioViewModel& model = startWithPackages(c.language);

    model.upgradeBrewItem(item(u"wget"_s));
    // Cancelling only after the first line is visible ensures that the process really started.
    ASSERT_TRUE(waitForConsole(u"==> Downloading wget\n"_s));
    model.cancelBrewCommand();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(waitForHistory(1));

    // The cancel notice is appended at once. The cancelled line, in the chosen language, follows
    // after brew has ended.
    EXPECT_EQ(state().brewConsoleLog,
        u"\n$ brew upgrade wget\n==> Downloading wget\n\n[TruneUpdate] Cancelling command...\n"
        "\n⚠️ Cancelled: "_s
            + c.description + u"\n"_s);
    const UpdateLogEntry& entry = state().history.front();
    EXPECT_EQ(entry.status, UpdateLogStatus::cancelled);
    EXPECT_EQ(entry.details, c.description);
    EXPECT_EQ(lastToast(), (Toast{c.description, true}));
    EXPECT_EQ(home.logMessages(TruneLogLevel::warn, u"upgrade"_s),
        QStringList{u"Cancelled Homebrew operation [brewUpgrade] for wget"_s});
    // No automatic cleanup after a cancelled upgrade.
    EXPECT_FALSE(lastRunOf(kCleanup));
}

// Each instance is named after the language's raw value, so a failure shows which language it came
// from.
INSTANTIATE_TEST_SUITE_P(Languages, BrewCancellationTest,
    ::testing::Values(CancellationCase{TruneLanguage::en, u"Operation cancelled."_s},
        CancellationCase{TruneLanguage::tr, u"İşlem iptal edildi."_s}),
    [](const ::testing::TestParamInfo<CancellationCase>& info) {
        return info.param.language.rawValue().toStdString();
    });

TEST_F(BrewOperationsTest, TheAutomaticCleanupFollowsUpgradesOnlyAndPrecedesTheCompletion)
{
    // The cleanup prints one recognisable line, so its output can be told apart in the console.
    brew.fake.respond(kCleanup, {.stdoutPieces = {"Removing: old bottles\n"}});
    saveSettings([](TruneUpdateConfig& config) { config.autoCleanupAfterBrewUpgrade = true; });
    UpdateStudioViewModel& model = startWithPackages();
    // The text an automatic cleanup adds: its own header, marked (auto), and the scripted output.
    const QString cleanup = u"\n$ brew cleanup --prune=all (auto)\nRemoving: old bottles\n"_s;
    struct Case {
        std::function<void()> operation;
        QString title;
        bool cleansUp;
        QString output = {};
    };
    // An upgrade and an index update are each followed by a cleanup. Install, uninstall and an
    // explicit cleanup are not, and the explicit cleanup shows its output only once, as its own.
    const Case cases[] = {
        {[&] { model.upgradeBrewItem(item(u"wget"_s)); }, u"brew upgrade wget"_s, true},
        {[&] { model.runBrewUpdateMetadata(); }, u"brew update"_s, true},
        {[&] { model.installBrewItem(HomebrewItemBuilder(u"ripgrep"_s).build()); }, u"brew install ripgrep"_s, false},
        {[&] { model.uninstallBrewItem(item(u"jq"_s)); }, u"brew uninstall jq"_s, false},
        {[&] { model.runBrewCleanup(); }, u"brew cleanup --prune=all"_s, false, u"Removing: old bottles\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // Clearing first lets each case compare the whole console rather than a tail.
        model.clearBrewConsole();
        c.operation();
        ASSERT_TRUE(waitUntilIdle());
        // The cleanup's text sits between the command's own output and the completion line, so the
        // completion is reported only after the cleanup has ended.
        EXPECT_EQ(state().brewConsoleLog,
            u"\n$ "_s + c.title + u"\n"_s + c.output + (c.cleansUp ? cleanup : QString()) + u"\n✅ Completed: "_s
                + c.title + u"\n"_s);
    }
}

TEST_F(BrewOperationsTest, CancellingTheAutomaticCleanupStillCompletesTheUpgrade)
{
    // Here the cleanup hangs after printing, so the cancel hits the cleanup and not the upgrade,
    // which has already finished.
    brew.fake.respond(kCleanup, {.stdoutPieces = {"Pruning\n"}, .sleepBeforeExit = 30});
    saveSettings([](TruneUpdateConfig& config) { config.autoCleanupAfterBrewUpgrade = true; });
    UpdateStudioViewModel& model = startWithPackages();

    model.upgradeBrewItem(item(u"wget"_s));
    ASSERT_TRUE(waitForConsole(u"Pruning\n"_s));
    // While the automatic cleanup runs, the active title still names the upgrade it follows.
    EXPECT_EQ(state().activeBrewCommandTitle, u"brew upgrade wget"_s);
    model.cancelBrewCommand();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(waitForHistory(1));

    // The cancel notice appears but no cancelled line: the upgrade still ends as completed, and
    // its entry is a success.
    EXPECT_EQ(state().brewConsoleLog,
        u"\n$ brew upgrade wget\n\n$ brew cleanup --prune=all (auto)\nPruning\n"
        "\n[TruneUpdate] Cancelling command...\n\n✅ Completed: brew upgrade wget\n"_s);
    EXPECT_EQ(state().history.front().status, UpdateLogStatus::success);
    EXPECT_EQ(lastToast(), (Toast{u"Completed: wget"_s, false}));
}

TEST_F(BrewOperationsTest, OneCommandAtATime)
{
    // The upgrade stays running long enough for every refused start below to be tried while it is
    // busy.
    brew.fake.respond(kUpgradeWget, {.stdoutPieces = {"working\n"}, .sleepBeforeExit = 30});
    UpdateStudioViewModel& model = startWithPackages();
    model.upgradeBrewItem(item(u"wget"_s));
    ASSERT_TRUE(waitForConsole(u"working\n"_s));
    const QString console = state().brewConsoleLog;

    // Each refused start must show the error toast and leave the title and the console untouched.
    const std::function<void()> refusedStarts[] = {
        [&] { model.installBrewItem(HomebrewItemBuilder(u"ripgrep"_s).build()); },
        [&] { model.runBrewCleanup(); },
        [&] { model.upgradeAllBrew(); },
    };
    for (const auto& refused : refusedStarts) {
        // Resets the toast, so each refusal has to show its own message.
        model.showToast(QString(), false);
        refused();
        EXPECT_EQ(toasts.lastMessage(), u"A Homebrew command is already running."_s);
        EXPECT_TRUE(toasts.lastIsError());
        EXPECT_EQ(state().activeBrewCommandTitle, u"brew upgrade wget"_s);
        EXPECT_EQ(state().brewConsoleLog, console);
    }
    // Only the first upgrade ever reached brew.
    EXPECT_EQ(commandRuns().size(), 1u);

    // Cancelling ends the sleeping upgrade. Its entry is the only one in the history.
    model.cancelBrewCommand();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(waitForHistory(1)); // only the command that started
}

TEST_F(BrewOperationsTest, CancelWithNothingRunningOnlySaysSoAndClearingEmptiesTheConsole)
{
    UpdateStudioViewModel& model = startWithPackages();
    // With nothing running, cancel still appends its notice, but it changes no running state and
    // shows no toast.
    model.cancelBrewCommand();
    EXPECT_EQ(state().brewConsoleLog, u"\n[TruneUpdate] Cancelling command...\n"_s);
    EXPECT_FALSE(state().isBrewCommandRunning);
    EXPECT_TRUE(toasts.shown().empty());

    model.clearBrewConsole();
    EXPECT_EQ(state().brewConsoleLog, QString());
}

TEST_F(BrewOperationsTest, ACaskUpgradePatchesPackagesAndAppsBeforeTheRefresh)
{
    // An app bundle whose version equals the cask's installed version. Linking it through the
    // package's app field is what makes the studio show it with an update available, as the
    // asserts below confirm.
    BundleMaker::makeAppBundle(home.applications() + u"/Firefox.app"_s,
        {.info = QVariantMap{{u"CFBundleIdentifier"_s, u"org.mozilla.firefox"_s}, {u"CFBundleName"_s, u"Firefox"_s},
             {u"CFBundleShortVersionString"_s, u"124.0.2"_s}},
            .executableName = u"main"_s});
    std::vector<FakePackage> packages = kPackages;
    packages.front().app = u"Firefox.app"_s;
    answerWithPackages(brew.fake, packages);
    UpdateStudioViewModel& model = start();
    ASSERT_EQ(state().installedApps.size(), 1u);
    ASSERT_TRUE(state().installedApps.front().updateAvailable);

    // The state at the moment the command ends, before the refresh brings brew's own answer.
    std::optional<StudioState> atEnd;
    // Captures the state at the first change that clears the running flag, which comes before the
    // refresh that follows. Without the atEnd check, a later change would overwrite it.
    QObject::connect(&model, &UpdateStudioViewModel::changed, &model, [&](StudioFields fields) {
        if (fields.testFlag(StudioField::isBrewCommandRunning) && !state().isBrewCommandRunning && !atEnd)
            atEnd = state();
    });
    // Passing the latest version lets the model patch both the app and the package to that version
    // when the command ends.
    model.upgradeBrewCaskToken(u"firefox"_s, u"Firefox"_s, u"124.0.2"_s, u"125.0.3"_s);
    ASSERT_TRUE(waitUntil([&] { return atEnd.has_value(); }));

    const InstalledAppRecord& app = atEnd->installedApps.front();
    EXPECT_FALSE(app.updateAvailable);
    EXPECT_EQ(app.installedVersion, u"125.0.3"_s);
    const auto firefox = std::find_if(atEnd->homebrewItems.begin(), atEnd->homebrewItems.end(),
        [](const HomebrewItem& item) { return item.name == u"firefox"_s; });
    ASSERT_NE(firefox, atEnd->homebrewItems.end());
    EXPECT_FALSE(firefox->isOutdated);
    EXPECT_EQ(firefox->installedVersion, u"125.0.3"_s);
    // Also waits for the refresh, so nothing is still running when the fixture ends.
    ASSERT_TRUE(waitUntilIdle());
}

TEST_F(BrewOperationsTest, SearchTrimsTheQueryAndRefusesWhatBrewWouldMisread)
{
    brew.fake.respond({u"search"_s, u"--cask"_s, u"wget"_s}, {.stdoutPieces = {"==> Casks\nwget-gui\n"}});
    brew.fake.respond({u"search"_s, u"--formula"_s, u"wget"_s}, {.stdoutPieces = {"==> Formulae\nwget\nwget2\n"}});
    UpdateStudioViewModel& model = startWithPackages();

    // The surrounding spaces and the newline must be trimmed before the query reaches brew, or the
    // scripted wget responses would not match.
    model.setBrewSearchQuery(u"  wget \n"_s);
    model.performBrewSearch();
    EXPECT_TRUE(state().isSearchingBrew);
    ASSERT_TRUE(waitUntil([&] { return !state().isSearchingBrew; }));
    QStringList names;
    for (const HomebrewItem& result : state().brewSearchResults)
        names << result.name;
    // Cask results come before formula results, each group in brew's own order.
    EXPECT_EQ(names, (QStringList{u"wget-gui"_s, u"wget"_s, u"wget2"_s}));
    EXPECT_EQ(state().homebrewSubTab, HomebrewSubTab::search);
    // The installed formula is shown as installed.
    EXPECT_TRUE(state().brewSearchResults[1].isInstalled);
    EXPECT_FALSE(state().brewSearchResults[2].isInstalled);
    const std::vector<FakeBrew::Run> searches = commandRuns();
    EXPECT_EQ(searches.size(), 2u);

    // A semicolon, an inner space and a leading dash are each refused before brew runs. The run
    // count and the earlier results stay unchanged.
    for (const QString& query : {u"wget;rm"_s, u"two words"_s, u"-rf"_s}) {
        SCOPED_TRACE(query.toStdString());
        model.setBrewSearchQuery(query);
        model.performBrewSearch();
        EXPECT_EQ(toasts.lastMessage(), u"Search query contains invalid characters."_s);
        EXPECT_TRUE(toasts.lastIsError());
        EXPECT_FALSE(state().isSearchingBrew);
    }
    EXPECT_EQ(commandRuns().size(), 2u);
    EXPECT_EQ(state().brewSearchResults.size(), 3u);

    // A blank query clears the results without running brew, without a toast and without switching
    // to the search sub-tab.
    model.setHomebrewSubTab(HomebrewSubTab::casks);
    model.showToast(QString(), false);
    model.setBrewSearchQuery(u" \t "_s);
    model.performBrewSearch();
    EXPECT_TRUE(state().brewSearchResults.empty());
    EXPECT_EQ(state().homebrewSubTab, HomebrewSubTab::casks);
    EXPECT_EQ(toasts.lastMessage(), QString());
}

// A search that fails, however it fails, says why and keeps what the last search found, naming
// the query that failed; one that found nothing names its query, so the screen can say so
// instead of showing the hint.
TEST_F(BrewOperationsTest, AFailedSearchSaysWhyAndKeepsTheOldResultsAndSubTab)
{
    brew.fake.respond({u"search"_s, u"--formula"_s, u"wget"_s}, {.stdoutPieces = {"wget\n"}});
    const QByteArray offline = "Error: Failure while executing; `curl` exited with 6.\n";
    for (const char* kind : {"--cask", "--formula"})
        brew.fake.respond({u"search"_s, QString::fromLatin1(kind), u"jq"_s}, {.stderr = offline, .exitCode = 1});
    const QByteArray nothingFound = "Error: No formulae or casks found for \"zzz\".\n";
    for (const char* kind : {"--cask", "--formula"})
        brew.fake.respond({u"search"_s, QString::fromLatin1(kind), u"zzz"_s}, {.stderr = nothingFound, .exitCode = 1});
    UpdateStudioViewModel& model = startWithPackages();
    // Until the search has ended and its change has been announced, toast included.
    const auto search = [&](const QString& query) {
        model.setBrewSearchQuery(query);
        model.performBrewSearch();
        const bool ended = waitUntil([&] { return !state().isSearchingBrew; });
        // Lets the queued change and its toast arrive before the caller reads them.
        QCoreApplication::processEvents();
        return ended;
    };
    ASSERT_TRUE(search(u"wget"_s));
    ASSERT_EQ(state().brewSearchResults.size(), 1u);
    EXPECT_EQ(state().searchedBrewQuery, u"wget"_s);
    model.setHomebrewSubTab(HomebrewSubTab::formulae);

    // The offline error is shown exactly as brew printed it, whatever the language.
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        model.setLanguage(language);
        ASSERT_TRUE(search(u"jq"_s));
        EXPECT_EQ(lastToast(), (Toast{u"Error: Failure while executing; `curl` exited with 6."_s, true}));
        EXPECT_EQ(state().failedBrewSearchQuery, u"jq"_s);
    }
    {
        // NoBrewAnywhere hides brew for its scope, so this search fails with brewNotInstalled. The
        // error is described in tr, the language set last.
        NoBrewAnywhere noBrew;
        ASSERT_TRUE(search(u"wget"_s));
    }
    EXPECT_EQ(lastToast(), (Toast{HomebrewServiceError::brewNotInstalled().description(TruneLanguage::tr), true}));
    EXPECT_EQ(state().brewSearchResults.size(), 1u);
    EXPECT_EQ(state().searchedBrewQuery, u"wget"_s);
    EXPECT_EQ(state().failedBrewSearchQuery, u"wget"_s) << "the old results answer another search";
    EXPECT_EQ(state().homebrewSubTab, HomebrewSubTab::formulae);
    // The test's own brew again, for the refreshes and searches still to come.
    HomebrewService::overrideSearchBundle(TruneBundle({}, brew.fake.folder()));

    // Counting the toasts first shows that the nothing-found search adds none. It counts as a
    // success with no results and clears failedBrewSearchQuery.
    const size_t toastsBefore = toasts.shown().size();
    ASSERT_TRUE(search(u"zzz"_s));
    EXPECT_TRUE(state().brewSearchResults.empty());
    EXPECT_EQ(state().searchedBrewQuery, u"zzz"_s);
    EXPECT_EQ(state().failedBrewSearchQuery, std::nullopt);
    EXPECT_EQ(state().homebrewSubTab, HomebrewSubTab::search);
    EXPECT_EQ(toasts.shown().size(), toastsBefore) << "finding nothing is no error";

    // A blank query clears the searched query as well.
    ASSERT_TRUE(search(u"  "_s));
    EXPECT_EQ(state().searchedBrewQuery, std::nullopt);
}

TEST_F(BrewOperationsTest, OverlappingSearchesPublishOnlyTheLatest)
{
    // Each search waits for the test's word, so the earlier one ends later however the machine runs.
    brew.fake.respond({u"search"_s, u"--cask"_s, u"slow"_s}, {.stdoutPieces = {"slow-app\n"}, .gate = u"slow"_s});
    brew.fake.respond({u"search"_s, u"--formula"_s, u"slow"_s}, {.stdoutPieces = {"slow\n"}});
    brew.fake.respond({u"search"_s, u"--cask"_s, u"fast"_s}, {.stdoutPieces = {"fast-app\n"}, .gate = u"fast"_s});
    brew.fake.respond({u"search"_s, u"--formula"_s, u"fast"_s}, {.stdoutPieces = {"fast\n"}});
    UpdateStudioViewModel& model = startWithPackages();
    // Runs are counted from here on, so the waits below count only the searches.
    const qsizetype runsBefore = brew.fake.runs().size();

    model.setBrewSearchQuery(u"slow"_s);
    model.performBrewSearch();
    // Waiting for the first run before starting the second search keeps their starts in order.
    ASSERT_TRUE(brew.fake.waitForRuns(runsBefore + 1));
    model.setBrewSearchQuery(u"fast"_s);
    model.performBrewSearch();

    // The spinner stays while the latest search runs, although the earlier one is still running too.
    ASSERT_TRUE(brew.fake.waitForRuns(runsBefore + 2));
    // Delivers any change queued when the second search started, so the flag is read as it is
    // published.
    QCoreApplication::processEvents();
    EXPECT_TRUE(state().isSearchingBrew);
    // Releasing fast first makes the later search end first.
    brew.fake.release(u"fast"_s);
    ASSERT_TRUE(waitUntil([&] { return !state().isSearchingBrew; }));
    const auto names = [&] {
        QStringList names;
        for (const HomebrewItem& result : state().brewSearchResults)
            names << result.name;
        return names;
    };
    EXPECT_EQ(names(), (QStringList{u"fast-app"_s, u"fast"_s}));

    // The earlier search ends later and changes nothing.
    brew.fake.release(u"slow"_s);
    // Four runs in all: the cask and formula runs of both searches.
    ASSERT_TRUE(brew.fake.waitForRuns(runsBefore + 4));
    // Gives the slow search's result time to arrive and be discarded.
    ASSERT_TRUE(waitForStudioWork());
    EXPECT_EQ(names(), (QStringList{u"fast-app"_s, u"fast"_s}));
    EXPECT_FALSE(state().isSearchingBrew);
}
