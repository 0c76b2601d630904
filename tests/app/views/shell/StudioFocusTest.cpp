#include "app/views/parts/BrewConsoleDrawerView.h"
#include "app/views/shell/TrashLeftoverBanner.h"
#include "kit/platform/TruneTrash.h"
#include "kit/ui/TruneVersionAndLogsView.h"
#include "tests/app/ToastLog.h"
#include "tests/app/views/shell/StudioWithSamplesFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// The keyboard focus stays where the user works: a control that goes out of use while the work it
// started runs keeps the focus, or gets it back, and never hands it to a control elsewhere in the
// window, which a screen reader would read out and the next key press would act on.

class StudioFocusTest : public StudioWithSamplesTest {
protected:
    static constexpr QSize minimumSize{MainUpdateStudioView::minimumWidth, MainUpdateStudioView::minimumHeight};

    void openActiveStudio()
    {
        openStudioWithSamples();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        settle();
    }

    // Tabs through the window until the control named `name` has the focus.
    QWidget* tabTo(const QString& name)
    {
        for (int step = 0; step < 300; ++step) {
            QWidget* focused = QApplication::focusWidget();
            if (focused && focused->objectName() == name)
                return focused;
            QTest::keyClick(focused ? focused : view.get(), Qt::Key_Tab);
        }
        ADD_FAILURE() << "Tab never reaches " << name.toStdString() << ", stays on " << focusedName().toStdString();
        return nullptr;
    }

    static void pressSpace() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); }

    static QString focusedName()
    {
        const QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName() : u"(nothing)"_s;
    }

    // The confirmation of a move, made active as a window manager would.
    QMessageBox* activeConfirmation()
    {
        QMessageBox* box = nullptr;
        if (!waitUntil([&] {
                box = view->findChild<QMessageBox*>(u"uninstallerConfirmation"_s);
                return box && box->isVisible();
            }))
            return nullptr;
        box->activateWindow();
        return waitUntil([&] { return box->isActiveWindow(); }) ? box : nullptr;
    }

    bool studioActiveAgain()
    {
        view->activateWindow();
        return waitUntil([&] { return view->isActiveWindow(); });
    }
};

