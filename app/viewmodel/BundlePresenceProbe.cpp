/*
 * Checks on a worker whether a path names an existing file outside the trash, then posts the
 * answer to the application object's thread. Each probe() numbers its request, and receive() drops
 * every answer but the latest. It emits offeredChanged only when the answer differs.
 */
#include "app/viewmodel/BundlePresenceProbe.h"

#include "app/viewmodel/StudioThreadPools.h"
#include "app/viewmodel/WorkerTaskEdge.h"
#include "core/leftovers/AppLeftoverScanner.h"
#include "kit/platform/TruneTrash.h"

#include <QCoreApplication>
#include <QPointer>

void BundlePresenceProbe::probe(const QString& path)
{
    const quint64 request = ++m_request;
    if (path != m_path) {
        m_path = path;
        // A new path clears the offer at once, so the old path's answer never stands for the new
        // one while its check runs.
        receive(request, false);
    }
    if (path.isEmpty())
        return;
    StudioThreadPools::views().start([self = QPointer(this), path, request] {
        const bool offered = resultOrFailure(
            [&] { return AppLeftoverScanner::fileExistsAtPath(path) && !TruneTrash::liesInTrash(path); },
            [](const std::exception&) { return false; });
        QCoreApplication* application = QCoreApplication::instance();
        // With no application object left, there is no thread to post to, and the answer is
        // dropped.
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [self, request, offered] {
                if (self)
                    self->receive(request, offered);
            },
            Qt::QueuedConnection);
    });
}

void BundlePresenceProbe::receive(quint64 request, bool offered)
{
    if (request != m_request || offered == m_offered)
        return;
    m_offered = offered;
    emit offeredChanged(offered);
}
