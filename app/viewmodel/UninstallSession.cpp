/*
 * Runs the uninstaller's session on the main thread and hands slow work to the files pool through
 * runFileWork. Each scan carries a generation number and the target's id, and its leftovers are
 * applied only when both still match. A measured size is applied either way. A move records the
 * bundle's device and inode before it starts. On return it logs, writes history and shows a toast,
 * then either drops the target or rescans it with the user's ticks kept. Remembered bundle
 * identities expire after kOwnTrashMoveSeconds, pruned only when isOwnTrashedBundle is asked.
 */
#include "app/viewmodel/UninstallSession.h"

#include "app/viewmodel/MainThreadPost.h"
#include "app/viewmodel/StudioThreadPools.h"
#include "app/viewmodel/WorkerTaskEdge.h"
#include "core/inventory/InstalledAppScanner.h"
#include "core/leftovers/AppLeftoverScanner.h"
#include "core/leftovers/TrashRemovalReport.h"
#include "kit/foundation/TruneAppLogger.h"
#include "kit/foundation/TruneByteFormatter.h"
#include "kit/localization/TruneText.h"
#include "kit/platform/TruneTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString kCategory = u"uninstall"_s;
// How long after its own move the program takes a bundle arriving in the Trash for its own.
constexpr qint64 kOwnTrashMoveSeconds = 60;

QString boolText(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

// Whether the move may take the bundle itself: it is there, and not in the Trash already.
bool bundleCanBeTrashed(const QString& path)
{
    return AppLeftoverScanner::fileExistsAtPath(path) && !TruneTrash::liesInTrash(path);
}

// Only the name, bundle identifier and trashed path come from the alert; every other field is
// empty, unknown or a default.
InstalledAppRecord targetForTrashAlert(const TrashLeftoverAlert& alert)
{
    return InstalledAppRecord(std::nullopt, alert.appName(), alert.bundleID(), alert.trashedAppPath(), u"Trashed"_s,
        QString(), std::nullopt, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, AppOriginKind::direct,
        AppArchitecture::unknown, 0, std::nullopt, std::nullopt);
}

// Runs `work` on the files pool and hands its result to `apply` on the main thread, while the
// session exists; `failed` is the result when the work throws.
template <typename Result>
void runFileWork(UninstallSession* session, std::function<Result()> work,
    std::function<Result(const std::exception&)> failed, std::function<void(UninstallSession&, Result)> apply)
{
    // resultOrFailure runs in the capture of the posted lambda, so `work` runs on the pool's
    // thread before anything is posted; only `apply` runs on the main thread, and only while
    // `self` still points at a session.
    StudioThreadPools::files().start(
        [self = QPointer(session), work = std::move(work), failed = std::move(failed), apply = std::move(apply)] {
            postToMainThread<UninstallSession>(
                self, [result = resultOrFailure(work, failed), apply](UninstallSession& session) mutable {
                    apply(session, std::move(result));
                });
        });
}

// Identifiers go in as they stand, untrimmed and case-sensitive; duplicates collapse into one
// entry.
QSet<QString> installedBundleIDs(const std::vector<InstalledAppRecord>& apps)
{
    QSet<QString> ids;
    for (const InstalledAppRecord& app : apps)
        ids.insert(app.bundleID);
    return ids;
}

// The names of the installed apps other than `target`: neither its bundle nor sharing its identifier.
QStringList otherInstalledNames(const std::vector<InstalledAppRecord>& apps, const InstalledAppRecord& target)
{
    // An empty identifier matches nothing, so apps without one are told apart from the target by
    // id and path only.
    const QString targetID = target.bundleID.trimmed();
    QStringList names;
    for (const InstalledAppRecord& app : apps) {
        const bool sameApp = app.id() == target.id() || app.path == target.path
            || (!targetID.isEmpty() && app.bundleID.trimmed().compare(targetID, Qt::CaseInsensitive) == 0);
        if (!sameApp)
            names.append(app.name);
    }
    return names;
}

// `measuredSize` stays empty when the size was not asked for or its measurement threw.
struct InspectionResult {
    std::vector<LeftoverFileItem> leftovers;
    std::optional<qint64> measuredSize;
};

} // namespace

