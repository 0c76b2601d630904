#include "app/viewmodel/StudioThreadPools.h"
#include "kit/platform/TruneTrash.h"
#include "tests/app/views/shell/StudioWithSamplesFixture.h"
#include "tests/support/FakeXdgOpen.h"
#include "tests/support/PoolHold.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <sstream>
#include <vector>

using namespace Qt::StringLiterals;

// Every control of every screen pressed by keyboard alone, as a user without a mouse works: once
// what the press started is over, the keyboard focus is on a control that exists, is shown and
// takes Tab, and it is the one the table names: the control itself while it stays in use, else
// the place the work led to, never a control that starts other work and never nothing. Where the
// focus was moved there rather than left by the user, Space, Return and Down pressed on it start no
// work and change no setting. In both languages, at the studio's size and its minimum, with brew
// answering at once and slowly.

namespace {

enum class BrewSpeed { fast, slow };

struct FocusSetting {
    TruneLanguage language;
    QSize windowSize;
    BrewSpeed brew;
};

std::string settingName(const FocusSetting& setting)
{
    return setting.language.rawValue().toStdString() + '_' + std::to_string(setting.windowSize.width()) + 'x'
        + std::to_string(setting.windowSize.height()) + '_' + (setting.brew == BrewSpeed::fast ? "fast" : "slow")
        + "Brew";
}

// What a widget is, as a failure message names it: its class, object name and accessible name.
std::string describe(const QWidget* widget)
{
    if (!widget)
        return "nothing";
    std::ostringstream text;
    text << widget->metaObject()->className() << " \"" << widget->objectName().toStdString() << "\"";
    if (!widget->accessibleName().isEmpty())
        text << " (\"" << widget->accessibleName().toStdString() << "\")";
    if (!widget->isVisible())
        text << ", hidden";
    if ((widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
        text << ", takes no Tab focus";
    return text.str();
}

bool takesTabFocus(const QWidget& widget)
{
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

void PrintTo(const FocusSetting& setting, std::ostream* out)
{
    *out << settingName(setting);
}

} // namespace

class StudioFocusTable : public StudioWithSamplesTest, public ::testing::WithParamInterface<FocusSetting> {
protected:
    // One row of a screen's table: what the user does there by keyboard, and the control that has
    // the focus once it is over.
    struct Row {
        std::string action;
        std::function<void()> act;
        QString focusedAfter;
    };

    // The studio of this setting: the samples (Feedy with an update, Lumen with leftovers, brew
    // with outdated packages), Quill without leftovers and three more apps with leftovers to trash
    // outside the program.
    void SetUp() override
    {
        const FocusSetting& setting = GetParam();
        brew.fake.setDefaultResponse({.sleepBeforeExit = brewSeconds()});
        makeAppWithLeftovers(u"Prism"_s, u"com.example.prism"_s);
        makeAppWithLeftovers(u"Orbit"_s, u"com.example.orbit"_s);
        makeAppWithLeftovers(u"Vela"_s, u"com.example.vela"_s);
        makeApp(u"Quill"_s, u"com.example.quill"_s);
        openStudioWithSamples(brewSeconds());
        model->setLanguage(setting.language);
        view->resize(setting.windowSize);
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        settle();
    }

    void TearDown() override { m_answer.stop(); }

    // Runs the rows of one screen, each from the screen's tab button, in the order given.
    void runRows(UpdateStudioTab tab, const std::vector<Row>& rows)
    {
        for (const Row& row : rows) {
            const std::string where
                = (u'[' + rawValue(tab) + u"] "_s).toStdString() + row.action + " — " + settingName(GetParam());
            SCOPED_TRACE(where);
            enter(tab);
            if (::testing::Test::HasFatalFailure())
                return;
            m_pressedOn = nullptr;
            m_placedByUser = nullptr;
            row.act();
            if (::testing::Test::HasFatalFailure())
                return;
            waitUntilQuiet();
            expectFocusOn(where, row.focusedAfter);
            if (QWidget* focused = QApplication::focusWidget(); focused != m_pressedOn && focused != m_placedByUser)
                expectTheNextKeysThereToStartNothing(where);
        }
    }

    // What a key press may have started: work (brew, a check, a search, a scan, a move, an opener),
    // another app under review, a leftover ticked, or a setting changed. Opening a drawer or a sheet
    // again from its own opener, where closing it leaves the focus, is neither.
    struct Started {
        StudioFields fields;
        size_t brewRuns = 0;
        size_t openerRuns = 0;
        QStringList toasts;
    };

    // The fields that change only when work starts or a setting changes.
    static std::vector<std::pair<StudioField, const char*>> fieldsOfWork()
    {
        return {{StudioField::isCheckingUpdates, "isCheckingUpdates"},
            {StudioField::isSearchingBrew, "isSearchingBrew"},
            {StudioField::isBrewCommandRunning, "isBrewCommandRunning"},
            {StudioField::uninstallerTargetApp, "uninstallerTargetApp"}, {StudioField::leftoverItems, "leftoverItems"},
            {StudioField::isScanningLeftovers, "isScanningLeftovers"},
            {StudioField::isMovingToTrash, "isMovingToTrash"}, {StudioField::openingUpdateApps, "openingUpdateApps"},
            {StudioField::config, "config"}, {StudioField::language, "language"},
            {StudioField::launchAtLogin, "launchAtLogin"}};
    }

    // Space, then Return, then Down, each on whatever has the focus then, as a user pressing on
    // from where the focus was put.
    void expectTheNextKeysThereToStartNothing(const std::string& where)
    {
        const std::string there = describe(QApplication::focusWidget());
        Started started;
        const size_t brewRunsBefore = brew.fake.runs().size();
        const size_t openerRunsBefore = m_opener.calls().size();
        const QMetaObject::Connection fields = QObject::connect(
            model.get(), &UpdateStudioViewModel::changed, [&](StudioFields changed) { started.fields |= changed; });
        const QMetaObject::Connection toasts = QObject::connect(model.get(), &UpdateStudioViewModel::toastShown,
            [&](const QString& message, bool) { started.toasts.append(message); });
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Down}) {
            if (QWidget* focused = QApplication::focusWidget())
                QTest::keyClick(focused, key);
            settle();
        }
        QObject::disconnect(fields);
        QObject::disconnect(toasts);
        started.brewRuns = brew.fake.runs().size() - brewRunsBefore;
        started.openerRuns = m_opener.calls().size() - openerRunsBefore;
        std::string changed;
        for (const auto& [field, name] : fieldsOfWork()) {
            if (started.fields.testFlag(field))
                changed += std::string(name) + ' ';
        }
        EXPECT_TRUE(changed.empty() && started.brewRuns == 0 && started.openerRuns == 0 && started.toasts.isEmpty())
            << where << ": Space, Return and Down on " << there << ", where the focus was put, started work or "
            << "changed a setting: fields { " << changed << "}, " << started.brewRuns << " brew runs, "
            << started.openerRuns << " opener runs, toasts \"" << started.toasts.join(u" | "_s).toStdString() << "\"";
        waitUntilQuiet();
    }

    // The screen of `tab` shown, with the focus on its tab button, where a user comes from.
    void enter(UpdateStudioTab tab)
    {
        m_answer.stop();
        if (model->state().selectedTab != tab)
            model->setSelectedTab(tab);
        settle();
        ASSERT_TRUE(studioActive());
        findNamed<QWidget>(*view, u"tab-"_s + rawValue(tab))->setFocus(Qt::TabFocusReason);
        settle();
    }

    void expectFocusOn(const std::string& where, const QString& expected)
    {
        QWidget* focused = QApplication::focusWidget();
        const QWidget* wanted = view->findChild<QWidget*>(expected);
        const bool sound = focused && focused->isVisible() && takesTabFocus(*focused);
        EXPECT_TRUE(sound && focused->objectName() == expected)
            << where << ": the focus is on " << describe(focused) << ", expected on "
            << (wanted ? describe(wanted) : (u'"' + expected + u"\" (not in the window)"_s).toStdString());
    }

    // Nothing the press started is still running, its results are in and the screen has followed.
    void waitUntilQuiet()
    {
        const auto busy = [&] {
            const StudioState& state = model->state();
            return state.isCheckingUpdates || state.isBrewCommandRunning || state.isSearchingBrew
                || state.isScanningLeftovers || state.isMovingToTrash;
        };
        for (int round = 0; round < 2; ++round) {
            settle();
            ASSERT_TRUE(waitUntil([&] { return !busy(); }));
            ASSERT_TRUE(waitForStudioWork());
        }
        ASSERT_TRUE(studioActive());
        settle();
    }

    // The studio as the active window again, as the window manager makes it once a dialog or menu
    // over it has closed.
    bool studioActive()
    {
        if (view->isActiveWindow())
            return true;
        view->activateWindow();
        return waitUntil([&] { return view->isActiveWindow(); });
    }

    // Tabs through the window until the control named `name` has the focus.
    QWidget* tabTo(const QString& name)
    {
        if (!studioActive())
            ADD_FAILURE() << "the studio is not the active window";
        for (int step = 0; step < 300; ++step) {
            QWidget* focused = QApplication::focusWidget();
            if (focused && focused->objectName() == name)
                return focused;
            QTest::keyClick(focused ? focused : view.get(), Qt::Key_Tab);
        }
        ADD_FAILURE() << "Tab never reaches " << name.toStdString() << "; the active window is "
                      << describe(QApplication::activeWindow());
        return nullptr;
    }

    // A key pressed on what has the focus; the control pressed on, and where the press leaves the
    // focus, are the user's own places.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "nothing has the focus to press a key on";
        m_pressedOn = focused;
        QTest::keyClick(focused, key, modifiers);
        m_placedByUser = QApplication::focusWidget();
    }

