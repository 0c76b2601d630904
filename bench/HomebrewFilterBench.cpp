// Typing into the Homebrew tab's filter over 9,600 installed packages, fetched by the view model's
// own refresh from a stand-in brew (formulae with dependencies installed for others, and casks;
// see BrewDocuments.h): a formula's name is typed and erased again key by key into the real
// Homebrew view, and each key is timed until the frame it brings is painted. The anchor, shown at
// the same time, gets every key too, in turns with ours: a QLineEdit that filters a QListView of
// the same formula names through a QSortFilterProxyModel. A plain program on the offscreen
// platform.
//
//   bench_homebrew_filter [--runs N]
//
// Goal: our median key at most the anchor's, our slowest key within 50 ms.
#include "app/viewmodel/UpdateStudioViewModel.h"
#include "app/views/homebrew/HomebrewManagerView.h"
#include "bench/BenchSupport.h"
#include "bench/BrewDocuments.h"
#include "core/homebrew/HomebrewService.h"
#include "kit/ui/TruneGroundBackground.h"
#include "kit/ui/TruneProductPalette.h"
#include "tests/app/StudioTestHome.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int packageCount = 9'600;
const QSize windowSize(1240, 700);

// Runs everything a key set off: the view model's announcement, the list's layout and the paint of
// what changed.
void finishFrame()
{
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
}

void pressKey(QWidget& field, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&field, &release);
}

// The keys that type `typed` and erase it again.
std::vector<std::pair<Qt::Key, QString>> typingAndErasing(const QString& typed)
{
    std::vector<std::pair<Qt::Key, QString>> keys;
    for (const QChar character : typed)
        keys.emplace_back(Qt::Key(character.toUpper().unicode()), QString(character));
    for (qsizetype left = typed.size(); left > 0; --left)
        keys.emplace_back(Qt::Key_Backspace, QString());
    return keys;
}

// A QLineEdit filtering a QListView of `names` through a QSortFilterProxyModel.
class AnchorWindow final : public QWidget {
public:
    explicit AnchorWindow(const QStringList& names)
        : m_source(names)
    {
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        auto* list = new QListView(this);
        m_filter.setSourceModel(&m_source);
        m_filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
        list->setModel(&m_filter);
        QObject::connect(field, &QLineEdit::textChanged, &m_filter, &QSortFilterProxyModel::setFilterFixedString);
        layout->addWidget(field);
        layout->addWidget(list);
        resize(windowSize);
    }

    QLineEdit* field = nullptr;

private:
    QStringListModel m_source;
    QSortFilterProxyModel m_filter;
};

// The names of the rows the Formulae list shows, in its order.
QStringList formulaNames(const std::vector<HomebrewItem>& items)
{
    QStringList names;
    for (const HomebrewItem& item : items) {
        if (!item.isCask)
            names.append(item.fullName);
    }
    return names;
}

double worst(const std::vector<double>& values)
{
    return *std::ranges::max_element(values);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int runs = 3;
    if (!readBenchOptions(application.arguments(), {{QLatin1String("--runs"), &runs}})) {
        std::fprintf(stderr, "usage: bench_homebrew_filter [--runs N]\n");
        return 2;
    }
    const QTemporaryDir brewFolder;
    if (!brewFolder.isValid() || !writeStandInBrew(brewFolder.path(), generatedBrewDocuments(packageCount))) {
        std::fprintf(stderr, "cannot write the stand-in brew\n");
        return 1;
    }
    HomebrewService::overrideSearchBundle(TruneBundle({}, brewFolder.path()));
    StudioTestHome home;
    UpdateStudioViewModel viewModel(home.environment());
    viewModel.setLanguage(TruneLanguage::en);
    if (!waitForFirstRefresh(viewModel) || !waitForStudioWork() || viewModel.state().homebrewItems.empty()) {
        std::fprintf(stderr, "the refresh brought no Homebrew packages\n");
        return 1;
    }
    viewModel.setHomebrewSubTab(HomebrewSubTab::formulae);
    TruneGroundBackground window(TruneProductPalette::deepEmerald);
    auto* layout = new QVBoxLayout(&window);
    auto* view = new HomebrewManagerView(viewModel, accentColor(TruneProductPalette::deepEmerald), &window);
    layout->addWidget(view);
    window.resize(windowSize);
    window.show();
    const QStringList names = formulaNames(viewModel.state().homebrewItems);
    AnchorWindow anchor(names);
    anchor.show();
    finishFrame();
    auto* field = view->findChild<QLineEdit*>(u"homebrewFilterField"_s);
    if (!field) {
        std::fprintf(stderr, "the Homebrew view shows no filter field\n");
        return 1;
    }
    const QString typed = names[names.size() / 2];
    const auto keys = typingAndErasing(typed);
    anchor.field->setFocus();
    field->setFocus();
    finishFrame();
    // Each key goes to both, the one first in one key and the other in the next.
    const auto timeKey = [](QLineEdit& into, const std::pair<Qt::Key, QString>& key) {
        return 1e3 * secondsOf([&] {
            pressKey(into, key.first, key.second);
            finishFrame();
        });
    };
    std::vector<double> anchorKeys;
    std::vector<double> ourKeys;
    for (int run = 0; run < runs; ++run) {
        for (size_t index = 0; index < keys.size(); ++index) {
            if ((index + static_cast<size_t>(run)) % 2 == 0) {
                anchorKeys.push_back(timeKey(*anchor.field, keys[index]));
                ourKeys.push_back(timeKey(*field, keys[index]));
            } else {
                ourKeys.push_back(timeKey(*field, keys[index]));
                anchorKeys.push_back(timeKey(*anchor.field, keys[index]));
            }
        }
    }
    std::printf("%zu Homebrew packages fetched from a stand-in brew, %lld formula rows; \"%s\" typed and erased "
                "%d times, key by key interleaved\n",
        viewModel.state().homebrewItems.size(), static_cast<long long>(names.size()), qPrintable(typed), runs);
    std::printf("anchor QLineEdit + QSortFilterProxyModel: median %.2f ms, worst %.2f ms\n", median(anchorKeys),
        worst(anchorKeys));
    std::printf("ours Homebrew view: median %.2f ms, worst %.2f ms\n", median(ourKeys), worst(ourKeys));
    BenchGoals goals;
    goals.atMost("homebrew_filter_median", median(ourKeys) / median(anchorKeys), 1.0);
    goals.atMost("homebrew_filter_worst_key_ms", worst(ourKeys), 50);
    const int status = goals.finish();
    HomebrewService::overrideSearchBundle(std::nullopt);
    return status;
}
