/*
 * Runs the HTTP exchange against a loopback server and checks what a caller sees: the request it
 * sends, the reply it returns, and the failure case it picks for oversized, inflating, slow,
 * unsafe or misaddressed exchanges. Most tests build their request with postTo and then change
 * only the field under test. postTo and postOnAWorkerThread bound each exchange by
 * exchangeWatchdog, so a fault fails its test within seconds. failureOf turns an expected failure
 * into its case, and a success into a failed expectation. After an exchange, tests read the
 * server's record of its requests: whether the client hung up and how many body bytes were sent.
 */
#include "kit/platform/TruneHttpExchange.h"

#include "tests/support/GzipStream.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/QtMessageCapture.h"
#include "tests/support/TestWaits.h"

#include <QTcpServer>
#include <QThread>

#include <memory>
#include <optional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Error = TruneHttpExchangeError;
using Response = LoopbackHttpServer::Response;

// What the sending and the receiving socket may hold between them on loopback (autotuned buffers
// grow to tens of MiB): bytes the server handed over that the client never read.
constexpr qint64 socketBuffers = 64 * 1024 * 1024;

// Far beyond any exchange of these tests on loopback; an exchange that a fault keeps going ends
// at this deadline, so that its test fails within seconds rather than after the default two minutes.
constexpr std::chrono::milliseconds exchangeWatchdog = std::chrono::seconds(10);

// Builds a POST with a text/plain body. The idle time-out is 10 s, and the deadline is the
// watchdog scaled for machine load, so neither ends a healthy exchange. Tests set maxReplyBytes,
// time-outs or the URL on the returned request as their case needs.
TruneHttpRequest postTo(const LoopbackHttpServer& server, const QString& path, QByteArray body = "payload")
{
    // Fields not named here, such as maxReplyBytes, keep their defaults from TruneHttpRequest.
    return {.url = QUrl(server.url(path)),
        .headers = {{"Content-Type", "text/plain"}},
        .body = std::move(body),
        .idleTimeoutMs = 10'000,
        .deadlineMs = int(scaledWithLoad(exchangeWatchdog).count())};
}

// The exchange's result, posted from a worker thread; nullopt when it has not ended within the
// exchange's watchdog (the worker is then waited for as the test ends).
std::optional<std::expected<TruneHttpReply, Error>> postOnAWorkerThread(const TruneHttpRequest& request)
{
    // The worker's lambda writes this by reference, so this frame must outlive the thread. Both
    // return paths first see the thread finished.
    std::optional<std::expected<TruneHttpReply, Error>> result;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = TruneHttpExchange::post(request); }));
    worker->start();
    // On a time-out the thread is still joined, because destroying a running QThread aborts the
    // process. The lambda would also write into a frame that no longer exists. The test then waits
    // for the stuck exchange's own deadline instead of the default test time-out.
    if (!waitUntilWithin(exchangeWatchdog, [&] { return worker->isFinished(); })) {
        worker->wait();
        return std::nullopt;
    }
    return result;
}

// A success here fails the test through EXPECT_FALSE. It is then reported as transportFailure, so
// no comparison with an expected case can pass on a reply.
Error::Case failureOf(const std::expected<TruneHttpReply, Error>& result)
{
    EXPECT_FALSE(result.has_value());
    return result ? Error::Case::transportFailure : result.error().errorCase;
}

} // namespace

// An error status comes back as a reply with its body, not as a failure. The body and the header
// values reach the server byte for byte.
TEST(TruneHttpExchangeTest, PostsTheBodyAndHeadersAndReturnsStatusAndBody)
{
    LoopbackHttpServer server;
    server.setResponse(u"/post"_s, Response::ok("answer"));
    server.setResponse(u"/refused"_s, Response::withStatus(500, R"({"message":"nope"})"));

    // The length is given explicitly so the embedded NUL is kept: 8 + 2 + 8 + 1 + 3 = 22 bytes,
    // which a C string would cut to 18.
    TruneHttpRequest request = postTo(server, u"/post"_s, QByteArray("line one\r\nline two\0end", 22));
    // A header value that is not ASCII must be sent as its raw UTF-8 bytes.
    request.headers.append({"X-Trace", "räksmörgås"_ba});
    const auto reply = TruneHttpExchange::post(request);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "answer");

    const auto refused = TruneHttpExchange::post(postTo(server, u"/refused"_s));
    ASSERT_TRUE(refused.has_value()) << "an error status is a reply, not a failure";
    EXPECT_EQ(refused->status, 500);
    EXPECT_EQ(refused->body, R"({"message":"nope"})");

    // The server keeps each request it received per path, so the method, body and headers can be
    // checked after the exchange.
    const std::vector<LoopbackHttpServer::Request> seen = server.requests(u"/post"_s);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, QByteArray("line one\r\nline two\0end", 22));
    EXPECT_EQ(seen[0].header("X-Trace"), "räksmörgås"_ba);
    EXPECT_EQ(seen[0].header("Content-Type"), "text/plain");
}