    static void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }

    // Tab to `control`, then press `key` on it.
    void pressOn(const QString& control, Qt::Key key = Qt::Key_Space)
    {
        ASSERT_NE(tabTo(control), nullptr);
        press(key);
    }

    // Once the next press has opened a menu, popup list or dialog, `answer` acts in it (a menu
    // runs its own event loop, so the answer cannot wait for the press to return).
    void answerWhatOpens(std::function<void(QWidget& opened)> answer)
    {
        m_answer.disconnect();
        m_answer.setInterval(10);
        QObject::connect(&m_answer, &QTimer::timeout, [this, answer] {
            QWidget* opened = QApplication::activePopupWidget();
            if (!opened)
                opened = QApplication::activeModalWidget();
            if (!opened || !opened->isVisible())
                return;
            m_answer.stop();
            opened->activateWindow();
            answer(*opened);
            // A dialog that closed gives the studio back its activation at once, as a window
            // manager does, while the work it confirmed may still run.
            if (!opened->isVisible() && opened->isWindow() && !(opened->windowFlags() & Qt::Popup))
                view->activateWindow();
        });
        m_answer.start();
    }

    // Presses `keys` one after another in what the next press opens.
    void answerWhatOpens(std::vector<Qt::Key> keys)
    {
        answerWhatOpens([keys](QWidget& opened) {
            for (const Qt::Key key : keys)
                QTest::keyClick(focusIn(opened), key);
        });
    }

    // Tabs in what the next press opens to its control named `name`, and presses Space on it.
    void answerBySpaceOn(const QString& name)
    {
        answerWhatOpens([name](QWidget& opened) {
            for (int step = 0; step < 50 && focusIn(opened)->objectName() != name; ++step)
                QTest::keyClick(focusIn(opened), Qt::Key_Tab);
            QTest::keyClick(focusIn(opened), Qt::Key_Space);
        });
    }

    // The widget of `opened` that has the focus: the list of a popup list before it has taken the
    // focus, else `opened` itself.
    static QWidget* focusIn(QWidget& opened)
    {
        if (QWidget* focused = opened.window()->focusWidget())
            return focused;
        if (auto* list = opened.findChild<QAbstractItemView*>())
            return list;
        return &opened;
    }

    // With the focus on `list`, moves its current row by Down to the row named `name`.
    static void goToRow(QListView& list, const QString& name)
    {
        QTest::keyClick(&list, Qt::Key_Home);
        for (int row = 0; row < list.model()->rowCount() && list.currentIndex().data().toString() != name; ++row)
            QTest::keyClick(&list, Qt::Key_Down);
        ASSERT_EQ(list.currentIndex().data().toString(), name);
    }

    QListView& list(const QString& name) const { return *findNamed<QListView>(*view, name); }

    // The row of the Apps list named `app`, then `rights` presses of Right to its button.
    void pickAppRowButton(const QString& app, int rights)
    {
        model->setSelectedFilter(AppFilterKind::all);
        model->setAppSearchQuery({});
        settle();
        ASSERT_NE(tabTo(u"appsList"_s), nullptr);
        goToRow(list(u"appsList"_s), app);
        for (int step = 0; step < rights; ++step)
            press(Qt::Key_Right);
    }

    // The button of `app`'s row `rights` presses of Right away, Space.
    void pressAppRowButton(const QString& app, int rights)
    {
        pickAppRowButton(app, rights);
        press(Qt::Key_Space);
    }

    // The app `name` trashed outside the program, its banner shown.
    void trashOutside(const QString& name)
    {
        const size_t alerts = model->state().trashAlerts.size();
        ASSERT_TRUE(TruneTrash::trashItem(home.applications() + u'/' + name + u".app"_s).has_value());
        ASSERT_TRUE(waitUntil([&] { return model->state().trashAlerts.size() > alerts; }));
        settle();
    }

    // Lumen taken up in the uninstaller, its leftovers listed.
    void reviewLumen()
    {
        if (!model->state().uninstallerTargetApp || model->state().uninstallerTargetApp->name != u"Lumen"_s) {
            ASSERT_TRUE(inspect(u"Lumen"_s));
        }
        settle();
    }

    void openConsole()
    {
        if (!model->state().showBrewConsole) {
            ASSERT_NE(tabTo(u"consoleToggle"_s), nullptr);
            press(Qt::Key_Space);
            ASSERT_TRUE(waitUntil([&] { return view->consoleDrawer() != nullptr; }));
            settle();
        }
    }

    // Exactly the apps named are ignored.
    void ignore(const QStringList& names)
    {
        for (const InstalledAppRecord& app : model->state().installedApps) {
            if (names.contains(app.name) != model->state().config.ignoredBundleIDs.contains(app.bundleID))
                model->toggleIgnoreApp(app);
        }
        ASSERT_TRUE(waitUntil([&] { return model->state().config.ignoredBundleIDs.size() == names.size(); }));
        settle();
    }

    // A brew command in the history, so that there is history to clear.
    void recordHistory()
    {
        if (!model->state().history.empty())
            return;
        model->runBrewUpdateMetadata();
        ASSERT_TRUE(waitUntil([&] { return !model->state().history.empty(); }));
        waitUntilQuiet();
    }

    // From now on brew lists only openssl@3, installed as a dependency, as outdated.
    void answerWithOnlyTheDependencyOutdated()
    {
        const QJsonObject openssl{{u"name"_s, u"openssl@3"_s}, {u"installed_versions"_s, QJsonArray{u"3.2.1"_s}},
            {u"current_version"_s, u"3.3.0"_s}, {u"pinned"_s, false}, {u"pinned_version"_s, QJsonValue::Null}};
        const QJsonObject outdated{{u"formulae"_s, QJsonArray{openssl}}, {u"casks"_s, QJsonArray{}}};
        brew.fake.respond({u"outdated"_s, u"--json=v2"_s},
            {.stdoutPieces = {QJsonDocument(outdated).toJson(QJsonDocument::Compact)},
                .sleepBeforeExit = brewSeconds()});
    }

    double brewSeconds() const { return GetParam().brew == BrewSpeed::slow ? slowBrewSeconds : 0; }

    static constexpr double slowBrewSeconds = 0.4;

    QTimer m_answer;
    FakeXdgOpen m_opener;
    QPointer<QWidget> m_pressedOn;
    QPointer<QWidget> m_placedByUser;
};