UninstallSession::UninstallSession(Host& host, const UpdateStudioEnvironment& environment)
    : m_host(host)
    , m_environment(environment)
{
}

// `m_sessionEnd` is requested only here, so a size measurement survives every change of target but
// not the session.
UninstallSession::~UninstallSession()
{
    m_inspectionStop.request_stop();
    m_sessionEnd.request_stop();
}

QString UninstallSession::t(const QString& en, const QString& tr) const
{
    return truneText(en, tr, m_host.studioState().language);
}

void UninstallSession::inspect(const InstalledAppRecord& app, bool switchToTab)
{
    if (switchToTab)
        m_host.showUninstaller();
    // Set before the scan so the bundle option follows the bundle: one already in the Trash starts
    // unticked. The empty tick map leaves every leftover at the scan's default.
    m_includesBundle = bundleCanBeTrashed(app.path);
    scan(app, {});
}

// The user's choices outlive the look after a move: the bundle option stays as it is, and each
// leftover found again keeps its tick; only those found anew take the scan's default.
void UninstallSession::inspectAgainKeepingChoices(const InstalledAppRecord& target)
{
    // Keyed by path, which the rescan can match; a leftover the move took is simply absent from
    // the new result.
    QHash<QString, bool> ticks;
    for (const LeftoverFileItem& item : m_leftovers)
        ticks.insert(item.path, item.isSelected);
    scan(target, std::move(ticks));
}

void UninstallSession::scan(const InstalledAppRecord& app, QHash<QString, bool> keptTicks)
{
    // The old leftovers are cleared and scanning is flagged before the host hears of it, so views
    // never show one app's leftovers under another app.
    m_target = app;
    m_leftovers.clear();
    m_isScanning = true;
    m_host.sessionChanged();

    // Requesting stop before replacing the source matters: a new std::stop_source does not stop
    // tokens taken from the old one, and the earlier walk still holds such a token.
    const quint64 generation = ++m_generation;
    m_inspectionStop.request_stop();
    m_inspectionStop = std::stop_source();
    // Only a target whose size is 0 is measured with the scan; a known size is kept.
    const bool measure = app.sizeBytes == 0;
    runFileWork<InspectionResult>(
        this,
        [name = app.name, bundleID = app.bundleID, path = app.path, measure, libraryRoot = m_environment.libraryRoot,
            locale = m_environment.locale, measureSize = m_environment.measureSize,
            installedIDs = installedBundleIDs(m_host.studioState().installedApps),
            installedNames = otherInstalledNames(m_host.studioState().installedApps, app),
            walkStop = m_inspectionStop.get_token(), measureStop = m_sessionEnd.get_token()] {
            InspectionResult result;
            // Everything the walk reads was copied on the main thread, so the worker never touches
            // the session or StudioState.
            result.leftovers = AppLeftoverScanner::scanLeftovers(
                name, bundleID, libraryRoot, locale, installedIDs, installedNames, walkStop);
            // A size that cannot be measured stays unknown; the leftovers are offered all the same.
            if (measure)
                result.measuredSize = resultOrFailure([&] { return std::optional(measureSize(path, measureStop)); },
                    [](const std::exception&) { return std::optional<qint64>(); });
            return result;
        },
        // A scan that cannot finish finds nothing.
        [](const std::exception&) { return InspectionResult(); },
        [generation, id = app.id(), name = app.name, keptTicks = std::move(keptTicks)](
            UninstallSession& session, InspectionResult result) {
            // A path absent from `keptTicks` keeps the scan's own default, so a fresh inspection
            // (empty map) changes nothing.
            for (LeftoverFileItem& item : result.leftovers)
                item.isSelected = keptTicks.value(item.path, item.isSelected);
            session.applyInspection(generation, id, name, std::move(result.leftovers), result.measuredSize);
        });
}

