// Brew printing 50 MB during an upgrade, in the studio window as the program shows it, under an X
// server of its own: the upgrade runs brew through the program's own runner, and is timed from its
// start until the window's frame that paints brew's last line has been drawn and flushed. The
// anchor is the same output read by `cat` through a pipe, from a stand-in brew that is only
// `exec cat FILE`; the program's stand-in does the same for the upgrade (and answers the refresh's
// two queries from files). Each round has a turn of cat, one of the window, and one of the window
// while a thread of the bench looks at the X server's screen for brew's last line: the same figure
// from outside the program. Their order rotates round by round, and each figure is the median of
// its turns. A plain program.
//
//   bench_console_flood [--megabytes N] [--runs N]
//
// Goals: the window within 1.5x the anchor, painted and also seen on the screen; a 5 ms precise
// timer on the interface thread never more than 50 ms late while brew prints; the process's peak
// resident memory at most 8 MiB over its level when the upgrade starts. Each goal prints as
// `goal <name> <measured> <limit> met|short`.
#include "app/TruneUpdateApp.h"
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "bench/BenchSupport.h"
#include "bench/EventWait.h"
#include "bench/WindowProbe.h"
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
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Options {
    int megabytes = 50;
    int runs = 9;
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

// The block of the console's log that holds brew's last line, when it is one of the last few, that
// is, in view, as the console follows its end; an invalid block otherwise.
QTextBlock lastLineBlock(const QWidget& window)
{
    const auto* log = window.findChild<QPlainTextEdit*>(u"brewConsoleLog"_s);
    if (!log || !log->isVisible())
        return {};
    QTextBlock block = log->document()->lastBlock();
    for (int back = 0; back < 6 && block.isValid(); ++back, block = block.previous()) {
        if (block.text() == QLatin1String(lastLine))
            return block;
    }
    return {};
}

// Watches the window's frames: after each has been painted and flushed, whether the console's
// log view holds brew's last line in view.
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
        if (!m_paintedAt && lastLineBlock(m_window).isValid())
            m_paintedAt = m_clock->nsecsElapsed();
        return true;
    }

private:
    QWidget& m_window;
    const QElapsedTimer* m_clock = nullptr;
    std::optional<qint64> m_paintedAt;
    bool m_delivering = false;
};

// How often the screen is looked at: looking every millisecond slowed the very window being timed
// by more than it shortened the wait to see the line.
constexpr auto lookInterval = std::chrono::milliseconds(2);

// What of the console's log the screen is looked at for: its left part, wide enough for brew's last
// line and narrow enough to be fetched from the X server at each look.
std::optional<WindowProbe::Area> logArea(const QWidget& window)
{
    const auto* log = window.findChild<QPlainTextEdit*>(u"brewConsoleLog"_s);
    if (!log || !log->isVisible())
        return std::nullopt;
    const QWidget& viewport = *log->viewport();
    const QPoint origin = viewport.mapTo(&window, QPoint());
    const qreal ratio = window.devicePixelRatioF();
    const auto pixels = [ratio](int length) { return qRound(length * ratio); };
    return WindowProbe::Area{.x = pixels(origin.x()),
        .y = pixels(origin.y()),
        .width = pixels(std::min(viewport.width(), 280)),
        .height = pixels(viewport.height())};
}

// The rows of `log` (the log's area) that show brew's last line, as the screen shows them now.
std::optional<WindowProbe::Frame> lastLineOnScreen(
    const QWidget& window, const WindowProbe& probe, WindowProbe::Window windowId, WindowProbe::Area log)
{
    const QTextBlock block = lastLineBlock(window);
    if (!block.isValid())
        return std::nullopt;
    const QRect line = window.findChild<QPlainTextEdit*>(u"brewConsoleLog"_s)->cursorRect(QTextCursor(block));
    const qreal ratio = window.devicePixelRatioF();
    return probe.capture(windowId,
        {.x = log.x,
            .y = log.y + qRound(line.top() * ratio),
            .width = log.width,
            .height = qRound(line.height() * ratio)});
}