// The header's controls, pressed from the Apps tab.
TEST_P(StudioFocusTable, Header)
{
    std::vector<Row> rows{
        {"version badge: Space opens the sheet, Escape closes it",
            [&] {
                answerWhatOpens({Qt::Key_Escape});
                pressOn(u"versionBadge"_s);
            },
            u"versionBadge"_s},
        {"version badge: Space opens the sheet, Tab to its close button, Space",
            [&] {
                answerBySpaceOn(u"sheetClose"_s);
                pressOn(u"versionBadge"_s);
            },
            u"versionBadge"_s},
        {"console toggle: Space opens the console", [&] { pressOn(u"consoleToggle"_s); }, u"consoleToggle"_s},
        {"console toggle: Space closes the console", [&] { pressOn(u"consoleToggle"_s); }, u"consoleToggle"_s},
        {"Check Updates: Space", [&] { pressOn(u"checkUpdatesButton"_s); }, u"checkUpdatesButton"_s},
    };
    for (const UpdateStudioTab tab : allCases<UpdateStudioTab>()) {
        const QString name = u"tab-"_s + rawValue(tab);
        rows.push_back({"tab button " + name.toStdString() + ": Space", [this, name] { pressOn(name); }, name});
    }
    runRows(UpdateStudioTab::updates, rows);
}