TEST(TruneHttpExchangeTest, ARedirectIsReturnedAsItsStatusAndNotFollowed)
{
    LoopbackHttpServer server;
    // The target is on the same server, so a followed redirect would show up as a request recorded
    // for /target.
    server.setResponse(u"/moved"_s, Response::redirect(302, server.url(u"/target"_s).toUtf8()));
    server.setResponse(u"/target"_s, Response::ok("should not be reached"));

    const auto reply = TruneHttpExchange::post(postTo(server, u"/moved"_s));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 302);
    EXPECT_TRUE(server.requests(u"/target"_s).empty());
}

// For each framing, an oversized body must end as replyTooLarge, report the configured limit, and
// make the client close the connection before the server has sent much more than the limit.
TEST(TruneHttpExchangeTest, RefusesARepliesLargerThanTheLimitAndStopsTheTransfer)
{
    constexpr qint64 limit = 4 * 1024 * 1024;
    // More than the kernels' socket buffers could take in before the client stops the transfer.
    constexpr qint64 tooMuch = 256 * 1024 * 1024;
    struct Case {
        const char* name;
        Response response;
    };
    // declared keeps Response's default framing. The other two are copies that differ only in
    // framing, so all three send the same 256 MiB of filler.
    Response declared;
    declared.fillerBytes = tooMuch;
    Response undeclared = declared;
    undeclared.framing = LoopbackHttpServer::Framing::untilClose;
    Response chunked = declared;
    chunked.framing = LoopbackHttpServer::Framing::chunked;

    LoopbackHttpServer server;
    for (const Case& c : {Case{"declared", declared}, Case{"untilClose", undeclared}, Case{"chunked", chunked}}) {
        SCOPED_TRACE(c.name);
        const QString path = u"/"_s + QString::fromLatin1(c.name);
        server.setResponse(path, c.response);
        TruneHttpRequest request = postTo(server, path);
        request.maxReplyBytes = limit;
        const auto reply = TruneHttpExchange::post(request);
        EXPECT_EQ(failureOf(reply), Error::Case::replyTooLarge);
        // The error's limit is read only on failure, because error() on a value is undefined.
        if (!reply) {
            EXPECT_EQ(reply.error().limit, limit);
        }
        // The server's record is read only once it has settled, so clientHungUp and bodyBytesSent
        // are final.
        ASSERT_TRUE(server.waitUntilSettled());
        const std::vector<LoopbackHttpServer::Request> seen = server.requests(path);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].clientHungUp);
        // The bound is 4 MiB + 64 MiB = 68 MiB, far below the 256 MiB sent. A client that read the
        // whole reply before refusing it fails here.
        EXPECT_LT(seen[0].bodyBytesSent, limit + socketBuffers);
    }

    // At the limit a reply is taken whole, one byte past it is refused, whatever its framing.
    using Framing = LoopbackHttpServer::Framing;
    // The server is shared across cases, so each framing and size gets its own path. Without that,
    // a later setResponse would replace an earlier one.
    for (const Framing framing : {Framing::contentLength, Framing::chunked, Framing::untilClose}) {
        for (const qint64 size : {limit, limit + 1}) {
            SCOPED_TRACE(testing::Message() << "framing " << int(framing) << ", " << size << " bytes");
            const QString path = u"/edge%1-%2"_s.arg(int(framing)).arg(size);
            Response edge;
            edge.framing = framing;
            edge.fillerBytes = size;
            server.setResponse(path, edge);
            TruneHttpRequest request = postTo(server, path);
            request.maxReplyBytes = limit;
            const auto reply = TruneHttpExchange::post(request);
            if (size == limit) {
                ASSERT_TRUE(reply.has_value());
                EXPECT_EQ(reply->body.size(), limit);
            } else {
                EXPECT_EQ(failureOf(reply), Error::Case::replyTooLarge);
            }
        }
    }
}

