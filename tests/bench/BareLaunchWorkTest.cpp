#include "bench/BareLaunchWork.h"
#include "bench/BrewDocuments.h"
#include "core/inventory/FastDirectorySizeReader.h"
#include "tests/support/BundleMaker.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/demo/DemoHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

using namespace Qt::StringLiterals;
using namespace BundleMaker;

namespace {

// Turns a Qt path into its local 8-bit file-name encoding, so the std::string paths handed to
// BareLaunchWork name the same files that Qt created.
std::string local(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

TEST(BareLaunchWorkCpuKinds, ReadsThinAndFatHeadersOfEitherByteOrder)
{
    using BareLaunchWork::armCpu;
    using BareLaunchWork::intelCpu;
    struct Case {
        const char* name;
        QByteArray header;
        unsigned kinds;
    };
    // Each header maps to a bit set: x86 in 32 or 64 bits gives intelCpu, arm64 and arm64_32 give
    // armCpu, and PowerPC gives nothing. A fat header is the union of its entries, so {PowerPC,
    // arm64} is armCpu alone, and three bytes or a shell script give 0.
    const Case cases[] = {
        {"thin arm64, little-endian", thinMachO(kCpuTypeArm64), armCpu},
        {"thin 32-bit x86", thinMachO(kCpuTypeX86, ByteOrder::little, false), intelCpu},
        {"thin x86_64, big-endian", thinMachO(kCpuTypeX86_64, ByteOrder::big), intelCpu},
        {"thin arm64_32", thinMachO(kCpuTypeArm64_32), armCpu},
        {"thin PowerPC", thinMachO(kCpuTypePowerPC, ByteOrder::big, false), 0},
        {"fat x86_64 and arm64", fatMachO({kCpuTypeX86_64, kCpuTypeArm64}), intelCpu | armCpu},
        {"fat 64-bit entries", fatMachO({kCpuTypeArm64, kCpuTypeX86_64}, true), intelCpu | armCpu},
        {"fat arm64 only", fatMachO({kCpuTypePowerPC, kCpuTypeArm64}), armCpu},
        {"fat table cut short", fatMachO({kCpuTypeArm64}, false, ByteOrder::big, 3), armCpu},
        {"too short", QByteArray("\xCF\xFA\xED", 3), 0},
        {"not Mach-O", QByteArray("#!/bin/sh\nexit 0\n"), 0},
    };
    for (const Case& check : cases) {
        // The view is built from the data pointer and the explicit size, so a zero byte inside a
        // header does not end it early.
        EXPECT_EQ(BareLaunchWork::cpuKindsOf(std::string_view(check.header.constData(), size_t(check.header.size()))),
            check.kinds)
            << check.name;
    }
}

TEST(BareLaunchWorkBundles, ReadsWhatTheProgramListsFromInfoPlistAndHeader)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // One Info.plist feeds both bundles, so any difference between the two results can only come
    // from the plist format or the receipt.
    const QVariantMap info{{u"CFBundleName"_s, u"Kestrel Notes"_s}, {u"CFBundleIdentifier"_s, u"com.kestrel.notes"_s},
        {u"CFBundleShortVersionString"_s, u"2.3.1"_s}, {u"SUFeedURL"_s, u"http://127.0.0.1:9/feed.xml"_s}};
    struct Case {
        const char* name;
        PlistFormat format;
        bool receipt;
    };
    // The XML case has no App Store receipt and the binary case has one, so `fromAppStore` must
    // follow the receipt and nothing else.
    for (const Case& check :
        {Case{"XML plist", PlistFormat::xml, false}, Case{"binary plist", PlistFormat::binary, true}}) {
        const QString bundle = folder.filePath(QString::fromLatin1(check.name) + u".app"_s);
        makeAppBundle(bundle,
            {.info = info,
                .plistFormat = check.format,
                .executableName = u"Kestrel"_s,
                .executable = fatMachO({kCpuTypeX86_64, kCpuTypeArm64}),
                .appStoreReceipt = check.receipt});
        const std::optional<BareLaunchWork::App> app = BareLaunchWork::readApp(local(bundle));
        ASSERT_TRUE(app) << check.name;
        EXPECT_EQ(app->name, "Kestrel Notes") << check.name;
        EXPECT_EQ(app->identifier, "com.kestrel.notes") << check.name;
        EXPECT_EQ(app->version, "2.3.1") << check.name;
        EXPECT_EQ(app->feedURL, "http://127.0.0.1:9/feed.xml") << check.name;
        EXPECT_EQ(app->cpuKinds, BareLaunchWork::intelCpu | BareLaunchWork::armCpu) << check.name;
        EXPECT_EQ(app->fromAppStore, check.receipt) << check.name;
    }

    // A bundle without Info.plist, and one whose plist root is a list rather than a dictionary,
    // must both give no app at all rather than an empty one.
    makeAppBundle(folder.filePath(u"No Info.app"_s), {.info = std::nullopt});
    EXPECT_FALSE(BareLaunchWork::readApp(local(folder.filePath(u"No Info.app"_s))));
    const QString listBundle = makeAppBundle(folder.filePath(u"List.app"_s));
    writeFile(listBundle + u"/Contents/Info.plist"_s, propertyList(QVariantList{u"not a dictionary"_s}));
    EXPECT_FALSE(BareLaunchWork::readApp(local(listBundle)));
}

TEST(BareLaunchWorkBundles, FindsBundlesAtTheTopAndOneLevelDownOnly)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Only A, Tools/B and Utilities/D should be found. C lies two levels down, and both names
    // starting with a dot are hidden, one at the top and one in Tools.
    for (const QString& bundle : {u"A.app"_s, u"Tools/B.app"_s, u"Tools/Deeper/C.app"_s, u".Hidden.app"_s,
             u"Tools/.Hidden.app"_s, u"Utilities/D.app"_s})
        makeAppBundle(folder.filePath(bundle));
    writeFile(folder.filePath(u"notes.txt"_s), "x");
    const std::string root = local(folder.path());
    // The missing second root adds nothing and causes no failure. The comparison is of whole
    // vectors, so the order of the result is checked as well.
    EXPECT_EQ(BareLaunchWork::appBundlesIn({root, root + "/missing"}),
        (std::vector<std::string>{root + "/A.app", root + "/Tools/B.app", root + "/Utilities/D.app"}));
}

