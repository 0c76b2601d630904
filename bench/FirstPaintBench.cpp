// Start-up and memory of the studio window beside a bare Qt Widgets window, measured from outside
// in the same run: under a private Xvfb each program is started over a demo home of many bundles,
// its window is found by title and its pixels are polled until it shows more than one colour (the
// first paint), then every 10 ms until they stayed the same for a settle period (3 s unless told)
// while the window shows the start-up work: the complete screen is the last change before that.
// The work shown is read as a screen reader reads it, from the program's accessible tree on a
// private session bus whose accessibility bus says that one listens (as on a desktop where a
// screen reader runs): a row for every app of the home, each with its size, and the outdated
// Homebrew packages counted (see LaunchWorkOnScreen.h); it is read only while the pixels stay
// still. A program whose window never shows it fails the run, however still its screen. The
// settle period is far longer than any pause between two visible steps of the start-up, so a slow
// step is waited for rather than cut off, and the time taken is that of the change itself, not of
// the end of the wait. Changes no wider than a text caret do not count, so a blinking caret cannot
// keep the screen from settling. The resident memory (VmRSS) is read once it stays flat after
// that. The home's brew is replaced by a stand-in printing generated documents of --packages
// packages (see BrewDocuments.h). The program under test gets no hook of its own. A plain program,
// not Google Benchmark: each figure needs a fresh process.
//
// The complete screen is judged against a floor that does the same launch work without a window:
// bench-launch-work (see BareLaunchWork.h) reads the same bundles, measures their sizes, asks the
// same brew and fetches the same feeds, and its time from start to exit is the floor. The bare
// window, the floor and the program run in turns, the order reversed every round, and each goal
// is judged on the median of its figure taken round by round, so a round slowed by the machine
// weighs on its own ratio only.
//
//   bench_first_paint [--runs N] [--bundles N] [--packages N] [--timeout-ms N] [--settle-ms N]
//                     [--program PATH] [--title TEXT] [--bare PATH] [--floor PATH]
//                     [-- PROGRAM-ARGUMENT...]
//
// Goals, at 2,000 bundles and 3,000 packages (run it with --bundles 8000 for the larger home): the
// complete screen within 2x the floor, our first paint within 1.5x the bare window's, settled
// memory within the bare window's plus 24 MiB and 2 KiB a bundle and a package.
#include "bench/AccessibleTreeReader.h"
#include "bench/BenchSupport.h"
#include "bench/BrewDocuments.h"
#include "bench/LaunchMeasurement.h"
#include "bench/LaunchWorkOnScreen.h"
#include "bench/ProcessMeasurement.h"
#include "bench/WindowProbe.h"
#include "tests/support/PrivateAccessibilityBus.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/demo/DemoHome.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Options {
    // Fewer rounds let one verdict flip between two runs on a busy machine.
    int runs = 15;
    int bundles = 2'000;
    int packages = 3'000;
    int timeoutMs = 30'000;
    int settleMs = 3'000;
    QString program = {};
    QStringList programArguments = {};
    QString title = u"TruneUpdate — by Quorvane"_s;
    QString bare = {};
    QString floorProgram = {};
};

