// Times one whole refresh series of the studio's view model against each of its stages run alone
// in the same process: the app scan (without sizes, cached sizes applied), the Homebrew query and
// the feed checks. The series runs the query beside the scan and the feed checks as soon as the
// list is published, so it should take little more than its slowest stage.
//
//   bench_refresh [--bundles N] [--packages N] [--feeds N] [--runs N]
//
// Everything is local: bundles in a temporary home, a stand-in brew that only prints prepared JSON
// for the packages (a shell and `cat`, so the Homebrew stage times our side rather than the
// stand-in), and appcasts served on 127.0.0.1. The last line compares the series with its slowest
// stage.
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "bench/BenchSupport.h"
#include "bench/BrewDocuments.h"
#include "core/homebrew/HomebrewService.h"
#include "core/homebrew/HomebrewState.h"
#include "core/inventory/FastDirectorySizeReader.h"
#include "core/inventory/InstalledAppScanner.h"
#include "core/records/UpdateConfigStore.h"
#include "core/sparkle/SparkleUpdateChecker.h"
#include "kit/foundation/TruneAppLogger.h"
#include "kit/platform/TruneTrash.h"
#include "tests/support/BundleMaker.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempHome.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

struct Options {
    int bundles = 300;
    int packages = 200;
    int feeds = 50;
    int runs = 7;
};

// readBenchOptions writes each value through the paired pointer. A nullopt here makes main print
// the usage line and return 2.
std::optional<Options> parseOptions(const QStringList& arguments)
{
    Options options;
    if (!readBenchOptions(arguments,
            {{QLatin1String("--bundles"), &options.bundles}, {QLatin1String("--packages"), &options.packages},
                {QLatin1String("--feeds"), &options.feeds}, {QLatin1String("--runs"), &options.runs}}))
        return std::nullopt;
    return options;
}

// A missing fixture stops the bench with qFatal rather than timing an empty Homebrew stage. The
// document must hold at least one formula and one cask, because brewDocuments copies the first of
// each as its template.
QJsonObject fixtureDocument()
{
    QFile file(QStringLiteral(TRUNE_HOMEBREW_FIXTURE_DIR "/info-installed.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing Homebrew fixture");
    return QJsonDocument::fromJson(file.readAll()).object();
}

QString appName(int index)
{
    // Zero-padded to at least three digits, so index 7 gives "App007" and index 1234 gives
    // "App1234".
    return u"App%1"_s.arg(index, 3, 10, QLatin1Char('0'));
}

// A quarter of the packages are casks, each installing one of the bundles; every fourth package
// is outdated.
BrewDocuments brewDocuments(int packages)
{
    const QJsonObject templates = fixtureDocument();
    const QJsonObject formulaTemplate = templates[u"formulae"_s].toArray().first().toObject();
    const QJsonObject caskTemplate = templates[u"casks"_s].toArray().first().toObject();
    QJsonArray formulae, casks, outdatedFormulae, outdatedCasks;
    // With the default 200 packages, indices 0, 4, …, 196 become 50 casks and the other 150 become
    // formulae. Of those formulae, 1, 5, …, 197 are listed as outdated, which gives 50 outdated
    // formulae and no outdated casks.
    for (int index = 0; index < packages; ++index) {
        // Only formulae use this flag, because an index with remainder 1 never takes the cask
        // branch.
        const bool outdated = index % 4 == 1;
        if (index % 4 == 0) {
            const QString token = u"cask-%1"_s.arg(index);
            QJsonObject cask = caskTemplate;
            cask[u"token"_s] = token;
            cask[u"full_token"_s] = token;
            cask[u"installed"_s] = u"1.0"_s;
            cask[u"version"_s] = u"1.0"_s;
            cask[u"outdated"_s] = false;
            // Each cask installs the bundle with its own index, so cask-4 claims App004.app, and
            // generateBundles makes those bundles whenever --bundles exceeds the cask's index.
            cask[u"artifacts"_s] = QJsonArray{QJsonObject{{u"app"_s, QJsonArray{appName(index) + u".app"_s}}}};
            casks.append(cask);
            continue;
        }
        const QString name = u"formula-%1"_s.arg(index);
        QJsonObject formula = formulaTemplate;
        formula[u"name"_s] = name;
        formula[u"full_name"_s] = name;
        formulae.append(formula);
        if (outdated)
            outdatedFormulae.append(QJsonObject{{u"name"_s, name}, {u"installed_versions"_s, QJsonArray{u"1.24.5"_s}},
                {u"current_version"_s, u"1.25.0"_s}, {u"pinned"_s, false}, {u"pinned_version"_s, QJsonValue()}});
    }
    const auto json = [](const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); };
    return {.info = json({{u"formulae"_s, formulae}, {u"casks"_s, casks}}),
        .outdated = json({{u"formulae"_s, outdatedFormulae}, {u"casks"_s, outdatedCasks}})};
}

QByteArray appcast(int index)
{
    // Each feed carries one item whose versions and links are built from the index. Index 7 gives
    // title "Version 2.7", sparkle:version "27" and shortVersionString "2.7".
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
           "<item><title>Version 2.%1</title><sparkle:releaseNotesLink>https://notes.example/%1.html"
           "</sparkle:releaseNotesLink><enclosure url=\"https://downloads.example/%1.zip\" sparkle:version=\"2%1\" "
           "sparkle:shortVersionString=\"2.%1\" length=\"1\" type=\"application/octet-stream\"/></item>"
           "</channel></rss>\n"_s.arg(index)
               .toUtf8();
}

