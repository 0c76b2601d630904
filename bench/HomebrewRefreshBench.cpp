// The memory and the interface's responsiveness of the program while it fetches 12,000 Homebrew
// packages (about 77 MB of `brew info` output, see BrewDocuments.h) from a stand-in brew. The
// studio window is the program's own (window, menu bar, style), under an X server of its own,
// showing the Homebrew tab. It starts with no brew to be found; once settled, brew appears and a
// refresh makes the first fetch, then --refreshes more refreshes fetch the same packages again.
//
// For each fetch: the resident memory settled before it, its peak during the fetch (the process's
// high-water mark, brought down to the settled figure first), and how late a 5 ms timer on the
// interface thread fired at worst. Settled means it moved less than 256 KiB over a second.
//
//   bench_homebrew_refresh [--packages N] [--refreshes N]
//
// Goals: every fetch's peak over the settled memory before it at most 1.2 times the document's
// size; the settled memory after the last refresh within 5 % of that after the first fetch; the
// timer never more than 50 ms late.
#include "app/TruneUpdateApp.h"
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "bench/BenchSupport.h"
#include "bench/BrewDocuments.h"
#include "bench/EventWait.h"
#include "bench/ProcessMeasurement.h"
#include "core/homebrew/HomebrewService.h"
#include "kit/ui/TruneApplicationStyle.h"
#include "kit/ui/TruneImagePlugins.h"
#include "tests/app/StudioTestHome.h"
#include "tests/support/PrivateXServer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr int lateTimerMs = 5;

// How late a repeating timer on the interface thread fires, at worst, since the last reset().
class LatenessMeter final {
public:
    LatenessMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(lateTimerMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double since = static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
            m_worst = std::max(m_worst, since - lateTimerMs);
            m_clock.start();
        });
        m_clock.start();
        m_timer.start();
    }

    void reset()
    {
        m_worst = 0;
        m_clock.start();
    }
    double worstMs() const { return m_worst; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_worst = 0;
};

// Runs the event loop until the resident memory moved less than 256 KiB over a second; the
// figure then, in MiB.
double settledMebibytes()
{
    constexpr double tolerance = 0.25;
    double last = ownStatusMebibytes("VmRSS:");
    QElapsedTimer flat;
    flat.start();
    QElapsedTimer waited;
    waited.start();
    while (flat.elapsed() < 1'000 && waited.elapsed() < 60'000) {
        handleEventsFor(50);
        const double now = ownStatusMebibytes("VmRSS:");
        if (std::abs(now - last) >= tolerance) {
            last = now;
            flat.start();
        }
    }
    return last;
}

// Brings the high-water mark down to what the process holds now; false when the kernel refuses.
bool resetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

struct Fetch {
    double settledBeforeMiB;
    double peakMiB;
    double worstLateMs;
};

