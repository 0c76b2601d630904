#include "bench/LaunchWorkOnScreen.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// A size as the rows show it, last in the row: "812 B", "1.5 KB", "2.25 GB".
const QRegularExpression trailingSize(uR"(, [0-9][0-9.,]* (B|KB|MB|GB|TB)$)"_s);
// The breakdown of the Homebrew banner, in English or in Turkish.
const QRegularExpression brewBreakdown(uR"(^([0-9]+) cask · ([0-9]+) formulae?(?: · \+([0-9]+) )?)"_s);

QString listed(const QStringList& names)
{
    constexpr qsizetype shown = 3;
    QString text = u'"' + names.mid(0, shown).join(u"\", \""_s) + u'"';
    return names.size() > shown ? text + u" …"_s : text;
}

} // namespace

QString LaunchWorkOnScreen::missingFrom(const QStringList& shownNames) const
{
    // A row reads "<name>, <version>, …": the app's name is what comes before the first comma.
    QSet<QString> sized;
    QSet<QString> listedApps;
    bool brewShown = false;
    for (const QString& name : shownNames) {
        const QString first = name.section(u", "_s, 0, 0);
        listedApps.insert(first);
        if (trailingSize.match(name).hasMatch())
            sized.insert(first);
        if (const QRegularExpressionMatch brew = brewBreakdown.match(name); brew.hasMatch()) {
            brewShown = brewShown
                || (brew.captured(1).toInt() == outdatedCasks
                    && brew.captured(2).toInt() + brew.captured(3).toInt() == outdatedFormulae);
        }
    }
    QStringList unlisted;
    QStringList unsized;
    for (const QString& app : appNames) {
        if (!listedApps.contains(app))
            unlisted.append(app);
        else if (!sized.contains(app))
            unsized.append(app);
    }
    QStringList missing;
    if (!unlisted.isEmpty())
        missing.append(
            u"%1 of %2 apps not listed (%3)"_s.arg(unlisted.size()).arg(appNames.size()).arg(listed(unlisted)));
    if (!unsized.isEmpty())
        missing.append(u"%1 apps listed without their size (%2)"_s.arg(unsized.size()).arg(listed(unsized)));
    if (!brewShown) {
        missing.append(
            u"no \"%1 cask · %2 formulae\" of brew's outdated packages"_s.arg(outdatedCasks).arg(outdatedFormulae));
    }
    return missing.join(u"; "_s);
}
