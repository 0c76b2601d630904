// The peak memory of one POST through the kit's HTTP exchange (as the AI client and the feedback
// upload send it) whose reply never ends: a loopback server streams spaces as fast as they are
// read, in chunks of 1 MiB or of 8 KB or with no framing at all, and the exchange must refuse the
// reply at its cap holding no more than the cap and the reply's buffers in flight. Each exchange
// runs in a process of its own (this program with --one), against the server in this process, so
// each peak is that exchange's alone: not the server's pieces nor its send buffer; a reply of one
// byte gives the process's own peak without a reply.
//
//   bench_http_reply_cap [--runs N]
//
// One goal an endless reply: its peak at most the bare process's peak plus its cap and the
// buffers in flight; the last line is the ratio of the first. Then a reply of 1 GiB of gzip'd
// zeros (1 MiB on the wire), whole and chunked: the goal is its refusal as too large within two
// seconds, where the idle time-out is a minute.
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
// Besides the body, an exchange holds what the network thread has read from the socket and not
// yet handed over, and what it has handed over and the reader has not yet taken: each up to the
// reader's bound.
constexpr qint64 buffersInFlight = 2 * TruneCappedReplyReader::bytesInFlight;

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

QString casePath(int caseIndex)
{
    return u"/reply"_s + QString::number(caseIndex);
}

// Serves every case's reply, and one byte for the bare process, each at the case's path.
void serveEveryCase(LoopbackHttpServer& server)
{
    server.setResponse(casePath(-1), LoopbackHttpServer::Response::ok("x"));
    for (int index = 0; index < int(std::size(cases)); ++index) {
        LoopbackHttpServer::Response response;
        response.framing = cases[index].framing;
        response.pieceBytes = cases[index].pieceBytes;
        response.fillerBytes = endless;
        server.setResponse(casePath(index), response);
    }
}

// One exchange in this process with the server at `url`: prints how it ended, its time and the
// process's peak.
int runOne(int argc, char** argv, int caseIndex, const QString& url)
{
    QCoreApplication application(argc, argv);
    TruneHttpRequest request;
    if (caseIndex >= 0)
        request.maxReplyBytes = cases[caseIndex].limit;
    request.url = QUrl(url + casePath(caseIndex));
    request.headers = {{"Content-Type", "text/plain"}};
    request.body = "payload";
    const PostOutcome outcome = postAndReport(request);
    return outcome == (caseIndex < 0 ? PostOutcome::answered : PostOutcome::refused) ? 0 : 1;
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
    if (argc == 4 && QByteArrayView(argv[1]) == "--one")
        return runOne(argc, argv, std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));

    QCoreApplication application(argc, argv);
    int runs = 3;
    if (!readBenchOptions(application.arguments(), {{QLatin1String("--runs"), &runs}}))
        return 2;
    LoopbackHttpServer server;
    serveEveryCase(server);
    const QString serverUrl = server.url({});
    const QString self = QString::fromLocal8Bit(argv[0]);
    const std::optional<ProcessMeasurement> bare = highestPeakOf(runs, self, {u"--one"_s, u"-1"_s, serverUrl});
    if (!bare) {
        std::fprintf(stderr, "the one-byte reply failed\n");
        return 1;
    }
    std::printf("%-30s peak %7.1f MiB\n", "one-byte reply", bare->peakMebibytes);
    BenchGoals goals;
    for (int index = 0; index < int(std::size(cases)); ++index) {
        const Case& c = cases[index];
        const std::optional<ProcessMeasurement> measured
            = highestPeakOf(runs, self, {u"--one"_s, QString::number(index), serverUrl});
        if (!measured) {
            std::printf("%-30s not refused at its cap\n", c.name);
            return 1;
        }
        const double bound = bare->peakMebibytes + double(c.limit + buffersInFlight) / MiB;
        std::printf("%-30s peak %7.1f MiB in %6.0f ms (bare + cap + buffers in flight %.1f MiB)\n", c.name,
            measured->peakMebibytes, measured->milliseconds, bound);
        goals.atMost(c.goal, measured->peakMebibytes / bound, 1.0);
    }
    const QByteArray bomb = gzipOfZeros(qint64(1) << 30);
    refuseBomb(bomb, Framing::contentLength, "gzip_bomb_1GiB_seconds", goals);
    refuseBomb(bomb, Framing::chunked, "gzip_bomb_1GiB_chunked_seconds", goals);
    return goals.finish();
}