// A tab switched while the focus is inside the page it replaces: the focus goes to the new page's
// tab, whether the switch came by mouse or by keyboard.
TEST_P(StudioFocusTable, TabSwitchFromInsideAPage)
{
    runRows(UpdateStudioTab::homebrew,
        {
            {"Space on \"brew update\", then a mouse click on the Apps tab",
                [&] {
                    pressOn(u"homebrewUpdateButton"_s);
                    waitUntilQuiet();
                    QTest::mouseClick(findNamed<QWidget>(*view, u"tab-updates"_s), Qt::LeftButton);
                },
                u"tab-updates"_s},
            {"Space on \"Cleanup Cache\", then a mouse click on the Uninstaller tab",
                [&] {
                    pressOn(u"homebrewCleanupButton"_s);
                    waitUntilQuiet();
                    QTest::mouseClick(findNamed<QWidget>(*view, u"tab-uninstaller"_s), Qt::LeftButton);
                },
                u"tab-uninstaller"_s},
            {"Shift+Tab from \"brew update\" back to the Settings tab, Space",
                [&] {
                    ASSERT_NE(tabTo(u"homebrewUpdateButton"_s), nullptr);
                    for (int step = 0; step < 10 && QApplication::focusWidget()->objectName() != u"tab-settings"_s;
                         ++step)
                        press(Qt::Key_Backtab);
                    press(Qt::Key_Space);
                },
                u"tab-settings"_s},
        });
}

