#include "tests/app/views/StudioShellFixture.h"

#include "app/models/UninstallerAppListModel.h"
#include "app/views/parts/BrewConsoleDrawerView.h"
#include "app/views/shell/SegmentedStudioTab.h"
#include "app/views/shell/StudioHeaderBar.h"
#include "app/views/shell/TrashLeftoverBanner.h"
#include "app/views/uninstaller/UninstallerAppPicker.h"
#include "core/records/UpdateConfigStore.h"
#include "kit/foundation/TruneByteFormatter.h"
#include "kit/platform/TruneTrash.h"
#include "kit/ui/TruneGlassButtons.h"
#include "kit/ui/TruneGlassShapes.h"
#include "kit/ui/TruneToastBanner.h"
#include "kit/ui/TruneVersionAndLogsView.h"
#include "tests/app/RegionalDateCases.h"
#include "tests/support/BundleMaker.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestWaits.h"
#include "tests/support/TreeRemoval.h"
#include "tests/support/ViewTestHarness.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString badgeOf(const StudioHeaderBar& header, UpdateStudioTab tab)
{
    return header.tab(tab)->badgeText();
}

// Where the header shows each tab, in the header's own coordinates.
std::vector<QRect> tabPlaces(const StudioHeaderBar& header)
{
    std::vector<QRect> places;
    for (const UpdateStudioTab tab : allCases<UpdateStudioTab>()) {
        const SegmentedStudioTab& segment = *header.tab(tab);
        places.emplace_back(segment.mapTo(&header, QPoint(0, 0)), segment.size());
    }
    return places;
}

// Twice the middle of the tab bar: the tabs' counts widen the bar on both sides of it alike.
int tabBarMiddle(const StudioHeaderBar& header)
{
    const QWidget& bar = *findNamed<QWidget>(header, u"studioTabBar"_s);
    return bar.mapTo(&header, QPoint(0, 0)).x() * 2 + bar.width();
}

} // namespace

// The header while a feed answers slowly: "Check Updates" spins and refuses clicks until the
// check ends, then the tabs count what it found.
TEST_F(StudioShellTest, TheHeaderSpinsDuringASlowCheckAndThenCountsWhatItFound)
{
    answerWithOutdatedPackages();
    LoopbackHttpServer server;
    std::atomic<bool> feedMayAnswer = false;
    LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::ok(appcast(u"2.0"_s));
    slow.holdUntil = [&feedMayAnswer] { return feedMayAnswer.load(); };
    server.setResponse(u"/feedy.xml"_s, slow);
    makeApp(u"Feedy"_s, u"net.feedy"_s, server.url(u"/feedy.xml"_s));
    makeApp(u"Quiet"_s, u"net.quiet"_s);

    openStudio(false);
    StudioHeaderBar& header = *view->header();
    TrunePrimaryButton& check = *header.checkButton();
    ASSERT_TRUE(waitUntil([&] { return !server.requests(u"/feedy.xml"_s).empty(); }));
    // A feed is asked for while the scan still reads bundles, before the header hears of the check.
    settle();
    EXPECT_EQ(check.text(), u"Checking..."_s);
    EXPECT_TRUE(check.isBusy());
    EXPECT_TRUE(check.busyIndicator()->isVisible());
    EXPECT_FALSE(check.isEnabled());
    EXPECT_EQ(badgeOf(header, UpdateStudioTab::updates), QString()) << "nothing is known to be outdated yet";
    saveHeaderScreenshot(u"header-checking-en"_s);
    std::map<TruneLanguage::Case, int> middleWhileChecking{{TruneLanguage::en, tabBarMiddle(header)}};

    model->setLanguage(TruneLanguage::tr);
    settle();
    middleWhileChecking[TruneLanguage::tr] = tabBarMiddle(header);
    EXPECT_EQ(check.text(), u"Denetleniyor..."_s);
    EXPECT_EQ(header.tab(UpdateStudioTab::updates)->text(), u"Uygulamalar"_s);
    EXPECT_EQ(header.tab(UpdateStudioTab::homebrew)->text(), u"Homebrew"_s);
    EXPECT_EQ(header.tab(UpdateStudioTab::suiteHub)->text(), u"Quorvane Hub"_s);
    saveHeaderScreenshot(u"header-checking-tr"_s);
    model->setLanguage(TruneLanguage::en);
    settle();

    feedMayAnswer = true;
    ASSERT_TRUE(waitForFirstRefresh(*model));
    settle();
    EXPECT_EQ(check.text(), u"Check Updates"_s);
    EXPECT_FALSE(check.isBusy());
    EXPECT_TRUE(check.isEnabled());
    EXPECT_EQ(badgeOf(header, UpdateStudioTab::updates), u"1"_s);
    // Three outdated casks and two outdated formulae; openssl@3, outdated but installed only as a
    // dependency, does not count.
    EXPECT_EQ(badgeOf(header, UpdateStudioTab::homebrew), u"5"_s);
    EXPECT_EQ(badgeOf(header, UpdateStudioTab::uninstaller), QString());
    EXPECT_EQ(badgeOf(header, UpdateStudioTab::suiteHub), QString());
    EXPECT_EQ(badgeOf(header, UpdateStudioTab::settings), QString());
    saveHeaderScreenshot(u"header-counts-en"_s);
    // The button keeps its width as its title changes back, so the tabs stay where they were.
    for (const TruneLanguage language : {TruneLanguage::tr, TruneLanguage::en}) {
        SCOPED_TRACE(qPrintable(language.rawValue()));
        model->setLanguage(language);
        settle();
        // Within the pixel that sharing the room out between the two sides may round away.
        EXPECT_NEAR(tabBarMiddle(header), middleWhileChecking.at(language), 2);
        EXPECT_GE(check.width(), check.sizeHint().width());
        saveHeaderScreenshot(u"header-idle-"_s + language.rawValue());
    }
    saveScreenshot(*view, u"studio-idle-en"_s);

    // A click starts the next check at once.
    QTest::mouseClick(&check, Qt::LeftButton);
    settle();
    EXPECT_TRUE(model->state().isCheckingUpdates);
    EXPECT_FALSE(check.isEnabled());
    ASSERT_TRUE(waitForFirstRefresh(*model));
    settle();
}

