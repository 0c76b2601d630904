/*
 * Runs SparkleUpdateChecker against loopback HTTP servers whose per-path responses are scripted,
 * and checks the results it returns keyed by app id. The helpers build one app record per feed
 * path, run a check with a fresh checker, and compare sorted result keys. Each test then reads the
 * server's records of requests, open connections and hang-ups. The tests cover choosing the newest
 * compatible item, resolving and filtering links, which feed and redirect addresses are fetched,
 * how failures, body limits, time-outs and stop requests end a fetch, how many fetches run at
 * once, cookies shared within one check, and checks fed from a SparkleFeedAppQueue.
 */
#include "core/sparkle/SparkleUpdateChecker.h"

#include "core/sparkle/SparkleAppcastParser.h"
#include "tests/core/sparkle/AppcastTestValues.h"
#include "tests/support/GzipStream.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/QtMessageCapture.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TestWaits.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <stop_token>
#include <vector>

using namespace Qt::StringLiterals;

// Lets GoogleTest print a result in failure messages. The item itself is printed by a PrintTo
// overload for the appcast item type.
inline void PrintTo(const SparkleUpdateCheckResult& result, std::ostream* os)
{
    *os << "{app \"" << result.appID.toStdString() << "\", ";
    PrintTo(result.latestItem, os);
    *os << (result.updateAvailable ? ", newer}" : ", not newer}");
}

namespace {

using namespace AppcastTestValues;
using Framing = LoopbackHttpServer::Framing;
using Response = LoopbackHttpServer::Response;

// The largest feed body the parser accepts. The size tests go one byte past it.
constexpr qint64 kLimit = SparkleAppcastParser::maxFeedBytes;
// What the sending and the receiving socket may hold between them on loopback (autotuned buffers
// grow to tens of MiB): bytes the server handed over that the client never read.
constexpr qint64 kSocketBuffers = 64 * 1024 * 1024;

// Results are keyed by app id: here the app's name. Installed at 1.0 unless a test says otherwise.
AppRecordBuilder app(const QString& id, std::optional<QString> feed)
{
    // The app's name doubles as its id, so result keys read as the names the tests gave. The feed
    // may be absent, to test apps without one.
    return AppRecordBuilder(id)
        .id(id)
        .sparkleFeedURL(std::move(feed))
        .installedVersion(u"1.0"_s)
        .origin(AppOriginKind::sparkle);
}

// One app per path, named after it ("/a" is app "a"), installed at 1.0.
std::vector<InstalledAppRecord> appsFor(const LoopbackHttpServer& server, const QStringList& paths)
{
    // "/a" becomes app "a" with feed url "<server>/a": mid(1) drops the leading slash.
    std::vector<InstalledAppRecord> apps;
    for (const QString& path : paths)
        apps.push_back(app(path.mid(1), server.url(path)).build());
    return apps;
}

// QHash keeps no order, so keys are sorted before they are compared with an expected list.
QStringList sortedKeys(const QHash<QString, SparkleUpdateCheckResult>& results)
{
    QStringList keys = results.keys();
    keys.sort();
    return keys;
}

// Builds a new checker for every call, so nothing from one call, such as a cookie, reaches the
// next. The defaults are six fetches at once and a ten second time-out.
QHash<QString, SparkleUpdateCheckResult> check(const std::vector<InstalledAppRecord>& apps,
    bool includePrereleases = false, int maxConcurrency = 6, double timeoutSeconds = 10)
{
    return SparkleUpdateChecker(timeoutSeconds).checkUpdates(apps, includePrereleases, maxConcurrency);
}

// `body` compressed for "Content-Encoding: deflate" (a zlib stream).
Response deflated(const QByteArray& body)
{
    // qCompress puts a four byte length before the zlib stream. mid(4) drops it, leaving what a
    // "deflate" body carries.
    Response response = Response::ok(qCompress(body, 9).mid(4));
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "deflate"));
    return response;
}

// Uses a fixture feed. "behind" at 2.3.1 (build 231) and "current" at 2.4 (build 240) both read
// the same address.
TEST(SparkleUpdateCheckerTest, ReportsTheNewestCompatibleReleaseOfARealFeed)
{
    LoopbackHttpServer server;
    server.setResponse(u"/lumen/appcast.xml"_s, Response::ok(fixture(u"lumen-appcast.xml"_s)));
    const QString feed = server.url(u"/lumen/appcast.xml"_s);
    const std::vector<InstalledAppRecord> apps{
        app(u"behind"_s, feed).installedVersion(u"2.3.1"_s).buildVersion(u"231"_s).build(),
        app(u"current"_s, feed).installedVersion(u"2.4"_s).buildVersion(u"240"_s).build(),
    };

    // The newest release in the fixture that is not a prerelease. Its relative links are expected
    // to be resolved against the server.
    const SparkleAppcastItem release24{
        .title = u"Version 2.4"_s,
        .shortVersionString = u"2.4"_s,
        .buildVersion = u"240"_s,
        .downloadURL = server.url(u"/lumen/downloads/Lumen-2.4.zip"_s),
        .releaseNotesURL = server.url(u"/lumen/releases/2.4.html"_s),
        .minimumSystemVersion = u"13.0"_s,
        .pubDate = u"Tue, 04 Jun 2024 09:00:00 +0000"_s,
    };
    // With prereleases left out, both apps get 2.4, and only "behind" is told that an update is
    // available.
    const QHash<QString, SparkleUpdateCheckResult> results = check(apps);
    ASSERT_EQ(sortedKeys(results), QStringList({u"behind"_s, u"current"_s}));
    EXPECT_EQ(results[u"behind"_s], (SparkleUpdateCheckResult{u"behind"_s, release24, true}));
    // Up to date still gives an entry: it tells the caller the app was checked.
    EXPECT_EQ(results[u"current"_s], (SparkleUpdateCheckResult{u"current"_s, release24, false}));

    // With prereleases counted, 2.6 is newest, so even "current" at 2.4 has an update.
    const QHash<QString, SparkleUpdateCheckResult> withPrereleases = check({apps[1]}, true);
    ASSERT_TRUE(withPrereleases.contains(u"current"_s));
    EXPECT_EQ(withPrereleases[u"current"_s].latestItem.shortVersionString, u"2.6"_s);
    EXPECT_TRUE(withPrereleases[u"current"_s].updateAvailable);

    // Two requests come from the first check and one from the second. Two apps naming the same
    // feed each cause their own request.
    const std::vector<LoopbackHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const LoopbackHttpServer::Request& request : requests) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, "/lumen/appcast.xml");
        EXPECT_EQ(request.header("User-Agent"), "TruneUpdate/1.0 (macOS; Quorvane Sparkle Inspector)");
        EXPECT_EQ(request.header("Accept"), "application/rss+xml, application/xml, text/xml;q=0.9, */*;q=0.1");
        // No cookie is sent, since no earlier response in these checks set one.
        EXPECT_EQ(request.header("Cookie"), std::nullopt);
    }
}

