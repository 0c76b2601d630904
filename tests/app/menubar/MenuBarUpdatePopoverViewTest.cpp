/*
 * Tests for the tray's update popover and the tray icon. The fixture shows a frameless popover
 * bound to the view model and counts Open Studio requests in studioOpenings. Widgets are found by
 * object name, and rows() flattens each row into one comparable string. Each test drives the model
 * (language, config, Trash alerts, the fake brew, a blocking openUrl) and checks the popover
 * afterwards. Where the popover rebuilds a turn later, the checks use the eventual forms. The
 * tray-icon tests sample pixels of menuBarTrayImage at fixed points, and also check it composited
 * over light and dark panels.
 */
#include "app/menubar/MenuBarUpdatePopoverView.h"

#include "app/menubar/MenuBarExtra.h"
#include "app/menubar/MenuBarTrayIcon.h"
#include "app/views/parts/StudioPageParts.h"
#include "kit/ui/TruneElidedLabel.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneProductPalette.h"
#include "kit/ui/TruneSpinner.h"
#include "tests/app/views/apps/AppsTabFixture.h"
#include "tests/support/TestWaits.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

const QColor popoverAccent = accentColor(TruneProductPalette::deepEmerald);

// Builds `leftovers` caches items of 1,500,000 bytes each, so three items total 4,500,000 bytes,
// which the popover shows as 4.5 MB. The bundle ID and Trash path use the count, not the name, so
// a name holding markup only reaches the title.
TrashLeftoverAlert trashAlert(const QString& appName, int leftovers)
{
    std::vector<LeftoverFileItem> items;
    for (int index = 0; index < leftovers; ++index) {
        items.emplace_back(std::nullopt, u"/home/u/Library/Caches/%1-%2"_s.arg(appName).arg(index),
            LeftoverCategory::caches, 1'500'000, true);
    }
    return TrashLeftoverAlert(QUuid::createUuid(), appName, u"com.example."_s + QString::number(leftovers),
        u"/home/u/.Trash/"_s + QString::number(leftovers) + u".app"_s, QDateTime::currentDateTimeUtc(), items);
}

} // namespace

// Each test owns at most one popover, kept in `popover`. showPopover replaces it, so find, rows
// and save all refer to the latest one.
class MenuBarUpdatePopoverViewTest : public AppsTabTest {
protected:
    MenuBarUpdatePopoverView& showPopover(UpdateStudioViewModel& model)
    {
        // The Open Studio callback only counts calls. A test checks that a button asked for the
        // studio by reading studioOpenings.
        popover = std::make_unique<MenuBarUpdatePopoverView>(
            model, [this] { ++studioOpenings; }, popoverAccent);
        popover->setWindowFlags(Qt::FramelessWindowHint);
        popover->show();
        return *popover;
    }

    // Throws rather than returning a null reference, so a renamed or missing widget fails the test
    // with its name instead of crashing.
    template <typename T = QWidget> T& find(const QString& name) const
    {
        T* found = popover->findChild<T*>(name);
        if (!found)
            throw std::runtime_error("no widget named " + name.toStdString());
        return *found;
    }

    QString status() const { return find<QLabel>(u"popoverStatusLabel"_s).text(); }
    bool shown(const QString& name) const { return find(name).isVisible(); }

    // Each row as "<name> | <version line> | <button>", with "(off)" for a disabled button.
    QStringList rows() const
    {
        QStringList texts;
        for (QWidget* row : popover->findChildren<QWidget*>(u"popoverAppRow"_s)) {
            const auto* button = row->findChild<TruneGlassButton*>(u"popoverAppButton"_s);
            texts.append(row->findChild<TruneElidedLabel*>(u"popoverAppName"_s)->text() + u" | "_s
                + row->findChild<QLabel*>(u"popoverAppVersion"_s)->text() + u" | "_s + button->text()
                + (button->isEnabled() ? QString() : u" (off)"_s));
        }
        return texts;
    }

    void save(const QString& name)
    {
        // Lays the popover out to its preferred size and lets pending layout events run, so the
        // screenshot shows the settled layout.
        popover->adjustSize();
        QCoreApplication::processEvents();
        saveScreenshot(*popover, name);
    }

    std::unique_ptr<MenuBarUpdatePopoverView> popover;
    int studioOpenings = 0;
};

