/*
 * Tests UpdateConfigStore, which keeps a settings document and an update history as JSON files in
 * one folder. Each test gets a fresh fixture and temporary home. The fixture writes and reads raw
 * files there, lists the copies the store sets aside, and seeds a history through the store
 * itself. The tests cover defaults, the history limit, the cut of long details between characters,
 * and the setting aside of unreadable or special files. They also cover changes made by several
 * processes and by forked copies that hold reads, and failed or full-disk writes. withoutBlocking
 * runs loads and saves that could block on a FIFO on a separate thread, so a hang fails the test
 * instead.
 */
#include "core/records/UpdateConfigStore.h"
#include "kit/platform/TruneSafeFile.h"
#include "tests/support/HeldStoreLock.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestWaits.h"
#include "tests/support/TextsOf.h"
#include "tests/support/TinyFileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Base time in UTC with no fraction of a second. entry(n) offsets it by n whole seconds, so each
// entry has a distinct timestamp that survives the store's whole-second format.
const QDateTime march1(QDate(2025, 3, 1), QTime(8, 30), Qt::UTC);

// A successful upgrade entry with a fresh id, named after n so tests can follow order by name. For
// example, entry(3) is "app-3", stamped three seconds after march1.
UpdateLogEntry entry(int n)
{
    return UpdateLogEntry(QUuid::createUuid(), march1.addSecs(n), QStringLiteral("app-%1").arg(n),
        UpdateLogAction::brewUpgrade, std::nullopt, QStringLiteral("2.0"), UpdateLogStatus::success, QString());
}

QStringList namesOf(const std::vector<UpdateLogEntry>& history)
{
    // Keeps only the app names in the order the store returned them, so the order of a history can
    // be compared as a string list.
    return textsOf(history, &UpdateLogEntry::appName);
}

// "<name>.bad-" and a UTC time in whole seconds, with no counter.
bool isSetAsideName(const QString& candidate, const QString& name)
{
    const QString prefix = name + QStringLiteral(".bad-");
    // The pattern must match the whole remainder, so a numbered copy such as one ending in "Z-1"
    // is rejected here. SetAsideNamesNeverReplaceEarlierCopies checks those numbered copies
    // separately.
    return candidate.startsWith(prefix)
        && QRegularExpression(QStringLiteral(R"(^\d{8}T\d{6}Z$)")).match(candidate.mid(prefix.size())).hasMatch();
}

// The settings of a fresh installation, spelled out.
TruneUpdateConfig defaults()
{
    // Compared with what loadConfig returns when nothing readable is stored. Any change to the
    // store's fresh-install values must be repeated here.
    return TruneUpdateConfig{.ignoredBundleIDs = {},
        .autoCheckIntervalHours = 6,
        .watchTrashForLeftovers = true,
        .includePrereleases = false,
        .autoCleanupAfterBrewUpgrade = false,
        .includeHomebrewFormulaeInBadge = false};
}

// gtest constructs the fixture anew for each test, so each test has its own home and every path
// below is derived from it.
class UpdateConfigStoreTest : public ::testing::Test {
protected:
    // DefaultDirectoryIsInTheUserDataFolder expects defaultDirectoryURL to equal exactly this
    // path.
    QString directory() const { return home.dataHome() + QStringLiteral("/Quorvane/TruneUpdate"); }
    QString file(const QString& name) const { return directory() + QLatin1Char('/') + name; }

    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        // The folder may not exist yet, because tests plant files before the store has written
        // anything.
        QDir().mkpath(directory());
        QFile out(file(name));
        // An ASSERT in a void helper returns only from this helper, so the calling test goes on
        // after a failed open.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    QByteArray readFile(const QString& name) const
    {
        QFile in(file(name));
        // A missing or unopenable file reads as empty bytes, so comparisons with expected content
        // fail instead of erroring.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // The copies the store set aside for `name`, oldest name first.
    QStringList setAside(const QString& name) const
    {
        // AllEntries and System also list folders and FIFOs that were set aside. Sorting by name
        // puts older copies first, because the timestamps have a fixed width of digits.
        return QDir(directory())
            .entryList({name + QStringLiteral(".bad-*")}, QDir::AllEntries | QDir::System, QDir::Name);
    }

    // `count` entries written by the store itself, newest (0) first.
    void writeHistory(int count) const
    {
        // The limit of 1000 keeps the seeding from trimming anything, so the store under test
        // applies its own limit later.
        UpdateConfigStore writer(directory(), 1000);
        std::vector<UpdateLogEntry> history;
        // entry(0) goes in first and the tests treat it as newest, so saveHistory is relied on to
        // keep the vector's order. On disk this is app-0 down to app-(count-1).
        for (int i = 0; i < count; ++i)
            history.push_back(entry(i));
        writer.saveHistory(history);
    }

    // Runs `work` on another thread so that a store blocked on a FIFO fails the test instead of
    // hanging it; a reader stuck on a FIFO is released by opening its writing end.
    template <typename Work> auto withoutBlocking(Work work) const
    {
        // std::launch::async forces a new thread, so wait_for can really time out while the work
        // is blocked.
        auto running = std::async(std::launch::async, work);
        if (running.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            ADD_FAILURE() << "the store blocked";
            // The future's destructor would wait for the stuck thread as well, so the test keeps
            // opening the writing end of both documents. Without O_NONBLOCK this open could itself
            // block. When no reader waits on a FIFO, the open fails and nothing happens.
            while (running.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) {
                for (const QString& name : {u"config.json"_s, u"history.json"_s})
                    ::close(::open(QFile::encodeName(file(name)).constData(), O_WRONLY | O_NONBLOCK));
            }
        }
        // get() returns the work's value, or rethrows its exception, so callers can destructure
        // the result.
        return running.get();
    }

    TempHome home;
};

} // namespace