void UninstallSession::applyInspection(quint64 generation, const QString& targetID, const QString& name,
    std::vector<LeftoverFileItem> leftovers, std::optional<qint64> measuredSize)
{
    // The size belongs to the app whatever the uninstaller shows now.
    if (measuredSize)
        m_host.applySizeMeasurements({AppSizeMeasurement{.id = targetID, .sizeBytes = *measuredSize}});
    // Example: inspecting A (generation 1) and then B (generation 2) makes A's late result fail
    // the check and be dropped, though A's size was already applied above. The id check also drops
    // a result once the target was reset.
    if (generation != m_generation || !m_target || m_target->id() != targetID)
        return;
    // Counted before the vector is moved out.
    const qsizetype found = qsizetype(leftovers.size());
    m_leftovers = std::move(leftovers);
    m_isScanning = false;
    m_host.sessionChanged();
    m_environment.logger->info(
        u"Scanned uninstall leftovers for %1: %2 item(s) found"_s.arg(name, QString::number(found)), kCategory);
}

// A scan still running no longer belongs to what the uninstaller shows.
void UninstallSession::abandonInspection()
{
    // Callers report the change themselves; this only makes any pending result fail
    // applyInspection's generation check.
    ++m_generation;
    m_inspectionStop.request_stop();
    m_isScanning = false;
}

void UninstallSession::inspectDroppedAppURL(const QUrl& url)
{
    // A non-local URL gives an empty path. cleanPath drops a trailing separator, so "…/Foo.app/"
    // still yields the suffix. Lower-casing accepts "Foo.APP".
    const QString path = url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
    if (path.isEmpty() || QFileInfo(path).suffix().toLower() != u"app"_s) {
        m_host.showToast(
            t(u"Please drop a valid macOS .app bundle."_s, u"Lütfen geçerli bir macOS .app paketi bırakın."_s), true);
        return;
    }
    // A read that throws ends like a bundle without readable metadata: the same error toast.
    runFileWork<std::optional<InstalledAppRecord>>(
        this, [path] { return InstalledAppScanner::inspectAppBundle(path, true); },
        [](const std::exception&) { return std::optional<InstalledAppRecord>(); },
        [](UninstallSession& session, std::optional<InstalledAppRecord> record) {
            if (!record) {
                session.m_host.showToast(
                    session.t(u"Could not read app bundle metadata."_s, u"Uygulama paketi okunamadı."_s), true);
                return;
            }
            session.inspect(*record, true);
        });
}

void UninstallSession::openTrashAlert(const TrashLeftoverAlert& alert)
{
    // Abandoning first keeps a running scan from later replacing the alert's leftovers. The bundle
    // is left out because it already lies in the Trash.
    m_host.showUninstaller();
    abandonInspection();
    m_target = targetForTrashAlert(alert);
    m_includesBundle = false;
    m_leftovers = alert.leftovers();
    m_host.sessionChanged();
}

void UninstallSession::toggleLeftoverSelection(const QString& id)
{
    // An unknown id changes nothing and notifies nobody.
    const auto found = std::ranges::find(m_leftovers, id, &LeftoverFileItem::id);
    if (found == m_leftovers.end())
        return;
    found->isSelected = !found->isSelected;
    m_host.sessionChanged();
}

void UninstallSession::setAllLeftoversSelected(bool selected)
{
    for (LeftoverFileItem& item : m_leftovers)
        item.isSelected = selected;
    m_host.sessionChanged();
}

void UninstallSession::setIncludeAppBundleInTrash(bool include)
{
    m_includesBundle = include;
    m_host.sessionChanged();
}

void UninstallSession::trashSelectedLeftovers()
{
    if (!m_target)
        return;
    trashUninstallSelection(*StudioDerived::uninstallSelection(m_host.studioState(), true));
}