TEST_P(StudioFocusTable, Apps)
{
    std::vector<Row> rows;
    for (const QWidget* chip : findShown<QWidget>(*view)) {
        if (!chip->objectName().startsWith(u"filterChip-"_s))
            continue;
        const QString name = chip->objectName();
        rows.push_back({"filter chip " + name.toStdString() + ": Space", [this, name] { pressOn(name); }, name});
    }
    rows.insert(rows.end(),
        {
            {"search field: typing", [&] { pressOn(u"appSearchField"_s, Qt::Key_L); }, u"appSearchField"_s},
            {"search's clear button: Space", [&] { pressOn(u"clearSearchButton"_s); }, u"appSearchField"_s},
            {"Feedy's row: Right to its Download, Space", [&] { pressAppRowButton(u"Feedy"_s, 1); }, u"appsList"_s},
            {"Lumen's row: Right twice to its menu, Space, Escape",
                [&] {
                    answerWhatOpens({Qt::Key_Escape});
                    pressAppRowButton(u"Lumen"_s, 2);
                },
                u"appsList"_s},
            {"Lumen's row: Right to \"Inspect Leftovers & Uninstall\", Space",
                [&] { pressAppRowButton(u"Lumen"_s, 1); }, u"leftoverList"_s},
            // Once the outdated packages are upgraded only the dependency is outdated, so the
            // banner offers to upgrade the dependencies in place of the button pressed.
            {"Quill's row (no leftovers): Right to \"Inspect Leftovers & Uninstall\", Space",
                [&] { pressAppRowButton(u"Quill"_s, 1); }, u"bundleCheckbox"_s},
            // The list that gets the focus back holds no button picked before for the next Space.
            {"Feedy's row: Right to its Download, Shift+Tab to the batch banner's \"Upgrade Packages\", Space",
                [&] {
                    answerWithOnlyTheDependencyOutdated();
                    pickAppRowButton(u"Feedy"_s, 1);
                    for (int step = 0;
                         step < 10 && QApplication::focusWidget()->objectName() != u"batchBannerUpgrade"_s; ++step)
                        press(Qt::Key_Backtab);
                    press(Qt::Key_Space);
                },
                u"appsList"_s},
        });
    runRows(UpdateStudioTab::updates, rows);
}