// Each row gets its own feed at "/feeds/<index>", whose release notes link and enclosure url are
// both the row's link. Both are expected to resolve to the same address, or to be dropped.
TEST(SparkleUpdateCheckerTest, ResolvesLinksAgainstTheFeedAndKeepsOnlyWebAddresses)
{
    struct Row {
        QByteArray link;
        std::optional<QString> expected; // "<server>" stands for the server's own address
    };
    // Relative links resolve against "/feeds/N": "a.zip" gives "/feeds/a.zip" and "../a.zip" gives
    // "/a.zip". The space is percent-encoded, a schemeless link takes the feed's "http", and every
    // non-web scheme is dropped.
    const std::vector<Row> rows{
        {"https://downloads.example.com/a.zip", u"https://downloads.example.com/a.zip"_s},
        {"HTTP://downloads.example.com/a.zip", u"HTTP://downloads.example.com/a.zip"_s},
        {"a.zip", u"<server>/feeds/a.zip"_s},
        {"../a.zip", u"<server>/a.zip"_s},
        {"/files/a b.zip", u"<server>/files/a%20b.zip"_s},
        {"//cdn.example.com/a.zip", u"http://cdn.example.com/a.zip"_s},
        {"file:///Applications/Calculator.app", std::nullopt},
        {"smb://nas.local/share/a.zip", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"x-settings:open", std::nullopt},
    };
    LoopbackHttpServer server;
    std::vector<InstalledAppRecord> apps;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        // The app id is the row's index, so results are looked up by QString::number(index).
        const QString path = u"/feeds/"_s + QString::number(index);
        const QByteArray& link = rows[index].link;
        server.setResponse(path,
            Response::ok(feedWithItems("<item><sparkle:version>2.0</sparkle:version><sparkle:releaseNotesLink>" + link
                + "</sparkle:releaseNotesLink><enclosure url=\"" + link + "\"/></item>")));
        apps.push_back(app(QString::number(index), server.url(path)).build());
    }

    const QHash<QString, SparkleUpdateCheckResult> results = check(apps);
    ASSERT_EQ(std::size_t(results.size()), rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Row& row = rows[index];
        SCOPED_TRACE(row.link.toStdString());
        const SparkleUpdateCheckResult result = results.value(QString::number(index));
        std::optional<QString> expected = row.expected;
        // server.url({}) is the server's base address with no path.
        if (expected)
            expected->replace(u"<server>"_s, server.url({}));
        EXPECT_EQ(result.latestItem.downloadURL, expected);
        EXPECT_EQ(result.latestItem.releaseNotesURL, expected);
    }
}

// A feed that keeps its early betas, known only by their builds 8 to 25, beside its releases
// 1.5.1 (build 52) and 1.5.2 (build 53), newest first.
QByteArray feedWithBetasKnownByBuild()
{
    // Releases come first, each with a short version and a build. The betas after them have a
    // build only, counting down from 25 to 8.
    QByteArray items;
    for (const auto& [shortVersion, build] : {std::pair("1.5.2", "53"), std::pair("1.5.1", "52")}) {
        items += QByteArray("<item><title>") + shortVersion + "</title><enclosure url=\"https://x.example/" + build
            + ".zip\" sparkle:shortVersionString=\"" + shortVersion + "\" sparkle:version=\"" + build + "\"/></item>";
    }
    for (int build = 25; build >= 8; --build) {
        const QByteArray number = QByteArray::number(build);
        items += "<item><title>Beta " + number + "</title><enclosure url=\"https://x.example/" + number
            + ".zip\" sparkle:version=\"" + number + "\"/></item>";
    }
    return feedWithItems(items);
}

// Every app, whatever its installed version, must be offered 1.5.2 (build 53), not the beta with
// the highest build. Without an installed build, the short version alone decides whether an update
// is available.
TEST(SparkleUpdateCheckerTest, NeverOffersABetaKnownOnlyByItsBuildOverANewerRelease)
{
    struct Row {
        const char* id;
        QString installedShort;
        QString installedBuild;
        bool updateAvailable; // of 1.5.2, the newest release
    };
    // "newest-without-build" passes an empty build through {}.
    const std::vector<Row> rows{
        {"newest", u"1.5.2"_s, u"53"_s, false},
        {"one-behind", u"1.5.1"_s, u"52"_s, true},
        {"newest-without-build", u"1.5.2"_s, {}, false},
        {"behind-without-build", u"1.5.1"_s, {}, true},
    };
    LoopbackHttpServer server;
    server.setResponse(u"/feed"_s, Response::ok(feedWithBetasKnownByBuild()));
    std::vector<InstalledAppRecord> apps;
    for (const Row& row : rows) {
        apps.push_back(app(QString::fromLatin1(row.id), server.url(u"/feed"_s))
                           .installedVersion(row.installedShort)
                           .buildVersion(row.installedBuild)
                           .build());
    }
    const QHash<QString, SparkleUpdateCheckResult> results = check(apps);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const SparkleUpdateCheckResult result = results.value(QString::fromLatin1(row.id));
        EXPECT_EQ(result.latestItem.shortVersionString, u"1.5.2"_s);
        EXPECT_EQ(result.latestItem.downloadURL, u"https://x.example/53.zip"_s);
        EXPECT_EQ(result.updateAvailable, row.updateAvailable);
    }
}

// A link tagged with the chosen language is picked. With no such link ("tr") or no language at
// all, the English link is used.
TEST(SparkleUpdateCheckerTest, OffersTheReleaseNotesInTheInterfaceLanguage)
{
    const struct {
        std::optional<TruneLanguage> language;
        QString notes;
    } rows[] = {
        {TruneLanguage::en, u"https://notes.example/en.html"_s},
        {TruneLanguage::ja, u"https://notes.example/ja.html"_s},
        {TruneLanguage::tr, u"https://notes.example/en.html"_s},
        {std::nullopt, u"https://notes.example/en.html"_s},
    };
    // The feed has one item with an "en" and a "ja" release notes link.
    LoopbackHttpServer server;
    server.setResponse(u"/feed"_s,
        Response::ok(feedWithItems("<item><sparkle:version>2.0</sparkle:version>"
                                   "<sparkle:releaseNotesLink xml:lang=\"en\">https://notes.example/en.html"
                                   "</sparkle:releaseNotesLink>"
                                   "<sparkle:releaseNotesLink xml:lang=\"ja\">https://notes.example/ja.html"
                                   "</sparkle:releaseNotesLink></item>")));
    // releaseNotesLanguage is a field of the checker, so each row builds its own checker and sets
    // it before checking.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language ? row.language->rawValue().toStdString() : "none");
        SparkleUpdateChecker checker(10);
        checker.releaseNotesLanguage = row.language;
        const QHash<QString, SparkleUpdateCheckResult> results
            = checker.checkUpdates({app(u"a"_s, server.url(u"/feed"_s)).build()}, false, 6);
        EXPECT_EQ(results.value(u"a"_s).latestItem.releaseNotesURL, row.notes);
    }
}

