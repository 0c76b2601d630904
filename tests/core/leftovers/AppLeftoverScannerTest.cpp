/*
 * Tests for AppLeftoverScanner. The first two tests run the name predicates isProtectedSystemEntry
 * and matchesEntry over tables of rows. The fixture tests build a Library under a temporary home,
 * run scanLeftovers over it, and pass the found or hand-made items to moveToTrash. They then check
 * the returned report and the Trash under that home's .local/share/Trash, whose files and info
 * folders are read back directly. The last test covers pruneStaleTrashAlerts with a stubbed
 * existence check. The fixture fixes the app name and identifier in scanFooBar and moveFooBar, so
 * each test varies only the items, bundle, installed apps and language.
 */
#include "core/leftovers/AppLeftoverScanner.h"
#include "core/inventory/FastDirectorySizeReader.h"
#include "kit/platform/TruneTrash.h"
#include "tests/support/BundleMaker.h"
#include "tests/support/TempHome.h"
#include "tests/support/TextsOf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <stop_token>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using namespace BundleMaker;
using AppLeftoverScanner::isProtectedSystemEntry;
using AppLeftoverScanner::matchesEntry;
using AppLeftoverScanner::moveToTrash;
using AppLeftoverScanner::scanLeftovers;

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
// The refusal texts are compared exactly against the report's failedPaths values, so a change of
// wording in the scanner must be made here too. The first two have Turkish counterparts in
// RefusalsAreWrittenInTheUsersLanguage; the protection text is the same in every language.
const QString kOutsideLibrary
    = QStringLiteral("Only items found in the Library folders searched for leftovers can be moved to the Trash.");
const QString kNotABundle
    = QStringLiteral("Only an application bundle (a folder whose name ends in .app) can be moved to the Trash.");
const QString kProtected = QStringLiteral("Protected system file cannot be removed.");

// lstat does not follow a symbolic link, so a link counts as existing even when its target is
// gone. That lets the tests check that a moved link left its place and now sits in the Trash.
bool existsWithoutFollowing(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Yields an empty array when the file cannot be opened, so a missing file never equals the
// non-empty contents the tests expect.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the items' order, so comparisons against a QStringList also check the order the scanner
// returned.
QStringList pathsOf(const std::vector<LeftoverFileItem>& items)
{
    return textsOf(items, &LeftoverFileItem::path);
}

// Builds a ticked item with no id for any path, so moveToTrash can be given paths that no scan
// would offer. The size given here is what reclaimedBytes adds up, not the size on disk: in
// FailedMovesAreReportedAndTheRestGoesOn, 300 + 400 gives 700.
LeftoverFileItem selected(const QString& path, qint64 size = 0)
{
    return LeftoverFileItem(std::nullopt, path, LeftoverCategory::caches, size, true);
}

// Surrounding whitespace and case are ignored, as "  GROUP CONTAINERS\n" shows, and an empty or
// blank name counts as protected. Protection is not a plain substring test: "Safari Tools" and
// "applesauce" stay unprotected. Yet any name starting with "pbs" is protected, and so is one with
// a ".pbs." piece inside.
TEST(AppLeftoverScannerMatching, ProtectedNames)
{
    struct Row {
        QString name;
        bool isProtected;
    };
    const std::vector<Row> rows{
        {QString(), true},
        {QStringLiteral(" \n"), true},
        {QStringLiteral("Safari"), true},
        {QStringLiteral("  GROUP CONTAINERS\n"), true},
        {QStringLiteral("com.apple.dock.plist"), true},
        {QStringLiteral("group.com.apple.notes"), true},
        {QStringLiteral("ABCDE12345.com.apple.x"), true},
        {QStringLiteral(".GlobalPreferences.plist"), true},
        {QStringLiteral("loginwindow.plist"), true},
        {QStringLiteral("pbs"), true},
        {QStringLiteral("pbsomething"), true},
        {QStringLiteral("x.pbs.plist"), true},
        {QStringLiteral("system.log"), true},
        {QStringLiteral("com.quorvane.truneupdate"), true},
        {QStringLiteral("com.quorvane.TruneUpdate.helper.plist"), true},
        {QStringLiteral("com.example.foo"), false},
        {QStringLiteral("applesauce"), false},
        {QStringLiteral("Safari Tools"), false},
        {QStringLiteral("com.quorvane.other"), false},
    };
    // SCOPED_TRACE names the failing row, since every row shares one EXPECT.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(isProtectedSystemEntry(row.name), row.isProtected);
    }
}

