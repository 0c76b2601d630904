// The whole update check against hostile feeds: one app whose feed is hostile beside two apps with
// ordinary feeds, all served on 127.0.0.1, each case in a process of its own (this program with
// --one N). Prints what the user would be offered for each app, how long the check took and the
// process's peak memory; then the same check stopped 100 ms in, and how long the stop took to
// come back.
//
//   bench_feed_check_hostile [--runs N]
//
// Goals, for every case: the ordinary apps still offered their release, the check at most one
// second longer than with ordinary feeds alone, a stop back within 200 ms, and the peak at most
// 64 MiB above the ordinary check's.
#include "bench/BenchSupport.h"
#include "bench/ProcessMeasurement.h"
#include "core/sparkle/SparkleUpdateChecker.h"
#include "tests/core/sparkle/TextInEncoding.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using Response = LoopbackHttpServer::Response;
using Framing = LoopbackHttpServer::Framing;

// 2^40, that is 1,099,511,627,776 bytes of filler, so the reply endlessReply builds has in effect
// no end for a check to reach.
constexpr qint64 endless = qint64(1) << 40;

// Builds one RSS item whose title, enclosure link and sparkle:version all carry `version`;
// `inside` goes between the title and the enclosure. For example, item("9.9") offers 9.9 through
// app-9.9.zip.
QByteArray item(const QByteArray& version, const QByteArray& inside = {})
{
    return "<item><title>Version " + version + "</title>" + inside + "<enclosure url=\"https://x.example/app-" + version
        + ".zip\" sparkle:version=\"" + version + "\"/></item>";
}

// Passing an empty `prologue`, as declaredIn does, leaves the XML declaration out so that the
// caller can write its own.
QByteArray feedOf(const QByteArray& items, const QByteArray& prologue = "<?xml version=\"1.0\"?>")
{
    return prologue + "<rss version=\"2.0\" xmlns:sparkle=\"https://example.com/xml-namespaces/sparkle\"><channel>"
        + items + "</channel></rss>";
}

constexpr char kDeclaration[] = "<?xml version=\"1.0\"?>";

// The declarations go in an internal DOCTYPE subset, so the entities and attribute defaults they
// define apply to the items that follow.
QByteArray declaring(const QByteArray& declarations, const QByteArray& items, const QByteArray& prologue = kDeclaration)
{
    return feedOf(items, prologue + "<!DOCTYPE rss [" + declarations + "]>");
}

// An enclosure with `count` attributes offering `version`.
QByteArray crowdedItem(const QByteArray& version, int count)
{
    QByteArray tag = "<item><enclosure";
    // Each attribute " aN=\"\"" takes at most 11 bytes for an index below 1,000,000, so reserving
    // 12 a attribute sizes the buffer once, even at 300,000 attributes.
    tag.reserve(count * 12);
    for (int index = 0; index < count; ++index)
        tag += " a" + QByteArray::number(index) + "=\"\"";
    // The version attribute comes last, so it is reached only after all `count` attributes have
    // been read.
    return tag + " sparkle:version=\"" + version + "\"/></item>";
}

// `count` attributes declared with a default for element "e", then `elements` such elements, after
// `prologue`.
QByteArray defaultedElements(int count, int elements, const QByteArray& prologue = kDeclaration)
{
    // Every <e/> takes all `count` defaults, so 3,000 defaults on 4,000 elements give 12,000,000
    // defaulted attributes from a document of about 60 KB.
    QByteArray declarations = "<!ATTLIST e";
    for (int index = 0; index < count; ++index)
        declarations += " d" + QByteArray::number(index) + " CDATA \"x\"";
    // The real item offering 9.9 follows the defaulted elements, so it is reached only after they
    // have all been read.
    return declaring(
        declarations + ">", "<item>" + QByteArray("<e/>").repeated(elements) + "</item>" + item("9.9"), prologue);
}

// A declaration in ASCII naming `encoding`, and the rest of the feed written in it.
QByteArray declaredIn(const char* encoding, const QByteArray& items)
{
    // Only the declaration stays ASCII. If textInEncoding has no result, value_or leaves the
    // declaration with an empty body.
    return "<?xml version=\"1.0\" encoding=\"" + QByteArray(encoding) + "\"?>"
        + textInEncoding(encoding, feedOf(items, {})).value_or(QByteArray());
}