TEST_F(MenuBarUpdatePopoverViewTest, ShowsThePendingAppsAndTheFooterInBothLanguages)
{
    UpdateStudioViewModel& model = startStudio();
    showPopover(model);
    EXPECT_EQ(popover->width(), 340);
    // The two sample apps are pending, but Upgrade All counts 1: only Firefox's row offers Update,
    // while Feedy's offers Download.
    EXPECT_EQ(status(), u"2 pending"_s);
    EXPECT_EQ(rows(), (QStringList{u"Feedy | 1.0 → 2.0 | Download"_s, u"Firefox | 124.0.2 → 125.0.3 | Update"_s}));
    EXPECT_FALSE(shown(u"popoverTrashAlert"_s));
    EXPECT_FALSE(shown(u"popoverAllCurrent"_s));
    EXPECT_TRUE(find<TruneGlassButton>(u"popoverCheckButton"_s).isEnabled());
    EXPECT_FALSE(shown(u"popoverStopButton"_s));
    EXPECT_EQ(find<TruneGlassButton>(u"popoverUpgradeAllButton"_s).text(), u"Upgrade All (1)"_s);
    EXPECT_TRUE(shown(u"popoverUpgradeAllButton"_s));
    save(u"popover-pending-en"_s);

    model.setLanguage(TruneLanguage::tr);
    EXPECT_EVENTUALLY_EQ(status(), u"2 bekliyor"_s);
    EXPECT_EQ(rows(), (QStringList{u"Feedy | 1.0 → 2.0 | İndir"_s, u"Firefox | 124.0.2 → 125.0.3 | Güncelle"_s}));
    EXPECT_EQ(find<TruneGlassButton>(u"popoverCheckButton"_s).accessibleName(), u"Denetle"_s);
    EXPECT_EQ(find<TrunePrimaryButton>(u"popoverOpenStudioButton"_s).text(), u"Stüdyoyu Aç"_s);
    save(u"popover-pending-tr"_s);

    // A row's button updates its app.
    model.setLanguage(TruneLanguage::en);
    EXPECT_EVENTUALLY_EQ(status(), u"2 pending"_s);
    // The first row button belongs to Feedy. Its click goes to xdgOpen with the feed's download
    // URL.
    QTest::mouseClick(popover->findChildren<TruneGlassButton*>(u"popoverAppButton"_s).front(), Qt::LeftButton);
    ASSERT_TRUE(xdgOpen.waitForCalls(1));
    EXPECT_EQ(xdgOpen.calls().front(), QStringList{u"https://downloads.example/2.0.zip"_s});

    QTest::mouseClick(&find(u"popoverOpenStudioButton"_s), Qt::LeftButton);
    EXPECT_EQ(studioOpenings, 1);
}

// Every footer title is shown whole, in both languages: where one row is too narrow, Check shows
// its symbol alone and then "Open Studio" takes a row of its own.
TEST_F(MenuBarUpdatePopoverViewTest, TheFooterShowsEveryTitleWhole)
{
    UpdateStudioViewModel& model = startStudio();
    showPopover(model);
    for (const TruneLanguage language : {TruneLanguage::tr, TruneLanguage::en}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model.setLanguage(language);
        // t picks the English or Turkish text for the model's current language, so one expectation
        // covers both passes of the loop.
        const QString title = model.t(u"Upgrade All (1)"_s, u"Tümünü Yükselt (1)"_s);
        EXPECT_EVENTUALLY_EQ(find<TruneGlassButton>(u"popoverUpgradeAllButton"_s).accessibleName(), title);
        popover->adjustSize();
        QCoreApplication::processEvents();
        auto& upgrade = find<TruneGlassButton>(u"popoverUpgradeAllButton"_s);
        EXPECT_EQ(upgrade.text(), title);
        EXPECT_EQ(upgrade.toolTip(), title);
        const auto& check = find<TruneGlassButton>(u"popoverCheckButton"_s);
        // When the footer is too narrow, Check may show its symbol alone, so empty text is
        // accepted.
        EXPECT_TRUE(check.text().isEmpty() || check.text() == model.t(u"Check"_s, u"Denetle"_s));
        EXPECT_EQ(
            find<TrunePrimaryButton>(u"popoverOpenStudioButton"_s).text(), model.t(u"Open Studio"_s, u"Stüdyoyu Aç"_s));
        for (const QString& name :
            {u"popoverCheckButton"_s, u"popoverUpgradeAllButton"_s, u"popoverOpenStudioButton"_s}) {
            SCOPED_TRACE(name.toStdString());
            const QWidget& button = find(name);
            // A width below the size hint would mean an elided title. The placement check catches
            // a button that is laid out partly outside the popover.
            EXPECT_GE(button.width(), button.sizeHint().width()) << "nothing of the title is cut";
            const QRect placed(button.mapTo(popover.get(), QPoint(0, 0)), button.size());
            EXPECT_TRUE(popover->rect().contains(placed));
        }
        save(u"popover-footer-"_s + language.rawValue());
    }
}