// An identifier matches only on whole dot-separated components. It may be the whole entry, be
// followed by any ".suffix", or be preceded by a team prefix, "group." or any other piece. So
// "com.example.foobar" and "com.example.fo" fail against "com.example.foo". By name, the name and
// entry stem are compared without case, spaces or hyphens, which is why "Foo Bar", "foo-bar" and
// the accented pair match.
TEST(AppLeftoverScannerMatching, EntriesBelongToAnAppByIdentifierOrByName)
{
    struct Row {
        QString entry;
        QString appName;
        QString bundleID;
        bool matches;
    };
    const QString foo = QStringLiteral("com.example.foo");
    const std::vector<Row> rows{
        // By identifier.
        {QStringLiteral("com.example.foo"), QStringLiteral("Foo"), foo, true},
        {QStringLiteral("com.example.foo.plist"), QStringLiteral("Foo"), foo, true},
        {QStringLiteral("COM.Example.Foo.plist"), QStringLiteral("Foo"), QStringLiteral("  com.example.FOO\n"), true},
        {QStringLiteral("com.example.foo.agent"), QStringLiteral("Foo"), foo, true},
        {QStringLiteral("ABCDE12345.com.example.foo"), QStringLiteral("Foo"), foo, true},
        {QStringLiteral("group.com.example.foo"), QStringLiteral("Foo"), foo, true},
        {QStringLiteral("x.com.example.foo.y"), QStringLiteral("Foo"), foo, true},
        {QStringLiteral("com.example.foobar"), QStringLiteral("Foo"), foo, false},
        {QStringLiteral("com.example.fo"), QStringLiteral("Foo"), foo, false},
        // An identifier of one component names no maker: it matches only an entry of that name.
        {QStringLiteral("com"), QStringLiteral("Xq"), QStringLiteral("com"), true},
        {QStringLiteral("com.plist"), QStringLiteral("Xq"), QStringLiteral("com"), true},
        {QStringLiteral("com.example.foo"), QStringLiteral("Xq"), QStringLiteral("com"), false},
        {QStringLiteral("org.mozilla.firefox.plist"), QStringLiteral("Xq"), QStringLiteral("ORG"), false},
        {QStringLiteral("example.net"), QStringLiteral("Xq"), QStringLiteral("net"), false},
        {QStringLiteral("x.net.y"), QStringLiteral("Xq"), QStringLiteral("net"), false},
        // A name of three characters never matches by name.
        {QStringLiteral("Foo"), QStringLiteral("Foo"), QString(), false},
        // Four characters: the whole stem only.
        {QStringLiteral("Fooo"), QStringLiteral("Fooo"), QString(), true},
        {QStringLiteral("fooo.plist"), QStringLiteral("Fooo"), QString(), true},
        {QStringLiteral("com.example.fooo"), QStringLiteral("Fooo"), QString(), false},
        // Five and more: the whole stem or its last piece.
        {QStringLiteral("Foo Bar"), QStringLiteral("FooBar"), QString(), true},
        {QStringLiteral("foo-bar.savedState"), QStringLiteral("FooBar"), QString(), true},
        {QStringLiteral("com.example.foobar"), QStringLiteral("FooBar"), QString(), true},
        {QStringLiteral("foobar.agent"), QStringLiteral("FooBar"), QString(), false},
        {QStringLiteral("Ünïcødé Tools"), QStringLiteral("ünïcødé-tools"), QString(), true},
        // Known extensions come off in table order only.
        {QStringLiteral("widget.log.plist"), QStringLiteral("Widget"), QString(), true},
        {QStringLiteral("widget.plist.log"), QStringLiteral("Widget"), QString(), false},
        {QStringLiteral("Widget.sqlite"), QStringLiteral("Widget"), QString(), true},
        // A protected identifier is not used, but the name still is.
        {QStringLiteral("com.apple.widget"), QStringLiteral("Nothing"), QStringLiteral("com.apple.widget"), false},
        {QStringLiteral("Widget"), QStringLiteral("Widget"), QStringLiteral("com.apple.widget"), true},
        // Protected entries never match, whatever the app.
        {QStringLiteral(".GlobalPreferences.plist"), QStringLiteral("GlobalPreferences"), QString(), false},
        {QStringLiteral("com.apple.Safari.plist"), QStringLiteral("Safari"), QStringLiteral("com.apple.Safari"), false},
        {QStringLiteral("loginwindow.plist"), QStringLiteral("loginwindow"), QString(), false},
        {QStringLiteral("Containers"), QStringLiteral("Containers"), QString(), false},
        {QStringLiteral("pbs"), QStringLiteral("pbs"), QStringLiteral("pbs"), false},
    };
    // The trace joins entry, app name and identifier, so a failure shows which of the three
    // decided the row.
    for (const Row& row : rows) {
        SCOPED_TRACE(
            (row.entry + QStringLiteral(" | ") + row.appName + QStringLiteral(" | ") + row.bundleID).toStdString());
        EXPECT_EQ(matchesEntry(row.entry, row.appName, row.bundleID), row.matches);
    }
}

// A Library in a temporary home with the leftovers of "Foo Bar" (com.example.foobar) in every
// scanned folder, beside entries that must never be offered.
class AppLeftoverScannerTest : public ::testing::Test {
protected:
    // The size cache is cleared first, so sizes measured by an earlier test cannot leak into the
    // expected sizes here. Every scanned Library folder gets one Foo Bar entry. "Application
    // Support/Foo Bar" and the two Logs files can only be found by name, while the rest carry the
    // identifier.
    void SetUp() override
    {
        FastDirectorySizeReader::clearCache();
        // The folder holds 20000 + 100 bytes, more than any other entry, which
        // LargerItemsComeFirst relies on to find it at the front.
        writeFile(library(QStringLiteral("Application Support/Foo Bar/data/store.bin")), QByteArray(20000, 'a'));
        writeFile(library(QStringLiteral("Application Support/Foo Bar/settings.json")), QByteArray(100, 'b'));
        writeFile(library(QStringLiteral("Caches/com.example.foobar/Cache.db")), QByteArray(9000, 'c'));
        writeFile(library(QStringLiteral("Preferences/com.example.foobar.plist")), QByteArray(10, 'p'));
        makeFolder(library(QStringLiteral("Containers/com.example.foobar/Data")));
        writeFile(
            library(QStringLiteral("Group Containers/ABCDE12345.com.example.foobar/shared")), QByteArray(5000, 'g'));
        // The two logs have equal contents but differ in the case of their first letter. They are
        // found by name through the stem's last piece "foobar" once ".log" comes off.
        writeFile(library(QStringLiteral("Logs/a.foobar.log")), QByteArray(10, 'l'));
        writeFile(library(QStringLiteral("Logs/B.foobar.log")), QByteArray(10, 'l'));
        writeFile(library(QStringLiteral("Saved Application State/com.example.foobar.savedState/window")),
            QByteArray(10, 's'));
        writeFile(library(QStringLiteral("HTTPStorages/com.example.foobar.binarycookies")), QByteArray(10, 'h'));
        makeFolder(library(QStringLiteral("WebKit/com.example.foobar")));
        writeFile(library(QStringLiteral("LaunchAgents/com.example.foobar.agent.plist")), QByteArray(10, 'a'));

        // Never offered: other apps, system names, hidden entries, entries deeper down.
        writeFile(library(QStringLiteral("Preferences/com.example.other.plist")), "other");
        writeFile(library(QStringLiteral("Preferences/com.apple.Safari.plist")), "system");
        writeFile(library(QStringLiteral("Preferences/.GlobalPreferences.plist")), "system");
        writeFile(library(QStringLiteral("Preferences/loginwindow.plist")), "system");
        // Decoys for the rules of the scan: a hidden entry, an entry one level too deep, the
        // protected name "Containers" inside Containers, and a folder that is not scanned. None
        // may appear in any result.
        writeFile(library(QStringLiteral("Caches/.com.example.foobar")), "hidden");
        writeFile(library(QStringLiteral("Caches/Elsewhere/com.example.foobar")), "deeper");
        writeFile(library(QStringLiteral("Containers/Containers/x")), "system");
        writeFile(library(QStringLiteral("Mail/com.example.foobar")), "not a scanned folder");
    }