TEST_F(UpdateConfigStoreTest, DefaultDirectoryIsInTheUserDataFolder)
{
    EXPECT_EQ(UpdateConfigStore::defaultDirectoryURL(), directory());
    const UpdateConfigStore store(UpdateConfigStore::defaultDirectoryURL(), 500);
    EXPECT_EQ(store.configURL(), file(QStringLiteral("config.json")));
    EXPECT_EQ(store.historyURL(), file(QStringLiteral("history.json")));
}

TEST_F(UpdateConfigStoreTest, FreshInstallationReadsDefaultsAndCreatesNothing)
{
    const UpdateConfigStore store(directory(), 500);
    // With no files stored, every load gives defaults or an empty history.
    EXPECT_EQ(store.loadConfig(), defaults());
    EXPECT_TRUE(store.loadHistory().empty());
    EXPECT_TRUE(store.loadHistoryBetweenWrites().empty());
    // Loading must create neither the store's folder nor its parent in the data home.
    EXPECT_FALSE(QFileInfo::exists(home.dataHome() + QStringLiteral("/Quorvane")));
}

TEST_F(UpdateConfigStoreTest, HistoryLimitIsAtLeastTen)
{
    // Each pair is the given limit and the limit kept. Anything below ten, including zero and
    // negative numbers, becomes ten. Ten and above are kept unchanged.
    const std::pair<qint64, qint64> limits[] = {{0, 10}, {-5, 10}, {3, 10}, {10, 10}, {11, 11}, {500, 500}};
    for (const auto& [given, kept] : limits) {
        SCOPED_TRACE(given);
        EXPECT_EQ(UpdateConfigStore(directory(), given).maxHistoryCount(), kept);
    }
    UpdateConfigStore store(directory(), 3);
    std::vector<UpdateLogEntry> returned;
    // With the limit raised from 3 to 10, twelve appends drop the two oldest, app-0 and app-1.
    // What is left runs from app-11 down to app-2.
    for (int i = 0; i < 12; ++i)
        returned = store.appendHistory(entry(i));
    EXPECT_EQ(returned.size(), 10u);
    EXPECT_EQ(returned.front().appName, QStringLiteral("app-11"));
    EXPECT_EQ(returned.back().appName, QStringLiteral("app-2"));
    // appendHistory returns the history as stored after the append, the same list a later load
    // reads.
    EXPECT_EQ(store.loadHistory(), returned);
}

TEST_F(UpdateConfigStoreTest, AppendToAFullHistoryDropsTheOldest)
{
    // Seeded as app-0 (newest) to app-9. Appending app-99 at the front pushes app-9 out, so the
    // list runs app-99, app-0 … app-8.
    writeHistory(10);
    UpdateConfigStore store(directory(), 10);
    const std::vector<UpdateLogEntry> history = store.appendHistory(entry(99));
    ASSERT_EQ(history.size(), 10u);
    EXPECT_EQ(history.front().appName, QStringLiteral("app-99"));
    EXPECT_EQ(history.back().appName, QStringLiteral("app-8"));
    EXPECT_EQ(store.loadHistory(), history);
}

TEST_F(UpdateConfigStoreTest, LongerHistoryOnDiskIsReadWholeAndTrimmedOnAppend)
{
    // Fifteen entries are written under a larger limit. Loading does not trim them, but the next
    // append trims to ten. That trim is not treated as damage, so nothing is set aside.
    writeHistory(15);
    UpdateConfigStore store(directory(), 10);
    EXPECT_EQ(store.loadHistory().size(), 15u);
    EXPECT_EQ(store.appendHistory(entry(99)).size(), 10u);
    EXPECT_EQ(store.loadHistory().size(), 10u);
    EXPECT_TRUE(setAside(QStringLiteral("history.json")).isEmpty());
}

// A failed brew command keeps its error output: 32 KB of control characters take six bytes each
// in JSON, so kept whole a few dozen of them would make a document the store refuses to read.
TEST_F(UpdateConfigStoreTest, LongDetailsAreCutSoTheHistoryNeverResetsItself)
{
    // Each entry here holds 32768 × 6 = 196,608 bytes of JSON before the cut.
    const QString stderrTail = QString(32 * 1024, QChar(0x01));
    UpdateConfigStore store(directory(), 200);
    // A limit of 200 means the count never trims these 120 entries. Only the cut of details keeps
    // the document readable.
    for (int n = 0; n < 120; ++n) {
        UpdateLogEntry failure = entry(n);
        failure.status = UpdateLogStatus::failed;
        failure.details = stderrTail;
        store.appendHistory(failure);
    }
    const std::vector<UpdateLogEntry> history = store.loadHistory();
    ASSERT_EQ(history.size(), 120u) << "the history was set aside and started over";
    EXPECT_EQ(history.front().appName, u"app-119"_s);
    // A cut detail is exactly maxDetailsLength long including its ending ellipsis, so the text
    // kept before it is one unit shorter.
    EXPECT_EQ(history.front().details.size(), UpdateConfigStore::maxDetailsLength);
    EXPECT_TRUE(history.front().details.endsWith(QChar(0x2026)));
    EXPECT_TRUE(setAside(u"history.json"_s).isEmpty());
}