// A release notes link that leads back to the feed is dropped. This holds after resolving it,
// without its fragment or dot segments, and in a redirected feed for either the address the app
// names or the one it moved to. A different query or a separate release notes link is kept.
TEST(SparkleUpdateCheckerTest, ALinkToTheFeedItselfIsNoReleaseNotesLink)
{
    struct Row {
        const char* id;
        QByteArray item; // "<feed>" stands for the address the app names, "<server>" for the server's
        std::optional<QString> notes;
    };
    // "relative-link" resolves to the app's own feed address, and
    // "<server>/x/../link-with-dot-segments" reduces to it.
    const std::vector<Row> rows{
        {"link", "<link><feed></link>", std::nullopt},
        {"relative-link", "<link>relative-link</link>", std::nullopt},
        {"link-with-fragment", "<link><feed>#items</link>", std::nullopt},
        {"link-with-dot-segments", "<link><server>/x/../link-with-dot-segments</link>", std::nullopt},
        {"notes-link", "<sparkle:releaseNotesLink><feed></sparkle:releaseNotesLink>", std::nullopt},
        {"redirected", "<link><server>/movedredirected</link>", std::nullopt},
        {"redirected-from", "<link><feed></link>", std::nullopt},
        {"other-page", "<link><server>/notes/2.0.html</link>", u"<server>/notes/2.0.html"_s},
        {"same-path-other-query", "<link><feed>?lang=en</link>", u"<feed>?lang=en"_s},
        {"notes-beside-it", "<link><feed></link><sparkle:releaseNotesLink>notes.html</sparkle:releaseNotesLink>",
            u"<server>/notes.html"_s},
    };
    LoopbackHttpServer server;
    const QString base = server.url({});
    std::vector<InstalledAppRecord> apps;
    for (const Row& row : rows) {
        const QString id = QString::fromLatin1(row.id);
        QByteArray item = row.item;
        // "<feed>" is replaced first, with the app's own address, and "<server>" after it, with
        // the bare base.
        item.replace("<feed>", server.url(u"/"_s + id).toUtf8()).replace("<server>", base.toUtf8());
        const Response feed
            = Response::ok(feedWithItems("<item><sparkle:version>2.0</sparkle:version>" + item + "</item>"));
        // Two feeds move on: one's link names the address it moved to, the other's the one the app names.
        if (id.startsWith(u"redirected"_s)) {
            // "/redirected" and "/redirected-from" answer with a 302 to "/moved<id>", which serves
            // the feed.
            server.setResponse(u"/"_s + id, Response::redirect(302, "/moved" + QByteArray(row.id)));
            server.setResponse(u"/moved"_s + id, feed);
        } else {
            server.setResponse(u"/"_s + id, feed);
        }
        apps.push_back(app(id, server.url(u"/"_s + id)).build());
    }
    // Every row must still give a result: only its release notes link differs.
    const QHash<QString, SparkleUpdateCheckResult> results = check(apps);
    for (const Row& row : rows) {
        const QString id = QString::fromLatin1(row.id);
        SCOPED_TRACE(row.id);
        ASSERT_TRUE(results.contains(id));
        std::optional<QString> notes = row.notes;
        if (notes)
            notes->replace(u"<feed>"_s, server.url(u"/"_s + id)).replace(u"<server>"_s, base);
        EXPECT_EQ(results.value(id).latestItem.releaseNotesURL, notes);
    }
}

// Apps with no feed, an empty one, a non-web scheme, no scheme, or an address that fails to parse
// (the space in "fe ed") give no result. No connection is ever opened for them.
TEST(SparkleUpdateCheckerTest, FetchesOnlyWebFeeds)
{
    LoopbackHttpServer server;
    server.setResponse(u"/feed"_s, Response::ok(feedOffering("2.0")));
    const QString authority = u"127.0.0.1:"_s + QString::number(server.port());
    const std::vector<InstalledAppRecord> notWeb{
        app(u"none"_s, std::nullopt).build(),
        app(u"empty"_s, u""_s).build(),
        app(u"file"_s, u"file:///tmp/feed.xml"_s).build(),
        app(u"ftp"_s, u"ftp://"_s + authority + u"/feed"_s).build(),
        app(u"schemeless"_s, u"//"_s + authority + u"/feed"_s).build(),
        app(u"bare"_s, authority + u"/feed"_s).build(),
        app(u"unparsable"_s, u"http://"_s + authority + u"/fe ed"_s).build(),
    };
    // An empty app list gives an empty result.
    EXPECT_TRUE(check({}).isEmpty());
    EXPECT_TRUE(check(notWeb).isEmpty());
    EXPECT_EQ(server.maxOpenConnections(), 0);

    // The scheme is matched without regard to case, so "HTTP" and "hTTp" are fetched beside the
    // rejected apps. Exactly two requests reach the server.
    std::vector<InstalledAppRecord> mixed = notWeb;
    mixed.push_back(app(u"upper"_s, u"HTTP://"_s + authority + u"/feed"_s).build());
    mixed.push_back(app(u"mixed"_s, u"hTTp://"_s + authority + u"/feed"_s).build());
    EXPECT_EQ(sortedKeys(check(mixed)), QStringList({u"mixed"_s, u"upper"_s}));
    EXPECT_EQ(server.requests().size(), 2u);
}