// 2^30 bytes, sent in 1 MiB pieces against a 1 MiB limit: a client reading it all would hold a
// gibibyte. The check allows only 1 MiB plus the 64 MiB of socket buffers to have been sent.
TEST(TruneHttpExchangeTest, AFastEndlessStreamIsHeldToTheLimitWhateverItsFraming)
{
    // Large pieces written as fast as the client reads: without a bound on the network thread's
    // buffer the whole stream is read into memory before the limit is ever looked at.
    constexpr qint64 limit = 1024 * 1024;
    constexpr qint64 endless = qint64(1) << 30;
    LoopbackHttpServer server;
    for (const LoopbackHttpServer::Framing framing :
        {LoopbackHttpServer::Framing::chunked, LoopbackHttpServer::Framing::untilClose}) {
        const QString path = u"/stream%1"_s.arg(int(framing));
        Response stream;
        stream.framing = framing;
        stream.fillerBytes = endless;
        stream.pieceBytes = 1024 * 1024;
        server.setResponse(path, stream);
        TruneHttpRequest request = postTo(server, path);
        request.maxReplyBytes = limit;
        EXPECT_EQ(failureOf(TruneHttpExchange::post(request)), Error::Case::replyTooLarge);
        ASSERT_TRUE(server.waitUntilSettled());
        const std::vector<LoopbackHttpServer::Request> seen = server.requests(path);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].clientHungUp);
        EXPECT_LT(seen[0].bodyBytesSent, limit + socketBuffers);
    }
}

// The limit applies to the inflated size, not the bytes on the wire. Exactly limit zeros pass and
// limit + 1 fail, whatever the framing. A 64 MiB bomb is refused long before it inflates fully,
// and an unreadable stream is a transportFailure that ends the exchange.
TEST(TruneHttpExchangeTest, ACompressedReplyCountsAgainstTheLimitAsItInflates)
{
    constexpr qint64 limit = 1024 * 1024;
    constexpr qint64 bomb = qint64(64) << 20; // 64 KiB on the wire, a thousand times that inflated
    constexpr qint64 endless = qint64(1) << 40;
    using Framing = LoopbackHttpServer::Framing;
    struct Row {
        const char* name;
        QByteArray gzipped;
        Framing framing;
        std::optional<Error::Case> failure; // nullopt: the inflated body is the reply's
        qint64 fillerBytes = 0;             // spaces sent after the stream, as fast as they are read
    };
    // Each stream inflates to exactly the given number of zero bytes, which is what the success
    // rows compare the body against.
    const QByteArray atTheLimit = gzipOfZeros(limit);
    const QByteArray pastTheLimit = gzipOfZeros(limit + 1);
    const QByteArray bombed = gzipOfZeros(bomb);
    const QByteArray broken = QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03\x07", 11) + QByteArray(5000, '\x07');
    const std::vector<Row> rows{
        {"at the limit", atTheLimit, Framing::contentLength, std::nullopt},
        {"at the limit, chunked", atTheLimit, Framing::chunked, std::nullopt},
        {"one byte past it", pastTheLimit, Framing::contentLength, Error::Case::replyTooLarge},
        {"one byte past it, chunked", pastTheLimit, Framing::chunked, Error::Case::replyTooLarge},
        {"a bomb", bombed, Framing::contentLength, Error::Case::replyTooLarge},
        {"a bomb, chunked", bombed, Framing::chunked, Error::Case::replyTooLarge},
        {"a bomb, until the connection closes", bombed, Framing::untilClose, Error::Case::replyTooLarge},
        // A gzip header, then a deflate block of the reserved type: nothing a decoder can read.
        {"a broken stream", broken, Framing::contentLength, Error::Case::transportFailure},
        // Bytes go on arriving after the body has failed: the exchange ends there all the same.
        {"a broken stream, then endless bytes", broken, Framing::chunked, Error::Case::transportFailure, endless},
    };
    LoopbackHttpServer server;
    // A failed reply ended a second time is logged as Qt's internal problem.
    const QtMessageCapture messages;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A path is derived from the row's name, for example "/a-bomb,-chunked", so each row has
        // its own response on the shared server.
        const QString path = u"/"_s + QString::fromLatin1(row.name).replace(u' ', u'-');
        Response gzipped = Response::ok(row.gzipped);
        // This header makes the client inflate the body, so the limit counts inflated bytes rather
        // than wire bytes.
        gzipped.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
        gzipped.framing = row.framing;
        gzipped.fillerBytes = row.fillerBytes;
        server.setResponse(path, gzipped);
        TruneHttpRequest request = postTo(server, path);
        request.maxReplyBytes = limit;
        // Only the body's failure may end it: neither time-out comes within the wait for it.
        request.idleTimeoutMs = request.deadlineMs = int(2 * scaledWithLoad(exchangeWatchdog).count());
        // The exchange runs on a worker so that an exchange that never ends becomes a failed
        // assertion here, not a blocked test.
        const std::optional<std::expected<TruneHttpReply, Error>> answer = postOnAWorkerThread(request);
        ASSERT_TRUE(answer.has_value()) << "the exchange did not end";
        const std::expected<TruneHttpReply, Error>& reply = *answer;
        if (row.failure) {
            EXPECT_EQ(failureOf(reply), *row.failure);
        } else {
            // On failure, the error's detail is printed, since a rejected success row says why
            // only through it.
            ASSERT_TRUE(reply.has_value()) << qPrintable(reply.error().detail);
            EXPECT_EQ(reply->body, QByteArray(limit, '\0'));
        }
    }
    // No Qt warning may be logged by any row, including a failed reply that is ended a second
    // time.
    EXPECT_EQ(messages.texts(), QStringList());
}