std::optional<Options> parseOptions(const QCoreApplication& application)
{
    const QString binaries = QCoreApplication::applicationDirPath();
    Options options{.program = binaries + u"/truneupdate"_s,
        .bare = binaries + u"/bench-bare-window"_s,
        .floorProgram = binaries + u"/bench-launch-work"_s};
    QCommandLineParser parser;
    const QCommandLineOption runs(u"runs"_s, u"Measurements of each program."_s, u"N"_s);
    const QCommandLineOption bundles(u"bundles"_s, u"App bundles in the home."_s, u"N"_s);
    const QCommandLineOption packages(u"packages"_s, u"Homebrew packages installed."_s, u"N"_s);
    const QCommandLineOption timeout(u"timeout-ms"_s, u"Longest wait for a painted window."_s, u"N"_s);
    const QCommandLineOption settle(u"settle-ms"_s, u"How long a complete screen stays the same."_s, u"N"_s);
    const QCommandLineOption program(u"program"_s, u"The program under test."_s, u"PATH"_s);
    const QCommandLineOption title(u"title"_s, u"The title of its window."_s, u"TEXT"_s);
    const QCommandLineOption bare(u"bare"_s, u"The bare window program."_s, u"PATH"_s);
    const QCommandLineOption floorProgram(u"floor"_s, u"The launch work without a window."_s, u"PATH"_s);
    parser.addOptions({runs, bundles, packages, timeout, settle, program, title, bare, floorProgram});
    if (!parser.parse(application.arguments()))
        return std::nullopt;
    for (const auto& [option, target] : {std::pair{&runs, &options.runs}, std::pair{&bundles, &options.bundles},
             std::pair{&packages, &options.packages}, std::pair{&timeout, &options.timeoutMs},
             std::pair{&settle, &options.settleMs}}) {
        if (!parser.isSet(*option))
            continue;
        bool ok = false;
        *target = parser.value(*option).toInt(&ok);
        if (!ok || *target <= 0)
            return std::nullopt;
    }
    options.program = parser.isSet(program) ? parser.value(program) : options.program;
    options.title = parser.isSet(title) ? parser.value(title) : options.title;
    options.bare = parser.isSet(bare) ? parser.value(bare) : options.bare;
    options.floorProgram = parser.isSet(floorProgram) ? parser.value(floorProgram) : options.floorProgram;
    options.programArguments = parser.positionalArguments();
    return options;
}

void useDisplay(const std::string& display)
{
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("XDG_SESSION_TYPE");
}

struct Figures {
    std::vector<double> paintMs;
    std::vector<double> completeMs;
    std::vector<double> residentMiB;
    int unsettled = 0;
    int stillChanging = 0;
};

bool record(const char* label, const LaunchMeasurement& measurement, Figures& figures)
{
    if (!measurement.failure.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", label, qPrintable(measurement.failure));
        return false;
    }
    figures.paintMs.push_back(*measurement.firstPaintMs);
    figures.completeMs.push_back(*measurement.completeScreenMs);
    figures.stillChanging += measurement.screenSettled ? 0 : 1;
    figures.residentMiB.push_back(double(*measurement.residentBytes) / (1024.0 * 1024.0));
    figures.unsettled += measurement.memorySettled ? 0 : 1;
    return true;
}

// The floor's time from its start to its exit; false when it failed.
bool recordFloor(const QString& program, const QString& brew, std::vector<double>& milliseconds)
{
    const std::optional<ProcessMeasurement> measured = measureProcess(program, {brew});
    if (!measured) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return false;
    }
    milliseconds.push_back(measured->milliseconds);
    return true;
}

// The figure of each round: ours against the anchor's of the same round.
std::vector<double> perRound(
    const std::vector<double>& ours, const std::vector<double>& anchor, const std::function<double(double, double)>& of)
{
    std::vector<double> figures;
    for (size_t round = 0; round < ours.size() && round < anchor.size(); ++round)
        figures.push_back(of(ours[round], anchor[round]));
    return figures;
}

double ratio(double ours, double anchor)
{
    return ours / anchor;
}

double difference(double ours, double anchor)
{
    return ours - anchor;
}

// "median (lowest–highest)" of a goal's figures round by round.
void printRounds(const char* label, const std::vector<double>& figures)
{
    const auto [low, high] = std::ranges::minmax(figures);
    std::printf("  %-44s %8.3f (%.3f–%.3f)\n", label, median(figures), low, high);
}

