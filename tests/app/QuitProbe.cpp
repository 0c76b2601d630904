// The program's quit with a history entry and a setting still to write, its bounds short enough for
// a test. Prints "ready" once the stored files are read; at a line on its standard input it records
// an entry, changes a setting and quits as the program does, and so ends as the program would.
#include "app/ProgramEnd.h"
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "tests/app/StudioTestAccess.h"
#include "tests/support/TestWaits.h"

#include <QApplication>
#include <QUuid>

#include <cstdio>
#include <iostream>
#include <string>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    ProgramEnd programEnd({.quit = 200ms, .writesPastQuit = 1s});
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(u"Quorvane"_s);
    QCoreApplication::setApplicationName(u"TruneUpdate"_s);
    {
        UpdateStudioViewModel model;
        if (!waitUntil([&] { return model.hasLoadedStoredFiles(); }))
            return 2;
        std::puts("ready");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        StudioTestAccess::recordHistory(model,
            UpdateLogEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), u"Lumen"_s,
                UpdateLogAction::brewUpgrade, u"1.0"_s, u"1.1"_s, UpdateLogStatus::success, u"lumen"_s));
        model.updateConfig([](TruneUpdateConfig& config) { config.autoCheckIntervalHours = 12; });
        programEnd.begin();
    }
    return programEnd.end(3);
}