// Only "ok", the 201 and 203 answers, and the one- and two-hop redirects to "/ok" give results.
// 304, 404, 410 and 500 answers, a JSON body, a feed with only a Windows item, a path with no
// response set, a redirect to a file, a redirect loop and a closed port leave out only their own
// app.
TEST(SparkleUpdateCheckerTest, EachFailureLeavesOutOnlyItsOwnApp)
{
    LoopbackHttpServer server;
    const QByteArray feed = feedOffering("2.0");
    server.setResponse(u"/ok"_s, Response::ok(feed));
    server.setResponse(u"/created"_s, Response::withStatus(201, feed));
    server.setResponse(u"/partial"_s, Response::withStatus(203, feed));
    server.setResponse(u"/not-modified"_s, Response::withStatus(304));
    server.setResponse(u"/missing"_s, Response::withStatus(404, feed));
    server.setResponse(u"/gone"_s, Response::withStatus(410, feed));
    server.setResponse(u"/broken"_s, Response::withStatus(500, feed));
    server.setResponse(u"/not-xml"_s, Response::ok("{\"version\": \"2.0\"}"));
    server.setResponse(u"/windows-only"_s,
        Response::ok(feedWithItems("<item><enclosure url=\"https://x.example/a.exe\" sparkle:version=\"2.0\" "
                                   "sparkle:os=\"windows\"/></item>")));
    server.setResponse(u"/moved"_s, Response::redirect(302, "/ok"));
    server.setResponse(u"/moved-twice"_s, Response::redirect(301, "/moved"));
    server.setResponse(u"/to-file"_s, Response::redirect(302, "file:///etc/hostname"));
    server.setResponse(u"/loop"_s, Response::redirect(307, "/loop"));
    std::vector<InstalledAppRecord> apps = appsFor(server,
        {u"/ok"_s, u"/created"_s, u"/partial"_s, u"/not-modified"_s, u"/missing"_s, u"/gone"_s, u"/broken"_s,
            u"/not-xml"_s, u"/windows-only"_s, u"/unknown"_s, u"/moved"_s, u"/moved-twice"_s, u"/to-file"_s,
            u"/loop"_s});
    {
        // The server ends with this block, so its address names a port that nothing listens on by
        // the time of the check.
        LoopbackHttpServer closed;
        apps.push_back(app(u"unreachable"_s, closed.url(u"/feed"_s)).build());
    }

    EXPECT_EQ(
        sortedKeys(check(apps)), QStringList({u"created"_s, u"moved"_s, u"moved-twice"_s, u"ok"_s, u"partial"_s}));
}

TEST(SparkleUpdateCheckerTest, AFailedFetchLogsNothing)
{
    LoopbackHttpServer server;
    server.setResponse(u"/ok"_s, Response::ok(feedOffering("2.0")));
    server.setResponse(u"/missing"_s, Response::withStatus(404, feedOffering("2.0")));
    std::vector<InstalledAppRecord> apps = appsFor(server, {u"/missing"_s, u"/ok"_s});
    {
        LoopbackHttpServer closed;
        apps.push_back(app(u"unreachable"_s, closed.url(u"/feed"_s)).build());
    }
    // Records the Qt log messages sent while it lives, so the check is expected to log nothing for
    // a 404 or a refused connection.
    const QtMessageCapture messages;

    EXPECT_EQ(sortedKeys(check(apps)), QStringList({u"ok"_s}));
    EXPECT_EQ(messages.texts(), QStringList());
}

// Ten feeds failing in ten ways at once beside a good one, checked again and again: each check
// meets the failures in another order, and none of them may end a reply a second time (Qt logs
// that as an internal problem) or keep the good feed's update from being offered.
TEST(SparkleUpdateCheckerTest, FeedsFailingInEveryWayAtOnceLogNothing)
{
    using Ending = LoopbackHttpServer::Ending;
    const QByteArray feed = feedOffering("2.0");
    // Sends the given bytes as they are, with no status line or headers added, and ends the
    // connection as told.
    const auto raw = [](const QByteArray& bytes, Ending ending) {
        Response response;
        response.raw = bytes;
        response.ending = ending;
        return response;
    };
    // The first half of a body, then the end of the connection.
    const auto cut = [&](Ending ending) {
        Response response = Response::ok(feed);
        response.declaredLength = 2 * feed.size();
        response.ending = ending;
        return response;
    };
    // A gzip header, then a deflate block of the reserved type: the body fails there while its
    // bytes go on arriving.
    Response undecodable = Response::ok(QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03\x07", 11));
    undecodable.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
    undecodable.framing = Framing::chunked;
    // About a tebibyte of filler keeps bytes coming long after the decoding has failed.
    undecodable.fillerBytes = qint64(1) << 40;
    Response slow = Response::ok(feed);
    // A minute's delay is far past the two second time-out used below.
    slow.delayMs = 60'000;
    // The good feed has a server of its own. Qt sends a request again when its connection closes
    // without an answer, and now and then that fails a request on another connection to the same
    // server (about one check in 160 here), though the server answered it in full.
    LoopbackHttpServer good;
    good.setResponse(u"/ok"_s, Response::ok(feed));
    LoopbackHttpServer server;
    server.setResponse(u"/missing"_s, Response::withStatus(404, feed));
    server.setResponse(u"/broken"_s, Response::withStatus(500, feed));
    // The server closes the connection without sending a single byte.
    server.setResponse(u"/no-reply"_s, raw({}, Ending::close));
    // A banner that is not HTTP at all, followed by the framed ending.
    server.setResponse(u"/not-http"_s, raw("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n", Ending::asFramed));
    server.setResponse(u"/undecodable"_s, undecodable);
    server.setResponse(u"/truncated"_s, cut(Ending::close));
    server.setResponse(u"/reset"_s, cut(Ending::reset));
    server.setResponse(u"/slow"_s, slow);
    std::vector<InstalledAppRecord> apps = appsFor(server,
        {u"/missing"_s, u"/broken"_s, u"/no-reply"_s, u"/not-http"_s, u"/undecodable"_s, u"/truncated"_s, u"/reset"_s,
            u"/slow"_s});
    apps.push_back(app(u"ok"_s, good.url(u"/ok"_s)).build());
    {
        LoopbackHttpServer closed;
        apps.push_back(app(u"refused"_s, closed.url(u"/feed"_s)).build());
    }
    // No route leads to a multicast address: the connection fails at once, and nothing is sent.
    apps.push_back(app(u"unreachable"_s, u"http://[ff0e::1]:%1/feed"_s.arg(server.port())).build());
    const QtMessageCapture messages;

    // All apps are fetched at once (the width is the list size), and five rounds run with a two
    // second time-out. Each round must report "ok" alone, with its update.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // The time-out cuts the slow feed, and leaves the good one time enough on a busy machine.
        const QHash<QString, SparkleUpdateCheckResult> results = check(apps, false, int(apps.size()), 2);
        EXPECT_EQ(sortedKeys(results), QStringList({u"ok"_s}));
        EXPECT_TRUE(results.value(u"ok"_s).updateAvailable);
    }
    EXPECT_EQ(messages.texts(), QStringList());
}