TEST_F(UpdateConfigStoreTest, DetailsAreCutBetweenCharacters)
{
    const qsizetype limit = UpdateConfigStore::maxDetailsLength;
    struct Case {
        const char* name;
        QString details;
        QString kept; // before the ellipsis
    };
    // limit−2 units of 'a'. A two-unit character placed after them covers units limit−2 and
    // limit−1. With one unit kept for the ellipsis, the text may end at limit−1, which is inside
    // that character, so the whole character is dropped.
    const QString as = QString(limit - 2, u'a');
    // The cut falls inside the character, between two of its code points.
    const QString beforeLastPair = QString(limit - 3, u'a');
    // Worked case for the family: man, ZWJ and woman start at units limit−4, limit−2 and limit−1.
    // The cut at limit−1 falls inside the cluster, so all of it goes. A single cluster longer than
    // the limit cannot be dropped whole, so it is cut at a code point boundary instead. In the
    // last case, the boundary that would fall between the two halves of U+E0100 moves back by one
    // unit.
    const std::vector<Case> cases{
        {"an emoji across the cut", as + u"\U0001F600zz"_s, as},
        {"an emoji's skin tone across the cut", beforeLastPair + u"\U0001F44D\U0001F3FDzz"_s, beforeLastPair},
        {"a flag across the cut", beforeLastPair + u"\U0001F1F9\U0001F1F7zz"_s, beforeLastPair},
        {"a family across the cut", QString(limit - 4, u'a') + u"\U0001F468\u200D\U0001F469\u200D\U0001F467zz"_s,
            QString(limit - 4, u'a')},
        {"a letter with two accents across the cut", as + u"e\u0301\u0323tail"_s, as},
        {"one endless cluster", u"x"_s + QString(3 * limit, QChar(0x0301)), u"x"_s + QString(limit - 2, QChar(0x0301))},
        // U+E0100, a variation selector outside the BMP, extends the cluster like the accents.
        {"a surrogate pair in an endless cluster",
            u"x"_s + QString(limit - 3, QChar(0x0301)) + u"\U000E0100"_s + QString(10, QChar(0x0301)),
            u"x"_s + QString(limit - 3, QChar(0x0301))},
    };
    // A limit of ten is enough, because each case stores one entry and clears it before the next
    // case.
    UpdateConfigStore store(directory(), 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateLogEntry failure = entry(1);
        failure.details = c.details;
        ASSERT_EQ(store.appendHistory(failure).size(), 1u);
        const QString details = store.loadHistory().front().details;
        EXPECT_EQ(details, c.kept + QChar(0x2026));
        store.clearHistory();
    }
    UpdateLogEntry exact = entry(2);
    // Exactly limit units: nothing is cut and no ellipsis is added.
    exact.details = QString(limit, u'z');
    EXPECT_EQ(store.appendHistory(exact).front().details, exact.details) << "details at the limit stay whole";
}

TEST_F(UpdateConfigStoreTest, AHistoryTooLargeToReadBackLosesItsOldestEntriesInstead)
{
    // 12,000 bytes of JSON an entry even after the cut: far more entries than fit in one document.
    const qsizetype entries = UpdateConfigStore::maxDocumentBytes / 10'000;
    std::vector<UpdateLogEntry> history;
    for (qsizetype n = 0; n < entries; ++n) {
        UpdateLogEntry failure = entry(int(n));
        failure.details = QString(UpdateConfigStore::maxDetailsLength, QChar(0x01));
        history.push_back(failure);
    }
    // The count limit equals the number of entries, so only the document size can force a trim,
    // and the store must drop the oldest entries until the document fits.
    UpdateConfigStore store(directory(), entries);
    store.saveHistory(history);
    const std::vector<UpdateLogEntry> stored = store.loadHistory();
    ASSERT_FALSE(stored.empty()) << "the store wrote a document it refuses to read";
    EXPECT_LT(stored.size(), history.size());
    // entry(0) was pushed first, so it is the newest entry and must be one of those kept.
    EXPECT_EQ(stored.front().appName, u"app-0"_s) << "the newest entries stay";
    EXPECT_LE(QFileInfo(file(u"history.json"_s)).size(), UpdateConfigStore::maxDocumentBytes);
}

TEST_F(UpdateConfigStoreTest, ClearHistoryLeavesAnEmptyArray)
{
    writeHistory(3);
    UpdateConfigStore store(directory(), 10);
    store.clearHistory();
    // Clearing writes an empty pretty-printed array instead of removing the file. trimmed() drops
    // the trailing newline.
    EXPECT_EQ(readFile(QStringLiteral("history.json")).trimmed(), QByteArray("[\n]"));
    EXPECT_TRUE(store.loadHistory().empty());
    EXPECT_TRUE(setAside(QStringLiteral("history.json")).isEmpty());
}

TEST_F(UpdateConfigStoreTest, TimestampsAreStoredInWholeSeconds)
{
    UpdateConfigStore store(directory(), 10);
    UpdateLogEntry appended = entry(0);
    // 750 ms past a whole second.
    appended.timestamp = march1.addMSecs(750);
    const std::vector<UpdateLogEntry> returned = store.appendHistory(appended);
    EXPECT_EQ(returned.front(), appended);
    // The stored seconds stay at :00 instead of rounding up to :01, so the fraction is dropped,
    // not rounded.
    EXPECT_TRUE(readFile(QStringLiteral("history.json")).contains("\"timestamp\": \"2025-03-01T08:30:00Z\""));
    const std::vector<UpdateLogEntry> loaded = store.loadHistory();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded.front().timestamp, march1);
    UpdateLogEntry withoutFraction = appended;
    withoutFraction.timestamp = march1;
    // Apart from the timestamp, every field of the entry survives the round trip.
    EXPECT_EQ(loaded.front(), withoutFraction);
}

