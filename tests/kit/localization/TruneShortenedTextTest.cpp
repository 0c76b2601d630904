#include "kit/localization/TruneShortenedText.h"

#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Whether `position` lies between two user-perceived characters of `text`.
bool endsACharacter(const QString& text, qsizetype position)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

// The last position between two characters of `text` at or before `position`.
qsizetype lastCharacterEndAtOrBefore(const QString& text, qsizetype position)
{
    while (position > 0 && !endsACharacter(text, position))
        --position;
    return position;
}

} // namespace

// Characters of several UTF-16 units, placed at every position across the cut of a long text: the
// text keeps as many whole characters as fit, and the last one kept is never a part of one (an
// emoji without its skin tone, a family without its last members, half a flag).
TEST(TruneShortenedTextTest, TheCutNeverSplitsACharacterOfSeveralUnits)
{
    const struct {
        const char* name;
        QString character;
    } characters[] = {
        {"an emoji with a skin tone", u"\U0001F44D\U0001F3FD"_s},
        {"a family joined by zero-width joiners", u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"_s},
        {"a flag of two regional indicators", u"\U0001F1F9\U0001F1F7"_s},
        {"a flag of tag characters", u"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"_s},
        {"a letter with two accents", u"e\u0301\u0323"_s},
        {"a surrogate pair", u"\U0001F600"_s},
    };
    for (const qsizetype limit : {qsizetype(1000), qsizetype(2000)}) {
        for (const auto& c : characters) {
            // From wholly before the cut to beginning at it, and one step past either side.
            for (qsizetype start = limit - c.character.size() - 1; start <= limit; ++start) {
                SCOPED_TRACE(testing::Message() << c.name << " at " << start << " of a cut at " << limit);
                const QString text = QString(start, u'a') + c.character + QString(limit, u'z');

                const QString kept = TruneShortenedText::leadingCharacters(text, limit);
                EXPECT_EQ(kept.size(), lastCharacterEndAtOrBefore(text, limit));
                EXPECT_TRUE(text.startsWith(kept));

                const QString shortened = TruneShortenedText::shortened(text, limit);
                ASSERT_TRUE(shortened.endsWith(QChar(0x2026)));
                const qsizetype shortenedKept = shortened.size() - 1;
                EXPECT_EQ(shortenedKept, lastCharacterEndAtOrBefore(text, limit - 1));
                EXPECT_TRUE(text.startsWith(shortened.first(shortenedKept)));
            }
        }
    }
}
