/*
 * Widget tests for the Homebrew tab. Each test loads packages and command answers into the fake
 * brew and starts the view model with the real desktop opener, which the fake xdg-open observes.
 * It then hosts the view, drives it with clicks, keys and typing, and checks both the view model's
 * state and what the widgets show, in English and in Turkish, saving screenshots along the way.
 * Row buttons are painted by the delegate and are not widgets. The helpers find a row's item in
 * the list model, ask the delegate where that row's buttons sit within the row's visual rect, and
 * click the viewport at that point. Nearly every action ends in settle(), so the view has caught
 * up with the model before anything is checked.
 */
#include "app/views/homebrew/HomebrewManagerView.h"
#include "app/models/HomebrewPackagesListModel.h"
#include "app/views/homebrew/HomebrewPackageRowDelegate.h"
#include "kit/platform/TruneDesktopServices.h"
#include "kit/ui/TruneAnimations.h"
#include "kit/ui/TruneButtonText.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGroundBackground.h"
#include "kit/ui/TruneProductPalette.h"
#include "tests/app/BrewDeskFixture.h"
#include "tests/support/FakeXdgOpen.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TextsOf.h"
#include "tests/support/ViewTestHarness.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using RowButton = HomebrewPackageRowDelegate::RowButton;

namespace {

// The installed packages most tests start from: two casks (one outdated), two formulae the user
// asked for (one outdated) and three formulae that are there only as dependencies.
const std::vector<FakePackage> kShelf{
    {.name = u"firefox"_s, .isCask = true, .installed = u"1.0"_s, .latest = u"2.1"_s, .outdated = true},
    {.name = u"iterm2"_s, .isCask = true, .installed = u"3.5"_s, .latest = u"3.5"_s},
    {.name = u"wget"_s, .installed = u"1.21"_s, .latest = u"1.24"_s, .outdated = true},
    {.name = u"tree"_s, .installed = u"2.1"_s, .latest = u"2.1"_s},
    {.name = u"libidn2"_s, .onRequest = false},
    {.name = u"libunistring"_s, .onRequest = false},
    {.name = u"openssl@3"_s, .onRequest = false},
};

// Joins each run's arguments with spaces and keeps the run order, so runs compare as lines such as
// "upgrade --cask firefox".
QStringList argumentsOf(const std::vector<FakeBrew::Run>& runs)
{
    QStringList lines;
    for (const FakeBrew::Run& run : runs)
        lines.append(run.arguments.join(u' '));
    return lines;
}

} // namespace

// SetUp turns animations off, so widgets take their final geometry and visibility without
// animating.
class HomebrewManagerViewTest : public BrewDeskTest {
protected:
    void SetUp() override { TruneAnimations::setEnabled(false); }
    void TearDown() override
    {
        // The hosted view is destroyed first, before animations are turned back on and before the
        // fixture's brew and xdg-open go away.
        host.reset();
        TruneAnimations::setEnabled(true);
    }

    // The view model, with the real desktop opener (which reaches the fake xdg-open).
    UpdateStudioViewModel& startStudio()
    {
        UpdateStudioEnvironment environment = home.environment();
        environment.openUrl = [](const QUrl& url) { return TruneDesktopServices::openUrl(url); };
        UpdateStudioViewModel& started = start(environment);
        // The tests compare English texts first and switch to Turkish themselves.
        started.setLanguage(TruneLanguage::en);
        return started;
    }

    // The tab as the studio shows it: on the emerald ground of the studio's window.
    HomebrewManagerView& showView()
    {
        // A second call replaces the earlier host. view is a raw pointer into the host, and the
        // find helpers need it.
        host = std::make_unique<ViewHost<HomebrewManagerView>>(new HomebrewManagerView(*model, studioAccent()));
        view = host->view;
        return *view;
    }

    // Searches the view's children by object name, so showView must come first.
    template <typename T> T* find(const QString& name) const { return findNamed<T>(*view, name); }

    QAbstractButton* subTab(const QString& tab) const { return find<QAbstractButton>(u"homebrewSubTab."_s + tab); }
    QListView* list() const { return find<QListView>(u"homebrewPackagesList"_s); }
    // Both casts assume the list was given these exact model and delegate types.
    auto* packages() const { return static_cast<HomebrewPackagesListModel*>(list()->model()); }
    auto* delegate() const { return static_cast<HomebrewPackageRowDelegate*>(list()->itemDelegate()); }

    // The names of the rows the list shows, or none when the empty state stands in its place.
    QStringList rows() const
    {
        // A hidden list counts as having no rows even if its model still holds items. For example,
        // the search sub-tab before any search shows the hint instead.
        if (!list()->isVisible())
            return {};
        return textsOf(packages()->items(), &HomebrewItem::name);
    }

    // Returns a copy of the item, or nullopt when the list model does not hold it, for example
    // when the filter has left it out.
    std::optional<HomebrewItem> rowItem(const QString& name) const
    {
        for (const HomebrewItem& item : packages()->items()) {
            if (item.name == name)
                return item;
        }
        return std::nullopt;
    }

    // The buttons come in the delegate's order for the row's current rect. The result is empty
    // when the row is absent.
    std::vector<RowButton> buttonsOfRow(const QString& name) const
    {
        std::vector<RowButton> buttons;
        if (const auto item = rowItem(name)) {
            for (const auto& place : delegate()->buttonsOf(*item, rowRect(name)))
                buttons.push_back(place.button);
        }
        return buttons;
    }

    // Linear search by name. Returns an empty QRect when no row has that name.
    QRect rowRect(const QString& name) const
    {
        const auto& items = packages()->items();
        for (size_t row = 0; row < items.size(); ++row) {
            if (items[row].name == name)
                return list()->visualRect(packages()->index(int(row)));
        }
        return {};
    }

    // Gives the button's rect and enabled flag, or nullopt when the row is absent or offers no
    // such button, such as no upgrade on a current package.
    std::optional<HomebrewPackageRowDelegate::ButtonPlace> place(const QString& name, RowButton button) const
    {
        const auto item = rowItem(name);
        if (!item)
            return std::nullopt;
        for (const auto& place : delegate()->buttonsOf(*item, rowRect(name))) {
            if (place.button == button)
                return place;
        }
        return std::nullopt;
    }

