/*
 * Tests InstalledAppScanner on bundles built with BundleMaker in a temporary home: discovery of
 * .app bundles in given folders, reading each bundle's Info.plist into an InstalledAppRecord with
 * its fallbacks and origin, sizes taken through FastDirectorySizeReader's cache, and the scan's
 * concurrency bound, observer hooks, stop tokens and locale-aware sorting. Most tests go through
 * the fixture's scan, which never asks for sizes and defaults to eight inspections at once under a
 * fixed English locale. InspectionGate turns the observer's started and finished hooks into a
 * barrier, so the highest number of inspections seen running together is the bound the scan really
 * keeps.
 */
#include "core/inventory/InstalledAppScanner.h"
#include "core/inventory/FastDirectorySizeReader.h"
#include "tests/support/BundleMaker.h"
#include "tests/support/TempHome.h"
#include "tests/support/TextsOf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace {

using namespace BundleMaker;
using namespace Qt::StringLiterals;
using InstalledAppScanner::inspectAppBundle;
using InstalledAppScanner::scanInstalledApps;

// A fixed locale keeps the expected sort order independent of the machine running the tests.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

QVariantMap info(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    // QMap::insert replaces, so a key given twice keeps its last value.
    QVariantMap map;
    for (const auto& [key, value] : entries)
        map.insert(key, value);
    return map;
}

QStringList pathsOf(const std::vector<InstalledAppRecord>& records)
{
    return textsOf(records, &InstalledAppRecord::path);
}

QStringList namesOf(const std::vector<InstalledAppRecord>& records)
{
    return textsOf(records, &InstalledAppRecord::name);
}

class InstalledAppScannerTest : public ::testing::Test {
protected:
    QString applications() const { return m_home.filePath(QStringLiteral("Applications")); }
    QString app(const QString& relative) const { return applications() + QLatin1Char('/') + relative; }
    std::vector<InstalledAppRecord> scan(
        const QStringList& folders, int maxConcurrency = 8, const QLocale& locale = kEnglish) const
    {
        return scanInstalledApps(folders, false, maxConcurrency, locale);
    }

    TempHome m_home;
};

TEST_F(InstalledAppScannerTest, DefaultFoldersAreTheSystemAndTheUserApplicationsFolders)
{
    // Exactly these two folders, the system one first.
    EXPECT_EQ(InstalledAppScanner::defaultSearchDirectories(),
        QStringList({QStringLiteral("/Applications"), applications()}));
}

TEST_F(InstalledAppScannerTest, BundlesAreFoundAtTheTopLevelAndOneFolderDown)
{
    makeAppBundle(app(QStringLiteral("Editor.app")));
    makeAppBundle(app(QStringLiteral("Shouting.APP")));
    writeFile(app(QStringLiteral("Plain.app")), QByteArrayLiteral("not a folder"));
    writeFile(app(QStringLiteral("notes.txt")), QByteArrayLiteral("notes"));
    makeAppBundle(app(QStringLiteral("Utilities/Tool.app")));
    makeAppBundle(app(QStringLiteral("Utilities/Deeper/TooDeep.app")));
    makeAppBundle(app(QStringLiteral(".Hidden.app")));
    makeAppBundle(app(QStringLiteral("Utilities/.Secret.app")));
    makeAppBundle(app(QStringLiteral(".Folder/Inner.app")));
    makeAppBundle(m_home.filePath(QStringLiteral("Elsewhere/Real.app")));
    makeAppBundle(m_home.filePath(QStringLiteral("Elsewhere/Other.app")));
    makeSymlink(m_home.filePath(QStringLiteral("Elsewhere")), app(QStringLiteral("LinkedFolder")));
    makeSymlink(m_home.filePath(QStringLiteral("Elsewhere/Real.app")), app(QStringLiteral("Link.app")));
    makeSymlink(m_home.filePath(QStringLiteral("Nowhere.app")), app(QStringLiteral("Broken.app")));
    makeFifo(app(QStringLiteral("Pipe.app")));

    // Found: a real bundle, a link named .app that points at a bundle (listed under the link's own
    // path), an upper-case suffix, and a bundle one folder down. Left out: a plain file named
    // .app, a bundle two folders down, hidden names at either level or inside a hidden folder, a
    // link to a folder, a dangling link and a pipe. The list is sorted because only membership is
    // checked here.
    QStringList found = pathsOf(scan({applications()}));
    found.sort();
    EXPECT_EQ(found,
        QStringList({app(QStringLiteral("Editor.app")), app(QStringLiteral("Link.app")),
            app(QStringLiteral("Shouting.APP")), app(QStringLiteral("Utilities/Tool.app"))}));
}

