#include "core/inventory/InstalledAppScanner.h"

#include "core/inventory/BundleInfoReader.h"
#include "core/inventory/FastDirectorySizeReader.h"
#include "core/inventory/MachOArchitectureReader.h"
#include "core/records/LocalizedNameComparison.h"
#include "kit/platform/TrunePaths.h"
#include "kit/platform/TruneStableSort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <stop_token>

namespace InstalledAppScanner {

namespace {

// Folder entries looked at between two looks at a walk's stop token.
constexpr int kEntriesBetweenStopChecks = 256;

bool hasAppExtension(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".app"), Qt::CaseInsensitive);
}

QString standardizedPath(const QString& path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

struct FolderEntry {
    QString name;
    QString path;
    bool isFolder = false; // a folder itself, not a symbolic link to one
};

bool isFolderWithoutFollowing(const QString& path)
{
    struct stat info { };
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Hidden entries are left out, the rest comes in name order; a listing that fails yields nothing.
// Read with readdir: a QDir listing builds file information and a sort key for each entry, which
// for a folder of two thousand apps held back the first bundle's inspection by some 18 ms.
std::vector<FolderEntry> visibleEntries(const QString& folder)
{
    std::vector<FolderEntry> entries;
    DIR* directory = opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return entries;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        FolderEntry& added = entries.emplace_back();
        added.name = QFile::decodeName(entry->d_name);
        added.path = prefix + added.name;
        added.isFolder = entry->d_type == DT_UNKNOWN ? isFolderWithoutFollowing(added.path) : entry->d_type == DT_DIR;
    }
    closedir(directory);
    std::ranges::sort(entries, {}, &FolderEntry::name);
    return entries;
}

// A text value counts only when it is a string with something besides white space.
std::optional<QString> nonEmptyString(const QVariantMap& info, const QString& key)
{
    const std::optional<QString> text = BundleInfoReader::stringValue(info, key);
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// The entry of a folder, links followed; nothing for anything else. A bundle's is read once and
// serves for its modification date too: a path looked up costs more than the rest of the call.
std::optional<struct stat> folderStatus(const QString& path)
{
    struct stat info { };
    if (stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return info;
}

AppOriginKind origin(const QString& bundlePath, const QString& bundleID, const std::optional<QString>& sparkleFeedURL)
{
    if (bundleID.toLower().startsWith(QLatin1String("com.quorvane.")))
        return AppOriginKind::quorvane;
    // Presence only: the receipt is never opened.
    if (QFileInfo::exists(bundlePath + QStringLiteral("/Contents/_MASReceipt/receipt")))
        return AppOriginKind::appStore;
    if (sparkleFeedURL)
        return AppOriginKind::sparkle;
    return AppOriginKind::direct;
}

// Read from the file system as UTC: QFileInfo gives local time, and converting it there and back
// takes the C library's time-zone lock twice per bundle, which the scan's threads then queue on.
QDateTime modificationDate(const struct stat& status)
{
    return QDateTime::fromMSecsSinceEpoch(
        qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000, Qt::UTC);
}

// Inspects every bundle on a private pool of at most `limit` threads. Each record is kept in the
// slot of its bundle, so the result follows discovery order whatever order the inspections end in.
std::vector<std::optional<InstalledAppRecord>> inspectConcurrently(const QStringList& bundles, bool includeSizes,
    int limit, const InspectionObserver& observer, const std::stop_token& stop)
{
    std::vector<std::optional<InstalledAppRecord>> records(static_cast<std::size_t>(bundles.size()));
    QThreadPool pool;
    pool.setMaxThreadCount(static_cast<int>(std::min<qsizetype>(limit, bundles.size())));
    for (qsizetype index = 0; index < bundles.size(); ++index) {
        pool.start([&, index] {
            if (stop.stop_requested())
                return;
            const QString& bundle = bundles[index];
            if (observer.started)
                observer.started(bundle);
            std::optional<InstalledAppRecord>& record = records[static_cast<std::size_t>(index)];
            record = inspectAppBundle(bundle, includeSizes);
            if (record && observer.inspected)
                observer.inspected(*record);
            if (observer.finished)
                observer.finished(bundle);
        });
    }
    pool.waitForDone();
    return records;
}

} // namespace

QStringList discoverAppBundlePaths(const QStringList& folders, std::stop_token stop)
{
    QStringList bundles;
    int entriesSinceStopCheck = 0;
    const auto stoppedAfterEntry = [&] {
        if (++entriesSinceStopCheck < kEntriesBetweenStopChecks)
            return false;
        entriesSinceStopCheck = 0;
        return stop.stop_requested();
    };
    for (const QString& folder : folders) {
        if (!QFileInfo::exists(folder))
            continue;
        for (const FolderEntry& entry : visibleEntries(folder)) {
            if (stoppedAfterEntry())
                return {};
            if (hasAppExtension(entry.name)) {
                bundles.append(entry.path);
                continue;
            }
            if (!entry.isFolder)
                continue;
            for (const FolderEntry& child : visibleEntries(entry.path)) {
                if (stoppedAfterEntry())
                    return {};
                if (hasAppExtension(child.name))
                    bundles.append(child.path);
            }
        }
    }
    return bundles;
}

QStringList defaultSearchDirectories()
{
    return {QStringLiteral("/Applications"), TrunePaths::homeDirectory() + QStringLiteral("/Applications")};
}

std::vector<InstalledAppRecord> scanInstalledApps(const QStringList& folders, bool includeSizes, int maxConcurrency,
    const QLocale& locale, const InspectionObserver& observer, std::stop_token stop)
{
    const QStringList bundles = discoverAppBundlePaths(folders, stop);
    if (bundles.isEmpty())
        return {};
    std::vector<InstalledAppRecord> records;
    records.reserve(static_cast<std::size_t>(bundles.size()));
    QSet<QString> seenPaths;
    for (std::optional<InstalledAppRecord>& record :
        inspectConcurrently(bundles, includeSizes, std::max(1, maxConcurrency), observer, stop)) {
        if (!record)
            continue;
        const QString path = standardizedPath(record->path);
        if (seenPaths.contains(path))
            continue;
        seenPaths.insert(path);
        records.push_back(std::move(*record));
    }
    if (stop.stop_requested())
        return {};
    const LocalizedNameComparison names(locale);
    truneStableSort(
        records.begin(), records.end(), [&](const InstalledAppRecord& left, const InstalledAppRecord& right) {
            return names.compare(left.name, right.name) < 0;
        });
    return records;
}

std::optional<InstalledAppRecord> inspectAppBundle(const QString& bundlePath, bool includeSize)
{
    const QString path = standardizedPath(bundlePath);
    const QFileInfo bundle(path);
    const std::optional<struct stat> status = hasAppExtension(bundle.fileName()) ? folderStatus(path) : std::nullopt;
    if (!status)
        return std::nullopt;

    const QVariantMap info = BundleInfoReader::readInfoDictionary(path);
    const QString name
        = nonEmptyString(info, QStringLiteral("CFBundleDisplayName"))
              .value_or(nonEmptyString(info, QStringLiteral("CFBundleName")).value_or(bundle.completeBaseName()));
    const QString bundleID = nonEmptyString(info, QStringLiteral("CFBundleIdentifier")).value_or(QString());
    const QString buildVersion = nonEmptyString(info, QStringLiteral("CFBundleVersion")).value_or(QString());
    const QString installedVersion
        = nonEmptyString(info, QStringLiteral("CFBundleShortVersionString")).value_or(buildVersion);
    const std::optional<QString> sparkleFeedURL = nonEmptyString(info, QStringLiteral("SUFeedURL"));

    return InstalledAppRecord(std::nullopt, name, bundleID, path, installedVersion, buildVersion, std::nullopt, false,
        std::nullopt, std::nullopt, sparkleFeedURL, std::nullopt, origin(path, bundleID, sparkleFeedURL),
        MachOArchitectureReader::detectAppBundle(path, info),
        includeSize ? FastDirectorySizeReader::allocatedSize(path, true) : 0, modificationDate(*status), std::nullopt);
}

qint64 directorySize(const QString& path)
{
    return FastDirectorySizeReader::allocatedSize(path, true);
}

} // namespace InstalledAppScanner