TEST_F(StudioShellTest, TabsSwitchTheScreenAndShowTheActiveLook)
{
    openStudio();
    StudioHeaderBar& header = *view->header();
    EXPECT_EQ(view->tabPage()->objectName(), u"appsAndUpdatesView"_s);
    EXPECT_TRUE(header.tab(UpdateStudioTab::updates)->isActive());

    SegmentedStudioTab& settings = *header.tab(UpdateStudioTab::settings);
    const SegmentedStudioTab::Look resting = settings.look();
    const std::vector<QRect> places = tabPlaces(header);
    QTest::mouseClick(&settings, Qt::LeftButton);
    settle();
    EXPECT_EQ(tabPlaces(header), places) << "the bolder active look takes no room of its own";
    EXPECT_EQ(model->state().selectedTab, UpdateStudioTab::settings);
    EXPECT_EQ(view->tabPage()->objectName(), u"updateSettingsView"_s);
    EXPECT_TRUE(settings.isActive());
    EXPECT_FALSE(header.tab(UpdateStudioTab::updates)->isActive());
    EXPECT_EQ(settings.look().title, QColor(Qt::white));
    EXPECT_EQ(settings.look().icon, accentColor(TruneProductPalette::deepEmerald));
    EXPECT_NE(settings.look().plate, resting.plate);

    // Clicking the active tab keeps it.
    QTest::mouseClick(&settings, Qt::LeftButton);
    settle();
    EXPECT_EQ(view->tabPage()->objectName(), u"updateSettingsView"_s);
}

