/*
 * Converts between plain words and a button's text, in which a single "&" marks a mnemonic and
 * "&&" shows one ampersand.
 */
#include "kit/ui/TruneButtonText.h"

using namespace Qt::StringLiterals;

QString truneButtonText(const QString& words)
{
    QString text = words;
    return text.replace(u'&', u"&&"_s);
}

QString truneShownButtonText(const QString& buttonText)
{
    QString shown;
    shown.reserve(buttonText.size());
    // An "&" skips to the next character, which is kept as it stands: "R&&D" shows "R&D", "&Save"
    // shows "Save", and a trailing "&" is dropped.
    for (qsizetype i = 0; i < buttonText.size(); ++i) {
        if (buttonText.at(i) == u'&' && i + 1 < buttonText.size())
            ++i;
        else if (buttonText.at(i) == u'&')
            continue;
        shown += buttonText.at(i);
    }
    return shown;
}