TEST_F(UpdateConfigStoreTest, ConfigIsWrittenPrettyWithSortedKeys)
{
    UpdateConfigStore store(directory(), 10);
    // The ids are deliberately unsorted, and the interval is zero. The keys come out sorted, but
    // the array keeps the given order. Zero is written and read back as is, not replaced by a
    // default.
    const TruneUpdateConfig config{.ignoredBundleIDs = {u"com.b"_s, u"com.a"_s},
        .autoCheckIntervalHours = 0,
        .watchTrashForLeftovers = false,
        .includePrereleases = true,
        .autoCleanupAfterBrewUpgrade = true,
        .includeHomebrewFormulaeInBadge = true};
    store.saveConfig(config);
    // Four-space indent, one key per line, and a trailing newline after the closing brace.
    EXPECT_EQ(readFile(QStringLiteral("config.json")),
        QByteArray("{\n"
                   "    \"autoCheckIntervalHours\": 0,\n"
                   "    \"autoCleanupAfterBrewUpgrade\": true,\n"
                   "    \"ignoredBundleIDs\": [\n"
                   "        \"com.b\",\n"
                   "        \"com.a\"\n"
                   "    ],\n"
                   "    \"includeHomebrewFormulaeInBadge\": true,\n"
                   "    \"includePrereleases\": true,\n"
                   "    \"watchTrashForLeftovers\": false\n"
                   "}\n"));
    EXPECT_EQ(store.loadConfig(), config);
}

TEST_F(UpdateConfigStoreTest, ExtraKeyIsReadAndDroppedOnSave)
{
    // All six known keys plus one the store does not know.
    writeFile(QStringLiteral("config.json"),
        R"({"autoCheckIntervalHours":24,"autoCleanupAfterBrewUpgrade":false,"ignoredBundleIDs":["com.x"],)"
        R"("includeHomebrewFormulaeInBadge":false,"includePrereleases":false,"watchTrashForLeftovers":true,)"
        R"("theme":"dark"})");
    UpdateConfigStore store(directory(), 10);
    const TruneUpdateConfig loaded = store.loadConfig();
    // Fields not named take the struct's own default values. These must equal the file's other
    // keys for the comparison to hold.
    EXPECT_EQ(loaded, (TruneUpdateConfig{.ignoredBundleIDs = {u"com.x"_s}, .autoCheckIntervalHours = 24}));
    store.saveConfig(loaded);
    EXPECT_FALSE(readFile(QStringLiteral("config.json")).contains("theme"));
    // An unknown key alone does not make the document unreadable, so saving replaces it without a
    // copy.
    EXPECT_TRUE(setAside(QStringLiteral("config.json")).isEmpty());
}

TEST_F(UpdateConfigStoreTest, UnreadableConfigLoadsDefaultsAndSurvivesTheNextSave)
{
    // The cases are: only one key, one key missing, a key of the wrong type, broken JSON, and an
    // empty file. Each must load as the defaults.
    const QByteArray cases[] = {
        R"({"autoCheckIntervalHours":12})",
        R"({"autoCheckIntervalHours":12,"autoCleanupAfterBrewUpgrade":false,"ignoredBundleIDs":["com.keep.me"],)"
        R"("includePrereleases":false,"watchTrashForLeftovers":true})",
        R"({"autoCheckIntervalHours":"12"})",
        "{not json",
        "",
    };
    // A change alone is made on the settings shown, as the whole settings would be written.
    const TruneUpdateConfig shown{.ignoredBundleIDs = {u"com.example.shown"_s}, .includePrereleases = true};
    TruneUpdateConfig changed = shown;
    changed.autoCheckIntervalHours = 24;
    const struct {
        const char* label;
        std::function<void(UpdateConfigStore&)> save;
        TruneUpdateConfig saved;
    } saves[] = {
        {"the whole settings", [](UpdateConfigStore& store) { store.saveConfig(defaults()); }, defaults()},
        {"a change",
            [&](UpdateConfigStore& store) {
                // Nothing readable is stored, so the change is expected on top of shown, which
                // gives changed, not defaults with 24 hours.
                store.saveConfigChange([](TruneUpdateConfig& config) { config.autoCheckIntervalHours = 24; }, shown);
            },
            changed},
    };
    for (const auto& [label, save, saved] : saves) {
        for (const QByteArray& bytes : cases) {
            SCOPED_TRACE(label);
            SCOPED_TRACE(bytes.toStdString());
            // Each pair of save and case starts from an empty folder, so the count of set-aside
            // copies starts at zero.
            QDir(directory()).removeRecursively();
            writeFile(QStringLiteral("config.json"), bytes);
            UpdateConfigStore store(directory(), 10);
            EXPECT_EQ(store.loadConfig(), defaults());
            // Loading must leave the unreadable bytes untouched on disk.
            EXPECT_EQ(readFile(QStringLiteral("config.json")), bytes);

            save(store);
            const QStringList copies = setAside(QStringLiteral("config.json"));
            // Exactly one copy, holding the original bytes, and the new document reads back as
            // saved.
            ASSERT_EQ(copies.size(), 1);
            EXPECT_TRUE(isSetAsideName(copies[0], QStringLiteral("config.json"))) << copies[0].toStdString();
            EXPECT_EQ(readFile(copies[0]), bytes);
            EXPECT_EQ(store.loadConfig(), saved);

            // Once the file reads again, later saves simply replace it.
            store.saveConfig(defaults());
            // Still one copy: once a file reads again, it is replaced in place without setting it
            // aside.
            EXPECT_EQ(setAside(QStringLiteral("config.json")).size(), 1);
        }
    }
}

