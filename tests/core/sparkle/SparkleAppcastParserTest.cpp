/*
 * Tests the appcast parser and its version selection by building feeds as byte arrays, from the
 * fixture or from the helpers here, and passing them through parseItems, parseFeed or
 * latestCompatibleItem, then comparing every field of the resulting SparkleAppcastItem values. The
 * parser tests cover which values of an item win, which release-notes language is chosen,
 * encodings, broken documents, document-type declarations, limits on size, attributes and
 * namespaces, and stopping by token or deadline. ParserAllocations replaces libxml2's allocator so
 * a test can count a parse's allocations, which shows that input after an error costs nothing, or
 * stall the parse midway until a deadline passes. The selection tests give hand-built items to
 * selectHighestCompatible and isItemNewer, with 14.0.0 as the running system version.
 */
#include "core/sparkle/SparkleAppcastParser.h"
#include "core/sparkle/SparkleTagScan.h"

#include "tests/core/sparkle/AppcastTestValues.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>

#include <libxml/xmlmemory.h>

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using namespace AppcastTestValues;
using SparkleAppcastParser::parseItems;

// The running system version that the selection tests compare minimum system versions against: an
// item needing 14.0 or 13.6 passes, and one needing 14.0.1 or 15 does not.
constexpr QStringView kSonoma = u"14.0.0";

// An item as the parser gives it. A short version equal to the build is the build standing in for
// a short version the feed does not give: no feed here gives the two alike.
SparkleAppcastItem release(const QString& shortVersion, const QString& build = {}, const QString& title = {})
{
    // The flag is set only when a build is given and equals the short version exactly. For
    // example, release(u"512"_s, u"512"_s) sets it, release(u"2.0"_s) leaves the build empty and
    // the flag false, and release(u"1.4"_s, u"200"_s) keeps the two versions apart.
    return SparkleAppcastItem{.title = title,
        .shortVersionString = shortVersion,
        .buildVersion = build,
        .shortVersionFromBuild = !build.isEmpty() && shortVersion == build};
}

// Runs the selection and keeps only the chosen item's title, so a row can name its expected winner
// by title and use nullopt when no item qualifies.
std::optional<QString> chosenTitle(
    const std::vector<SparkleAppcastItem>& items, QStringView running, bool includePrereleases)
{
    const auto chosen = SparkleAppcastParser::selectHighestCompatible(items, running, includePrereleases);
    if (!chosen)
        return std::nullopt;
    return chosen->title;
}

// The whole vector is compared at once, so every field of every item and the order of the items
// must match the fixture. Items for another system, with a higher minimum system, or on a channel
// are still returned, because parseItems keeps them and only the selection functions filter.
TEST(SparkleAppcastParserTest, ReadsEveryItemOfARealFeedInDocumentOrder)
{
    const std::vector<SparkleAppcastItem> expected{
        {
            .title = u"Version 2.3.1"_s,
            .shortVersionString = u"2.3.1"_s,
            .buildVersion = u"231"_s,
            .downloadURL = u"https://downloads.example.com/lumen/Lumen-2.3.1.zip"_s,
            .releaseNotesURL = u"https://lumen.example.com/notes/2.3.1.html"_s,
            .minimumSystemVersion = u"12.0"_s,
            .pubDate = u"Mon, 13 May 2024 10:00:00 +0000"_s,
        },
        {
            // The enclosures inside <sparkle:deltas> are patches, not the release itself.
            .title = u"Version 2.4"_s,
            .shortVersionString = u"2.4"_s,
            .buildVersion = u"240"_s,
            .downloadURL = u"downloads/Lumen-2.4.zip"_s,
            .releaseNotesURL = u"releases/2.4.html"_s,
            .minimumSystemVersion = u"13.0"_s,
            .pubDate = u"Tue, 04 Jun 2024 09:00:00 +0000"_s,
        },
        {
            .title = u"Version 2.5 beta 2"_s,
            .shortVersionString = u"2.5b2"_s,
            .buildVersion = u"250"_s,
            .downloadURL = u"https://downloads.example.com/lumen/Lumen-2.5b2.zip"_s,
            .releaseNotesURL = u"https://lumen.example.com/notes/2.5b2.html"_s,
            .pubDate = u"Wed, 12 Jun 2024 16:30:00 +0000"_s,
        },
        {
            .title = u"Version 2.6 (nightly 2024-06-20)"_s,
            .shortVersionString = u"2.6"_s,
            .buildVersion = u"260"_s,
            .downloadURL = u"https://downloads.example.com/lumen/nightly/Lumen-2.6.zip"_s,
            .pubDate = u"Thu, 20 Jun 2024 02:00:00 +0000"_s,
            .channel = u"nightly"_s,
        },
        {
            .title = u"Version 3.0"_s,
            .shortVersionString = u"3.0"_s,
            .buildVersion = u"300"_s,
            .downloadURL = u"https://downloads.example.com/lumen/Lumen-3.0.zip"_s,
            .minimumSystemVersion = u"15.0"_s,
            .pubDate = u"Mon, 01 Jul 2024 09:00:00 +0000"_s,
        },
        {
            .title = u"Lumen 2.9 for Windows"_s,
            .shortVersionString = u"2.9"_s,
            .buildVersion = u"290"_s,
            .downloadURL = u"https://downloads.example.com/lumen/LumenSetup-2.9.exe"_s,
            .operatingSystem = u"windows"_s,
            .pubDate = u"Mon, 01 Jul 2024 09:00:00 +0000"_s,
        },
        {
            .title = u"Version 2.2"_s,
            .shortVersionString = u"2.2"_s,
            .buildVersion = u"220"_s,
            .downloadURL = u"https://downloads.example.com/lumen/Lumen-2.2.zip"_s,
            .operatingSystem = u"macos"_s,
            .pubDate = u"Fri, 01 Mar 2024 09:00:00 +0000"_s,
        },
    };
    // A relative download path or notes path, as in the second item, comes back exactly as written
    // and is not resolved against anything.
    EXPECT_EQ(parseItems(fixture(u"lumen-appcast.xml"_s)), expected);
}

// Each row parses the same fixture and asks for the newest item the given running version may
// install. With prereleases the nightly wins at 14.0.0. Version 3.0 needs 15.0. Version 12.7.5 is
// below 2.4's minimum of 13.0 and falls back to 2.3.1. Version 11.0 meets no stated minimum, so it
// gets the only macOS item that has none.
TEST(SparkleAppcastParserTest, ChoosesTheNewestReleaseARealFeedOffersThisSystem)
{
    struct Row {
        QString running;
        bool includePrereleases;
        std::optional<QString> title;
    };
    const std::vector<Row> rows{
        {u"14.0.0"_s, false, u"Version 2.4"_s}, // not the beta, the nightly, 3.0 (needs 15) or Windows
        {u"14.0.0"_s, true, u"Version 2.6 (nightly 2024-06-20)"_s},
        {u"15.0"_s, false, u"Version 3.0"_s},
        {u"12.7.5"_s, false, u"Version 2.3.1"_s},
        {u"11.0"_s, false, u"Version 2.2"_s},
    };
    const QByteArray feed = fixture(u"lumen-appcast.xml"_s);
    for (const Row& row : rows) {
        // The trace names the running version and marks the rows that include prereleases, so two
        // rows for the same system can be told apart when one fails.
        SCOPED_TRACE(row.running.toStdString() + (row.includePrereleases ? " with prereleases" : ""));
        const auto chosen = SparkleAppcastParser::latestCompatibleItem(feed, row.running, row.includePrereleases);
        // The optional item is reduced to its title, so a row with no winner compares as nullopt.
        EXPECT_EQ(chosen ? std::optional(chosen->title) : std::nullopt, row.title);
    }
}

