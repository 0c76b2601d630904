#pragma once

#include <QList>
#include <QString>

// The settings and history store's lock, taken as another copy of the program takes it for a
// write of its own: every write to the store in `folder` waits for it meanwhile, in this process
// (it is a lock of its own open file) or any other.
class HeldStoreLock final {
public:
    explicit HeldStoreLock(const QString& folder);
    ~HeldStoreLock();
    HeldStoreLock(const HeldStoreLock&) = delete;
    HeldStoreLock& operator=(const HeldStoreLock&) = delete;

    bool isHeld() const { return m_held; }
    void release();

    // The processes that wait for the lock now, as the system lists them (a thread of this
    // process counts as this process): who would read or write the store next.
    QList<qint64> waitingProcesses() const;

private:
    int m_fd;
    QString m_lockFile;
    bool m_held = false;
};

// The processes that wait now for a lock of the file or folder at `path`, as the system lists them
// (a thread of this process counts as this process).
QList<qint64> processesWaitingForALockOn(const QString& path);
