/*
 * Tests UninstallSession through a RecordingHost that copies the session's getters into a
 * StudioState on each change and logs every callback as one line of text, so each test can compare
 * the whole sequence of what the session reported. The fixture builds app bundles with one cache
 * folder in a temporary home, gives the environment a clock it holds still through a shared
 * pointer, and waits for the session's background scans and moves with waitUntil and settle. The
 * cases cover scans dropped after the target changes, leftovers matched by name, stopping or
 * throwing measurements, the order of a move's reports, recognising its own trashed bundle, and
 * dropped URLs.
 */
#include "app/viewmodel/UninstallSession.h"

#include "core/inventory/InstalledAppScanner.h"
#include "kit/platform/TruneTrash.h"
#include "tests/app/StudioTestHome.h"
#include "tests/support/BundleMaker.h"
#include "tests/support/TestWaits.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSemaphore>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <stop_token>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the view model: publishes the session's state into its own StudioState on
// every change, as the view model does, and writes down what else the session reports, one
// line each and in order. A change is written down as the state it published.
class RecordingHost final : public UninstallSession::Host {
public:
    const StudioState& studioState() const override { return state; }
    // Reads every getter through `session`, so that pointer must name a live session whenever it
    // can report a change.
    void sessionChanged() override
    {
        state.uninstallerTargetApp = session->target();
        state.leftoverItems = session->leftovers();
        state.isScanningLeftovers = session->isScanning();
        state.includeAppBundleInTrash = session->includesBundle();
        state.isMovingToTrash = session->isMoving();
        // For example, Lumen while its scan runs with the bundle included gives "changed Lumen 0
        // leftover(s) scanning +bundle".
        QString line = u"changed "_s + (state.uninstallerTargetApp ? state.uninstallerTargetApp->name : u"-"_s);
        line += u" %1 leftover(s)"_s.arg(state.leftoverItems.size());
        if (state.isScanningLeftovers)
            line += u" scanning"_s;
        if (state.includeAppBundleInTrash)
            line += u" +bundle"_s;
        if (state.isMovingToTrash)
            line += u" moving"_s;
        events << line;
    }
    void showUninstaller() override { events << u"uninstaller"_s; }
    void showToast(const QString& message, bool isError) override
    {
        events << (isError ? u"error toast "_s : u"toast "_s) + message;
    }
    void recordHistory(UpdateLogEntry entry) override
    {
        events << u"history %1 %2 %3"_s.arg(rawValue(entry.action), rawValue(entry.status), entry.appName);
    }
    // Logs each measured path by its file name, then hands the measurements back to the session;
    // the session's sizes change only through this call.
    void applySizeMeasurements(const std::vector<AppSizeMeasurement>& measurements) override
    {
        for (const AppSizeMeasurement& measurement : measurements)
            events << u"measured "_s + QFileInfo(measurement.id).fileName();
        session->applySizeMeasurements(measurements);
    }
    void appBundleTrashed() override { events << u"bundle trashed"_s; }

    // The events other than changes of the state.
    QStringList reports() const
    {
        // Drops every "changed " line, leaving uninstaller, toast, history, measured and
        // bundle-trashed lines in their order.
        QStringList kept = events;
        kept.removeIf([](const QString& event) { return event.startsWith(u"changed "_s); });
        return kept;
    }

    StudioState state;
    QStringList events;
    // Set by the fixture's constructor; a test that runs a second session points it there and
    // back.
    UninstallSession* session = nullptr;
};

class UninstallSessionTest : public ::testing::Test {
protected:
    UninstallSessionTest()
    {
        // The lambda holds its own copy of the shared pointer, so a test moves time by writing
        // through `clock`.
        environment.now = [clock = clock] { return *clock; };
        host.session = &session;
        // English, so that toast texts compare against the English strings below.
        host.state.language = TruneLanguage::en;
    }

    QString library(const QString& relative) const { return home.home.filePath(u"Library/"_s + relative); }

