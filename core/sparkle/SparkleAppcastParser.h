#pragma once

#include "core/sparkle/SparkleAppcastItem.h"
#include "kit/localization/TruneLanguage.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <stop_token>
#include <vector>

// Reads appcast feeds (RSS documents whose items describe the releases of one application),
// chooses the newest release the running system may install, and tells whether it is newer than
// the installed application. Pure functions on values: no state, any thread, nothing fails.
// Hostile feeds stay small: everything a feed's own entities expand to, in text and attributes
// together, counts against expansionBudget(feed size) as it grows, and past it the feed is
// malformed there; so is a start tag with more attributes than any feed needs.
namespace SparkleAppcastParser {

// Feeds larger than this (5 MiB) are never parsed.
inline constexpr qint64 maxFeedBytes = 5'242'880;

// What a feed's entities may expand to in all: in proportion to the feed, never above maxFeedBytes.
inline constexpr qint64 expansionBytesPerFeedByte = 4;
qint64 expansionBudget(qint64 feedBytes);

// The running system's version as "major.minor.patch", all three always present ("14.5.0").
QString currentMacOSVersionString();

// The items of the feed in document order. Only elements and attributes directly inside an
// "item" describe it; those of nested elements (delta updates, informational updates ...) are
// skipped. An item without any version is dropped. Empty or oversized data gives no items, a
// malformed document the items completed before the error. External entities are never loaded.
// Of an item's release-notes links (one per xml:lang, in many feeds), the one in no stated
// language wins, else the English one, else the first; the item's link stands in for none.
std::vector<SparkleAppcastItem> parseItems(const QByteArray& data);

struct FeedParse {
    std::vector<SparkleAppcastItem> items; // as parseItems gives them; none when stopped
    bool stopped = false;                  // `stop` was requested before the parse ended
    qint64 expandedBytes = 0;              // spent from the expansion budget
};

// parseItems that ends promptly once `stop` is requested (from any thread), with no items. A
// release-notes link in `notesLanguage`, the interface language, wins over every other.
FeedParse parseFeed(
    const QByteArray& data, std::stop_token stop = {}, std::optional<TruneLanguage> notesLanguage = std::nullopt);

// The newest of the items that may be installed on `currentMacOSVersion`: right operating system,
// a minimum system version not above the running one and, unless `includePrereleases`, neither a
// prerelease version nor a release on a named channel. Versions are compared by
// VersionComparator, builds break ties; of equal items the earliest in the feed wins. A version an
// item took from its build is compared with the other item's build, when that has one.
std::optional<SparkleAppcastItem> selectHighestCompatible(
    const std::vector<SparkleAppcastItem>& items, QStringView currentMacOSVersion, bool includePrereleases);

// selectHighestCompatible over parseFeed(data, stop, notesLanguage): nullopt once stopped.
std::optional<SparkleAppcastItem> latestCompatibleItem(const QByteArray& data, QStringView currentMacOSVersion,
    bool includePrereleases, std::stop_token stop = {}, std::optional<TruneLanguage> notesLanguage = std::nullopt);

// Whether the item is newer than the installed application with these versions: the short
// versions decide, the builds break a tie; without two short versions the item's effective
// version is compared with whichever installed version is there. A version the item took from
// its build is compared with the installed build, when there is one.
bool isItemNewer(const SparkleAppcastItem& item, QStringView installedShortVersion, QStringView installedBuildVersion);

} // namespace SparkleAppcastParser