    // visualRect is in viewport coordinates, so the click goes to the viewport at the button's
    // centre. An ASSERT failure here leaves only this helper, but gtest still records it.
    void clickRowButton(const QString& name, RowButton button)
    {
        const auto target = place(name, button);
        ASSERT_TRUE(target) << qPrintable(name);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, target->rect.center());
        settle();
    }

    // The command has ended, its refresh is over and the view has heard of both.
    bool waitUntilIdle()
    {
        // Hides the base fixture's wait so that every caller also settles the view after the
        // command ends.
        const bool idle = BrewDeskTest::waitUntilIdle();
        settle();
        return idle;
    }

    bool refreshed()
    {
        // Runs a refresh through the model, waits for it, then settles the view so the tab
        // reflects the new packages.
        const bool done = refreshAndWait(*model);
        settle();
        return done;
    }

    void press(QWidget* widget, Qt::Key key)
    {
        QTest::keyClick(widget, key);
        settle();
    }

    void setLanguage(TruneLanguage language)
    {
        model->setLanguage(language);
        settle();
    }

    // Found by object name among the view's children; it is null once the box has closed, which
    // the tests wait for.
    QMessageBox* confirmation() const { return view->findChild<QMessageBox*>(u"homebrewUninstallConfirmation"_s); }

    FakeXdgOpen xdgOpen;
    std::unique_ptr<ViewHost<HomebrewManagerView>> host;
    HomebrewManagerView* view = nullptr;
};

TEST_F(HomebrewManagerViewTest, WithoutBrewOnlyTheCardShowsAndABrewFoundLaterBringsTheTab)
{
    // Held in an optional so that reset() can end the no-brew condition halfway through the test.
    auto noBrew = std::make_optional<NoBrewAnywhere>();
    startStudio();
    showView();
    // Precondition: the model found no brew at all.
    ASSERT_FALSE(state().brewExecutablePath);

    EXPECT_TRUE(find<QWidget>(u"homebrewMissingCard"_s)->isVisible());
    EXPECT_FALSE(find<QWidget>(u"homebrewTab"_s)->isVisible());
    EXPECT_EQ(find<QLabel>(u"homebrewMissingTitle"_s)->text(), u"Homebrew Not Detected"_s);
    auto* open = find<QAbstractButton>(u"homebrewOpenHomePage"_s);
    EXPECT_EQ(open->text(), u"Open brew.sh"_s);
    saveScreenshot(*host->window, u"homebrew-missing-en"_s);

    setLanguage(TruneLanguage::tr);
    EXPECT_EQ(open->text(), u"brew.sh Sayfasını Aç"_s);
    EXPECT_EQ(find<QLabel>(u"homebrewMissingTitle"_s)->text(), u"Homebrew Bulunamadı"_s);
    saveScreenshot(*host->window, u"homebrew-missing-tr"_s);

    click(open);
    // The opener may call xdg-open after the click returns, so the test waits for the call to
    // arrive.
    ASSERT_TRUE(xdgOpen.waitForCalls(1));
    EXPECT_EQ(xdgOpen.calls(), std::vector<QStringList>{{u"https://brew.sh"_s}});

    // Homebrew gets installed: the next refresh finds it and the whole tab appears.
    noBrew.reset();
    // Points the brew lookup at the fake's folder, so the next refresh finds a brew there.
    HomebrewService::overrideSearchBundle(TruneBundle({}, brew.fake.folder()));
    answerWithPackages(brew.fake, kShelf);
    ASSERT_TRUE(refreshed());
    EXPECT_FALSE(find<QWidget>(u"homebrewMissingCard"_s)->isVisible());
    EXPECT_TRUE(find<QWidget>(u"homebrewTab"_s)->isVisible());
    EXPECT_EQ(find<QLabel>(u"homebrewExecutablePath"_s)->text(), brew.fake.executablePath());
    // The tab opens on the casks, so only the shelf's two casks are listed.
    EXPECT_EQ(rows(), (QStringList{u"firefox"_s, u"iterm2"_s}));
}

TEST_F(HomebrewManagerViewTest, CountsStayPutWhileFilteringAndTheDependencyToggleFollowsTheFormulae)
{
    answerWithPackages(brew.fake, kShelf);
    startStudio();
    showView();
    auto* toggle = find<TruneGlassButton>(u"homebrewDependencyToggle"_s);
    auto* filter = find<QLineEdit>(u"homebrewFilterField"_s);

    // The counts cover only the casks and the formulae asked for. The three dependencies show up
    // as "+3" on the toggle instead.
    EXPECT_EQ(subTab(u"casks"_s)->text(), u"Casks (2)"_s);
    EXPECT_EQ(subTab(u"formulae"_s)->text(), u"Formulae (2)"_s);
    EXPECT_EQ(truneShownButtonText(subTab(u"search"_s)->text()), u"Search & Install"_s);
    // A button text containing "&" would normally make a mnemonic; the empty shortcut shows it was
    // kept as plain text.
    EXPECT_TRUE(subTab(u"search"_s)->shortcut().isEmpty()) << "the \"&\" is shown, not taken for a shortcut";
    EXPECT_FALSE(toggle->isVisible()) << "the toggle belongs to the formulae";
    saveScreenshot(*host->window, u"homebrew-casks-en"_s);

    click(subTab(u"formulae"_s));
    EXPECT_EQ(state().homebrewSubTab, HomebrewSubTab::formulae);
    EXPECT_EQ(rows(), (QStringList{u"wget"_s, u"tree"_s}));
    ASSERT_TRUE(toggle->isVisible());
    EXPECT_EQ(toggle->text(), u"Dependencies (+3)"_s);
    EXPECT_EQ(toggle->symbol(), u"eye.slash"_s);
    EXPECT_FALSE(toggle->isActive());

    // A filter brings in the dependencies that match it; the counts do not move.
    typeInto(filter, u"lib"_s);
    EXPECT_EQ(state().homebrewFilterQuery, u"lib"_s);
    // The filter brings in the dependencies even though the toggle is off: libidn2 and
    // libunistring match "lib", openssl@3 does not, and wget and tree do not either.
    EXPECT_EQ(rows(), (QStringList{u"libidn2"_s, u"libunistring"_s}));
    EXPECT_EQ(subTab(u"casks"_s)->text(), u"Casks (2)"_s);
    EXPECT_EQ(subTab(u"formulae"_s)->text(), u"Formulae (2)"_s);
    typeInto(filter, u"zzz"_s);
    EXPECT_EQ(rows(), QStringList{});
    EXPECT_EQ(find<QLabel>(u"homebrewEmptyText"_s)->text(), u"No packages in this list."_s);
    // Clearing by keyboard, selecting all and pressing Delete, must also clear the view model's
    // query.
    filter->selectAll();
    press(filter, Qt::Key_Delete);
    EXPECT_EQ(state().homebrewFilterQuery, QString());

    click(toggle);
    EXPECT_TRUE(state().showBrewDependencies);
    EXPECT_EQ(toggle->symbol(), u"eye.fill"_s);
    EXPECT_TRUE(toggle->isActive());
    // With the toggle on, the formulae show 2 asked-for packages plus 3 dependencies, which makes
    // 5 rows.
    EXPECT_EQ(rows().size(), 5);
    saveScreenshot(*host->window, u"homebrew-formulae-dependencies-en"_s);

    setLanguage(TruneLanguage::tr);
    // The Turkish label names casks in the singular form.
    EXPECT_EQ(subTab(u"casks"_s)->text(), u"Cask (2)"_s);
    EXPECT_EQ(toggle->text(), u"Alt Bağımlılıklar (+3)"_s);
    saveScreenshot(*host->window, u"homebrew-formulae-dependencies-tr"_s);
}

