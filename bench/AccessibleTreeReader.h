#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Reads what a screen reader reads of another program: the names of every object in the
// program's accessible tree, over the accessibility bus of the session bus this process uses (its
// org.a11y.Bus), shown or not. The program's Qt publishes its tree there when the bus says that
// accessibility is on.
class AccessibleTreeReader final {
public:
    // Waits up to `timeoutMs` for the session's accessibility bus and connects to it.
    explicit AccessibleTreeReader(int timeoutMs);
    ~AccessibleTreeReader();
    AccessibleTreeReader(const AccessibleTreeReader&) = delete;
    AccessibleTreeReader& operator=(const AccessibleTreeReader&) = delete;

    // Empty when connected; otherwise why not.
    const QString& failure() const { return m_failure; }

    // The names of the accessible objects of the process `pid`, depth by depth; none when the
    // process has no tree on the bus.
    std::optional<QStringList> namesShownBy(qint64 pid) const;

private:
    std::optional<QString> serviceOf(qint64 pid) const;

    QString m_connectionName; // of the connection to the accessibility bus
    QString m_failure;
};