// Bundles trashed by hand raise the banner for the newest; closing it shows the next, and
// "Review & Clean" opens its leftovers in the uninstaller.
TEST_F(StudioShellTest, TheTrashBannerWalksThroughTrashedBundles)
{
    const QString lumen = makeAppWithLeftovers(u"Lumen"_s, u"com.example.lumen"_s);
    const QString prism = makeAppWithLeftovers(u"Prism"_s, u"com.example.prism"_s);
    openStudio();
    TrashLeftoverBanner& banner = *view->trashBanner();
    EXPECT_FALSE(banner.isVisible());

    ASSERT_TRUE(TruneTrash::trashItem(lumen).has_value());
    ASSERT_TRUE(waitUntil([&] { return model->state().trashAlerts.size() == 1; }));
    settle();
    ASSERT_TRUE(TruneTrash::trashItem(prism).has_value());
    ASSERT_TRUE(waitUntil([&] { return model->state().trashAlerts.size() == 2; }));
    settle();
    EXPECT_TRUE(banner.isVisible());
    const QLabel& message = *banner.findChild<QLabel*>(u"trashBannerMessage"_s);
    const TrashLeftoverAlert newest = model->state().trashAlerts.front();
    EXPECT_EQ(newest.appName(), u"Prism"_s);
    EXPECT_EQ(message.text(),
        u"'Prism' was moved to Trash with 3 leftover files (%1) still in ~/Library."_s.arg(
            TruneByteFormatter::format(newest.totalSizeBytes())));
    EXPECT_EQ(view->header()->tab(UpdateStudioTab::uninstaller)->badgeText(), u"2"_s);
    const auto readAs
        = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); };
    // The button shows and reads its "&" and binds no key with it.
    auto* review = banner.findChild<QAbstractButton*>(u"trashBannerReview"_s);
    EXPECT_EQ(readAs(review), u"Review & Clean"_s);
    EXPECT_TRUE(review->shortcut().isEmpty()) << review->shortcut().toString().toStdString();
    EXPECT_EQ(readAs(view->header()->tab(UpdateStudioTab::uninstaller)), u"Uninstaller, 2 apps left files behind"_s);
    saveScreenshot(*view, u"studio-trash-banner-en"_s);
    // The toast of the move keeps the language it was shown in; the Turkish picture waits for it to end.
    letTimePass(std::chrono::minutes(1));
    ASSERT_TRUE(waitUntil([&] { return !model->state().toastMessage.has_value(); }));
    model->setLanguage(TruneLanguage::tr);
    settle();
    EXPECT_TRUE(message.text().startsWith(u"'Prism' Çöp Sepetine taşındı; ~/Library içinde 3 artık dosya"_s));
    EXPECT_EQ(banner.findChild<QAbstractButton*>(u"trashBannerReview"_s)->text(), u"İncele ve Temizle"_s);
    EXPECT_EQ(readAs(view->header()->tab(UpdateStudioTab::uninstaller)), u"Kaldırıcı, 2 uygulama artık bıraktı"_s);
    saveScreenshot(*view, u"studio-trash-banner-tr"_s);
    model->setLanguage(TruneLanguage::en);
    settle();

    QTest::mouseClick(banner.findChild<QAbstractButton*>(u"trashBannerClose"_s), Qt::LeftButton);
    settle();
    EXPECT_TRUE(message.text().startsWith(u"'Lumen' was moved"_s));
    EXPECT_EQ(model->state().trashAlerts.size(), 1u);

    QTest::mouseClick(banner.findChild<QAbstractButton*>(u"trashBannerReview"_s), Qt::LeftButton);
    settle();
    EXPECT_TRUE(model->state().trashAlerts.empty());
    EXPECT_FALSE(banner.isVisible());
    EXPECT_EQ(model->state().selectedTab, UpdateStudioTab::uninstaller);
    EXPECT_EQ(view->tabPage()->objectName(), u"appUninstallerView"_s);
    EXPECT_EQ(model->state().leftoverItems.size(), 3u);
}

TEST_F(StudioShellTest, ALongAppNameWrapsTheBannerInsteadOfWideningTheWindow)
{
    openStudio();
    const QString name = QString(u"Very Long Application Name "_s).repeated(8);
    model->receiveTrashAlert(TrashLeftoverAlert(QUuid::createUuid(), name, u"com.example.long"_s,
        TruneTrash::filesDirectory() + u"/Long.app"_s, QDateTime::currentDateTimeUtc(),
        {LeftoverFileItem(
            std::nullopt, home.home.filePath(u"Library/Caches/x"_s), LeftoverCategory::caches, 0, true)}));
    settle();
    QApplication::processEvents();
    const TrashLeftoverBanner& banner = *view->trashBanner();
    EXPECT_EQ(view->width(), windowSize.width());
    const QLabel& message = *banner.findChild<QLabel*>(u"trashBannerMessage"_s);
    EXPECT_GE(message.height(), 2 * message.fontMetrics().lineSpacing()) << "the message takes several lines";
    EXPECT_LE(banner.width(), windowSize.width());
    EXPECT_TRUE(banner.message().contains(u"with 1 leftover files (0 B)"_s));
}

