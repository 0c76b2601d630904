#include "core/watchers/ApplicationsDirectoryWatcher.h"

#include "kit/platform/TruneFolderWatcher.h"

#include <QCryptographicHash>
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
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

struct BundleTimes {
    ModificationTime bundle;
    ModificationTime plist;
};

BundleTimes bundleTimes(int folder, const std::string& name, std::string& plistPath)
{
    plistPath.assign(name).append("/Contents/Info.plist");
    return {modificationTimeWithoutFollowing(folder, name.c_str()),
        modificationTimeWithoutFollowing(folder, plistPath.c_str())};
}

// The names of the folder's visible ".app" children, in the order the folder lists them.
std::vector<std::string> bundleNames(DIR* folder)
{
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (!isHidden(entry->d_name) && hasAppExtension(name))
            names.emplace_back(name);
    }
    return names;
}

// The stat calls are nearly all of a snapshot's time and are taken while the window waits, so a
// large folder's bundles are examined on a few threads at once.
std::vector<BundleTimes> bundleTimesOf(int folder, const std::vector<std::string>& names)
{
    constexpr std::size_t kBundlesPerThread = 256;
    constexpr std::size_t kMostThreads = 4;
    std::vector<BundleTimes> times(names.size());
    const auto examine = [&](std::size_t first, std::size_t end) {
        std::string plistPath;
        for (std::size_t index = first; index < end; ++index)
            times[index] = bundleTimes(folder, names[index], plistPath);
    };
    const std::size_t threadCount = std::clamp<std::size_t>(
        std::min<std::size_t>(names.size() / kBundlesPerThread, std::thread::hardware_concurrency()), 1, kMostThreads);
    const std::size_t share = (names.size() + threadCount - 1) / threadCount;
    {
        std::vector<std::jthread> helpers;
        for (std::size_t first = share; first < names.size(); first += share) {
            const std::size_t end = std::min(first + share, names.size());
            try {
                helpers.emplace_back(examine, first, end);
            } catch (const std::system_error&) {
                examine(first, end);
            }
        }
        examine(0, std::min(share, names.size()));
    }
    return times;
}

void addNumber(QCryptographicHash& digest, qint64 number)
{
    digest.addData(QByteArrayView(reinterpret_cast<const char*>(&number), sizeof number));
}

// A folder listed twice under two spellings yields the same path twice; the later one counts. No
// bundles at all give the same empty snapshot as a watcher that has taken none yet.
QByteArray digestInPathOrder(std::vector<std::pair<QByteArray, BundleTimes>> bundles)
{
    if (bundles.empty())
        return {};
    std::stable_sort(
        bundles.begin(), bundles.end(), [](const auto& left, const auto& right) { return left.first < right.first; });
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (std::size_t index = 0; index < bundles.size(); ++index) {
        if (index + 1 < bundles.size() && bundles[index + 1].first == bundles[index].first)
            continue;
        const auto& [path, times] = bundles[index];
        addNumber(digest, path.size());
        digest.addData(path);
        for (const qint64 number :
            {times.bundle.seconds, times.bundle.nanoseconds, times.plist.seconds, times.plist.nanoseconds})
            addNumber(digest, number);
    }
    return digest.result();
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
    std::vector<std::pair<QByteArray, BundleTimes>> bundles;
    for (const QString& directory : m_directories) {
        DIR* folder = ::opendir(QFile::encodeName(directory).constData());
        if (!folder)
            continue;
        const std::vector<std::string> names = bundleNames(folder);
        const std::vector<BundleTimes> times = bundleTimesOf(::dirfd(folder), names);
        ::closedir(folder);
        // A visible child's name holds no slash and is neither "." nor "..", so the standardized
        // folder followed by the name is already the bundle's standardized path.
        const QByteArray prefix = standardizedPrefix(directory);
        for (std::size_t index = 0; index < names.size(); ++index)
            bundles.emplace_back(joined(prefix, names[index]), times[index]);
    }
    return digestInPathOrder(std::move(bundles));
}
