// Brew printing 50 MB during an upgrade, in the studio window as the program shows it, under an X
// server of its own: the upgrade runs brew through the program's own runner, and is timed from its
// start until the window's frame that paints brew's last line has been drawn and flushed. The
// anchor is the same output read by `cat` through a pipe, from a stand-in brew that is only
// `exec cat FILE`; the program's stand-in does the same for the upgrade (and answers the refresh's
// two queries from files). Anchor and window take turns run by run, in both orders, and each
// side's figure is the median of its runs. A plain program.
//
//   bench_console_flood [--megabytes N] [--runs N]
//
// Goals: the window within 1.5x the anchor; a 5 ms precise timer on the interface thread never
// more than 50 ms late while brew prints; the process's peak resident memory at most 8 MiB over
// its level when the upgrade starts. Each goal prints as `goal <name> <measured> <limit> met|short`.
#include "app/TruneUpdateApp.h"
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "bench/BenchSupport.h"
#include "bench/EventWait.h"
#include "kit/ui/TruneApplicationStyle.h"
#include "tests/app/StudioTestHome.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TempHome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Options {
    int megabytes = 50;
    int runs = 5;
};

// Brew's last line: the frame that paints it ends a run.
constexpr const char* lastLine = "==> Summary: every bottle poured";

// Lines as brew prints them while it pours bottles, one in sixteen with an emoji, then the summary.
QByteArray brewOutput(qint64 bytes)
{
    QByteArray output;
    output.reserve(bytes + 128);
    for (int line = 0; output.size() < bytes; ++line) {
        output += "==> Pouring formula-" + QByteArray::number(line) + "--1.2.3.arm64_sonoma.bottle.tar.gz";
        output += line % 16 == 0 ? " \xF0\x9F\x8D\xBA\n" : "\n";
    }
    return output + lastLine + "\n";
}

bool writeFile(const QString& path, const QByteArray& contents, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return false;
    return !executable || file.setPermissions(file.permissions() | QFile::ExeOwner);
}

QByteArray quoted(const QString& path)
{
    return "'" + QFile::encodeName(path) + "'";
}

// The stand-in brews: the anchor's is only `exec cat` of the output; the program's does the same
// for the upgrade, answers the refresh's queries from the Homebrew fixtures and does nothing else.
struct StandIns {
    QString anchor;
    bool written = false;
};

StandIns writeStandIns(const TempHome& home, int megabytes)
{
    const QString output = home.filePath(u"brew-output.txt"_s);
    const QString fixtures = QStringLiteral(TRUNE_HOMEBREW_FIXTURE_DIR);
    const QString anchor = home.filePath(u"anchor-brew"_s);
    QDir().mkpath(home.filePath(u".linuxbrew/bin"_s));
    const QByteArray program = "#!/bin/sh\ncase \"$1\" in\n"
                               "upgrade) exec cat "
        + quoted(output) + " ;;\ninfo) exec cat " + quoted(fixtures + u"/info-installed.json"_s)
        + " ;;\noutdated) exec cat " + quoted(fixtures + u"/outdated.json"_s) + " ;;\nesac\n";
    const bool written = writeFile(output, brewOutput(qint64(megabytes) * 1'000'000))
        && writeFile(anchor, "#!/bin/sh\nexec cat " + quoted(output) + "\n", true)
        && writeFile(home.filePath(u".linuxbrew/bin/brew"_s), program, true);
    return {.anchor = anchor, .written = written};
}

double residentMebibytes(const char* field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    }
    return 0;
}