// The filter matches through texts lower-cased once per package list: packages brew reports
// renamed, added or gone between two keys must be matched by what they are now.
TEST_F(HomebrewManagerViewTest, TheFilterFollowsPackagesThatChangeBetweenKeys)
{
    answerWithPackages(brew.fake, kShelf);
    startStudio();
    showView();
    click(subTab(u"formulae"_s));
    auto* filter = find<QLineEdit>(u"homebrewFilterField"_s);
    typeInto(filter, u"lib"_s);
    ASSERT_EQ(rows(), (QStringList{u"libidn2"_s, u"libunistring"_s}));

    std::vector<FakePackage> changed = kShelf;
    // Indexes 4 and 5 in the shelf are libidn2 and libunistring. The new LIBIDN3 matches "lib"
    // only when matching ignores case.
    changed[4].name = u"LIBIDN3"_s;                                 // renamed, upper-cased
    changed[5].name = u"unistring"_s;                               // renamed away from the filter
    changed.push_back({.name = u"libiconv"_s, .onRequest = false}); // added
    answerWithPackages(brew.fake, changed);
    ASSERT_TRUE(refreshed());
    // After the refresh, libiconv is listed before LIBIDN3 and unistring is gone, with no key
    // typed.
    EXPECT_EQ(rows(), (QStringList{u"libiconv"_s, u"LIBIDN3"_s})) << "the refresh alone refilters";

    // typeInto appends: "lib" becomes "libi", which both names match. Then "libic" matches only
    // libiconv.
    typeInto(filter, u"i"_s);
    EXPECT_EQ(rows(), (QStringList{u"libiconv"_s, u"LIBIDN3"_s}));
    typeInto(filter, u"c"_s);
    EXPECT_EQ(rows(), QStringList{u"libiconv"_s});

    // With libiconv gone, "libic" matches nothing. Backspace brings back "libi", which LIBIDN3
    // matches.
    changed.pop_back(); // gone
    answerWithPackages(brew.fake, changed);
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(rows(), QStringList{});
    press(filter, Qt::Key_Backspace);
    EXPECT_EQ(rows(), QStringList{u"LIBIDN3"_s});
}

// A long list arriving is copied into the list a slice at a time, each added after the rows shown,
// so the current row stays put; it ends as the whole list in order.
TEST_F(HomebrewManagerViewTest, ALongListComesInSlicesAfterTheRowsShown)
{
    // The tab starts empty, so every later row arrives in the one big refresh.
    answerWithPackages(brew.fake, {});
    startStudio();
    showView();
    click(subTab(u"formulae"_s));
    std::vector<FakePackage> many;
    QStringList names;
    for (int number = 0; number < 4'000; ++number) {
        // The names are padded to four digits, such as pkg0007, so their text order equals their
        // number order and the expected list is simply names.
        names.append(u"pkg%1"_s.arg(number, 4, 10, QLatin1Char('0')));
        many.push_back({.name = names.back()});
    }
    std::vector<int> insertedAt;
    // Records the first row of each insertion, one per slice.
    QObject::connect(packages(), &QAbstractItemModel::rowsInserted, view,
        [&](const QModelIndex&, int first, int) { insertedAt.push_back(first); });
    answerWithPackages(brew.fake, many);
    ASSERT_TRUE(refreshed());
    ASSERT_GT(packages()->rowCount(), 10);
    // The current row is set as soon as the first slice is in, while the later slices are still to
    // come.
    list()->setCurrentIndex(packages()->index(10));

    ASSERT_TRUE(waitUntil([&] { return packages()->rowCount() == int(many.size()); }));
    EXPECT_EQ(rows(), names);
    // Row 10 is still current after every slice has arrived, so no slice was inserted above it.
    EXPECT_EQ(list()->currentIndex().data().toString(), names[10]);
    EXPECT_GT(insertedAt.size(), 1u);
    // Each slice starts further down than the slice before it, so it was added after the rows
    // already shown.
    for (size_t slice = 1; slice < insertedAt.size(); ++slice)
        EXPECT_GT(insertedAt[slice], insertedAt[slice - 1]) << "slice " << slice;
}