    // With no argument this returns the Library root itself, which is what scanLeftovers and
    // moveToTrash take as their root.
    QString library(const QString& relative = QString()) const
    {
        return relative.isEmpty() ? home.filePath(QStringLiteral("Library"))
                                  : home.filePath(QStringLiteral("Library/") + relative);
    }
    std::vector<LeftoverFileItem> scanFooBar() const
    {
        return scanLeftovers(QStringLiteral("Foo Bar"), QStringLiteral("com.example.foobar"), library(), kEnglish);
    }
    // By default no bundle is passed, the bundle is not asked for and refusals come in English, so
    // most tests pass only the items.
    TrashRemovalReport moveFooBar(const std::vector<LeftoverFileItem>& items,
        const std::optional<QString>& bundle = std::nullopt, bool includeBundle = false,
        TruneLanguage language = TruneLanguage::en) const
    {
        return moveToTrash(items, u"Foo Bar"_s, u"com.example.foobar"_s, bundle, includeBundle, library(), language);
    }
    // With an empty name this gives the files folder itself, which NothingSelected-style checks
    // use to see whether anything reached the Trash.
    QString trashFiles(const QString& name = QString()) const
    {
        return home.filePath(QStringLiteral(".local/share/Trash/files/") + name);
    }
    // Original path -> path in the Trash, for every item whose info file is complete.
    QMap<QString, QString> trashedOriginals() const
    {
        const QString infoFolder = home.filePath(QStringLiteral(".local/share/Trash/info"));
        QMap<QString, QString> originals;
        // QDir::Hidden is included so that info files for items whose names start with a dot are
        // read as well.
        for (const QString& infoName : QDir(infoFolder).entryList(QDir::Files | QDir::Hidden)) {
            const QList<QByteArray> lines = contents(infoFolder + QLatin1Char('/') + infoName).split('\n');
            // Skips info files that are partial or malformed. The first three lines must be the
            // header, then Path=, then DeletionDate=, in that order.
            if (lines.size() < 3 || lines[0] != "[Trash Info]" || !lines[1].startsWith("Path=")
                || !lines[2].startsWith("DeletionDate="))
                continue;
            // sliced(5) drops "Path=". The value is percent-decoded and then decoded from the file
            // system's encoding, so it compares equal to the original QString path. The Trash name
            // is the info name less ".trashinfo": "com.example.foobar.plist.trashinfo" maps to
            // files/com.example.foobar.plist.
            originals.insert(QFile::decodeName(QByteArray::fromPercentEncoding(lines[1].sliced(5))),
                trashFiles(infoName.chopped(QStringLiteral(".trashinfo").size())));
        }
        return originals;
    }

    // Every Library, Trash, Documents and Applications path in these tests is built from this
    // home.
    TempHome home;
};

// Each item's id is its path, and its size is the allocated size on disk measured without
// following links, not the number of bytes written.
TEST_F(AppLeftoverScannerTest, FindsTheAppsEntriesInEveryScannedFolderWithTheirCategories)
{
    const std::vector<LeftoverFileItem> items = scanFooBar();

    // Found by the identifier, an entry starts ticked; by the name alone, not.
    struct Expected {
        QString relative;
        LeftoverCategory category;
        bool selected = true;
    };
    const std::vector<Expected> expected{
        {QStringLiteral("Application Support/Foo Bar"), LeftoverCategory::appSupport, false},
        {QStringLiteral("Caches/com.example.foobar"), LeftoverCategory::caches},
        {QStringLiteral("Preferences/com.example.foobar.plist"), LeftoverCategory::preferences},
        {QStringLiteral("Containers/com.example.foobar"), LeftoverCategory::containers},
        {QStringLiteral("Group Containers/ABCDE12345.com.example.foobar"), LeftoverCategory::containers},
        {QStringLiteral("Logs/a.foobar.log"), LeftoverCategory::logs, false},
        {QStringLiteral("Logs/B.foobar.log"), LeftoverCategory::logs, false},
        {QStringLiteral("Saved Application State/com.example.foobar.savedState"), LeftoverCategory::savedState},
        {QStringLiteral("HTTPStorages/com.example.foobar.binarycookies"), LeftoverCategory::caches},
        {QStringLiteral("WebKit/com.example.foobar"), LeftoverCategory::caches},
        {QStringLiteral("LaunchAgents/com.example.foobar.agent.plist"), LeftoverCategory::launchAgents},
    };
    // On a count mismatch the streamed list of found paths shows exactly what was extra or
    // missing.
    ASSERT_EQ(items.size(), expected.size()) << pathsOf(items).join(QLatin1Char('\n')).toStdString();
    for (const Expected& entry : expected) {
        SCOPED_TRACE(entry.relative.toStdString());
        const QString path = library(entry.relative);
        const auto found = std::ranges::find(items, path, &LeftoverFileItem::path);
        ASSERT_NE(found, items.end());
        EXPECT_EQ(found->id(), path);
        EXPECT_EQ(found->category, entry.category);
        EXPECT_EQ(found->sizeBytes, FastDirectorySizeReader::allocatedSize(path, false));
        EXPECT_EQ(found->isSelected, entry.selected);
    }
}

