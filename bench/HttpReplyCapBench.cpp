// The peak memory of one POST through the kit's HTTP exchange (as the AI client and the feedback
// upload send it) whose reply never ends: a loopback server streams spaces as fast as they are
// read, in chunks of 1 MiB or of 8 KB or with no framing at all, and the exchange must refuse the
// reply at its cap holding no more than the cap and one read buffer. Each exchange runs in a
// process of its own (this program with --one), so each peak is that exchange's alone; a reply of
// one byte gives the process's own peak without a reply.
//
//   bench_http_reply_cap [--runs N]
//   bench_http_reply_cap --url URL LIMIT   one exchange with a server outside this process (so
//                                          that the peak holds only the client), capped at LIMIT
//
// One goal an endless reply: its peak at most the bare process's peak plus its cap and one read
// buffer; the last line is the ratio of the first. Then a reply of 1 GiB of gzip'd zeros (1 MiB on
// the wire), whole and chunked: the goal is its refusal as too large within two seconds, where the
// idle time-out is a minute.
#include "bench/BenchSupport.h"
#include "bench/ProcessMeasurement.h"
#include "kit/platform/TruneCappedReplyReader.h"
#include "kit/platform/TruneHttpExchange.h"
#include "tests/support/GzipStream.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// The highest peak of `runs` runs of this program with `arguments`, or nothing when a run failed.
std::optional<ProcessMeasurement> highestPeakOf(int runs, const QString& program, const QStringList& arguments)
{
    std::optional<ProcessMeasurement> highest;
    for (int run = 0; run < runs; ++run) {
        const std::optional<ProcessMeasurement> measured = measureProcess(program, arguments);
        if (!measured)
            return std::nullopt;
        if (!highest || measured->peakMebibytes > highest->peakMebibytes)
            highest = measured;
    }
    return highest;
}

using Framing = LoopbackHttpServer::Framing;

struct Case {
    const char* name;
    const char* goal;
    Framing framing;
    int pieceBytes;
    qint64 limit;
};

constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 endless = qint64(1) << 40;

const Case cases[] = {
    {"chunked 1 MiB, cap 4 MiB", "chunked_1MiB_cap_4MiB", Framing::chunked, int(MiB), 4 * MiB},
    {"chunked 1 MiB, cap 1 MiB", "chunked_1MiB_cap_1MiB", Framing::chunked, int(MiB), MiB},
    {"chunked 8 KB, cap 1 MiB", "chunked_8KB_cap_1MiB", Framing::chunked, 8 * 1024, MiB},
    {"until close 1 MiB, cap 4 MiB", "until_close_1MiB_cap_4MiB", Framing::untilClose, int(MiB), 4 * MiB},
};

enum class PostOutcome { answered, refused, failed };

// Sends `request` and prints how the exchange ended, its time and the process's peak.
PostOutcome postAndReport(const TruneHttpRequest& request)
{
    QElapsedTimer timer;
    timer.start();
    const auto reply = TruneHttpExchange::post(request);
    const bool refused = !reply && reply.error().errorCase == TruneHttpExchangeError::Case::replyTooLarge;
    std::printf("%s after %lld ms\n", reply ? "answered" : (refused ? "refused" : "failed"),
        static_cast<long long>(timer.elapsed()));
    printOwnPeakMemory();
    return reply ? PostOutcome::answered : (refused ? PostOutcome::refused : PostOutcome::failed);
}

// One exchange in this process: prints how it ended, its time and the process's peak.
int runOne(int argc, char** argv, int caseIndex)
{
    QCoreApplication application(argc, argv);
    LoopbackHttpServer server;
    LoopbackHttpServer::Response response;
    TruneHttpRequest request;
    if (caseIndex < 0) {
        response = LoopbackHttpServer::Response::ok("x");
    } else {
        const Case& c = cases[caseIndex];
        response.framing = c.framing;
        response.pieceBytes = c.pieceBytes;
        response.fillerBytes = endless;
        request.maxReplyBytes = c.limit;
    }
    server.setResponse(u"/reply"_s, response);
    request.url = QUrl(server.url(u"/reply"_s));
    request.headers = {{"Content-Type", "text/plain"}};
    request.body = "payload";
    const PostOutcome outcome = postAndReport(request);
    return outcome == (caseIndex < 0 ? PostOutcome::answered : PostOutcome::refused) ? 0 : 1;
}