Response endlessReply(Framing framing)
{
    // chopped(16) removes "</channel></rss>", which is exactly 16 bytes, so the document stays
    // open while the filler follows.
    Response response = Response::ok(feedOf(item("9.9")).chopped(16));
    response.framing = framing;
    response.fillerBytes = endless;
    return response;
}

// main takes the case at index 0, the one with no hostile feed, as the baseline for the time and
// the peak.
struct Case {
    const char* name;
    std::function<Response()> hostile; // none: the ordinary feeds alone
};

// Each three-byte reference &k; stands for 1,024 bytes of text.
const QByteArray kibibyteEntity = "<!ENTITY k \"" + QByteArray(1024, 'x') + "\">";

// Each child process picks one of these by the index it gets after --one.
const Case cases[] = {
    {"ordinary feeds alone", {}},
    {"3,000 defaults, 4,000 elements (60 KB)", [] { return Response::ok(defaultedElements(3000, 4000)); }},
    {"3,000 defaults, 10,000 elements (85 KB)", [] { return Response::ok(defaultedElements(3000, 10000)); }},
    {"standalone=\"maybe\", then the 60 KB defaults",
        [] {
            return Response::ok(
                defaultedElements(3000, 4000, "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"maybe\"?>"));
        }},
    {"no version, then the 60 KB defaults",
        [] { return Response::ok(defaultedElements(3000, 4000, "<?xml encoding=\"utf-8\"?>")); }},
    {"a misspelled encoding, then the 60 KB defaults",
        [] { return Response::ok(defaultedElements(3000, 4000, "<?xml version=\"1.0\" encodng=\"utf-8\"?>")); }},
    {"a Latin-1 byte in a comment, then the 60 KB defaults",
        [] { return Response::ok(defaultedElements(3000, 4000, kDeclaration + QByteArray("<!-- caf\xE9 -->"))); }},
    {"two dashes in a comment, then the 60 KB defaults",
        [] { return Response::ok(defaultedElements(3000, 4000, kDeclaration + QByteArray("<!-- a -- b -->"))); }},
    {"an instruction named XML, then the 60 KB defaults",
        [] { return Response::ok(defaultedElements(3000, 4000, kDeclaration + QByteArray("<?XML x?>"))); }},
    {"5,000,000 bare & in a title (5 MB)",
        [] {
            // mid(6) drops the "<item>" of item("9.9"), so the hostile title and the real item's
            // title and enclosure share one item.
            return Response::ok(feedOf("<item><title>" + QByteArray(5'000'000, '&') + "</title>" + item("9.9").mid(6)));
        }},
    {"300 attributes, UTF-16LE declared", [] { return Response::ok(declaredIn("UTF-16LE", crowdedItem("9.9", 300))); }},
    {"300 attributes, IBM037 declared", [] { return Response::ok(declaredIn("IBM037", crowdedItem("9.9", 300))); }},
    {"300 attributes, UTF-7 declared", [] { return Response::ok(declaredIn("UTF-7", crowdedItem("9.9", 300))); }},
    {"300,000 attributes, IBM037 declared",
        [] { return Response::ok(declaredIn("IBM037", crowdedItem("9.9", 300'000))); }},
    {"one item dense with entity references (1.1 KB)",
        [] {
            // 300 references to one five-character entity.
            return Response::ok(declaring("<!ENTITY a \"Lumen\">",
                "<item><title>" + QByteArray("&a;").repeated(300) + "</title>" + item("9.9").mid(6)));
        }},
    {"one item dense with character references",
        [] {
            return Response::ok(
                feedOf("<item><title>" + QByteArray("&#76;").repeated(300) + "</title>" + item("9.9").mid(6)));
        }},
    {"entity to a 2 MB link (100 KB)",
        [] {
            return Response::ok(declaring(kibibyteEntity,
                "<item><enclosure url=\"" + QByteArray("&k;").repeated(33'000)
                    + "\" sparkle:version=\"9.9\"/></item>"));
        }},
    {"a million references in a title (4 MB)",
        [] {
            return Response::ok(declaring("<!ENTITY c \"x\">",
                "<item><title>" + QByteArray("&c;").repeated(1'000'000) + "</title>" + item("9.9").mid(6)));
        }},
    {"entities in text (34 KB)",
        [] {
            return Response::ok(declaring(kibibyteEntity,
                "<item><title>" + QByteArray("&k;").repeated(11'000) + "</title>" + item("9.9").mid(6)));
        }},
    {"entities in attributes (301 KB)",
        [] {
            return Response::ok(declaring(kibibyteEntity,
                "<item><enclosure url=\"" + QByteArray("&k;").repeated(100'000)
                    + "\" sparkle:version=\"9.9\"/></item>"));
        }},
    {"300,000 attributes in UTF-8 (3.5 MB)", [] { return Response::ok(feedOf(crowdedItem("9.9", 300'000))); }},
    {"62,500 namespaces in scope, 400,000 elements (4.9 MB)",
        [] {
            // 250 nested x elements, each declaring 250 prefixes, leave 62,500 namespace bindings
            // in scope for every p0_0:a inside them.
            QByteArray nested;
            for (int depth = 0; depth < 250; ++depth) {
                nested += "<x";
                for (int index = 0; index < 250; ++index)
                    nested += " xmlns:p" + QByteArray::number(depth) + '_' + QByteArray::number(index) + "=\"u\"";
                nested += '>';
            }
            return Response::ok(feedOf("<item>" + nested + QByteArray("<p0_0:a/>").repeated(400'000)
                + QByteArray("</x>").repeated(250) + "</item>" + item("9.9")));
        }},
    {"2,400 tags of 256 attributes (5 MB)",
        [] {
            // One tag with 256 empty attributes, repeated 2,400 times below.
            QByteArray tag = "<e";
            for (int index = 0; index < 256; ++index)
                tag += " a" + QByteArray::number(index) + "=\"\"";
            return Response::ok(feedOf("<item>" + (tag + "/>").repeated(2400) + "</item>" + item("9.9")));
        }},
    {"endless chunked reply", [] { return endlessReply(Framing::chunked); }},
    {"endless reply until close", [] { return endlessReply(Framing::untilClose); }},
};

// One check in this process: prints what each app is offered, the time, and the process's peak.
// With `stopAfterMs`, the check is stopped that long after it began, and the time the stop took
// to come back is printed instead.
int runOne(int argc, char** argv, int caseIndex, int stopAfterMs)
{
    QCoreApplication application(argc, argv);
    LoopbackHttpServer server;
    // Both ordinary apps are installed at 1.0, so /a should be offered 2.0 over 1.5 and /b should
    // be offered 2.0.
    server.setResponse(u"/a"_s, Response::ok(feedOf(item("1.5") + item("2.0"))));
    server.setResponse(u"/b"_s, Response::ok(feedOf(item("2.0"))));
    QStringList paths{u"/a"_s, u"/b"_s};
    if (cases[caseIndex].hostile) {
        server.setResponse(u"/hostile"_s, cases[caseIndex].hostile());
        paths.prepend(u"/hostile"_s);
    }
    std::vector<InstalledAppRecord> apps;
    for (const QString& path : paths) {
        // Each app's id and name are its path without the slash, and its feed is the matching
        // server URL.
        apps.push_back(InstalledAppRecord(path.mid(1), path.mid(1), {}, u"/Applications"_s + path + u".app"_s, u"1.0"_s,
            {}, std::nullopt, false, std::nullopt, std::nullopt, server.url(path), std::nullopt, AppOriginKind::sparkle,
            AppArchitecture::unknown, 0, std::nullopt, std::nullopt));
    }
    std::stop_source stop;
    std::jthread stopper;
    QElapsedTimer timer;
    timer.start();
    qint64 stoppedAt = -1;
    if (stopAfterMs > 0) {
        stopper = std::jthread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
            stoppedAt = timer.elapsed();
            stop.request_stop();
        });
    }
    const auto results = SparkleUpdateChecker(10).checkUpdates(apps, false, 6, stop.get_token());
    // elapsed is taken before the join, so any time spent waiting for the stopper's sleep is not
    // counted in the check.
    const qint64 elapsed = timer.elapsed();
    if (stopper.joinable())
        stopper.join();
    int ordinaryOffered = 0;
    std::printf("offered:");
    for (const InstalledAppRecord& app : apps) {
        const auto found = results.constFind(app.id());
        // The pointer difference gives the app's index in apps, and that index matches paths.
        const QString path = paths[&app - apps.data()];
        std::printf(" %s %s;", qPrintable(path.mid(1)),
            found == results.constEnd() ? "nothing" : qPrintable(found->latestItem.shortVersionString));
        // Only /a and /b count here, so a full result is 2, which main checks.
        if (path != u"/hostile"_s && found != results.constEnd())
            ++ordinaryOffered;
    }
    std::printf("\nordinary %d\n", ordinaryOffered);
    // A check that ended before the stop was requested has no stop to time.
    if (stoppedAt >= 0 && stoppedAt <= elapsed)
        std::printf("stop back after %lld ms\n", static_cast<long long>(elapsed - stoppedAt));
    std::printf("check %lld ms\n", static_cast<long long>(elapsed));
    // main reads the "VmHWM:" line from this output as the peak.
    printOwnPeakMemory();
    return 0;
}

struct Run {
    QByteArray output;
    ProcessMeasurement measured;
};

// `key` followed by a number in the output of one run; -1 when missing.
double figure(const QByteArray& output, const QByteArray& key)
{
    // Returns the first word after `key`; for example, "check 812 ms" gives 812. When the key is
    // missing the result is -1, and for "stop back after" main treats that as a check that ended
    // before the stop.
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').constFirst().toDouble();
    }
    return -1;
}

QByteArray offeredLine(const QByteArray& output)
{
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("offered:"))
            return line.mid(9);
    }
    return "?";
}

// The run with the longest check of `runs`, as this program prints it.
std::optional<QByteArray> slowestOf(int runs, const QString& self, const QStringList& arguments)
{
    // The run with the largest "check" figure is kept, so the goals are judged on the slowest run.
    // One failed run, or no runs at all, gives nullopt.
    std::optional<QByteArray> slowest;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        process.start(self, arguments);
        // -1 waits for the process with no time limit.
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            return std::nullopt;
        const QByteArray output = process.readAllStandardOutput();
        if (!slowest || figure(output, "check") > figure(*slowest, "check"))
            slowest = output;
    }
    return slowest;
}

} // namespace

int main(int argc, char** argv)
{
    // This is the child mode that main uses for each run: --one, the case index, and the stop
    // delay in milliseconds, where 0 means no stop.
    if (argc == 4 && QByteArrayView(argv[1]) == "--one")
        return runOne(argc, argv, std::atoi(argv[2]), std::atoi(argv[3]));
    int runs = 1;
    {
        // This application exists only while the options are read.
        QCoreApplication application(argc, argv);
        if (!readBenchOptions(application.arguments(), {{QLatin1String("--runs"), &runs}})) {
            std::fprintf(stderr, "usage: bench_feed_check_hostile [--runs N]\n");
            return 2;
        }
    }
    // The program starts itself through argv[0].
    const QString self = QString::fromLocal8Bit(argv[0]);
    BenchGoals goals;
    double ordinaryMs = 0;
    double ordinaryPeak = 0;
    for (int index = 0; index < int(std::size(cases)); ++index) {
        // A delay of 0 times the whole check. The run below asks for a stop 100 ms in and measures
        // how long the stop took to come back.
        const auto whole = slowestOf(runs, self, {u"--one"_s, QString::number(index), u"0"_s});
        const auto stopped = slowestOf(runs, self, {u"--one"_s, QString::number(index), u"100"_s});
        if (!whole || !stopped) {
            std::fprintf(stderr, "%s: the check did not run\n", cases[index].name);
            return 1;
        }
        const double checkMs = figure(*whole, "check");
        // Divided by 1024 to match the MiB of the table and of the peak goal.
        const double peak = figure(*whole, "VmHWM:") / 1024;
        const double stopMs = figure(*stopped, "stop back after");
        // The baseline case is measured first, so every case, the baseline included, is compared
        // against it; the baseline's own differences are 0.
        if (index == 0) {
            ordinaryMs = checkMs;
            ordinaryPeak = peak;
        }
        const QByteArray stopText = stopMs < 0 ? "ended before" : QByteArray::number(stopMs, 'f', 0) + " ms";
        std::printf("%-54s %7.0f ms %6.1f MiB, stop back: %12s; offered:%s\n", cases[index].name, checkMs, peak,
            stopText.constData(), offeredLine(*whole).constData());
        const QByteArray goal = "case_" + QByteArray::number(index);
        // A missing "ordinary" line gives -1, which makes 3 apps missing and fails the goal.
        goals.atMost(goal + "_ordinary_apps_missing", 2 - figure(*whole, "ordinary"), 0);
        goals.atMost(goal + "_check_ms_over_ordinary", checkMs - ordinaryMs, 1000);
        // A check that ended before the stop had nothing to stop, so it counts as 0 ms.
        goals.atMost(goal + "_stop_ms", stopMs < 0 ? 0 : stopMs, 200);
        goals.atMost(goal + "_peak_mib_over_ordinary", peak - ordinaryPeak, 64);
    }
    // The verdict of the goals is the program's exit status.
    return goals.finish();
}