TEST_F(AppLeftoverScannerTest, AnotherInstalledAppsDataIsNeverOffered)
{
    // Chrome's data sits under the maker's folder "Google" and under identifiers starting with
    // com.google, which is how a bundle named "Google" could claim it.
    writeFile(library(u"Application Support/Google/Chrome/Default"_s), "chrome's");
    writeFile(library(u"Preferences/com.google.Chrome.plist"_s), "chrome's");
    writeFile(library(u"Caches/com.google.Chrome.helper"_s), "chrome's");
    writeFile(library(u"Preferences/com.google.plist"_s), "the app's own");
    writeFile(library(u"Caches/com.google.Keystone"_s), "no installed app's");
    // The fifth argument lists installed identifiers. The unrelated com.example.foobar is in it to
    // show that an installed app does not suppress matches it has nothing to do with.
    const QSet<QString> installed{u"com.google.Chrome"_s, u"com.example.foobar"_s};

    // A bundle named "Google" without an identifier finds by its name alone what the installed
    // Chrome, whose identifier holds that name, may own: the maker's folder with Chrome's profile.
    EXPECT_TRUE(scanLeftovers(u"Google"_s, QString(), library(), kEnglish, installed).empty());
    // With no such app installed, its matches by name are offered, unticked.
    const std::vector<LeftoverFileItem> byName
        = scanLeftovers(u"Google"_s, QString(), library(), kEnglish, {u"com.example.foobar"_s});
    ASSERT_EQ(pathsOf(byName),
        (QStringList{library(u"Application Support/Google"_s), library(u"Preferences/com.google.plist"_s)}));
    EXPECT_FALSE(byName[0].isSelected);
    EXPECT_FALSE(byName[1].isSelected);

    // An app whose identifier is the maker's own: its entries stay, the installed app's go.
    const QStringList maker = pathsOf(scanLeftovers(u"Gogo"_s, u"com.google"_s, library(), kEnglish, installed));
    EXPECT_EQ(
        maker, (QStringList{library(u"Caches/com.google.Keystone"_s), library(u"Preferences/com.google.plist"_s)}));

    // Identifiers of one component claim nothing by prefix.
    for (const QString& id : {u"com"_s, u"org"_s, u"net"_s}) {
        SCOPED_TRACE(id.toStdString());
        // "Xq" is too short to match by name, so these rows test the identifier alone, and it
        // claims nothing even though the fixture's leftovers are present.
        EXPECT_TRUE(scanLeftovers(u"Xq"_s, id, library(), kEnglish, installed).empty());
    }

    // An app whose identifier extends an installed one's keeps what is its own.
    writeFile(library(u"Preferences/com.example.foobar.pro.plist"_s), "pro's");
    // The entry matches both com.example.foobar and com.example.foobar.pro. The installed foobar
    // does not take it away from the pro scan, because pro's identifier is the longer match.
    const QStringList pro
        = pathsOf(scanLeftovers(u"Xq"_s, u"com.example.foobar.pro"_s, library(), kEnglish, installed));
    EXPECT_EQ(pro, QStringList{library(u"Preferences/com.example.foobar.pro.plist"_s)});
    // The other way round, the rules for real identifiers give the extension's entries to the app
    // it extends, unless the extension is installed.
    EXPECT_TRUE(pathsOf(scanLeftovers(u"Foo Bar"_s, u"com.example.foobar"_s, library(), kEnglish, {}))
                    .contains(library(u"Preferences/com.example.foobar.pro.plist"_s)));
    EXPECT_FALSE(pathsOf(
        scanLeftovers(u"Foo Bar"_s, u"com.example.foobar"_s, library(), kEnglish, {u"com.example.foobar.pro"_s}))
                     .contains(library(u"Preferences/com.example.foobar.pro.plist"_s)));
}

