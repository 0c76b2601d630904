#include "core/sparkle/SparkleTagScan.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace SparkleTagScan {
namespace {

// How the characters that shape a tag are written: in units of `width` bytes, ASCII in the byte
// at `asciiOffset` with every other byte of the unit zero, or as EBCDIC bytes.
struct Layout {
    qsizetype width = 1;
    qsizetype asciiOffset = 0;
    bool ebcdic = false;
};

// A character that is not ASCII: it may start a name.
constexpr unsigned char otherCharacter = 0x80;

// The EBCDIC bytes that shape a tag, as ASCII; the invariant characters of the common code pages.
constexpr std::array<unsigned char, 256> ebcdicToAscii = [] {
    std::array<unsigned char, 256> table{};
    for (int byte = 0x41; byte < 0x100; ++byte)
        table[byte] = otherCharacter;
    for (int byte : {0x40, 0x05, 0x0D, 0x15, 0x25})
        table[byte] = ' ';
    table[0x4C] = '<';
    table[0x6E] = '>';
    table[0x7E] = '=';
    table[0x7F] = '"';
    table[0x7D] = '\'';
    table[0x6F] = '?';
    table[0x61] = '/';
    table[0x5A] = '!';
    table[0x4F] = '!';
    return table;
}();

// Units as libxml2 tells them from the first four bytes (a byte-order mark or the "<?" of the
// declaration); anything else is read as an 8-bit encoding that keeps ASCII.
Layout layoutOf(QByteArrayView document)
{
    if (document.size() < 4)
        return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(document.data());
    const auto is = [&](std::array<unsigned char, 4> start) { return std::memcmp(bytes, start.data(), 4) == 0; };
    if (is({0x4C, 0x6F, 0xA7, 0x94}))
        return {.ebcdic = true};
    if (is({0x00, 0x00, 0xFE, 0xFF}) || is({0x00, 0x00, 0x00, 0x3C}))
        return {.width = 4, .asciiOffset = 3};
    if (is({0xFF, 0xFE, 0x00, 0x00}) || is({0x3C, 0x00, 0x00, 0x00}))
        return {.width = 4, .asciiOffset = 0};
    if (is({0x00, 0x00, 0x3C, 0x00}))
        return {.width = 4, .asciiOffset = 2};
    if (is({0x00, 0x3C, 0x00, 0x00}))
        return {.width = 4, .asciiOffset = 1};
    if ((bytes[0] == 0xFE && bytes[1] == 0xFF) || is({0x00, 0x3C, 0x00, 0x3F}))
        return {.width = 2, .asciiOffset = 1};
    if ((bytes[0] == 0xFF && bytes[1] == 0xFE) || is({0x3C, 0x00, 0x3F, 0x00}))
        return {.width = 2, .asciiOffset = 0};
    return {};
}

// Bytes of an 8-bit encoding that keeps ASCII, or of UTF-8: most feeds.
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

// Units of other layouts, as ASCII.
class WideUnits {
public:
    WideUnits(QByteArrayView document, Layout layout)
        : m_bytes(reinterpret_cast<const unsigned char*>(document.data()))
        , m_layout(layout)
        , m_count(document.size() / layout.width)
    {
    }

    qsizetype count() const { return m_count; }
    qsizetype byteOffset(qsizetype unit) const { return unit * m_layout.width; }

    // The unit as ASCII; otherCharacter for anything else.
    unsigned char operator[](qsizetype unit) const
    {
        const unsigned char* bytes = m_bytes + unit * m_layout.width;
        if (m_layout.ebcdic)
            return ebcdicToAscii[*bytes];
        for (qsizetype index = 0; index < m_layout.width; ++index) {
            if (index != m_layout.asciiOffset && bytes[index] != 0)
                return otherCharacter;
        }
        return std::min(bytes[m_layout.asciiOffset], otherCharacter);
    }

    qsizetype next(unsigned char character, qsizetype from, qsizetype end) const
    {
        while (from < end && (*this)[from] != character)
            ++from;
        return from;
    }

    qsizetype occurrences(unsigned char character, qsizetype from, qsizetype end) const
    {
        qsizetype found = 0;
        for (; from < end; ++from)
            found += (*this)[from] == character;
        return found;
    }

    qsizetype nextLongTagStart(qsizetype from) const { return next('<', from, m_count); }

private:
    const unsigned char* m_bytes;
    Layout m_layout;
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
template <typename Units> bool isCrowded(const Units& units, qsizetype& unit)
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
template <typename Units> qsizetype firstCrowdedStartTagIn(const Units& units)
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

qsizetype firstCrowdedStartTag(QByteArrayView document, Layout layout)
{
    if (layout.width == 1 && !layout.ebcdic)
        return firstCrowdedStartTagIn(ByteUnits(document));
    return firstCrowdedStartTagIn(WideUnits(document, layout));
}

} // namespace

qsizetype firstCrowdedStartTag(QByteArrayView document)
{
    return firstCrowdedStartTag(document, layoutOf(document));
}

qsizetype firstCrowdedStartTagInUtf8(QByteArrayView text)
{
    return firstCrowdedStartTag(text, Layout{});
}

} // namespace SparkleTagScan
