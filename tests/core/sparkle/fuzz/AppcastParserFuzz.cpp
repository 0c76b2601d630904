// libFuzzer target: any input must parse or fail cleanly without a sanitizer report, and what the
// parse yields must stay in proportion to the input: the items' texts within what the feed holds,
// as nothing a feed declares expands. Run it with scripts/fuzz-appcast, which also bounds the time
// and memory of every input.

#include "core/sparkle/SparkleAppcastParser.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

qint64 textSize(const std::optional<QString>& text)
{
    return text ? text->size() : 0;
}

// UTF-16 units: never more than the bytes they were read from, in any encoding read.
qint64 textSize(const SparkleAppcastItem& item)
{
    return item.title.size() + item.shortVersionString.size() + item.buildVersion.size() + textSize(item.downloadURL)
        + textSize(item.releaseNotesURL) + textSize(item.minimumSystemVersion) + textSize(item.operatingSystem)
        + textSize(item.pubDate) + textSize(item.channel);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray feed(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const SparkleAppcastParser::FeedParse parse = SparkleAppcastParser::parseFeed(feed);
    if (parse.stopped)
        std::abort();
    // Each piece of text fills one field; a build version may stand in for a missing short version
    // and a link for a missing release-notes link, so a piece may be held twice.
    qint64 held = 0;
    for (const SparkleAppcastItem& item : parse.items)
        held += textSize(item);
    if (held > 2 * feed.size())
        std::abort();
    return 0;
}