// A first run without any .app bundle is no "all up to date": the line says where the scan
// looked, without the seal, as the Apps tab does, and the header claims no status.
TEST_F(MenuBarUpdatePopoverViewTest, WithNoBundlesTheLineSaysWhereItLookedAndTheHeaderClaimsNothing)
{
    // Brew lists no packages and the scan finds no bundle, which is the first-run case the test
    // name describes.
    answerWithPackages(brew.fake, {});
    UpdateStudioViewModel& model = start(fixtureEnvironment());
    ASSERT_TRUE(waitForFirstRefresh(model));
    showPopover(model);
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model.setLanguage(language);
        settle();
        EXPECT_FALSE(shown(u"popoverStatusLabel"_s)) << status().toStdString();
        EXPECT_FALSE(shown(u"popoverSpinner"_s));
        EXPECT_TRUE(shown(u"popoverAllCurrent"_s));
        const QString text = find<QLabel>(u"popoverAllCurrentLabel"_s).text();
        EXPECT_TRUE(text.startsWith(model.t(u"No .app bundles found.\n"_s, u"Hiç .app paketi bulunamadı.\n"_s)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(u"~/Applications"_s)) << text.toStdString();
        EXPECT_EQ(find<StudioSymbolGlyph>(u"popoverAllCurrentSymbol"_s).symbol(), u"folder"_s);
        popover->adjustSize();
        QCoreApplication::processEvents();
        const auto& label = find<QLabel>(u"popoverAllCurrentLabel"_s);
        // A wrapped label shorter than heightForWidth at its own width would hide its last lines.
        EXPECT_GE(label.height(), label.heightForWidth(label.width())) << "every line of the text shows";
        save(u"popover-no-apps-"_s + language.rawValue());
    }

    // The loop left the language on Turkish, so after one bundle appears the line reads the
    // Turkish "all 1 scanned apps are up to date" text, with the seal symbol.
    makeBundle({u"Arm Native"_s, infoOf(u"Arm Native"_s, u"com.example.armnative"_s, u"1.0"_s)});
    ASSERT_TRUE(refreshAndWait(model));
    EXPECT_EVENTUALLY_EQ(find<QLabel>(u"popoverAllCurrentLabel"_s).text(), u"Taranan 1 uygulamanın tümü güncel."_s);
    EXPECT_EQ(find<StudioSymbolGlyph>(u"popoverAllCurrentSymbol"_s).symbol(), u"checkmark.seal.fill"_s);
    // The header follows once the check has ended, which may be a turn after the list.
    EXPECT_EVENTUALLY_TRUE(shown(u"popoverStatusLabel"_s));
    EXPECT_EQ(status(), u"Güncel"_s);
}

TEST_F(MenuBarUpdatePopoverViewTest, ShowsAtMostFiveAppsInTheirOrder)
{
    // Six more bundles whose feed offers 2.0, on top of the two sample apps, give 8 pending. Only
    // the first five rows appear, in bundle order.
    server.setResponse(u"/feed.xml"_s, LoopbackHttpServer::Response::ok(appcast(u"2.0"_s)));
    for (int index = 1; index <= 6; ++index) {
        const QString name = u"App %1"_s.arg(index);
        makeBundle({name, infoOf(name, u"com.example.app%1"_s.arg(index), u"1.0"_s, server.url(u"/feed.xml"_s))});
    }
    UpdateStudioViewModel& model = startStudio();
    showPopover(model);
    EXPECT_EQ(status(), u"8 pending"_s);
    QStringList names;
    for (TruneElidedLabel* name : popover->findChildren<TruneElidedLabel*>(u"popoverAppName"_s))
        names.append(name->text());
    EXPECT_EQ(names, (QStringList{u"App 1"_s, u"App 2"_s, u"App 3"_s, u"App 4"_s, u"App 5"_s}));
    save(u"popover-five-rows-en"_s);
}