// With the Trash unusable (a plain file where its folder belongs) the app stays, and so does its
// review in the uninstaller, under a toast that names the Trash.
TEST_F(StudioShellTest, AMoveTheTrashRefusesLeavesTheReviewUnderAToastNamingTheTrash)
{
    makeAppWithLeftovers(u"Lumen"_s, u"com.example.lumen"_s);
    openStudio();
    const QString trash = inspectWithTheTrashRefusing(u"Lumen"_s);
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model->setLanguage(language);
        moveInspectedLeftovers();
        ASSERT_NE(view->toast(), nullptr);
        EXPECT_TRUE(view->toast()->isError());
        EXPECT_TRUE(view->toast()->message().contains(trash)) << view->toast()->message().toStdString();
        EXPECT_EQ(view->tabPage()->objectName(), u"appUninstallerView"_s);
        ASSERT_TRUE(model->state().uninstallerTargetApp);
        EXPECT_EQ(model->state().uninstallerTargetApp->name, u"Lumen"_s);
        saveScreenshot(*view, u"studio-trash-unusable-"_s + language.rawValue());
        letTimePass(std::chrono::minutes(1));
        ASSERT_TRUE(waitUntil([&] { return !model->state().toastMessage.has_value(); }));
    }
    model->setLanguage(TruneLanguage::en);
}

// At the least window size the uninstaller's move button shows its whole label in either
// language, and the toast of a move the Trash refused rests above it rather than over it.
TEST_F(StudioShellTest, AtTheLeastSizeTheMoveButtonIsWholeAndTheToastLeavesItInSight)
{
    makeAppWithLeftovers(u"Lumen"_s, u"com.example.lumen"_s);
    const QString preferences = home.home.filePath(u"Library/Preferences/com.example.lumen.plist"_s);
    openStudio();
    view->resize(MainUpdateStudioView::minimumWidth, MainUpdateStudioView::minimumHeight);
    inspectWithTheTrashRefusing(u"Lumen"_s);
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model->setLanguage(language);
        ASSERT_TRUE(waitUntil([&] { return !model->state().isScanningLeftovers; }));
        // The user keeps the preferences; the review after the refusal shows that choice.
        model->setAllLeftoversSelected(true);
        model->toggleLeftoverSelection(preferences);
        moveInspectedLeftovers();
        ASSERT_EQ(model->state().leftoverItems.size(), 3u);
        for (const LeftoverFileItem& item : model->state().leftoverItems)
            EXPECT_EQ(item.isSelected, item.path != preferences) << item.path.toStdString();
        auto* button = view->findChild<TrunePrimaryButton*>(u"moveSelectedToTrash"_s);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        EXPECT_GE(button->width(), button->sizeHint().width()) << "the label is cut: " << button->text().toStdString();
        ASSERT_NE(view->toast(), nullptr);
        const QRect buttonArea(button->mapTo(view.get(), QPoint(0, 0)), button->size());
        EXPECT_FALSE(view->toast()->geometry().intersects(buttonArea));
        saveScreenshot(*view, u"studio-uninstaller-least-size-toast-"_s + language.rawValue());
        letTimePass(std::chrono::minutes(1));
        ASSERT_TRUE(waitUntil([&] { return !model->state().toastMessage.has_value(); }));
    }
    model->setLanguage(TruneLanguage::en);
}