// Tab to "Move Selected to Trash", Space, Tab to "Move to Trash", Space: whether the Trash
// refuses or takes the items, in either language, the focus ends where the move started, on the
// button when it can move again and else on the nearest control in use; never on the version
// button at the top of the window, which the next Space would open.
TEST_F(StudioFocusTest, AMoveByKeyboardLeavesTheFocusWhereItStarted)
{
    makeAppWithLeftovers(u"Prism"_s, u"com.example.prism"_s);
    makeAppWithLeftovers(u"Orbit"_s, u"com.example.orbit"_s);
    makeAppWithLeftovers(u"Quill"_s, u"com.example.quill"_s);
    makeAppWithLeftovers(u"Wisp"_s, u"com.example.wisp"_s);
    makeAppWithLeftovers(u"Tern"_s, u"com.example.tern"_s);
    openActiveStudio();
    const QString trash = home.home.dataHome() + u"/Trash"_s;

    struct Case {
        const char* outcome;
        TruneLanguage language;
        QString app;
        bool trashRefuses;
        bool withBundle;
        // Where the focus ends: on the move button, else on the nearest control in use: the list of
        // apps once the app went away, the bundle's option once its leftovers did.
        QString focusedAfter;
        bool moveButtonEnabledAfter;
        QSize size = windowSize;
    };
    const std::vector<Case> cases{
        {"refused", TruneLanguage::en, u"Lumen"_s, true, true, u"moveSelectedToTrash"_s, true},
        {"refused", TruneLanguage::tr, u"Lumen"_s, true, true, u"moveSelectedToTrash"_s, true},
        {"done, app and leftovers", TruneLanguage::en, u"Prism"_s, false, true, u"uninstallerAppList"_s, false},
        {"done, app and leftovers", TruneLanguage::tr, u"Orbit"_s, false, true, u"uninstallerAppList"_s, false},
        {"done, leftovers only", TruneLanguage::tr, u"Quill"_s, false, false, u"bundleCheckbox"_s, false},
        // At the window's least size the list of leftovers gives way to a note that takes no keys.
        {"done, leftovers only, least size", TruneLanguage::en, u"Wisp"_s, false, false, u"bundleCheckbox"_s, false,
            minimumSize},
        {"done, leftovers only, least size", TruneLanguage::tr, u"Tern"_s, false, false, u"bundleCheckbox"_s, false,
            minimumSize},
    };
    ToastLog toasts(*model);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.outcome + (" (" + test.language.rawValue().toStdString() + ")"));
        ASSERT_TRUE(TreeRemoval::removeTree(trash));
        if (test.trashRefuses)
            BundleMaker::writeFile(trash, "not a folder");
        model->setLanguage(test.language);
        view->resize(test.size);
        ASSERT_TRUE(inspect(test.app));
        model->setIncludeAppBundleInTrash(test.withBundle);
        settle();

        QWidget* moveButton = tabTo(u"moveSelectedToTrash"_s);
        ASSERT_NE(moveButton, nullptr);
        pressSpace();
        QMessageBox* box = activeConfirmation();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(focusedName(), u"confirmationMove"_s);
        const size_t entries = model->state().history.size();
        toasts.clear();
        pressSpace();
        ASSERT_TRUE(waitUntil([&] { return model->state().history.size() > entries; }));
        ASSERT_TRUE(studioActiveAgain());
        ASSERT_TRUE(waitUntil([&] { return !model->state().isScanningLeftovers; }));
        ASSERT_TRUE(waitForStudioWork());
        settle();

        ASSERT_FALSE(toasts.shown().empty());
        EXPECT_EQ(toasts.shown().front().isError, test.trashRefuses) << toasts.shown().front().message.toStdString();
        EXPECT_EQ(focusedName(), test.focusedAfter);
        EXPECT_EQ(
            findNamed<QAbstractButton>(*view, u"moveSelectedToTrash"_s)->isEnabled(), test.moveButtonEnabledAfter);
        saveScreenshot(*view,
            u"focus-after-move-"_s + (test.trashRefuses ? u"refused-"_s : u"done-"_s) + test.app.toLower() + u'-'
                + QString::number(test.size.width()) + u'-' + test.language.rawValue());
        // A second Space goes to the control the user is on.
        pressSpace();
        settle();
        EXPECT_EQ(view->versionSheet(), nullptr);
        if (QMessageBox* again = view->findChild<QMessageBox*>(u"uninstallerConfirmation"_s)) {
            EXPECT_TRUE(test.moveButtonEnabledAfter) << "the retry asks again";
            again->reject();
            ASSERT_TRUE(studioActiveAgain());
            settle();
            EXPECT_EQ(focusedName(), u"moveSelectedToTrash"_s) << "Cancel returns the focus";
        }
    }
}

// "brew update" by keyboard: while the command runs the button keeps the focus (Space on it does
// nothing), and it has the focus, usable again, once the command is over.
TEST_F(StudioFocusTest, BrewUpdateKeepsTheFocusWhileItRuns)
{
    openActiveStudio();
    model->setSelectedTab(UpdateStudioTab::homebrew);
    settle();
    const auto updateRuns = [&] {
        const std::vector<FakeBrew::Run> runs = brew.fake.runs();
        return std::ranges::count(runs, QStringList{u"update"_s}, &FakeBrew::Run::arguments);
    };
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        const QString gate = u"updated-"_s + language.rawValue();
        brew.fake.respond({u"update"_s}, {.stdoutPieces = {"Already up-to-date.\n"}, .gate = gate});
        model->setLanguage(language);
        settle();
        const auto runsBefore = updateRuns();
        QWidget* update = tabTo(u"homebrewUpdateButton"_s);
        ASSERT_NE(update, nullptr);
        pressSpace();
        ASSERT_TRUE(waitUntil([&] { return model->state().isBrewCommandRunning; }));
        settle();
        EXPECT_FALSE(update->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), update);
        saveScreenshot(*view, u"focus-while-brew-update-runs-"_s + language.rawValue());
        pressSpace();
        settle();
        brew.fake.release(gate);
        ASSERT_TRUE(waitUntil([&] { return !model->state().isBrewCommandRunning; }));
        ASSERT_TRUE(waitForStudioWork());
        settle();
        EXPECT_TRUE(update->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), update);
        EXPECT_EQ(updateRuns(), runsBefore + 1) << "Space on the busy button starts nothing";
        saveScreenshot(*view, u"focus-after-brew-update-"_s + language.rawValue());
    }
}