// What the program's window lacks of the start-up work, read from its accessible tree.
std::function<QString(qint64)> missingLaunchWork(const AccessibleTreeReader& reader, LaunchWorkOnScreen expected)
{
    return [&reader, expected = std::move(expected)](qint64 pid) {
        const std::optional<QStringList> names = reader.namesShownBy(pid);
        return names ? expected.missingFrom(*names) : u"no accessible tree on the accessibility bus"_s;
    };
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const std::optional<Options> options = parseOptions(application);
    if (!options) {
        std::fprintf(stderr,
            "usage: bench_first_paint [--runs N] [--bundles N] [--packages N] [--timeout-ms N] [--settle-ms N] "
            "[--program PATH] [--title TEXT] [--bare PATH] [--floor PATH] [-- PROGRAM-ARGUMENT...]\n");
        return 2;
    }
    const PrivateXServer server({.screen = "1920x1080x24", .blackRoot = true});
    if (server.display().empty()) {
        std::fprintf(stderr, "Xvfb did not start (scripts/setup installs it).\n");
        return 1;
    }
    if (!startPrivateAccessibilityBus()) {
        std::fprintf(stderr, "the accessibility bus did not start (at-spi2-core installs it)\n");
        return 1;
    }
    const AccessibleTreeReader reader(20'000);
    if (!reader.failure().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(reader.failure()));
        return 1;
    }
    const DemoHome home({.fillerBundles = std::max(0, options->bundles - DemoHome::sampleAppCount()),
        .brewLinePause = 0,
        .slowFeed = false});
    if (!writeStandInBrew(
            QFileInfo(QFileInfo(home.brewExecutable()).path()).path(), generatedBrewDocuments(options->packages))) {
        std::fprintf(stderr, "cannot write the stand-in brew\n");
        return 1;
    }
    home.applyToEnvironment();
    useDisplay(server.display());
    const WindowProbe probe(QString::fromStdString(server.display()));
    const OutdatedPackages outdated = outdatedPackagesOf(options->packages);

    const LaunchPlan bareSpec{.program = options->bare,
        .arguments = {u"Bare window"_s},
        .windowTitle = u"Bare window"_s,
        .paintTimeoutMs = options->timeoutMs,
        .screenSettleMs = options->settleMs};
    const LaunchPlan studioSpec{.program = options->program,
        .arguments = options->programArguments,
        .windowTitle = options->title,
        .paintTimeoutMs = options->timeoutMs,
        .screenSettleMs = options->settleMs,
        .missingWork = missingLaunchWork(reader,
            {.appNames = home.appNames(), .outdatedCasks = outdated.casks, .outdatedFormulae = outdated.formulae})};
    Figures bare, studio;
    std::vector<double> floorMs;
    // A failed run ends the measuring: the rounds left are passed over.
    bool failed = false;
    const auto unlessFailed = [&failed](const std::function<bool()>& measure) {
        return [&failed, measure] { failed = failed || !measure(); };
    };
    interleavedMilliseconds(options->runs,
        {unlessFailed([&] { return record("bare window", measureLaunch(bareSpec, probe), bare); }),
            unlessFailed([&] { return recordFloor(options->floorProgram, home.brewExecutable(), floorMs); }),
            unlessFailed(
                [&] { return record(qPrintable(options->program), measureLaunch(studioSpec, probe), studio); })});
    if (failed)
        return 1;

    std::printf("%lld bundles in the home, %d Homebrew packages, medians of %d interleaved runs under Xvfb %s\n",
        qlonglong(home.appNames().size()), options->packages, options->runs, server.display().c_str());
    std::printf("  %-28s %14s %16s %12s\n", "", "first paint", "complete screen", "resident");
    const auto row = [](const char* label, const Figures& figures) {
        std::printf("  %-28s %11.1f ms %13.1f ms %8.1f MiB%s%s\n", label, median(figures.paintMs),
            median(figures.completeMs), median(figures.residentMiB),
            figures.stillChanging ? "  (screen still changing at the time-out)" : "",
            figures.unsettled ? "  (memory still moving at the time-out)" : "");
    };
    row("bare Qt Widgets window", bare);
    std::printf("  %-28s %14s %13.1f ms\n", "launch work without a window", "-", median(floorMs));
    row(qPrintable(QDir(options->program).dirName()), studio);
    const std::vector<double> completeRatios = perRound(studio.completeMs, floorMs, ratio);
    const std::vector<double> paintRatios = perRound(studio.paintMs, bare.paintMs, ratio);
    const std::vector<double> memoryOver = perRound(studio.residentMiB, bare.residentMiB, difference);
    std::printf("  figures of the rounds, median (lowest–highest):\n");
    printRounds("complete screen / launch work without a window", completeRatios);
    printRounds("first paint / bare window's", paintRatios);
    printRounds("resident memory over the bare window's, MiB", memoryOver);
    const double allowedMiB = 24 + 2.0 * (static_cast<double>(home.appNames().size()) + options->packages) / 1024.0;
    BenchGoals goals;
    goals.atMost("first_paint_complete_screen", median(completeRatios), 2.0);
    goals.atMost("first_paint_first_frame", median(paintRatios), 1.5);
    goals.atMost("first_paint_memory_over_bare_mib", median(memoryOver), allowedMiB);
    return goals.finish();
}