TEST_F(MenuBarUpdatePopoverViewTest, FormulaeCountAsPendingOnlyWhenTheBadgeSaysSo)
{
    makeBundle({u"Arm Native"_s, infoOf(u"Arm Native"_s, u"com.example.armnative"_s, u"1.0"_s)});
    // Two outdated formulae make the header "2 pending" in the warning colour, even though the
    // only bundle is current. Upgrade All counts the same two.
    answerWithPackages(brew.fake,
        {{.name = u"wget"_s, .installed = u"1.0"_s, .latest = u"1.1"_s, .outdated = true},
            {.name = u"jq"_s, .installed = u"1.6"_s, .latest = u"1.7"_s, .outdated = true}});
    saveSettings([](TruneUpdateConfig& config) { config.includeHomebrewFormulaeInBadge = true; });
    UpdateStudioViewModel& model = start(fixtureEnvironment());
    model.setLanguage(TruneLanguage::en);
    showPopover(model);

    EXPECT_EVENTUALLY_EQ(status(), u"2 pending"_s);
    EXPECT_EQ(find<QLabel>(u"popoverStatusLabel"_s).palette().color(QPalette::WindowText), TruneGlassTokens::warning());
    EXPECT_TRUE(shown(u"popoverAllCurrent"_s));
    EXPECT_EQ(find<QLabel>(u"popoverAllCurrentLabel"_s).text(), u"All 1 scanned apps are up to date."_s);
    EXPECT_EQ(find<TruneGlassButton>(u"popoverUpgradeAllButton"_s).text(), u"Upgrade All (2)"_s);

    // With formulae out of the badge, the header turns to "Up to date" in the success colour.
    // Upgrade All still counts the formulae.
    model.updateConfig([](TruneUpdateConfig& config) { config.includeHomebrewFormulaeInBadge = false; });
    EXPECT_EVENTUALLY_EQ(status(), u"Up to date"_s);
    EXPECT_EQ(find<QLabel>(u"popoverStatusLabel"_s).palette().color(QPalette::WindowText), TruneGlassTokens::success());
    EXPECT_TRUE(shown(u"popoverUpgradeAllButton"_s)) << "the button counts formulae whatever the badge does";
    save(u"popover-up-to-date-en"_s);
    model.setLanguage(TruneLanguage::tr);
    EXPECT_EVENTUALLY_EQ(status(), u"Güncel"_s);
    EXPECT_EQ(find<QLabel>(u"popoverAllCurrentLabel"_s).text(), u"Taranan 1 uygulamanın tümü güncel."_s);
    save(u"popover-up-to-date-tr"_s);

    // Formulae only installed as dependencies are no reason for the button.
    answerWithPackages(brew.fake,
        {{.name = u"openssl"_s, .installed = u"3.0"_s, .latest = u"3.1"_s, .outdated = true, .onRequest = false}});
    ASSERT_TRUE(refreshAndWait(model));
    EXPECT_EVENTUALLY_EQ(shown(u"popoverUpgradeAllButton"_s), false);
    EXPECT_FALSE(shown(u"popoverStopButton"_s));
}

TEST_F(MenuBarUpdatePopoverViewTest, WhileACommandRunsOnlyStopAndDownloadsStayAtHand)
{
    UpdateStudioViewModel& model = startStudio();
    // Each brew command sleeps 20 seconds, keeping the batch running while the popover is
    // inspected.
    brew.fake.setDefaultResponse({.sleepBeforeExit = 20});
    showPopover(model);

    // Upgrade All starts the batch and also asks for the studio, which counts one opening.
    QTest::mouseClick(&find(u"popoverUpgradeAllButton"_s), Qt::LeftButton);
    EXPECT_EQ(studioOpenings, 1) << "the studio comes forward for the batch";
    EXPECT_EVENTUALLY_TRUE(shown(u"popoverStopButton"_s));
    EXPECT_TRUE(shown(u"popoverSpinner"_s));
    EXPECT_FALSE(shown(u"popoverStatusLabel"_s));
    EXPECT_FALSE(find<TruneGlassButton>(u"popoverCheckButton"_s).isEnabled());
    EXPECT_FALSE(shown(u"popoverUpgradeAllButton"_s));
    EXPECT_EQ(
        rows(), (QStringList{u"Feedy | 1.0 → 2.0 | Download"_s, u"Firefox | 124.0.2 → 125.0.3 | Update (off)"_s}));
    save(u"popover-running-en"_s);

    QTest::mouseClick(&find(u"popoverStopButton"_s), Qt::LeftButton);
    // Stop writes a cancel line into the brew console log before the command has ended. The test
    // then waits for isBrewCommandRunning to clear.
    EXPECT_TRUE(state().brewConsoleLog.contains(u"\n[TruneUpdate] Cancelling command...\n"_s));
    ASSERT_TRUE(waitUntil([&] { return !state().isBrewCommandRunning; }));
    EXPECT_EVENTUALLY_TRUE(shown(u"popoverUpgradeAllButton"_s));
    EXPECT_FALSE(shown(u"popoverStopButton"_s));
}

