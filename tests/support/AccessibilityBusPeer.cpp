#include "tests/support/AccessibilityBusPeer.h"

#include "tests/support/TestWaits.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QUuid>

using namespace Qt::StringLiterals;

struct AccessibilityBusPeer::Bus {
    QString name = u"accessibilityBusPeer-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDBusConnection connection{QString()};
    QString program; // the program's name on the bus

    ~Bus() { QDBusConnection::disconnectFromBus(name); }

    // The program's answer, waited for while events run.
    std::optional<QVariant> answer(QDBusMessage question)
    {
        QDBusPendingCall call = connection.asyncCall(question);
        if (!waitUntil([&] { return call.isFinished(); }) || call.isError() || call.reply().arguments().isEmpty())
            return std::nullopt;
        return call.reply().arguments().constFirst();
    }

    std::optional<QVariant> ask(QAccessibleInterface* node, const QString& interface, const QString& method)
    {
        const QString path = u"/org/a11y/atspi/accessible/"_s + QString::number(QAccessible::uniqueId(node));
        return answer(QDBusMessage::createMethodCall(program, path, u"org.a11y.atspi."_s + interface, method));
    }

    // The names of the applications the registry knows.
    QStringList registeredApplications()
    {
        const QDBusMessage reply = connection.call(QDBusMessage::createMethodCall(u"org.a11y.atspi.Registry"_s,
            u"/org/a11y/atspi/accessible/root"_s, u"org.a11y.atspi.Accessible"_s, u"GetChildren"_s));
        QStringList names;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return names;
        const QDBusArgument children = reply.arguments().constFirst().value<QDBusArgument>();
        children.beginArray();
        while (!children.atEnd()) {
            QString application;
            QDBusObjectPath root;
            children.beginStructure();
            children >> application >> root;
            children.endStructure();
            names.append(application);
        }
        children.endArray();
        return names;
    }
};

AccessibilityBusPeer::AccessibilityBusPeer()
    : m_bus(std::make_unique<Bus>())
{
}

AccessibilityBusPeer::~AccessibilityBusPeer() = default;

bool AccessibilityBusPeer::connect()
{
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s));
    if (!address.isValid())
        return false;
    m_bus->connection = QDBusConnection::connectToBus(address.value(), m_bus->name);
    if (!m_bus->connection.isConnected())
        return false;
    // The program embeds itself in the registry once its accessibility is on.
    return waitUntil([&] {
        for (const QString& application : m_bus->registeredApplications()) {
            if (m_bus->connection.interface()->servicePid(application).value() == QCoreApplication::applicationPid()) {
                m_bus->program = application;
                return true;
            }
        }
        return false;
    });
}

QString AccessibilityBusPeer::roleName(QAccessibleInterface* node)
{
    return m_bus->ask(node, u"Accessible"_s, u"GetRoleName"_s).value_or(QVariant()).toString();
}

std::optional<bool> AccessibilityBusPeer::has(QAccessibleInterface* node, State state)
{
    const std::optional<QVariant> states = m_bus->ask(node, u"Accessible"_s, u"GetState"_s);
    if (!states)
        return std::nullopt;
    const auto words = qdbus_cast<QList<uint>>(states->value<QDBusArgument>());
    const auto bit = static_cast<uint>(state);
    return words.size() > int(bit / 32) && (words.at(bit / 32) >> (bit % 32) & 1u) != 0;
}

std::optional<bool> AccessibilityBusPeer::grabFocus(QAccessibleInterface* node)
{
    const std::optional<QVariant> grabbed = m_bus->ask(node, u"Component"_s, u"GrabFocus"_s);
    return grabbed ? std::optional(grabbed->toBool()) : std::nullopt;
}