// The sixth argument lists installed app names. A name-only match is dropped when another
// installed name holds the app's name after case and spacing are ignored: "ACME-studio Pro" holds
// "Acme", but "Acm" does not.
TEST_F(AppLeftoverScannerTest, NameOnlyMatchesAnotherInstalledAppsNameHoldsAreNotOffered)
{
    writeFile(library(u"Application Support/Acme/settings"_s), "the maker's folder");
    writeFile(library(u"Caches/Acme"_s), "the maker's cache");
    writeFile(library(u"Preferences/com.acme.tool.plist"_s), "the tool's own");
    const QStringList byName{library(u"Application Support/Acme"_s), library(u"Caches/Acme"_s)};
    const QString byIdentifier = library(u"Preferences/com.acme.tool.plist"_s);

    struct Case {
        const char* label;
        QString bundleID;
        QStringList installedNames;
        QStringList expected;
    };
    const QSet<QString> installedIDs{u"com.example.studio"_s};
    const std::vector<Case> cases{
        {"another app's name holds it", QString(), {u"Acme Studio"_s}, {}},
        {"held with other case and spacing", QString(), {u"ACME-studio Pro"_s}, {}},
        {"no installed name holds it", QString(), {u"Foo Bar"_s, u"Acm"_s}, byName},
        {"nothing else installed", QString(), {}, byName},
        {"identifier matches stay", u"com.acme.tool"_s, {u"Acme Studio"_s}, {byIdentifier}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        const std::vector<LeftoverFileItem> items
            = scanLeftovers(u"Acme"_s, row.bundleID, library(), kEnglish, installedIDs, row.installedNames);
        QStringList paths = pathsOf(items);
        // Sorted before comparing, because the scan orders by size and the expected lists are in
        // path order.
        paths.sort();
        EXPECT_EQ(paths, row.expected);
        // Only the identifier match starts ticked; every name match here starts unticked.
        for (const LeftoverFileItem& item : items)
            EXPECT_EQ(item.isSelected, item.path == byIdentifier) << item.path.toStdString();
    }
}

TEST_F(AppLeftoverScannerTest, StoppedScanEndsEarlyFindingNothing)
{
    // Many entries around the app's, and many files inside its folder.
    for (int index = 0; index < 600; ++index) {
        writeFile(library(u"Caches/com.example.unrelated%1"_s.arg(index)), "x");
        writeFile(library(u"Application Support/Foo Bar/file-%1"_s.arg(index)), "x");
    }
    std::stop_source stopped;
    // The stop is requested before the call, so the token is already stopped when the scan starts
    // and it must return empty.
    stopped.request_stop();

    EXPECT_TRUE(
        scanLeftovers(u"Foo Bar"_s, u"com.example.foobar"_s, library(), kEnglish, {}, {}, stopped.get_token()).empty());
    // The stopped scan left no partial size behind: a full scan measures the whole folder.
    const std::vector<LeftoverFileItem> items = scanFooBar();
    const auto folder = std::ranges::find(items, library(u"Application Support/Foo Bar"_s), &LeftoverFileItem::path);
    ASSERT_NE(folder, items.end());
    EXPECT_EQ(
        folder->sizeBytes, FastDirectorySizeReader::allocatedSize(library(u"Application Support/Foo Bar"_s), false));
}

TEST_F(AppLeftoverScannerTest, LargerItemsComeFirstAndEqualSizesByPathIgnoringCase)
{
    const std::vector<LeftoverFileItem> items = scanFooBar();
    ASSERT_FALSE(items.empty());
    // The folder written with 20100 bytes is the largest entry, so it must come first.
    EXPECT_EQ(items.front().path, library(QStringLiteral("Application Support/Foo Bar")));
    for (std::size_t index = 1; index < items.size(); ++index)
        EXPECT_GE(items[index - 1].sizeBytes, items[index].sizeBytes) << items[index].path.toStdString();
    const QStringList paths = pathsOf(items);
    // This guards the premise of the tie: the two logs must have equal allocated sizes for their
    // order to be decided by path.
    ASSERT_EQ(FastDirectorySizeReader::allocatedSize(library(QStringLiteral("Logs/a.foobar.log")), false),
        FastDirectorySizeReader::allocatedSize(library(QStringLiteral("Logs/B.foobar.log")), false));
    // 'B' comes before 'a' by code point. Finding a.foobar.log first therefore shows that ties are
    // broken by path with case ignored.
    EXPECT_LT(paths.indexOf(library(QStringLiteral("Logs/a.foobar.log"))),
        paths.indexOf(library(QStringLiteral("Logs/B.foobar.log"))));
}

TEST_F(AppLeftoverScannerTest, AppNamesAreTakenWithoutATrailingAppSuffix)
{
    // The ".APP" suffix is removed without regard to case. With no identifier given, the plist is
    // still found by name through its last piece "foobar".
    const QStringList paths = pathsOf(scanLeftovers(QStringLiteral("Foo Bar.APP"), QString(), library(), kEnglish));
    EXPECT_TRUE(paths.contains(library(QStringLiteral("Application Support/Foo Bar"))));
    EXPECT_TRUE(paths.contains(library(QStringLiteral("Preferences/com.example.foobar.plist"))));
}

TEST_F(AppLeftoverScannerTest, SystemAppsThisProgramAndMissingLibrariesYieldNothing)
{
    writeFile(library(QStringLiteral("Preferences/com.apple.TextEdit.plist")), "system");
    writeFile(library(QStringLiteral("Caches/com.quorvane.truneupdate")), "own");
    writeFile(library(QStringLiteral("Caches/Safari")), "system");
    struct Row {
        QString appName;
        QString bundleID;
        QString libraryRoot;
    };
    // Five ways to get nothing: a com.apple identifier, this program's own identifier, a protected
    // name with no identifier, an empty name and identifier, and a Library root that does not
    // exist.
    const std::vector<Row> rows{
        {QStringLiteral("TextEdit"), QStringLiteral("com.apple.TextEdit"), library()},
        {QStringLiteral("TruneUpdate"), QStringLiteral("com.quorvane.truneupdate"), library()},
        {QStringLiteral("Safari"), QString(), library()},
        {QString(), QString(), library()},
        {QStringLiteral("Foo Bar"), QStringLiteral("com.example.foobar"), home.filePath(QStringLiteral("NoLibrary"))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.appName + QStringLiteral(" | ") + row.bundleID).toStdString());
        EXPECT_TRUE(scanLeftovers(row.appName, row.bundleID, row.libraryRoot, kEnglish).empty());
    }
}

TEST_F(AppLeftoverScannerTest, MovesTheScannedItemsAndTheBundleToTheTrashAndCountsTheirBytes)
{
    std::vector<LeftoverFileItem> items = scanFooBar();
    // The 11 entries match the fixture's expected table.
    ASSERT_EQ(items.size(), 11u);
    // The user ticks what was found by name too, but keeps one item.
    for (LeftoverFileItem& item : items)
        item.isSelected = true;
    const auto kept = std::ranges::find(items, library(QStringLiteral("Logs/a.foobar.log")), &LeftoverFileItem::path);
    // `kept` stays valid because `items` is never resized after this, and it is read again at the
    // end.
    kept->isSelected = false;
    const QString bundle = makeAppBundle(home.filePath(QStringLiteral("Applications/Foo Bar.app")));
    writeFile(bundle + QStringLiteral("/Contents/Resources/big.bin"), QByteArray(50000, 'x'));
    // The bundle is measured before the move, because after the move the path no longer exists.
    const qint64 bundleSize = FastDirectorySizeReader::allocatedSize(bundle, false);

    const TrashRemovalReport report = moveFooBar(items, bundle, true);

    // The expected report lists the ticked items in their given order with the bundle last.
    // reclaimedBytes adds each item's scanned size to the bundle's measured size.
    QStringList expectedTrashed;
    qint64 expectedBytes = bundleSize;
    for (const LeftoverFileItem& item : items) {
        if (!item.isSelected)
            continue;
        expectedTrashed.append(item.path);
        expectedBytes += item.sizeBytes;
    }
    expectedTrashed.append(bundle);
    EXPECT_EQ(report.trashedPaths, expectedTrashed);
    // gtest evaluates the streamed message only when the check fails, so first() is called only on
    // a non-empty map.
    EXPECT_TRUE(report.failedPaths.isEmpty()) << report.failedPaths.first().toStdString();
    EXPECT_EQ(report.reclaimedBytes, expectedBytes);
    // This makes sure the bundle's size really entered the sum, since big.bin alone is 50000
    // bytes.
    EXPECT_GT(bundleSize, 50000);

    const QMap<QString, QString> inTrash = trashedOriginals();
    EXPECT_EQ(inTrash.size(), expectedTrashed.size());
    for (const QString& path : expectedTrashed) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(existsWithoutFollowing(path));
        ASSERT_TRUE(inTrash.contains(path));
        EXPECT_TRUE(existsWithoutFollowing(inTrash.value(path)));
    }
    // The folder moved whole: its nested file keeps its contents inside the Trash.
    EXPECT_EQ(contents(inTrash.value(library(QStringLiteral("Application Support/Foo Bar")))
                  + QStringLiteral("/data/store.bin")),
        QByteArray(20000, 'a'));
    EXPECT_TRUE(existsWithoutFollowing(kept->path));
    EXPECT_TRUE(existsWithoutFollowing(library(QStringLiteral("Preferences/com.example.other.plist"))));
}