// A row's Download shows that it is busy from the click until the desktop answers, which may take
// seconds when no browser can open the page.
TEST_F(MenuBarUpdatePopoverViewTest, ARowsDownloadIsBusyUntilTheDesktopAnswers)
{
    makeFixtureHome();
    const auto answer = std::make_shared<std::atomic<bool>>(false);
    UpdateStudioEnvironment environment = fixtureEnvironment();
    // openUrl does not return until the test stores true, and then it reports failure. This keeps
    // the Download busy for as long as the test needs, and the failure shows as an error toast.
    environment.openUrl = [answer](const QUrl&) {
        while (!answer->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return false;
    };
    UpdateStudioViewModel& model = start(environment);
    showPopover(model);
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model.setLanguage(language);
        // Reset for each language, because the previous pass left the flag true.
        answer->store(false);
        settle();
        const QString download = model.t(u"Download"_s, u"İndir"_s);
        auto* feedy = popover->findChildren<TruneGlassButton*>(u"popoverAppButton"_s).front();
        ASSERT_EQ(feedy->text(), download);
        QTest::mouseClick(feedy, Qt::LeftButton);
        settle();
        // While openUrl has not answered, Feedy's button is disabled and shows the timer symbol.
        EXPECT_EQ(rows().front(), u"Feedy | 1.0 → 2.0 | "_s + download + u" (off)"_s);
        EXPECT_EQ(feedy->symbol(), u"timer"_s);
        save(u"popover-download-opening-"_s + language.rawValue());

        answer->store(true);
        EXPECT_EVENTUALLY_EQ(rows().front(), u"Feedy | 1.0 → 2.0 | "_s + download);
        EXPECT_EQ(feedy->symbol(), QString());
        EXPECT_TRUE(toasts.lastIsError());
    }
    // The test switched the global language, so it restores following the system.
    TruneLanguage::setFollowSystem();
}

TEST_F(MenuBarUpdatePopoverViewTest, CheckShowsTheSpinnerUntilTheCheckEnds)
{
    UpdateStudioViewModel& model = startStudio();
    showPopover(model);
    QTest::mouseClick(&find(u"popoverCheckButton"_s), Qt::LeftButton);
    // The flag is set at once by the click, while the spinner and the disabled Check only show
    // after the popover updates.
    EXPECT_TRUE(state().isCheckingUpdates);
    EXPECT_EVENTUALLY_TRUE(shown(u"popoverSpinner"_s));
    EXPECT_FALSE(find<TruneGlassButton>(u"popoverCheckButton"_s).isEnabled());
    EXPECT_TRUE(shown(u"popoverUpgradeAllButton"_s)) << "a check alone leaves the upgrade at hand";
    ASSERT_TRUE(waitUntil([&] { return !state().isCheckingUpdates; }));
    EXPECT_EVENTUALLY_TRUE(shown(u"popoverStatusLabel"_s));
    EXPECT_TRUE(find<TruneGlassButton>(u"popoverCheckButton"_s).isEnabled());
}

// Check pressed by keyboard keeps the focus while the check runs, and takes the keys again after it;
// the focus never goes on to another button of the popup meanwhile.
TEST_F(MenuBarUpdatePopoverViewTest, CheckByKeyboardKeepsTheFocusWhileItChecks)
{
    UpdateStudioViewModel& model = startStudio();
    showPopover(model);
    popover->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(popover.get()));
    auto& check = find<TruneGlassButton>(u"popoverCheckButton"_s);
    // Tab as the focus reason gives Check keyboard focus, the case in which losing focus during
    // the check would matter.
    check.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&check, Qt::Key_Space);
    EXPECT_TRUE(state().isCheckingUpdates);
    EXPECT_EVENTUALLY_TRUE(!check.isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), &check);
    ASSERT_TRUE(waitUntil([&] { return !state().isCheckingUpdates; }));
    EXPECT_EVENTUALLY_TRUE(check.isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), &check);
}