std::optional<Fetch> measureFetch(UpdateStudioViewModel& viewModel, LatenessMeter& meter, size_t expected)
{
    const double settled = settledMebibytes();
    if (!resetPeak())
        return std::nullopt;
    meter.reset();
    bool done = false;
    viewModel.refreshAllAndCheckUpdates([&] { done = true; });
    waitForEvents([&] { return done; }, 300'000);
    // What the refresh set off in the views (the list's rebuild) belongs to it.
    if (!done || !waitForStudioWork() || viewModel.state().homebrewItems.size() != expected)
        return std::nullopt;
    return Fetch{.settledBeforeMiB = settled, .peakMiB = ownStatusMebibytes("VmHWM:"), .worstLateMs = meter.worstMs()};
}

void useDisplay(const std::string& display)
{
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv)
{
    const PrivateXServer server({.screen = "1920x1080x24"});
    if (server.display().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    useDisplay(server.display());
    QApplication application(argc, argv);
    int packages = 12'000;
    int refreshes = 10;
    if (!readBenchOptions(application.arguments(),
            {{QLatin1String("--packages"), &packages}, {QLatin1String("--refreshes"), &refreshes}})) {
        std::fprintf(stderr, "usage: bench_homebrew_refresh [--packages N] [--refreshes N]\n");
        return 2;
    }
    const QTemporaryDir brewFolder;
    qsizetype documentBytes = 0;
    {
        const BrewDocuments documents = generatedBrewDocuments(packages);
        documentBytes = documents.info.size();
        if (!brewFolder.isValid() || !writeStandInBrew(brewFolder.path(), documents)) {
            std::fprintf(stderr, "cannot write the stand-in brew\n");
            return 1;
        }
    }
    // The generator's garbage is this benchmark's, not the program's: hand it back before the
    // program starts.
    malloc_trim(0);
    const double documentMiB = static_cast<double>(documentBytes) / (1024.0 * 1024.0);

    QCoreApplication::setOrganizationName(u"Quorvane"_s);
    QCoreApplication::setApplicationName(u"TruneUpdate"_s);
    truneApplyStudioApplicationStyle();
    TruneImagePlugins::loadInBackground().wait();
    HomebrewService::overrideSearchFolders(QStringList());
    StudioTestHome home;
    TruneUpdateApp program(home.environment());
    UpdateStudioViewModel& viewModel = program.viewModel();
    viewModel.setLanguage(TruneLanguage::en);
    viewModel.setSelectedTab(UpdateStudioTab::homebrew);
    viewModel.setHomebrewSubTab(HomebrewSubTab::formulae);
    program.openStudio();
    if (!waitForFirstRefresh(viewModel) || !waitForStudioWork()) {
        std::fprintf(stderr, "the first refresh did not end\n");
        return 1;
    }
    LatenessMeter meter;
    HomebrewService::overrideSearchBundle(TruneBundle({}, brewFolder.path()));
    std::vector<Fetch> fetches;
    std::vector<double> settledAfter;
    for (int fetch = 0; fetch <= refreshes; ++fetch) {
        const std::optional<Fetch> measured = measureFetch(viewModel, meter, static_cast<size_t>(packages));
        if (!measured) {
            std::fprintf(stderr, "refresh %d did not bring the %d packages\n", fetch, packages);
            return 1;
        }
        fetches.push_back(*measured);
        std::printf("%-13s settled before %7.1f MiB, peak %7.1f MiB (+%6.1f MiB = %.2fx the document), "
                    "interface timer late %6.1f ms at worst\n",
            fetch == 0 ? "first fetch" : qPrintable(u"refresh %1"_s.arg(fetch)), measured->settledBeforeMiB,
            measured->peakMiB, measured->peakMiB - measured->settledBeforeMiB,
            (measured->peakMiB - measured->settledBeforeMiB) / documentMiB, measured->worstLateMs);
    }
    const double settledAtEnd = settledMebibytes();
    // The settled figure after a fetch is the one measured before the next.
    const double afterFirst = fetches.size() > 1 ? fetches[1].settledBeforeMiB : settledAtEnd;
    std::printf("%d packages, `brew info` document %.1f MiB; settled %.1f MiB after the first fetch, %.1f MiB after "
                "refresh %d\n",
        packages, documentMiB, afterFirst, settledAtEnd, refreshes);
    const auto peakRatio = [&](const Fetch& fetch) { return (fetch.peakMiB - fetch.settledBeforeMiB) / documentMiB; };
    double worstRefresh = 0;
    double worstLate = 0;
    for (size_t index = 0; index < fetches.size(); ++index) {
        worstRefresh = index == 0 ? worstRefresh : std::max(worstRefresh, peakRatio(fetches[index]));
        worstLate = std::max(worstLate, fetches[index].worstLateMs);
    }
    BenchGoals goals;
    goals.atMost("homebrew_refresh_first_fetch_peak_ratio", peakRatio(fetches[0]), 1.2);
    goals.atMost("homebrew_refresh_worst_refresh_peak_ratio", worstRefresh, 1.2);
    goals.atMost("homebrew_refresh_settled_growth", settledAtEnd / afterFirst - 1, 0.05);
    goals.atMost("homebrew_refresh_gui_late_ms", worstLate, 50);
    const int status = goals.finish();
    HomebrewService::overrideSearchBundle(std::nullopt);
    HomebrewService::overrideSearchFolders(std::nullopt);
    return status;
}
