#include "core/sparkle/SparkleTagScan.h"

#include <algorithm>
#include <cstring>

namespace SparkleTagScan {
namespace {

// A character that is not ASCII: it may start a name.
constexpr unsigned char otherCharacter = 0x80;

// The bytes of a document in UTF-8.
class ByteUnits {
public:
    explicit ByteUnits(QByteArrayView document)
        : m_bytes(reinterpret_cast<const unsigned char*>(document.data()))
        , m_count(document.size())
    {
    }

    qsizetype count() const { return m_count; }
    qsizetype byteOffset(qsizetype unit) const { return unit; }
    unsigned char operator[](qsizetype unit) const { return m_bytes[unit]; }
    // The first `character` in [from, end); `end` when there is none.
    qsizetype next(unsigned char character, qsizetype from, qsizetype end) const
    {
        const void* found = std::memchr(m_bytes + from, character, size_t(end - from));
        return found ? static_cast<const unsigned char*>(found) - m_bytes : end;
    }
    // How many times `character` occurs in [from, end).
    qsizetype occurrences(unsigned char character, qsizetype from, qsizetype end) const
    {
        return std::count(m_bytes + from, m_bytes + end, character);
    }

    // The first "<" at or after `from` that no other "<" follows within the limit's length: only
    // its tag may hold more attributes than the limit. Such a run holds a whole aligned block
    // without "<", which most documents never have, and blocks are looked at whole.
    qsizetype nextLongTagStart(qsizetype from) const
    {
        for (qsizetype block = (from / blockSize + 1) * blockSize; block + blockSize <= m_count; block += blockSize) {
            if (blockHolds('<', block))
                continue;
            const void* opening = memrchr(m_bytes + from, '<', size_t(block - from));
            if (opening)
                return static_cast<const unsigned char*>(opening) - m_bytes;
            from = block + blockSize;
        }
        return m_count;
    }

private:
    // Any run of maxAttributesPerElement bytes holds a whole aligned block of this size.
    static constexpr qsizetype blockSize = (maxAttributesPerElement + 1) / 2;

    bool blockHolds(unsigned char character, qsizetype block) const
    {
        unsigned char found = 0;
        for (qsizetype index = 0; index < blockSize; ++index)
            found |= static_cast<unsigned char>(m_bytes[block + index] == character);
        return found != 0;
    }

    const unsigned char* m_bytes;
    qsizetype m_count;
};

bool startsName(unsigned char character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') || character == '_'
        || character == ':' || character >= otherCharacter;
}

bool isSpace(unsigned char character)
{
    return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

bool isQuote(unsigned char character)
{
    return character == '"' || character == '\'';
}

// Counts the attributes of the tag whose name starts at `unit`, up to one past the limit: an "="
// outside quotes followed by a quote. Returns whether the limit was passed; `unit` ends on the
// tag's ">", on the next "<" or at the end.
bool isCrowded(const ByteUnits& units, qsizetype& unit)
{
    int attributes = 0;
    for (; unit < units.count(); ++unit) {
        const unsigned char character = units[unit];
        if (character == '<' || character == '>')
            return false;
        if (isQuote(character)) {
            // A value ends at its quote; a "<" inside it means this was no tag.
            const qsizetype closing = units.next(character, unit + 1, units.count());
            const qsizetype opening = units.next('<', unit + 1, closing);
            if (opening < closing || closing == units.count()) {
                unit = opening;
                return false;
            }
            unit = closing;
        } else if (character == '=') {
            qsizetype next = unit + 1;
            while (next < units.count() && isSpace(units[next]))
                ++next;
            if (next < units.count() && isQuote(units[next]) && ++attributes > maxAttributesPerElement)
                return true;
        }
    }
    return false;
}

// A tag never reaches past the next "<", and each attribute it counts has its own "=": a tag
// no longer than the limit, or with no more "=" than the limit before the next "<", is not
// crowded.
qsizetype firstCrowdedStartTagIn(const ByteUnits& units)
{
    qsizetype opening = units.nextLongTagStart(0);
    while (opening < units.count()) {
        const qsizetype next = units.next('<', opening + 1, units.count());
        if (next - opening > maxAttributesPerElement
            && units.occurrences('=', opening + 1, next) > maxAttributesPerElement) {
            qsizetype unit = opening + 1;
            if (startsName(units[unit]) && isCrowded(units, unit))
                return units.byteOffset(opening);
        }
        opening = units.nextLongTagStart(next);
    }
    return -1;
}

} // namespace

qsizetype firstCrowdedStartTag(QByteArrayView document)
{
    return firstCrowdedStartTagIn(ByteUnits(document));
}

} // namespace SparkleTagScan