TEST(SparkleUpdateCheckerTest, FeedsThatDeclareTheirOwnMarkupOfferNothingAndHoldNoOtherFeed)
{
    // "crowded" is one enclosure with 300 attributes, written so that it would offer 9.9 if it
    // were read.
    const QByteArray offered = "<item><enclosure url=\"https://x.example/a.zip\" sparkle:version=\"9.9\"/></item>";
    const QByteArray crowded = "<item>"
        + tagWithAttributes("enclosure", 300, "url=\"https://x.example/a.zip\" sparkle:version=\"9.9\"") + "</item>";
    // One ATTLIST gives element "e" 3000 default attributes. With the 4000 "<e/>" elements in the
    // body, applying those defaults would add 12 million attributes.
    QByteArray defaults = "<!ATTLIST e";
    for (int index = 0; index < 3000; ++index)
        defaults += " d" + QByteArray::number(index) + " CDATA \"x\"";
    const QByteArray prologue = "<?xml version=\"1.0\"?><!DOCTYPE rss [" + defaults + ">]>";
    const QByteArray body = "<rss xmlns:sparkle=\"https://example.com/xml-namespaces/sparkle\"><channel><item>"
        + QByteArray("<e/>").repeated(4000) + "</item>" + offered + "</channel></rss>";
    // Writes an XML declaration naming the encoding. The rest of the crowded feed follows in that
    // encoding, without its first line, cut at the length of an empty feed's first line.
    const auto declaredIn = [&](const char* encoding) {
        return "<?xml version=\"1.0\" encoding=\"" + QByteArray(encoding) + "\"?>"
            + inEncoding(encoding, feedWithItems(crowded).mid(feedWithItems({}).indexOf('\n') + 1));
    };
    LoopbackHttpServer server;
    server.setResponse(u"/ordinary"_s, Response::ok(feedOffering("2.0")));
    server.setResponse(u"/defaults"_s, Response::ok(prologue + body));
    server.setResponse(u"/utf-16le"_s, Response::ok(declaredIn("UTF-16LE")));
    server.setResponse(u"/ibm037"_s, Response::ok(declaredIn("IBM037")));
    server.setResponse(u"/utf-7"_s, Response::ok(declaredIn("UTF-7")));
    server.setResponse(u"/crowded"_s, Response::ok(feedWithItems(crowded)));

    // Only the ordinary feed gives a result. Declared defaults, each of the three declared
    // encodings, and the crowded tag all offer nothing.
    EXPECT_EQ(sortedKeys(check(appsFor(
                  server, {u"/defaults"_s, u"/utf-16le"_s, u"/ibm037"_s, u"/utf-7"_s, u"/crowded"_s, u"/ordinary"_s}))),
        QStringList({u"ordinary"_s}));
}

// A redirect to a path or to http in any case is followed. ftp, file and data targets are not. The
// number of "/feed" requests must equal the number of followed rows.
TEST(SparkleUpdateCheckerTest, FollowsRedirectsOnlyToWebAddresses)
{
    LoopbackHttpServer server;
    server.setResponse(u"/feed"_s, Response::ok(feedOffering("2.0")));
    const QByteArray authority = "127.0.0.1:" + QByteArray::number(server.port());
    const struct {
        const char* id;
        QByteArray location;
        bool followed;
    } rows[] = {
        {"path", "/feed", true},
        {"http", "http://" + authority + "/feed", true},
        {"http-in-capitals", "HTTP://" + authority + "/feed", true},
        {"ftp", "ftp://" + authority + "/feed", false},
        {"file", "file:///etc/hostname", false},
        {"data", "data:text/xml," + feedOffering("2.0").toPercentEncoding(), false},
    };
    std::vector<InstalledAppRecord> apps;
    QStringList followed;
    for (const auto& row : rows) {
        const QString id = QString::fromLatin1(row.id);
        server.setResponse(u"/"_s + id, Response::redirect(302, row.location));
        apps.push_back(app(id, server.url(u"/"_s + id)).build());
        if (row.followed)
            followed.append(id);
    }
    followed.sort();

    // Nine fetches in one round: on a busy machine they may wait long for their turn, and none of
    // them may end by a time-out.
    const double generousSeconds = std::chrono::duration<double>(testDeadline()).count();
    EXPECT_EQ(sortedKeys(check(apps, false, 6, generousSeconds)), followed);
    EXPECT_EQ(server.requests(u"/feed"_s).size(), std::size_t(followed.size()));
}

// A redirect from https to http cannot be staged on loopback without a TLS server; the rule each
// hop is judged by is checked on its own.
TEST(SparkleUpdateCheckerTest, RedirectsAreFollowedOnlyToWebAddressesThatDoNotLowerSecurity)
{
    // Calls redirectTarget directly: it resolves a Location value against the current address, or
    // gives nothing when the hop may not be taken.
    const QUrl secure(u"https://feeds.example.com/app/a.xml"_s);
    const QUrl plain(u"http://feeds.example.com/app/a.xml"_s);
    const struct {
        QUrl from;
        QByteArray location;
        std::optional<QUrl> target;
    } rows[] = {
        {secure, "b.xml", QUrl(u"https://feeds.example.com/app/b.xml"_s)},
        {secure, "/other/b.xml", QUrl(u"https://feeds.example.com/other/b.xml"_s)},
        {secure, "//mirror.example.com/a.xml", QUrl(u"https://mirror.example.com/a.xml"_s)},
        {secure, "https://mirror.example.com/a.xml", QUrl(u"https://mirror.example.com/a.xml"_s)},
        {plain, "https://mirror.example.com/a.xml", QUrl(u"https://mirror.example.com/a.xml"_s)},
        {plain, "HTTP://mirror.example.com/a.xml", QUrl(u"http://mirror.example.com/a.xml"_s)},
        {secure, "http://mirror.example.com/a.xml", std::nullopt},
        {secure, "HTTP://feeds.example.com/app/a.xml", std::nullopt},
        {secure, "ftp://mirror.example.com/a.xml", std::nullopt},
        {secure, "file:///etc/hostname", std::nullopt},
        {secure, "data:text/xml,<rss/>", std::nullopt},
        {secure, "http:///a.xml", std::nullopt},
        {secure, "", std::nullopt},
        {secure, "  ", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.location.toStdString());
        EXPECT_EQ(SparkleUpdateChecker::redirectTarget(row.from, row.location), row.target);
    }
}

// The checker's seconds become milliseconds on each request: 2.5 gives 2500.
TEST(SparkleUpdateCheckerTest, EveryHopAsksWithTheRequestTimeOut)
{
    const QNetworkRequest request = SparkleUpdateChecker(2.5).feedRequest(QUrl(u"https://feeds.example.com/a.xml"_s));
    EXPECT_EQ(request.url(), QUrl(u"https://feeds.example.com/a.xml"_s));
    EXPECT_EQ(request.transferTimeout(), 2500);
}