// Starts the peak ("VmHWM") anew at the present resident memory.
void resetPeakMemory()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Starts `program` with `arguments`, its standard input from `input` and output to `output`; -1
// when it cannot start.
pid_t startWired(const QByteArray& program, int input, int output)
{
    char* argv[] = {const_cast<char*>(program.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool exitsCleanly(pid_t pid)
{
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `anchor-brew | cat > /dev/null`: from the stand-in's start until both have exited, in
// milliseconds; nullopt when either fails.
std::optional<double> catThroughPipe(const QString& anchor)
{
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    int pipeEnds[2];
    if (devNull < 0 || pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    const pid_t writer = startWired(QFile::encodeName(anchor), devNull, pipeEnds[1]);
    const pid_t reader = startWired(QByteArray("/bin/cat"), pipeEnds[0], devNull);
    for (const int fd : {pipeEnds[0], pipeEnds[1], devNull})
        close(fd);
    const bool brewExited = exitsCleanly(writer);
    const bool catExited = exitsCleanly(reader);
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!brewExited || !catExited)
        return std::nullopt;
    return elapsed;
}

// Watches the window's frames: after each has been painted and flushed, whether the console's
// log view holds brew's last line near its end, that is, in view, as the console follows its end.
class LastLineWatch final : public QObject {
public:
    explicit LastLineWatch(QWidget& window)
        : m_window(window)
    {
        window.installEventFilter(this);
    }

    void start(const QElapsedTimer& clock)
    {
        m_clock = &clock;
        m_paintedAt.reset();
    }
    std::optional<qint64> paintedAt() const { return m_paintedAt; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest || m_delivering || !m_clock)
            return false;
        m_delivering = true;
        QCoreApplication::sendEvent(watched, event);
        m_delivering = false;
        if (!m_paintedAt && showsLastLine())
            m_paintedAt = m_clock->nsecsElapsed();
        return true;
    }

private:
    bool showsLastLine() const
    {
        const auto* log = m_window.findChild<QPlainTextEdit*>(u"brewConsoleLog"_s);
        if (!log || !log->isVisible())
            return false;
        QTextBlock block = log->document()->lastBlock();
        for (int back = 0; back < 6 && block.isValid(); ++back, block = block.previous()) {
            if (block.text() == QLatin1String(lastLine))
                return true;
        }
        return false;
    }

    QWidget& m_window;
    const QElapsedTimer* m_clock = nullptr;
    std::optional<qint64> m_paintedAt;
    bool m_delivering = false;
};

struct FloodRun {
    double milliseconds = 0;
    double worstLatenessMilliseconds = 0;
    double addedMebibytes = 0;
};

// The command and the refresh that follows it have ended, and the console is empty again.
void comeToRest(UpdateStudioViewModel& model)
{
    waitForEvents([&] { return !model.state().isBrewCommandRunning; });
    bool refreshed = false;
    model.refreshAllAndCheckUpdates([&] { refreshed = true; });
    waitForEvents([&] { return refreshed; });
    model.clearBrewConsole();
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
}

std::optional<FloodRun> upgradeInTheWindow(TruneUpdateApp& app, LastLineWatch& watch)
{
    UpdateStudioViewModel& model = app.viewModel();
    const auto& items = model.state().homebrewItems;
    const auto outdated = std::ranges::find_if(items, [](const HomebrewItem& item) { return item.isOutdated; });
    if (outdated == items.end())
        return std::nullopt;
    const HomebrewItem item = *outdated;

    const double before = residentMebibytes("VmRSS:");
    resetPeakMemory();
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 worstLateness = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worstLateness = std::max(worstLateness, now - lastTick - 5'000'000);
        lastTick = now;
    });
    clock.start();
    watch.start(clock);
    ticker.start();
    model.upgradeBrewItem(item);
    waitForEvents([&] { return watch.paintedAt().has_value() || !model.state().isBrewCommandRunning; });
    // Brew may have ended before the frame that shows its last line.
    QElapsedTimer grace;
    grace.start();
    waitForEvents([&] { return watch.paintedAt().has_value() || grace.elapsed() > 5'000; });
    ticker.stop();
    if (!watch.paintedAt())
        return std::nullopt;
    return FloodRun{.milliseconds = static_cast<double>(*watch.paintedAt()) / 1e6,
        .worstLatenessMilliseconds = static_cast<double>(worstLateness) / 1e6,
        .addedMebibytes = residentMebibytes("VmHWM:") - before};
}

void useDisplay(const std::string& display)
{
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
}

void waitUntilExposed(QWidget& window)
{
    waitForEvents([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10'000);
}

void printGoal(const char* name, double measured, double limit)
{
    std::printf("goal %s %.2f %.2f %s\n", name, measured, limit, measured <= limit ? "met" : "short");
}

} // namespace

int main(int argc, char** argv)
{
    const PrivateXServer server({.screen = "1920x1080x24"});
    if (server.display().empty()) {
        std::fprintf(stderr, "Xvfb did not start (scripts/setup installs it)\n");
        return 1;
    }
    useDisplay(server.display());
    QApplication application(argc, argv);
    Options options;
    if (!readBenchOptions(application.arguments(),
            {{QLatin1String("--megabytes"), &options.megabytes}, {QLatin1String("--runs"), &options.runs}})) {
        std::fprintf(stderr, "usage: bench_console_flood [--megabytes N] [--runs N]\n");
        return 2;
    }
    QCoreApplication::setOrganizationName(u"Quorvane"_s);
    QCoreApplication::setApplicationName(u"TruneUpdate"_s);
    truneApplyStudioApplicationStyle();
    const TempHome home;
    const StandIns standIns = writeStandIns(home, options.megabytes);
    if (!standIns.written) {
        std::fprintf(stderr, "the stand-in brews could not be written\n");
        return 1;
    }

    TruneUpdateApp app;
    app.viewModel().setLanguage(TruneLanguage::en);
    app.viewModel().setSelectedTab(UpdateStudioTab::homebrew);
    app.openStudio();
    waitUntilExposed(app.studioWindow());
    if (!waitForFirstRefresh(app.viewModel())) {
        std::fprintf(stderr, "the first refresh did not end\n");
        return 1;
    }
    LastLineWatch watch(app.studioWindow());

    std::vector<double> anchorTimes;
    std::vector<double> ourTimes;
    double worstLateness = 0;
    double mostAdded = 0;
    // The first round opens the console and warms both sides; it is not counted.
    for (int run = -1; run < options.runs; ++run) {
        comeToRest(app.viewModel());
        std::optional<double> cat;
        std::optional<FloodRun> ours;
        if (run % 2 == 0) {
            cat = catThroughPipe(standIns.anchor);
            comeToRest(app.viewModel());
            ours = upgradeInTheWindow(app, watch);
        } else {
            ours = upgradeInTheWindow(app, watch);
            comeToRest(app.viewModel());
            cat = catThroughPipe(standIns.anchor);
        }
        if (!cat || !ours) {
            std::fprintf(
                stderr, "%s\n", cat ? "the window never painted brew's last line" : "cat through a pipe failed");
            return 1;
        }
        if (run < 0)
            continue;
        anchorTimes.push_back(*cat);
        ourTimes.push_back(ours->milliseconds);
        worstLateness = std::max(worstLateness, ours->worstLatenessMilliseconds);
        mostAdded = std::max(mostAdded, ours->addedMebibytes);
        std::printf("  run %d: cat %.1f ms, window %.1f ms, late %.1f ms, +%.1f MiB\n", run + 1, *cat,
            ours->milliseconds, ours->worstLatenessMilliseconds, ours->addedMebibytes);
    }

    const double anchor = median(anchorTimes);
    const double ours = median(ourTimes);
    std::printf("%d MB of brew output during an upgrade in the studio window, %d runs each, taking turns\n",
        options.megabytes, options.runs);
    std::printf("anchor cat through a pipe %.1f ms, ours until brew's last line is painted %.1f ms\n", anchor, ours);
    printGoal("ratio", ours / anchor, 1.5);
    printGoal("late_ms", worstLateness, 50);
    printGoal("peak_added_mib", mostAdded, 8);
    std::printf("ratio %.2f\n", ours / anchor);
    return 0;
}
