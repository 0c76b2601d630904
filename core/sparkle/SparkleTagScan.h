#pragma once

#include <QByteArrayView>

// Finds start tags with more attributes than any feed needs, before the XML parser sees them: the
// parser compares every attribute of an element with all the ones before it, so one element with
// hundreds of thousands of attributes would keep it busy for minutes.
namespace SparkleTagScan {

// More attributes than this on one element make the document malformed there.
inline constexpr int maxAttributesPerElement = 256;

// The offset of the first start tag with more than maxAttributesPerElement attributes in a
// document in UTF-8, the form the parser reads; -1 when there is none. A tag reaches to its ">"
// or to the next "<", and an attribute is an "=" outside quotes, so every real start tag is
// counted exactly; markup-like text (in comments, CDATA sections) may count too.
qsizetype firstCrowdedStartTag(QByteArrayView document);

} // namespace SparkleTagScan