TEST_F(HomebrewManagerViewTest, TheSearchTextSurvivesSubTabSwitchesAndASearchShowsInstallRows)
{
    // One cask and one formula, firefox and wget, with no dependencies, so the formulae get no
    // toggle.
    answerWithPackages(brew.fake, {kShelf[0], kShelf[2]});
    brew.fake.respond({u"search"_s, u"--cask"_s, u"jq"_s}, {.stdoutPieces = {"==> Casks\njqbx\n"}});
    brew.fake.respond({u"search"_s, u"--formula"_s, u"jq"_s}, {.stdoutPieces = {"==> Formulae\njq\ngojq\n"}});
    startStudio();
    showView();
    auto* search = find<QLineEdit>(u"homebrewSearchField"_s);
    auto* filter = find<QLineEdit>(u"homebrewFilterField"_s);

    click(subTab(u"formulae"_s));
    EXPECT_FALSE(find<QWidget>(u"homebrewDependencyToggle"_s)->isVisible()) << "no dependencies, no toggle";
    // The filter text is typed on the formulae and must still be there after a visit to the search
    // and casks tabs.
    typeInto(filter, u"wg"_s);
    click(subTab(u"search"_s));
    EXPECT_FALSE(filter->isVisible());
    ASSERT_TRUE(search->isVisible());
    // No search has run yet, so the list is hidden and the hint stands in its place.
    EXPECT_EQ(rows(), QStringList{});
    EXPECT_EQ(find<QLabel>(u"homebrewEmptyText"_s)->text(), u"Enter a package name and press Search."_s);
    typeInto(search, u"jq"_s);
    click(subTab(u"casks"_s));
    EXPECT_FALSE(search->isVisible());
    click(subTab(u"formulae"_s));
    EXPECT_EQ(filter->text(), u"wg"_s);
    click(subTab(u"search"_s));
    EXPECT_EQ(search->text(), u"jq"_s);

    // A search from the casks tab switches to the results itself.
    click(subTab(u"casks"_s));
    // The search runs from the casks tab, not from the search field, to show that the model
    // switches to the results itself.
    model->performBrewSearch();
    settle();
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 3; }));
    EXPECT_EQ(state().homebrewSubTab, HomebrewSubTab::search);
    // The cask answer comes first and then the formula answers, each in the order brew printed
    // them.
    EXPECT_EQ(rows(), (QStringList{u"jqbx"_s, u"jq"_s, u"gojq"_s}));
    for (const QString& name : rows())
        EXPECT_EQ(buttonsOfRow(name), std::vector{RowButton::install}) << qPrintable(name);
    saveScreenshot(*host->window, u"homebrew-search-en"_s);
    setLanguage(TruneLanguage::tr);
    EXPECT_EQ(find<QLineEdit>(u"homebrewSearchField"_s)->placeholderText(),
        u"Homebrew'da ara (örn. raycast, jq, ffmpeg)..."_s);
    saveScreenshot(*host->window, u"homebrew-search-tr"_s);
}

TEST_F(HomebrewManagerViewTest, ASearchThatFindsNothingSaysSoInPlaceOfTheHint)
{
    answerWithPackages(brew.fake, {kShelf[0]});
    // brew exits 1 when nothing is found; the tab treats that as an empty answer, sets
    // searchedBrewQuery and shows the no-match line rather than a failure.
    for (const QString& kind : {u"--cask"_s, u"--formula"_s})
        brew.fake.respond({u"search"_s, kind, u"zzz"_s},
            {.stderr = "Error: No formulae or casks found for \"zzz\".\n", .exitCode = 1});
    startStudio();
    showView();
    click(subTab(u"search"_s));
    typeInto(find<QLineEdit>(u"homebrewSearchField"_s), u"zzz"_s);
    model->performBrewSearch();
    ASSERT_TRUE(waitUntil([&] { return state().searchedBrewQuery == u"zzz"_s; }));
    settle();
    EXPECT_EQ(rows(), QStringList{});
    EXPECT_EQ(find<QLabel>(u"homebrewEmptyText"_s)->text(), u"No packages match 'zzz'."_s);
    saveScreenshot(*host->window, u"homebrew-search-nothing-en"_s);
    setLanguage(TruneLanguage::tr);
    EXPECT_EQ(find<QLabel>(u"homebrewEmptyText"_s)->text(), u"'zzz' ile eşleşen paket yok."_s);
    saveScreenshot(*host->window, u"homebrew-search-nothing-tr"_s);
}

// A search that fails shows the failure under its own query: never the last search's results,
// nor its "No packages match" line, beside the new query in the field.
TEST_F(HomebrewManagerViewTest, AFailedSearchNamesItsQueryInPlaceOfTheLastSearchsAnswer)
{
    answerWithPackages(brew.fake, {kShelf[0]});
    // A network error, unlike zzz's "nothing found", must count as a failed search.
    const QByteArray offline = "Error: Failure while executing; `curl` exited with 6.\n";
    for (const QString& kind : {u"--cask"_s, u"--formula"_s}) {
        brew.fake.respond({u"search"_s, kind, u"zzz"_s},
            {.stderr = "Error: No formulae or casks found for \"zzz\".\n", .exitCode = 1});
        brew.fake.respond({u"search"_s, kind, u"rg"_s}, {.stderr = offline, .exitCode = 1});
    }
    // The jq cask search answers with nothing, so the only row is the one formula.
    brew.fake.respond({u"search"_s, u"--cask"_s, u"jq"_s}, {});
    brew.fake.respond({u"search"_s, u"--formula"_s, u"jq"_s}, {.stdoutPieces = {"jq\n"}});
    startStudio();
    showView();
    click(subTab(u"search"_s));
    auto* field = find<QLineEdit>(u"homebrewSearchField"_s);
    // Replaces the field's text, searches with Return, and reports whether the search ended in
    // time, after settling the view.
    const auto search = [&](const QString& query) {
        field->clear();
        typeInto(field, query);
        press(field, Qt::Key_Return);
        const bool ended = waitUntil([&] { return !state().isSearchingBrew; });
        settle();
        return ended;
    };

    struct Earlier {
        QString query;
        QStringList rows;
    };
    // Two earlier answers the failure must replace: an empty result with its no-match line, and a
    // result with one row.
    for (const Earlier& earlier : {Earlier{u"zzz"_s, {}}, Earlier{u"jq"_s, {u"jq"_s}}}) {
        SCOPED_TRACE(qPrintable(earlier.query));
        // Each pass ends in Turkish, so it starts by going back to English.
        model->setLanguage(TruneLanguage::en);
        ASSERT_TRUE(search(earlier.query));
        ASSERT_EQ(rows(), earlier.rows);

        ASSERT_TRUE(search(u"rg"_s));
        EXPECT_EQ(field->text(), u"rg"_s);
        EXPECT_EQ(rows(), QStringList{});
        EXPECT_EQ(find<QLabel>(u"homebrewEmptyText"_s)->text(), u"The search for 'rg' failed."_s);
        // The toast carries brew's error line without its trailing newline.
        EXPECT_EQ(lastToast(), (Toast{u"Error: Failure while executing; `curl` exited with 6."_s, true}));
        saveScreenshot(*host->window, u"homebrew-search-failed-en"_s);
        model->setLanguage(TruneLanguage::tr);
        settle();
        EXPECT_EQ(find<QLabel>(u"homebrewEmptyText"_s)->text(), u"'rg' araması başarısız oldu."_s);
        saveScreenshot(*host->window, u"homebrew-search-failed-tr"_s);
    }

    // The next search that answers shows its answer again.
    model->setLanguage(TruneLanguage::en);
    ASSERT_TRUE(search(u"jq"_s));
    EXPECT_EQ(rows(), QStringList{u"jq"_s});
}