// Brew's last line seen from outside the program, on the screen: a thread with a connection of its
// own to the X server fetches the console's log area at every look interval while it looks, and
// notes when the rows that show that line first appear in it.
class LastLineSighting final {
public:
    using Clock = std::chrono::steady_clock;

    LastLineSighting(const QString& display, WindowProbe::Window window, WindowProbe::Area log, WindowProbe::Frame rows)
        : m_display(display)
        , m_window(window)
        , m_log(log)
        , m_rows(std::move(rows))
        , m_looker([this](const std::stop_token& stop) { look(stop); })
    {
    }

    // Looks from now on, timing from `since`.
    void lookFrom(Clock::time_point since)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_since = since;
            m_seenAfterMs.reset();
            m_looking = true;
        }
        m_wake.notify_all();
    }

    // Milliseconds from `since` until the line was seen, once it was.
    std::optional<double> seenAfterMs() const
    {
        const std::lock_guard lock(m_mutex);
        return m_seenAfterMs;
    }

    void stopLooking()
    {
        const std::lock_guard lock(m_mutex);
        m_looking = false;
    }

private:
    void look(const std::stop_token& stop)
    {
        const WindowProbe probe(m_display);
        std::unique_lock lock(m_mutex);
        while (m_wake.wait(lock, stop, [this] { return m_looking; })) {
            lock.unlock();
            const std::optional<WindowProbe::Frame> shown = probe.capture(m_window, m_log);
            const Clock::time_point seenBy = Clock::now();
            const bool seen = shown && shown->containsRows(m_rows);
            if (!seen)
                std::this_thread::sleep_for(lookInterval);
            lock.lock();
            if (seen && m_looking) {
                m_seenAfterMs = std::chrono::duration<double, std::milli>(seenBy - m_since).count();
                m_looking = false;
            }
        }
    }

    const QString m_display;
    const WindowProbe::Window m_window;
    const WindowProbe::Area m_log;
    const WindowProbe::Frame m_rows;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    Clock::time_point m_since;
    std::optional<double> m_seenAfterMs;
    bool m_looking = false;
    std::jthread m_looker;
};