// An app that is no longer pending, updated from its row or outside the program, takes its row
// away with it; when its button had the focus, the focus moves to the same button of the row now at
// its place, else of the row above, else to Check: never to nothing, where a screen reader falls
// silent and the next Tab starts over at the top.
TEST_F(MenuBarUpdatePopoverViewTest, ARowThatGoesHandsItsFocusToTheRowAtItsPlaceOrAboveOrCheck)
{
    // Gale shares Feedy's feed, so it is a third pending Download row, after Firefox.
    makeBundle({u"Gale"_s, infoOf(u"Gale"_s, u"com.example.gale"_s, u"1.0"_s, server.url(u"/feedy.xml"_s))});
    UpdateStudioViewModel& model = startStudio();
    showPopover(model);
    popover->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(popover.get()));
    ASSERT_EQ(rows(),
        (QStringList{u"Feedy | 1.0 → 2.0 | Download"_s, u"Firefox | 124.0.2 → 125.0.3 | Update"_s,
            u"Gale | 1.0 → 2.0 | Download"_s}));
    const auto focusedName = [] {
        QWidget* focused = QApplication::focusWidget();
        return focused ? QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name) : u"(nothing)"_s;
    };
    // Rewrites the bundle at 2.0 and refreshes, so the app stops being pending without the popover
    // being involved.
    const auto updatedOutside = [&](const QString& name, const QString& bundleID) {
        makeBundle({name, infoOf(name, bundleID, u"2.0"_s, server.url(u"/feedy.xml"_s))});
        ASSERT_TRUE(refreshAndWait(model));
    };
    struct Step {
        QString focused;
        std::function<void()> update;
        QStringList rowsAfter;
        QString focusedAfter;
    };
    // Firefox's row goes from the middle and its focus passes to Gale, now in its place. Gale, the
    // last row, goes and its focus passes to Feedy above it. Feedy, the only row left, goes and
    // its focus passes to Check.
    const std::vector<Step> steps{
        {u"Update Firefox"_s,
            [&] {
                // Brew reports the firefox cask already at 125.0.3, and the bundle is rewritten at
                // that version. Pressing Update then leaves Firefox no longer pending once the
                // command ends.
                answerWithPackages(brew.fake,
                    {{.name = u"firefox"_s,
                        .isCask = true,
                        .installed = u"125.0.3"_s,
                        .latest = u"125.0.3"_s,
                        .app = u"Firefox.app"_s}});
                makeBundle({u"Firefox"_s, infoOf(u"Firefox"_s, u"org.mozilla.firefox"_s, u"125.0.3"_s)});
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                ASSERT_TRUE(waitUntilIdle());
            },
            {u"Feedy | 1.0 → 2.0 | Download"_s, u"Gale | 1.0 → 2.0 | Download"_s}, u"Download Gale"_s},
        {u"Download Gale"_s, [&] { updatedOutside(u"Gale"_s, u"com.example.gale"_s); },
            {u"Feedy | 1.0 → 2.0 | Download"_s}, u"Download Feedy"_s},
        {u"Download Feedy"_s, [&] { updatedOutside(u"Feedy"_s, u"net.feedy"_s); }, {}, u"Check"_s},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.focused.toStdString());
        // Tabs at most 12 times to reach the step's button. With nothing focused, the key goes to
        // the popover itself.
        for (int press = 0; press < 12 && focusedName() != step.focused; ++press)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : popover.get(), Qt::Key_Tab);
        ASSERT_EQ(focusedName(), step.focused);
        step.update();
        EXPECT_EVENTUALLY_EQ(rows(), step.rowsAfter);
        EXPECT_EVENTUALLY_EQ(focusedName(), step.focusedAfter);
    }
    save(u"popover-focus-after-last-row-en"_s);
}

TEST_F(MenuBarUpdatePopoverViewTest, TheNewestTrashAlertOpensInTheUninstaller)
{
    UpdateStudioViewModel& model = startStudio();
    showPopover(model);
    model.receiveTrashAlert(trashAlert(u"Older"_s, 1));
    // Received second, this alert is the newest. Its name holds markup, and the PlainText title
    // must show that markup literally.
    model.receiveTrashAlert(trashAlert(u"<i>Evil</i>"_s, 3));
    EXPECT_EVENTUALLY_TRUE(shown(u"popoverTrashAlert"_s));
    const QLabel& title = find<QLabel>(u"popoverTrashAlertTitle"_s);
    EXPECT_EQ(title.text(), u"Leftovers for <i>Evil</i>"_s);
    EXPECT_EQ(title.textFormat(), Qt::PlainText);
    const QLabel& detail = find<QLabel>(u"popoverTrashAlertDetail"_s);
    // Three items of 1,500,000 bytes each give 4.5 MB.
    EXPECT_EQ(detail.text(), u"3 items · 4.5 MB"_s);
    // Inside a button a label paints with the button-text colour.
    EXPECT_EQ(detail.palette().color(detail.foregroundRole()), TruneGlassTokens::textSecondary());
    save(u"popover-trash-alert-en"_s);
    model.setLanguage(TruneLanguage::tr);
    EXPECT_EVENTUALLY_EQ(title.text(), u"<i>Evil</i> artıkları bulundu"_s);
    save(u"popover-trash-alert-tr"_s);

    // Opening the alert selects the uninstaller tab with that app as target. The popover then
    // moves on to the older alert.
    QTest::mouseClick(&find(u"popoverTrashAlert"_s), Qt::LeftButton);
    EXPECT_EQ(studioOpenings, 1);
    EXPECT_EQ(state().selectedTab, UpdateStudioTab::uninstaller);
    ASSERT_TRUE(state().uninstallerTargetApp);
    EXPECT_EQ(state().uninstallerTargetApp->name, u"<i>Evil</i>"_s);
    EXPECT_EVENTUALLY_EQ(title.text(), u"Older artıkları bulundu"_s);
}