// Two copies of the program change their settings, each from what it read before the other's
// change landed (a copy that quits while the next one starts): each saves its change alone, made
// on what is stored then, so both changes are kept whichever lands first, and the document is the
// one a save of those settings as a whole writes.
TEST_F(UpdateConfigStoreTest, ChangesOfTwoCopiesToDifferentSettingsAreBothKeptInEitherOrder)
{
    using Change = std::function<void(TruneUpdateConfig&)>;
    const TruneUpdateConfig stored{.ignoredBundleIDs = {u"com.example.kept"_s}, .autoCheckIntervalHours = 12};
    // Applies both changes in turn. Each case touches different settings, or in the list case
    // gives the same result in either order, so one expected value covers both orders.
    const auto storedWith = [&](const Change& first, const Change& second) {
        TruneUpdateConfig config = stored;
        first(config);
        second(config);
        return config;
    };
    const struct {
        const char* label;
        Change one;
        Change other;
    } cases[] = {
        {"two switches", [](TruneUpdateConfig& config) { config.includePrereleases = true; },
            [](TruneUpdateConfig& config) { config.autoCleanupAfterBrewUpgrade = true; }},
        {"the period and a switch turned off", [](TruneUpdateConfig& config) { config.autoCheckIntervalHours = 1; },
            [](TruneUpdateConfig& config) { config.watchTrashForLeftovers = false; }},
        {"an app ignored and another restored",
            [](TruneUpdateConfig& config) { config.ignoredBundleIDs.append(u"com.example.new"_s); },
            [](TruneUpdateConfig& config) { config.ignoredBundleIDs.removeAll(u"com.example.kept"_s); }},
    };
    for (const auto& c : cases) {
        for (const bool otherFirst : {false, true}) {
            SCOPED_TRACE(c.label);
            SCOPED_TRACE(otherFirst ? "the other first" : "the one first");
            const QTemporaryDir folder;
            // A short-lived store writes the baseline, and two separate stores then stand for two
            // running copies of the program.
            UpdateConfigStore(folder.path(), 500).saveConfig(stored);
            UpdateConfigStore one(folder.path(), 500);
            UpdateConfigStore other(folder.path(), 500);
            // Each copy shows the settings as they were before either change.
            if (otherFirst)
                other.saveConfigChange(c.other, stored);
            one.saveConfigChange(c.one, stored);
            if (!otherFirst)
                other.saveConfigChange(c.other, stored);

            const TruneUpdateConfig both = storedWith(c.one, c.other);
            // The result of both changes, whichever copy saved first.
            EXPECT_EQ(one.loadConfig(), both);
            const QTemporaryDir wholeFolder;
            UpdateConfigStore whole(wholeFolder.path(), 500);
            whole.saveConfig(both);
            // A change must write byte for byte the document that a whole save of the combined
            // settings writes in a fresh folder. Reads are capped at 1 MiB.
            EXPECT_EQ(TruneSafeFile::readRegularFile(one.configURL(), 1 << 20),
                TruneSafeFile::readRegularFile(whole.configURL(), 1 << 20));
        }
    }
}