void UninstallSession::trashUninstallSelection(const UninstallSelection& selection)
{
    // The id check drops a selection read for an earlier target; the two flags keep moves from
    // overlapping a scan or each other.
    if (!m_target || m_target->id() != selection.target.id() || m_isMoving || m_isScanning)
        return;
    const InstalledAppRecord target = selection.target;
    // Rechecked at move time, so a bundle deleted or trashed since the selection was read is not
    // taken.
    const bool includeBundle = selection.includesBundle && bundleCanBeTrashed(target.path);
    const QString fromVersion = target.displayVersion();
    // Taken before the move, which keeps it: a rename into the Trash leaves the file what it was.
    const std::optional<FileIdentity> movedBundle = includeBundle ? fileIdentity(target.path) : std::nullopt;
    m_isMoving = true;
    m_host.sessionChanged();
    // Remembered before the move starts, so a Trash watcher report that arrives while the move
    // still runs is already recognised.
    if (movedBundle)
        rememberOwnTrashedBundle(*movedBundle);

    runFileWork<TrashRemovalReport>(
        this,
        [items = selection.leftovers, target, includeBundle, libraryRoot = m_environment.libraryRoot,
            language = m_host.studioState().language] {
            return AppLeftoverScanner::moveToTrash(
                items, target.name, target.bundleID, target.path, includeBundle, libraryRoot, language);
        },
        // The move stopped part way: what it moved is not known here, so the app is reported as not
        // removed, with the reason.
        [path = target.path](const std::exception& error) {
            // `trashedPaths` stays empty, so nothing counts as reclaimed, and applyTrashRemoval
            // neither forgets the target nor announces a trashed bundle; the target is rescanned
            // if still current.
            TrashRemovalReport report;
            report.failedPaths.insert(path, QString::fromLocal8Bit(error.what()));
            return report;
        },
        [target, includeBundle, movedBundle, fromVersion](UninstallSession& session, TrashRemovalReport report) {
            session.applyTrashRemoval(target, includeBundle, movedBundle, fromVersion, report);
        });
}

void UninstallSession::applyTrashRemoval(const InstalledAppRecord& target, bool includedBundle,
    std::optional<FileIdentity> bundle, const QString& fromVersion, const TrashRemovalReport& report)
{
    m_isMoving = false;
    m_host.sessionChanged();
    // The minute counts from the end of a long move; a bundle that stayed is not passed over.
    if (bundle && report.trashedPaths.contains(target.path))
        rememberOwnTrashedBundle(*bundle);
    else if (bundle)
        forgetOwnTrashedBundle(*bundle);
    const QString moved = QString::number(report.trashedPaths.size());
    const QString failed = QString::number(report.failedPaths.size());
    const QString size = TruneByteFormatter::format(report.reclaimedBytes);
    const bool anyFailed = !report.failedPaths.isEmpty();

    // The action is an uninstall whenever the bundle was included, even if its own move failed.
    // Any failed path makes the status failed. Example: 3 moved and 1 failed gives status failed
    // with "Moved 3 item(s) to Trash (…)".
    const UpdateLogEntry entry(QUuid::createUuid(), m_environment.now(), target.name,
        includedBundle ? UpdateLogAction::appUninstall : UpdateLogAction::leftoverTrash, fromVersion, std::nullopt,
        anyFailed ? UpdateLogStatus::failed : UpdateLogStatus::success,
        u"Moved %1 item(s) to Trash (%2)"_s.arg(moved, size));
    m_host.recordHistory(entry);

    if (anyFailed) {
        m_environment.logger->warn(
            u"Uninstall trash for %1 moved %2 item(s) with %3 failure(s) (includeBundle=%4)"_s.arg(
                target.name, moved, failed, boolText(includedBundle)),
            kCategory);
        m_host.showToast(failureMessage(report), true);
    } else {
        m_environment.logger->info(u"Moved %1 item(s) (%2) to Trash for %3 (includeBundle=%4)"_s.arg(
                                       moved, size, target.name, boolText(includedBundle)),
            kCategory);
        m_host.showToast(t(u"Safely moved %1 items (%2) to Trash."_s.arg(moved, size),
                             u"%1 öğe (%2) güvenle Çöp Sepetine taşındı."_s.arg(moved, size)),
            false);
    }

    // What follows the move concerns the moved target only; the user may have picked another. A
    // bundle that stayed keeps its review, with what is left of its leftovers.
    const bool stillCurrent = m_target && m_target->id() == target.id();
    // Only a bundle that really moved ends the review. appBundleTrashed fires even when the user
    // has since picked another target, since the app lists are stale either way. A target that
    // stayed is rescanned, with the bundle option left as it was.
    if (includedBundle && report.trashedPaths.contains(target.path)) {
        if (stillCurrent) {
            abandonInspection();
            m_target.reset();
            m_leftovers.clear();
            m_host.sessionChanged();
        }
        m_host.appBundleTrashed();
    } else if (stillCurrent) {
        inspectAgainKeepingChoices(target);
    }
}