TEST_F(InstalledAppScannerTest, FoldersWithoutBundlesGiveNothing)
{
    makeFolder(m_home.filePath(QStringLiteral("Empty")));
    makeFolder(m_home.filePath(QStringLiteral("Documents/Reports")));
    writeFile(m_home.filePath(QStringLiteral("file")), QByteArrayLiteral("x"));
    // No folders, a missing one, an empty one, one with only bundle-free subfolders, and a file
    // given as a folder.
    const QStringList cases[] = {
        {},
        {m_home.filePath(QStringLiteral("Missing"))},
        {m_home.filePath(QStringLiteral("Empty"))},
        {m_home.filePath(QStringLiteral("Documents"))},
        {m_home.filePath(QStringLiteral("file"))},
    };
    for (const QStringList& folders : cases) {
        SCOPED_TRACE(folders.join(QLatin1Char(',')).toStdString());
        EXPECT_TRUE(scan(folders).empty());
    }
}

TEST_F(InstalledAppScannerTest, BundleReachedTwiceIsListedOnce)
{
    makeAppBundle(app(QStringLiteral("Editor.app")));
    makeAppBundle(app(QStringLiteral("Utilities/Tool.app")));
    // The same folder twice, the same folder spelled with .. or ./ and a trailing slash, and
    // Utilities given on its own while also reached one level down. Each bundle must appear once,
    // under its cleaned path.
    const QStringList folderLists[] = {
        {applications(), applications()},
        {applications(), applications() + QStringLiteral("/../Applications/")},
        {applications(), app(QStringLiteral("Utilities")), applications() + QStringLiteral("/./")},
    };
    for (const QStringList& folders : folderLists) {
        SCOPED_TRACE(folders.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(pathsOf(scan(folders)),
            QStringList({app(QStringLiteral("Editor.app")), app(QStringLiteral("Utilities/Tool.app"))}));
    }
}

// One row of expectations for a bundle: the fields default to empty text, no feed and a direct
// origin, so each row states only what its case changes. `receipt` adds an App Store receipt to
// the bundle.
struct FieldCase {
    const char* label;
    QString bundleName;
    std::optional<QVariantMap> info;
    bool receipt = false;
    QString name{};
    QString bundleID{};
    QString installedVersion{};
    QString buildVersion{};
    std::optional<QString> sparkleFeedURL{};
    AppOriginKind origin = AppOriginKind::direct;
};

// A value counts only when it is text that is not blank once trimmed. The name falls back from the
// display name to CFBundleName to the bundle's file name without its suffix, the last untrimmed. A
// missing or blank short version is filled from the build version. Origin is chosen in order: the
// project's own identifier (case ignored, and com.quorvaneapps.tool does not match), then a
// receipt, then a feed; else direct.
TEST_F(InstalledAppScannerTest, InfoValuesCountOnlyAsNonBlankText)
{
    const QString feed = QStringLiteral("https://example.com/appcast.xml");
    const FieldCase cases[] = {
        {"display name preferred and trimmed", QStringLiteral("A.app"),
            info({{QStringLiteral("CFBundleDisplayName"), QStringLiteral(" Editor Pro\n")},
                {QStringLiteral("CFBundleName"), QStringLiteral("Editor")}}),
            false, QStringLiteral("Editor Pro")},
        {"blank display name falls through to the name", QStringLiteral("B.app"),
            info({{QStringLiteral("CFBundleDisplayName"), QStringLiteral(" \t\n")},
                {QStringLiteral("CFBundleName"), QStringLiteral("Editor")}}),
            false, QStringLiteral("Editor")},
        {"names that are not text give the file name", QStringLiteral("My.Tool.app"),
            info({{QStringLiteral("CFBundleDisplayName"), 42},
                {QStringLiteral("CFBundleName"), QVariantList{QStringLiteral("x")}}}),
            false, QStringLiteral("My.Tool")},
        {"no names give the file name untrimmed", QStringLiteral(" Spaced .app"), info({}), false,
            QStringLiteral(" Spaced ")},
        {"identifier and both versions", QStringLiteral("C.app"),
            info({{QStringLiteral("CFBundleIdentifier"), QStringLiteral(" com.example.editor ")},
                {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.1")},
                {QStringLiteral("CFBundleVersion"), QStringLiteral("412")}}),
            false, QStringLiteral("C"), QStringLiteral("com.example.editor"), QStringLiteral("2.1"),
            QStringLiteral("412")},
        {"build version stands in for a missing short version", QStringLiteral("D.app"),
            info({{QStringLiteral("CFBundleVersion"), QStringLiteral("1234")}}), false, QStringLiteral("D"), QString(),
            QStringLiteral("1234"), QStringLiteral("1234")},
        {"build version stands in for a blank short version", QStringLiteral("E.app"),
            info({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("  ")},
                {QStringLiteral("CFBundleVersion"), QStringLiteral("7")}}),
            false, QStringLiteral("E"), QString(), QStringLiteral("7"), QStringLiteral("7")},
        {"numeric version counts as absent", QStringLiteral("F.app"),
            info({{QStringLiteral("CFBundleShortVersionString"), 3}, {QStringLiteral("CFBundleVersion"), 3}}), false,
            QStringLiteral("F")},
        {"own identifier wins over receipt and feed", QStringLiteral("G.app"),
            info({{QStringLiteral("CFBundleIdentifier"), QStringLiteral("COM.QUORVANE.Tool")},
                {QStringLiteral("SUFeedURL"), feed}}),
            true, QStringLiteral("G"), QStringLiteral("COM.QUORVANE.Tool"), QString(), QString(), feed,
            AppOriginKind::quorvane},
        {"identifier that only looks like ours", QStringLiteral("H.app"),
            info({{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quorvaneapps.tool")}}), false,
            QStringLiteral("H"), QStringLiteral("com.quorvaneapps.tool")},
        {"receipt wins over feed", QStringLiteral("I.app"), info({{QStringLiteral("SUFeedURL"), feed}}), true,
            QStringLiteral("I"), QString(), QString(), QString(), feed, AppOriginKind::appStore},
        {"feed makes it sparkle", QStringLiteral("J.app"),
            info({{QStringLiteral("SUFeedURL"), QStringLiteral(" ") + feed}}), false, QStringLiteral("J"), QString(),
            QString(), QString(), feed, AppOriginKind::sparkle},
        {"blank feed is no feed", QStringLiteral("K.app"), info({{QStringLiteral("SUFeedURL"), QStringLiteral("\n")}}),
            false, QStringLiteral("K")},
        {"no Info.plist with a receipt", QStringLiteral("L.app"), std::nullopt, true, QStringLiteral("L"), QString(),
            QString(), QString(), std::nullopt, AppOriginKind::appStore},
        {"no Info.plist", QStringLiteral("M.app"), std::nullopt, false, QStringLiteral("M")},
    };
    // Every case is built both as XML and as a binary plist, in separate folders so bundle names
    // do not collide.
    for (const PlistFormat format : {PlistFormat::xml, PlistFormat::binary}) {
        for (const FieldCase& row : cases) {
            SCOPED_TRACE(std::string(row.label) + (format == PlistFormat::xml ? " (XML)" : " (binary)"));
            const QString folder = format == PlistFormat::xml ? QStringLiteral("xml/") : QStringLiteral("binary/");
            const QString bundle = makeAppBundle(app(folder + row.bundleName),
                {.info = row.info, .plistFormat = format, .appStoreReceipt = row.receipt});
            const std::optional<InstalledAppRecord> record = inspectAppBundle(bundle, false);
            ASSERT_TRUE(record.has_value());
            EXPECT_EQ(record->name, row.name);
            EXPECT_EQ(record->bundleID, row.bundleID);
            EXPECT_EQ(record->installedVersion, row.installedVersion);
            EXPECT_EQ(record->buildVersion, row.buildVersion);
            EXPECT_EQ(record->sparkleFeedURL, row.sparkleFeedURL);
            EXPECT_EQ(rawValue(record->origin), rawValue(row.origin));
            EXPECT_EQ(record->path, bundle);
            // The id is the identifier joined to the path with ::, or the path alone when the
            // bundle has no identifier.
            EXPECT_EQ(record->id(), row.bundleID.isEmpty() ? bundle : row.bundleID + QStringLiteral("::") + bundle);
            // Sizes were not asked for, and the update fields are filled later if at all, so all
            // stay empty.
            EXPECT_EQ(record->sizeBytes, 0);
            EXPECT_FALSE(record->latestVersion || record->updateAvailable || record->releaseNotesURL
                || record->downloadURL || record->homebrewCaskToken || record->lastCheckedAt);
        }
    }
}

TEST_F(InstalledAppScannerTest, RecordCarriesArchitectureAndModificationDate)
{
    // A fat executable holding both x86_64 and arm64 slices reads as universal.
    const QString bundle = makeAppBundle(app(QStringLiteral("Editor.app")),
        {.executableName = QStringLiteral("Editor"), .executable = fatMachO({kCpuTypeX86_64, kCpuTypeArm64})});
    // Milliseconds are kept, the rest of the second's fraction is not.
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    // 123456789 nanoseconds past the second: only the 123 whole milliseconds survive into
    // modifiedAt.
    const timespec times[2] = {{1'700'000'000, 123'456'789}, {1'700'000'000, 123'456'789}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(bundle).constData(), times, 0), 0);

    const std::optional<InstalledAppRecord> record = inspectAppBundle(bundle, false);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(rawValue(record->architecture), rawValue(AppArchitecture::universal));
    ASSERT_TRUE(record->modifiedAt.has_value());
    EXPECT_EQ(*record->modifiedAt, modified);
    EXPECT_EQ(record->modifiedAt->timeSpec(), Qt::UTC);
}

TEST_F(InstalledAppScannerTest, OnlyFoldersNamedAppAreInspected)
{
    const QString bundle = makeAppBundle(app(QStringLiteral("Editor.app")));
    makeAppBundle(app(QStringLiteral("Folder")));
    writeFile(app(QStringLiteral("Plain.app")), QByteArrayLiteral("x"));
    makeSymlink(bundle, app(QStringLiteral("Link.app")));
    const QString previousFolder = QDir::currentPath();
    // The working folder is changed so the relative Editor.app resolves under Applications; it is
    // restored at the end, after only non-fatal checks.
    QDir::setCurrent(applications());

    const struct {
        QString given;
        std::optional<QString> path;
    } cases[] = {
        {bundle, bundle},
        {applications() + QStringLiteral("/./Folder/../Editor.app/"), bundle},
        {QStringLiteral("Editor.app"), bundle},
        {app(QStringLiteral("Link.app")), app(QStringLiteral("Link.app"))},
        {app(QStringLiteral("Folder")), std::nullopt},
        {app(QStringLiteral("Plain.app")), std::nullopt},
        {app(QStringLiteral("Missing.app")), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.given.toStdString());
        const std::optional<InstalledAppRecord> record = inspectAppBundle(row.given, false);
        EXPECT_EQ(record.has_value(), row.path.has_value());
        if (record && row.path) {
            EXPECT_EQ(record->path, *row.path);
        }
    }
    QDir::setCurrent(previousFolder);
}

// A broken or hostile bundle must not hang or end the scan; it is listed with the fallbacks.
TEST_F(InstalledAppScannerTest, BrokenBundlesAreListedWithFallbacks)
{
    const QVariantMap named = info({{QStringLiteral("CFBundleName"), QStringLiteral("Named")},
        {QStringLiteral("CFBundleExecutable"), QStringLiteral("Tool")}});
    // A pipe as Info.plist would block a reader waiting for a writer, and /dev/zero never ends;
    // the next two put the same traps in the executable named by a readable Info.plist.
    makeFifo(makeAppBundle(app(QStringLiteral("FifoInfo.app")), {.info = std::nullopt})
        + QStringLiteral("/Contents/Info.plist"));
    makeSymlink(QStringLiteral("/dev/zero"),
        makeAppBundle(app(QStringLiteral("ZeroInfo.app")), {.info = std::nullopt})
            + QStringLiteral("/Contents/Info.plist"));
    makeFifo(
        makeAppBundle(app(QStringLiteral("FifoTool.app")), {.info = named}) + QStringLiteral("/Contents/MacOS/Tool"));
    makeSymlink(QStringLiteral("/dev/zero"),
        makeAppBundle(app(QStringLiteral("ZeroTool.app")), {.info = named}) + QStringLiteral("/Contents/MacOS/Tool"));
    // A truncated XML plist and a plist whose root is an array instead of a dictionary.
    writeFile(makeAppBundle(app(QStringLiteral("Garbage.app")), {.info = std::nullopt})
            + QStringLiteral("/Contents/Info.plist"),
        QByteArrayLiteral("<?xml version=\"1.0\"?><plist><dict><key>CFBundleName"));
    writeFile(makeAppBundle(app(QStringLiteral("ArrayInfo.app")), {.info = std::nullopt})
            + QStringLiteral("/Contents/Info.plist"),
        propertyList(QVariantList{QStringLiteral("CFBundleName"), QStringLiteral("Named")}));
    // Larger than any real Info.plist may be: left unread.
    QVariantMap oversized = named;
    // An 8 MiB string, so the encoded Info.plist is larger than the reader accepts.
    oversized.insert(QStringLiteral("Padding"), QString(8 * 1024 * 1024, QLatin1Char('x')));
    makeAppBundle(app(QStringLiteral("Oversized.app")), {.info = oversized, .executableName = QStringLiteral("Tool")});

    const std::vector<InstalledAppRecord> records = scan({applications()});
    // Sorted by name: every bundle whose Info.plist could not be used keeps its file name, while
    // FifoTool and ZeroTool, whose Info.plist is fine, are both Named.
    EXPECT_EQ(namesOf(records),
        QStringList({QStringLiteral("ArrayInfo"), QStringLiteral("FifoInfo"), QStringLiteral("Garbage"),
            QStringLiteral("Named"), QStringLiteral("Named"), QStringLiteral("Oversized"),
            QStringLiteral("ZeroInfo")}));
    for (const InstalledAppRecord& record : records) {
        SCOPED_TRACE(record.path.toStdString());
        // Oversized.app is the only bundle expected to yield an architecture; executables that are
        // a pipe or /dev/zero, and bundles with no usable Info.plist naming one, give unknown.
        const bool hasExecutable = record.path.endsWith(QLatin1String("Oversized.app"));
        EXPECT_EQ(rawValue(record.architecture),
            rawValue(hasExecutable ? AppArchitecture::appleSilicon : AppArchitecture::unknown));
        EXPECT_EQ(rawValue(record.origin), rawValue(AppOriginKind::direct));
        EXPECT_TRUE(record.bundleID.isEmpty() && record.installedVersion.isEmpty() && record.buildVersion.isEmpty());
    }
}

TEST_F(InstalledAppScannerTest, SizeIsMeasuredThroughTheCacheOnlyWhenAsked)
{
    const QString bundle
        = makeAppBundle(app(QStringLiteral("Editor.app")), {.executableName = QStringLiteral("Editor")});
    writeFile(bundle + QStringLiteral("/Contents/Resources/data"), QByteArray(100'000, 'x'));
    // The fixture does not empty the size cache, so any entry for this path is dropped first.
    FastDirectorySizeReader::invalidateCache(bundle);

    // Without sizes, inspection neither measures nor stores anything.
    EXPECT_EQ(inspectAppBundle(bundle, false)->sizeBytes, 0);
    EXPECT_FALSE(FastDirectorySizeReader::cachedSize(bundle).has_value());

    // Measuring without the cache gives the true figure without storing it, so the next line shows
    // inspection with sizes both measures and stores.
    const qint64 measured = FastDirectorySizeReader::allocatedSize(bundle, false);
    EXPECT_GE(measured, 100'000);
    EXPECT_EQ(inspectAppBundle(bundle, true)->sizeBytes, measured);
    EXPECT_EQ(FastDirectorySizeReader::cachedSize(bundle), measured);
    // directorySize reports the same figure as the stored entry.
    EXPECT_EQ(InstalledAppScanner::directorySize(bundle), measured);

    const std::vector<InstalledAppRecord> withSizes = scanInstalledApps({applications()}, true, 8, kEnglish);
    ASSERT_EQ(withSizes.size(), 1u);
    EXPECT_EQ(withSizes.front().sizeBytes, measured);
    EXPECT_EQ(scan({applications()}).front().sizeBytes, 0);
}

// Holds every inspection until as many are running as the scan may run at once (or none is left
// to start), so the highest count seen is the scan's real bound.
class InspectionGate final {
public:
    InspectionGate(int expectedInFlight, int total)
        : m_expectedInFlight(expectedInFlight)
        , m_total(total)
    {
    }

    InstalledAppScanner::InspectionObserver observer()
    {
        // started records the bundle, raises the in-flight count and wakes the waiters, then holds
        // its inspection until the count reaches the expected bound or every bundle has started.
        // The five-second limit keeps a scan that never reaches the bound from hanging; it then
        // finishes with a lower highest, and the test fails instead. The finished hook only lowers
        // the count and wakes no one, since a lower count can never satisfy a waiter.
        return {
            [this](const QString& bundle) {
                std::unique_lock lock(m_mutex);
                m_startOrder.append(bundle);
                m_highest = std::max(m_highest, ++m_inFlight);
                m_changed.notify_all();
                m_changed.wait_for(lock, std::chrono::seconds(5),
                    [this] { return m_inFlight >= m_expectedInFlight || m_startOrder.size() == m_total; });
            },
            [this](const QString&) {
                std::lock_guard lock(m_mutex);
                --m_inFlight;
            },
        };
    }

    int highest() const { return m_highest; }
    const QStringList& startOrder() const { return m_startOrder; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const int m_expectedInFlight;
    const int m_total;
    int m_inFlight = 0;
    int m_highest = 0;
    QStringList m_startOrder;
};

TEST_F(InstalledAppScannerTest, InspectionsRunAtMostMaxConcurrencyAtOnceInDiscoveryOrder)
{
    constexpr int kBundles = 12;
    QStringList discovered;
    // Zero-padded so App10 follows App09 when names are compared as text.
    for (int index = 0; index < kBundles; ++index)
        discovered.append(makeAppBundle(app(QStringLiteral("App%1.app").arg(index, 2, 10, QLatin1Char('0')))));

    const struct {
        int maxConcurrency;
        int bound;
    } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {3, 3}, {8, 8}, {50, kBundles}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.maxConcurrency);
        InspectionGate gate(row.bound, kBundles);
        const std::vector<InstalledAppRecord> records
            = scanInstalledApps({applications()}, false, row.maxConcurrency, kEnglish, gate.observer());
        EXPECT_EQ(records.size(), static_cast<std::size_t>(kBundles));
        EXPECT_EQ(gate.highest(), row.bound);
        // Only one at a time fixes the start order, which must then be the discovery order;
        // otherwise only the count of starts is checked.
        if (row.bound == 1) {
            EXPECT_EQ(gate.startOrder(), discovered);
        } else {
            EXPECT_EQ(gate.startOrder().size(), kBundles);
        }
    }
}

TEST_F(InstalledAppScannerTest, EachRecordIsHandedOnAsSoonAsItIsRead)
{
    makeAppBundle(app(QStringLiteral("First.app")));
    makeAppBundle(app(QStringLiteral("Second.app")));
    // A plain file named .app, which the scan must never hand on as a record.
    writeFile(app(QStringLiteral("Broken.app")), "a file, not a bundle");
    std::mutex mutex;
    QStringList events;
    const auto note = [&](const QString& event, const QString& path) {
        const std::lock_guard lock(mutex);
        events.append(event + QFileInfo(path).fileName());
    };
    const InstalledAppScanner::InspectionObserver observer{
        .started = [&](const QString& bundle) { note(QStringLiteral("start "), bundle); },
        .inspected = [&](const InstalledAppRecord& record) { note(QStringLiteral("read "), record.path); }};

    EXPECT_EQ(scanInstalledApps({applications()}, false, 1, kEnglish, observer).size(), 2u);
    // One at a time: every bundle read is handed on before the next inspection starts, and what
    // is no bundle is never handed on.
    events.removeAll(QStringLiteral("start Broken.app"));
    ASSERT_EQ(events.size(), 4);
    for (qsizetype index = 0; index < events.size(); index += 2) {
        SCOPED_TRACE(events[index].toStdString());
        EXPECT_TRUE(events[index].startsWith(QStringLiteral("start ")));
        // mid(6) strips "start " to leave the bundle's file name, which must be the very next
        // record read.
        EXPECT_EQ(events[index + 1], QStringLiteral("read ") + events[index].mid(6));
    }
}

TEST_F(InstalledAppScannerTest, StoppedScanInspectsNoFurtherBundleAndFindsNothing)
{
    for (const QString& name : {u"First.app"_s, u"Second.app"_s, u"Third.app"_s})
        makeAppBundle(app(name));
    // A stop requested by the first inspection, one inspection at a time.
    std::stop_source stop;
    int started = 0;
    const InstalledAppScanner::InspectionObserver observer{.started = [&](const QString&) { ++started; },
        .inspected = [&](const InstalledAppRecord&) { stop.request_stop(); }};
    EXPECT_TRUE(scanInstalledApps({applications()}, false, 1, kEnglish, observer, stop.get_token()).empty());
    EXPECT_EQ(started, 1);
}

TEST_F(InstalledAppScannerTest, StoppedDiscoveryEndsEarlyFindingNothing)
{
    // More folder entries than one stretch between two looks at the token, at both levels.
    for (int index = 0; index < 300; ++index) {
        // 300 entries at each level, so discovery reaches a point where it looks at the token in
        // both folders.
        writeFile(app(u"file-%1"_s.arg(index)), "x");
        writeFile(app(u"Utilities/file-%1"_s.arg(index)), "x");
    }
    makeAppBundle(app(u"Editor.app"_s));
    makeAppBundle(app(u"Utilities/Tool.app"_s));
    std::stop_source stopped;
    stopped.request_stop();

    EXPECT_TRUE(InstalledAppScanner::discoverAppBundlePaths({applications()}, stopped.get_token()).isEmpty());
    // The same tree without a stop finds both bundles.
    EXPECT_EQ(InstalledAppScanner::discoverAppBundlePaths({applications()}).size(), 2);
}

TEST_F(InstalledAppScannerTest, RecordsAreSortedByNameIgnoringCaseUnderTheGivenLocale)
{
    const struct {
        const char* file;
        const char* name;
    } bundles[] = {{"a.app", "Zebra"}, {"b.app", "beta"}, {"c.app", "Öl"}, {"d.app", "alpha"}, {"e.app", "Alpha"},
        {"f.app", "Oz"}};
    for (const auto& bundle : bundles)
        makeAppBundle(app(QLatin1String(bundle.file)),
            {.info = info({{QStringLiteral("CFBundleName"), QString::fromUtf8(bundle.name)}})});

    const struct {
        QLocale locale;
        QStringList order;
    } cases[] = {
        {kEnglish,
            {QStringLiteral("alpha"), QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Öl"),
                QStringLiteral("Oz"), QStringLiteral("Zebra")}},
        {QLocale(QLocale::Swedish, QLocale::Sweden),
            {QStringLiteral("alpha"), QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Oz"),
                QStringLiteral("Zebra"), QStringLiteral("Öl")}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.locale.name().toStdString());
        // One inspection at a time and eight at once must give the same order, so the order cannot
        // depend on which inspection finishes first.
        for (const int maxConcurrency : {1, 8})
            EXPECT_EQ(namesOf(scan({applications()}, maxConcurrency, row.locale)), row.order);
    }
}

} // namespace
