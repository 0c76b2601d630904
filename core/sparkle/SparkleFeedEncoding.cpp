#include "core/sparkle/SparkleFeedEncoding.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <string_view>

namespace SparkleFeedEncoding {
namespace {

enum class Declared { utf8, latin1, other };

bool isAsciiSpace(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

bool namedAs(std::string_view name, std::initializer_list<std::string_view> names)
{
    const auto sameLetters = [&](std::string_view wanted) {
        return std::ranges::equal(name, wanted, [](char byte, char lower) {
            return (byte >= 'A' && byte <= 'Z' ? char(byte - 'A' + 'a') : byte) == lower;
        });
    };
    return std::ranges::any_of(names, sameLetters);
}

Declared classify(std::string_view name)
{
    if (namedAs(name, {"utf-8", "utf8", "us-ascii", "ascii"}))
        return Declared::utf8;
    if (namedAs(name, {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1"}))
        return Declared::latin1;
    return Declared::other;
}

// The document's XML declaration up to its first ">"; empty when the document does not start with
// one. Only a "<?xml" and a blank at the very start make a declaration: elsewhere, "encoding" is
// any word of a comment, an attribute or another processing instruction.
std::string_view xmlDeclarationOf(std::string_view document)
{
    constexpr std::string_view opening = "<?xml";
    if (!document.starts_with(opening) || document.size() == opening.size() || !isAsciiSpace(document[opening.size()]))
        return {};
    return document.substr(0, document.find('>'));
}

// The encoding an 8-bit document declares; UTF-8 when it declares none. The XML declaration
// names its encoding after some "encoding" there: each one must name the same encoding, or the
// declaration names none this reads.
Declared declaredIn(std::string_view document)
{
    const std::string_view declaration = xmlDeclarationOf(document);
    constexpr std::string_view keyword = "encoding";
    Declared declared = Declared::utf8;
    bool first = true;
    for (size_t at = declaration.find(keyword); at != std::string_view::npos; at = declaration.find(keyword, at + 1)) {
        std::string_view rest = declaration.substr(at + keyword.size());
        const auto skipBlanks = [&] {
            while (!rest.empty() && isAsciiSpace(rest.front()))
                rest.remove_prefix(1);
        };
        skipBlanks();
        if (!rest.starts_with('='))
            return Declared::other;
        rest.remove_prefix(1);
        skipBlanks();
        if (rest.empty() || (rest.front() != '"' && rest.front() != '\''))
            return Declared::other;
        const char quote = rest.front();
        rest.remove_prefix(1);
        const size_t end = rest.find(quote);
        if (end == std::string_view::npos)
            return Declared::other;
        const Declared named = classify(rest.substr(0, end));
        if (named == Declared::other || (!first && named != declared))
            return Declared::other;
        declared = named;
        first = false;
    }
    return declared;
}

// How many of the units of `text` decode: those before its first surrogate without its pair.
qsizetype decodableUnits(QStringView text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!text[at].isSurrogate())
            continue;
        if (!text[at].isHighSurrogate() || at + 1 == text.size() || !text[at + 1].isLowSurrogate())
            return at;
        ++at;
    }
    return text.size();
}

// UTF-16 up to its first unit that does not decode (a surrogate without its pair, or a last byte
// without its partner), in UTF-8. The document breaks there, as a UTF-8 feed does at its first bad
// byte, and the items completed before it stay.
QByteArray fromUtf16(QByteArrayView bytes, QSysInfo::Endian byteOrder)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    if (byteOrder == QSysInfo::LittleEndian)
        qFromLittleEndian<quint16>(bytes.data(), text.size(), text.data());
    else
        qFromBigEndian<quint16>(bytes.data(), text.size(), text.data());
    text.truncate(decodableUnits(text));
    return text.toUtf8();
}

std::optional<QByteArray> fromEightBit(const QByteArray& feed, qsizetype markSize)
{
    const std::string_view document(feed.constData() + markSize, size_t(feed.size() - markSize));
    switch (declaredIn(document)) {
    case Declared::utf8:
        return feed; // libxml2 passes over a UTF-8 mark itself
    case Declared::latin1:
        return QString::fromLatin1(document.data(), qsizetype(document.size())).toUtf8();
    case Declared::other:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> inUtf8(const QByteArray& feed)
{
    const QByteArrayView bytes(feed);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return fromEightBit(feed, 3);
    if (bytes.startsWith("\xFF\xFE"))
        return fromUtf16(bytes.sliced(2), QSysInfo::LittleEndian);
    if (bytes.startsWith("\xFE\xFF"))
        return fromUtf16(bytes.sliced(2), QSysInfo::BigEndian);
    if (bytes.startsWith(QByteArrayView("<\0?\0", 4)))
        return fromUtf16(bytes, QSysInfo::LittleEndian);
    if (bytes.startsWith(QByteArrayView("\0<\0?", 4)))
        return fromUtf16(bytes, QSysInfo::BigEndian);
    return fromEightBit(feed, 0);
}

} // namespace SparkleFeedEncoding
