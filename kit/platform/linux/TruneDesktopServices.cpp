#include "kit/platform/TruneDesktopServicesSystem.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <optional>
#include <thread>

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Qt::StringLiterals;

namespace {

// Long enough for a file manager that D-Bus starts on demand, short enough not to hold the
// caller when none answers.
constexpr int showItemsTimeoutMs = 2000;

// How long the opener may take to answer. Most openers hand the item to a program and return at
// once, with a status that says whether anything took it; an opener that runs the browser itself
// returns only when the browser ends, and a browser still running has shown the page.
constexpr int openerPatienceMs = 5000;

// The freedesktop.org file-manager interface: selects the item in a file-manager window.
bool showItemInFileManager(const QString& absolutePath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s,
        u"/org/freedesktop/FileManager1"_s, u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    call << QStringList{QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded)} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, showItemsTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Starts `xdg-open <argument>` from PATH in a session of its own, so that a program it starts
// outlives us and never receives a signal meant for our process group.
std::optional<pid_t> startOpener(const QByteArray& argument)
{
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return std::nullopt;
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char program[] = "xdg-open";
    QByteArray argumentCopy = argument;
    char* arguments[] = {program, argumentCopy.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program, nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return std::nullopt;
    return pid;
}

// Collects the opener's exit status once it ends, however late, so it leaves no zombie behind.
void reapLater(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
}

// Whether the opener ended within its patience; it is reaped then, and otherwise later.
bool endsInTime(pid_t pid)
{
    const int processFd = int(syscall(SYS_pidfd_open, pid, 0));
    if (processFd < 0)
        return false;
    const QDeadlineTimer deadline(openerPatienceMs);
    pollfd watched{.fd = processFd, .events = POLLIN, .revents = 0};
    int ready = 0;
    do {
        ready = poll(&watched, 1, int(deadline.remainingTime()));
    } while (ready < 0 && errno == EINTR);
    close(processFd);
    return ready > 0;
}

// Runs the opener and waits for its answer: its exit status, or its still running past its
// patience (see openerPatienceMs).
bool runOpener(const QByteArray& argument)
{
    const std::optional<pid_t> pid = startOpener(argument);
    if (!pid)
        return false;
    if (!endsInTime(*pid)) {
        reapLater(*pid);
        return true;
    }
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = waitpid(*pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    return reaped == *pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

namespace TruneDesktopServices::system {

bool open(const QUrl& url)
{
    return runOpener(url.toString(QUrl::FullyEncoded).toUtf8());
}

bool reveal(const QString& absolutePath)
{
    if (showItemInFileManager(absolutePath))
        return true;
    // No file manager took the request: open the folder holding the item. An app bundle or a
    // leftover folder is then seen among its neighbours, as a selection would show it.
    return open(QUrl::fromLocalFile(QFileInfo(absolutePath).absolutePath()));
}

} // namespace TruneDesktopServices::system