// Read out of its row, each app's button says which app it is for, in the popover's language,
// while it shows its short title; Tab goes from the header down the rows to the footer, as they
// are shown, also after the rows were made anew.
TEST_F(MenuBarUpdatePopoverViewTest, EachRowButtonNamesItsAppAndTabFollowsTheRowsDown)
{
    UpdateStudioViewModel& model = startStudio();
    showPopover(model);
    struct Case {
        TruneLanguage language;
        QStringList names;
    };
    const std::vector<Case> cases{
        {TruneLanguage::en, {u"Download Feedy"_s, u"Update Firefox"_s}},
        {TruneLanguage::tr, {u"Feedy uygulamasını indir"_s, u"Firefox uygulamasını güncelle"_s}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.language.rawValue().toStdString());
        model.setLanguage(test.language);
        // The accessible name carries the app name, while the button text keeps its short title.
        const auto buttonNames = [&] {
            QStringList names;
            for (TruneGlassButton* button : popover->findChildren<TruneGlassButton*>(u"popoverAppButton"_s))
                names.append(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name));
            return names;
        };
        EXPECT_EVENTUALLY_EQ(buttonNames(), test.names);
        // Rows made anew show a turn later.
        EXPECT_EVENTUALLY_TRUE(std::ranges::all_of(popover->findChildren<TruneGlassButton*>(u"popoverAppButton"_s),
            [&](const QWidget* button) { return button->isVisibleTo(popover.get()); }));
        EXPECT_EQ(rows(),
            (QStringList{u"Feedy | 1.0 → 2.0 | "_s + model.t(u"Download"_s, u"İndir"_s),
                u"Firefox | 124.0.2 → 125.0.3 | "_s + model.t(u"Update"_s, u"Güncelle"_s)}));

        QWidgetList stops;
        // Walks the focus chain once around, from the popover back to itself. It keeps only
        // widgets Tab would stop at: visible, enabled and accepting Tab focus.
        for (QWidget* next = popover->nextInFocusChain(); next != popover.get(); next = next->nextInFocusChain()) {
            if (next->isVisibleTo(popover.get()) && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus))
                stops.append(next);
        }
        QWidgetList shownOrder = stops;
        // Reading order, by each widget's vertical centre and then its x. stable_sort keeps chain
        // order for ties, so equal lists mean Tab follows the order on screen.
        std::stable_sort(shownOrder.begin(), shownOrder.end(), [&](const QWidget* one, const QWidget* other) {
            const QPoint first = one->mapTo(popover.get(), QPoint(0, 0));
            const QPoint second = other->mapTo(popover.get(), QPoint(0, 0));
            return std::pair(first.y() + one->height() / 2, first.x())
                < std::pair(second.y() + other->height() / 2, second.x());
        });
        const auto names = [](const QWidgetList& widgets) {
            QStringList read;
            for (const QWidget* widget : widgets)
                read.append(widget->objectName() + u':'
                    + QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget))->text(QAccessible::Name));
            return read;
        };
        EXPECT_EQ(names(stops), names(shownOrder));
        // The first row's button must be a single Tab stop. Rebuilt rows must neither drop out of
        // the chain nor appear twice.
        EXPECT_EQ(stops.count(find(u"popoverAppRows"_s).findChildren<TruneGlassButton*>().front()), 1);
    }
}

// The popover's window, a popup, is among the application's accessible children while it is
// open, so a screen reader walking the program reaches its buttons.
TEST_F(MenuBarUpdatePopoverViewTest, TheOpenPopupIsReachableFromTheApplication)
{
    UpdateStudioViewModel& model = startStudio();
    MenuBarExtra extra(
        model, [] {}, popoverAccent);
    // Returns the popup's index among the application's accessible children, or -1. On the way it
    // checks that indexOfChild and parent agree with that index.
    const auto popupIndex = [&] {
        QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
        for (int index = 0; index < application->childCount(); ++index) {
            QAccessibleInterface* child = application->child(index);
            if (child && extra.popup() && child->object() == extra.popup()) {
                EXPECT_EQ(application->indexOfChild(child), index);
                EXPECT_EQ(child->parent(), application);
                return index;
            }
        }
        return -1;
    };
    extra.showPopup();
    ASSERT_NE(extra.popup(), nullptr);
    EXPECT_GE(popupIndex(), 0);
    // The lambda takes itself as an argument to recurse, since a lambda cannot name itself. It
    // searches depth first for any node with the given name.
    const auto reads = [](QAccessibleInterface* node, const QString& name, const auto& self) -> bool {
        if (!node)
            return false;
        if (node->text(QAccessible::Name) == name)
            return true;
        for (int child = 0; child < node->childCount(); ++child)
            if (self(node->child(child), name, self))
                return true;
        return false;
    };
    EXPECT_EVENTUALLY_TRUE(reads(QAccessible::queryAccessibleInterface(qApp), u"Download Feedy"_s, reads));
    extra.popup()->close();
    EXPECT_EQ(popupIndex(), -1) << "a closed popup is not read";
}