// The toast rests 22 px above the bottom edge, and 215 px while the console drawer is open.
TEST_F(StudioShellTest, TheToastFloatsAboveTheOpenConsoleDrawer)
{
    openStudio();
    model->showToast(u"Upgraded 2 packages."_s, false);
    settle();
    ASSERT_NE(view->toast(), nullptr);
    const auto capsuleBottom = [&] {
        const TruneToastBanner& toast = *view->toast();
        return toast.mapTo(view.get(), toast.capsuleRect().bottomLeft().toPoint()).y();
    };
    EXPECT_EQ(view->height() - capsuleBottom(), MainUpdateStudioView::toastBottomInset);
    const QRect toastRect = view->toast()->geometry();
    EXPECT_NEAR(toastRect.center().x(), view->width() / 2, 1);
    saveScreenshot(*view, u"studio-toast-en"_s);

    model->setShowBrewConsole(true);
    settle();
    ASSERT_NE(view->consoleDrawer(), nullptr);
    EXPECT_EQ(view->height() - capsuleBottom(), MainUpdateStudioView::toastBottomInsetOverDrawer);
    EXPECT_TRUE(view->consoleDrawer()->isVisible());
    EXPECT_EQ(view->consoleDrawer()->mapTo(view.get(), QPoint(0, view->consoleDrawer()->height())).y(), view->height())
        << "the drawer lies along the bottom edge";
    saveScreenshot(*view, u"studio-toast-over-drawer-en"_s);

    // Another message takes the toast's place; switching tabs leaves toast and drawer alone.
    model->showToast(u"Homebrew upgrade cancelled."_s, true);
    settle();
    EXPECT_EQ(view->toast()->message(), u"Homebrew upgrade cancelled."_s);
    EXPECT_TRUE(view->toast()->isError());
    view->header()->tab(UpdateStudioTab::homebrew)->click();
    settle();
    EXPECT_NE(view->toast(), nullptr);
    EXPECT_NE(view->consoleDrawer(), nullptr);

    model->setShowBrewConsole(false);
    settle();
    EXPECT_EQ(view->consoleDrawer(), nullptr);
    EXPECT_EQ(view->height() - capsuleBottom(), MainUpdateStudioView::toastBottomInset);
}

// A toast that has slid out leaves the page as it was: hidden, it takes no click at the place it
// went to (over the page once the window grows taller) and is out of a screen reader's sight.
TEST_F(StudioShellTest, AToastThatSlidOutTakesNoClickAndIsNotSeen)
{
    openStudio();
    model->showToast(u"Upgraded 2 packages."_s, false);
    settle();
    ASSERT_NE(view->toast(), nullptr);
    letTimePass(std::chrono::minutes(1));
    ASSERT_TRUE(waitUntil([&] { return view->toast() == nullptr; }));
    view->resize(windowSize + QSize(0, 300));
    settle();

    for (TruneToastBanner* gone : view->findChildren<TruneToastBanner*>()) {
        EXPECT_FALSE(gone->isVisible());
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(gone)->state().invisible);
        const QRect place(
            gone->mapTo(view.get(), gone->capsuleRect().topLeft().toPoint()), gone->capsuleRect().size().toSize());
        ASSERT_TRUE(view->rect().contains(place.center())) << "the place it went to lies over the page";
        const QWidget* clicked = view->childAt(place.center());
        EXPECT_FALSE(clicked == gone || gone->isAncestorOf(clicked)) << "a click there reaches the page";
    }
}