    // An app bundle in Applications with one cache folder as its leftover, read as the scanner
    // reads it, but without a size yet, so that its session measures it.
    InstalledAppRecord makeApp(const QString& name)
    {
        // "Lumen" gives "com.example.lumen", whose cache file of 900 bytes is the app's one
        // leftover.
        const QString bundleID = u"com.example."_s + name.toLower();
        BundleMaker::writeFile(library(u"Caches/"_s + bundleID + u"/cache.db"_s), QByteArray(900, 'c'));
        const QVariantMap info{{u"CFBundleIdentifier"_s, bundleID}, {u"CFBundleName"_s, name},
            {u"CFBundleShortVersionString"_s, u"1.2.3"_s}};
        const QString path = BundleMaker::makeAppBundle(
            home.applications() + u"/"_s + name + u".app"_s, {.info = info, .executableName = name});
        std::optional<InstalledAppRecord> record = InstalledAppScanner::inspectAppBundle(path, false);
        EXPECT_TRUE(record);
        // Zero, so a nonzero size afterwards can only come from the session's own measurement, as
        // the 4096 checked below does.
        record->sizeBytes = 0;
        return *record;
    }

    TrashLeftoverAlert alertFor(const InstalledAppRecord& app) const
    {
        // The alert points at the installed bundle's path and is passed an empty last argument.
        return TrashLeftoverAlert(QUuid::createUuid(), app.name, app.bundleID, app.path, *clock, {});
    }

    // The alert the Trash watcher raises for the bundle named `fileName` in the Trash.
    TrashLeftoverAlert trashAlert(const QString& name, const QString& bundleID, const QString& fileName) const
    {
        // Unlike alertFor, the path lies in the Trash's files folder, so isOwnTrashedBundle can be
        // asked about it.
        return TrashLeftoverAlert(
            QUuid::createUuid(), name, bundleID, TruneTrash::filesDirectory() + u"/"_s + fileName, *clock, {});
    }

    // Inspects without the bundle and returns whether the scan ended before waitUntil gave up.
    bool inspectAndWait(const InstalledAppRecord& app)
    {
        session.inspect(app, false);
        return waitUntil([&] { return !session.isScanning(); });
    }

    StudioTestHome home;
    std::shared_ptr<QDateTime> clock = std::make_shared<QDateTime>(QDateTime::currentDateTimeUtc());
    UpdateStudioEnvironment environment = home.environment();
    RecordingHost host;
    // Declared last, so it is built after host and environment and destroyed before them.
    UninstallSession session{host, environment};
};

TEST_F(UninstallSessionTest, AScanThatEndsAfterTheUserMovedOnOnlyKeepsItsMeasuredSize)
{
    auto gate = std::make_shared<QSemaphore>();
    // Only Lumen's bundle blocks on the gate, which starts with no permits; every other path
    // measures 4096 at once.
    environment.measureSize = [gate](const QString& path, std::stop_token) {
        if (path.endsWith(u"/Lumen.app"_s))
            gate->acquire();
        return qint64(4096);
    };
    const InstalledAppRecord lumen = makeApp(u"Lumen"_s);
    const InstalledAppRecord other = makeApp(u"Other"_s);

    session.inspect(lumen, true);
    EXPECT_EQ(host.events, (QStringList{u"uninstaller"_s, u"changed Lumen 0 leftover(s) scanning +bundle"_s}));
    // Taking up Other while Lumen's measurement is still blocked must leave Other's results in
    // place.
    ASSERT_TRUE(inspectAndWait(other));
    EXPECT_EQ(session.target()->name, u"Other"_s);
    EXPECT_EQ(session.target()->sizeBytes, 4096);
    ASSERT_EQ(session.leftovers().size(), 1u);
    EXPECT_EQ(session.leftovers().front().path, library(u"Caches/com.example.other"_s));

    host.events.clear();
    gate->release();
    // Waits for the first late report, then settles so any further ones arrive before the exact
    // comparison.
    ASSERT_TRUE(waitUntil([&] { return !host.events.isEmpty(); }));
    settle();
    EXPECT_EQ(host.events, QStringList{u"measured Lumen.app"_s}) << "Lumen's leftovers are dropped";
    EXPECT_EQ(session.target()->name, u"Other"_s);

    // An alert's leftovers replace a scan still running, which is dropped in turn.
    gate->release();
    session.inspect(lumen, false);
    session.openTrashAlert(alertFor(other));
    EXPECT_FALSE(session.isScanning());
    EXPECT_FALSE(session.includesBundle());
    EXPECT_EQ(session.target()->path, other.path);
    // Waits until the dropped Lumen scan has reported its measurement, so the checks below see the
    // state after it ended.
    ASSERT_TRUE(waitUntil([&] { return host.events.last() == u"measured Lumen.app"_s; }));
    settle();
    EXPECT_EQ(session.target()->path, other.path);
    EXPECT_TRUE(session.leftovers().empty());
}

