#include "core/watchers/ApplicationsDirectoryWatcher.h"

#include "kit/platform/TruneFolderWatcher.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr double kShortestDebounceInterval = 0.1;

double clampedDebounceInterval(double seconds)
{
    return std::isnan(seconds) ? kShortestDebounceInterval : std::max(seconds, kShortestDebounceInterval);
}

// Saturates, so an interval too long to count in nanoseconds means "never settles" instead of
// overflowing.
std::chrono::nanoseconds debounceDuration(double seconds)
{
    const double nanoseconds = seconds * 1e9;
    if (nanoseconds >= static_cast<double>(std::chrono::nanoseconds::max().count()))
        return std::chrono::nanoseconds::max();
    return std::chrono::nanoseconds(std::llround(nanoseconds));
}

QString standardizedPath(const QString& path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

// The folder's standardized path, encoded, ready for a child's name to follow it.
QByteArray standardizedPrefix(const QString& folder)
{
    QByteArray prefix = QFile::encodeName(standardizedPath(folder));
    if (!prefix.endsWith('/'))
        prefix.append('/');
    return prefix;
}

QByteArray joined(const QByteArray& prefix, std::string_view name)
{
    QByteArray path;
    path.reserve(prefix.size() + qsizetype(name.size()));
    path.append(prefix).append(name.data(), qsizetype(name.size()));
    return path;
}

bool isHidden(const char* name)
{
    return name[0] == '.';
}

bool hasAppExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && qstricmp(name.substr(dot + 1).data(), "app") == 0;
}

struct ModificationTime {
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
};

// Relative to the open folder, so the kernel does not walk the folder's own path again per child.
ModificationTime modificationTimeWithoutFollowing(int folder, const char* relativePath)
{
    struct stat info { };
    if (::fstatat(folder, relativePath, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return {static_cast<qint64>(info.st_mtim.tv_sec), static_cast<qint64>(info.st_mtim.tv_nsec)};
}

} // namespace

ApplicationsDirectoryWatcher::ApplicationsDirectoryWatcher(QStringList directories, double debounceInterval)
    : m_directories(std::move(directories))
    , m_debounceInterval(clampedDebounceInterval(debounceInterval))
{
}

ApplicationsDirectoryWatcher::~ApplicationsDirectoryWatcher()
{
    stop();
}

void ApplicationsDirectoryWatcher::start(std::function<void()> onChange)
{
    stop();
    Snapshot snapshot = captureSnapshot();
    // The folders are opened before the baseline is stored, so a change made meanwhile still
    // arrives as an event and is compared against it.
    auto sources = std::make_unique<TruneFolderWatcher>(
        m_directories, debounceDuration(m_debounceInterval), [this] { checkForChanges(); });
    std::lock_guard lock(m_mutex);
    m_lastSnapshot = std::move(snapshot);
    m_onChange = std::move(onChange);
    m_sources = std::move(sources);
    // Started under the lock: its first check waits for the baseline and handler stored above.
    m_sources->start();
}

void ApplicationsDirectoryWatcher::stop()
{
    std::unique_ptr<TruneFolderWatcher> sources;
    std::function<void()> onChange;
    {
        std::lock_guard lock(m_mutex);
        sources = std::move(m_sources);
        onChange = std::exchange(m_onChange, nullptr);
    }
    // Outside the lock: a check waiting for it would otherwise never let the watcher's thread end.
    sources.reset();
}

bool ApplicationsDirectoryWatcher::checkForChanges()
{
    Snapshot snapshot = captureSnapshot();
    std::function<void()> onChange;
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        changed = snapshot != m_lastSnapshot;
        if (changed) {
            m_lastSnapshot = std::move(snapshot);
            onChange = m_onChange;
        }
    }
    if (changed && onChange)
        onChange();
    return changed;
}

ApplicationsDirectoryWatcher::Snapshot ApplicationsDirectoryWatcher::captureSnapshot() const
{
    Snapshot snapshot;
    std::string plistPath;
    for (const QString& directory : m_directories) {
        DIR* folder = ::opendir(QFile::encodeName(directory).constData());
        if (!folder)
            continue;
        // A visible child's name holds no slash and is neither "." nor "..", so the standardized
        // folder followed by the name is already the bundle's standardized path.
        const QByteArray prefix = standardizedPrefix(directory);
        const int folderDescriptor = ::dirfd(folder);
        while (const dirent* entry = ::readdir(folder)) {
            const std::string_view name(entry->d_name);
            if (isHidden(entry->d_name) || !hasAppExtension(name))
                continue;
            plistPath.assign(name).append("/Contents/Info.plist");
            const ModificationTime bundleTime = modificationTimeWithoutFollowing(folderDescriptor, entry->d_name);
            const ModificationTime plistTime = modificationTimeWithoutFollowing(folderDescriptor, plistPath.c_str());
            snapshot.insert_or_assign(joined(prefix, name),
                BundleSignature{bundleTime.seconds, bundleTime.nanoseconds, plistTime.seconds, plistTime.nanoseconds});
        }
        ::closedir(folder);
    }
    return snapshot;
}
