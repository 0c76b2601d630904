// Prints how the studio, started in this process's environment, writes the moment of the regional
// date cases in the interface language given as the only argument: a history entry's time, the
// last check's time and the uninstaller picker's date, one a line; then, on a fourth line, the
// names of the regional name cases as the Apps tab orders them.
#include "app/models/UninstallerAppListModel.h"
#include "app/viewmodel/StudioDerived.h"
#include "app/viewmodel/UpdateStudioEnvironment.h"
#include "app/views/parts/StudioPageParts.h"
#include "app/views/settings/HistoryLogCard.h"
#include "tests/app/RegionalDateCases.h"
#include "tests/support/RecordBuilders.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

QString namesInTheAppsTabsOrder(const QLocale& locale)
{
    StudioState state;
    for (const QString& name : regionalNameCaseNames())
        state.installedApps.push_back(AppRecordBuilder(name).build());
    QStringList names;
    for (const InstalledAppRecord& app : StudioDerived::filteredApps(state, locale))
        names.append(app.name);
    return names.join(u", "_s);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<TruneLanguage> language
        = argc == 2 ? TruneLanguage::fromRawValue(QString::fromLocal8Bit(argv[1])) : std::nullopt;
    if (!language)
        return 2;
    const UpdateStudioEnvironment environment = UpdateStudioEnvironment::real();
    const QLocale locale = StudioDerived::dateLocale(environment.regionalFormat, *language);
    const QDateTime moment = regionalDateMoment();
    QTextStream out(stdout);
    out << HistoryLogCard::timestampText(moment, locale) << '\n'
        << StudioPageParts::hoursAndMinutes(moment.time(), locale) << '\n'
        << mediumDateText(moment, locale) << '\n'
        << namesInTheAppsTabsOrder(environment.locale) << '\n';
    return 0;
}