// The installed app "Acme Studio", by another maker's identifier, may keep its data in a folder
// named "Acme": a scan of the app "Acme" finds that folder by its name alone and holds it back.
// The app itself, installed too, holds nothing back.
TEST_F(UninstallSessionTest, NameOnlyLeftoversAreHeldBackOnlyForAnotherInstalledAppsName)
{
    const InstalledAppRecord acme = makeApp(u"Acme"_s);
    const QString byName = library(u"Application Support/Acme"_s);
    BundleMaker::writeFile(byName + u"/settings"_s, "the maker's");
    const QVariantMap studioInfo{
        {u"CFBundleIdentifier"_s, u"com.example.studio"_s}, {u"CFBundleName"_s, u"Acme Studio"_s}};
    const std::optional<InstalledAppRecord> studio = InstalledAppScanner::inspectAppBundle(
        BundleMaker::makeAppBundle(home.applications() + u"/Acme Studio.app"_s, {.info = studioInfo}), false);
    ASSERT_TRUE(studio);
    // Finds a leftover by its path through a projection onto LeftoverFileItem::path.
    const auto found
        = [&](const QString& path) { return std::ranges::find(session.leftovers(), path, &LeftoverFileItem::path); };

    // With only Acme installed, its name-matched folder is offered but left unselected.
    host.state.installedApps = {acme};
    ASSERT_TRUE(inspectAndWait(acme));
    ASSERT_NE(found(byName), session.leftovers().end());
    EXPECT_FALSE(found(byName)->isSelected);

    // With Acme Studio installed too, the name-matched folder is left out while the folder named
    // by Acme's bundle ID is still found.
    host.state.installedApps = {acme, *studio};
    ASSERT_TRUE(inspectAndWait(acme));
    EXPECT_EQ(found(byName), session.leftovers().end());
    EXPECT_NE(found(library(u"Caches/com.example.acme"_s)), session.leftovers().end());
}

// The session's end (the program quitting) stops the measurement its scan still runs.
TEST_F(UninstallSessionTest, TheSessionsEndStopsTheMeasurementStillRunning)
{
    struct Measured {
        std::atomic<int> started{0};
        std::atomic<int> stopped{0};
        std::atomic<int> finished{0};
    };
    const auto measured = std::make_shared<Measured>();
    // Runs on the session's worker, hence the atomic counters held by a shared pointer that
    // outlives the session.
    environment.measureSize = [measured](const QString&, std::stop_token stop) {
        ++measured->started;
        std::mutex mutex;
        std::condition_variable_any wakeUp;
        std::unique_lock lock(mutex);
        // The predicate is always false, so only a stop request or the test deadline ends the
        // wait.
        wakeUp.wait_for(lock, stop, testDeadline(), [] { return false; });
        measured->stopped += stop.stop_requested() ? 1 : 0;
        ++measured->finished;
        return qint64(4096);
    };
    const InstalledAppRecord lumen = makeApp(u"Lumen"_s);
    {
        // The session lives only inside this block; its destruction at the closing brace is what
        // should stop the measurement.
        UninstallSession ending(host, environment);
        host.session = &ending;
        ending.inspect(lumen, false);
        const bool started = waitUntil([&] { return measured->started == 1; });
        // Points the host back before `ending` is destroyed, so any later change reads a live
        // session.
        host.session = &session;
        ASSERT_TRUE(started);
    }
    EXPECT_TRUE(waitUntil([&] { return measured->finished == 1; }));
    // One stop counted shows the wait ended by the session's end rather than by the deadline.
    EXPECT_EQ(measured->stopped, 1);
}