// Each row wraps one item's markup in a feed and expects either exactly that item back or, when
// the item ends up with no version, nothing at all.
TEST(SparkleAppcastParserTest, ReadsTheFieldsOfOneItem)
{
    struct Row {
        const char* name;
        QByteArray item;
        std::optional<SparkleAppcastItem> expected; // nullopt: the item is dropped
    };
    // Worked rows: in the third, the prefixed short version is a single space and sparkle:os is
    // empty, so the unprefixed 1.0 and macos are taken, and since 1.0 differs from build 3 the
    // flag stays false. In the CDATA row only the plain short version 2.0 survives, so the title
    // and build stay empty. In the override row, the enclosure's build 2 replaces the element's 1,
    // the later element's 1.1 replaces the enclosure's 1.0, and the second enclosure's url
    // replaces the first.
    const std::vector<Row> rows{
        {"a build version element alone is also the short version",
            "<item><sparkle:version>512</sparkle:version></item>", release(u"512"_s, u"512"_s)},
        {"a build version attribute alone is also the short version",
            R"(<item><enclosure url="https://x.example/a.zip" sparkle:version="77"/></item>)",
            SparkleAppcastItem{.shortVersionString = u"77"_s,
                .buildVersion = u"77"_s,
                .shortVersionFromBuild = true,
                .downloadURL = u"https://x.example/a.zip"_s}},
        {"unprefixed attributes stand in for missing or blank prefixed ones",
            R"(<item><enclosure sparkle:shortVersionString=" " shortVersionString="1.0" version="3")"
            R"( sparkle:os="" os="macos"/></item>)",
            SparkleAppcastItem{.shortVersionString = u"1.0"_s, .buildVersion = u"3"_s, .operatingSystem = u"macos"_s}},
        {"an item without any version is dropped",
            R"(<item><title>Version 9</title><enclosure url="https://x.example/9.zip"/></item>)", std::nullopt},
        {"element names match in any letter case",
            "<ITEM><TITLE>T</TITLE><Sparkle:ShortVersionString>1.1</Sparkle:ShortVersionString>"
            "<SPARKLE:VERSION>11</SPARKLE:VERSION><PubDate>d</PubDate><LINK>l</LINK>"
            "<Sparkle:ReleaseNotesLink>n</Sparkle:ReleaseNotesLink>"
            "<Sparkle:MinimumSystemVersion>13.1</Sparkle:MinimumSystemVersion></ITEM>",
            SparkleAppcastItem{.title = u"T"_s,
                .shortVersionString = u"1.1"_s,
                .buildVersion = u"11"_s,
                .releaseNotesURL = u"n"_s,
                .minimumSystemVersion = u"13.1"_s,
                .pubDate = u"d"_s}},
        {"a name beyond ASCII matches where it lower-cases letter by letter to the name",
            "<item><LIN\u212A>l</LIN\u212A><T\u0130TLE>t</T\u0130TLE><sparkle:version>1</sparkle:version></item>",
            SparkleAppcastItem{.shortVersionString = u"1"_s,
                .buildVersion = u"1"_s,
                .shortVersionFromBuild = true,
                .releaseNotesURL = u"l"_s}},
        {"attribute names match only as written",
            R"(<item><enclosure url="u" sparkle:Version="9" SPARKLE:shortVersionString="9.0" Url="v"/></item>)",
            std::nullopt},
        {"blank values keep the earlier ones",
            "<item><title>First</title><title>   </title><sparkle:version>5</sparkle:version>"
            "<sparkle:version>\n</sparkle:version><enclosure url=\"a\" sparkle:version=\"  \"/><enclosure url=\" \"/>"
            "<pubDate>p</pubDate><pubDate/></item>",
            SparkleAppcastItem{.title = u"First"_s,
                .shortVersionString = u"5"_s,
                .buildVersion = u"5"_s,
                .shortVersionFromBuild = true,
                .downloadURL = u"a"_s,
                .pubDate = u"p"_s}},
        {"text in CDATA blocks is not collected",
            "<item><title><![CDATA[Version 2.0]]></title><sparkle:version><![CDATA[200]]></sparkle:version>"
            "<sparkle:shortVersionString>2.0</sparkle:shortVersionString></item>",
            release(u"2.0"_s)},
        {"entities and character references are text",
            "<item><title>Fish &amp; Chips &#8211; 2</title><sparkle:version>2</sparkle:version></item>",
            release(u"2"_s, u"2"_s, u"Fish & Chips \u2013 2"_s)},
        {"the link stands in for a missing release-notes link",
            "<item><link> https://x.example/r </link><sparkle:version>1</sparkle:version></item>",
            SparkleAppcastItem{.shortVersionString = u"1"_s,
                .buildVersion = u"1"_s,
                .shortVersionFromBuild = true,
                .releaseNotesURL = u"https://x.example/r"_s}},
        {"a release-notes link wins over the link, in either order",
            "<item><sparkle:releaseNotesLink>n</sparkle:releaseNotesLink><link>l</link>"
            "<sparkle:version>1</sparkle:version></item>",
            SparkleAppcastItem{.shortVersionString = u"1"_s,
                .buildVersion = u"1"_s,
                .shortVersionFromBuild = true,
                .releaseNotesURL = u"n"_s}},
        {"later values override earlier ones",
            "<item><sparkle:version>1</sparkle:version><enclosure url=\"first\" sparkle:version=\"2\" "
            "sparkle:shortVersionString=\"1.0\"/><enclosure url=\"second\"/>"
            "<sparkle:shortVersionString>1.1</sparkle:shortVersionString></item>",
            SparkleAppcastItem{.shortVersionString = u"1.1"_s, .buildVersion = u"2"_s, .downloadURL = u"second"_s}},
        {"enclosures of delta updates do not replace the release's own",
            "<item><enclosure url=\"full.zip\" sparkle:version=\"5\"/><sparkle:deltas>"
            "<enclosure url=\"5-4.delta\" sparkle:version=\"6\" sparkle:shortVersionString=\"6.0\" "
            "sparkle:minimumSystemVersion=\"15\" sparkle:os=\"windows\"/></sparkle:deltas></item>",
            SparkleAppcastItem{.shortVersionString = u"5"_s,
                .buildVersion = u"5"_s,
                .shortVersionFromBuild = true,
                .downloadURL = u"full.zip"_s}},
        {"versions inside other sparkle elements do not replace the release's own",
            "<item><sparkle:version>5</sparkle:version><sparkle:informationalUpdate>"
            "<sparkle:version>4</sparkle:version><sparkle:shortVersionString>4.0</sparkle:shortVersionString>"
            "<title>Other</title></sparkle:informationalUpdate></item>",
            release(u"5"_s, u"5"_s)},
        {"a nested element alone gives the release no version",
            "<item><sparkle:informationalUpdate><sparkle:version>4</sparkle:version>"
            "</sparkle:informationalUpdate></item>",
            std::nullopt},
        {"the release channel is kept, trimmed",
            "<item><sparkle:channel> beta </sparkle:channel><sparkle:version>7</sparkle:version></item>",
            SparkleAppcastItem{.shortVersionString = u"7"_s,
                .buildVersion = u"7"_s,
                .shortVersionFromBuild = true,
                .channel = u"beta"_s}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty vector stands for a dropped item, so for those rows parseItems must return
        // nothing, not an item with blank fields.
        std::vector<SparkleAppcastItem> expected;
        if (row.expected)
            expected.push_back(*row.expected);
        EXPECT_EQ(parseItems(feedWithItems(row.item)), expected);
    }
}

// A release-notes link to https://notes.example/<language> with that xml:lang ("any" without one).
QByteArray notesIn(const QByteArray& language)
{
    // A null array means the link gets no xml:lang attribute at all. An empty or blank array still
    // writes the attribute, and trimming a single space leaves the link ending in a bare slash.
    if (language.isNull())
        return "<sparkle:releaseNotesLink>https://notes.example/any</sparkle:releaseNotesLink>";
    // The tag goes into the attribute untrimmed but into the link trimmed, so the link's last path
    // segment shows which of the links was chosen.
    return "<sparkle:releaseNotesLink xml:lang=\"" + language + "\">https://notes.example/" + language.trimmed()
        + "</sparkle:releaseNotesLink>";
}

// The rows fix the order of preference among several release-notes links. First comes a link whose
// language matches the interface language, in any letter case and with or without a region. Next
// comes a link with no stated or a blank language, even one after the English. Then comes an
// English one, regional or not. Failing all of these, the first link wins. Any of these beats the
// plain link element.
TEST(SparkleAppcastParserTest, TakesTheReleaseNotesInTheInterfaceLanguage)
{
    struct Row {
        const char* name;
        QByteArray links;
        std::optional<TruneLanguage> language;
        QString expected;
    };
    // A default-constructed QByteArray is null, which notesIn turns into a link with no xml:lang
    // attribute.
    const QByteArray unstated;
    const std::vector<Row> rows{
        {"English and Japanese, in English", notesIn("en") + notesIn("ja"), TruneLanguage::en,
            u"https://notes.example/en"_s},
        {"English and Japanese, in Japanese", notesIn("en") + notesIn("ja"), TruneLanguage::ja,
            u"https://notes.example/ja"_s},
        {"English and Japanese, in Turkish: the English", notesIn("en") + notesIn("ja"), TruneLanguage::tr,
            u"https://notes.example/en"_s},
        {"the interface's among many", notesIn("en") + notesIn("ja") + notesIn("ko") + notesIn("de"), TruneLanguage::ko,
            u"https://notes.example/ko"_s},
        {"a regional tag in any case", notesIn("en") + notesIn("TR-tr") + notesIn("ja"), TruneLanguage::tr,
            u"https://notes.example/TR-tr"_s},
        {"a regional English", notesIn("ja") + notesIn("en-US"), TruneLanguage::tr, u"https://notes.example/en-US"_s},
        {"one in no stated language before the English", notesIn("ja") + notesIn(unstated) + notesIn("en"),
            TruneLanguage::tr, u"https://notes.example/any"_s},
        {"a blank language is none", notesIn("en") + notesIn(" "), TruneLanguage::tr, u"https://notes.example/"_s},
        {"neither the interface's nor English: the first", notesIn("ja") + notesIn("ko"), TruneLanguage::tr,
            u"https://notes.example/ja"_s},
        {"Portuguese of Portugal", notesIn("pt-BR") + notesIn("pt-PT"), TruneLanguage::ptPT,
            u"https://notes.example/pt-PT"_s},
        {"no interface language: one in no stated language", notesIn("en") + notesIn(unstated), std::nullopt,
            u"https://notes.example/any"_s},
        {"no interface language: the English", notesIn("ja") + notesIn("en") + notesIn("ko"), std::nullopt,
            u"https://notes.example/en"_s},
        {"a link in any language before the item's link", "<link>https://x.example/</link>" + notesIn("ja"),
            TruneLanguage::en, u"https://notes.example/ja"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each feed holds one item with build 1 plus the row's links, so the single parsed item's
        // notes link is the only thing that varies between rows.
        const QByteArray feed = feedWithItems("<item><sparkle:version>1</sparkle:version>" + row.links + "</item>");
        // Leaving notesLanguage empty means there is no interface language, which the last rows
        // rely on.
        const SparkleAppcastParser::FeedParse parse
            = SparkleAppcastParser::parseFeed(feed, {.notesLanguage = row.language});
        // This is fatal rather than an EXPECT, because calling front() on an empty vector below
        // would be undefined.
        ASSERT_EQ(parse.items.size(), 1u);
        EXPECT_EQ(parse.items.front().releaseNotesURL, row.expected);
    }
}

// Checks that each text field of a parsed item is a separate QString with its own terminating NUL.
// A field that shared storage with another, or that lacked a terminator, would fail the checks
// below.
TEST(SparkleAppcastParserTest, EveryTextOfAnItemIsAStringOfItsOwn)
{
    const QByteArray feed = feedWithItems(
        "<item><title>T\u00e9</title><link>l</link><pubDate>p</pubDate><sparkle:channel>c</sparkle:channel>"
        "<enclosure url=\"u\" sparkle:version=\"7\" sparkle:os=\"macos\" sparkle:minimumSystemVersion=\"13\"/></item>");
    const std::vector<SparkleAppcastItem> parsed = parseItems(feed);
    ASSERT_EQ(parsed.size(), 1u);
    const SparkleAppcastItem expected{.title = u"T\u00e9"_s,
        .shortVersionString = u"7"_s,
        .buildVersion = u"7"_s,
        .shortVersionFromBuild = true,
        .downloadURL = u"u"_s,
        .releaseNotesURL = u"l"_s,
        .minimumSystemVersion = u"13"_s,
        .operatingSystem = u"macos"_s,
        .pubDate = u"p"_s,
        .channel = u"c"_s};
    EXPECT_EQ(parsed.front(), expected);
    // The lambda dereferences every optional field, which relies on each of them holding a value,
    // as the expected item compared above does.
    const auto texts = [](SparkleAppcastItem& item) {
        return std::vector<QString*>{&item.title, &item.shortVersionString, &item.buildVersion, &*item.downloadURL,
            &*item.releaseNotesURL, &*item.minimumSystemVersion, &*item.operatingSystem, &*item.pubDate,
            &*item.channel};
    };
    // Each ends where it ends, and growing one leaves the others as they were.
    SparkleAppcastItem item = parsed.front();
    for (QString* text : texts(item))
        EXPECT_EQ(text->utf16()[text->size()], u'\0') << text->toStdString();
    // Each pass copies the parsed item, appends "+grown" to one field, and requires every other
    // field of the copy to still equal the field of the untouched item.
    for (size_t grown = 0; grown < texts(item).size(); ++grown) {
        SCOPED_TRACE(grown);
        SparkleAppcastItem copy = parsed.front();
        texts(copy)[grown]->append(u"+grown"_s);
        for (size_t other = 0; other < texts(copy).size(); ++other) {
            if (other != grown) {
                EXPECT_EQ(*texts(copy)[other], *texts(item)[other]);
            }
        }
        EXPECT_EQ(*texts(copy)[grown], *texts(item)[grown] + u"+grown"_s);
    }
    // One text outlives the item it came from, and may grow in place.
    QString kept = parseItems(feed).front().pubDate.value();
    // Appending 100 characters makes the one-character string grow well beyond its original size.
    kept.append(QString(100, u'x'));
    EXPECT_EQ(kept, u"p"_s + QString(100, u'x'));
}

// The size limit is inclusive: a padded feed exactly maxFeedBytes long still yields its one item,
// while a feed one byte longer yields nothing, and so does an empty input.
TEST(SparkleAppcastParserTest, ParsesNothingEmptyOrAboveTheLimit)
{
    EXPECT_TRUE(parseItems({}).empty());
    EXPECT_EQ(parseItems(paddedFeedOffering("4.2", SparkleAppcastParser::maxFeedBytes)).size(), 1u);
    EXPECT_TRUE(parseItems(paddedFeedOffering("4.2", SparkleAppcastParser::maxFeedBytes + 1)).empty());
}

// A feed of one item titled "Café" with `declaration` first, in the encoding of `encode`.
template <typename Encode> QByteArray cafeFeed(const QString& declaration, Encode encode)
{
    return encode(declaration
        + u"<rss><channel><item><title>Café</title><sparkle:version>2</sparkle:version></item>"
          u"</channel></rss>"_s);
}

QByteArray inUtf16LittleEndian(const QString& text)
{
    // FF FE is the little-endian UTF-16 byte-order mark. After it, the string's 16-bit units are
    // copied as raw bytes, two per unit, so a string of n units becomes 2n + 2 bytes.
    return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QByteArray inUtf16BigEndian(const QString& text)
{
    // With WriteBom, the encoder puts the big-endian mark before the text, so the parser must
    // detect the byte order from the mark.
    return QStringEncoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom).encode(text);
}

// A feed whose XML declaration, in ASCII, names `encoding`, and whose document follows in it:
// an item, then an enclosure with 300 attributes that would make a second item.
QByteArray declaredAndWrittenIn(const char* encoding)
{
    // Only the body goes through inEncoding, while the declaration's bytes stay ASCII whatever
    // encoding it names.
    return "<?xml version=\"1.0\" encoding=\"" + QByteArray(encoding) + "\"?>"
        + inEncoding(encoding,
            "<rss><channel><item><sparkle:version>1</sparkle:version></item><item>"
                + tagWithAttributes("enclosure", 300, "sparkle:version=\"2\"") + "</item></channel></rss>");
}

// For these five names nothing is returned, not even the first item, which closes before the
// crowded enclosure.
TEST(SparkleAppcastParserTest, ReadsNoFeedWhoseDeclaredEncodingItCannotCheck)
{
    for (const char* encoding : {"UTF-16LE", "UTF-16BE", "IBM037", "UTF-7", "SHIFT_JIS"}) {
        SCOPED_TRACE(encoding);
        EXPECT_TRUE(parseItems(declaredAndWrittenIn(encoding)).empty());
    }
    // The same feed in the encodings that are read ends at its crowded tag.
    for (const char* encoding : {"UTF-8", "US-ASCII", "ISO-8859-1"}) {
        SCOPED_TRACE(encoding);
        // The first item survives and the crowded second item is dropped, so in these encodings
        // the crowded tag ends the document rather than rejecting the whole feed.
        EXPECT_EQ(parseItems(declaredAndWrittenIn(encoding)), std::vector{release(u"1"_s, u"1"_s)});
    }
}

TEST(SparkleAppcastParserTest, ReadsAFeedInTheEncodingItIsWrittenIn)
{
    const auto utf8 = [](const QString& text) { return text.toUtf8(); };
    const auto latin1 = [](const QString& text) { return text.toLatin1(); };
    // EF BB BF is the UTF-8 byte-order mark, placed in front of the UTF-8 bytes.
    const auto withMark = [](const QString& text) { return "\xEF\xBB\xBF" + text.toUtf8(); };
    // mid(2) drops the little-endian mark, which leaves bare UTF-16 described only by its
    // declaration.
    const auto unmarked = [](const QString& text) { return inUtf16LittleEndian(text).mid(2); };
    const std::vector cafe{release(u"2"_s, u"2"_s, u"Café"_s)};
    // A feed whose second item's title holds `inserted` between "a" and "b".
    const auto brokenAt = [](const QString& inserted) {
        return u"<rss><channel><item><title>first</title><sparkle:version>1</sparkle:version></item><item><title>a"_s
            + inserted + u"b</title><sparkle:version>2</sparkle:version></item></channel></rss>"_s;
    };
    // The cut keeps the text up to and including the "a" after the second title tag. indexOf finds
    // "<title>ab", and adding 8 covers the seven characters of "<title>" plus "a", so appending a
    // unit there gives a feed that ends in the middle of that title.
    const QString upToTheBreak = brokenAt({}).first(brokenAt({}).indexOf(u"<title>ab"_s) + 8);
    // This is the result whenever the break falls inside the second item's title: the first item,
    // completed before the break, is kept.
    const std::vector first{release(u"1"_s, u"1"_s, u"first"_s)};
    // When a UTF-8 mark meets a Latin-1 declaration, the declaration is followed: the two UTF-8
    // bytes of é, read as Latin-1, give Ã©. A UTF-16 declaration over UTF-8 bytes, a declaration
    // that names two encodings, and the windows-1252 declarations all give no items at all. A
    // surrogate pair decodes to one character and keeps both items.
    const struct {
        const char* name;
        QByteArray feed;
        std::vector<SparkleAppcastItem> expected;
    } cases[] = {
        {"UTF-8 undeclared", cafeFeed({}, utf8), cafe},
        {"UTF-8 with its mark", cafeFeed({}, withMark), cafe},
        {"UTF-8 declared in other words", cafeFeed(u"<?xml version='1.0' encoding = 'Utf8'?>"_s, utf8), cafe},
        {"Latin-1 declared", cafeFeed(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"_s, latin1), cafe},
        {"Latin-1 declared after a UTF-8 mark",
            cafeFeed(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"_s, withMark),
            {release(u"2"_s, u"2"_s, u"CafÃ©"_s)}},
        {"UTF-16 with its mark", cafeFeed(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"_s, inUtf16LittleEndian), cafe},
        {"UTF-16 with its mark, big end first", cafeFeed({}, inUtf16BigEndian), cafe},
        {"UTF-16 told by its declaration", cafeFeed(u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>"_s, unmarked),
            cafe},
        {"UTF-8 undeclared, a comment first naming its encoding",
            cafeFeed(u"<!-- This feed uses UTF-8 encoding. -->"_s, utf8), cafe},
        {"UTF-8 undeclared, a style sheet first with the word in its address",
            cafeFeed(u"<?xml-stylesheet type=\"text/xsl\" href=\"encoding.xsl\"?>"_s, utf8), cafe},
        {"UTF-8 undeclared, a root attribute holding the word",
            utf8(u"<rss note=\"encoding='x'\"><channel><item><title>Café</title><sparkle:version>2</sparkle:version>"
                 u"</item></channel></rss>"_s),
            cafe},
        {"UTF-8 declared as UTF-16", cafeFeed(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"_s, utf8), {}},
        // An item ends before the first byte above ASCII, so a feed read as UTF-8 would return it.
        {"windows-1252 declared", latin1(u"<?xml version=\"1.0\" encoding=\"windows-1252\"?>"_s + brokenAt(u"é"_s)),
            {}},
        {"cp1252 declared", latin1(u"<?xml version=\"1.0\" encoding=\"cp1252\"?>"_s + brokenAt(u"é"_s)), {}},
        // A unit that does not decode breaks the document where it stands, as a bad byte of UTF-8
        // does: the items completed before it stay.
        {"UTF-16 with a trailing surrogate alone", inUtf16LittleEndian(brokenAt(QChar(0xDDFF))), first},
        {"UTF-16 with a leading surrogate alone, big end first", inUtf16BigEndian(brokenAt(QChar(0xD800))), first},
        {"UTF-16 with two leading surrogates", inUtf16LittleEndian(brokenAt(QString(2, QChar(0xD800)))), first},
        {"UTF-16 told by its declaration, a trailing surrogate alone",
            unmarked(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"_s + brokenAt(QChar(0xDC00))), first},
        {"UTF-16 ending in a leading surrogate", inUtf16LittleEndian(upToTheBreak + QChar(0xD800)), first},
        {"UTF-16 ending in a byte alone", inUtf16BigEndian(upToTheBreak) + '\0', first},
        {"UTF-8 with a bad byte where the UTF-16 feeds break",
            utf8(brokenAt({}))
                .replace("<title>ab",
                    "<title>a\xFF"
                    "b"),
            first},
        {"UTF-16 with a surrogate pair where the others break", inUtf16LittleEndian(brokenAt(u"\U0001F600"_s)),
            {release(u"1"_s, u"1"_s, u"first"_s), release(u"2"_s, u"2"_s, u"a\U0001F600b"_s)}},
        {"two encodings declared", cafeFeed(u"<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"latin1\"?>"_s, utf8),
            {}},
    };
    // Each row's whole vector is compared, so a row expecting the first item must get exactly that
    // one item and no partial second.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parseItems(row.feed), row.expected);
    }
}

// There are five broken shapes: a feed cut inside an attribute, close tags out of order, an
// undeclared entity, nesting 300 deep, and a feed ending inside a quoted value. Each must keep the
// two completed items and drop the third.
TEST(SparkleAppcastParserTest, KeepsTheItemsCompletedBeforeADocumentBreaks)
{
    const QByteArray two = "<item><sparkle:version>1</sparkle:version></item>"
                           "<item><sparkle:version>2</sparkle:version></item>";
    const std::vector<SparkleAppcastItem> expected{release(u"1"_s, u"1"_s), release(u"2"_s, u"2"_s)};
    const QByteArray cut = feedWithItems(two + "<item><sparkle:version>3</sparkle:version><enclosure url=\"htt");
    const QByteArray mismatched = feedWithItems(two + "<item><sparkle:version>3</sparkle:version></channel></item>");
    const QByteArray garbage = feedWithItems(two + "<item><sparkle:version>3</sparkle:version>&nbsp;</item>");
    // Nesting that deep is refused rather than followed.
    const QByteArray deep = feedWithItems(two + "<item><sparkle:version>3</sparkle:version>"
        + QByteArray("<x>").repeated(300) + QByteArray("</x>").repeated(300) + "</item>");
    // Unlike the others, this input is not wrapped by feedWithItems, so it simply stops inside the
    // url attribute's single-quoted value, with no closing tags after it.
    const QByteArray endsInAValue = "<rss><channel>" + two + "<item><enclosure url='htt";
    for (const QByteArray& broken : {cut, mismatched, garbage, deep, endsInAValue}) {
        // The last 60 bytes show where each feed breaks, which is what tells the rows apart.
        SCOPED_TRACE(broken.right(60).toStdString());
        EXPECT_EQ(parseItems(broken), expected);
    }
}

// Predefined entities and decimal and hexadecimal character references are resolved both in
// element text and in attribute values: by the expected item, &#x3E; gives >, &#50; gives the
// digit 2, and &#38; and &amp; each give an ampersand.
TEST(SparkleAppcastParserTest, ResolvesPredefinedEntitiesAndCharacterReferences)
{
    const QByteArray feed = feedWithItems("<item><title>Lumen &amp; Co &#8211; 2 &lt;&#x3E;</title>"
                                          "<enclosure url=\"https://downloads.example.com/a.zip?x=1&amp;y=2&#38;z=3\" "
                                          "sparkle:version=\"&#50;\" sparkle:shortVersionString=\"&quot;2&apos;\"/>"
                                          "</item>");
    // The short version is the three characters "2', which differ from the build 2, so the flag
    // stays false.
    const SparkleAppcastItem expected{.title = u"Lumen & Co \u2013 2 <>"_s,
        .shortVersionString = u"\"2'"_s,
        .buildVersion = u"2"_s,
        .downloadURL = u"https://downloads.example.com/a.zip?x=1&y=2&z=3"_s};
    EXPECT_EQ(parseItems(feed), std::vector{expected});
}

// A feed whose first item offers version 1 and whose second item is `item`, after `doctype`.
QByteArray feedAfter(const QByteArray& doctype, const QByteArray& item)
{
    // The first item needs nothing from the document type. A row expecting both items therefore
    // shows the document type was accepted, and a row expecting none shows the whole feed was
    // refused.
    return "<?xml version=\"1.0\"?>\n" + doctype
        + "\n<rss xmlns:sparkle=\"https://example.com/xml-namespaces/sparkle\"><channel>"
          "<item><sparkle:version>1</sparkle:version></item>"
        + item + "</channel></rss>\n";
}

// A feed whose document type declares `declarations` in its internal subset.
QByteArray feedDeclaring(const QByteArray& declarations, const QByteArray& item)
{
    return feedAfter("<!DOCTYPE rss [\n" + declarations + "]>", item);
}

// Entity `name` made of `count` references to entity `part`.
QByteArray entityOfReferences(const QByteArray& name, const QByteArray& part, int count)
{
    // For example, entityOfReferences("h", "k", 3) gives <!ENTITY h "&k;&k;&k;"> followed by a
    // newline.
    return "<!ENTITY " + name + " \"" + ("&" + part + ";").repeated(count) + "\">\n";
}

// An element with `count` attributes of its own, each given a default in the document type.
QByteArray defaultsFor(const QByteArray& element, int count)
{
    // For example, defaultsFor("e", 2) gives <!ATTLIST e d0 CDATA "x" d1 CDATA "x"> followed by a
    // newline.
    QByteArray declarations = "<!ATTLIST " + element;
    for (int index = 0; index < count; ++index)
        declarations += " d" + QByteArray::number(index) + " CDATA \"x\"";
    return declarations + ">\n";
}

// Any internal subset, even an empty one or one following an external identifier, makes the parser
// refuse the whole feed, so no entity or attribute default can reach an item. A document type that
// gives only a name, or only an external identifier, is accepted and its items are read.
TEST(SparkleAppcastParserTest, HonoursNothingADocumentTypeDeclares)
{
    // One general entity whose replacement text is 1024 x characters, the unit that the expansion
    // rows multiply.
    const QByteArray kibibyte = "<!ENTITY k \"" + QByteArray(1024, 'x') + "\">\n";
    const QByteArray versionTwo = "<item><sparkle:version>2</sparkle:version></item>";
    // Both items, which is what a feed whose document type was accepted returns.
    const std::vector<SparkleAppcastItem> both{release(u"1"_s, u"1"_s), release(u"2"_s, u"2"_s)};
    const struct {
        const char* name;
        QByteArray feed;
        std::vector<SparkleAppcastItem> expected;
    } rows[] = {
        {"an entity in text",
            feedDeclaring("<!ENTITY v \"2\">\n", "<item><sparkle:version>&v;</sparkle:version></item>"), {}},
        {"an entity in an attribute",
            feedDeclaring("<!ENTITY v \"2\">\n",
                "<item><enclosure url=\"https://x.example/a.zip\" sparkle:version=\"&v;\"/></item>"),
            {}},
        {"an attribute's default",
            feedDeclaring("<!ATTLIST enclosure sparkle:version CDATA \"2\">\n",
                "<item><enclosure url=\"https://x.example/a.zip\"/></item>"),
            {}},
        {"an empty internal subset", feedDeclaring({}, versionTwo), {}},
        {"an internal subset right after the name", feedAfter("<!DOCTYPE rss[]>", versionTwo), {}},
        {"an internal subset after an external one",
            feedAfter("<!DOCTYPE rss SYSTEM \"rss.dtd\" [<!ENTITY v \"2\">]>", versionTwo), {}},
        // 100 KB that would grow into a 2 MB download link.
        {"many references to one entity in an attribute",
            feedDeclaring(kibibyte,
                "<item><enclosure url=\"" + QByteArray("&k;").repeated(33'000) + "\" sparkle:version=\"2\"/></item>"),
            {}},
        // 4 MB that would be read whole into a title of a million characters.
        {"a million references in a title",
            feedDeclaring("<!ENTITY c \"x\">\n",
                "<item><title>" + QByteArray("&c;").repeated(1'000'000)
                    + "</title><sparkle:version>2</sparkle:version></item>"),
            {}},
        {"nested entities",
            feedDeclaring(kibibyte + entityOfReferences("h", "k", 100),
                "<item><title>" + QByteArray("&h;").repeated(100) + "</title>" + versionTwo.mid(6)),
            {}},
        // 60 KB: libxml2 would copy 3,000 defaults into each of 4,000 tags.
        {"thousands of defaults for thousands of elements",
            feedDeclaring(
                defaultsFor("e", 3000), "<item>" + QByteArray("<e/>").repeated(4000) + "</item>" + versionTwo),
            {}},
        {"only a name", feedAfter("<!DOCTYPE rss>", versionTwo), both},
        {"only an external document type, never loaded",
            feedAfter("<!DOCTYPE rss PUBLIC \"-//Example//DTD RSS//EN\" \"http://127.0.0.1:9/rss.dtd\">", versionTwo),
            both},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parseItems(row.feed), row.expected);
    }
}

// libxml2's allocations, counted for the life of the object, which may also hold the parse at one
// of them until a deadline has passed, as a busy machine would.
class ParserAllocations final {
public:
    // Zeroes the count and any hold, saves libxml2's current allocator functions with xmlMemGet,
    // and installs the counting versions. The saved free function is kept as it is, because frees
    // are not counted.
    ParserAllocations()
    {
        s_count = 0;
        s_holdAt = 0;
        xmlMemGet(&s_free, &s_malloc, &s_realloc, &s_strdup);
        xmlMemSetup(s_free, countedMalloc, countedRealloc, countedStrdup);
    }
    // Restores the saved functions, so counting lasts exactly as long as the object. Only one
    // object may be alive at a time, because a second would save the first one's counting
    // functions as the ones to restore.
    ~ParserAllocations() { xmlMemSetup(s_free, s_malloc, s_realloc, s_strdup); }

    // Copies are forbidden, since each object must install and restore the global allocator
    // exactly once.
    ParserAllocations(const ParserAllocations&) = delete;
    ParserAllocations& operator=(const ParserAllocations&) = delete;

    // How much the parser did with `feed`: its allocations in a parse (after a first one, which
    // sets up the parser's shared tables).
    static long of(const QByteArray& feed)
    {
        // Only the second parse runs while the local counter is alive. s_count is read into the
        // return value before the counter's destructor restores the allocator.
        parseItems(feed);
        const ParserAllocations counting;
        parseItems(feed);
        return s_count;
    }

    // The allocation numbered `allocation` (from 1) waits until `deadline` has passed.
    void holdAt(long allocation, QDeadlineTimer deadline)
    {
        // A hold at 0 never fires, because count() increments before it compares, so the count it
        // compares is always at least 1.
        s_holdAt = allocation;
        s_heldUntil = deadline;
    }

private:
    static void count()
    {
        // The wait happens inside libxml2's own allocation call, so time passes in the middle of
        // the parse without any change to the input.
        if (++s_count == s_holdAt) {
            while (!s_heldUntil.hasExpired())
                QThread::msleep(1);
        }
    }
    // Each counting function increments the count, may wait, and then forwards to the saved
    // libxml2 function with the same arguments.
    static void* countedMalloc(size_t size)
    {
        count();
        return s_malloc(size);
    }
    static void* countedRealloc(void* memory, size_t size)
    {
        count();
        return s_realloc(memory, size);
    }
    static char* countedStrdup(const char* text)
    {
        count();
        return s_strdup(text);
    }

    // The parse runs on the test's thread: plain statics do.
    static inline long s_count = 0;
    static inline long s_holdAt = 0;
    static inline QDeadlineTimer s_heldUntil;
    // These are the saved allocator functions: xmlMemGet fills them in the constructor, and the
    // destructor puts them back.
    static inline xmlFreeFunc s_free = nullptr;
    static inline xmlMallocFunc s_malloc = nullptr;
    static inline xmlReallocFunc s_realloc = nullptr;
    static inline xmlStrdupFunc s_strdup = nullptr;
};

// Each row places a fatal error early in the feed. The feed must give only the items completed
// before the error, and it must allocate exactly as much as its prefix up to the error alone, so
// nothing after the error is processed.
TEST(SparkleAppcastParserTest, ReadsNothingAfterTheDocumentsFirstError)
{
    // After such an error libxml2 would still read an internal subset, note its defaults and copy
    // them into every later tag, with no callback to stop it: the document's rest must cost the
    // parser nothing.
    const QByteArray defaultedRest = "\n<!DOCTYPE rss [\n" + defaultsFor("e", 1000)
        + "]>\n<rss xmlns:sparkle=\"https://example.com/xml-namespaces/sparkle\"><channel><item>"
        + QByteArray("<e/>").repeated(200)
        + "</item><item><sparkle:version>2</sparkle:version></item></channel></rss>\n";
    // feedWithItems({}) ends with the channel and rss close tags and a newline. Chopping those
    // leaves an open channel, to which the first complete item is appended.
    const QByteArray firstItem = feedWithItems({}).chopped(QByteArray("\n</channel></rss>\n").size())
        + "<item><sparkle:version>1</sparkle:version></item>";
    // Closes the title and the second item and finishes the feed, so the rows' rest would yield a
    // second item if the parser read on.
    const QByteArray restOfSecondItem = "</title><sparkle:version>2</sparkle:version></item></channel></rss>";
    const std::vector<SparkleAppcastItem> first{release(u"1"_s, u"1"_s)};
    const struct {
        const char* name;
        QByteArray upToTheError;
        QByteArray rest;
        std::vector<SparkleAppcastItem> expected;
    } rows[] = {
        {"a standalone that is neither yes nor no", "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"maybe\"?>",
            defaultedRest, {}},
        {"a declaration without its version", "<?xml encoding=\"utf-8\"?>", defaultedRest, {}},
        {"a misspelled encoding", "<?xml version=\"1.0\" encodng=\"utf-8\"?>", defaultedRest, {}},
        {"a version that is not 1.x", "<?xml version=\"2.0\"?>", defaultedRest, {}},
        {"a declaration after white space", " <?xml version=\"1.0\"?>", defaultedRest, {}},
        {"a Latin-1 byte in a comment", "<?xml version=\"1.0\"?>\n<!-- caf\xE9 -->", defaultedRest, {}},
        {"two dashes in a comment", "<?xml version=\"1.0\"?>\n<!-- a -- b -->", defaultedRest, {}},
        {"a processing instruction named XML", "<?xml version=\"1.0\"?>\n<?XML x?>", defaultedRest, {}},
        {"bare ampersands in a title", firstItem + "<item><title>&", QByteArray(100'000, '&') + restOfSecondItem,
            first},
        {"undeclared entities in a title", firstItem + "<item><title>&nbsp;",
            QByteArray("&nbsp;").repeated(20'000) + restOfSecondItem, first},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray feed = row.upToTheError + row.rest;
        EXPECT_EQ(parseItems(feed), row.expected);
        // Both counts come from of(), so each is measured after its own warm-up parse. Equal
        // counts mean the tail, however large, cost no allocation.
        EXPECT_EQ(ParserAllocations::of(feed), ParserAllocations::of(row.upToTheError));
    }
}

TEST(SparkleAppcastParserTest, NeverLoadsExternalEntities)
{
    // The server records every request and connection, so the assertions at the end can show
    // nothing was fetched.
    LoopbackHttpServer server;
    const QByteArray remote = server.url(u"/entity"_s).toUtf8();
    server.setResponse(u"/entity"_s, LoopbackHttpServer::Response::ok("<!ENTITY injected \"9.9\">"));
    // The server's address is named three times: as the external subset, as a general entity used
    // in the title, and as a parameter entity that the internal subset references.
    const QByteArray external = "<?xml version=\"1.0\"?>\n<!DOCTYPE rss SYSTEM \"" + remote
        + "\" [\n"
          "  <!ENTITY ext SYSTEM \""
        + remote
        + "\">\n"
          "  <!ENTITY % remote SYSTEM \""
        + remote
        + "\">\n"
          "  %remote;\n"
          "]>\n"
          "<rss><channel><item><title>&ext;</title>"
          "<sparkle:version>1.0</sparkle:version></item></channel></rss>";
    const QByteArray undeclared = feedAfter("<!DOCTYPE rss SYSTEM \"" + remote + "\">",
        "<item><title>&injected;</title><sparkle:version>2</sparkle:version></item>");

    // This feed has an internal subset, so it is refused whole and none of its references is
    // followed.
    EXPECT_TRUE(parseItems(external).empty());
    // This feed has only an external identifier, so it is read. The second item keeps its version
    // but gets no title: the entity declared only in the server's response is never expanded.
    EXPECT_EQ(parseItems(undeclared), (std::vector{release(u"1"_s, u"1"_s), release(u"2"_s, u"2"_s)}));
    // No request arrived and no connection was ever opened, so nothing was fetched, not even a
    // partial request.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(server.maxOpenConnections(), 0);
}

// An enclosure with more attributes than a tag may have, which would otherwise make an item.
const QByteArray crowdedEnclosure = tagWithAttributes("enclosure", 3000, "sparkle:version=\"2\"");

TEST(SparkleAppcastParserTest, EndsTheDocumentAtATagWithMoreAttributesThanAnyFeedNeeds)
{
    const std::vector<SparkleAppcastItem> first{release(u"1"_s, u"1"_s)};
    const std::vector<SparkleAppcastItem> both{release(u"1"_s, u"1"_s), release(u"2"_s, u"2"_s)};
    // This is the attribute count the tag scanner allows. The rows built from limit - 1 and limit
    // show which side of it each tag falls on.
    const int limit = SparkleTagScan::maxAttributesPerElement;
    const QByteArray version = "sparkle:version=\"2\"";
    // withItem always puts a complete first item before the item under test, so a refused tag
    // still leaves that item.
    const auto withItem = [](const QByteArray& enclosure) {
        return feedWithItems("<item><sparkle:version>1</sparkle:version></item><item>" + enclosure + "</item>");
    };
    const struct {
        const char* name;
        QByteArray feed;
        std::vector<SparkleAppcastItem> expected;
    } rows[] = {
        {"thousands of attributes", withItem(crowdedEnclosure), first},
        {"thousands of attributes in UTF-16", inUtf16(withItem(crowdedEnclosure), ByteOrder::littleEndFirst), first},
        {"at the limit with signs in the values", withItem(tagWithSignsInValues(limit - 1, version)), both},
        {"past the limit with signs in the values", withItem(tagWithSignsInValues(limit, version)), first},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parseItems(row.feed), row.expected);
    }
}

// An item offering version 2 inside `depth` elements that each declare `perElement` namespaces.
QByteArray itemInsideNamespaces(int depth, int perElement)
{
    // Builds depth nested x elements, where level L declares the prefixes pL_0 onward. For
    // example, itemInsideNamespaces(2, 1) gives <item><x xmlns:p0_0="u"><x
    // xmlns:p1_0="u"></x></x><sparkle:version>2</sparkle:version></item>.
    QByteArray open;
    for (int level = 0; level < depth; ++level) {
        open += "<x";
        for (int index = 0; index < perElement; ++index)
            open += " xmlns:p" + QByteArray::number(level) + "_" + QByteArray::number(index) + "=\"u\"";
        open += ">";
    }
    // All the x elements close before the version, so the version is read only if the parser got
    // past the deepest namespace scope.
    return "<item>" + open + QByteArray("</x>").repeated(depth) + "<sparkle:version>2</sparkle:version></item>";
}

// With the sparkle prefix already in scope, 9 levels of 7 make 63 + 1 = 64 namespaces, which are
// read, while 8 levels of 8 make 64 + 1 = 65, which end the document. The largest number of
// namespaces in scope that still lets the item be read is therefore 64.
TEST(SparkleAppcastParserTest, EndsTheDocumentAtMoreNamespacesInScopeThanAnyFeedNeeds)
{
    const std::vector<SparkleAppcastItem> first{release(u"1"_s, u"1"_s)};
    const std::vector<SparkleAppcastItem> both{release(u"1"_s, u"1"_s), release(u"2"_s, u"2"_s)};
    const struct {
        const char* name;
        QByteArray item;
        std::vector<SparkleAppcastItem> expected;
    } rows[] = {
        // The feed's own element declares the "sparkle" prefix: one namespace in scope already.
        {"at the limit", itemInsideNamespaces(9, 7), both},
        {"one past the limit", itemInsideNamespaces(8, 8), first},
        {"thousands of them", itemInsideNamespaces(200, 200), first},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            parseItems(feedWithItems("<item><sparkle:version>1</sparkle:version></item>" + row.item)), row.expected);
    }
}

// There are 2000 items, each with character references in the title and an entity in the url. All
// of them must be read, with none cut off by any limit on references, and the last must be fully
// decoded.
TEST(SparkleAppcastParserTest, ReadsALargeFeedDenseWithReferencesWhole)
{
    QByteArray items;
    for (int index = 1; index <= 2000; ++index) {
        const QByteArray version = QByteArray::number(index);
        items += "<item><title>&#76;&#117;&#109;&#101;&#110; &amp; &#67;&#111; " + version
            + "</title><enclosure url=\"https://x.example/" + version + ".zip?a=1&amp;b=2\" sparkle:version=\""
            + version + "\"/></item>";
    }
    const std::vector<SparkleAppcastItem> parsed = parseItems(feedWithItems(items));
    ASSERT_EQ(parsed.size(), 2000u);
    EXPECT_EQ(parsed.back().title, u"Lumen & Co 2000"_s);
    EXPECT_EQ(parsed.back().downloadURL, u"https://x.example/2000.zip?a=1&b=2"_s);
}

TEST(SparkleAppcastParserTest, AStoppedParseGivesNothing)
{
    std::stop_source stop;
    // The stop is requested before any parse starts.
    stop.request_stop();
    // A deadline of zero milliseconds has already expired when it is created.
    const QDeadlineTimer passed(0);
    const QByteArray feed = fixture(u"lumen-appcast.xml"_s);
    // Checks that the fixture yields items when the parse is not stopped, so the empty results
    // below come from stopping and not from the feed.
    ASSERT_FALSE(parseItems(feed).empty());
    // One pair stops by token with no deadline, and the other by deadline with a default token,
    // which can never be stopped.
    for (const auto& [token, deadline] :
        {std::pair{stop.get_token(), QDeadlineTimer(QDeadlineTimer::Forever)}, std::pair{std::stop_token(), passed}}) {
        const SparkleAppcastParser::FeedParse parse
            = SparkleAppcastParser::parseFeed(feed, {.stop = token, .deadline = deadline});
        // stopped is what tells an abandoned parse apart from a feed that simply has no items.
        EXPECT_TRUE(parse.stopped);
        EXPECT_TRUE(parse.items.empty());
        // latestCompatibleItem takes the same options and gives nullopt rather than choosing among
        // items it never read.
        EXPECT_EQ(
            SparkleAppcastParser::latestCompatibleItem(feed, kSonoma, true, {.stop = token, .deadline = deadline}),
            std::nullopt);
    }
}

TEST(SparkleAppcastParserTest, ADeadlineThatPassesDuringTheParseEndsItWithNothing)
{
    // Links with references, as many feeds' have, cost the parser an allocation each: its work is
    // spread over the whole feed.
    QByteArray items;
    for (int index = 1; index <= 2000; ++index) {
        const QByteArray version = QByteArray::number(index);
        items += "<item><title>Version " + version + "</title><enclosure url=\"https://x.example/app.zip?v=" + version
            + "&amp;os=mac\" sparkle:version=\"" + version + "\"/></item>";
    }
    const QByteArray feed = feedWithItems(items);
    ASSERT_EQ(parseItems(feed).size(), 2000u);
    // This count is taken without a hold, to find which allocation falls halfway through the
    // parse.
    const long allocations = ParserAllocations::of(feed);

    // The deadline is still ahead when the parse starts, and passes while the parser is halfway.
    const QDeadlineTimer deadline(std::chrono::seconds(1));
    // Created after of() has returned and restored the allocator, so its counting functions are
    // the only ones installed.
    ParserAllocations halfway;
    // The parse stalls at the middle allocation until the one-second deadline has expired, then
    // continues. The parser must notice that the deadline has passed and discard the items it has
    // already built rather than return half of them.
    halfway.holdAt(allocations / 2, deadline);
    const SparkleAppcastParser::FeedParse parse = SparkleAppcastParser::parseFeed(feed, {.deadline = deadline});
    EXPECT_TRUE(parse.stopped);
    EXPECT_TRUE(parse.items.empty());
}

TEST(SparkleAppcastParserTest, KeepsTheParsersMessagesOffStandardError)
{
    // Declared EBCDIC but written in ASCII: the conversion fails on the first bytes.
    const QByteArray feed = "<?xml version=\"1.0\" encoding=\"EBCDIC-US\"?>\n<rss><channel><item>"
                            "<sparkle:version>1</sparkle:version></item></channel></rss>";
    QTemporaryDir folder;
    // The capture sends standard error to a file in a temporary folder for as long as it lives.
    StandardErrorCapture capture(folder.filePath(u"stderr.txt"_s));
    EXPECT_TRUE(parseItems(feed).empty());
    // Empty captured text shows that libxml2's error report about the failed conversion was not
    // printed.
    EXPECT_EQ(capture.text(), QByteArray());
}

// Each item is tried alone against 14.0.0, with and without prereleases. macos and OSX, in any
// letter case and with padding, count as this system, and so does an operating system that is
// empty, blank or missing, while names such as macos-arm64 do not. A minimum system version is
// trimmed and compared by its numbers. A prerelease marker in either version, or any non-blank
// channel, needs prereleases. An item with no version is never chosen.
TEST(SparkleAppcastSelectionTest, AcceptsOnlyItemsThisSystemMayInstall)
{
    struct Row {
        const char* name;
        SparkleAppcastItem item;
        bool withoutPrereleases;
        bool withPrereleases;
    };
    // on, needing and onChannel each vary one field of a plain 2.0 item, so each row tests a
    // single rule.
    const auto on = [](std::optional<QString> system) {
        return SparkleAppcastItem{.shortVersionString = u"2.0"_s, .operatingSystem = std::move(system)};
    };
    const auto needing = [](QString minimum) {
        return SparkleAppcastItem{.shortVersionString = u"2.0"_s, .minimumSystemVersion = std::move(minimum)};
    };
    const auto onChannel = [](QString channel) {
        return SparkleAppcastItem{.shortVersionString = u"2.0"_s, .channel = std::move(channel)};
    };
    const std::vector<Row> rows{
        {"no operating system", on(std::nullopt), true, true},
        {"macos", on(u"macos"_s), true, true},
        {"padded mixed-case macOS", on(u"  MacOS \n"_s), true, true},
        {"OSX", on(u"OSX"_s), true, true},
        {"empty operating system", on(u""_s), true, true},
        {"blank operating system", on(u"   "_s), true, true},
        {"windows", on(u"windows"_s), false, false},
        {"linux", on(u"linux"_s), false, false},
        {"macos-arm64", on(u"macos-arm64"_s), false, false},
        {"minimum equal to the running version", needing(u"14.0.0"_s), true, true},
        {"minimum 14.0", needing(u"14.0"_s), true, true},
        {"minimum 13.6", needing(u" 13.6 "_s), true, true},
        {"blank minimum", needing(u"  "_s), true, true},
        {"minimum 14.0.1", needing(u"14.0.1"_s), false, false},
        {"minimum 15", needing(u"15"_s), false, false},
        {"hyphenated prerelease", release(u"2.0-beta.1"_s), false, true},
        {"glued prerelease tag", release(u"2.0b3"_s), false, true},
        {"prerelease only in the build", release({}, u"2.0-rc.1"_s), false, true},
        {"release on the beta channel", onChannel(u"beta"_s), false, true},
        {"release on the nightly channel", onChannel(u"nightly"_s), false, true},
        {"blank channel", onChannel(u"  "_s), true, true},
        {"no version at all", release({}, {}), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // has_value reduces the selection to accepted or refused, since with one item the only
        // possible choice is that item.
        EXPECT_EQ(SparkleAppcastParser::selectHighestCompatible({row.item}, kSonoma, false).has_value(),
            row.withoutPrereleases);
        EXPECT_EQ(
            SparkleAppcastParser::selectHighestCompatible({row.item}, kSonoma, true).has_value(), row.withPrereleases);
    }
}

// Short versions are compared by their numbers, so 1.10 beats 1.9 and 1.4 ties with 1.4.0. Builds
// decide only between equal versions, and only when both items have one. A tie goes to the item
// listed first.
TEST(SparkleAppcastSelectionTest, PicksTheNewestVersionThenTheNewestBuildThenTheFirst)
{
    struct Row {
        const char* name;
        std::vector<SparkleAppcastItem> items;
        bool includePrereleases;
        std::optional<QString> title;
    };
    // In the last rows, an item whose version came from its build is compared with the other
    // item's build: 25 against build 53 loses, and 54 beats it. Against an item without a build,
    // versions are compared, so 25 beats 1.5.2.
    const std::vector<Row> rows{
        {"nothing to choose from", {}, true, std::nullopt},
        {"not in version order",
            {release(u"1.2"_s, {}, u"a"_s), release(u"3.0"_s, {}, u"b"_s), release(u"2.5"_s, {}, u"c"_s)}, false,
            u"b"_s},
        {"1.10 after 1.9", {release(u"1.10"_s, {}, u"a"_s), release(u"1.9"_s, {}, u"b"_s)}, false, u"a"_s},
        {"a release after its prerelease", {release(u"2.0-beta.1"_s, {}, u"a"_s), release(u"2.0"_s, {}, u"b"_s)}, true,
            u"b"_s},
        {"a release after its prerelease, listed first",
            {release(u"2.0"_s, {}, u"a"_s), release(u"2.0-beta.1"_s, {}, u"b"_s)}, true, u"a"_s},
        {"the prerelease is skipped without prereleases",
            {release(u"2.0-beta.1"_s, {}, u"a"_s), release(u"1.9"_s, {}, u"b"_s)}, false, u"b"_s},
        {"the newer build of the same version",
            {release(u"1.4"_s, u"200"_s, u"a"_s), release(u"1.4"_s, u"201"_s, u"b"_s)}, false, u"b"_s},
        {"the newer build of the same version, listed first",
            {release(u"1.4"_s, u"201"_s, u"a"_s), release(u"1.4"_s, u"200"_s, u"b"_s)}, false, u"a"_s},
        {"builds count only when both have one", {release(u"1.4"_s, {}, u"a"_s), release(u"1.4"_s, u"201"_s, u"b"_s)},
            false, u"a"_s},
        {"equal items: the first", {release(u"1.4"_s, u"200"_s, u"a"_s), release(u"1.4"_s, u"200"_s, u"b"_s)}, false,
            u"a"_s},
        {"versions that compare the same: the first", {release(u"1.4"_s, {}, u"a"_s), release(u"1.4.0"_s, {}, u"b"_s)},
            false, u"a"_s},
        // A version taken from a build meets the other item's build, in either order.
        {"an old beta known by its build before the release",
            {release(u"25"_s, u"25"_s, u"a"_s), release(u"1.5.2"_s, u"53"_s, u"b"_s)}, false, u"b"_s},
        {"an old beta known by its build after the release",
            {release(u"1.5.2"_s, u"53"_s, u"a"_s), release(u"25"_s, u"25"_s, u"b"_s)}, false, u"a"_s},
        {"a later build without a short version",
            {release(u"1.5.2"_s, u"53"_s, u"a"_s), release(u"54"_s, u"54"_s, u"b"_s)}, false, u"b"_s},
        {"the same build with and without a short version: the first",
            {release(u"53"_s, u"53"_s, u"a"_s), release(u"1.5.2"_s, u"53"_s, u"b"_s)}, false, u"a"_s},
        {"against an item without a build, versions meet as before",
            {release(u"1.5.2"_s, {}, u"a"_s), release(u"25"_s, u"25"_s, u"b"_s)}, false, u"b"_s},
        {"two items known by their builds", {release(u"9"_s, u"9"_s, u"a"_s), release(u"10"_s, u"10"_s, u"b"_s)}, false,
            u"b"_s},
    };
    // The selection always runs against 14.0.0, so none of these rows is decided by a minimum
    // system version.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(chosenTitle(row.items, kSonoma, row.includePrereleases), row.title);
    }
}

// Short versions are trimmed and compared first, by their numbers, so 1.10 is newer than 1.2 and
// 1.2.0 equals 1.2. Builds are compared only when the short versions tie and both sides have a
// build, so 101 beats 100 but an item with no build is never newer by build.
TEST(SparkleAppcastNewerTest, ComparesShortVersionsThenBuilds)
{
    struct Row {
        QString itemShort;
        QString itemBuild;
        QString installedShort;
        QString installedBuild;
        bool newer;
    };
    // When the installed short version is missing or blank, the item's version meets the installed
    // build: 300 beats 200, 2.0 loses to 100, and 2.0 beats 1.5. With nothing installed, any
    // versioned item is newer, and an item whose short version is blank is never newer. An item
    // known only by its build meets the installed build, so 25 loses to 53 and 54 beats it, unless
    // that build is blank, in which case 25 meets 1.5.2 and wins.
    const std::vector<Row> rows{
        {u"1.10"_s, {}, u"1.2"_s, {}, true},
        {u"1.1"_s, u"999"_s, u"1.2"_s, u"1"_s, false},
        {u"1.2"_s, u"101"_s, u"1.2"_s, u"100"_s, true},
        {u"1.2"_s, u"99"_s, u"1.2"_s, u"100"_s, false},
        {u"1.2"_s, {}, u"1.2"_s, u"100"_s, false},
        {u"1.2"_s, u"101"_s, u"1.2"_s, {}, false},
        {u"1.2"_s, {}, u"1.2"_s, {}, false},
        {u" 2.0 "_s, {}, u"\t1.0\n"_s, {}, true},
        {u"1.2.0"_s, u" 101 "_s, u"1.2"_s, u"100"_s, true},
        // Without two short versions the item's version meets whichever installed one is there.
        {u"300"_s, u"300"_s, {}, u"200"_s, true},
        {u"2.0"_s, {}, {}, u"100"_s, false},
        {u"2.0"_s, {}, u"   "_s, u"1.5"_s, true},
        {u"2.0"_s, {}, {}, {}, true},
        {u"   "_s, u"5"_s, u"1.0"_s, {}, false},
        // An item known only by its build meets the installed build, when there is one.
        {u"25"_s, u"25"_s, u"1.5.2"_s, u"53"_s, false},
        {u"25"_s, u"25"_s, u"1.5.1"_s, u"52"_s, false},
        {u"54"_s, u"54"_s, u"1.5.2"_s, u"53"_s, true},
        {u"53"_s, u"53"_s, u"1.5.2"_s, u" 53 "_s, false},
        {u"25"_s, u"25"_s, u"1.5.2"_s, u"  "_s, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(("item " + row.itemShort + "/" + row.itemBuild + " installed " + row.installedShort + "/"
            + row.installedBuild)
                         .toStdString());
        // release sets the from-build flag only when the two strings are identical, so 25 with 25
        // is an item known only by its build, while 1.2.0 with " 101 " is not.
        const SparkleAppcastItem item = release(row.itemShort, row.itemBuild);
        // The installed versions are passed in as they are, untrimmed, so the padding in some rows
        // reaches isItemNewer itself.
        EXPECT_EQ(SparkleAppcastParser::isItemNewer(item, row.installedShort, row.installedBuild), row.newer);
    }
}

} // namespace