// A body of exactly the limit is accepted with any framing and when deflated. One byte more is
// refused in each case. A small chunked body that declares a length one past the limit is refused
// too.
TEST(SparkleUpdateCheckerTest, ParsesAtMostFiveMebibytesOfBody)
{
    LoopbackHttpServer server;
    // paddedFeedOffering pads the feed to the given total size.
    const QByteArray exact = paddedFeedOffering("2.0", kLimit);
    const QByteArray over = paddedFeedOffering("2.0", kLimit + 1);
    const auto framed = [](QByteArray body, Framing framing) {
        Response response = Response::ok(std::move(body));
        response.framing = framing;
        return response;
    };
    server.setResponse(u"/exact"_s, framed(exact, Framing::contentLength));
    server.setResponse(u"/exact-chunked"_s, framed(exact, Framing::chunked));
    server.setResponse(u"/exact-until-close"_s, framed(exact, Framing::untilClose));
    server.setResponse(u"/exact-deflated"_s, deflated(exact));
    server.setResponse(u"/over"_s, framed(over, Framing::contentLength));
    server.setResponse(u"/over-chunked"_s, framed(over, Framing::chunked));
    server.setResponse(u"/over-until-close"_s, framed(over, Framing::untilClose));
    // Compressed to a few kilobytes on the wire: the limit counts what the feed inflates to.
    server.setResponse(u"/over-deflated"_s, deflated(over));
    Response lying = framed(feedOffering("2.0"), Framing::chunked);
    // The body is small; only the declared length passes the limit.
    lying.declaredLength = kLimit + 1;
    server.setResponse(u"/declared-over"_s, lying);

    const QStringList paths{u"/exact"_s, u"/exact-chunked"_s, u"/exact-until-close"_s, u"/exact-deflated"_s, u"/over"_s,
        u"/over-chunked"_s, u"/over-until-close"_s, u"/over-deflated"_s, u"/declared-over"_s};
    // Four feeds of five mebibytes each take a while on a busy machine: the limit is what is tested
    // here, not the deadline.
    EXPECT_EQ(sortedKeys(check(appsFor(server, paths), false, 6, 120)),
        QStringList({u"exact"_s, u"exact-chunked"_s, u"exact-deflated"_s, u"exact-until-close"_s}));
}

// Endless bodies, sent until close or chunked, and a deflate bomb give no result. The client must
// hang up, and the server may have sent no more than the limit plus what the socket buffers can
// hold.
TEST(SparkleUpdateCheckerTest, StopsReadingAnEndlessBodyAtTheLimit)
{
    LoopbackHttpServer server;
    constexpr qint64 endless = qint64(1) << 30;
    const auto streaming = [&](Framing framing) {
        // The feed loses its last 16 bytes, and a gibibyte of filler follows.
        Response response = Response::ok(feedOffering("2.0").chopped(16));
        response.fillerBytes = endless;
        response.framing = framing;
        return response;
    };
    server.setResponse(u"/until-close"_s, streaming(Framing::untilClose));
    server.setResponse(u"/chunked"_s, streaming(Framing::chunked));
    // 64 MiB of white space inflated from about 64 KiB.
    server.setResponse(u"/bomb"_s, deflated(feedOffering("2.0").chopped(16) + QByteArray(64 << 20, ' ')));

    EXPECT_TRUE(check(appsFor(server, {u"/until-close"_s, u"/chunked"_s, u"/bomb"_s})).isEmpty());
    // The server is let settle before its request records are read.
    ASSERT_TRUE(server.waitUntilSettled());
    for (const QString& path : {u"/until-close"_s, u"/chunked"_s}) {
        SCOPED_TRACE(path.toStdString());
        const std::vector<LoopbackHttpServer::Request> requests = server.requests(path);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_TRUE(requests[0].clientHungUp);
        // Bytes in the socket buffers were sent but never read, so they are allowed on top of the
        // limit.
        EXPECT_LT(requests[0].bodyBytesSent, kLimit + kSocketBuffers);
    }
}

TEST(SparkleUpdateCheckerTest, FastEndlessFeedsAreHeldToTheLimitAndLetGoWhenTheCheckEnds)
{
    // Six feeds streaming large chunks as fast as the client reads: without a bound on what the
    // network thread buffers, each is read far past the limit, and on after the check has ended.
    LoopbackHttpServer server;
    QStringList paths;
    for (int index = 0; index < 6; ++index) {
        // The streams are sent in one MiB pieces, for up to a gibibyte each.
        Response stream = Response::ok(feedOffering("2.0").chopped(16));
        stream.framing = Framing::chunked;
        stream.fillerBytes = qint64(1) << 30;
        stream.pieceBytes = 1024 * 1024;
        paths.append(u"/stream%1"_s.arg(index));
        server.setResponse(paths.back(), stream);
    }
    // Each stream must be cut off with the client hung up and its bytes held under the same bound.
    // The check must report nothing.
    EXPECT_TRUE(check(appsFor(server, paths)).isEmpty());
    ASSERT_TRUE(server.waitUntilSettled());
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const std::vector<LoopbackHttpServer::Request> requests = server.requests(path);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_TRUE(requests[0].clientHungUp);
        EXPECT_LT(requests[0].bodyBytesSent, kLimit + kSocketBuffers);
    }
}

TEST(SparkleUpdateCheckerTest, AFeedThatInflatesPastTheLimitOrCannotBeDecodedEndsAtOnce)
{
    // Bytes go on arriving after each body has failed; only that failure can end the fetch
    // within the test, as the check's own time-out is an hour.
    constexpr qint64 endless = qint64(1) << 40;
    const auto gzipped = [&](const QByteArray& stream) {
        Response response = Response::ok(stream);
        response.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
        response.framing = Framing::chunked;
        response.fillerBytes = endless;
        return response;
    };
    LoopbackHttpServer server;
    // 64 MiB of zeros, gzipped, inflates far past the limit.
    server.setResponse(u"/bomb"_s, gzipped(gzipOfZeros(qint64(64) << 20)));
    // A gzip header, then a deflate block of the reserved type.
    server.setResponse(u"/broken"_s, gzipped(QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03\x07", 11)));
    server.setResponse(u"/feed"_s, Response::ok(feedOffering("2.0")));
    const std::vector<InstalledAppRecord> apps = appsFor(server, {u"/bomb"_s, u"/broken"_s, u"/feed"_s});
    QHash<QString, SparkleUpdateCheckResult> results;
    // The check runs on its own thread, so the test can stop it if it has not ended within the
    // wait.
    std::stop_source stop;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { results = SparkleUpdateChecker(3600).checkUpdates(apps, false, 6, stop.get_token()); }));
    worker->start();
    // ended records whether the check finished by itself. The stop and the wait after it make sure
    // the thread is joined either way, before the assertion can leave the test.
    const bool ended = waitUntil([&] { return worker->isFinished(); });
    stop.request_stop();
    worker->wait();
    ASSERT_TRUE(ended);
    // The plain feed must still give its result beside the two bodies that failed.
    EXPECT_EQ(sortedKeys(results), QStringList({u"feed"_s}));
}

