// The Settings tab's first show over a history written before details were kept short: 85 failed
// upgrades whose details are brew's whole error output, 32 KB each. Its anchor is the same tab over
// 85 entries whose details are a short command line. Both are the real view model over a
// temporary home, one settings folder each; the tab is made in a window of the studio's size,
// shown, laid out and painted, in turns with the anchor. A plain program on the offscreen platform.
//
//   bench_settings_history [--runs N]
//
// Goal: the median first show over the long details at most 1.5 times the anchor's: each row still
// lays out up to 1,000 characters of its details where the anchor's lay out a few dozen.
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "app/views/settings/UpdateSettingsView.h"
#include "bench/BenchSupport.h"
#include "kit/ui/TruneGroundBackground.h"
#include "kit/ui/TruneProductPalette.h"
#include "tests/app/StudioTestHome.h"
#include "tests/app/UncappedHistoryFile.h"
#include "tests/core/homebrew/InstalledFakeBrew.h"

#include <QApplication>
#include <QTimeZone>
#include <QUuid>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int entryCount = 85;
constexpr qsizetype longDetailsLength = 32 * 1024;
const QSize studioSize(1240, 780);

// brew's error output of a failed download, repeated line by line to `length`.
QString errorOutput(const QString& name, qsizetype length)
{
    const QString line = u"Error: Download failed on Cask '%1' with message: Failed to connect to "
                         u"example.com port 443 after 75003 ms: Couldn't connect to server\n"_s.arg(name);
    QString output;
    while (output.size() < length)
        output += line;
    output.truncate(length);
    return output;
}

std::vector<UpdateLogEntry> history(bool longDetails)
{
    std::vector<UpdateLogEntry> entries;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'900'000'000, QTimeZone::utc());
    for (int index = 0; index < entryCount; ++index) {
        const QString name = u"app-%1"_s.arg(index);
        entries.emplace_back(QUuid::createUuid(), start.addSecs(-60 * index), name, UpdateLogAction::brewUpgrade,
            u"1.%1"_s.arg(index), u"2.%1"_s.arg(index), UpdateLogStatus::failed,
            longDetails ? errorOutput(name, longDetailsLength) : u"brew upgrade --cask "_s + name);
    }
    return entries;
}

// A view model over its own settings folder in `home`, holding `entries` as its stored history.
std::unique_ptr<UpdateStudioViewModel> viewModelOver(
    StudioTestHome& home, const QString& folderName, const std::vector<UpdateLogEntry>& entries)
{
    UpdateStudioEnvironment environment = home.environment();
    environment.configFolder = home.home.filePath(folderName);
    writeHistoryAsBeforeDetailsWereCapped(environment.configFolder, entries);
    auto model = std::make_unique<UpdateStudioViewModel>(std::move(environment));
    model->setLanguage(TruneLanguage::en);
    return model;
}

// The tab made, shown at the studio's size, laid out and painted, as a click on its tab does.
void showSettingsOnce(UpdateStudioViewModel& model)
{
    TruneGroundBackground window(TruneProductPalette::deepEmerald);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new UpdateSettingsView(model, accentColor(TruneProductPalette::deepEmerald)));
    window.resize(studioSize);
    window.show();
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
    window.repaint();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int runs = 9;
    if (!readBenchOptions(application.arguments(), {{QLatin1String("--runs"), &runs}})) {
        std::fprintf(stderr, "usage: bench_settings_history [--runs N]\n");
        return 2;
    }
    const NoBrewAnywhere noBrew;
    StudioTestHome home;
    const auto shortModel = viewModelOver(home, u"short"_s, history(false));
    const auto longModel = viewModelOver(home, u"long"_s, history(true));
    if (!waitForFirstRefresh(*shortModel) || !waitForFirstRefresh(*longModel) || !waitForStudioWork()
        || longModel->state().history.size() != entryCount
        || longModel->state().history.front().details.size() != longDetailsLength) {
        std::fprintf(stderr, "the stored histories were not read whole\n");
        return 1;
    }
    // Fonts, styles and symbols loaded once before the runs, for both alike.
    showSettingsOnce(*shortModel);
    showSettingsOnce(*longModel);
    const std::vector<std::vector<double>> times = interleavedMilliseconds(
        runs, {[&] { showSettingsOnce(*shortModel); }, [&] { showSettingsOnce(*longModel); }});
    const double anchor = median(times[0]);
    const double ours = median(times[1]);
    std::printf("Settings tab's first show over %d history entries (median of %d, interleaved)\n", entryCount, runs);
    std::printf("anchor, details of a short command line: %10.2f ms\n", anchor);
    std::printf(
        "ours, details of %lld KB each:          %10.2f ms\n", static_cast<long long>(longDetailsLength / 1024), ours);
    BenchGoals goals;
    goals.atMost("settings_history_long_details", ours / anchor, 1.5);
    return goals.finish();
}
