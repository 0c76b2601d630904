#include "core/records/UpdateConfigStore.h"

#include "kit/localization/TruneShortenedText.h"
#include "kit/platform/TrunePaths.h"
#include "kit/platform/TruneSafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 minimumHistoryCount = 10;
constexpr qint64 maxDocumentBytes = UpdateConfigStore::maxDocumentBytes;

// Held by a writer from before a document is read until the new one is in place, so that the
// read-modify-writes of several processes (or threads) take turns instead of overwriting
// each other's changes. Most readers need no lock, a document being only ever replaced whole;
// one that must see a write already begun shares it with other such readers.
class StoreLock final {
public:
    enum class Use { write, read };

    // For a write, creates the folder and the lock file when missing; a read creates nothing and
    // holds nothing where there is no lock file, no write having begun. Waits for the lock.
    explicit StoreLock(const QString& directory, Use use = Use::write)
    {
        if (use == Use::write && !QDir().mkpath(directory))
            return;
        const QByteArray path = QFile::encodeName(QDir(directory).filePath(u"store.lock"_s));
        const int access = use == Use::write ? O_RDWR | O_CREAT : O_RDONLY;
        m_fd = ::open(path.constData(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        int result = 0;
        do
            result = ::flock(m_fd, use == Use::write ? LOCK_EX : LOCK_SH);
        while (result != 0 && errno == EINTR);
        if (result != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~StoreLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The folder of the documents, opened for its lock; -1 when it cannot be opened.
int openFolder(const QString& directory)
{
    return ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

using FolderIdentity = std::pair<dev_t, ino_t>;

std::optional<FolderIdentity> identityOf(int folder)
{
    struct stat attributes { };
    if (::fstat(folder, &attributes) != 0)
        return std::nullopt;
    return FolderIdentity{attributes.st_dev, attributes.st_ino};
}

// The folders whose reads this process holds until it ends. A lock of the folder conflicts with
// one this process took through another descriptor as it does with another process's, so its own
// readers look here instead of waiting for a lock let go of only once they are gone.
struct ReadHolds {
    std::mutex mutex;
    std::condition_variable changed;
    std::set<FolderIdentity> held;
};

// Never destroyed: a wait may outlive the end of main().
ReadHolds& readHolds()
{
    static auto* const holds = new ReadHolds;
    return *holds;
}

// Waits until no other copy holds the reads for the writes it still has to land; not for this
// process's own hold, also when it is taken while the wait goes on.
void waitForQuittingCopies(const QString& directory)
{
    const int folder = openFolder(directory);
    if (folder < 0)
        return;
    const std::optional<FolderIdentity> identity = identityOf(folder);
    ReadHolds& holds = readHolds();
    std::unique_lock lock(holds.mutex);
    if (!identity || holds.held.contains(*identity) || ::flock(folder, LOCK_SH | LOCK_NB) == 0) {
        ::close(folder);
        return;
    }
    // Another copy holds the reads. The lock is waited for on a thread of its own, which this
    // process's hold, should it be taken first, keeps waiting until the process ends.
    auto acquired = std::make_shared<bool>(false);
    std::thread([folder, acquired] {
        while (::flock(folder, LOCK_SH) != 0 && errno == EINTR) { }
        ::close(folder);
        ReadHolds& holds = readHolds();
        {
            const std::scoped_lock lock(holds.mutex);
            *acquired = true;
        }
        holds.changed.notify_all();
    }).detach();
    holds.changed.wait(lock, [&] { return *acquired || holds.held.contains(*identity); });
}

template <typename Document> std::optional<Document> readDocument(const QString& path)
{
    const std::expected<QByteArray, TruneSafeFileError> bytes = TruneSafeFile::readRegularFile(path, maxDocumentBytes);
    if (!bytes)
        return std::nullopt;
    auto decoded = truneJsonDecode<Document>(*bytes);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

// Also true for a symbolic link whose target is gone: the link is still the user's.
bool isPresent(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString setAsideName(const QString& path)
{
    const QString base = path + QStringLiteral(".bad-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString candidate = base;
    for (int counter = 1; isPresent(candidate); ++counter)
        candidate = base + QLatin1Char('-') + QString::number(counter);
    return candidate;
}

template <typename Document> bool isReadable(const QString& path)
{
    return readDocument<Document>(path).has_value();
}

// Whether the file at `path` may be replaced, `readable` telling whether it was just read as a
// document under the store's lock: there is none, it is readable, or it could be renamed out of
// the way.
bool makeWayForWrite(const QString& path, bool readable)
{
    if (readable || !isPresent(path))
        return true;
    return QFile::rename(path, setAsideName(path));
}

template <typename Document> QByteArray serialized(const Document& document)
{
    return truneJsonSerialize(truneJsonEncode(document), QJsonDocument::Indented);
}

// Called with the store's lock held. True when `bytes` are now on disk.
bool writeDocument(const QString& path, bool readable, const QByteArray& bytes)
{
    return makeWayForWrite(path, readable) && TruneSafeFile::writeAtomically(path, bytes);
}

using History = std::vector<UpdateLogEntry>;

// A failed command leaves its whole error output in the details, and control characters take six
// bytes each in JSON: a few dozen such entries kept whole would pass maxDocumentBytes.
UpdateLogEntry withBoundedDetails(UpdateLogEntry entry)
{
    entry.details = TruneShortenedText::shortened(entry.details, UpdateConfigStore::maxDetailsLength);
    return entry;
}

// What a history write keeps, and the document it writes.
struct StorableHistory {
    History entries;
    QByteArray document;
};

// The newest `count` entries, each with bounded details, and no more of them than fit in a
// document the store will read back: the oldest go first.
StorableHistory storable(const History& history, qint64 count)
{
    StorableHistory kept;
    kept.entries.reserve(std::min<std::size_t>(history.size(), static_cast<std::size_t>(count)));
    for (const UpdateLogEntry& entry : history) {
        if (static_cast<qint64>(kept.entries.size()) == count)
            break;
        kept.entries.push_back(withBoundedDetails(entry));
    }
    for (kept.document = serialized(kept.entries); kept.document.size() > maxDocumentBytes;
         kept.document = serialized(kept.entries)) {
        // Entries are about the same size: drop the share that is too much at once.
        const std::size_t size = kept.entries.size();
        const auto fitting
            = static_cast<std::size_t>(double(size) * double(maxDocumentBytes) / double(kept.document.size()));
        kept.entries.erase(
            kept.entries.begin() + static_cast<qsizetype>(std::min(fitting, size - 1)), kept.entries.end());
    }
    return kept;
}

} // namespace

QString UpdateConfigStore::defaultDirectoryURL()
{
    return QDir(TrunePaths::applicationSupportDirectory()).filePath(QStringLiteral("Quorvane/TruneUpdate"));
}

UpdateConfigStore::UpdateConfigStore(const QString& directoryURL, qint64 maxHistoryCount)
    : m_directoryURL(directoryURL)
    , m_configURL(QDir(directoryURL).filePath(QStringLiteral("config.json")))
    , m_historyURL(QDir(directoryURL).filePath(QStringLiteral("history.json")))
    , m_maxHistoryCount(std::max(maxHistoryCount, minimumHistoryCount))
{
}

TruneUpdateConfig UpdateConfigStore::loadConfig() const
{
    return readDocument<TruneUpdateConfig>(m_configURL).value_or(TruneUpdateConfig{});
}

TruneUpdateConfig UpdateConfigStore::loadConfigBetweenWrites() const
{
    // The folder's lock is let go of before the writes' lock is waited for, so that a copy which
    // quits meanwhile may still take it.
    waitForQuittingCopies(m_directoryURL);
    const StoreLock lock(m_directoryURL, StoreLock::Use::read);
    return loadConfig();
}

void UpdateConfigStore::saveConfig(const TruneUpdateConfig& config)
{
    const StoreLock lock(m_directoryURL);
    if (lock.isHeld())
        writeDocument(m_configURL, isReadable<TruneUpdateConfig>(m_configURL), serialized(config));
}

void UpdateConfigStore::saveConfigChange(
    const std::function<void(TruneUpdateConfig&)>& change, const TruneUpdateConfig& shown)
{
    const StoreLock lock(m_directoryURL);
    if (!lock.isHeld())
        return;
    const std::optional<TruneUpdateConfig> stored = readDocument<TruneUpdateConfig>(m_configURL);
    TruneUpdateConfig config = stored.value_or(shown);
    change(config);
    writeDocument(m_configURL, stored.has_value(), serialized(config));
}

void UpdateConfigStore::holdReadsUntilExit() const
{
    const int folder = openFolder(m_directoryURL);
    if (folder < 0)
        return;
    const std::optional<FolderIdentity> identity = identityOf(folder);
    if (!identity || ::flock(folder, LOCK_EX | LOCK_NB) != 0) {
        ::close(folder);
        return;
    }
    // Left open: the system lets go of the lock only as the process ends.
    ReadHolds& holds = readHolds();
    {
        const std::scoped_lock lock(holds.mutex);
        holds.held.insert(*identity);
    }
    holds.changed.notify_all();
}

std::vector<UpdateLogEntry> UpdateConfigStore::loadHistory() const
{
    return readDocument<History>(m_historyURL).value_or(History{});
}

std::vector<UpdateLogEntry> UpdateConfigStore::loadHistoryBetweenWrites() const
{
    const StoreLock lock(m_directoryURL, StoreLock::Use::read);
    return loadHistory();
}

std::vector<UpdateLogEntry> UpdateConfigStore::appendHistory(const UpdateLogEntry& entry)
{
    const StoreLock lock(m_directoryURL);
    // The one read of the file: it gives both the entries kept and whether the file may be replaced.
    std::optional<History> stored = readDocument<History>(m_historyURL);
    if (!lock.isHeld())
        return std::move(stored).value_or(History{});
    History history{entry};
    if (stored)
        history.insert(history.end(), stored->begin(), stored->end());
    StorableHistory kept = storable(history, m_maxHistoryCount);
    if (writeDocument(m_historyURL, stored.has_value(), kept.document))
        return std::move(kept.entries);
    return std::move(stored).value_or(History{});
}

void UpdateConfigStore::clearHistory()
{
    saveHistory({});
}

void UpdateConfigStore::saveHistory(const std::vector<UpdateLogEntry>& history)
{
    const StoreLock lock(m_directoryURL);
    if (lock.isHeld())
        writeDocument(m_historyURL, isReadable<History>(m_historyURL), storable(history, m_maxHistoryCount).document);
}