// Only the button waits for a running search: Return in the field searches again, and the later
// search's results are the ones shown.
TEST_F(HomebrewManagerViewTest, ReturnDuringASearchSearchesAgainWhileTheButtonIsDisabled)
{
    answerWithPackages(brew.fake, {kShelf[0]});
    // The cask search sleeps 1.5 s, so the second Return arrives while the first search is still
    // running.
    brew.fake.respond({u"search"_s, u"--cask"_s, u"jq"_s}, {.stdoutPieces = {"jqbx\n"}, .sleepBeforeExit = 1.5});
    brew.fake.respond({u"search"_s, u"--formula"_s, u"jq"_s}, {.stdoutPieces = {"jq\n"}});
    startStudio();
    showView();
    click(subTab(u"search"_s));
    auto* field = find<QLineEdit>(u"homebrewSearchField"_s);
    auto* button = find<QAbstractButton>(u"homebrewSearchButton"_s);
    auto* spinner = find<QWidget>(u"homebrewSearchSpinner"_s);
    EXPECT_FALSE(spinner->isVisible());

    typeInto(field, u"jq"_s);
    press(field, Qt::Key_Return);
    ASSERT_TRUE(state().isSearchingBrew);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(spinner->isVisible());
    saveScreenshot(*host->window, u"homebrew-searching-en"_s);
    press(field, Qt::Key_Return);

    // Two searches, each with a cask and a formula run, make four runs.
    ASSERT_TRUE(waitUntil([&] { return commandRuns().size() == 4 && !state().isSearchingBrew; }));
    settle();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(spinner->isVisible());
    QStringList runs = argumentsOf(commandRuns());
    // Sorted, because the two searches overlap and their runs may be recorded in either order.
    runs.sort();
    EXPECT_EQ(runs,
        (QStringList{
            u"search --cask jq"_s, u"search --cask jq"_s, u"search --formula jq"_s, u"search --formula jq"_s}));
    // The rows are the cask answer followed by the formula answer.
    EXPECT_EQ(rows(), (QStringList{u"jqbx"_s, u"jq"_s}));
}

TEST_F(HomebrewManagerViewTest, ToolbarCommandsRunBrewAndDisableTheToolbarAndRowsMeanwhile)
{
    answerWithPackages(brew.fake, kShelf);
    // Each command runs until the test has looked at the toolbar and rows meanwhile.
    brew.fake.respond({u"update"_s}, {.stdoutPieces = {"Already up-to-date.\n"}, .gate = u"update"_s});
    brew.fake.respond({u"cleanup"_s, u"--prune=all"_s}, {.gate = u"cleanup"_s});
    startStudio();
    showView();
    auto* update = find<QAbstractButton>(u"homebrewUpdateButton"_s);
    auto* cleanup = find<QAbstractButton>(u"homebrewCleanupButton"_s);
    EXPECT_EQ(update->text(), u"brew update"_s);
    EXPECT_EQ(cleanup->text(), u"Cleanup Cache"_s);
    EXPECT_TRUE(update->toolTip().isEmpty());

    struct Run {
        QAbstractButton* button;
        QString arguments;
        QString gate;
    };
    for (const Run& run :
        {Run{update, u"update"_s, u"update"_s}, Run{cleanup, u"cleanup --prune=all"_s, u"cleanup"_s}}) {
        SCOPED_TRACE(qPrintable(run.arguments));
        // Counted before the click, so the check below sees exactly one new run per button.
        const size_t before = commandRuns().size();
        click(run.button);
        ASSERT_TRUE(state().isBrewCommandRunning);
        EXPECT_FALSE(update->isEnabled());
        EXPECT_FALSE(cleanup->isEnabled());
        // The upgrade button is painted and not a widget, so its disabled state is read from the
        // delegate's enabled flag.
        const auto upgrade = place(u"firefox"_s, RowButton::upgrade);
        ASSERT_TRUE(upgrade);
        EXPECT_FALSE(upgrade->enabled);
        if (run.button == update)
            saveScreenshot(*host->window, u"homebrew-running-en"_s);
        brew.fake.release(run.gate);
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_TRUE(update->isEnabled());
        EXPECT_TRUE(cleanup->isEnabled());
        EXPECT_TRUE(place(u"firefox"_s, RowButton::upgrade)->enabled);
        const std::vector<FakeBrew::Run> runs = commandRuns();
        ASSERT_EQ(runs.size(), before + 1);
        EXPECT_EQ(runs.back().arguments.join(u' '), run.arguments);
    }
}

