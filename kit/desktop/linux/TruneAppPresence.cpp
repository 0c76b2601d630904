#include "kit/desktop/TruneAppPresence.h"

#include "kit/platform/TruneRunningApplications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QVariantMap>

#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;

// The session bus: the running copy owns its instance name (its bundle identifier unless it runs as
// an instance of its own, see TruneSingleInstance::instanceName) as a bus name and answers
// org.freedesktop.Application on the object path made from it, as desktop launchers and the
// maker's sibling apps expect. The bus hands a name to exactly one owner, so launches at the
// same moment cannot both become the running copy.
namespace {

class FreedesktopApplication final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit FreedesktopApplication(TruneAppPresence& presence)
        : m_presence(presence)
    {
    }

public slots:
    void Activate(const QVariantMap& platformData)
    {
        Q_UNUSED(platformData);
        emit m_presence.activationRequested();
    }
    // The program opens no files; being asked to is still a request to come forward.
    void Open(const QStringList& uris, const QVariantMap& platformData)
    {
        Q_UNUSED(uris);
        Activate(platformData);
    }
    // It has no actions of its own either.
    void ActivateAction(const QString& name, const QVariantList& parameter, const QVariantMap& platformData)
    {
        Q_UNUSED(name);
        Q_UNUSED(parameter);
        Q_UNUSED(platformData);
    }

private:
    TruneAppPresence& m_presence;
};

QString objectPath(const QString& identifier)
{
    QString path = u"/"_s + identifier;
    path.replace(u'.', u'/');
    path.replace(u'-', u'_');
    return path;
}

} // namespace

TruneAppPresence::TruneAppPresence(QObject* parent)
    : QObject(parent)
{
}

TruneAppPresence::~TruneAppPresence()
{
    release();
}

void TruneAppPresence::release()
{
    m_fallback.reset();
    if (!std::exchange(m_registeredInSession, false))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString identifier = TruneSingleInstance::instanceName();
    // In the opposite order to the claim's, so that no request finds the name without the object.
    bus.unregisterService(identifier);
    bus.unregisterObject(objectPath(identifier));
    m_exported.reset();
}

TruneAppPresence::Role TruneAppPresence::claimWithoutSession()
{
    m_fallback = std::make_unique<TruneSingleInstance>();
    connect(m_fallback.get(), &TruneSingleInstance::reopenRequested, this, &TruneAppPresence::activationRequested);
    return m_fallback->claim();
}

// The connection is the slow part of a claim: without a session bus in the environment, it may
// start one. Made on another thread, it is not held back for the interface thread's event loop,
// but the calls it carries still reach the exported object only there.
void TruneAppPresence::prepare()
{
    if (!m_sessionConnected.valid())
        m_sessionConnected = std::async(std::launch::async, [] { QDBusConnection::sessionBus(); });
}

TruneAppPresence::Role TruneAppPresence::claim()
{
    if (m_sessionConnected.valid())
        m_sessionConnected.wait();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return claimWithoutSession();
    const QString identifier = TruneSingleInstance::instanceName();
    // The object answers before the name is taken, so no request can find the name without it.
    m_exported = std::make_unique<FreedesktopApplication>(*this);
    bus.registerObject(objectPath(identifier), m_exported.get(), QDBusConnection::ExportAllSlots);
    const auto reply = bus.interface()->registerService(
        identifier, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_registeredInSession = true;
        return Role::primary;
    }
    bus.unregisterObject(objectPath(identifier));
    m_exported.reset();
    if (TruneRunningApplications::activate({identifier, std::nullopt, 0}))
        return Role::secondary;
    // Whatever holds the name does not answer as this program would: never step aside for it.
    std::fprintf(stderr, "Another program holds %s in the session and does not answer; starting anyway.\n",
        qPrintable(identifier));
    m_nameHeldByAnother = true;
    return claimWithoutSession();
}

#include "TruneAppPresence.moc"