struct FloodRun {
    double milliseconds = 0;
    double worstLatenessMilliseconds = 0;
    double addedMebibytes = 0;
    // Until the line was seen on the screen, when it was looked for there.
    std::optional<double> seenMilliseconds;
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

// With `sighting`, also looks for brew's last line on the screen from outside.
std::optional<FloodRun> upgradeInTheWindow(TruneUpdateApp& app, LastLineWatch& watch, LastLineSighting* sighting)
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
    if (sighting)
        sighting->lookFrom(LastLineSighting::Clock::now());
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
    FloodRun run{.milliseconds = static_cast<double>(*watch.paintedAt()) / 1e6,
        .worstLatenessMilliseconds = static_cast<double>(worstLateness) / 1e6,
        .addedMebibytes = residentMebibytes("VmHWM:") - before,
        .seenMilliseconds = std::nullopt};
    if (sighting) {
        // A frame painted and flushed still has to reach the X server and be put on the screen.
        waitForEvents([&] { return sighting->seenAfterMs().has_value(); }, 5'000, 1);
        sighting->stopLooking();
        run.seenMilliseconds = sighting->seenAfterMs();
    }
    return run;
}

// Runs of cat, of the window, and of the window while its screen is looked at.
struct Turns {
    std::vector<double> cat;
    std::vector<FloodRun> window;
    std::vector<FloodRun> seen;
};

// `runs` rounds of a turn each: cat, the window, and with `sighting` the window while brew's last
// line is looked for on the screen. Looking costs a core and the X server's time, so it has turns
// of its own. The order rotates round by round, so that no side always comes first or last. None,
// once the reason is printed, when a run fails.
std::optional<Turns> takeTurns(
    TruneUpdateApp& app, LastLineWatch& watch, const QString& anchor, int runs, LastLineSighting* sighting = nullptr)
{
    enum class Side { cat, window, seen };
    const Side sides[] = {Side::cat, Side::window, Side::seen};
    const auto failed = [](const char* why) {
        std::fprintf(stderr, "%s\n", why);
        return std::optional<Turns>();
    };
    Turns turns;
    for (int run = 0; run < runs; ++run) {
        for (int turn = 0; turn < 3; ++turn) {
            const Side side = sides[(run + turn) % 3];
            if (side == Side::seen && !sighting)
                continue;
            comeToRest(app.viewModel());
            if (side == Side::cat) {
                const std::optional<double> cat = catThroughPipe(anchor);
                if (!cat)
                    return failed("cat through a pipe failed");
                turns.cat.push_back(*cat);
                continue;
            }
            const std::optional<FloodRun> ours
                = upgradeInTheWindow(app, watch, side == Side::seen ? sighting : nullptr);
            if (!ours)
                return failed("the window never painted brew's last line");
            if (side == Side::seen && !ours->seenMilliseconds)
                return failed("brew's last line never showed on the screen");
            (side == Side::seen ? turns.seen : turns.window).push_back(*ours);
        }
    }
    return turns;
}

double medianOf(const std::vector<FloodRun>& runs, const std::function<double(const FloodRun&)>& figure)
{
    std::vector<double> figures;
    std::ranges::transform(runs, std::back_inserter(figures), figure);
    return median(figures);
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
    QWidget& window = app.studioWindow();

    // The first round opens the console and warms both sides; it is not counted. It ends with the
    // window's run, whose last line is then taken from the screen as the sighting's reference.
    if (!takeTurns(app, watch, standIns.anchor, 1))
        return 1;
    waitForEvents([&] { return !app.viewModel().state().isBrewCommandRunning; });
    handleEventsFor(300);
    const QString display = QString::fromStdString(server.display());
    const auto windowId = static_cast<WindowProbe::Window>(window.winId());
    const std::optional<WindowProbe::Area> log = logArea(window);
    std::optional<WindowProbe::Frame> lastLineRows;
    if (log)
        lastLineRows = lastLineOnScreen(window, WindowProbe(display), windowId, *log);
    if (!lastLineRows) {
        std::fprintf(stderr, "brew's last line could not be taken from the screen\n");
        return 1;
    }

    LastLineSighting sighting(display, windowId, *log, *lastLineRows);
    const std::optional<Turns> measured = takeTurns(app, watch, standIns.anchor, options.runs, &sighting);
    if (!measured)
        return 1;
    for (std::size_t run = 0; run < measured->cat.size(); ++run) {
        const FloodRun& ours = measured->window[run];
        const FloodRun& seen = measured->seen[run];
        std::printf("  run %zu: cat %.1f ms, window %.1f ms, late %.1f ms, +%.1f MiB; looked at: window %.1f ms, on "
                    "the screen %.1f ms\n",
            run + 1, measured->cat[run], ours.milliseconds, ours.worstLatenessMilliseconds, ours.addedMebibytes,
            seen.milliseconds, *seen.seenMilliseconds);
    }

    const double anchor = median(measured->cat);
    const double ours = medianOf(measured->window, &FloodRun::milliseconds);
    const double onScreen = medianOf(measured->seen, [](const FloodRun& run) { return *run.seenMilliseconds; });
    std::printf("%d MB of brew output during an upgrade in the studio window, %d runs each, taking turns\n",
        options.megabytes, options.runs);
    std::printf("anchor cat through a pipe %.1f ms, ours until brew's last line is painted %.1f ms\n", anchor, ours);
    std::printf("seen from outside: brew's last line on the X server's screen %.1f ms (painted in %.1f ms in the "
                "same runs)\n",
        onScreen, medianOf(measured->seen, &FloodRun::milliseconds));
    const auto worst = [&](double FloodRun::*figure) { return std::ranges::max(measured->window, {}, figure).*figure; };
    printGoal("ratio", ours / anchor, 1.5);
    printGoal("late_ms", worst(&FloodRun::worstLatenessMilliseconds), 50);
    printGoal("peak_added_mib", worst(&FloodRun::addedMebibytes), 8);
    printGoal("ratio_seen_on_screen", onScreen / anchor, 1.5);
    std::printf("ratio %.2f\n", ours / anchor);
    return 0;
}
