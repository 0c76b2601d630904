#include "kit/platform/TruneCappedReplyReader.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestWaits.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A body of the limit arriving in many reads is held in a block with room for no more than the
// limit and one byte: grown by doubling, its last block would have room for up to twice the limit,
// and the copy into it would hold the body twice for a moment. Only a limit that is no power of two
// times the first block shows a doubling past it; a power of two lands on the limit by itself.
TEST(TruneCappedReplyReaderTest, HoldsABodyOfTheLimitInNoMoreRoomThanTheLimit)
{
    const struct {
        const char* name;
        qint64 limit;
        int pieceBytes;
    } cases[] = {
        {"1 MiB in pieces of 8 KiB", 1024 * 1024, 8 * 1024},
        {"1,000,000 bytes in pieces of 8 KiB", 1'000'000, 8 * 1024},
        {"1,000,000 bytes in pieces of 3,000 bytes", 1'000'000, 3'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray sent(c.limit, 'x');
        LoopbackHttpServer server;
        LoopbackHttpServer::Response response = LoopbackHttpServer::Response::ok(sent);
        response.pieceBytes = c.pieceBytes;
        server.setResponse(u"/body"_s, response);

        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(server.url(u"/body"_s)));
        TruneCappedReplyReader::prepare(request);
        const std::unique_ptr<QNetworkReply> reply(manager.get(request));
        TruneCappedReplyReader reader(*reply, c.limit);
        int reads = 0;
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] { ++reads; });
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        reader.take();

        EXPECT_FALSE(reader.refused());
        EXPECT_EQ(reader.body(), sent);
        EXPECT_GT(reads, 1);
        EXPECT_LE(reader.body().capacity(), c.limit + 1);
    }
}