// A 500-byte reply under a 5 MiB limit must come back in a buffer of under 64 KiB in every
// framing, so the read buffer grows with the data instead of being reserved up front.
TEST(TruneHttpExchangeTest, ASmallReplyCostsMemoryInProportionToItsSize)
{
    using Framing = LoopbackHttpServer::Framing;
    for (const Framing framing : {Framing::contentLength, Framing::chunked, Framing::untilClose}) {
        SCOPED_TRACE(int(framing));
        LoopbackHttpServer server;
        Response small = Response::ok(QByteArray(500, 'x'));
        small.framing = framing;
        server.setResponse(u"/small"_s, small);
        TruneHttpRequest request = postTo(server, u"/small"_s);
        request.maxReplyBytes = 5 * 1024 * 1024;
        const auto reply = TruneHttpExchange::post(request);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->body, QByteArray(500, 'x'));
        EXPECT_LT(reply->body.capacity(), 64 * 1024) << "the body was read with a buffer the size of the limit";
    }
}

TEST(TruneHttpExchangeTest, AnExchangeEndsAtItsDeadlineHoweverSteadilyBytesArrive)
{
    LoopbackHttpServer server;
    Response drip;
    // Ten seconds of bytes at least: far past the deadline, and the end of the test when the
    // deadline does not hold.
    drip.fillerBytes = 500;
    drip.pieceBytes = 1;
    drip.pieceIntervalMs = 20; // never idle long enough for the idle time-out
    server.setResponse(u"/drip"_s, drip);
    TruneHttpRequest request = postTo(server, u"/drip"_s);
    // The deadline, at 300 ms, ends the exchange long before the 10 s of dripping finish. The idle
    // time-out stays at postTo's 10 s, and the 20 ms gaps never reach it.
    request.deadlineMs = 300;
    EXPECT_EQ(failureOf(TruneHttpExchange::post(request)), Error::Case::timedOut);
    ASSERT_TRUE(server.waitUntilSettled());
    EXPECT_TRUE(server.requests(u"/drip"_s).at(0).clientHungUp);
}

TEST(TruneHttpExchangeTest, TheTimeOutCountsIdleTimeNotTheWholeExchange)
{
    LoopbackHttpServer server;
    Response stalled = Response::ok("late");
    // A 3 s silence before replying exceeds the 400 ms idle time-out set below.
    stalled.delayMs = 3000;
    server.setResponse(u"/stalled"_s, stalled);
    Response trickle = Response::ok(QByteArray(12, 'x'));
    trickle.pieceBytes = 1;
    trickle.pieceIntervalMs = 100; // 1.2 s in all, never 400 ms without a byte
    server.setResponse(u"/trickle"_s, trickle);

    TruneHttpRequest request = postTo(server, u"/stalled"_s);
    request.idleTimeoutMs = 400;
    EXPECT_EQ(failureOf(TruneHttpExchange::post(request)), Error::Case::timedOut);

    // The request is reused, so its 400 ms idle time-out also applies to the trickle. It succeeds
    // only because each byte resets the idle clock.
    request.url = QUrl(server.url(u"/trickle"_s));
    const auto reply = TruneHttpExchange::post(request);
    ASSERT_TRUE(reply.has_value()) << qPrintable(reply.error().detail);
    EXPECT_EQ(reply->body, QByteArray(12, 'x'));
}

