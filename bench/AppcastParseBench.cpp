// Parses generated appcast feeds (releases shaped like real ones: titles, dates, versions as
// elements and as enclosure attributes, release-notes links, CDATA descriptions, delta enclosures)
// the way the update checker does, in this process, against a bare libxml2 SAX2 pass over the same
// bytes: the same parser context and options with handlers that do nothing. The two run one after
// the other in every round, and the medians are compared. The memory each adds at its peak is
// measured in forked copies of this process, also in turns.
//
//   bench_appcast_parse [--runs N]
//
// Goals, for feeds of 2,000 (about 1.1 MB) and 8,000 releases (about 4.5 MB): our median time at
// most 1.5 times the bare pass's, our added memory at most twice its.
#include "bench/BenchSupport.h"
#include "bench/ProcessMeasurement.h"
#include "core/sparkle/SparkleAppcastParser.h"

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

#include <cstdio>
#include <optional>

namespace {

QByteArray number(int value)
{
    return QByteArray::number(value);
}

// Release `index` of a feed listed newest first, as most feeds are.
QByteArray release(int index, int count)
{
    const int serial = count - index;
    const QByteArray version = number(serial / 100) + '.' + number(serial / 10 % 10) + '.' + number(serial % 10);
    const QByteArray build = number(1000 + serial);
    const QByteArray previous = number(999 + serial);
    QByteArray item = "    <item>\n"
                      "      <title>Version "
        + version
        + "</title>\n"
          "      <pubDate>Mon, "
        + number(1 + serial % 28)
        + " May 2024 10:00:00 +0000</pubDate>\n"
          "      <sparkle:minimumSystemVersion>12.0</sparkle:minimumSystemVersion>\n"
          "      <sparkle:releaseNotesLink>https://lumen.example.com/notes/"
        + version
        + ".html</sparkle:releaseNotesLink>\n"
          "      <description><![CDATA[<p>Faster sync.</p>]]></description>\n"
          "      <enclosure url=\"https://downloads.example.com/lumen/Lumen-"
        + version + ".zip\" sparkle:version=\"" + build + "\" sparkle:shortVersionString=\"" + version
        + "\" length=\"18422311\" type=\"application/octet-stream\"/>\n";
    if (index % 10 == 0) {
        item += "      <sparkle:deltas>\n"
                "        <enclosure url=\"https://downloads.example.com/lumen/Lumen"
            + build + "-" + previous + ".delta\" sparkle:version=\"" + build + "\" sparkle:deltaFrom=\"" + previous
            + "\" length=\"1202933\" type=\"application/octet-stream\"/>\n"
              "      </sparkle:deltas>\n";
    }
    return item + "    </item>\n";
}

QByteArray appcast(int items)
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<rss version=\"2.0\" xmlns:sparkle=\"https://example.com/xml-namespaces/sparkle\">\n"
                      "  <channel>\n"
                      "    <title>Lumen Notes Changelog</title>\n"
                      "    <link>https://lumen.example.com/</link>\n";
    for (int index = 0; index < items; ++index)
        feed += release(index, items);
    return feed + "  </channel>\n</rss>\n";
}

void ignoreElementStart(
    void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int, const xmlChar**)
{
}

void ignoreElementEnd(void*, const xmlChar*, const xmlChar*, const xmlChar*)
{
}

void ignoreText(void*, const xmlChar*, int)
{
}

void ignoreError(void*, xmlError*)
{
}

// libxml2 reading the feed and reporting every element and text to handlers that keep nothing.
size_t barePass(const QByteArray& feed)
{
    xmlParserCtxt* context = xmlCreateMemoryParserCtxt(feed.constData(), int(feed.size()));
    xmlSAXVersion(context->sax, 2);
    context->sax->startElementNs = ignoreElementStart;
    context->sax->endElementNs = ignoreElementEnd;
    context->sax->characters = ignoreText;
    context->sax->ignorableWhitespace = ignoreText;
    context->sax->cdataBlock = ignoreText;
    context->sax->serror = ignoreError;
    xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlParseDocument(context);
    const size_t consumed = static_cast<size_t>(xmlByteConsumed(context));
    xmlFreeDoc(context->myDoc);
    xmlFreeParserCtxt(context);
    return consumed;
}

struct Judged {
    double anchorMs;
    double oursMs;
    double anchorMebibytes;
    double oursMebibytes;
};

std::optional<Judged> judge(const QByteArray& feed, int runs)
{
    size_t releases = 0;
    size_t consumed = 0;
    const std::function<void()> anchor = [&] { consumed = barePass(feed); };
    const std::function<void()> ours = [&] { releases = SparkleAppcastParser::parseItems(feed).size(); };
    const std::vector<std::vector<double>> times = interleavedMilliseconds(runs, {anchor, ours});
    std::vector<double> anchorMemory;
    std::vector<double> ourMemory;
    for (int round = 0; round < 3; ++round) {
        const std::optional<double> anchorAdded = peakAddedMebibytes(anchor);
        const std::optional<double> oursAdded = peakAddedMebibytes(ours);
        if (!anchorAdded || !oursAdded)
            return std::nullopt;
        anchorMemory.push_back(*anchorAdded);
        ourMemory.push_back(*oursAdded);
    }
    if (releases == 0 || consumed < static_cast<size_t>(feed.size()) / 2)
        return std::nullopt;
    const Judged judged{.anchorMs = median(times[0]),
        .oursMs = median(times[1]),
        .anchorMebibytes = median(anchorMemory),
        .oursMebibytes = median(ourMemory)};
    std::printf("%.2f MB, %zu releases: bare SAX2 pass %.2f ms %.2f MiB, ours %.2f ms %.2f MiB "
                "(medians of %d interleaved runs, memory of 3)\n",
        feed.size() / 1e6, releases, judged.anchorMs, judged.anchorMebibytes, judged.oursMs, judged.oursMebibytes,
        runs);
    return judged;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 21;
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    if (!readBenchOptions(arguments, {{QLatin1String("--runs"), &runs}})) {
        std::fprintf(stderr, "usage: bench_appcast_parse [--runs N]\n");
        return 2;
    }
    xmlInitParser();
    const std::optional<Judged> small = judge(appcast(2'000), runs);
    const std::optional<Judged> large = judge(appcast(8'000), runs);
    if (!small || !large) {
        std::fprintf(stderr, "a parse of the generated feed failed\n");
        return 1;
    }
    BenchGoals goals;
    goals.atMost("appcast_time_1mb", small->oursMs / small->anchorMs, 1.5);
    goals.atMost("appcast_time_4mb", large->oursMs / large->anchorMs, 1.5);
    goals.atMost("appcast_memory_1mb", small->oursMebibytes / small->anchorMebibytes, 2.0);
    goals.atMost("appcast_memory_4mb", large->oursMebibytes / large->anchorMebibytes, 2.0);
    return goals.finish();
}