// The floor must measure the quantity the program shows: the blocks of the regular files, each
// link counted as nothing and never followed.
TEST(BareLaunchWorkSizes, AddUpAsTheProgramsSizeReaderDoes)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString bundle = makeAppBundle(folder.filePath(u"Sized.app"_s));
    writeFile(bundle + u"/Contents/Resources/payload.bin"_s, QByteArray(300 * 1024, 'p'));
    writeFile(bundle + u"/Contents/Resources/en.lproj/Strings.txt"_s, "hello");
    writeFile(bundle + u"/Contents/Frameworks/Kit.framework/Versions/A/Kit"_s, QByteArray(70 * 1024, 'k'));
    writeFile(folder.filePath(u"outside.bin"_s), QByteArray(1024 * 1024, 'o'));
    makeSymlink(folder.filePath(u"outside.bin"_s), bundle + u"/Contents/Resources/linked.bin"_s);
    makeSymlink(folder.path(), bundle + u"/Contents/Resources/up"_s);

    // The two regular files add 300 KiB + 70 KiB = 370 KiB, so the allocated blocks must be more
    // than that. Following linked.bin would add the 1 MiB outside file, and following `up` would
    // re-enter the folder that holds the bundle, so staying under 1 MiB shows that neither link
    // was taken.
    const long long measured = BareLaunchWork::allocatedSize(local(bundle));
    EXPECT_GT(measured, 370 * 1024);
    EXPECT_LT(measured, 1024 * 1024) << "a link was followed";
    // Exact equality with the program's own reader ties the floor to the same measure, not only to
    // the same range.
    EXPECT_EQ(measured, FastDirectorySizeReader::allocatedSize(bundle, false));
}

TEST(BareLaunchWorkFeeds, TakesTheFirstEnclosuresVersion)
{
    struct Case {
        const char* name;
        std::string feed;
        std::string version;
    };
    const std::string head
        = R"(<?xml version="1.0"?><rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>)";
    // shortVersionString wins over version when both are present, and attribute order does not
    // matter. A feed with no enclosure, or one that is not well formed because its item is never
    // closed, gives an empty string.
    const Case cases[] = {
        {"short version string",
            head
                + R"(<item><enclosure url="a" sparkle:version="240" sparkle:shortVersionString="2.4.0"/></item></channel></rss>)",
            "2.4.0"},
        {"version only", head + R"(<item><enclosure sparkle:version="240" url="a"/></item></channel></rss>)", "240"},
        {"the first of two",
            head
                + R"(<item><enclosure sparkle:version="3"/></item><item><enclosure sparkle:version="2"/></item></channel></rss>)",
            "3"},
        {"no enclosure", head + "<item><title>x</title></item></channel></rss>", ""},
        {"not well formed", head + R"(<item><enclosure sparkle:version="3"/></channel></rss>)", ""},
    };
    for (const Case& check : cases)
        EXPECT_EQ(BareLaunchWork::firstEnclosureVersion(check.feed), check.version) << check.name;
}