// The settings file goes while the program runs (deleted with its folder or alone, or left half
// written by a crash): a change is made on the settings the copy shows, so the others are kept as
// the user sees them rather than reset to the defaults; one another copy wrote, and that can be
// read, is still the one a change is made on. Either way the document is the one a save of those
// settings as a whole writes.
TEST_F(UpdateConfigStoreTest, AChangeWithNothingReadableStoredIsMadeOnTheSettingsShown)
{
    const TruneUpdateConfig shown{.ignoredBundleIDs = {u"com.example.shown"_s},
        .autoCheckIntervalHours = 12,
        .autoCleanupAfterBrewUpgrade = true};
    // Differs from shown in every field the test compares, so it is clear which settings the
    // change was made on.
    const TruneUpdateConfig otherCopys{.autoCheckIntervalHours = 24, .watchTrashForLeftovers = false};
    const auto prereleasesOn = [](TruneUpdateConfig config) {
        config.includePrereleases = true;
        return config;
    };
    const struct {
        const char* label;
        std::function<void()> meanwhile;
        TruneUpdateConfig saved;
    } cases[] = {
        {"the file deleted", [this] { QFile::remove(file(u"config.json"_s)); }, prereleasesOn(shown)},
        {"the folder deleted", [this] { QDir(directory()).removeRecursively(); }, prereleasesOn(shown)},
        {"a half-written file",
            [this] { writeFile(u"config.json"_s, R"({"autoCheckIntervalHours": 12, "autoCleanupAfterBrew)"); },
            prereleasesOn(shown)},
        {"another copy's settings written", [&] { UpdateConfigStore(directory(), 500).saveConfig(otherCopys); },
            prereleasesOn(otherCopys)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QDir(directory()).removeRecursively();
        UpdateConfigStore store(directory(), 500);
        // The stored file matches what is shown before the meanwhile step changes it.
        store.saveConfig(shown);
        c.meanwhile();

        store.saveConfigChange([](TruneUpdateConfig& config) { config.includePrereleases = true; }, shown);
        EXPECT_EQ(store.loadConfig(), c.saved);
        const QTemporaryDir wholeFolder;
        UpdateConfigStore whole(wholeFolder.path(), 500);
        whole.saveConfig(c.saved);
        // Compares the raw bytes with those of a whole save of the expected settings. value()
        // requires that the reference file was read.
        EXPECT_EQ(readFile(u"config.json"_s), TruneSafeFile::readRegularFile(whole.configURL(), 1 << 20).value());
    }
}

// A copy that quits holds the reads between writes until its process ends: such a read waits for it
// and returns the change that copy wrote last, while the others' saves never wait for it.
TEST_F(UpdateConfigStoreTest, AReadBetweenWritesWaitsForTheEndOfACopyThatQuits)
{
    UpdateConfigStore store(directory(), 500);
    store.saveConfig(defaults());
    // One pipe carries the child's signal that it holds the reads. The other carries the parent's
    // signal that the child may write its change and quit.
    int toQuitting[2];
    int fromQuitting[2];
    ASSERT_EQ(::pipe(toQuitting), 0);
    ASSERT_EQ(::pipe(fromQuitting), 0);
    const pid_t quitting = ::fork();
    ASSERT_GE(quitting, 0);
    // _exit ends the forked copy without running the test process's teardown or exit handlers. The
    // hold lasts until this process ends.
    if (quitting == 0) {
        UpdateConfigStore own(directory(), 500);
        own.holdReadsUntilExit();
        char signal = 'h';
        // If the handshake fails, the child exits with 1, which the parent reports through the
        // exit status.
        if (::write(fromQuitting[1], &signal, 1) != 1 || ::read(toQuitting[0], &signal, 1) != 1)
            ::_exit(1);
        // The child's change is based on defaults, yet the result must also keep the parent's 12
        // hours, saved while the child held the reads.
        own.saveConfigChange([](TruneUpdateConfig& config) { config.includePrereleases = true; }, defaults());
        ::_exit(0);
    }
    char signal = 0;
    // Do not go on until the child has taken its hold.
    ASSERT_EQ(::read(fromQuitting[0], &signal, 1), 1) << "the quitting copy holds the reads";

    // A plain change must not wait for the hold. If it blocks for ten seconds, withoutBlocking
    // fails the test.
    withoutBlocking([&] {
        store.saveConfigChange([](TruneUpdateConfig& config) { config.autoCheckIntervalHours = 12; }, defaults());
        return 0;
    });
    // The read between writes is expected to block, so it runs on a separate thread to be
    // observed.
    auto read = std::async(std::launch::async, [&] { return store.loadConfigBetweenWrites(); });
    const auto readEnded = [&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    // Polls until this process is reported waiting for a lock on the folder, or until the read has
    // already returned, which the next check reports as a failure.
    EXPECT_TRUE(waitUntil([&] { return processesWaitingForALockOn(directory()).contains(::getpid()) || readEnded(); }));
    EXPECT_FALSE(readEnded()) << "the read did not wait for the quitting copy";
    // Lets the child save its change and exit, which ends the hold.
    ASSERT_EQ(::write(toQuitting[1], "w", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(quitting, &status, 0), quitting);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Both changes combined: the parent's interval and the child's prereleases. The read returns
    // what was stored after the child's last write.
    TruneUpdateConfig expected = defaults();
    expected.autoCheckIntervalHours = 12;
    expected.includePrereleases = true;
    EXPECT_EQ(read.get(), expected);
    for (const int end : {toQuitting[0], toQuitting[1], fromQuitting[0], fromQuitting[1]})
        ::close(end);
}

// A copy quits in the first instant after its start, its read between writes still to come: that
// read does not wait for the hold of its own quit, which lasts until its process ends.
TEST_F(UpdateConfigStoreTest, AReadBetweenWritesNeverWaitsForItsOwnProcesssHold)
{
    UpdateConfigStore store(directory(), 500);
    store.saveConfig(defaults());
    const pid_t quitting = ::fork();
    ASSERT_GE(quitting, 0);
    if (quitting == 0) {
        // The same process holds the reads and then reads between writes. The read must return
        // instead of waiting on its own hold.
        store.holdReadsUntilExit();
        ::_exit(store.loadConfigBetweenWrites() == defaults() ? 0 : 1);
    }
    int status = 0;
    // Polls without blocking. If the child never ends, it is killed below so that the test run
    // does not hang.
    const bool ended = waitUntil([&] { return ::waitpid(quitting, &status, WNOHANG) == quitting; });
    if (!ended) {
        ::kill(quitting, SIGKILL);
        ::waitpid(quitting, &status, 0);
    }
    ASSERT_TRUE(ended) << "the read waited for its own process's hold";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(UpdateConfigStoreTest, UnreadableHistoryIsEmptyAndSurvivesTheNextAppend)
{
    // A valid entry and one whose status is not accepted. The first case shows that one bad entry
    // makes the whole array unreadable instead of being skipped.
    const QByteArray goodEntry = R"({"action":"brewUpgrade","appName":"wget","details":"",)"
                                 R"("id":"0E4F0C2A-6B1D-4E59-9C3B-2F1A7D5E8B40","status":"success",)"
                                 R"("timestamp":"2025-03-01T08:30:00Z"})";
    const QByteArray badEntry = R"({"action":"brewUpgrade","appName":"git","details":"",)"
                                R"("id":"1E4F0C2A-6B1D-4E59-9C3B-2F1A7D5E8B40","status":"canceled",)"
                                R"("timestamp":"2025-03-01T08:31:00Z"})";
    // The cases are: an unaccepted status, a truncated array, an object instead of an array, and
    // an empty file.
    const QByteArray cases[] = {
        "[" + goodEntry + "," + badEntry + "]",
        "[" + goodEntry + ",",
        "{\"history\":[" + goodEntry + "]}",
        "",
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        QDir(directory()).removeRecursively();
        writeFile(QStringLiteral("history.json"), bytes);
        UpdateConfigStore store(directory(), 10);
        EXPECT_TRUE(store.loadHistory().empty());

        // Appending to an unreadable history starts over with the new entry alone, after setting
        // the old file aside.
        const std::vector<UpdateLogEntry> appended = store.appendHistory(entry(1));
        EXPECT_EQ(namesOf(appended), QStringList{QStringLiteral("app-1")});
        EXPECT_EQ(store.loadHistory(), appended);
        const QStringList copies = setAside(QStringLiteral("history.json"));
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(isSetAsideName(copies[0], QStringLiteral("history.json"))) << copies[0].toStdString();
        EXPECT_EQ(readFile(copies[0]), bytes);

        store.appendHistory(entry(2));
        // The file now reads, so the second append makes no further copy.
        EXPECT_EQ(setAside(QStringLiteral("history.json")).size(), 1);
    }
}

TEST_F(UpdateConfigStoreTest, ClearingAnUnreadableHistoryKeepsIt)
{
    // Clearing an unreadable history still sets the damaged bytes aside before writing the empty
    // array.
    writeFile(QStringLiteral("history.json"), "not json");
    UpdateConfigStore store(directory(), 10);
    store.clearHistory();
    EXPECT_EQ(readFile(QStringLiteral("history.json")).trimmed(), QByteArray("[\n]"));
    const QStringList copies = setAside(QStringLiteral("history.json"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readFile(copies[0]), QByteArray("not json"));
}

TEST_F(UpdateConfigStoreTest, AFolderInThePlaceOfTheHistoryIsMovedAside)
{
    // The folder has content, so it cannot be treated as empty. It must be moved aside together
    // with its content.
    QDir().mkpath(file(QStringLiteral("history.json/inner")));
    UpdateConfigStore store(directory(), 10);
    EXPECT_TRUE(store.loadHistory().empty());
    store.appendHistory(entry(1));
    EXPECT_EQ(store.loadHistory().size(), 1u);
    const QStringList copies = setAside(QStringLiteral("history.json"));
    ASSERT_EQ(copies.size(), 1);
    // The inner folder travels with the copy.
    EXPECT_TRUE(QFileInfo(file(copies[0] + QStringLiteral("/inner"))).isDir());
}

TEST_F(UpdateConfigStoreTest, SetAsideNamesNeverReplaceEarlierCopies)
{
    // Occupy the plain names of the next few seconds so the store has to number its copy.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList occupied;
    for (int second = 0; second < 5; ++second) {
        const QString name = QStringLiteral("history.json.bad-")
            + now.addSecs(second).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        writeFile(name, "earlier copy");
        occupied.append(name);
    }
    writeFile(QStringLiteral("history.json"), "damaged");
    UpdateConfigStore store(directory(), 10);
    store.appendHistory(entry(1));

    const QStringList copies = setAside(QStringLiteral("history.json"));
    // Five occupied names plus the one new copy.
    ASSERT_EQ(copies.size(), 6);
    for (const QString& name : occupied)
        EXPECT_EQ(readFile(name), QByteArray("earlier copy")) << name.toStdString();
    // Only the store's copy carries a counter after the Z.
    const QStringList numbered = copies.filter(QRegularExpression(QStringLiteral(R"(Z-1$)")));
    ASSERT_EQ(numbered.size(), 1);
    EXPECT_EQ(readFile(numbered[0]), QByteArray("damaged"));
}

TEST_F(UpdateConfigStoreTest, DeletedFolderIsRecreatedOnSave)
{
    UpdateConfigStore store(directory(), 10);
    store.saveConfig(defaults());
    // Removes the store's folder and its parent, so the next save must create the whole path
    // again.
    ASSERT_TRUE(QDir(home.dataHome() + QStringLiteral("/Quorvane")).removeRecursively());
    const TruneUpdateConfig changed{.ignoredBundleIDs = {u"com.example.a"_s}, .autoCheckIntervalHours = 3};
    store.saveConfig(changed);
    EXPECT_EQ(store.loadConfig(), changed);
    store.appendHistory(entry(1));
    EXPECT_EQ(store.loadHistory().size(), 1u);
}

TEST_F(UpdateConfigStoreTest, AFailedWriteReturnsWhatIsOnDisk)
{
    // A plain file where a folder of the path should be: nothing can be created below it.
    const QString blocker = home.filePath(QStringLiteral("blocker"));
    QFile blockerFile(blocker);
    ASSERT_TRUE(blockerFile.open(QIODevice::WriteOnly));
    blockerFile.close();
    UpdateConfigStore store(blocker + QStringLiteral("/TruneUpdate"), 10);
    // appendHistory returns what is on disk, which is nothing here, not a list that includes the
    // entry that was not written.
    EXPECT_TRUE(store.appendHistory(entry(1)).empty()) << "the entry the view would show is not stored";
    store.saveConfig(defaults());
    EXPECT_TRUE(store.loadHistory().empty());
    // The store must not remove or replace the file in its way.
    EXPECT_TRUE(QFileInfo(blocker).isFile());
}

TEST_F(UpdateConfigStoreTest, AFullDiskKeepsTheStoredSettingsAndHistory)
{
    // A small filesystem mounted at the store's folder. The test is skipped when it cannot be
    // mounted.
    const TinyFileSystem disk(directory());
    if (!disk.isMounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    UpdateConfigStore store(directory(), 10);
    const TruneUpdateConfig stored{.ignoredBundleIDs = {u"com.example.kept"_s}, .includePrereleases = true};
    store.saveConfig(stored);
    const std::vector<UpdateLogEntry> storedHistory = store.appendHistory(entry(1));
    // Filled again before each step, in case an earlier one freed space.
    ASSERT_TRUE(disk.fill());
    // The failed save leaves the earlier settings readable and unchanged.
    store.saveConfig(TruneUpdateConfig{.autoCheckIntervalHours = 1});
    EXPECT_EQ(store.loadConfig(), stored);

    ASSERT_TRUE(disk.fill());
    EXPECT_EQ(store.appendHistory(entry(2)), storedHistory) << "what is on disk, not the entry that was lost";
    EXPECT_EQ(store.loadHistory(), storedHistory);
    ASSERT_TRUE(disk.fill());
    // A clear that cannot write must not have emptied or removed the stored history first.
    store.clearHistory();
    EXPECT_EQ(store.loadHistory(), storedHistory);
}

// What a hostile or broken setup could leave where a document belongs. None of them is read:
// loading gives the defaults without blocking, and the next save sets the thing aside and
// writes a plain file in its place.
TEST_F(UpdateConfigStoreTest, SpecialFilesInThePlaceOfTheDocumentsAreNotRead)
{
    // A folder with real documents, used as a symlink target. It is checked at the end to make
    // sure it was not changed.
    const QString elsewhere = home.filePath(u"elsewhere"_s);
    UpdateConfigStore(elsewhere, 10).saveConfig(TruneUpdateConfig{.autoCheckIntervalHours = 48});
    UpdateConfigStore(elsewhere, 10).appendHistory(entry(7));
    const auto elsewhereConfig = TruneSafeFile::readRegularFile(elsewhere + u"/config.json"_s, 4096);
    ASSERT_TRUE(elsewhereConfig.has_value());

    struct Case {
        const char* name;
        std::function<bool(const QString& documentName)> plant;
    };
    // A FIFO would block an ordinary open for reading, and a link to /dev/zero never ends. A link
    // to a valid document must not be followed either, even though its content reads.
    const Case cases[] = {
        {"FIFO", [&](const QString& name) { return ::mkfifo(QFile::encodeName(file(name)).constData(), 0600) == 0; }},
        {"link to /dev/zero", [&](const QString& name) { return QFile::link(u"/dev/zero"_s, file(name)); }},
        {"link to a readable document",
            [&](const QString& name) { return QFile::link(elsewhere + u'/' + name, file(name)); }},
    };
    const QStringList documents{u"config.json"_s, u"history.json"_s};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(directory()).removeRecursively();
        QDir().mkpath(directory());
        for (const QString& name : documents)
            ASSERT_TRUE(c.plant(name));
        UpdateConfigStore store(directory(), 10);

        const auto [config, history]
            = withoutBlocking([&] { return std::pair(store.loadConfig(), store.loadHistory()); });
        EXPECT_EQ(config, defaults());
        EXPECT_TRUE(history.empty());

        withoutBlocking([&] {
            store.saveConfig(defaults());
            return store.appendHistory(entry(1));
        });
        for (const QString& name : documents) {
            SCOPED_TRACE(name.toStdString());
            const QFileInfo written(file(name));
            // Each document must now be a regular file, not the planted link or FIFO, and exactly
            // one copy is set aside per name.
            EXPECT_TRUE(written.isFile() && !written.isSymLink());
            EXPECT_EQ(setAside(name).size(), 1);
        }
        EXPECT_EQ(store.loadConfig(), defaults());
        EXPECT_EQ(namesOf(store.loadHistory()), QStringList{u"app-1"_s});
    }
    // Replacing the links must not have written through them to their targets.
    EXPECT_EQ(
        TruneSafeFile::readRegularFile(elsewhere + u"/config.json"_s, 4096).value_or(QByteArray()), *elsewhereConfig);
    EXPECT_EQ(namesOf(UpdateConfigStore(elsewhere, 10).loadHistory()), QStringList{u"app-7"_s});
}

// A full history takes far longer to read and decode than to write: the append a quit waits for
// reads it once, and knows from that read whether the file may be replaced.
TEST_F(UpdateConfigStoreTest, AnAppendOpensTheHistoryOnce)
{
    struct Case {
        const char* name;
        std::function<void()> plant;
        qsizetype setAside;
    };
    const Case cases[] = {
        {"readable", [&] { writeHistory(3); }, 0},
        {"damaged", [&] { writeFile(u"history.json"_s, "[{"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(directory()).removeRecursively();
        c.plant();
        // Non-blocking, so the read loop below ends once the queue is drained.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        // Closes are watched too: the kernel merges an event into an identical one just before it.
        ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(directory()).constData(), IN_OPEN | IN_CLOSE), 0);

        UpdateConfigStore(directory(), 10).appendHistory(entry(9));

        // The kernel queues each event as the file is opened, so all of them are here by now.
        int opens = 0;
        // The buffer is aligned, so the records can be read through an inotify_event pointer.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t count; (count = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < count;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events for entries inside the watched folder carry a name. len is zero for
                // events about the folder itself.
                if ((event->mask & IN_OPEN) && event->len > 0 && QByteArray(event->name) == "history.json")
                    ++opens;
                // Each record is the fixed header plus len bytes of padded name.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        ::close(watch);
        // Exactly one open names history.json, whether it was readable or damaged. Setting it
        // aside and writing the new document do not open it a second time.
        EXPECT_EQ(opens, 1);
        EXPECT_EQ(setAside(u"history.json"_s).size(), c.setAside);
    }
}

// Several processes append at once, as the program and its helpers may; each one's entries
// are all kept, in the order it wrote them.
TEST_F(UpdateConfigStoreTest, ConcurrentAppendsFromSeveralProcessesAreAllKept)
{
    // Four writers with thirty appends each give 120 entries, below the limit of 500, so the count
    // never trims.
    constexpr int writers = 4;
    constexpr int appendsPerWriter = 30;
    std::vector<pid_t> children;
    for (int writer = 0; writer < writers; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each child has its own store, so the appends from different processes overlap.
            UpdateConfigStore store(directory(), 500);
            for (int i = 0; i < appendsPerWriter; ++i) {
                UpdateLogEntry appended = entry(i);
                appended.appName = u"writer-%1-%2"_s.arg(writer).arg(i);
                store.appendHistory(appended);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const QStringList names = namesOf(UpdateConfigStore(directory(), 500).loadHistory());
    // No append was lost to another process's write.
    EXPECT_EQ(names.size(), writers * appendsPerWriter);
    for (int writer = 0; writer < writers; ++writer) {
        SCOPED_TRACE(writer);
        QStringList newestFirst;
        // Each append goes to the front, so a writer's entries are expected from its last (29)
        // down to its first (0).
        for (int i = appendsPerWriter - 1; i >= 0; --i)
            newestFirst.append(u"writer-%1-%2"_s.arg(writer).arg(i));
        // Filtering by prefix keeps only this writer's entries, which must appear in the order it
        // wrote them.
        EXPECT_EQ(names.filter(QRegularExpression(u"^writer-%1-"_s.arg(writer))), newestFirst);
    }
}