TEST(MenuBarTrayIconTest, TheCountIsPaintedIntoEverySize)
{
    // Both the plain and the badged icon are drawn at each of the five tray sizes.
    const QIcon empty = menuBarTrayIcon(0);
    const QIcon three = menuBarTrayIcon(3);
    for (const QIcon& icon : {empty, three}) {
        EXPECT_EQ(icon.availableSizes(),
            (QList<QSize>{QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48)}));
    }

    for (const int px : {16, 48}) {
        SCOPED_TRACE(px);
        const QImage plain = menuBarTrayImage(0, px);
        const QImage badged = menuBarTrayImage(3, px);
        // Inside the badge, beside its figure: the badge's warm colour, where the plain icon has the
        // glyph's white or nothing.
        const qreal badge = px * 0.62;
        const QPoint besideFigure(qRound(px - badge * 0.12), qRound(px - badge / 2));
        const QColor warm = badged.pixelColor(besideFigure);
        EXPECT_GT(warm.red(), 200);
        EXPECT_LT(warm.blue(), 140);
        EXPECT_NE(plain.pixelColor(besideFigure), warm);
        // The figure itself is dark on the badge.
        const QPoint centre(qRound(px - badge / 2), qRound(px - badge / 2));
        bool darkFigure = false;
        // Looks up to two pixels either side of the centre for a dark (lightness below 90), nearly
        // opaque pixel of the figure.
        for (int dx = -2; dx <= 2 && !darkFigure; ++dx)
            darkFigure = badged.pixelColor(centre + QPoint(dx, 0)).lightness() < 90
                && badged.pixelColor(centre + QPoint(dx, 0)).alpha() > 200;
        EXPECT_TRUE(darkFigure);
        // Away from the badge the two are the same glyph.
        EXPECT_EQ(plain.pixelColor(px / 4, px / 4), badged.pixelColor(px / 4, px / 4));
    }

    // Big counts stay readable as "99+" rather than being cut.
    EXPECT_NE(menuBarTrayImage(100, 32), menuBarTrayImage(3, 32));
    // 100 and 250 draw the same image, so counts above the cap render alike.
    EXPECT_EQ(menuBarTrayImage(100, 32), menuBarTrayImage(250, 32));
}

// The tray's panel may be light or dark: the glyph, white with a dark outline, stands out from both.
TEST(MenuBarTrayIconTest, TheGlyphReadsOnALightAndADarkPanel)
{
    const std::array panels{QColor(0xF2, 0xF2, 0xF2), QColor(0x1E, 0x1E, 0x22)};
    // One 40×44 cell for each panel, count and size: 2 panels × 2 counts × 2 sizes, which is 8
    // cells, 320 px wide.
    QImage strip(2 * 4 * 40, 44, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&strip);
    int left = 0;
    for (const QColor& panel : panels) {
        for (const int count : {0, 3}) {
            for (const int px : {22, 32}) {
                SCOPED_TRACE(u"panel %1, count %2, %3 px"_s.arg(panel.name()).arg(count).arg(px).toStdString());
                QImage shown(px, px, QImage::Format_ARGB32_Premultiplied);
                shown.fill(panel);
                {
                    QPainter over(&shown);
                    over.drawImage(0, 0, menuBarTrayImage(count, px));
                }
                int standingOut = 0;
                for (int y = 0; y < px; ++y) {
                    for (int x = 0; x < px; ++x)
                        standingOut += std::abs(shown.pixelColor(x, y).lightness() - panel.lightness()) > 110 ? 1 : 0;
                }
                EXPECT_GT(standingOut, px * px / 16) << "the glyph stands out from the panel";
                painter.fillRect(left, 0, 40, 44, panel);
                // Centres each icon in its cell, so a 22 px icon lands 9 px in and 11 px down.
                painter.drawImage(left + (40 - px) / 2, (44 - px) / 2, shown);
                left += 40;
            }
        }
    }
    // The painter is ended before the strip is turned into a pixmap.
    painter.end();
    QLabel shot;
    shot.setPixmap(QPixmap::fromImage(strip));
    shot.resize(strip.size());
    saveScreenshot(shot, u"tray-icon-light-panel"_s);
}