TEST_F(AppLeftoverScannerTest, OnlyItemsTheScanCouldOfferForTheAppAreMoved)
{
    const QString precious = home.filePath(QStringLiteral("Documents/precious.txt"));
    writeFile(precious, "precious");
    // A link inside Caches leads out of the Library to Documents. It is used to check that a path
    // through it is judged by where it really leads.
    makeSymlink(home.filePath(QStringLiteral("Documents")), library(QStringLiteral("Caches/Escape")));
    writeFile(library(QStringLiteral("Elsewhere/com.example.foobar")), "not a scanned folder");

    struct Row {
        QString path;
        QString message;
    };
    // Each row is refused with the outside-library message unless its top entry is a protected
    // name. The rows cover a plain outside path, ".." traversal, a link escape, the scanned folder
    // itself, the Library root, a file inside a found entry, an unscanned folder, a relative path,
    // another app's entry and a hidden entry.
    const std::vector<Row> rows{
        {precious, kOutsideLibrary},
        {library(QStringLiteral("Caches/../../Documents/precious.txt")), kOutsideLibrary},
        {library(QStringLiteral("Caches/Escape/precious.txt")), kOutsideLibrary},
        {library(QStringLiteral("Caches/com.example.foobar/../../../Documents/precious.txt")), kOutsideLibrary},
        {library(QStringLiteral("Caches")), kOutsideLibrary},
        {library(), kOutsideLibrary},
        {library(QStringLiteral("Caches/com.example.foobar/Cache.db")), kOutsideLibrary},
        {library(QStringLiteral("Elsewhere/com.example.foobar")), kOutsideLibrary},
        {QStringLiteral("Library/Caches/com.example.foobar"), kOutsideLibrary},
        {library(u"Preferences/com.example.other.plist"_s), kOutsideLibrary},
        {library(u"Caches/.com.example.foobar"_s), kOutsideLibrary},
        {library(QStringLiteral("Preferences/com.apple.Safari.plist")), kProtected},
        {library(QStringLiteral("Containers/Containers")), kProtected},
    };
    // The relative row exists from the home folder, so it is refused rather than skipped.
    const QString previousFolder = QDir::currentPath();
    // The working directory moves to the home so the relative row resolves to an existing entry.
    // It is set back after the loop, before the checks that follow.
    QDir::setCurrent(home.path());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        // A size of 4096 is claimed for each row, so a reclaimedBytes of 0 shows that nothing
        // refused was counted.
        const TrashRemovalReport report = moveFooBar({selected(row.path, 4096)});
        EXPECT_TRUE(report.trashedPaths.isEmpty());
        EXPECT_EQ(report.failedPaths, (QMap<QString, QString>{{row.path, row.message}}));
        EXPECT_EQ(report.reclaimedBytes, 0);
    }
    QDir::setCurrent(previousFolder);
    EXPECT_EQ(contents(precious), "precious");
    EXPECT_TRUE(QFileInfo(library(QStringLiteral("Caches/com.example.foobar/Cache.db"))).isFile());
    EXPECT_TRUE(QFileInfo(library(QStringLiteral("Preferences/com.apple.Safari.plist"))).isFile());
    EXPECT_EQ(contents(library(u"Preferences/com.example.other.plist"_s)), "other");
    EXPECT_EQ(contents(library(u"Caches/.com.example.foobar"_s)), "hidden");
    // The Trash's files folder may never have been created; the check passes if it is missing or
    // empty.
    EXPECT_FALSE(QFileInfo::exists(trashFiles()) && !QDir(trashFiles()).isEmpty());
}

TEST_F(AppLeftoverScannerTest, TheLeftoversOfOneAppAreNotMovedForAnother)
{
    std::vector<LeftoverFileItem> items = scanFooBar();
    ASSERT_FALSE(items.empty());
    for (LeftoverFileItem& item : items)
        item.isSelected = true;
    // The same Foo Bar items, handed over for another app, are all refused. This shows moveToTrash
    // checks each path against the named app rather than trusting the items it is given.
    const TrashRemovalReport report
        = moveToTrash(items, u"Other"_s, u"com.example.other"_s, std::nullopt, false, library());
    EXPECT_TRUE(report.trashedPaths.isEmpty());
    EXPECT_EQ(report.failedPaths.size(), qsizetype(items.size()));
    for (const LeftoverFileItem& item : items) {
        SCOPED_TRACE(item.path.toStdString());
        EXPECT_EQ(report.failedPaths.value(item.path), kOutsideLibrary);
        EXPECT_TRUE(existsWithoutFollowing(item.path));
    }
}

TEST_F(AppLeftoverScannerTest, ALinkInTheLibraryIsMovedAsALinkAndItsTargetStays)
{
    const QString target = home.filePath(QStringLiteral("Documents/FooBarData"));
    writeFile(target + QStringLiteral("/file"), "keep");
    // The link carries the app's identifier as its name, so the scan finds it as an entry of
    // Application Support.
    const QString link = library(QStringLiteral("Application Support/com.example.foobar"));
    makeSymlink(target, link);

    const std::vector<LeftoverFileItem> items = scanFooBar();
    const auto found = std::ranges::find(items, link, &LeftoverFileItem::path);
    ASSERT_NE(found, items.end());
    // The size is 0 because the link is not followed into its target's file.
    EXPECT_EQ(found->sizeBytes, 0);

    const TrashRemovalReport report = moveFooBar({*found});
    EXPECT_EQ(report.trashedPaths, QStringList{link});
    // The Trash holds a link under the same name, and the target's file stays untouched.
    EXPECT_TRUE(QFileInfo(trashFiles(QStringLiteral("com.example.foobar"))).isSymLink());
    EXPECT_EQ(contents(target + QStringLiteral("/file")), "keep");
}