TEST(BarePlainHttpClient, ReadsBodiesByTheirFramingOverOneKeptConnection)
{
    LoopbackHttpServer server;
    server.setResponse(u"/a"_s, LoopbackHttpServer::Response::ok("first body"));
    server.setResponse(u"/b"_s, LoopbackHttpServer::Response::ok(QByteArray(100'000, 'b')));
    // The same small body is served three ways: with its length given, until the connection
    // closes, and in chunks.
    LoopbackHttpServer::Response untilClose = LoopbackHttpServer::Response::ok("to the end");
    untilClose.framing = LoopbackHttpServer::Framing::untilClose;
    server.setResponse(u"/close"_s, untilClose);
    LoopbackHttpServer::Response chunked = LoopbackHttpServer::Response::ok("in chunks");
    chunked.framing = LoopbackHttpServer::Framing::chunked;
    server.setResponse(u"/chunked"_s, chunked);
    server.setResponse(u"/gone"_s, LoopbackHttpServer::Response::withStatus(404, "no"));

    BareLaunchWork::PlainHttpClient client;
    const auto get = [&](const char* path) { return client.get(local(server.url(QString::fromLatin1(path)))); };
    EXPECT_EQ(get("/a"), "first body");
    EXPECT_EQ(get("/b"), std::string(100'000, 'b'));
    EXPECT_EQ(get("/a"), "first body");
    // Two reads of /a around a 100,000-byte body on a single connection show that each body was
    // read to exactly its end.
    EXPECT_EQ(server.maxOpenConnections(), 1) << "the connection is kept between requests";

    // Each answer that ends its connection or that the client does not take leaves the next
    // request to a connection of its own.
    struct Case {
        const char* path;
        std::optional<std::string> body;
    };
    // The /a after each case checks that the client recovers: a 404 and a chunked body both give
    // nullopt, while the until-close body is returned.
    const Case cases[] = {
        {"/gone", std::nullopt},
        {"/a", "first body"},
        {"/close", "to the end"},
        {"/a", "first body"},
        {"/chunked", std::nullopt},
        {"/a", "first body"},
    };
    for (const Case& check : cases)
        EXPECT_EQ(get(check.path), check.body) << check.path;
    EXPECT_EQ(client.get("https://127.0.0.1:9/a"), std::nullopt);
    // /a is asked for twice before the cases and three times within them, 5 in all. The https
    // request must never reach the plain server.
    EXPECT_EQ(server.requests(u"/a"_s).size(), 5u);
}

// The floor does all the work the program does at launch over the same home, or it is no floor.
TEST(BareLaunchWorkRun, ReadsEveryBundleFeedAndBrewDocumentOfADemoHome)
{
    const DemoHome home({.fillerBundles = 20, .brewLinePause = 0, .slowFeed = false});
    ASSERT_TRUE(
        writeStandInBrew(QFileInfo(QFileInfo(home.brewExecutable()).path()).path(), generatedBrewDocuments(40)));
    const std::optional<BareLaunchWork::Summary> summary
        = BareLaunchWork::run(local(home.brewExecutable()), {local(home.applications()), "/no/such/folder"}, 3);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->apps, size_t(home.appNames().size()));
    EXPECT_EQ(summary->feedsRead, size_t(home.feeds().requests().size()));
    // The bound works out to 5 + 20 / 4 = 10 feeds for the 20 filler bundles. It sits on top of
    // the exact match with the server's request count.
    EXPECT_GE(summary->feedsRead, 5u + 20u / 4u);
    EXPECT_EQ(summary->feedsFailed, 0u);
    // Forty generated documents must add up to more than 40 × 100 bytes.
    EXPECT_GT(summary->brewBytesTouched, 40u * 100u);
    EXPECT_GT(summary->totalSizeBytes, 20LL * 1024 * 1024) << "the sample apps' payloads";

    // When brew cannot be run, the whole run gives nothing, even though the applications folder is
    // still readable.
    EXPECT_FALSE(BareLaunchWork::run("/no/such/brew", {local(home.applications())}, 3)) << "brew failed";
}

} // namespace
