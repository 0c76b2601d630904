#pragma once

#include "core/sparkle/SparkleAppcastItem.h"
#include "kit/localization/TruneLanguage.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringView>

#include <optional>
#include <stop_token>
#include <vector>

// Reads appcast feeds (RSS documents whose items describe the releases of one application),
// chooses the newest release the running system may install, and tells whether it is newer than
// the installed application. Pure functions on values: no state, any thread, nothing fails.
// A parse's work stays in proportion to the feed's bytes, whatever the feed declares: a feed is
// read as UTF-8 (converted from ISO-8859-1 or UTF-16 where it is written so, and not read in any
// other encoding), its document type declares nothing (one with an internal subset ends the
// document there, whatever comes before it), a start tag with more attributes than any feed needs
// is the document's error, and nothing after the document's first error is read.
namespace SparkleAppcastParser {

// Feeds larger than this (5 MiB) are never parsed.
inline constexpr qint64 maxFeedBytes = 5'242'880;

// The running system's version as "major.minor.patch", all three always present ("14.5.0").
QString currentMacOSVersionString();

// The items of the feed in document order. Only elements and attributes directly inside an
// "item" describe it; those of nested elements (delta updates, informational updates ...) are
// skipped. An item without any version is dropped. Empty or oversized data gives no items, a
// malformed document the items completed before the error. No entity is ever loaded or expanded
// but the predefined ones and character references. Of an item's release-notes links (one per
// xml:lang, in many feeds), the one in no stated language wins, else the English one, else the
// first; the item's link stands in for none.
std::vector<SparkleAppcastItem> parseItems(const QByteArray& data);

struct FeedParse {
    std::vector<SparkleAppcastItem> items; // as parseItems gives them; none when stopped
    bool stopped = false;                  // `stop` was requested or `deadline` passed before it ended
};

struct FeedParseOptions {
    std::stop_token stop = {};                                 // ends the parse, from any thread
    QDeadlineTimer deadline = QDeadlineTimer::Forever;         // ends the parse once it has passed
    std::optional<TruneLanguage> notesLanguage = std::nullopt; // the interface language
};

// parseItems that ends promptly, with no items, once `options.stop` is requested or
// `options.deadline` has passed. A release-notes link in `options.notesLanguage` wins over every
// other.
FeedParse parseFeed(const QByteArray& data, FeedParseOptions options = {});

// The newest of the items that may be installed on `currentMacOSVersion`: right operating system,
// a minimum system version not above the running one and, unless `includePrereleases`, neither a
// prerelease version nor a release on a named channel. Versions are compared by
// VersionComparator, builds break ties; of equal items the earliest in the feed wins. A version an
// item took from its build is compared with the other item's build, when that has one.
std::optional<SparkleAppcastItem> selectHighestCompatible(
    const std::vector<SparkleAppcastItem>& items, QStringView currentMacOSVersion, bool includePrereleases);

// selectHighestCompatible over parseFeed(data, options): nullopt once stopped.
std::optional<SparkleAppcastItem> latestCompatibleItem(
    const QByteArray& data, QStringView currentMacOSVersion, bool includePrereleases, FeedParseOptions options = {});

// Whether the item is newer than the installed application with these versions: the short
// versions decide, the builds break a tie; without two short versions the item's effective
// version is compared with whichever installed version is there. A version the item took from
// its build is compared with the installed build, when there is one.
bool isItemNewer(const SparkleAppcastItem& item, QStringView installedShortVersion, QStringView installedBuildVersion);

} // namespace SparkleAppcastParser