TEST_F(AppLeftoverScannerTest, TheBundleMustBeAnAppFolder)
{
    writeFile(home.filePath(QStringLiteral("Applications/Plain.app")), "a file");
    makeFolder(home.filePath(QStringLiteral("Documents/Project")));
    struct Row {
        QString bundle;
        bool refused;
    };
    // An existing path is refused unless it is a folder whose name ends in .app; a file named
    // Plain.app is refused too. A missing .app path and an empty string produce no report entry at
    // all.
    const std::vector<Row> rows{
        {home.filePath(QStringLiteral("Documents/Project")), true},
        {home.filePath(QStringLiteral("Documents")), true},
        {home.filePath(QStringLiteral("Applications/Plain.app")), true},
        {home.filePath(QStringLiteral("Applications/Missing.app")), false},
        {QString(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bundle.toStdString());
        const TrashRemovalReport report = moveFooBar({}, row.bundle, true);
        EXPECT_TRUE(report.trashedPaths.isEmpty());
        EXPECT_EQ(report.failedPaths,
            (row.refused ? QMap<QString, QString>{{row.bundle, kNotABundle}} : QMap<QString, QString>{}));
    }
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral("Documents/Project"))).isDir());
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral("Applications/Plain.app"))).isFile());

    // The bundle is only taken when asked for.
    const QString bundle = makeAppBundle(home.filePath(QStringLiteral("Applications/Foo Bar.app")));
    // With includeBundle false, even a valid bundle is ignored and the report is empty.
    EXPECT_EQ(moveFooBar({}, bundle, false), TrashRemovalReport{});
    EXPECT_TRUE(QFileInfo(bundle).isDir());
}

TEST_F(AppLeftoverScannerTest, FailedMovesAreReportedAndTheRestGoesOn)
{
    const QString gone = library(QStringLiteral("Caches/com.example.gone"));
    const QString outside = home.filePath(QStringLiteral("Documents/precious.txt"));
    writeFile(outside, "precious");
    const QString preferences = library(QStringLiteral("Preferences/com.example.foobar.plist"));
    const QString caches = library(QStringLiteral("Caches/com.example.foobar"));
    // The gone item does not exist, and it never appears in failedPaths: a missing path is skipped
    // rather than reported.
    const std::vector<LeftoverFileItem> items{
        selected(gone, 100), selected(outside, 200), selected(preferences, 300), selected(caches, 400)};

    // A file where the Trash's info folder should be: no item can be moved.
    writeFile(home.filePath(QStringLiteral(".local/share/Trash/info")), "in the way");
    const TrashRemovalReport blocked = moveFooBar(items);
    EXPECT_TRUE(blocked.trashedPaths.isEmpty());
    EXPECT_EQ(blocked.reclaimedBytes, 0);
    // QMap keys come out sorted by path, so the Documents path comes before Library/Caches and
    // Library/Preferences, whatever the order of the items.
    EXPECT_EQ(blocked.failedPaths.keys(), (QStringList{outside, caches, preferences}));
    EXPECT_EQ(blocked.failedPaths.value(outside), kOutsideLibrary);
    EXPECT_TRUE(blocked.failedPaths.value(preferences).contains(QStringLiteral("Not a directory")))
        << blocked.failedPaths.value(preferences).toStdString();
    // When the Trash itself fails, unusableTrash names the Trash root so the cause can be reported
    // once.
    EXPECT_EQ(blocked.unusableTrash, home.filePath(QStringLiteral(".local/share/Trash")));
    EXPECT_TRUE(existsWithoutFollowing(preferences));
    EXPECT_TRUE(existsWithoutFollowing(caches));

    // Once the Trash works again the same request moves what it may.
    QFile::remove(home.filePath(QStringLiteral(".local/share/Trash/info")));
    const TrashRemovalReport moved = moveFooBar(items);
    // trashedPaths follows the items' order: preferences before caches. The outside item is
    // refused again, and the gone one is skipped again.
    EXPECT_EQ(moved.trashedPaths, (QStringList{preferences, caches}));
    EXPECT_EQ(moved.failedPaths, (QMap<QString, QString>{{outside, kOutsideLibrary}}));
    EXPECT_EQ(moved.unusableTrash, QString()) << "a refusal of the item itself is not the Trash's";
    // The sum of the claimed sizes of the moved items, 300 + 400.
    EXPECT_EQ(moved.reclaimedBytes, 700);
}

TEST_F(AppLeftoverScannerTest, AFolderLinkedOutsideTheHomeIsNeitherScannedNorMovedFrom)
{
    // The Logs folder leads out of the home; the WebKit folder to another place inside it.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    ASSERT_TRUE(QDir(library(u"Logs"_s)).removeRecursively());
    // Logs becomes a link to a folder outside the home, and WebKit becomes a link to another
    // folder inside it. A scanned folder is trusted only while it stays within the home.
    makeSymlink(outside.path(), library(u"Logs"_s));
    const QString log = library(u"Logs/Foo Bar.log"_s);
    writeFile(log, "log");
    ASSERT_TRUE(QDir(library(u"WebKit"_s)).removeRecursively());
    writeFile(home.filePath(u"Elsewhere/WebKit/com.example.foobar"_s), "webkit");
    makeSymlink(home.filePath(u"Elsewhere/WebKit"_s), library(u"WebKit"_s));
    const QString webKit = library(u"WebKit/com.example.foobar"_s);

    const QStringList scanned = pathsOf(scanFooBar());
    EXPECT_FALSE(scanned.contains(log));
    EXPECT_TRUE(scanned.contains(webKit));

    // The sizes 10 and 20 are claimed, so reclaimedBytes of 20 shows that only the WebKit entry
    // counted.
    const TrashRemovalReport report = moveFooBar({selected(log, 10), selected(webKit, 20)});
    EXPECT_EQ(report.trashedPaths, QStringList{webKit});
    EXPECT_EQ(report.failedPaths, (QMap<QString, QString>{{log, kOutsideLibrary}}));
    EXPECT_EQ(report.reclaimedBytes, 20);
    EXPECT_EQ(contents(outside.path() + u"/Foo Bar.log"_s), "log");
}