TEST(SparkleUpdateCheckerTest, KeepsAtMostTheGivenNumberOfFetchesInFlight)
{
    struct Row {
        int maxConcurrency;
        int inFlight;
    };
    // Eight feeds, so every width up to six leaves fetches waiting for a free place.
    const QStringList paths{u"/a"_s, u"/b"_s, u"/c"_s, u"/d"_s, u"/e"_s, u"/f"_s, u"/g"_s, u"/h"_s};
    // A width of zero or below is expected to run one fetch at a time.
    for (const Row row : {Row{6, 6}, Row{3, 3}, Row{1, 1}, Row{0, 1}, Row{-4, 1}}) {
        SCOPED_TRACE(row.maxConcurrency);
        LoopbackHttpServer server;
        for (const QString& path : paths) {
            // Every answer waits until the full width is in flight, however slowly the fetches
            // start; a checker that never gets there runs into its time-out and reports nothing.
            Response held = Response::ok(feedOffering("2.0"));
            // The lambda holds the server by reference and the row by value; it is asked again
            // until it returns true.
            held.holdUntil = [&server, row] { return server.maxRequestsInFlight() >= row.inFlight; };
            server.setResponse(path, held);
        }
        // Every fetch must succeed, requests in flight must reach exactly the width, and open
        // connections must never exceed it.
        EXPECT_EQ(check(appsFor(server, paths), false, row.maxConcurrency).size(), paths.size());
        EXPECT_EQ(server.maxRequestsInFlight(), row.inFlight);
        EXPECT_LE(server.maxOpenConnections(), row.inFlight);
        const std::vector<LoopbackHttpServer::Request> requests = server.requests();
        ASSERT_EQ(requests.size(), std::size_t(paths.size()));
        // With one fetch at a time, requests reach the server in the order of the app list.
        if (row.inFlight == 1) {
            for (qsizetype index = 0; index < paths.size(); ++index)
                EXPECT_EQ(requests[std::size_t(index)].path, paths[index].toUtf8());
        }
    }
}

// The fetches of one check are spread over several network managers; they still make one session.
// Six wide, "/a" sets a cookie and ends first; "/g" takes its place, "/b" ends next (once "/g" was
// asked for) and "/h" takes the place of "/b", beside the fetches that started with "/a".
TEST(SparkleUpdateCheckerTest, ACookieOneFeedSetsGoesWithEveryLaterRequestOfTheCheck)
{
    // "/a" sets a cookie and answers at once; the other answers are held so that fetches end in a
    // fixed order.
    LoopbackHttpServer server;
    Response setsCookie = Response::ok(feedOffering("2.0"));
    setsCookie.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "visit=a1; Path=/"));
    server.setResponse(u"/a"_s, setsCookie);
    Response afterG = Response::ok(feedOffering("2.0"));
    afterG.holdUntil = [&server] { return !server.requests(u"/g"_s).empty(); };
    server.setResponse(u"/b"_s, afterG);
    Response afterH = Response::ok(feedOffering("2.0"));
    afterH.holdUntil = [&server] { return !server.requests(u"/h"_s).empty(); };
    // "/c" to "/g" all wait until "/h" has been asked for.
    for (const QString& path : {u"/c"_s, u"/d"_s, u"/e"_s, u"/f"_s, u"/g"_s})
        server.setResponse(path, afterH);
    server.setResponse(u"/h"_s, Response::ok(feedOffering("2.0")));
    const QStringList paths{u"/a"_s, u"/b"_s, u"/c"_s, u"/d"_s, u"/e"_s, u"/f"_s, u"/g"_s, u"/h"_s};

    // "/g" and "/h" start only after "/a" has answered, so both must carry "visit=a1". "/b"
    // started beside "/a", before the cookie was set, and must carry none.
    EXPECT_EQ(check(appsFor(server, paths), false, 6).size(), paths.size());
    for (const QString& path : {u"/g"_s, u"/h"_s}) {
        SCOPED_TRACE(path.toStdString());
        const std::vector<LoopbackHttpServer::Request> requests = server.requests(path);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].header("Cookie"), "visit=a1");
    }
    EXPECT_EQ(server.requests(u"/b"_s).at(0).header("Cookie"), std::nullopt);
}

// Two apps share the id "same". The result kept is the one from the fetch that finished last, not
// the one listed last.
TEST(SparkleUpdateCheckerTest, KeepsTheFetchThatFinishedLastForAnID)
{
    LoopbackHttpServer server;
    // Two at a time: "/next" is fetched only after one of the first two has finished, so holding
    // "/slow" until "/next" was asked for makes "/fast" finish first.
    Response slow = Response::ok(feedOffering("2.0"));
    slow.holdUntil = [&server] { return !server.requests(u"/next"_s).empty(); };
    server.setResponse(u"/slow"_s, slow);
    server.setResponse(u"/fast"_s, Response::ok(feedOffering("3.0")));
    server.setResponse(u"/next"_s, Response::ok(feedOffering("3.0")));
    const std::vector<InstalledAppRecord> apps{app(u"same"_s, server.url(u"/slow"_s)).build(),
        app(u"same"_s, server.url(u"/fast"_s)).build(), app(u"next"_s, server.url(u"/next"_s)).build()};

    // Two at a time: "/fast" finishes first and "/slow" last, so "same" keeps 2.0.
    const QHash<QString, SparkleUpdateCheckResult> results = check(apps, false, 2);
    ASSERT_EQ(sortedKeys(results), QStringList({u"next"_s, u"same"_s}));
    EXPECT_EQ(results[u"same"_s].latestItem.shortVersionString, u"2.0"_s);
    // With one fetch at a time, "/fast" finishes after "/slow", and "same" gets its 3.0.
    EXPECT_EQ(check(apps, false, 1)[u"same"_s].latestItem.shortVersionString, u"3.0"_s);
}

// With a 0.3 second time-out, a feed that waits a minute before answering, one that stalls
// partway, and one that trickles a byte every 100 ms all fail. The prompt feed still gives its
// result, and the client must hang up on each of the three.
TEST(SparkleUpdateCheckerTest, GivesUpOnSilentStalledAndEndlesslySlowFeeds)
{
    LoopbackHttpServer server;
    const QByteArray feed = feedOffering("2.0");
    Response silent = Response::ok(feed);
    silent.delayMs = 60'000;
    Response stalled = Response::ok(feed);
    stalled.stallMs = 60'000;
    // One byte every 100 ms never trips the wait for the next bytes, only the bound on the fetch.
    Response trickling = Response::ok(feed);
    trickling.pieceBytes = 1;
    trickling.pieceIntervalMs = 100;
    server.setResponse(u"/silent"_s, silent);
    server.setResponse(u"/stalled"_s, stalled);
    server.setResponse(u"/trickling"_s, trickling);
    server.setResponse(u"/prompt"_s, Response::ok(feed));

    const auto results
        = check(appsFor(server, {u"/silent"_s, u"/stalled"_s, u"/trickling"_s, u"/prompt"_s}), false, 6, 0.3);
    EXPECT_EQ(sortedKeys(results), QStringList({u"prompt"_s}));
    ASSERT_TRUE(server.waitUntilSettled());
    for (const QString& path : {u"/silent"_s, u"/stalled"_s, u"/trickling"_s}) {
        SCOPED_TRACE(path.toStdString());
        const std::vector<LoopbackHttpServer::Request> requests = server.requests(path);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_TRUE(requests[0].clientHungUp);
    }
}