TEST_F(HomebrewManagerViewTest, RowsSayWhatEachPackageIsAndOfferWhatFitsIt)
{
    answerWithPackages(brew.fake, {kShelf[0]});
    startStudio();
    showView();
    const auto& rowDelegate = *delegate();
    // A fixed 1000×54 rect: the delegate is asked directly, with no row from the list, so the
    // buttons can be checked to fit inside it.
    const QRect rowRect(0, 0, 1000, 54);
    const auto https = std::optional(u"https://example.com/tool"_s);

    struct Case {
        const char* what;
        HomebrewItem item;
        HomebrewPackageRowDelegate::RowTexts texts;
        std::vector<RowButton> buttons;
    };
    // RowTexts is, in order: full name, secondary name, kind tag, dependency tag, description, and
    // version texts.
    const std::vector<Case> cases{
        {"a cask whose full name differs from its token, outdated",
            HomebrewItemBuilder(u"visual-studio-code"_s)
                .cask()
                .fullName(u"Microsoft Visual Studio Code"_s)
                .installedVersion(u"1.90"_s)
                .latestVersion(u"1.95"_s)
                .outdated()
                .description(u"Code editor"_s)
                .build(),
            {u"Microsoft Visual Studio Code"_s, u"visual-studio-code"_s, u"Cask"_s, {}, u"Code editor"_s,
                {u"1.90"_s, u"1.95"_s}},
            {RowButton::upgrade, RowButton::uninstall}},
        {"outdated without an installed version",
            HomebrewItemBuilder(u"jq"_s).latestVersion(u"2.1"_s).outdated().homepage(https).build(),
            {u"jq"_s, {}, u"Formula"_s, {}, {}, {u"\u2014"_s, u"2.1"_s}},
            {RowButton::homePage, RowButton::upgrade, RowButton::uninstall}},
        {"current without an installed version shows the latest",
            HomebrewItemBuilder(u"tree"_s).latestVersion(u"2.1"_s).build(),
            {u"tree"_s, {}, u"Formula"_s, {}, {}, {u"2.1"_s}}, {RowButton::uninstall}},
        {"a dependency formula carries the tag",
            HomebrewItemBuilder(u"libidn2"_s)
                .installedVersion(u"2.3"_s)
                .latestVersion(u"2.3"_s)
                .installedOnRequest(false)
                .build(),
            {u"libidn2"_s, {}, u"Formula"_s, u"Dep"_s, {}, {u"2.3"_s}}, {RowButton::uninstall}},
        {"a search result offers Install only",
            HomebrewItemBuilder(u"gojq"_s).installed(false).installedOnRequest(false).latestVersion(u"0.12"_s).build(),
            {u"gojq"_s, {}, u"Formula"_s, {}, {}, {}}, {RowButton::install}},
        {"a local home page gives no button",
            HomebrewItemBuilder(u"odd"_s).cask().installed(false).homepage(u"file:///etc/passwd"_s).build(),
            {u"odd"_s, {}, u"Cask"_s, {}, {}, {}}, {RowButton::install}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto texts = rowDelegate.rowTexts(c.item);
        EXPECT_EQ(texts.fullName, c.texts.fullName);
        EXPECT_EQ(texts.secondaryName, c.texts.secondaryName);
        EXPECT_EQ(texts.kindTag, c.texts.kindTag);
        EXPECT_EQ(texts.dependencyTag, c.texts.dependencyTag);
        EXPECT_EQ(texts.description, c.texts.description);
        EXPECT_EQ(texts.version, c.texts.version);
        std::vector<RowButton> buttons;
        for (const auto& place : rowDelegate.buttonsOf(c.item, rowRect)) {
            buttons.push_back(place.button);
            EXPECT_TRUE(rowRect.contains(place.rect));
        }
        EXPECT_EQ(buttons, c.buttons);
    }

    setLanguage(TruneLanguage::tr);
    // cases[3] is the dependency formula, whose tag follows the language.
    EXPECT_EQ(rowDelegate.rowTexts(cases[3].item).dependencyTag, u"Bağımlılık"_s);
}

TEST_F(HomebrewManagerViewTest, UpgradeRedrawsTheRowAsCurrentAndInstallAddsThePackage)
{
    answerWithPackages(brew.fake, {kShelf[0], kShelf[1]});
    brew.fake.respond({u"search"_s, u"--cask"_s, u"jq"_s}, {});
    brew.fake.respond({u"search"_s, u"--formula"_s, u"jq"_s}, {.stdoutPieces = {"jq\n"}});
    startStudio();
    showView();
    ASSERT_EQ(rows(), (QStringList{u"firefox"_s, u"iterm2"_s}));

    // The upgrade opens the console as it starts; the check runs while the command is still
    // running.
    clickRowButton(u"firefox"_s, RowButton::upgrade);
    ASSERT_TRUE(state().isBrewCommandRunning);
    EXPECT_TRUE(state().showBrewConsole);
    // The fake brew's next answers know the cask is current.
    answerWithPackages(
        brew.fake, {{.name = u"firefox"_s, .isCask = true, .installed = u"2.1"_s, .latest = u"2.1"_s}, kShelf[1]});
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(argumentsOf(commandRuns()), QStringList{u"upgrade --cask firefox"_s});
    EXPECT_FALSE(rowItem(u"firefox"_s)->isOutdated);
    EXPECT_EQ(buttonsOfRow(u"firefox"_s), std::vector{RowButton::uninstall});
    EXPECT_EQ(delegate()->rowTexts(*rowItem(u"firefox"_s)).version, QStringList{u"2.1"_s});

    click(subTab(u"search"_s));
    typeInto(find<QLineEdit>(u"homebrewSearchField"_s), u"jq"_s);
    click(find<QAbstractButton>(u"homebrewSearchButton"_s));
    ASSERT_TRUE(waitUntil([&] { return rows() == QStringList{u"jq"_s}; }));
    // The next listing already includes jq, installed, so the refresh after the install finds it.
    answerWithPackages(brew.fake,
        {{.name = u"firefox"_s, .isCask = true, .installed = u"2.1"_s, .latest = u"2.1"_s}, kShelf[1],
            {.name = u"jq"_s, .installed = u"1.7"_s, .latest = u"1.7"_s}});
    clickRowButton(u"jq"_s, RowButton::install);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(argumentsOf(commandRuns()).last(), u"install jq"_s);
    EXPECT_EQ(buttonsOfRow(u"jq"_s), std::vector{RowButton::uninstall}) << "the result is installed now";
    click(subTab(u"formulae"_s));
    EXPECT_EQ(rows(), QStringList{u"jq"_s});
    // jq is now an installed formula asked for, so the formulae tab lists it and counts 1.
    EXPECT_EQ(subTab(u"formulae"_s)->text(), u"Formulae (1)"_s);
}

TEST_F(HomebrewManagerViewTest, UninstallAsksFirstAndCancelRunsNothing)
{
    answerWithPackages(brew.fake, {kShelf[0], kShelf[1]});
    startStudio();
    showView();

    clickRowButton(u"iterm2"_s, RowButton::uninstall);
    QMessageBox* box = confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), u"Uninstall iterm2 with Homebrew?"_s);
    EXPECT_EQ(box->text(), u"Uninstall iterm2 with Homebrew?"_s);
    EXPECT_EQ(box->informativeText(), u"Homebrew deletes iterm2 itself; it is not moved to the Trash."_s);
    auto* cancel = box->findChild<QPushButton*>(u"cancel"_s);
    auto* uninstall = box->findChild<QPushButton*>(u"uninstall"_s);
    ASSERT_TRUE(cancel && uninstall);
    EXPECT_EQ(cancel->text(), u"Cancel"_s);
    EXPECT_EQ(uninstall->text(), u"Uninstall"_s);
    // Cancel is both the default and the escape button, so Return and Escape both leave without
    // running anything.
    EXPECT_EQ(box->defaultButton(), cancel);
    EXPECT_EQ(box->escapeButton(), cancel);
    saveScreenshot(*box, u"homebrew-uninstall-confirmation-en"_s);

    press(box, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return confirmation() == nullptr; }));
    // Waits for any studio work to finish before checking that no brew command ran.
    ASSERT_TRUE(waitForStudioWork());
    EXPECT_EQ(commandRuns().size(), 0u);
    EXPECT_EQ(rows(), (QStringList{u"firefox"_s, u"iterm2"_s}));

    clickRowButton(u"iterm2"_s, RowButton::uninstall);
    ASSERT_NE(confirmation(), nullptr);
    press(confirmation(), Qt::Key_Return); // Return takes the default: Cancel
    ASSERT_TRUE(waitUntil([&] { return confirmation() == nullptr; }));
    ASSERT_TRUE(waitForStudioWork());
    EXPECT_EQ(commandRuns().size(), 0u);

    // From the keyboard: Delete on the current row asks the same question.
    list()->setFocus();
    // Row 1 is iterm2, after firefox.
    list()->setCurrentIndex(packages()->index(1));
    press(list(), Qt::Key_Delete);
    ASSERT_NE(confirmation(), nullptr);
    press(confirmation(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return confirmation() == nullptr; }));

    setLanguage(TruneLanguage::tr);
    clickRowButton(u"iterm2"_s, RowButton::uninstall);
    box = confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), u"iterm2 Homebrew ile kaldırılsın mı?"_s);
    EXPECT_EQ(box->informativeText(), u"Homebrew iterm2 paketini doğrudan siler; Çöp Sepetine taşınmaz."_s);
    EXPECT_EQ(box->findChild<QPushButton*>(u"cancel"_s)->text(), u"İptal"_s);
    EXPECT_EQ(box->findChild<QPushButton*>(u"uninstall"_s)->text(), u"Kaldır"_s);
    saveScreenshot(*box, u"homebrew-uninstall-confirmation-tr"_s);

    // The next listing no longer has iterm2, so the refresh after the uninstall drops its row.
    answerWithPackages(brew.fake, {kShelf[0]});
    click(box->findChild<QPushButton*>(u"uninstall"_s));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(argumentsOf(commandRuns()), QStringList{u"uninstall --cask iterm2"_s});
    EXPECT_EQ(rows(), QStringList{u"firefox"_s});
}