TEST_F(AppLeftoverScannerTest, RefusalsAreWrittenInTheUsersLanguage)
{
    const QString outside = home.filePath(u"Documents/precious.txt"_s);
    writeFile(outside, "precious");
    const QString folder = home.filePath(u"Documents/Project"_s);
    makeFolder(folder);
    // The bundle is put in the Trash first, so its path inside the Trash can be passed as the
    // bundle for the already-in-Trash refusal.
    const auto trashed = TruneTrash::trashItem(makeAppBundle(home.filePath(u"Applications/Foo Bar.app"_s)));
    ASSERT_TRUE(trashed.has_value()) << trashed.error().description().toStdString();

    struct Row {
        std::vector<LeftoverFileItem> items;
        std::optional<QString> bundle;
        QString refusedPath;
        QString english;
        QString turkish;
    };
    const std::vector<Row> rows{
        {{selected(outside)}, std::nullopt, outside, kOutsideLibrary,
            u"Yalnızca artık dosya taramasında bulunan Library klasörlerindeki öğeler Çöp Sepetine taşınabilir."_s},
        {{}, folder, folder, kNotABundle,
            u"Yalnızca bir uygulama paketi (adı .app ile biten bir klasör) Çöp Sepetine taşınabilir."_s},
        {{}, *trashed, *trashed, u"Items already in the Trash are not moved again."_s,
            u"Zaten Çöp Sepetinde olan öğeler yeniden taşınmaz."_s},
        // The protection message is the same in every language.
        {{selected(library(u"Preferences/com.apple.Safari.plist"_s))}, std::nullopt,
            library(u"Preferences/com.apple.Safari.plist"_s), kProtected, kProtected},
    };
    for (const Row& row : rows) {
        // Every row is run in both languages. The text depends only on the language argument,
        // while the refused path and the empty trashedPaths stay the same.
        for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
            SCOPED_TRACE((row.refusedPath + u" | "_s + language.rawValue()).toStdString());
            const TrashRemovalReport report = moveFooBar(row.items, row.bundle, true, language);
            EXPECT_TRUE(report.trashedPaths.isEmpty());
            EXPECT_EQ(report.failedPaths,
                (QMap<QString, QString>{{row.refusedPath, language == TruneLanguage::tr ? row.turkish : row.english}}));
            // The refused item stays where it was in every case, including the one already in the
            // Trash.
            EXPECT_TRUE(existsWithoutFollowing(row.refusedPath));
        }
    }
}

TEST_F(AppLeftoverScannerTest, NothingSelectedMovesNothing)
{
    std::vector<LeftoverFileItem> items = scanFooBar();
    for (LeftoverFileItem& item : items)
        item.isSelected = false;
    // Unticked items and an asked-for but absent bundle both give a report equal to the default,
    // with no bytes and no failures.
    EXPECT_EQ(moveFooBar(items), TrashRemovalReport{});
    EXPECT_EQ(moveFooBar({}, std::nullopt, true), TrashRemovalReport{});
    // A fresh scan still finds the same number of entries, so nothing was moved.
    EXPECT_EQ(scanFooBar().size(), items.size());
}

TEST(AppLeftoverScannerAlerts, StaleAlertsAreDropped)
{
    // Each alert carries a fresh id and time, so alerts compare equal only to themselves, and
    // kept[i] == alerts[j] pins down which alerts survived.
    const auto alert = [](const QString& bundleID, const QString& trashedPath) {
        return TrashLeftoverAlert(QUuid::createUuid(), QStringLiteral("App"), bundleID, trashedPath,
            QDateTime::currentDateTimeUtc(), {selected(QStringLiteral("/l/x"), 1)});
    };
    // Only the identifier and path vary; all other fields are filler that the pruning checks here
    // do not look at.
    const auto installed = [](const QString& bundleID, const QString& path) {
        return InstalledAppRecord(std::nullopt, QStringLiteral("App"), bundleID, path, QString(), QString(),
            std::nullopt, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, AppOriginKind::direct,
            AppArchitecture::unknown, 0, std::nullopt, std::nullopt);
    };
    // The first and last alerts survive. Gone is dropped because its path no longer exists. Back
    // is dropped because its identifier, once trimmed and case ignored, matches an installed app.
    // SameName is dropped because an installed bundle has the same file name without regard to
    // case, though their identifiers differ. NoID survives because an empty identifier matches
    // nothing.
    const std::vector<TrashLeftoverAlert> alerts{
        alert(QStringLiteral("com.example.kept"), QStringLiteral("/T/Kept.app")),
        alert(QStringLiteral("com.example.gone"), QStringLiteral("/T/Gone.app")),
        alert(QStringLiteral(" COM.Example.Back\n"), QStringLiteral("/T/Renamed.app")),
        alert(QStringLiteral("com.example.other"), QStringLiteral("/T/SameName.app")),
        alert(QString(), QStringLiteral("/T/NoID.app")),
    };
    const std::vector<InstalledAppRecord> apps{
        installed(QStringLiteral("com.example.back"), QStringLiteral("/Applications/Back.app")),
        installed(QStringLiteral("com.example.elsewhere"), QStringLiteral("/Applications/Tools/samename.APP")),
        installed(QString(), QStringLiteral("/Applications/Unrelated.app")),
    };
    // The stub reports every path as existing except Gone.app, so no real files are needed.
    const auto existing = [](const QString& path) { return path != QStringLiteral("/T/Gone.app"); };

    const std::vector<TrashLeftoverAlert> kept = AppLeftoverScanner::pruneStaleTrashAlerts(alerts, apps, existing);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], alerts[0]);
    // The surviving alerts keep their original order.
    EXPECT_EQ(kept[1], alerts[4]);

    // With no alerts the existence check must never be called, which the counter proves by staying
    // at 0.
    int calls = 0;
    EXPECT_TRUE(
        AppLeftoverScanner::pruneStaleTrashAlerts({}, apps, [&](const QString&) { return ++calls > 0; }).empty());
    EXPECT_EQ(calls, 0);
}

} // namespace