// A message wider than the window wraps onto up to three lines inside the capsule, each line
// within the room the capsule gives it, rather than running past the capsule's edge.
TEST_F(StudioShellTest, ALongToastWrapsInsideTheWindow)
{
    openStudio();
    view->resize(view->minimumSize());
    settle();
    struct Message {
        TruneLanguage language;
        QString text;
        QString screenshot;
    };
    const Message messages[] = {
        {TruneLanguage::en,
            u"Error: Failure while executing; `/usr/bin/env /opt/homebrew/Library/Homebrew/shims/shared/curl "
            "--disable --cookie /dev/null --globoff --show-error --user-agent Homebrew/4.2.0 --header "
            "Accept-Language: en --fail --retry 3 https://formulae.brew.sh/api/cask.jws.json` exited with 6."_s,
            u"studio-toast-long-en"_s},
        {TruneLanguage::tr,
            u"Hata: Homebrew komutu tamamlanamadı; `curl` 6 koduyla çıktı. Ağ bağlantınızı denetleyip yeniden "
            "deneyin; sorun sürerse Homebrew'un önbelleğini temizleyip `brew update` komutunu çalıştırın, ardından "
            "aramayı tekrarlayın."_s,
            u"studio-toast-long-tr"_s},
    };
    for (const Message& message : messages) {
        SCOPED_TRACE(qPrintable(message.screenshot));
        model->setLanguage(message.language);
        model->showToast(message.text, true);
        settle();
        ASSERT_NE(view->toast(), nullptr);
        const TruneToastBanner& toast = *view->toast();
        const QRect capsule(
            toast.mapTo(view.get(), toast.capsuleRect().topLeft().toPoint()), toast.capsuleRect().size().toSize());
        EXPECT_TRUE(view->rect().contains(capsule));
        EXPECT_GT(toast.height(), TruneToastBanner(u"One line"_s, true).sizeHint().height());

        const QStringList lines = toast.shownLines();
        EXPECT_GT(lines.size(), 1);
        EXPECT_LE(lines.size(), 3);
        EXPECT_EQ(lines.join(u' '), message.text) << "the whole message, in order";
        // The text runs from 8 px after the symbol to 16 px before the capsule's end.
        const qreal textRoom = toast.capsuleRect().right() - 16 - (toast.symbolRect().right() + 8);
        for (const QString& line : lines)
            EXPECT_LE(QFontMetricsF(toast.font()).horizontalAdvance(line), textRoom + 1) << qPrintable(line);
        saveScreenshot(*view, message.screenshot);
    }
}

namespace {

// The lightness of the darkest pixel of `area` in `shot`.
double darkestIn(const QImage& shot, const QRect& area)
{
    double darkest = 1;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            darkest = std::min<double>(darkest, shot.pixelColor(x, y).lightnessF());
    }
    return darkest;
}

} // namespace

// The white primary buttons carry dark ink wherever they stand, their own text and any label or
// glyph placed on them: a white label on white would leave the button blank.
TEST_F(StudioShellTest, EveryPrimaryButtonOfTheStudioHasDarkInkOnItsLightFill)
{
    answerWithOutdatedPackages();
    makeAppWithLeftovers(u"Lumen"_s, u"com.example.lumen"_s);
    openStudio();
    model->setHomebrewSubTab(HomebrewSubTab::search);
    int checked = 0;
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        model->setLanguage(language);
        for (const UpdateStudioTab tab : allCases<UpdateStudioTab>()) {
            model->setSelectedTab(tab);
            settle();
            for (TrunePrimaryButton* button : view->findChildren<TrunePrimaryButton*>()) {
                if (!button->isVisible())
                    continue;
                SCOPED_TRACE((rawValue(tab) + u" "_s + button->objectName()).toStdString());
                // The button's own text on its fill, and each label placed on it, where it lies.
                const QImage shot = button->grab().toImage();
                EXPECT_LT(darkestIn(shot, shot.rect()), 0.35) << "dark ink on the light fill";
                for (QLabel* label : button->findChildren<QLabel*>()) {
                    if (label->isVisible() && !label->text().isEmpty()) {
                        const QRect area(label->mapTo(button, QPoint()), label->size());
                        EXPECT_LT(darkestIn(shot, area), 0.35) << label->text().toStdString();
                    }
                }
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 6) << "the check button and the tabs' own primary buttons were seen";

    // The search field and its button, as the Homebrew tab shows them, in both languages.
    model->setSelectedTab(UpdateStudioTab::homebrew);
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        model->setLanguage(language);
        settle();
        const QWidget* controls = view->findChild<QWidget*>(u"homebrewSearchButton"_s)->parentWidget();
        const QRect area = QRect(controls->mapTo(view.get(), QPoint()), controls->size()).adjusted(-14, -10, 14, 10);
        QLabel shot;
        shot.setPixmap(view->grab(area));
        shot.resize(area.size());
        saveScreenshot(shot, u"homebrew-search-button-"_s + language.rawValue());
    }
}