// Every control that goes out of use while the work it started runs, pressed by keyboard: the focus
// is on it again once the work is over; a control that stays away (Stop, once the command is over)
// leaves the focus on what it belongs to (the console's log), not on a command beside it.
TEST_F(StudioFocusTest, EveryControlBusyWithItsWorkHasTheFocusAgainAfterIt)
{
    openActiveStudio();
    struct Case {
        QString control;
        UpdateStudioTab tab;
        std::function<void()> prepare;
        QString focusedAfter;
    };
    const auto typeSearch = [&] {
        model->setHomebrewSubTab(HomebrewSubTab::search);
        settle();
        QTest::keyClicks(tabTo(u"homebrewSearchField"_s), u"jq"_s);
    };
    const auto runGatedUpdate = [&] {
        brew.fake.respond({u"update"_s}, {.gate = u"stop me"_s});
        model->runBrewUpdateMetadata();
        ASSERT_TRUE(waitUntil([&] { return model->state().isBrewCommandRunning; }));
        settle();
    };
    const std::vector<Case> cases{
        {u"checkUpdatesButton"_s, UpdateStudioTab::updates, {}, u"checkUpdatesButton"_s},
        {u"homebrewUpdateButton"_s, UpdateStudioTab::homebrew, {}, u"homebrewUpdateButton"_s},
        {u"homebrewCleanupButton"_s, UpdateStudioTab::homebrew, {}, u"homebrewCleanupButton"_s},
        {u"homebrewSearchButton"_s, UpdateStudioTab::homebrew, typeSearch, u"homebrewSearchButton"_s},
        {u"batchBannerUpgrade"_s, UpdateStudioTab::homebrew, {}, u"batchBannerUpgrade"_s},
        {u"brewConsoleStop"_s, UpdateStudioTab::homebrew, runGatedUpdate, u"brewConsoleLog"_s},
    };
    const auto busy = [&] {
        const StudioState& state = model->state();
        return state.isCheckingUpdates || state.isBrewCommandRunning || state.isSearchingBrew;
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.control.toStdString());
        model->setSelectedTab(test.tab);
        settle();
        if (test.prepare)
            test.prepare();
        QWidget* control = tabTo(test.control);
        ASSERT_NE(control, nullptr);
        bool wentOutOfUse = false;
        const QMetaObject::Connection watch = QObject::connect(model.get(), &UpdateStudioViewModel::changed,
            [&] { wentOutOfUse = wentOutOfUse || !control->isEnabled() || !control->isVisible(); });
        pressSpace();
        ASSERT_TRUE(waitUntil([&] { return wentOutOfUse && !busy(); }));
        ASSERT_TRUE(waitForStudioWork());
        settle();
        QObject::disconnect(watch);
        EXPECT_EQ(focusedName(), test.focusedAfter);
        EXPECT_EQ(view->versionSheet(), nullptr);
    }
}

// Whether the focus is on a control that is there, shown, and one Tab stops at.
static ::testing::AssertionResult focusOnAControlInUse()
{
    const QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return ::testing::AssertionFailure() << "the focus is on nothing";
    if (!focused->isVisible() || !(focused->focusPolicy() & Qt::TabFocus))
        return ::testing::AssertionFailure()
            << "the focus is on " << focused->objectName().toStdString() << ", which Tab never stops at";
    return ::testing::AssertionSuccess();
}

// The console closed by its own Close button, by keyboard: the drawer goes away with the focus,
// which goes back to the control that opens the console.
TEST_F(StudioFocusTest, TheConsoleClosedFromInsideGivesTheFocusToItsToggle)
{
    openActiveStudio();
    model->setSelectedTab(UpdateStudioTab::homebrew);
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model->setLanguage(language);
        model->setShowBrewConsole(true);
        settle();
        ASSERT_NE(tabTo(u"brewConsoleClose"_s), nullptr);
        pressSpace();
        ASSERT_TRUE(waitUntil([&] { return view->consoleDrawer() == nullptr; }));
        settle();
        EXPECT_EQ(focusedName(), u"consoleToggle"_s);
        EXPECT_TRUE(focusOnAControlInUse());
        saveScreenshot(*view, u"focus-after-console-close-"_s + language.rawValue());
    }
}

