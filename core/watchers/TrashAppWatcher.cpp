/*
 * Implements the Trash watcher. start() records the bundles already in the Trash as known and
 * gives a TruneFolderWatcher a callback that runs checkForNewTrashedApps(). Each check lists the
 * Trash's ".app" entries and compares them with the known set under the mutex. Outside the lock it
 * inspects each new bundle, drops those still installed, and asks AppLeftoverScanner for
 * leftovers, excluding the identifiers and names of every installed app. The known set, the
 * handler and the folder watcher are the shared state. stop() detaches them under the lock but
 * destroys the watcher outside it.
 */
#include "core/watchers/TrashAppWatcher.h"

#include "core/inventory/InstalledAppScanner.h"
#include "core/leftovers/AppLeftoverScanner.h"
#include "kit/platform/TruneFolderWatcher.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

using namespace std::chrono_literals;

constexpr auto kDebounceInterval = 250ms;

// Turns a relative path into an absolute one against the current directory and removes ".", ".."
// and repeated or trailing separators, so one bundle always gives one key in the known set:
// "Trash/./A.app/" becomes "<cwd>/Trash/A.app".
QString standardizedPath(const QString& path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

// " Com.Example.App " and "com.example.app" give the same key; a blank identifier gives the empty
// string.
QString identifierKey(const QString& bundleID)
{
    return bundleID.trimmed().toLower();
}

} // namespace

TrashAppWatcher::TrashAppWatcher(QString trashURL, QString libraryRootURL, QStringList installedSearchDirectories)
    : m_trashURL(std::move(trashURL))
    , m_libraryRootURL(std::move(libraryRootURL))
    , m_installedSearchDirectories(std::move(installedSearchDirectories))
{
}

TrashAppWatcher::~TrashAppWatcher()
{
    stop();
}

void TrashAppWatcher::start(AlertHandler onAlert)
{
    // Drops any earlier watcher and handler before the new baseline is taken. The baseline is read
    // before the lock because the mutex is never held across file work.
    stop();
    QSet<QString> known = currentTrashedAppPaths();
    // The callback captures this; the destructor's stop() destroys the watcher, which waits for a
    // running check, so the callback never runs on a destroyed object.
    auto source = std::make_unique<TruneFolderWatcher>(
        QStringList{m_trashURL}, kDebounceInterval, [this] { checkForNewTrashedApps(); });
    std::lock_guard lock(m_mutex);
    m_knownTrashedAppPaths = std::move(known);
    m_onAlert = std::move(onAlert);
    m_source = std::move(source);
    // Started under the lock: its first check waits for the known set and handler stored above.
    m_source->start();
}

void TrashAppWatcher::stop()
{
    // Both are moved out under the lock, but they are destroyed only after it is released, at the
    // reset and at scope end.
    std::unique_ptr<TruneFolderWatcher> source;
    AlertHandler onAlert;
    {
        std::lock_guard lock(m_mutex);
        source = std::move(m_source);
        onAlert = std::exchange(m_onAlert, nullptr);
    }
    // Outside the lock: a check waiting for it would otherwise never let the watcher's thread end.
    source.reset();
}

std::vector<TrashLeftoverAlert> TrashAppWatcher::checkForNewTrashedApps()
{
    // The folder is read before locking, like every other piece of file work.
    const QSet<QString> current = currentTrashedAppPaths();
    QStringList arrived;
    AlertHandler onAlert;
    {
        std::lock_guard lock(m_mutex);
        for (const QString& path : current) {
            if (!m_knownTrashedAppPaths.contains(path))
                arrived.append(path);
        }
        // The known set is replaced as a whole, so an app taken out of the Trash and put back
        // later counts as new again.
        m_knownTrashedAppPaths = current;
        // A copy, so the handler runs without the lock and still runs for this check if stop()
        // happens meanwhile.
        onAlert = m_onAlert;
    }
    // QSet has no defined order; sorting gives the ascending path order that callers get.
    std::ranges::sort(arrived);

    std::vector<TrashLeftoverAlert> alerts;
    std::optional<InstalledIdentities> installed; // looked up once, and only when needed
    for (const QString& path : arrived) {
        const std::optional<InstalledAppRecord> app = InstalledAppScanner::inspectAppBundle(path, false);
        // A bundle that cannot be inspected, or whose app is still installed, raises nothing.
        if (!app || isAppStillInstalled(QFileInfo(path).fileName(), app->bundleID))
            continue;
        // Looked up lazily, at most once per check, and only after some arrival has passed the
        // tests above.
        if (!installed)
            installed = installedIdentities();
        std::vector<LeftoverFileItem> leftovers = AppLeftoverScanner::scanLeftovers(
            app->name, app->bundleID, m_libraryRootURL, QLocale(), installed->bundleIDs, installed->names);
        if (leftovers.empty())
            continue;
        alerts.emplace_back(
            QUuid::createUuid(), app->name, app->bundleID, path, QDateTime::currentDateTimeUtc(), std::move(leftovers));
        // Each alert reaches the handler as soon as it is built, before the later arrivals are
        // scanned.
        if (onAlert)
            onAlert(alerts.back());
    }
    return alerts;
}

QSet<QString> TrashAppWatcher::currentTrashedAppPaths() const
{
    QSet<QString> paths;
    const QFileInfoList entries
        = QDir(m_trashURL).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // The suffix is what follows the last dot, compared without case, so "Foo.APP" counts.
        if (entry.suffix().compare(QLatin1StringView("app"), Qt::CaseInsensitive) == 0)
            paths.insert(standardizedPath(entry.filePath()));
    }
    return paths;
}

TrashAppWatcher::InstalledIdentities TrashAppWatcher::installedIdentities() const
{
    InstalledIdentities installed;
    for (const QString& path : InstalledAppScanner::discoverAppBundlePaths(m_installedSearchDirectories)) {
        if (const std::optional<InstalledAppRecord> app = InstalledAppScanner::inspectAppBundle(path, false)) {
            installed.bundleIDs.insert(identifierKey(app->bundleID));
            installed.names.append(app->name);
        }
    }
    // A bundle with a blank identifier would add the empty key; removing it keeps an empty
    // identifier from counting as installed.
    installed.bundleIDs.remove(QString());
    return installed;
}

bool TrashAppWatcher::isAppStillInstalled(const QString& bundleFileName, const QString& bundleID) const
{
    // Without search folders, no app counts as installed.
    if (m_installedSearchDirectories.isEmpty())
        return false;
    // The cheap test first: anything under the very same name at the top level.
    for (const QString& folder : m_installedSearchDirectories) {
        // An exact file-name match; whether case matters here depends on the file system.
        if (QFileInfo::exists(folder + QLatin1Char('/') + bundleFileName))
            return true;
    }
    // Then every bundle where the inventory finds apps, so that a copy kept in a sub-folder
    // counts as installed just as it is listed as installed. Bundles are inspected only when
    // their name differs and there is an identifier to compare.
    const QString name = bundleFileName.toLower();
    const QString id = identifierKey(bundleID);
    const QStringList bundles = InstalledAppScanner::discoverAppBundlePaths(m_installedSearchDirectories);
    // any_of stops at the first matching bundle, so bundles after a match are never inspected.
    return std::ranges::any_of(bundles, [&](const QString& path) {
        if (QFileInfo(path).fileName().toLower() == name)
            return true;
        // With a blank identifier, only the case-ignored name test above can match.
        if (id.isEmpty())
            return false;
        const std::optional<InstalledAppRecord> app = InstalledAppScanner::inspectAppBundle(path, false);
        return app && identifierKey(app->bundleID) == id;
    });
}