// One rule for every control: Tab reaches it and rings it; a new window's first control and a
// clicked chip or sub-tab show no ring (a click does not even take the focus).
TEST_F(StudioShellTest, OnlyTheKeyboardLeavesAFocusRing)
{
    answerWithOutdatedPackages();
    openStudio();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    settle();
    const auto ringed = [] {
        const QWidget* focused = QApplication::focusWidget();
        return focused && TruneGlassShapes::showsFocusRing(*focused) ? focused->objectName() : QString();
    };
    EXPECT_EQ(ringed(), QString()) << "no ring at rest";
    saveHeaderScreenshot(u"header-at-rest-en"_s);

    for (const QString& name : {u"filterChip-all"_s, u"filterChip-homebrew"_s}) {
        QWidget* chip = view->findChild<QWidget*>(name);
        ASSERT_NE(chip, nullptr) << name.toStdString();
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        settle();
        EXPECT_NE(QApplication::focusWidget(), chip) << name.toStdString();
        EXPECT_EQ(ringed(), QString());
    }
    model->setSelectedTab(UpdateStudioTab::homebrew);
    settle();
    QWidget* casks = view->findChild<QWidget*>(u"homebrewSubTab.casks"_s);
    ASSERT_NE(casks, nullptr);
    QTest::mouseClick(casks, Qt::LeftButton, {}, casks->rect().center());
    settle();
    EXPECT_NE(QApplication::focusWidget(), casks);
    EXPECT_EQ(ringed(), QString());

    QWidget* start = QApplication::focusWidget() ? QApplication::focusWidget() : view.get();
    QTest::keyClick(start, Qt::Key_Tab);
    settle();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(TruneGlassShapes::showsFocusRing(*QApplication::focusWidget())) << "Tab rings what it reached";
}

// A scroll area that only holds other controls draws no ring of its own: as a Tab stop it would
// leave keyboard users on a stop they cannot see. The controls inside are the stops.
TEST_F(StudioShellTest, NoTabStopOfAnyScreenIsAnUnseenScrollArea)
{
    answerWithOutdatedPackages();
    openStudio();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    settle();
    for (const UpdateStudioTab tab : allCases<UpdateStudioTab>()) {
        model->setSelectedTab(tab);
        settle();
        const QList<QWidget*> stops = tabStops(*view);
        EXPECT_GE(stops.size(), 2) << rawValue(tab).toStdString();
        for (const QWidget* stop : stops)
            EXPECT_EQ(qobject_cast<const QScrollArea*>(stop), nullptr)
                << (rawValue(tab) + u": "_s + stop->objectName()).toStdString();
    }
}

TEST_F(StudioShellTest, TheVersionBadgeOpensTheSheetAndEscapeClosesIt)
{
    openStudio();
    QAbstractButton& badge = *view->header()->versionBadgeButton();
    EXPECT_EQ(badge.toolTip(), u"Version & Runtime Logs"_s);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(&badge, Qt::LeftButton);
        settle();
        EXPECT_TRUE(model->state().isVersionLogsSheetPresented);
        TruneVersionAndLogsView* sheet = view->versionSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
        EXPECT_EQ(sheet->size(), MainUpdateStudioView::versionSheetSize);
        if (round == 0) {
            sheet->waitForWork();
            saveScreenshot(*sheet, u"studio-version-sheet-en"_s);
        }
        QTest::keyClick(sheet, Qt::Key_Escape);
        settle();
        EXPECT_FALSE(model->state().isVersionLogsSheetPresented);
        ASSERT_TRUE(waitUntil([&] { return view->versionSheet() == nullptr; }));
    }
}

