// Prints how the studio, started in this process's environment, writes the moment of the regional
// date cases in the interface language given as the only argument: a history entry's time, the
// last check's time and the uninstaller picker's date, one a line.
#include "app/models/UninstallerAppListModel.h"
#include "app/viewmodel/StudioDerived.h"
#include "app/viewmodel/UpdateStudioEnvironment.h"
#include "app/views/parts/StudioPageParts.h"
#include "app/views/settings/HistoryLogCard.h"
#include "tests/app/RegionalDateCases.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<TruneLanguage> language
        = argc == 2 ? TruneLanguage::fromRawValue(QString::fromLocal8Bit(argv[1])) : std::nullopt;
    if (!language)
        return 2;
    const QLocale locale = StudioDerived::dateLocale(UpdateStudioEnvironment::real().locale, *language);
    const QDateTime moment = regionalDateMoment();
    QTextStream out(stdout);
    out << HistoryLogCard::timestampText(moment, locale) << '\n'
        << StudioPageParts::hoursAndMinutes(moment.time(), locale) << '\n'
        << mediumDateText(moment, locale) << '\n';
    return 0;
}
