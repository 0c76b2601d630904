#include "tests/support/LoopbackHttpServer.h"

#include <QTcpSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Reads from the socket until `count` complete responses with empty-or-short bodies arrived.
QByteArray readResponses(QTcpSocket& socket, int count)
{
    QByteArray received;
    while (received.count("HTTP/1.1 ") < count || !received.endsWith("second")) {
        if (!socket.waitForReadyRead(5000))
            break;
        received += socket.readAll();
    }
    return received;
}

} // namespace

TEST(LoopbackHttpServerTest, ReadsEachPostBodyByItsLengthOnAKeptAliveConnection)
{
    LoopbackHttpServer server;
    server.setResponse(u"/one"_s, LoopbackHttpServer::Response::ok("first"));
    server.setResponse(u"/two"_s, LoopbackHttpServer::Response::ok("second"));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // The first body looks like a request of its own; it must be read as a body, not answered.
    const QByteArray trap = "GET /two HTTP/1.1\r\n\r\n";
    socket.write("POST /one HTTP/1.1\r\nContent-Length: " + QByteArray::number(trap.size()) + "\r\n\r\n" + trap);
    socket.write("POST /two HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc");
    const QByteArray received = readResponses(socket, 2);

    EXPECT_EQ(received.count("HTTP/1.1 200"), 2) << received.toStdString();
    const std::vector<LoopbackHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/one");
    EXPECT_EQ(requests[0].body, trap);
    EXPECT_EQ(requests[1].path, "/two");
    EXPECT_EQ(requests[1].body, "abc");
    EXPECT_EQ(server.maxOpenConnections(), 1);
}

namespace {

// What a client reads after asking for `path`, and how the connection ended: 0 after an orderly
// close, else the error of the last read.
std::pair<QByteArray, int> readUntilTheEnd(const LoopbackHttpServer& server, const QByteArray& path)
{
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray received;
    int ending = -1;
    if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const QByteArray request = "GET " + path + " HTTP/1.1\r\n\r\n";
        ::send(client, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        char buffer[4096];
        ssize_t count = 0;
        while ((count = ::recv(client, buffer, sizeof buffer, 0)) > 0)
            received.append(buffer, qsizetype(count));
        ending = count == 0 ? 0 : errno;
    }
    ::close(client);
    return {received, ending};
}

} // namespace

// A raw answer reaches the client as it is; a close ends the stream in order after it, a reset
// ends it with an error.
TEST(LoopbackHttpServerTest, WritesARawAnswerAndEndsTheConnectionAsAsked)
{
    using Ending = LoopbackHttpServer::Ending;
    LoopbackHttpServer server;
    LoopbackHttpServer::Response closing;
    closing.raw = "not http\r\n";
    closing.ending = Ending::close;
    LoopbackHttpServer::Response resetting = closing;
    resetting.ending = Ending::reset;
    server.setResponse(u"/close"_s, closing);
    server.setResponse(u"/reset"_s, resetting);

    EXPECT_EQ(readUntilTheEnd(server, "/close"), std::pair(closing.raw.value(), 0));
    EXPECT_EQ(readUntilTheEnd(server, "/reset").second, ECONNRESET);
}