// A page replaced while the focus is in it: "Inspect Leftovers & Uninstall" on an Apps row opens
// the review with the focus on its list of leftovers; a tab clicked while the focus is in the page
// keeps the focus on that tab.
TEST_F(StudioFocusTest, AReplacedPageHandsTheFocusOn)
{
    openActiveStudio();
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model->setLanguage(language);
        model->setSelectedTab(UpdateStudioTab::updates);
        settle();
        auto* apps = qobject_cast<QListView*>(tabTo(u"appsList"_s));
        ASSERT_NE(apps, nullptr);
        const QAbstractItemModel& rows = *apps->model();
        const QModelIndexList lumen = rows.match(rows.index(0, 0), Qt::DisplayRole, u"Lumen"_s);
        ASSERT_FALSE(lumen.isEmpty());
        apps->setCurrentIndex(lumen.front());
        QTest::keyClick(apps, Qt::Key_Right);
        pressSpace();
        ASSERT_TRUE(waitUntil([&] {
            return model->state().selectedTab == UpdateStudioTab::uninstaller && model->state().uninstallerTargetApp
                && !model->state().isScanningLeftovers;
        }));
        ASSERT_TRUE(waitForStudioWork());
        settle();
        EXPECT_EQ(focusedName(), u"leftoverList"_s);
        EXPECT_TRUE(focusOnAControlInUse());
        saveScreenshot(*view, u"focus-after-inspect-from-apps-"_s + language.rawValue());

        model->setSelectedTab(UpdateStudioTab::homebrew);
        settle();
        ASSERT_NE(tabTo(u"homebrewUpdateButton"_s), nullptr);
        pressSpace();
        ASSERT_TRUE(waitUntil([&] { return !model->state().isBrewCommandRunning; }));
        ASSERT_TRUE(waitForStudioWork());
        settle();
        ASSERT_EQ(focusedName(), u"homebrewUpdateButton"_s);
        QTest::mouseClick(findNamed<QWidget>(*view, u"tab-settings"_s), Qt::LeftButton);
        settle();
        EXPECT_EQ(focusedName(), u"tab-settings"_s);
        EXPECT_TRUE(focusOnAControlInUse());
        saveScreenshot(*view, u"focus-after-tab-click-"_s + language.rawValue());
    }
}

// The Trash banner's buttons by keyboard: "Review & Clean" leaves the focus on the review it
// opened, the close button on the page's rest point; never on "Check Updates", which the next
// Space would run.
TEST_F(StudioFocusTest, TheTrashBannersButtonsLeaveTheFocusWhereTheyLead)
{
    const QString prism = makeAppWithLeftovers(u"Prism"_s, u"com.example.prism"_s);
    const QString orbit = makeAppWithLeftovers(u"Orbit"_s, u"com.example.orbit"_s);
    openActiveStudio();
    const TrashLeftoverBanner& banner = *view->trashBanner();
    struct Case {
        TruneLanguage language;
        QString trashed;
        QString button;
        QString focusedAfter;
    };
    const std::vector<Case> cases{
        {TruneLanguage::en, prism, u"trashBannerReview"_s, u"leftoverList"_s},
        {TruneLanguage::tr, orbit, u"trashBannerClose"_s, u"appsList"_s},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.button.toStdString());
        model->setLanguage(test.language);
        model->setSelectedTab(UpdateStudioTab::updates);
        ASSERT_TRUE(TruneTrash::trashItem(test.trashed).has_value());
        ASSERT_TRUE(waitUntil([&] { return banner.isVisible(); }));
        settle();
        ASSERT_NE(tabTo(test.button), nullptr);
        pressSpace();
        ASSERT_TRUE(waitUntil([&] { return !banner.isVisible() && !model->state().isScanningLeftovers; }));
        ASSERT_TRUE(waitForStudioWork());
        settle();
        EXPECT_EQ(focusedName(), test.focusedAfter);
        EXPECT_TRUE(focusOnAControlInUse());
        saveScreenshot(*view, u"focus-after-trash-banner-"_s + test.button + u'-' + test.language.rawValue());
        // The button's own signal, not the check's state: the trashed bundle's rescan may start a
        // check of its own at any moment.
        QSignalSpy checkPressed(findNamed<QAbstractButton>(*view, u"checkUpdatesButton"_s), &QAbstractButton::clicked);
        pressSpace();
        settle();
        EXPECT_TRUE(checkPressed.isEmpty()) << "a second Space starts no check";
    }
}

