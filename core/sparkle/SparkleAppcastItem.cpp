/*
 * Gives an item its shown version and a hash that agrees with its field-by-field equality, so
 * items can key Qt hash containers.
 */
#include "core/sparkle/SparkleAppcastItem.h"

const QString& SparkleAppcastItem::effectiveVersion() const
{
    return shortVersionString.isEmpty() ? buildVersion : shortVersionString;
}

size_t qHash(const SparkleAppcastItem& item, size_t seed)
{
    // Hashing the presence flag with the text keeps a missing value and an empty string apart, as
    // operator== does.
    const auto optional
        = [](const std::optional<QString>& text) { return std::pair(text.has_value(), text.value_or(QString())); };
    return qHashMulti(seed, item.title, item.shortVersionString, item.buildVersion, item.shortVersionFromBuild,
        optional(item.downloadURL), optional(item.releaseNotesURL), optional(item.minimumSystemVersion),
        optional(item.operatingSystem), optional(item.pubDate), optional(item.channel));
}