// The check must also work when called on a thread other than the test's. The 30 second wait
// bounds the test if it never returns.
TEST(SparkleUpdateCheckerTest, RunsOnAWorkerThread)
{
    LoopbackHttpServer server;
    server.setResponse(u"/feed"_s, Response::ok(feedOffering("2.0")));
    QHash<QString, SparkleUpdateCheckResult> results;
    std::unique_ptr<QThread> worker(QThread::create([&] { results = check(appsFor(server, {u"/feed"_s})); }));
    worker->start();
    ASSERT_TRUE(worker->wait(30'000));
    EXPECT_EQ(sortedKeys(results), QStringList({u"feed"_s}));
}

// checkUpdates reads its apps from a queue and goes on until the queue is closed. Each app is
// fetched as it arrives.
TEST(SparkleUpdateCheckerTest, FetchesAppsAsTheyArriveUntilTheQueueIsClosed)
{
    LoopbackHttpServer server;
    server.setResponse(u"/early"_s, Response::ok(feedOffering("2.0")));
    server.setResponse(u"/late"_s, Response::ok(feedOffering("3.0")));
    // The queue is shared by this thread, which adds to it, and the worker, which takes from it.
    SparkleFeedAppQueue queue;
    QHash<QString, SparkleUpdateCheckResult> results;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { results = SparkleUpdateChecker(10).checkUpdates(queue, false, 6); }));
    worker->start();

    queue.add(app(u"early"_s, server.url(u"/early"_s)).build());
    // Fetched while the queue is still open: a check that waited for the whole list never asks.
    ASSERT_TRUE(waitUntil([&] { return !server.requests(u"/early"_s).empty(); }));
    ASSERT_TRUE(server.waitUntilSettled());
    // The first fetch has ended, and the check goes on taking apps.
    queue.add(app(u"late"_s, server.url(u"/late"_s)).build());
    // A file feed arriving through the queue is skipped like one in a list, so only two requests
    // are made.
    queue.add(app(u"local"_s, u"file:///etc/passwd"_s).build());
    queue.close();

    ASSERT_TRUE(worker->wait(30'000));
    ASSERT_EQ(sortedKeys(results), QStringList({u"early"_s, u"late"_s}));
    EXPECT_EQ(results[u"late"_s].latestItem.shortVersionString, u"3.0"_s);
    EXPECT_EQ(server.requests().size(), 2u);
}

// Closing an empty queue is enough to end the check, and it gives no results.
TEST(SparkleUpdateCheckerTest, AQueueClosedEmptyEndsTheCheckWithNothing)
{
    SparkleFeedAppQueue queue;
    queue.close();
    EXPECT_TRUE(SparkleUpdateChecker(10).checkUpdates(queue, false, 6).isEmpty());
}

// A check runs on a worker thread while the test's thread asks it to stop, as the view model does.
class StoppableCheck final {
public:
    // m_worker is declared last, so the apps, the stop source and the results exist before the
    // thread is made. The thread is started only in the constructor's body.
    StoppableCheck(std::vector<InstalledAppRecord> apps, int maxConcurrency)
        : m_apps(std::move(apps))
        , m_worker(QThread::create([this, maxConcurrency] {
            // Longer than any test runs: only the stop can end a fetch that is never answered.
            m_results = SparkleUpdateChecker(3600).checkUpdates(m_apps, false, maxConcurrency, m_stop.get_token());
        }))
    {
        m_worker->start();
    }

    // Stops and joins the thread, so no test leaves a check running against a server that is being
    // destroyed.
    ~StoppableCheck()
    {
        m_stop.request_stop();
        m_worker->wait();
    }

    void requestStop() { m_stop.request_stop(); }
    // Tells whether the worker finished within waitUntil's bound.
    bool waitForEnd() const
    {
        return waitUntil([&] { return m_worker->isFinished(); });
    }
    const QHash<QString, SparkleUpdateCheckResult>& results() const { return m_results; }

private:
    const std::vector<InstalledAppRecord> m_apps;
    std::stop_source m_stop;
    QHash<QString, SparkleUpdateCheckResult> m_results;
    std::unique_ptr<QThread> m_worker;
};

// A stop during a fetch must hang up on it without letting it complete. No later feed may be
// started, and the check must report nothing, not even the feed already answered.
TEST(SparkleUpdateCheckerTest, AStopMidFetchHangsUpStartsNoMoreFeedsAndReportsNothing)
{
    LoopbackHttpServer server;
    Response silent = Response::ok(feedOffering("2.0"));
    // An hour's delay: only the stop can end this fetch.
    silent.delayMs = 3'600'000;
    server.setResponse(u"/answered"_s, Response::ok(feedOffering("2.0")));
    server.setResponse(u"/silent"_s, silent);
    server.setResponse(u"/later"_s, Response::ok(feedOffering("2.0")));

    // One fetch at a time: the answered feed has come in and the check waits on the silent one.
    StoppableCheck check(appsFor(server, {u"/answered"_s, u"/silent"_s, u"/later"_s}), 1);
    ASSERT_TRUE(waitUntil([&] { return !server.requests(u"/silent"_s).empty(); }));
    check.requestStop();

    ASSERT_TRUE(check.waitForEnd());
    EXPECT_EQ(sortedKeys(check.results()), QStringList()) << "what came in before the stop is not reported";
    ASSERT_TRUE(server.waitUntilSettled());
    const std::vector<LoopbackHttpServer::Request> silentRequests = server.requests(u"/silent"_s);
    ASSERT_EQ(silentRequests.size(), 1u);
    EXPECT_TRUE(silentRequests[0].clientHungUp);
    EXPECT_FALSE(silentRequests[0].completed);
    EXPECT_TRUE(server.requests(u"/later"_s).empty());
}

// A stop requested before the check starts: no request is sent, and the result is empty.
TEST(SparkleUpdateCheckerTest, AStopBeforeTheCheckFetchesNothing)
{
    LoopbackHttpServer server;
    server.setResponse(u"/feed"_s, Response::ok(feedOffering("2.0")));
    std::stop_source stop;
    stop.request_stop();

    const auto results
        = SparkleUpdateChecker(10).checkUpdates(appsFor(server, {u"/feed"_s}), false, 6, stop.get_token());
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
