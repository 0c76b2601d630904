/*
 * Lets tests query accessibility trees over the AT-SPI bus, either this process's own or another
 * program's. connect asks the session bus for the accessibility bus address, opens a private
 * connection under a unique name, and waits until the registry lists an application whose owning
 * process matches the pid; that bus name becomes `program`, which every later query targets, so
 * connect must succeed first. Nodes of this process are addressed by a path built from
 * QAccessible::uniqueId and queried while events keep running. Nodes of another program are
 * searched breadth-first by name and queried with blocking calls. State answers are decoded from
 * AT-SPI's bitset of 32-bit words.
 */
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
    // The random suffix gives each peer its own connection name, which the destructor uses to
    // close exactly that connection.
    QString name = u"accessibilityBusPeer-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // An unconnected placeholder until connect replaces it.
    QDBusConnection connection{QString()};
    QString program; // the program's name on the bus

    ~Bus() { QDBusConnection::disconnectFromBus(name); }

    // The program's answer, waited for while events run.
    std::optional<QVariant> answer(QDBusMessage question)
    {
        // The question goes to this same process, so its event loop must keep turning to serve the
        // reply; a blocking call could not be answered.
        QDBusPendingCall call = connection.asyncCall(question);
        // A timeout, an error reply or a reply without arguments all give nullopt.
        if (!waitUntil([&] { return call.isFinished(); }) || call.isError() || call.reply().arguments().isEmpty())
            return std::nullopt;
        return call.reply().arguments().constFirst();
    }

    std::optional<QVariant> ask(QAccessibleInterface* node, const QString& interface, const QString& method)
    {
        // AT-SPI object paths embed the node's unique id, so any QAccessibleInterface of this
        // process can be addressed directly.
        const QString path = u"/org/a11y/atspi/accessible/"_s + QString::number(QAccessible::uniqueId(node));
        return answer(QDBusMessage::createMethodCall(program, path, u"org.a11y.atspi."_s + interface, method));
    }

    // Another program's answer, waited for without running this program's events.
    std::optional<QVariant> answerOf(
        const QString& path, const QString& interface, const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage question = QDBusMessage::createMethodCall(program, path, interface, method);
        question.setArguments(arguments);
        // Blocking is enough here because another process serves the reply; it gives up after 10
        // seconds.
        const QDBusMessage reply = connection.call(question, QDBus::Block, 10'000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return reply.arguments().constFirst();
    }

    // The path of the first object named `name`, looked for level by level from the program's root.
    std::optional<QString> find(const QString& name)
    {
        // Breadth-first from the root, so a match nearer the root wins over a deeper one with the
        // same name; a node whose name cannot be read is still searched for children.
        QStringList level{u"/org/a11y/atspi/accessible/root"_s};
        while (!level.isEmpty()) {
            QStringList next;
            for (const QString& path : level) {
                const std::optional<QVariant> objectName = answerOf(
                    path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {u"org.a11y.atspi.Accessible"_s, u"Name"_s});
                if (objectName && objectName->value<QDBusVariant>().variant().toString() == name)
                    return path;
                next += children(path);
            }
            level = next;
        }
        return std::nullopt;
    }

    QStringList children(const QString& path)
    {
        const std::optional<QVariant> answer = answerOf(path, u"org.a11y.atspi.Accessible"_s, u"GetChildren"_s);
        QStringList paths;
        if (!answer)
            return paths;
        // GetChildren answers with an array of (application, object path) structures; only the
        // paths are kept.
        const QDBusArgument children = answer->value<QDBusArgument>();
        children.beginArray();
        while (!children.atEnd()) {
            QString application;
            QDBusObjectPath child;
            children.beginStructure();
            children >> application >> child;
            children.endStructure();
            paths.append(child.path());
        }
        children.endArray();
        return paths;
    }

    // The names of the applications the registry knows.
    QStringList registeredApplications()
    {
        // The registry root's children are the registered applications; the first member of each
        // structure is that application's bus name.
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

bool AccessibilityBusPeer::connect(qint64 pid)
{
    // A pid of 0 stands for this process itself.
    if (pid == 0)
        pid = QCoreApplication::applicationPid();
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
            // The first registered bus name owned by the wanted process is kept as the target of
            // all later queries.
            if (m_bus->connection.interface()->servicePid(application).value() == pid) {
                m_bus->program = application;
                return true;
            }
        }
        return false;
    });
}

QString AccessibilityBusPeer::roleName(QAccessibleInterface* node)
{
    // Gives an empty string when the call gets no answer.
    return m_bus->ask(node, u"Accessible"_s, u"GetRoleName"_s).value_or(QVariant()).toString();
}

namespace {

// Whether the state set of an answer to GetState holds `state`; none without an answer.
std::optional<bool> holds(const std::optional<QVariant>& states, AccessibilityBusPeer::State state)
{
    if (!states)
        return std::nullopt;
    // GetState answers with a list of 32-bit words; state n is bit n % 32 of word n / 32, so state
    // 33 is bit 1 of word 1. A word missing from the list reads as false.
    const auto words = qdbus_cast<QList<uint>>(states->value<QDBusArgument>());
    const auto bit = static_cast<uint>(state);
    return words.size() > int(bit / 32) && (words.at(bit / 32) >> (bit % 32) & 1u) != 0;
}

} // namespace

std::optional<bool> AccessibilityBusPeer::has(QAccessibleInterface* node, State state)
{
    return holds(m_bus->ask(node, u"Accessible"_s, u"GetState"_s), state);
}

std::optional<bool> AccessibilityBusPeer::grabFocus(QAccessibleInterface* node)
{
    const std::optional<QVariant> grabbed = m_bus->ask(node, u"Component"_s, u"GrabFocus"_s);
    // nullopt when there is no answer; otherwise the reply's boolean.
    return grabbed ? std::optional(grabbed->toBool()) : std::nullopt;
}

bool AccessibilityBusPeer::press(const QString& name)
{
    const std::optional<QString> path = m_bus->find(name);
    // Runs the node's first action (index 0); an unknown name or a failed call gives false.
    const std::optional<QVariant> done
        = path ? m_bus->answerOf(*path, u"org.a11y.atspi.Action"_s, u"DoAction"_s, {0}) : std::nullopt;
    return done && done->toBool();
}

std::optional<bool> AccessibilityBusPeer::has(const QString& name, State state)
{
    const std::optional<QString> path = m_bus->find(name);
    // Finds the node by name in the other program, then decodes its state as has() does for local
    // nodes.
    return holds(path ? m_bus->answerOf(*path, u"org.a11y.atspi.Accessible"_s, u"GetState"_s) : std::nullopt, state);
}