// A measurement that throws (memory running out in a huge bundle, say) leaves the size unknown and
// the leftovers offered; no exception leaves the worker.
TEST_F(UninstallSessionTest, AMeasurementThatThrowsLeavesTheSizeUnknownAndOffersTheLeftovers)
{
    // Every measurement throws, of Lumen's bundle and of its leftovers alike.
    environment.measureSize = [](const QString&, std::stop_token) -> qint64 { throw std::bad_alloc(); };
    const InstalledAppRecord lumen = makeApp(u"Lumen"_s);
    ASSERT_TRUE(inspectAndWait(lumen));
    EXPECT_EQ(session.target()->sizeBytes, 0);
    ASSERT_EQ(session.leftovers().size(), 1u);
    EXPECT_EQ(session.leftovers().front().path, library(u"Caches/com.example.lumen"_s));
    // No "measured" line means the thrown measurement never reached the host.
    EXPECT_FALSE(host.events.join(u"\n"_s).contains(u"measured"_s));
}

TEST_F(UninstallSessionTest, AMovePublishesItsEndBeforeItsEntryAndToastAndThenFollowsWhatWent)
{
    struct Case {
        const char* name;
        bool includeBundle;
        QStringList reports;
        QString after;
    };
    // The selection is taken when the move starts: unselecting meanwhile changes nothing. The
    // rescan after a move that left the bundle keeps the bundle option as the user set it.
    const std::vector<Case> cases{
        {"leftovers only", false, {u"history leftoverTrash success Lumen"_s, u"toast Safely moved 1 items"_s},
            u"changed Lumen 0 leftover(s) scanning"_s},
        {"bundle and leftovers", true,
            {u"history appUninstall success Lumen"_s, u"toast Safely moved 2 items"_s, u"bundle trashed"_s},
            u"changed - 0 leftover(s) +bundle"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InstalledAppRecord lumen = makeApp(u"Lumen"_s);
        ASSERT_TRUE(inspectAndWait(lumen));
        ASSERT_EQ(session.leftovers().size(), 1u);
        // The rescan expected after a move that left the bundle still shows this choice as set.
        session.setIncludeAppBundleInTrash(c.includeBundle);

        host.events.clear();
        session.trashSelectedLeftovers();
        EXPECT_TRUE(session.isMoving());
        // A second move while the first runs must be ignored; the exact count of reports below
        // would show a second one.
        session.trashSelectedLeftovers(); // ignored while the move runs
        // Unselecting after the move started still lets the one leftover be moved, as the toast's
        // count shows.
        session.setAllLeftoversSelected(false);
        ASSERT_TRUE(waitUntil([&] { return !session.isMoving(); }));
        ASSERT_TRUE(waitUntil([&] { return !session.isScanning(); }));

        const QString bundleFlag = c.includeBundle ? u" +bundle"_s : QString();
        ASSERT_GE(host.events.size(), 4);
        EXPECT_EQ(host.events.at(0), u"changed Lumen 1 leftover(s)"_s + bundleFlag + u" moving"_s);
        // A change without "moving" before the history entry shows the end of the move is
        // published first.
        EXPECT_EQ(host.events.at(2), u"changed Lumen 1 leftover(s)"_s + bundleFlag) << "published before the entry";
        QStringList reports = host.reports();
        ASSERT_EQ(reports.size(), c.reports.size());
        // The toast is checked by its prefix and then overwritten, so the rest of the list can be
        // compared exactly.
        EXPECT_TRUE(reports[1].startsWith(c.reports[1])) << reports[1].toStdString();
        reports[1] = c.reports[1];
        EXPECT_EQ(reports, c.reports);
        // The first event after the history entry and toast: a rescan of Lumen, or with the bundle
        // gone, an empty target.
        EXPECT_EQ(host.events.at(5), c.after);
        // The bundle stays in Applications only when it was left out of the move.
        EXPECT_EQ(QFileInfo::exists(lumen.path), !c.includeBundle);
        EXPECT_EQ(session.isOwnTrashedBundle(trashAlert(lumen.name, lumen.bundleID, u"Lumen.app"_s)), c.includeBundle);
    }
}

// The bundle it moved is its own for a minute, whatever the alert names it; a bundle the user
// moved there is not, whatever it shares with the moved one.
TEST_F(UninstallSessionTest, ABundleItMovedIsItsOwnForAMinuteWhateverItIsCalled)
{
    const InstalledAppRecord lumen = makeApp(u"Lumen"_s);
    ASSERT_TRUE(inspectAndWait(lumen));
    session.trashSelectedLeftovers();
    ASSERT_TRUE(waitUntil([&] { return !session.isMoving(); }));
    const QVariantMap info{{u"CFBundleIdentifier"_s, lumen.bundleID}, {u"CFBundleName"_s, u"Lumen"_s}};
    const QString copy = BundleMaker::makeAppBundle(
        home.home.filePath(u"Downloads/Lumen.app"_s), {.info = info, .executableName = u"Lumen"_s});
    // A second bundle with the same ID, trashed by the user from Downloads; the alert below names
    // its Trash file "Lumen 2.app".
    ASSERT_TRUE(TruneTrash::trashItem(copy).has_value());

    // Another name and an upper-cased bundle ID, but the very file the session moved, so it is
    // still the session's own.
    const TrashLeftoverAlert renamed = trashAlert(u"Renamed"_s, lumen.bundleID.toUpper(), u"Lumen.app"_s);
    const TrashLeftoverAlert userCopy = trashAlert(u"Lumen"_s, lumen.bundleID, u"Lumen 2.app"_s);
    EXPECT_TRUE(session.isOwnTrashedBundle(renamed));
    EXPECT_FALSE(session.isOwnTrashedBundle(userCopy));
    *clock = clock->addSecs(60);
    EXPECT_TRUE(session.isOwnTrashedBundle(renamed));
    *clock = clock->addSecs(1);
    EXPECT_FALSE(session.isOwnTrashedBundle(renamed));
}

TEST_F(UninstallSessionTest, ADroppedBundleIsReadAndInspectedOrRefusedWithAReason)
{
    const InstalledAppRecord lumen = makeApp(u"Lumen"_s);
    struct Case {
        const char* name;
        QUrl url;
        QString report;
    };
    // A remote URL, a plain file and an unreadable .app path each end in an error toast; a real
    // bundle opens the uninstaller.
    const std::vector<Case> cases{
        {"not a file", QUrl(u"https://example.com/Lumen.app"_s),
            u"error toast Please drop a valid macOS .app bundle."_s},
        {"not a bundle", QUrl::fromLocalFile(library(u"notes.txt"_s)),
            u"error toast Please drop a valid macOS .app bundle."_s},
        {"unreadable", QUrl::fromLocalFile(home.applications() + u"/Missing.app"_s),
            u"error toast Could not read app bundle metadata."_s},
        {"a bundle", QUrl::fromLocalFile(lumen.path + u"/"_s), u"uninstaller"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.events.clear();
        session.inspectDroppedAppURL(c.url);
        // Waits for the first report, since it may only arrive once the dropped item has been
        // read.
        ASSERT_TRUE(waitUntil([&] { return !host.events.isEmpty(); }));
        EXPECT_EQ(host.events.first(), c.report);
    }
    ASSERT_TRUE(waitUntil([&] { return !session.isScanning(); }));
    // The trailing slash of the dropped URL is gone from the target's path.
    EXPECT_EQ(session.target()->path, lumen.path);
}

} // namespace