// One exchange with an outside server: prints how it ended and the process's peak.
int runWithServer(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const TruneHttpRequest request{.url = QUrl(QString::fromLocal8Bit(argv[2])),
        .headers = {{"Content-Type", "text/plain"}},
        .body = "payload",
        .maxReplyBytes = std::atoll(argv[3])};
    postAndReport(request);
    return 0;
}

// Times one exchange whose reply is `bomb`, gzip'd, in this framing; prints how it ended.
void refuseBomb(const QByteArray& bomb, Framing framing, const char* goal, BenchGoals& goals)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Response response = LoopbackHttpServer::Response::ok(bomb);
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
    response.framing = framing;
    server.setResponse(u"/bomb"_s, response);
    const TruneHttpRequest request{.url = QUrl(server.url(u"/bomb"_s)),
        .headers = {{"Content-Type", "text/plain"}},
        .body = "payload",
        .maxReplyBytes = MiB};
    QElapsedTimer timer;
    timer.start();
    const auto reply = TruneHttpExchange::post(request);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const bool refused = !reply && reply.error().errorCase == TruneHttpExchangeError::Case::replyTooLarge;
    if (reply)
        std::printf("%-30s answered %d with %lld bytes after %.3f s\n", goal, reply->status,
            static_cast<long long>(reply->body.size()), seconds);
    else
        std::printf("%-30s %s after %.3f s\n", goal, refused ? "refused as too large" : "failed", seconds);
    goals.atMost(goal, refused ? seconds : 1e9, 2.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArrayView(argv[1]) == "--one")
        return runOne(argc, argv, std::atoi(argv[2]));
    if (argc == 4 && QByteArrayView(argv[1]) == "--url")
        return runWithServer(argc, argv);

    int runs = 3;
    {
        QCoreApplication application(argc, argv);
        if (!readBenchOptions(application.arguments(), {{QLatin1String("--runs"), &runs}}))
            return 2;
    }
    const QString self = QString::fromLocal8Bit(argv[0]);
    const std::optional<ProcessMeasurement> bare = highestPeakOf(runs, self, {u"--one"_s, u"-1"_s});
    if (!bare) {
        std::fprintf(stderr, "the one-byte reply failed\n");
        return 1;
    }
    std::printf("%-30s peak %7.1f MiB\n", "one-byte reply", bare->peakMebibytes);
    BenchGoals goals;
    for (int index = 0; index < int(std::size(cases)); ++index) {
        const Case& c = cases[index];
        const std::optional<ProcessMeasurement> measured
            = highestPeakOf(runs, self, {u"--one"_s, QString::number(index)});
        if (!measured) {
            std::printf("%-30s not refused at its cap\n", c.name);
            return 1;
        }
        const double bound = bare->peakMebibytes + double(c.limit + TruneCappedReplyReader::bytesInFlight) / MiB;
        std::printf("%-30s peak %7.1f MiB in %6.0f ms (bare + cap + buffer %.1f MiB)\n", c.name,
            measured->peakMebibytes, measured->milliseconds, bound);
        goals.atMost(c.goal, measured->peakMebibytes / bound, 1.0);
    }
    QCoreApplication application(argc, argv);
    const QByteArray bomb = gzipOfZeros(qint64(1) << 30);
    refuseBomb(bomb, Framing::contentLength, "gzip_bomb_1GiB_seconds", goals);
    refuseBomb(bomb, Framing::chunked, "gzip_bomb_1GiB_chunked_seconds", goals);
    return goals.finish();
}