TEST_P(StudioFocusTable, Homebrew)
{
    runRows(UpdateStudioTab::homebrew,
        {
            {"\"brew update\": Space", [&] { pressOn(u"homebrewUpdateButton"_s); }, u"homebrewUpdateButton"_s},
            {"\"Cleanup Cache\": Space", [&] { pressOn(u"homebrewCleanupButton"_s); }, u"homebrewCleanupButton"_s},
            {"Formulae sub-tab: Space", [&] { pressOn(u"homebrewSubTab.formulae"_s); }, u"homebrewSubTab.formulae"_s},
            {"dependencies toggle: Space", [&] { pressOn(u"homebrewDependencyToggle"_s); },
                u"homebrewDependencyToggle"_s},
            {"filter field: typing", [&] { pressOn(u"homebrewFilterField"_s, Qt::Key_O); }, u"homebrewFilterField"_s},
            {"Casks sub-tab: Space", [&] { pressOn(u"homebrewSubTab.casks"_s); }, u"homebrewSubTab.casks"_s},
            {"package list: Return on a row (its upgrade)",
                [&] {
                    pressOn(u"homebrewPackagesList"_s, Qt::Key_Down);
                    press(Qt::Key_Return);
                },
                u"homebrewPackagesList"_s},
            {"package list: Delete on a row, Escape in the confirmation",
                [&] {
                    answerWhatOpens({Qt::Key_Escape});
                    pressOn(u"homebrewPackagesList"_s, Qt::Key_Delete);
                },
                u"homebrewPackagesList"_s},
            {"Search & Install sub-tab: Space", [&] { pressOn(u"homebrewSubTab.search"_s); },
                u"homebrewSubTab.search"_s},
            {"search field: typing, Return",
                [&] {
                    pressOn(u"homebrewSearchField"_s, Qt::Key_J);
                    type(u"q"_s);
                    press(Qt::Key_Return);
                },
                u"homebrewSearchField"_s},
            {"Search button: Space", [&] { pressOn(u"homebrewSearchButton"_s); }, u"homebrewSearchButton"_s},
            {"batch banner's \"Upgrade Packages\": Space",
                [&] {
                    model->setHomebrewSubTab(HomebrewSubTab::casks);
                    model->setHomebrewFilterQuery({});
                    answerWithOnlyTheDependencyOutdated();
                    pressOn(u"batchBannerUpgrade"_s);
                },
                u"homebrewPackagesList"_s},
        });
}

// The console drawer's controls, on the Homebrew tab.
TEST_P(StudioFocusTable, Console)
{
    const auto runUpdate = [&] {
        model->runBrewUpdateMetadata();
        waitUntilQuiet();
    };
    runRows(UpdateStudioTab::homebrew,
        {
            {"Copy: Space",
                [&] {
                    runUpdate();
                    openConsole();
                    pressOn(u"brewConsoleCopy"_s);
                },
                u"brewConsoleCopy"_s},
            {"Stop while a command runs: Space",
                [&] {
                    brew.fake.respond({u"update"_s}, {.gate = u"stopped"_s});
                    model->runBrewUpdateMetadata();
                    ASSERT_TRUE(waitUntil([&] { return model->state().isBrewCommandRunning; }));
                    settle();
                    pressOn(u"brewConsoleStop"_s);
                },
                u"brewConsoleLog"_s},
            // Clear goes out of use with the log it cleared and keeps the focus; Tab moves on from it.
            {"Clear: Space",
                [&] {
                    brew.fake.respond({u"update"_s}, {});
                    runUpdate();
                    openConsole();
                    pressOn(u"brewConsoleClear"_s);
                },
                u"brewConsoleClear"_s},
            {"Close: Space",
                [&] {
                    openConsole();
                    pressOn(u"brewConsoleClose"_s);
                },
                u"consoleToggle"_s},
            // The console lies below the page, so Tab reaches the page first.
            {"with the console open, Space on the Homebrew tab from the Apps tab, Tab past the header",
                [&] {
                    openConsole();
                    model->setSelectedTab(UpdateStudioTab::updates);
                    settle();
                    pressOn(u"tab-homebrew"_s);
                    settle();
                    for (int step = 0; step < 20; ++step) {
                        const QWidget* focused = QApplication::focusWidget();
                        if (focused && !view->header()->isAncestorOf(focused))
                            break;
                        press(Qt::Key_Tab);
                    }
                },
                u"homebrewUpdateButton"_s},
        });
}

