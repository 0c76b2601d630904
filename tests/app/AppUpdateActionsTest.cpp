/*
 * Exercises UpdateStudioViewModel's per-app actions (update, release notes, launch, ignore) and
 * checks what reaches the desktop opener, the history, the upgrade log and the toasts. The fixture
 * starts the model with one outdated Homebrew cask and a clock the tests move by hand. It routes
 * links through the real desktop opener into a fake xdg-open that records each call. Opening a
 * link finishes in the background, so each test calls an action and waits for the model's work to
 * end. Only then does it read the recorded calls, state().history, the saved history and the
 * toasts.
 */
#include "tests/app/BrewDeskFixture.h"

#include "kit/platform/TruneDesktopServices.h"
#include "tests/support/BundleMaker.h"
#include "tests/support/FakeXdgOpen.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TestWaits.h"

#include <QDir>
#include <QTimeZone>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Fixed starting time for the fixture clock; tests add seconds to it, so history timestamps and
// watch deadlines can be predicted exactly.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc());

} // namespace

// Fixture for the update actions; the model reads clock through environment.now on every call, so
// a test that moves clock changes the time stamped on later history entries and watch deadlines.
class AppUpdateActionsTest : public BrewDeskTest {
protected:
    // The real desktop opener, reaching the fake xdg-open.
    UpdateStudioViewModel& startWithOpener()
    {
        // Brew reports firefox 124.0.2 to 125.0.3 as an outdated cask, so an app record carrying
        // the firefox cask token has a Homebrew upgrade to take.
        answerWithPackages(brew.fake,
            {{.name = u"firefox"_s,
                .isCask = true,
                .installed = u"124.0.2"_s,
                .latest = u"125.0.3"_s,
                .outdated = true}});
        UpdateStudioEnvironment environment = home.environment();
        // Captures this rather than a copy of clock, so the model sees each later change the test
        // makes to clock.
        environment.now = [this] { return clock; };
        environment.openUrl = [](const QUrl& url) { return TruneDesktopServices::openUrl(url); };
        UpdateStudioViewModel& started = start(environment);
        // Toast and log texts are compared in English, so the language is pinned rather than left
        // to the system.
        started.setLanguage(TruneLanguage::en);
        return started;
    }

    std::vector<UpdateLogEntry> savedHistory() const
    {
        // Reads the history back from the config folder, letting tests check what was written to
        // disk and not only what is in memory.
        return UpdateConfigStore(home.configFolder(), 500).loadHistory();
    }
    TruneUpdateConfig savedConfig() const { return UpdateConfigStore(home.configFolder(), 500).loadConfig(); }

    FakeXdgOpen xdgOpen;
    QDateTime clock = kNow;
};

