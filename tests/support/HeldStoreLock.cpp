/*
 * Holds the store's lock file open with an exclusive flock from construction until release() or
 * destruction. waitingProcesses() reads the kernel's lock table to list who is blocked on that
 * file.
 */
#include "tests/support/HeldStoreLock.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

HeldStoreLock::HeldStoreLock(const QString& folder)
    : m_fd(QDir().mkpath(folder)
            ? ::open(QFile::encodeName(folder + u"/store.lock"_s).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)
            : -1)
    , m_lockFile(folder + u"/store.lock"_s)
{
    // LOCK_EX blocks until the lock is granted. m_held is true only if the folder, the file and
    // the lock all succeeded.
    m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX) == 0;
}

HeldStoreLock::~HeldStoreLock()
{
    release();
}

// Closing the descriptor drops the flock. std::exchange sets m_fd to -1, so a second call, or the
// destructor after release(), does nothing.
void HeldStoreLock::release()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

QList<qint64> HeldStoreLock::waitingProcesses() const
{
    return m_held ? processesWaitingForALockOn(m_lockFile) : QList<qint64>();
}

// A waiter's line: "<n>: -> FLOCK  ADVISORY  READ <pid> <major>:<minor>:<inode> 0 EOF", indented
// further for each waiter it waits behind.
QList<qint64> processesWaitingForALockOn(const QString& path)
{
    struct stat file { };
    QFile locks(u"/proc/locks"_s);
    if (::stat(QFile::encodeName(path).constData(), &file) != 0 || !locks.open(QIODevice::ReadOnly))
        return {};
    // /proc/locks names a file as major:minor:inode, with the device numbers in two-digit
    // zero-padded hex and the inode in decimal: major 8, minor 1, inode 1234 gives "08:01:1234".
    const QString lockedFile = u"%1:%2:%3"_s.arg(major(file.st_dev), 2, 16, QLatin1Char('0'))
                                   .arg(minor(file.st_dev), 2, 16, QLatin1Char('0'))
                                   .arg(file.st_ino);
    // The "-> " marker makes only waiting entries match, not the holder. The captures are the pid
    // and the device:inode field.
    static const QRegularExpression waiter(u"^\\d+:\\s+-> \\S+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+(\\S+)\\s"_s);
    QList<qint64> processes;
    for (const QString& line : QString::fromLatin1(locks.readAll()).split(u'\n')) {
        const QRegularExpressionMatch match = waiter.match(line);
        // A process can appear more than once, so each pid is added only once.
        if (match.hasMatch() && match.captured(2) == lockedFile && !processes.contains(match.captured(1).toLongLong()))
            processes.append(match.captured(1).toLongLong());
    }
    return processes;
}
