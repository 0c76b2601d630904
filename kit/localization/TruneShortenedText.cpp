#include "kit/localization/TruneShortenedText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace TruneShortenedText {

QString leadingCharacters(const QString& text, qsizetype maxLength)
{
    if (text.size() <= maxLength)
        return text;
    if (maxLength <= 0)
        return {};
    // Whether a character ends at `maxLength` depends only on what comes before and the code point
    // after, which may take two units: with only the first of them, an emoji's skin tone, a
    // joined emoji or a flag's second half would look like the start of a character of its own.
    const qsizetype unitsAfter = text.at(maxLength).isHighSurrogate() && text.size() > maxLength + 1 ? 2 : 1;
    const QStringView window = QStringView(text).first(maxLength + unitsAfter);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window.data(), window.size());
    finder.setPosition(maxLength);
    const qsizetype boundary = finder.isAtBoundary() ? maxLength : std::max<qsizetype>(finder.toPreviousBoundary(), 0);
    if (boundary > 0)
        return text.first(boundary);
    const qsizetype cut = text.at(maxLength - 1).isHighSurrogate() ? maxLength - 1 : maxLength;
    return text.first(cut);
}

QString shortened(const QString& text, qsizetype maxLength)
{
    if (text.size() <= maxLength)
        return text;
    return leadingCharacters(text, maxLength - 1) + QChar(0x2026);
}

} // namespace TruneShortenedText
