#pragma once

#include "kit/localization/TruneLanguage.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <vector>

// 15 December 2026 at 14:05 local time, as the studio writes it under a regional format and an
// interface language: the regional format decides, and only the C locale, which names none,
// leaves it to the interface language.
struct RegionalDateCase {
    const char* regionalFormat; // a locale name as LC_ALL gives it
    TruneLanguage language;
    QString timestamp;  // a history entry's time
    QString timeOfDay;  // the Apps tab's last check
    QString mediumDate; // the uninstaller's picker, under a date order
};

inline QDateTime regionalDateMoment()
{
    return QDateTime(QDate(2026, 12, 15), QTime(14, 5));
}

inline std::vector<RegionalDateCase> regionalDateCases()
{
    using namespace Qt::StringLiterals;
    const QString british = u"15 Dec 2026"_s;
    const QString german = u"15. Dez. 2026"_s;
    const QString turkish = u"15 Ara 2026"_s;
    const QString american = u"Dec 15, 2026"_s;
    return {
        {"en_GB", TruneLanguage::en, british + u" 14:05"_s, u"14:05"_s, british},
        {"en_GB", TruneLanguage::tr, british + u" 14:05"_s, u"14:05"_s, british},
        {"de_DE", TruneLanguage::en, german + u" 14:05"_s, u"14:05"_s, german},
        {"de_DE", TruneLanguage::tr, german + u" 14:05"_s, u"14:05"_s, german},
        {"tr_TR", TruneLanguage::en, turkish + u" 14:05"_s, u"14:05"_s, turkish},
        {"tr_TR", TruneLanguage::tr, turkish + u" 14:05"_s, u"14:05"_s, turkish},
        {"C", TruneLanguage::en, american + u" 2:05 PM"_s, u"2:05 PM"_s, american},
        {"C", TruneLanguage::tr, turkish + u" 14:05"_s, u"14:05"_s, turkish},
    };
}

// Names that collations order apart: Swedish puts Ä and Ö after Z, Czech puts Ch after H, and
// English rules (which also stand in for the C locale) put each with its first letter. In no
// order; the probe writes them as the Apps tab orders them, joined by ", ".
inline QStringList regionalNameCaseNames()
{
    using namespace Qt::StringLiterals;
    return {u"Zebra"_s, u"Ölfinder"_s, u"Hop"_s, u"Ch Tool"_s, u"Ärlig"_s, u"Apple"_s};
}