// Each unsafe header is added alone to an otherwise valid request. The unsafe values are a CR or
// LF in a value, a NUL in a value, and a name with a space, a colon or no characters.
TEST(TruneHttpExchangeTest, RefusesHeadersThatWouldSplitTheHeaderBlockBeforeSending)
{
    LoopbackHttpServer server;
    server.setResponse(u"/post"_s, Response::ok("ok"));
    const std::vector<std::pair<QByteArray, QByteArray>> unsafe{
        {"User-Agent", "App\r\nX-Injected: 1"},
        {"User-Agent", "App\nX-Injected: 1"},
        {"User-Agent", "App\rX"},
        {"Authorization", QByteArray("Bearer key\0tail", 15)},
        {"Bad Name", "value"},
        {"Bad:Name", "value"},
        {"", "value"},
    };
    for (const auto& header : unsafe) {
        SCOPED_TRACE(header.first.toStdString() + " = " + header.second.toStdString());
        TruneHttpRequest request = postTo(server, u"/post"_s);
        request.headers.append(header);
        EXPECT_EQ(failureOf(TruneHttpExchange::post(request)), Error::Case::unsafeHeader);
    }
    // Checked over all paths: no case reached the server, so refusal happens before any connection
    // is made.
    EXPECT_TRUE(server.requests().empty());
}

// checkAddress allows HTTPS anywhere. Plain HTTP is allowed to loopback addresses and the name
// localhost in any case under loopbackOnly, and to any host under anyHost. Other schemes, URLs
// without a host, relative URLs and empty URLs are unsupported under either policy.
TEST(TruneHttpExchangeTest, GoesOnlyToHttpsOrToThisComputerOverPlainHttp)
{
    using Policy = TruneCleartextPolicy;
    struct Case {
        QString url;
        Policy policy;
        std::optional<Error::Case> failure;
    };
    const std::vector<Case> cases{
        {u"https://feedback.example.org/api"_s, Policy::loopbackOnly, {}},
        {u"http://127.0.0.1:8080/api"_s, Policy::loopbackOnly, {}},
        {u"http://127.8.9.10/api"_s, Policy::loopbackOnly, {}},
        {u"http://[::1]:11434/api/chat"_s, Policy::loopbackOnly, {}},
        {u"http://LOCALHOST:11434/api/chat"_s, Policy::loopbackOnly, {}},
        {u"http://feedback.example.org/api"_s, Policy::loopbackOnly, Error::Case::cleartextToRemoteHost},
        {u"http://192.168.1.20/api"_s, Policy::loopbackOnly, Error::Case::cleartextToRemoteHost},
        {u"http://localhost.example.org/api"_s, Policy::loopbackOnly, Error::Case::cleartextToRemoteHost},
        {u"http://192.168.1.20:11434/api/chat"_s, Policy::anyHost, {}},
        {u"ftp://127.0.0.1/file"_s, Policy::anyHost, Error::Case::unsupportedAddress},
        {u"file:///etc/passwd"_s, Policy::anyHost, Error::Case::unsupportedAddress},
        {u"https:///no-host"_s, Policy::anyHost, Error::Case::unsupportedAddress},
        {u"/api/v1/feedback"_s, Policy::anyHost, Error::Case::unsupportedAddress},
        {u""_s, Policy::anyHost, Error::Case::unsupportedAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const auto checked = TruneHttpExchange::checkAddress(QUrl(c.url), c.policy);
        if (c.failure) {
            ASSERT_FALSE(checked.has_value());
            EXPECT_EQ(checked.error().errorCase, *c.failure);
        } else {
            EXPECT_TRUE(checked.has_value());
        }
    }
    // A request that sets only its URL is refused plain HTTP to a non-loopback address. That
    // address is in a documentation range, so nothing is contacted.
    EXPECT_EQ(failureOf(TruneHttpExchange::post({.url = QUrl(u"http://192.0.2.1/api"_s)})),
        Error::Case::cleartextToRemoteHost);
}

TEST(TruneHttpExchangeTest, AConnectionThatFailsIsATransportFailureWithTheSystemsText)
{
    // A port that was free a moment ago: nothing listens there now.
    quint16 port = 0;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of this block,
        // leaving that port with no listener.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    const auto reply = TruneHttpExchange::post({.url = QUrl(u"http://127.0.0.1:%1/api"_s.arg(port))});
    EXPECT_EQ(failureOf(reply), Error::Case::transportFailure);
    if (!reply) {
        // detail carries the system's text for the failed connection, which must not be empty.
        EXPECT_FALSE(reply.error().detail.isEmpty());
    }
}
