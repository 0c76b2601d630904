/*
 * Finds the accessible tree of another process on the session's accessibility bus and reads the
 * name of every object in it. The constructor waits for org.a11y.Bus, asks it for the bus address
 * and opens a connection under a name of its own; any failure along the way is kept in m_failure.
 * namesShownBy looks that connection up by name, finds the bus name owned by the process, and
 * walks its tree level by level from the root. The destructor closes the named connection.
 */
#include "bench/AccessibleTreeReader.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Both the Name property and GetChildren belong to this interface.
const QString accessibleInterface = u"org.a11y.atspi.Accessible"_s;
// Each program's tree starts at this path under its own bus name.
const QString rootPath = u"/org/a11y/atspi/accessible/root"_s;
constexpr int callTimeoutMs = 20'000;
// Deeper than any widget tree; a tree that loops ends here.
constexpr int deepestLevel = 64;

// One accessible object: the bus name of its program and its object path.
struct Node {
    QString service;
    QString path;
};

QDBusMessage callOn(const Node& node, const QString& interface, const QString& method)
{
    return QDBusMessage::createMethodCall(node.service, node.path, interface, method);
}

// Properties.Get answers with a variant, which nameIn unwraps.
QDBusMessage nameCall(const Node& node)
{
    QDBusMessage call = callOn(node, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    call << accessibleInterface << u"Name"_s;
    return call;
}

// The (service, path) pairs of a GetChildren answer.
std::vector<Node> childrenIn(const QDBusMessage& reply)
{
    std::vector<Node> children;
    // An error or empty reply gives no children, so the node is treated as a leaf.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return children;
    // The answer is an array of (bus name, object path) structures, read in that order.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Node child;
        QDBusObjectPath path;
        list.beginStructure();
        list >> child.service >> path;
        list.endStructure();
        child.path = path.path();
        children.push_back(std::move(child));
    }
    list.endArray();
    return children;
}

QString nameIn(const QDBusMessage& reply)
{
    // An error reply gives an empty name, which is still appended, so there is one entry per
    // visited node.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

} // namespace

// The fresh UUID keeps this connection's name apart from the connections of other readers in the
// process.
AccessibleTreeReader::AccessibleTreeReader(int timeoutMs)
    : m_connectionName(u"trune-accessible-tree-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    const QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        m_failure = u"no session bus: "_s + session.lastError().message();
        return;
    }
    const QDeadlineTimer deadline(timeoutMs);
    // Polls every 20 ms, so a timeout of 1,000 ms allows about 50 checks.
    while (!session.interface()->isServiceRegistered(u"org.a11y.Bus"_s)) {
        if (deadline.hasExpired()) {
            m_failure = u"no accessibility bus (org.a11y.Bus) on the session bus"_s;
            return;
        }
        QThread::msleep(20);
    }
    const QDBusMessage reply = session.call(
        QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s));
    // An error reply has no arguments, so value(0) reads as an empty address and fails the check
    // below.
    const QString address = reply.arguments().value(0).toString();
    if (reply.type() != QDBusMessage::ReplyMessage || address.isEmpty()) {
        m_failure = u"the accessibility bus has no address: "_s + reply.errorMessage();
        return;
    }
    const QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
    if (!bus.isConnected())
        m_failure = u"cannot connect to the accessibility bus: "_s + bus.lastError().message();
}

AccessibleTreeReader::~AccessibleTreeReader()
{
    // Releases the named connection that the constructor opened.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

std::optional<QString> AccessibleTreeReader::serviceOf(qint64 pid) const
{
    // Only unique names (those starting with ':') are checked, and each check is a synchronous
    // call to the bus; the first whose pid matches wins.
    QDBusConnectionInterface* bus = QDBusConnection(m_connectionName).interface();
    const QStringList names = bus->registeredServiceNames().value();
    for (const QString& name : names) {
        if (name.startsWith(u':') && qint64(bus->servicePid(name).value()) == pid)
            return name;
    }
    return std::nullopt;
}

std::optional<QStringList> AccessibleTreeReader::namesShownBy(qint64 pid) const
{
    // Without a connection there is nothing to read, which is reported the same way as a process
    // with no tree.
    if (!m_failure.isEmpty())
        return std::nullopt;
    const std::optional<QString> service = serviceOf(pid);
    if (!service)
        return std::nullopt;
    // Depth by depth, every call of a depth sent before any answer is awaited: a list of
    // thousands of rows costs one round trip, not thousands.
    QDBusConnection bus(m_connectionName);
    QStringList names;
    std::vector<Node> depth{{*service, rootPath}};
    // The level cap stops the walk after 64 levels even if deeper nodes remain.
    for (int level = 0; !depth.empty() && level < deepestLevel; ++level) {
        std::vector<QDBusPendingCall> nameCalls;
        std::vector<QDBusPendingCall> childCalls;
        for (const Node& node : depth) {
            nameCalls.push_back(bus.asyncCall(nameCall(node), callTimeoutMs));
            childCalls.push_back(bus.asyncCall(callOn(node, accessibleInterface, u"GetChildren"_s), callTimeoutMs));
        }
        std::vector<Node> next;
        for (size_t index = 0; index < depth.size(); ++index) {
            // Answers are awaited in sending order, so the names follow the order of the nodes
            // within each level.
            nameCalls[index].waitForFinished();
            childCalls[index].waitForFinished();
            names.append(nameIn(nameCalls[index].reply()));
            for (Node& child : childrenIn(childCalls[index].reply())) {
                // Qt names an object with no accessible interface by this path; it has nothing to read.
                if (child.path != u"/org/a11y/atspi/null"_s)
                    next.push_back(std::move(child));
            }
        }
        // The children gathered from the whole level become the next level.
        depth = std::move(next);
    }
    return names;
}