// Names the Trash when it was the cause: the items' own messages would only repeat it.
QString UninstallSession::failureMessage(const TrashRemovalReport& report) const
{
    const QString moved = QString::number(report.trashedPaths.size());
    const QString failed = QString::number(report.failedPaths.size());
    // An unusable Trash takes precedence over per-item reasons. Otherwise the English text names
    // the first entry of `failedPaths`, which this is only called with non-empty.
    if (!report.unusableTrash.isEmpty())
        return t(u"Moved %1 items to Trash; %2 failed: the Trash (%3) cannot be used."_s.arg(
                     moved, failed, report.unusableTrash),
            u"%1 öğe Çöp Sepetine taşındı; %2 öğede hata oluştu: Çöp Sepeti (%3) kullanılamıyor."_s.arg(
                moved, failed, report.unusableTrash));
    return t(u"Moved %1 items to Trash; %2 failed (%3)."_s.arg(moved, failed, report.failedPaths.first()),
        u"%1 öğe Çöp Sepetine taşındı; %2 öğede hata oluştu."_s.arg(moved, failed));
}

void UninstallSession::applySizeMeasurements(const std::vector<AppSizeMeasurement>& measurements)
{
    if (!m_target)
        return;
    bool measured = false;
    for (const AppSizeMeasurement& measurement : measurements) {
        // Every measurement for the target is applied in order, so the last one wins; the host is
        // told only when at least one matched.
        if (measurement.id != m_target->id())
            continue;
        m_target->sizeBytes = measurement.sizeBytes;
        measured = true;
    }
    if (measured)
        m_host.sessionChanged();
}

std::optional<UninstallSession::FileIdentity> UninstallSession::fileIdentity(const QString& path)
{
    struct stat status { };
    // lstat identifies a symlinked bundle by the link itself, not its destination. A path that
    // cannot be read gives no identity, so nothing is remembered for it.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{.device = quint64(status.st_dev), .inode = quint64(status.st_ino)};
}

void UninstallSession::rememberOwnTrashedBundle(const FileIdentity& bundle)
{
    // Forgetting first keeps one entry per identity with the newest time. Example: remembered at
    // 10:00 when the move starts and again at 10:02 when it ends, it is passed over until 10:03.
    forgetOwnTrashedBundle(bundle);
    m_ownTrashedBundles.push_back({.bundle = bundle, .movedAt = m_environment.now()});
}

void UninstallSession::forgetOwnTrashedBundle(const FileIdentity& bundle)
{
    std::erase_if(m_ownTrashedBundles, [&](const OwnTrashedBundle& own) { return own.bundle == bundle; });
}

bool UninstallSession::isOwnTrashedBundle(const TrashLeftoverAlert& alert)
{
    // Pruning happens only here: with now at 10:05:00, entries moved before 10:04:00 are dropped.
    // A trashed path whose identity cannot be read is never taken for one of the move's bundles.
    const QDateTime since = m_environment.now().addSecs(-kOwnTrashMoveSeconds);
    std::erase_if(m_ownTrashedBundles, [&](const OwnTrashedBundle& own) { return own.movedAt < since; });
    const std::optional<FileIdentity> trashed = fileIdentity(alert.trashedAppPath());
    return trashed && std::ranges::any_of(m_ownTrashedBundles, [&](const OwnTrashedBundle& own) {
        return own.bundle == *trashed;
    });
}