TEST_F(HomebrewManagerViewTest, OnlyAWebHomePageGetsAButtonAndItsTooltipShowsItAsWritten)
{
    const QString page = u"https://example.com/tool?a=1&b='2'"_s;
    // The brew info JSON is built by hand so that each home page reaches the parser exactly as
    // written, with the query, ampersand and quotes of page and a file: URL.
    const auto cask = [](const QString& token, const QString& homepage) {
        return QJsonObject{{"token", token}, {"name", QJsonArray{token}}, {"version", "1.0"}, {"installed", "1.0"},
            {"outdated", false}, {"homepage", homepage}, {"desc", "A tool"}};
    };
    const QJsonObject info{{"formulae", QJsonArray{}},
        {"casks", QJsonArray{cask(u"webby"_s, page), cask(u"local"_s, u"file:///etc/hosts"_s)}}};
    brew.fake.respond(kInfoArguments, {.stdoutPieces = {QJsonDocument(info).toJson(QJsonDocument::Compact)}});
    brew.fake.respond(kOutdatedArguments, {.stdoutPieces = {R"({"formulae":[],"casks":[]})"}});
    startStudio();
    showView();
    ASSERT_EQ(rows(), (QStringList{u"local"_s, u"webby"_s}));
    EXPECT_EQ(buttonsOfRow(u"local"_s), std::vector{RowButton::uninstall});
    ASSERT_EQ(buttonsOfRow(u"webby"_s), (std::vector{RowButton::homePage, RowButton::uninstall}));

    const QPoint onHomePage = place(u"webby"_s, RowButton::homePage)->rect.center();
    QHelpEvent tip(QEvent::ToolTip, onHomePage, list()->viewport()->mapToGlobal(onHomePage));
    QCoreApplication::sendEvent(list()->viewport(), &tip);
    // The tooltip shows the page as written, not percent-encoded.
    EXPECT_EQ(shownToolTip(), page);
    const QPoint onTrash = place(u"webby"_s, RowButton::uninstall)->rect.center();
    QHelpEvent trashTip(QEvent::ToolTip, onTrash, list()->viewport()->mapToGlobal(onTrash));
    QCoreApplication::sendEvent(list()->viewport(), &trashTip);
    EXPECT_EQ(QToolTip::text(), u"Uninstall via Homebrew"_s);

    // The home page opens while a command runs, too.
    brew.fake.respond({u"update"_s}, {.gate = u"update"_s});
    // The update is held by a gate, so the home-page click below happens while a command runs.
    model->runBrewUpdateMetadata();
    settle();
    ASSERT_TRUE(state().isBrewCommandRunning);
    clickRowButton(u"webby"_s, RowButton::homePage);
    ASSERT_TRUE(xdgOpen.waitForCalls(1));
    // The opener receives the fully encoded form of the same URL.
    EXPECT_EQ(xdgOpen.calls(), std::vector<QStringList>{{QUrl(page).toString(QUrl::FullyEncoded)}});
    brew.fake.release(u"update"_s);
    ASSERT_TRUE(waitUntilIdle());
}