// "Upgrade Packages" by keyboard, after which only dependencies are left to upgrade: its button goes
// away, and the focus goes to the list of packages, not to "Upgrade Dependencies", which the next
// Space would start.
TEST_F(StudioFocusTest, AFinishedCommandLeavesTheFocusOnItsListNotOnAnotherCommand)
{
    openActiveStudio();
    model->setSelectedTab(UpdateStudioTab::homebrew);
    settle();
    ASSERT_NE(tabTo(u"batchBannerUpgrade"_s), nullptr);
    QJsonObject dependencyOnly = QJsonDocument::fromJson(homebrewFixture("outdated.json")).object();
    dependencyOnly.insert(u"casks"_s, QJsonArray());
    dependencyOnly.insert(u"formulae"_s,
        QJsonArray{QJsonObject{{u"name"_s, u"openssl@3"_s}, {u"installed_versions"_s, QJsonArray{u"3.2.1"_s}},
            {u"current_version"_s, u"3.3.0"_s}, {u"pinned"_s, false}, {u"pinned_version"_s, QJsonValue::Null}}});
    brew.fake.respond({u"outdated"_s, u"--json=v2"_s},
        {.stdoutPieces = {QJsonDocument(dependencyOnly).toJson(QJsonDocument::Compact)}});
    pressSpace();
    ASSERT_TRUE(waitUntil([&] { return model->state().isBrewCommandRunning; }));
    const QWidget& upgradeDependencies = *findNamed<QWidget>(*view, u"batchBannerUpgradeDependencies"_s);
    ASSERT_TRUE(waitUntil([&] {
        return !model->state().isBrewCommandRunning && !model->state().isCheckingUpdates
            && upgradeDependencies.isVisible();
    }));
    ASSERT_TRUE(waitForStudioWork());
    settle();
    EXPECT_EQ(focusedName(), u"homebrewPackagesList"_s);
    EXPECT_TRUE(focusOnAControlInUse());
}

// With the console open, a page shown after it comes before it in Tab order, as it lies above it.
TEST_F(StudioFocusTest, TabReachesThePageBeforeTheConsole)
{
    openActiveStudio();
    model->setSelectedTab(UpdateStudioTab::homebrew);
    settle();
    model->setShowBrewConsole(true);
    settle();
    model->setSelectedTab(UpdateStudioTab::updates);
    settle();
    ASSERT_NE(tabTo(u"checkUpdatesButton"_s), nullptr);
    QWidget* page = view->tabPage();
    const QWidget* drawer = view->consoleDrawer();
    ASSERT_NE(drawer, nullptr);
    bool pageReached = false;
    for (int step = 0; step < 100 && !pageReached; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        ASSERT_FALSE(drawer->isAncestorOf(focused)) << "the console before the page: " << focusedName().toStdString();
        pageReached = page->isAncestorOf(focused);
    }
    EXPECT_TRUE(pageReached);
}

// At the least size, with the console open, the Settings page is taller than its room. A control
// that the focus enters the page on from outside, by Tab or Shift+Tab from the header, is scrolled
// into sight, whichever end of the page was shown.
TEST_F(StudioFocusTest, TheFocusEnteringAScrolledPageFromOutsideIsScrolledIntoSight)
{
    openActiveStudio();
    // A brew command in the history, so that Clear History, the page's last control, is in use.
    model->runBrewUpdateMetadata();
    ASSERT_TRUE(waitUntil([&] { return !model->state().history.empty() && !model->state().isBrewCommandRunning; }));
    view->resize(minimumSize);
    model->setShowBrewConsole(true);
    model->setSelectedTab(UpdateStudioTab::settings);
    settle();
    auto* scroll = findNamed<QScrollArea>(*view, u"settingsScroll"_s);
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page is taller than its room";
    const auto pressUntil = [](Qt::Key key, const QWidget& area) {
        for (int press = 0; press < 100 && !area.isAncestorOf(QApplication::focusWidget()); ++press)
            QTest::keyClick(QApplication::focusWidget(), key);
        return area.isAncestorOf(QApplication::focusWidget());
    };
    struct Case {
        Qt::Key key;
        int shownEnd;
    };
    for (const Case& test : {Case{Qt::Key_Tab, bar->maximum()}, Case{Qt::Key_Backtab, 0}}) {
        SCOPED_TRACE(test.key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        ASSERT_NE(tabTo(u"clearHistoryButton"_s), nullptr);
        ASSERT_TRUE(pressUntil(Qt::Key_Tab, *view->header()));
        bar->setValue(test.shownEnd);
        ASSERT_TRUE(pressUntil(test.key, *scroll));
        settle();
        const QWidget* focused = QApplication::focusWidget();
        const QWidget* viewport = scroll->viewport();
        EXPECT_TRUE(viewport->rect().contains(QRect(focused->mapTo(viewport, QPoint()), focused->size())))
            << focusedName().toStdString() << " is out of sight";
    }
    saveScreenshot(*view, u"focus-entering-scrolled-settings-en"_s);
}