TEST_F(StudioShellTest, TheConsoleToggleShowsTheDrawerAndItsLook)
{
    openStudio();
    StudioHeaderBar& header = *view->header();
    EXPECT_FALSE(header.consoleToggle()->isActive());
    EXPECT_FALSE(header.runningDot()->isVisible());
    EXPECT_TRUE(header.consoleToggle()->toolTip().startsWith(u"Toggle Homebrew Console ("_s));
    QTest::mouseClick(header.consoleToggle(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(model->state().showBrewConsole);
    EXPECT_TRUE(header.consoleToggle()->isActive());
    EXPECT_NE(view->consoleDrawer(), nullptr);
    QTest::mouseClick(header.consoleToggle(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(model->state().showBrewConsole);
    EXPECT_EQ(view->consoleDrawer(), nullptr);
}

// "Download" on a row whose link the desktop could not open (no browser): the toast says so, in
// either language, and nothing is recorded as done.
TEST_F(StudioShellTest, ADownloadTheDesktopCouldNotOpenShowsTheFailureToast)
{
    LoopbackHttpServer server;
    server.setResponse(u"/kestrel.xml"_s, LoopbackHttpServer::Response::ok(appcast(u"2.0"_s)));
    makeApp(u"Kestrel Notes"_s, u"net.kestrel.notes"_s, server.url(u"/kestrel.xml"_s));
    openStudio();
    const auto installed
        = std::ranges::find(model->state().installedApps, u"Kestrel Notes"_s, &InstalledAppRecord::name);
    ASSERT_NE(installed, model->state().installedApps.end());
    const InstalledAppRecord kestrel = *installed;
    ASSERT_EQ(kestrel.downloadURL, u"https://downloads.example/2.0.zip"_s);

    const struct {
        TruneLanguage language;
        QString toast;
        QString screenshot;
    } cases[] = {
        {TruneLanguage::en, u"Could not open the update download for Kestrel Notes."_s, u"studio-download-failed-en"_s},
        {TruneLanguage::tr, u"Kestrel Notes güncelleme bağlantısı açılamadı."_s, u"studio-download-failed-tr"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenshot.toStdString());
        model->setLanguage(c.language);
        model->updateApp(kestrel);
        ASSERT_TRUE(waitUntil([&] { return model->state().toastMessage == c.toast; }));
        settle();
        ASSERT_NE(view->toast(), nullptr);
        EXPECT_TRUE(view->toast()->isVisible());
        EXPECT_TRUE(model->state().toastIsError);
        saveScreenshot(*view, c.screenshot);
    }
    ASSERT_TRUE(waitForStudioWork());
    EXPECT_TRUE(model->state().history.empty());
    EXPECT_FALSE(model->externalUpdateWatchUntil());
}

// Every date and time the studio shows is in the user's regional format whatever the interface
// language; only the C locale, which names none, leaves it to the interface language.
TEST_F(StudioShellTest, DatesAndTimesAreInTheUsersRegionalFormat)
{
    const QDateTime moment = regionalDateMoment();
    UpdateConfigStore(home.configFolder(), 500)
        .appendHistory(UpdateLogEntry(QUuid::createUuid(), moment, u"Lumen"_s, UpdateLogAction::brewUpgrade,
            std::nullopt, std::nullopt, UpdateLogStatus::success, QString()));
    const timeval times[2] = {{moment.toSecsSinceEpoch(), 0}, {moment.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(makeApp(u"Lumen"_s, u"com.example.lumen"_s)).constData(), times), 0);
    *clock = moment;

    for (const RegionalDateCase& expected : regionalDateCases()) {
        SCOPED_TRACE(
            std::string(expected.regionalFormat) + ", interface " + expected.language.rawValue().toStdString());
        view.reset();
        regionalFormat = QLocale(QString::fromLatin1(expected.regionalFormat));
        openStudio();
        model->setLanguage(expected.language);
        model->setUninstallerSortOrder(UninstallerAppSortOrder::newestFirst);
        const auto shown = [&](const char* name) {
            const QLabel* label = view->findChild<QLabel*>(QString::fromLatin1(name));
            return label ? label->text() : QString();
        };

        const QString lastCheck = model->t(u"Last check: "_s, u"Son kontrol: "_s) + expected.timeOfDay;
        EXPECT_TRUE(waitUntil([&] { return shown("lastCheckLabel") == lastCheck; }))
            << shown("lastCheckLabel").toStdString();

        model->setSelectedTab(UpdateStudioTab::uninstaller);
        const auto pickerDate = [&] {
            const UninstallerAppPicker* picker = view->findChild<UninstallerAppPicker*>();
            if (!picker || picker->listModel().rows().size() != 1)
                return std::optional<QString>();
            return picker->listModel().rows().front().dateText;
        };
        EXPECT_TRUE(waitUntil([&] { return pickerDate() == u"· "_s + expected.mediumDate; }))
            << pickerDate().value_or(u"no date"_s).toStdString();

        model->setSelectedTab(UpdateStudioTab::settings);
        EXPECT_TRUE(waitUntil([&] { return shown("historyTimestamp") == expected.timestamp; }))
            << shown("historyTimestamp").toStdString();
    }
    TruneLanguage::setFollowSystem();
}