// A new user without Homebrew sees the card; once brew is there they search and install a
// formula, upgrade an outdated cask while watching the console, and uninstall after confirming.
TEST_F(HomebrewManagerViewTest, ANewUsersWalk)
{
    auto noBrew = std::make_optional<NoBrewAnywhere>();
    startStudio();
    showView();
    EXPECT_TRUE(find<QWidget>(u"homebrewMissingCard"_s)->isVisible());

    noBrew.reset();
    HomebrewService::overrideSearchBundle(TruneBundle({}, brew.fake.folder()));
    answerWithPackages(brew.fake, {kShelf[0]});
    brew.fake.respond({u"search"_s, u"--cask"_s, u"jq"_s}, {});
    brew.fake.respond({u"search"_s, u"--formula"_s, u"jq"_s}, {.stdoutPieces = {"==> Formulae\njq\n"}});
    brew.fake.respond({u"install"_s, u"jq"_s}, {.stdoutPieces = {"==> Pouring jq\n"}});
    brew.fake.respond({u"upgrade"_s, u"--cask"_s, u"firefox"_s},
        {.stdoutPieces = {"==> Upgrading firefox\n", "==> Moving App 'Firefox.app'\n"}, .pauseAfterPiece = 0.5});
    ASSERT_TRUE(refreshed());
    ASSERT_TRUE(find<QWidget>(u"homebrewTab"_s)->isVisible());

    click(subTab(u"search"_s));
    typeInto(find<QLineEdit>(u"homebrewSearchField"_s), u"jq"_s);
    press(find<QLineEdit>(u"homebrewSearchField"_s), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return rows() == QStringList{u"jq"_s}; }));
    clickRowButton(u"jq"_s, RowButton::install);
    // Set before the wait, so the refresh after the install already lists jq as installed.
    answerWithPackages(brew.fake, {kShelf[0], {.name = u"jq"_s, .installed = u"1.7"_s, .latest = u"1.7"_s}});
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(buttonsOfRow(u"jq"_s), std::vector{RowButton::uninstall});

    click(subTab(u"casks"_s));
    clickRowButton(u"firefox"_s, RowButton::upgrade);
    ASSERT_TRUE(waitUntil([&] { return state().brewConsoleLog.contains(u"Upgrading firefox"_s); }));
    EXPECT_TRUE(state().showBrewConsole);
    EXPECT_FALSE(place(u"firefox"_s, RowButton::upgrade)->enabled);
    answerWithPackages(brew.fake,
        {{.name = u"firefox"_s, .isCask = true, .installed = u"2.1"_s, .latest = u"2.1"_s},
            {.name = u"jq"_s, .installed = u"1.7"_s, .latest = u"1.7"_s}});
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(state().brewConsoleLog.contains(u"Moving App 'Firefox.app'"_s));
    EXPECT_EQ(buttonsOfRow(u"firefox"_s), std::vector{RowButton::uninstall});

    clickRowButton(u"firefox"_s, RowButton::uninstall);
    ASSERT_NE(confirmation(), nullptr);
    // The listing after the uninstall holds only jq, which leaves the casks empty.
    answerWithPackages(brew.fake, {{.name = u"jq"_s, .installed = u"1.7"_s, .latest = u"1.7"_s}});
    click(confirmation()->findChild<QPushButton*>(u"uninstall"_s));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(argumentsOf(commandRuns()),
        (QStringList{u"search --cask jq"_s, u"search --formula jq"_s, u"install jq"_s, u"upgrade --cask firefox"_s,
            u"uninstall --cask firefox"_s}));
    EXPECT_EQ(rows(), QStringList{});
    EXPECT_EQ(subTab(u"casks"_s)->text(), u"Casks (0)"_s);
    // Five brew runs leave three history entries, as many as the install, the upgrade and the
    // uninstall.
    EXPECT_EQ(state().history.size(), 3u);
}

// The tab as it looks with a full shelf, for a person to compare with the design.
TEST_F(HomebrewManagerViewTest, Screenshots)
{
    answerWithPackages(brew.fake, kShelf);
    startStudio();
    showView();
    click(subTab(u"formulae"_s));
    auto* toggle = find<TruneGlassButton>(u"homebrewDependencyToggle"_s);
    click(toggle);
    saveScreenshot(*host->window, u"homebrew-formulae-en"_s);
    // The formulae with their dependencies shown, the toggle on.
    EXPECT_EQ(state().homebrewSubTab, HomebrewSubTab::formulae);
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_TRUE(toggle->isActive());
    EXPECT_EQ(toggle->text(), u"Dependencies (+3)"_s);
    // Two formulae asked for plus three dependencies, with the toggle on.
    EXPECT_EQ(rows().size(), 5);

    setLanguage(TruneLanguage::tr);
    click(subTab(u"casks"_s));
    saveScreenshot(*host->window, u"homebrew-casks-tr"_s);
    // The casks in Turkish, without the formulae's toggle.
    EXPECT_EQ(state().homebrewSubTab, HomebrewSubTab::casks);
    EXPECT_EQ(subTab(u"casks"_s)->text(), u"Cask (2)"_s);
    // The casks get no dependency toggle, even though it was left on for the formulae.
    EXPECT_FALSE(toggle->isVisible());
    EXPECT_EQ(rows(), (QStringList{u"firefox"_s, u"iterm2"_s}));
}