TEST_P(StudioFocusTable, Uninstaller)
{
    runRows(UpdateStudioTab::uninstaller,
        {
            {"search field: typing, Backspace",
                [&] {
                    pressOn(u"uninstallerSearchField"_s, Qt::Key_L);
                    press(Qt::Key_Backspace);
                },
                u"uninstallerSearchField"_s},
            {"sort menu: Space, Escape",
                [&] {
                    answerWhatOpens({Qt::Key_Escape});
                    pressOn(u"uninstallerSortMenu"_s);
                },
                u"uninstallerSortMenu"_s},
            {"sort menu: Space, Down, Return",
                [&] {
                    answerWhatOpens({Qt::Key_Down, Qt::Key_Return});
                    pressOn(u"uninstallerSortMenu"_s);
                },
                u"uninstallerSortMenu"_s},
            {"app list: Space on Lumen's row",
                [&] {
                    ASSERT_NE(tabTo(u"uninstallerAppList"_s), nullptr);
                    goToRow(list(u"uninstallerAppList"_s), u"Lumen"_s);
                    press(Qt::Key_Space);
                },
                u"uninstallerAppList"_s},
            {"bundle option: Space",
                [&] {
                    reviewLumen();
                    pressOn(u"bundleCheckbox"_s);
                },
                u"bundleCheckbox"_s},
            {"leftovers' sort menu: Space, Escape",
                [&] {
                    reviewLumen();
                    answerWhatOpens({Qt::Key_Escape});
                    pressOn(u"leftoverSortMenu"_s);
                },
                u"leftoverSortMenu"_s},
            {"Clear: Space",
                [&] {
                    reviewLumen();
                    pressOn(u"clearLeftovers"_s);
                },
                u"clearLeftovers"_s},
            {"Select All: Space",
                [&] {
                    reviewLumen();
                    pressOn(u"selectAllLeftovers"_s);
                },
                u"selectAllLeftovers"_s},
            {"leftover list: Space on a row",
                [&] {
                    reviewLumen();
                    pressOn(u"leftoverList"_s, Qt::Key_Down);
                    press(Qt::Key_Space);
                },
                u"leftoverList"_s},
            {"Move Selected to Trash: Space, Escape in the confirmation",
                [&] {
                    reviewLumen();
                    model->setAllLeftoversSelected(true);
                    settle();
                    answerWhatOpens({Qt::Key_Escape});
                    pressOn(u"moveSelectedToTrash"_s);
                },
                u"moveSelectedToTrash"_s},
            // The move is held until the window manager has given the studio back its activation,
            // as a move that takes its time is.
            {"the last leftovers moved: bundle unticked, Select All, Move, Tab to \"Move to Trash\", Space",
                [&] {
                    reviewLumen();
                    if (model->state().includeAppBundleInTrash)
                        pressOn(u"bundleCheckbox"_s);
                    pressOn(u"selectAllLeftovers"_s);
                    settle();
                    PoolHold firstThread(StudioThreadPools::files());
                    PoolHold secondThread(StudioThreadPools::files());
                    answerBySpaceOn(u"confirmationMove"_s);
                    pressOn(u"moveSelectedToTrash"_s);
                    ASSERT_TRUE(waitUntil([&] { return model->state().isMovingToTrash; }));
                    ASSERT_TRUE(studioActive());
                    settle();
                    firstThread.release();
                    secondThread.release();
                    ASSERT_TRUE(waitUntil([&] { return model->state().leftoverItems.empty(); }));
                },
                u"bundleCheckbox"_s},
        });
}