// Makes arm64 bundles named by appName. Only indices below options.feeds get an SUFeedURL on the
// loopback server, so with the defaults 50 of the 300 bundles have a feed to check.
void generateBundles(const QString& folder, const Options& options, const LoopbackHttpServer& server)
{
    using namespace BundleMaker;
    for (int index = 0; index < options.bundles; ++index) {
        const QString name = appName(index);
        QVariantMap info{{u"CFBundleName"_s, name}, {u"CFBundleIdentifier"_s, u"com.example."_s + name.toLower()},
            {u"CFBundleShortVersionString"_s, u"1.%1"_s.arg(index)},
            {u"CFBundleVersion"_s, QString::number(1000 + index)}};
        if (index < options.feeds)
            info.insert(u"SUFeedURL"_s, server.url(u"/feed%1.xml"_s.arg(index)));
        makeAppBundle(folder + u"/"_s + name + u".app"_s,
            {.info = info, .executableName = name, .executable = thinMachO(kCpuTypeArm64)});
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const std::optional<Options> options = parseOptions(QCoreApplication::arguments());
    if (!options) {
        std::fprintf(stderr, "usage: bench_refresh [--bundles N] [--packages N] [--feeds N] [--runs N]\n");
        return 2;
    }
    const TempHome home;
    LoopbackHttpServer server;
    // Every feed path must be answered before the bundles point at it, or the feed checks would
    // time failures instead of reads.
    for (int index = 0; index < options->feeds; ++index)
        server.setResponse(u"/feed%1.xml"_s.arg(index), LoopbackHttpServer::Response::ok(appcast(index)));
    const QString applications = home.filePath(u"Applications"_s);
    generateBundles(applications, *options, server);

    const QTemporaryDir brewFolder;
    if (!brewFolder.isValid() || !writeStandInBrew(brewFolder.path(), brewDocuments(options->packages))) {
        std::fprintf(stderr, "cannot write the stand-in brew\n");
        return 1;
    }
    HomebrewService::overrideSearchBundle(TruneBundle({}, brewFolder.path()));

    TruneAppLogger logger(u"TruneUpdate"_s, home.filePath(u"logs"_s), 2 * 1024 * 1024, 5, {});
    const UpdateStudioEnvironment environment{
        .searchDirectories = {applications},
        .libraryRoot = home.filePath(u"Library"_s),
        .trashFolder = TruneTrash::filesDirectory(),
        .configFolder = UpdateConfigStore::defaultDirectoryURL(),
        .logger = &logger,
        .now = [] { return QDateTime::currentDateTimeUtc(); },
        .measureSize
        = [](const QString& path,
              std::stop_token stop) { return FastDirectorySizeReader::allocatedSize(path, true, std::move(stop)); },
        .locale = QLocale(QLocale::English),
        .regionalFormat = QLocale(QLocale::English),
        .openUrl = [](const QUrl&) { return false; },
    };

    const QStringList folders{applications};
    std::vector<InstalledAppRecord> apps;
    std::size_t packagesFound = 0;
    std::size_t feedResults = 0;
    // The scan's apps are left in `apps`, and checkFeeds reads them, so the scan must run before
    // each feed check. Sizes come only from FastDirectorySizeReader's cache, which the first
    // series fills.
    const auto scan = [&] {
        apps = InstalledAppScanner::scanInstalledApps(folders, false, 8, environment.locale);
        for (InstalledAppRecord& app : apps) {
            if (const std::optional<qint64> cached = FastDirectorySizeReader::cachedSize(app.path))
                app.sizeBytes = *cached;
        }
    };
    const auto query = [&] { packagesFound = HomebrewService::fetchInstalledAndOutdated().value().size(); };
    const auto checkFeeds = [&] { feedResults = SparkleUpdateChecker(10).checkUpdates(apps, false, 6).size(); };

    UpdateStudioViewModel model(environment);
    // refreshAllAndCheckUpdates finishes through its callback, so the event loop is pumped until
    // `done` flips. WaitForMoreEvents blocks between events instead of spinning.
    const auto series = [&] {
        bool done = false;
        model.refreshAllAndCheckUpdates([&] { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    series(); // also measures and caches every bundle size, as a running program would have
    // Fills `apps` before the timed loop, so the summary line has a bundle count even when --runs
    // is 0.
    scan();

    std::vector<double> scans, queries, feedChecks, seriesTimes;
    // All four measurements are interleaved inside each run rather than run in blocks, so every
    // figure is taken under the same cache and load conditions.
    for (int run = 0; run < options->runs; ++run) {
        scans.push_back(secondsOf(scan));
        queries.push_back(secondsOf(query));
        feedChecks.push_back(secondsOf(checkFeeds));
        seriesTimes.push_back(secondsOf(series));
    }

    // The anchor is the largest of the three stage medians. For example, stages of 80, 120 and 200
    // ms with a series of 240 ms give a ratio of 1.20, within the 1.30 goal.
    const double slowestStage = std::max({median(scans), median(queries), median(feedChecks)});
    std::printf("%zu bundles, %zu Homebrew packages, %zu feed results, %u hardware threads, medians of %d runs\n",
        apps.size(), packagesFound, feedResults, std::thread::hardware_concurrency(), options->runs);
    const auto report
        = [](const char* label, double seconds) { std::printf("  %-36s %8.2f ms\n", label, seconds * 1e3); };
    report("app scan alone", median(scans));
    report("Homebrew query alone", median(queries));
    report("feed checks alone", median(feedChecks));
    report("whole refresh series", median(seriesTimes));
    HomebrewService::overrideSearchBundle(std::nullopt);
    std::printf("anchor slowest stage alone %.2f ms, ours whole refresh series %.2f ms, ratio %.2f (goal: at most "
                "1.30)\n",
        slowestStage * 1e3, median(seriesTimes) * 1e3, median(seriesTimes) / slowestStage);
    return 0;
}
