/*
 * Tests SparkleTagScan::firstCrowdedStartTag, which returns the byte offset of the first start tag
 * carrying more than maxAttributesPerElement attributes, or -1 when there is none. The tests build
 * tags at and one past the limit, then place them in long runs of text and equal signs, in quoted
 * values and at every small offset, to check where the scan counts attributes and where it does
 * not.
 */
#include "core/sparkle/SparkleTagScan.h"

#include "tests/core/sparkle/AppcastTestValues.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

using AppcastTestValues::tagWithSignsInValues;
using SparkleTagScan::maxAttributesPerElement;

// Every crowded or at-limit tag in these tests is an "enclosure" element with the given number of
// attributes.
QByteArray tagWithAttributes(int count)
{
    return AppcastTestValues::tagWithAttributes("enclosure", count);
}

// Each expected value is the offset of the crowded tag's '<'. "<rss>" is five bytes, so a tag
// right after it is at 5, and after the 5000 bytes of text it is at 5005. Equal signs in text or
// in quoted values count as no attributes. A tag cut off by chopped(2) at the very end still
// counts.
TEST(SparkleTagScanTest, FindsTheFirstStartTagWithMoreAttributesThanTheLimit)
{
    const QByteArray atLimit = tagWithAttributes(maxAttributesPerElement);
    const QByteArray crowded = tagWithAttributes(maxAttributesPerElement + 1);
    const QByteArray text(5000, 'x');
    const QByteArray equalSigns(5000, '=');
    const struct {
        const char* name;
        QByteArray document;
        qsizetype expected;
    } rows[] = {
        {"no tag", text, -1},
        {"a tag at the limit", "<rss>" + atLimit + "</rss>", -1},
        {"a tag past the limit", "<rss>" + crowded + "</rss>", 5},
        {"past the limit after long text", "<rss>" + text + crowded, 5 + text.size()},
        {"the first of two", "<rss>" + crowded + text + crowded, 5},
        {"past the limit with spaces around the signs",
            "<rss><item" + QByteArray(" a = 'x'").repeated(maxAttributesPerElement + 1) + ">", 5},
        {"signs in text after a short tag", "<rss>" + equalSigns + "</rss>", -1},
        {"signs in quotes", "<rss><item a=\"" + equalSigns + "\"/></rss>", -1},
        {"a tag at the limit before long text", "<rss>" + atLimit + text + "</rss>", -1},
        {"at the very end", text + crowded.chopped(2), text.size()},
        {"at the limit with signs in the values", "<rss>" + tagWithSignsInValues(maxAttributesPerElement), -1},
        {"past the limit with signs in the values", "<rss>" + tagWithSignsInValues(maxAttributesPerElement + 1), 5},
        {"at the limit with signs in the values after long text",
            "<rss>" + text + tagWithSignsInValues(maxAttributesPerElement) + text, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SparkleTagScan::firstCrowdedStartTag(row.document), row.expected);
    }
}

// The expected offset is lead.size(), that is 5 plus the offset, for each of the 300 placements.
TEST(SparkleTagScanTest, FindsACrowdedTagWhereverItStartsInLongText)
{
    // Every offset of the tag against the blocks the scan may look at whole.
    const QByteArray crowded = tagWithAttributes(maxAttributesPerElement + 1);
    for (int offset = 0; offset < 300; ++offset) {
        SCOPED_TRACE(offset);
        const QByteArray lead = "<rss>" + QByteArray(offset, 'x');
        EXPECT_EQ(SparkleTagScan::firstCrowdedStartTag(lead + crowded + "</rss>"), lead.size());
    }
}

} // namespace
