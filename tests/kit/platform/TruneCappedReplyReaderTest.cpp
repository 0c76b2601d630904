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
// limit and one byte: grown by doubling, its last block would have room for twice the limit, and
// the copy into it would hold the body twice for a moment.
TEST(TruneCappedReplyReaderTest, HoldsABodyOfTheLimitInNoMoreRoomThanTheLimit)
{
    constexpr qint64 limit = 1024 * 1024;
    const QByteArray sent(limit, 'x');
    LoopbackHttpServer server;
    LoopbackHttpServer::Response response = LoopbackHttpServer::Response::ok(sent);
    response.pieceBytes = 8 * 1024;
    server.setResponse(u"/body"_s, response);

    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(server.url(u"/body"_s)));
    TruneCappedReplyReader::prepare(request);
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    TruneCappedReplyReader reader(*reply, limit);
    int reads = 0;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] { ++reads; });
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    reader.take();

    EXPECT_FALSE(reader.refused());
    EXPECT_EQ(reader.body(), sent);
    EXPECT_GT(reads, 1);
    EXPECT_LE(reader.body().capacity(), limit + 1);
}