TEST_F(AppUpdateActionsTest, UpdateTakesTheFirstRouteThatApplies)
{
    UpdateStudioViewModel& model = startWithOpener();
    // The enum lists the routes in the precedence the cases prove: Firefox has a download but
    // takes Homebrew, Feedy is an App Store app but takes its download, and Pages has release
    // notes but ends at the App Store message.
    enum class Route { homebrew, download, appStore, releaseNotes, none };
    // opened is the one URL the opener should receive, empty when nothing opens; logLine is the
    // one info line the case should add to the upgrade log; toast is the expected last toast, or
    // none.
    struct Case {
        QString label;
        InstalledAppRecord app;
        Route route;
        QString opened = {};
        QString logLine = {};
        std::optional<BrewDeskTest::Toast> toast = std::nullopt;
    };
    const QString download = u"https://downloads.example/Feedy-2.0.zip"_s;
    const QString notes = u"https://notes.example/feedy/2.0.html"_s;
    // The last two cases show that only web links count: a file link falls through to the release
    // notes, while a javascript link and an https link with no host leave nothing to open.
    const Case cases[] = {
        {u"an outdated cask goes through Homebrew although it has a download"_s,
            AppRecordBuilder(u"Firefox"_s)
                .installedVersion(u"124.0.2"_s)
                .latestVersion(u"125.0.3"_s)
                .homebrewCaskToken(u"firefox"_s)
                .downloadURL(download)
                .build(),
            Route::homebrew},
        {u"an App Store app with a download link opens the download"_s,
            AppRecordBuilder(u"Feedy"_s)
                .installedVersion(u"1.0"_s)
                .latestVersion(u"2.0"_s)
                .downloadURL(download)
                .releaseNotesURL(notes)
                .origin(AppOriginKind::appStore)
                .build(),
            Route::download, download, u"Opened Sparkle update download for Feedy (1.0 -> 2.0)"_s,
            BrewDeskTest::Toast{u"Opened update download for Feedy."_s, false}},
        {u"without a known latest version the log says latest"_s,
            AppRecordBuilder(u"Nightly"_s).buildVersion(u"77"_s).downloadURL(download).build(), Route::download,
            download, u"Opened Sparkle update download for Nightly (77 -> latest)"_s,
            BrewDeskTest::Toast{u"Opened update download for Nightly."_s, false}},
        {u"an App Store app without a download cannot reach the store here"_s,
            AppRecordBuilder(u"Pages"_s).origin(AppOriginKind::appStore).releaseNotesURL(notes).build(),
            Route::appStore, {}, {}, BrewDeskTest::Toast{u"The App Store is not available on this system."_s, true}},
        {u"release notes alone open silently"_s, AppRecordBuilder(u"Notey"_s).releaseNotesURL(notes).build(),
            Route::releaseNotes, notes},
        {u"a download that is no web link falls through to the release notes"_s,
            AppRecordBuilder(u"Sneaky"_s).downloadURL(u"file:///etc/passwd"_s).releaseNotesURL(notes).build(),
            Route::releaseNotes, notes},
        {u"nothing to go by"_s,
            AppRecordBuilder(u"Plain"_s).downloadURL(u"javascript:alert(1)"_s).releaseNotesURL(u"https://"_s).build(),
            Route::none, {}, {}, BrewDeskTest::Toast{u"No automatic updater available for Plain."_s, true}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        // Moving the clock 60 seconds per case makes each expected watch deadline differ from the
        // last one, so a watch left over from an earlier case cannot pass the check.
        clock = clock.addSecs(60);
        // Counts taken before the action let each case check only what it added: at most one
        // history entry, one opener call and one info line.
        const std::optional<QDateTime> watchBefore = model.externalUpdateWatchUntil();
        const size_t historyBefore = state().history.size();
        const size_t callsBefore = xdgOpen.calls().size();
        const qsizetype infoLinesBefore = home.logMessages(TruneLogLevel::info, u"upgrade"_s).size();
        toasts.clear();

        model.updateApp(c.app);
        // The Homebrew route runs brew instead of the opener: updateApp sets the command title at
        // once, the history entry carries the versions brew reported, and neither the watch nor
        // the opener is touched.
        if (c.route == Route::homebrew) {
            EXPECT_EQ(state().activeBrewCommandTitle, u"brew upgrade --cask firefox"_s);
            ASSERT_TRUE(waitUntilIdle());
            ASSERT_TRUE(waitForHistory(historyBefore + 1));
            const UpdateLogEntry& entry = state().history.front();
            EXPECT_EQ(entry.appName, u"Firefox"_s);
            EXPECT_EQ(entry.fromVersion, u"124.0.2"_s);
            EXPECT_EQ(entry.toVersion, u"125.0.3"_s);
            EXPECT_EQ(commandRuns().back().arguments, (QStringList{u"upgrade"_s, u"--cask"_s, u"firefox"_s}));
            EXPECT_EQ(model.externalUpdateWatchUntil(), watchBefore);
            EXPECT_EQ(xdgOpen.calls().size(), callsBefore);
            continue;
        }

        // The desktop's answer, and all that follows from it, has come in once the work has ended.
        ASSERT_TRUE(waitForStudioWork());
        // Only the download and release-notes routes open something, and both arm the external
        // update watch 600 seconds past the case's clock; e.g. the second case runs at kNow+120
        // and expects kNow+720.
        const bool opensSomething = !c.opened.isEmpty();
        if (opensSomething) {
            ASSERT_EQ(xdgOpen.calls().size(), callsBefore + 1);
            EXPECT_EQ(xdgOpen.calls().back(), QStringList{c.opened});
            EXPECT_EQ(model.externalUpdateWatchUntil(), clock.addSecs(600));
        } else {
            EXPECT_EQ(model.externalUpdateWatchUntil(), watchBefore);
        }
        // Only the download route writes history: a successful sparkleDownload entry whose details
        // are the URL, stamped with the case's clock and saved to disk under the same id. The
        // release-notes route opens a page but records nothing.
        if (c.route == Route::download) {
            ASSERT_TRUE(waitForHistory(historyBefore + 1));
            const UpdateLogEntry& entry = state().history.front();
            EXPECT_EQ(entry.appName, c.app.name);
            EXPECT_EQ(entry.action, UpdateLogAction::sparkleDownload);
            // For Nightly, which sets only a build version, the matching log line shows 77 as the
            // from-version and latest where no latest version is known.
            EXPECT_EQ(entry.fromVersion, c.app.displayVersion());
            EXPECT_EQ(entry.toVersion, c.app.latestVersion);
            EXPECT_EQ(entry.status, UpdateLogStatus::success);
            EXPECT_EQ(entry.details, download);
            EXPECT_EQ(entry.timestamp, clock);
            EXPECT_EQ(savedHistory().front().id(), entry.id());
        } else {
            EXPECT_EQ(state().history.size(), historyBefore);
        }
        const QStringList infoLines = home.logMessages(TruneLogLevel::info, u"upgrade"_s);
        // mid() drops the lines logged before this case, so the comparison sees only this case's
        // lines; cases that log nothing expect an empty list.
        EXPECT_EQ(infoLines.mid(infoLinesBefore), c.logLine.isEmpty() ? QStringList() : QStringList{c.logLine});
        EXPECT_EQ(lastToast(), c.toast);
    }
    ASSERT_TRUE(waitForStudioWork());
    // The two download cases and the two release-notes cases make four calls; the Homebrew, App
    // Store and no-route cases add none.
    EXPECT_EQ(xdgOpen.calls().size(), 4u); // nothing was opened behind the table's back
}

// A desktop with no program for web links or folders: its opener runs, finds nothing to show the
// item with and says so. Nothing counts as opened then: no watch window, log line or history entry.
TEST_F(AppUpdateActionsTest, ALinkTheDesktopCouldNotShowIsReportedAndNotRecorded)
{
    UpdateStudioViewModel& model = startWithOpener();
    // Created after the model started, this fake is the one whose calls grow during the loop,
    // while the fixture's xdgOpen stays empty, as the end of the test checks.
    const FakeXdgOpen noHandler(3);
    // Created so that the folder case points at a folder that exists.
    ASSERT_TRUE(QDir().mkpath(home.applications()));
    const QString link = u"https://d.example/f.zip"_s;
    struct Case {
        const char* label;
        TruneLanguage language;
        std::function<void()> open;
        QString toast;
    };
    // Each action reaches the opener once. The Turkish release-notes case goes through
    // openReleaseNotes for an app that has only a download, so that download is what it opens, yet
    // the toast still speaks of release notes.
    const Case cases[] = {
        {"download", TruneLanguage::en,
            [&] {
                model.updateApp(AppRecordBuilder(u"Kestrel Notes"_s)
                                    .latestVersion(u"2.0"_s)
                                    .downloadURL(link)
                                    .releaseNotesURL(u"https://notes.example/"_s)
                                    .build());
            },
            u"Could not open the update download for Kestrel Notes."_s},
        {"download, Turkish", TruneLanguage::tr,
            [&] { model.updateApp(AppRecordBuilder(u"Kestrel Notes"_s).downloadURL(link).build()); },
            u"Kestrel Notes güncelleme bağlantısı açılamadı."_s},
        {"release notes as the update route", TruneLanguage::en,
            [&] { model.updateApp(AppRecordBuilder(u"Notey"_s).releaseNotesURL(link).build()); },
            u"Could not open the release notes for Notey."_s},
        {"release notes", TruneLanguage::tr,
            [&] { model.openReleaseNotes(AppRecordBuilder(u"Notey"_s).downloadURL(link).build()); },
            u"Notey sürüm notları açılamadı."_s},
        {"web page", TruneLanguage::en, [&] { model.openWebPage(QUrl(u"https://brew.sh"_s)); },
            u"Could not open https://brew.sh in the browser."_s},
        {"web page, Turkish", TruneLanguage::tr, [&] { model.openWebPage(QUrl(u"https://brew.sh"_s)); },
            u"https://brew.sh tarayıcıda açılamadı."_s},
        {"folder", TruneLanguage::en, [&] { model.revealInFinder(home.applications() + u"/"_s); },
            u"Could not show Applications in the file manager."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The language is set per case, so each message is checked in the language in force when
        // the action was asked for.
        model.setLanguage(c.language);
        const size_t runsBefore = noHandler.calls().size();
        toasts.clear();
        c.open();
        ASSERT_TRUE(waitForStudioWork());
        // Exactly one opener run and one error toast per action, and a failed open leaves the
        // watch unset.
        EXPECT_EQ(noHandler.calls().size(), runsBefore + 1);
        EXPECT_EQ(lastToast(), (BrewDeskTest::Toast{c.toast, true}));
        EXPECT_EQ(toasts.shown().size(), 1u);
        EXPECT_FALSE(model.externalUpdateWatchUntil());
    }
    // Across all seven actions nothing reached the history, the saved history, the upgrade info
    // log or the fixture's own xdgOpen.
    EXPECT_TRUE(state().history.empty());
    EXPECT_TRUE(savedHistory().empty());
    EXPECT_TRUE(home.logMessages(TruneLogLevel::info, u"upgrade"_s).isEmpty());
    EXPECT_TRUE(xdgOpen.calls().empty());
}

TEST_F(AppUpdateActionsTest, ReleaseNotesOpenTheNotesElseTheDownloadAndArmNothing)
{
    UpdateStudioViewModel& model = startWithOpener();
    // A has both links and opens its notes; B has only a download and opens that. C's notes use
    // ftp and D has no links, so neither opens anything, and neither shows a toast.
    model.openReleaseNotes(AppRecordBuilder(u"A"_s)
                               .releaseNotesURL(u"https://notes.example/a"_s)
                               .downloadURL(u"https://d.example/a.zip"_s)
                               .build());
    model.openReleaseNotes(AppRecordBuilder(u"B"_s).downloadURL(u"https://d.example/b.zip"_s).build());
    model.openReleaseNotes(AppRecordBuilder(u"C"_s).releaseNotesURL(u"ftp://notes.example/c"_s).build());
    model.openReleaseNotes(AppRecordBuilder(u"D"_s).build());

    // Waiting for two calls and then for the studio's work means any third call would have arrived
    // before the calls are read.
    ASSERT_TRUE(xdgOpen.waitForCalls(2));
    ASSERT_TRUE(waitForStudioWork());
    std::vector<QStringList> calls = xdgOpen.calls();
    // Sorted so the check does not depend on which of the two opens reaches the opener first.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<QStringList>{{u"https://d.example/b.zip"_s}, {u"https://notes.example/a"_s}}));
    // Unlike the update route, opening release notes arms no watch.
    EXPECT_FALSE(model.externalUpdateWatchUntil());
    EXPECT_TRUE(toasts.shown().empty());
}

TEST_F(AppUpdateActionsTest, LaunchingAMacAppSaysItCannotBeDoneHere)
{
    UpdateStudioViewModel& model = startWithOpener();
    const InstalledAppRecord app = AppRecordBuilder(u"Feedy"_s).path(home.applications() + u"/Feedy.app"_s).build();
    // launchApp answers at once with an error toast and makes no opener call, as the end of the
    // test checks.
    model.launchApp(app);
    EXPECT_EQ(toasts.lastMessage(), u"macOS applications cannot be opened on this system."_s);
    EXPECT_TRUE(toasts.lastIsError());

    model.setLanguage(TruneLanguage::tr);
    model.launchApp(app);
    EXPECT_EQ(toasts.lastMessage(), u"macOS uygulamaları bu sistemde açılamaz."_s);
    // The App Store route's message also follows the language set just before it.
    model.updateApp(AppRecordBuilder(u"Pages"_s).origin(AppOriginKind::appStore).build());
    EXPECT_EQ(toasts.lastMessage(), u"Bu sistemde App Store kullanılamıyor."_s);
    // Waits for background work, so any late opener call would be counted before the emptiness
    // check.
    ASSERT_TRUE(waitForStudioWork());
    EXPECT_TRUE(xdgOpen.calls().empty());
}

TEST_F(AppUpdateActionsTest, IgnoringAndRestoringIgnoresLetterCaseAndIsSaved)
{
    UpdateStudioViewModel& model = startWithOpener();
    // Reads the ignore list from the saved config. The save lands after the in-memory state
    // changes, hence the waitUntil checks.
    const auto savedIgnoreList = [&] { return savedConfig().ignoredBundleIDs; };

    // The identifier is stored in the letter case it was given.
    model.toggleIgnoreApp(AppRecordBuilder(u"Feedy"_s).bundleID(u"net.Feedy.App"_s).build());
    EXPECT_EQ(toasts.lastMessage(), u"Ignored updates for Feedy."_s);
    EXPECT_FALSE(toasts.lastIsError());
    EXPECT_EQ(state().config.ignoredBundleIDs, QStringList{u"net.Feedy.App"_s});
    ASSERT_TRUE(waitUntil([&] { return savedIgnoreList() == QStringList{u"net.Feedy.App"_s}; }));

    // No bundle identifier: nothing happens.
    model.showToast(QString(), false);
    model.toggleIgnoreApp(AppRecordBuilder(u"Nameless"_s).build());
    EXPECT_EQ(toasts.lastMessage(), QString());
    EXPECT_EQ(state().config.ignoredBundleIDs, QStringList{u"net.Feedy.App"_s});

    // The same identifier in another letter case counts as the same app, so this second toggle
    // restores instead of adding.
    model.toggleIgnoreApp(AppRecordBuilder(u"Feedy"_s).bundleID(u"net.feedy.app"_s).build());
    EXPECT_EQ(toasts.lastMessage(), u"Restored Feedy to update checks."_s);
    EXPECT_TRUE(state().config.ignoredBundleIDs.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return savedIgnoreList().isEmpty(); }));

    // Writes three case variants of one identifier straight to the saved config, then restarts the
    // model so it loads that list.
    saveSettings([](TruneUpdateConfig& config) {
        config.ignoredBundleIDs = {u"com.A.one"_s, u"org.keep"_s, u"com.a.ONE"_s, u"Com.A.One"_s};
    });
    // Drops the fixture's model so the next start builds a fresh one from the saved config.
    this->model.reset();
    UpdateStudioViewModel& reopened = startWithOpener();
    // Restoring takes out only the first entry of the app's identifier in any letter case;
    // removing an identifier takes out every one.
    reopened.toggleIgnoreApp(AppRecordBuilder(u"One"_s).bundleID(u"COM.A.ONE"_s).build());
    EXPECT_EQ(toasts.lastMessage(), u"Restored One to update checks."_s);
    // Only com.A.one, the first variant in the list, is gone; com.a.ONE and Com.A.One stay.
    const QStringList restored{u"org.keep"_s, u"com.a.ONE"_s, u"Com.A.One"_s};
    EXPECT_EQ(state().config.ignoredBundleIDs, restored);
    ASSERT_TRUE(waitUntil([&] { return savedIgnoreList() == restored; }));
    // removeIgnoredBundleID matches in any letter case and takes out both remaining variants,
    // leaving only org.keep.
    reopened.removeIgnoredBundleID(u"COM.a.one"_s);
    EXPECT_EQ(state().config.ignoredBundleIDs, QStringList{u"org.keep"_s});
    ASSERT_TRUE(waitUntil([&] { return savedIgnoreList() == QStringList{u"org.keep"_s}; }));
}

