#include "tests/app/RegionalDateCases.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// What the probe prints, started with the locale variables `session` alone.
QStringList probeLines(const std::map<QString, QString>& session, TruneLanguage language)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"LC_ALL"_s, u"LC_TIME"_s, u"LC_COLLATE"_s, u"LC_MESSAGES"_s, u"LANG"_s, u"LANGUAGE"_s})
        environment.remove(name);
    for (const auto& [name, value] : session)
        environment.insert(name, value);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(TRUNE_REGIONAL_DATES_PROBE), {language.rawValue()});
    if (!probe.waitForFinished(120'000) || probe.exitCode() != 0) {
        ADD_FAILURE() << "the probe did not end well: " << probe.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// A program started in a session takes its regional format from the session's variables as the C
// library resolves the time category: LC_ALL before LC_TIME before LANG, whatever the interface
// language and whatever the messages follow; none at all, C in any code set or POSIX leave the
// dates to the interface language.
TEST(RegionalFormatTest, DatesFollowTheRegionalFormatOfTheSession)
{
    const TempHome home;
    const struct {
        std::map<QString, QString> session;
        const char* regionalFormat;
    } sessions[] = {
        {{{u"LC_ALL"_s, u"en_GB.UTF-8"_s}}, "en_GB"},
        {{{u"LANG"_s, u"de_DE.UTF-8"_s}, {u"LANGUAGE"_s, u"en_US"_s}}, "de_DE"},
        {{{u"LANG"_s, u"en_GB.UTF-8"_s}, {u"LC_TIME"_s, u"tr_TR.UTF-8"_s}}, "tr_TR"},
        {{{u"LC_ALL"_s, u"de_DE.UTF-8"_s}, {u"LC_TIME"_s, u"en_GB.UTF-8"_s}}, "de_DE"},
        {{{u"LC_ALL"_s, u"C"_s}}, "C"},
        {{{u"LANG"_s, u"POSIX"_s}}, "C"},
        {{{u"LANG"_s, u"C.UTF-8"_s}}, "C"},
        {{{u"LANG"_s, u"C.UTF-8"_s}, {u"LANGUAGE"_s, u"tr_TR"_s}}, "C"},
        {{{u"LC_TIME"_s, u"en_GB.UTF-8"_s}, {u"LANG"_s, u"C"_s}}, "en_GB"},
        {{{u"LC_ALL"_s, u"C.UTF-8"_s}, {u"LC_TIME"_s, u"de_DE.UTF-8"_s}, {u"LANG"_s, u"tr_TR.UTF-8"_s}}, "C"},
        {{{u"LC_TIME"_s, u"POSIX"_s}, {u"LANG"_s, u"de_DE.UTF-8"_s}}, "C"},
        // The collation category's variables never move the dates.
        {{{u"LANG"_s, u"sv_SE.UTF-8"_s}, {u"LC_TIME"_s, u"en_GB.UTF-8"_s}}, "en_GB"},
        {{{u"LANG"_s, u"cs_CZ.UTF-8"_s}, {u"LC_TIME"_s, u"C"_s}}, "C"},
        {{{u"LANG"_s, u"en_GB.UTF-8"_s}, {u"LC_COLLATE"_s, u"de_DE.UTF-8"_s}}, "en_GB"},
        {{{u"LC_COLLATE"_s, u"tr_TR.UTF-8"_s}}, "C"},
        {{}, "C"},
    };
    for (const auto& session : sessions) {
        for (const RegionalDateCase& expected : regionalDateCases()) {
            if (qstrcmp(expected.regionalFormat, session.regionalFormat) != 0)
                continue;
            QStringList variables;
            for (const auto& [name, value] : session.session)
                variables.append(name + u'=' + value);
            SCOPED_TRACE((variables.join(u' ') + u", interface "_s + expected.language.rawValue()).toStdString());
            EXPECT_EQ(probeLines(session.session, expected.language).mid(0, 3),
                (QStringList{expected.timestamp, expected.timeOfDay, expected.mediumDate}));
        }
    }
}

// Names follow the session's collation category as the C library resolves it: LC_ALL before
// LC_COLLATE before LANG, whatever the time category and the messages follow; none at all, C in
// any code set or POSIX order them by English rules.
TEST(RegionalFormatTest, NamesFollowTheCollationOfTheSession)
{
    const TempHome home;
    const QString english = u"Apple, Ärlig, Ch Tool, Hop, Ölfinder, Zebra"_s;
    const QString swedish = u"Apple, Ch Tool, Hop, Zebra, Ärlig, Ölfinder"_s;
    const QString czech = u"Apple, Ärlig, Hop, Ch Tool, Ölfinder, Zebra"_s;
    const struct {
        std::map<QString, QString> session;
        QString order;
    } sessions[] = {
        {{{u"LANG"_s, u"sv_SE.UTF-8"_s}}, swedish},
        {{{u"LANG"_s, u"sv_SE.UTF-8"_s}, {u"LC_TIME"_s, u"en_GB.UTF-8"_s}}, swedish},
        {{{u"LANG"_s, u"cs_CZ.UTF-8"_s}, {u"LC_TIME"_s, u"C"_s}}, czech},
        {{{u"LANG"_s, u"en_GB.UTF-8"_s}, {u"LC_COLLATE"_s, u"sv_SE.UTF-8"_s}}, swedish},
        {{{u"LC_COLLATE"_s, u"cs_CZ.UTF-8"_s}, {u"LC_TIME"_s, u"sv_SE.UTF-8"_s}}, czech},
        {{{u"LC_ALL"_s, u"cs_CZ.UTF-8"_s}, {u"LC_COLLATE"_s, u"sv_SE.UTF-8"_s}}, czech},
        {{{u"LANG"_s, u"sv_SE.UTF-8"_s}, {u"LC_COLLATE"_s, u"C"_s}}, english},
        {{{u"LANG"_s, u"cs_CZ.UTF-8"_s}, {u"LC_COLLATE"_s, u"POSIX"_s}}, english},
        {{{u"LC_COLLATE"_s, u"C.UTF-8"_s}, {u"LC_TIME"_s, u"sv_SE.UTF-8"_s}}, english},
        {{{u"LC_ALL"_s, u"C"_s}, {u"LC_COLLATE"_s, u"sv_SE.UTF-8"_s}}, english},
        {{{u"LANG"_s, u"C.UTF-8"_s}, {u"LC_MESSAGES"_s, u"sv_SE.UTF-8"_s}, {u"LANGUAGE"_s, u"sv_SE"_s}}, english},
        {{}, english},
    };
    for (const auto& session : sessions) {
        QStringList variables;
        for (const auto& [name, value] : session.session)
            variables.append(name + u'=' + value);
        SCOPED_TRACE(variables.join(u' ').toStdString());
        EXPECT_EQ(probeLines(session.session, TruneLanguage::en).value(3), session.order);
    }
}