// The Trash banner over the page shown, for an app trashed outside the program.
TEST_P(StudioFocusTable, TrashBanner)
{
    runRows(UpdateStudioTab::updates,
        {
            {"\"Review & Clean\": Space",
                [&] {
                    trashOutside(u"Prism"_s);
                    pressOn(u"trashBannerReview"_s);
                },
                u"leftoverList"_s},
        });
    runRows(UpdateStudioTab::uninstaller,
        {
            // The review opened above is still the page shown, so its list is the page's rest point.
            {"the banner's close: Space",
                [&] {
                    trashOutside(u"Orbit"_s);
                    pressOn(u"trashBannerClose"_s);
                },
                u"leftoverList"_s},
        });
    runRows(UpdateStudioTab::updates,
        {
            {"Feedy's row: Right to its Download, then the banner's close: Space",
                [&] {
                    pickAppRowButton(u"Feedy"_s, 1);
                    trashOutside(u"Vela"_s);
                    pressOn(u"trashBannerClose"_s);
                },
                u"appsList"_s},
        });
}

TEST_P(StudioFocusTable, Settings)
{
    std::vector<Row> rows{
        {"language picker: Space, Escape",
            [&] {
                answerWhatOpens({Qt::Key_Escape});
                pressOn(u"languagePicker"_s);
            },
            u"languagePicker"_s},
        {"interval picker: Down, Up",
            [&] {
                pressOn(u"intervalPicker"_s, Qt::Key_Down);
                press(Qt::Key_Up);
            },
            u"intervalPicker"_s},
    };
    for (const QString& name : {u"launchAtLoginToggle"_s, u"watchTrashToggle"_s, u"prereleaseToggle"_s,
             u"formulaeInBadgeToggle"_s, u"autoCleanupToggle"_s}) {
        rows.push_back({"option " + name.toStdString() + ": Space twice",
            [this, name] {
                pressOn(name);
                press(Qt::Key_Space);
            },
            name});
    }
    rows.insert(rows.end(),
        {
            {"ignored apps: Space on a row, one more left",
                [&] {
                    ignore({u"Feedy"_s, u"Lumen"_s});
                    pressOn(u"ignoredList"_s, Qt::Key_Down);
                    press(Qt::Key_Space);
                },
                u"ignoredList"_s},
            // With the list gone, the focus stays in its place, on the text saying it is empty.
            {"ignored apps: Space on the last row",
                [&] {
                    ignore({u"Feedy"_s});
                    pressOn(u"ignoredList"_s, Qt::Key_Down);
                    press(Qt::Key_Space);
                },
                u"ignoredHint"_s},
            {"Clear History: Space, Escape in the confirmation",
                [&] {
                    recordHistory();
                    answerWhatOpens({Qt::Key_Escape});
                    pressOn(u"clearHistoryButton"_s);
                },
                u"clearHistoryButton"_s},
            // With the history empty its button is out of use: likewise, in the history's card.
            {"Clear History: Space, Space on \"Clear History\" in the confirmation",
                [&] {
                    recordHistory();
                    answerBySpaceOn(u"confirmClearHistory"_s);
                    pressOn(u"clearHistoryButton"_s);
                },
                u"historyEmptyText"_s},
        });
    runRows(UpdateStudioTab::settings, rows);
}

// The suite hub over a home without the maker's other apps: the permissions' refresh.
TEST_P(StudioFocusTable, SuiteHub)
{
    runRows(UpdateStudioTab::suiteHub,
        {
            {"Refresh permissions: Space", [&] { pressOn(u"refreshPermissionsButton"_s); },
                u"refreshPermissionsButton"_s},
        });
}

INSTANTIATE_TEST_SUITE_P(EverySetting, StudioFocusTable,
    ::testing::Values(FocusSetting{TruneLanguage::en, {1240, 780}, BrewSpeed::fast},
        FocusSetting{TruneLanguage::tr, {1240, 780}, BrewSpeed::fast},
        FocusSetting{TruneLanguage::en, {1080, 700}, BrewSpeed::fast},
        FocusSetting{TruneLanguage::tr, {1080, 700}, BrewSpeed::fast},
        FocusSetting{TruneLanguage::en, {1240, 780}, BrewSpeed::slow},
        FocusSetting{TruneLanguage::tr, {1240, 780}, BrewSpeed::slow},
        FocusSetting{TruneLanguage::en, {1080, 700}, BrewSpeed::slow},
        FocusSetting{TruneLanguage::tr, {1080, 700}, BrewSpeed::slow}),
    [](const ::testing::TestParamInfo<FocusSetting>& info) { return settingName(info.param); });