// An app's release notes open in the interface language of the check that found the update, where
// its feed has them; a change of language counts from the next check.
TEST_F(AppUpdateActionsTest, ReleaseNotesOpenInTheInterfaceLanguageOfTheLastCheck)
{
    // Serves a Sparkle feed whose one item has English and Turkish release-notes links and a 2.0
    // download.
    LoopbackHttpServer server;
    server.setResponse(u"/feedy.xml"_s,
        LoopbackHttpServer::Response::ok(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
            "<item><sparkle:releaseNotesLink xml:lang=\"en\">https://notes.example/en.html</sparkle:releaseNotesLink>"
            "<sparkle:releaseNotesLink xml:lang=\"tr\">https://notes.example/tr.html</sparkle:releaseNotesLink>"
            "<enclosure url=\"https://downloads.example/2.0.zip\" sparkle:version=\"2.0\" length=\"1\" "
            "type=\"application/octet-stream\"/></item></channel></rss>\n"));
    // The bundle's SUFeedURL points at the local feed, so a refresh finds Feedy and reads its
    // notes links from the feed.
    BundleMaker::makeAppBundle(home.applications() + u"/Feedy.app"_s,
        {.info = QVariantMap{{u"CFBundleIdentifier"_s, u"net.feedy"_s}, {u"CFBundleName"_s, u"Feedy"_s},
             {u"CFBundleVersion"_s, u"1.0"_s}, {u"SUFeedURL"_s, server.url(u"/feedy.xml"_s)}},
            .executableName = u"Feedy"_s});
    UpdateStudioViewModel& model = startWithOpener();

    // Turkish first, then English: the second row shows that switching language and then checking
    // again changes which link opens.
    const struct {
        TruneLanguage language;
        QString notes;
    } rows[] = {
        {TruneLanguage::tr, u"https://notes.example/tr.html"_s},
        {TruneLanguage::en, u"https://notes.example/en.html"_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language.rawValue().toStdString());
        model.setLanguage(row.language);
        // Refreshing after setting the language makes this row's check run in its language.
        ASSERT_TRUE(refreshAndWait(model));
        ASSERT_EQ(state().installedApps.size(), 1u);
        const size_t callsBefore = xdgOpen.calls().size();
        model.openReleaseNotes(state().installedApps.front());
        // Waits for one call past the earlier count, since the open finishes in the background.
        ASSERT_TRUE(xdgOpen.waitForCalls(qsizetype(callsBefore) + 1));
        EXPECT_EQ(xdgOpen.calls().back(), QStringList{row.notes});
    }
    // Returns the language choice to following the system after the loop set it explicitly.
    TruneLanguage::setFollowSystem();
}
