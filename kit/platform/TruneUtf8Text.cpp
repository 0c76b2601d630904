#include "kit/platform/TruneUtf8Text.h"

#include <QStringDecoder>

namespace {

constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");

// Without ConvertInitialBom the decoder takes a leading byte order mark for a marker and drops it.
QStringDecoder exactDecoder()
{
    return QStringDecoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
}

} // namespace

QString truneUtf8Text(QByteArrayView utf8)
{
    // QString::fromUtf8 is the quicker for the many short strings of a document, and reads alike
    // any text that does not begin with the mark.
    if (!utf8.startsWith(byteOrderMark))
        return QString::fromUtf8(utf8);
    return exactDecoder().decode(utf8);
}

void truneAppendUtf8Text(QString& text, QByteArrayView utf8)
{
    const qsizetype at = text.size();
    // A byte of UTF-8 never makes more than one UTF-16 unit.
    text.resize(at + utf8.size());
    const QChar* const end = exactDecoder().appendToBuffer(text.data() + at, utf8);
    text.truncate(end - text.constData());
}
