/*
 * Tests the suite quick-actions strip, both the static chips() call and the widget built from the
 * same inputs. chips() takes a host app, the frozen-app summary, Haltrix status, language, compact
 * flag and an installed check, and returns an ordered list of command chips. The fixture gives
 * each test a temporary home and gathers the toasts the strip reports. TearDown waits for command
 * delivery before the home member is destroyed. Widget tests cover layout, tab order, and clicks
 * that reach a running peer, start a stopped one, or fail with a toast in the strip's language.
 */
#include "kit/ui/suite/TruneSuiteQuickActionsStrip.h"

#include "kit/localization/TruneLocalizationStore.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/suite/TruneSuiteAccents.h"
#include "kit/ui/suite/TruneSuiteCommandDelivery.h"
#include "tests/kit/suite/SuitePeer.h"
#include "tests/kit/ui/suite/SuiteWidgetStage.h"
#include "tests/support/BundleMaker.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestWaits.h"
#include "tests/support/ViewTestHarness.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;
using Kind = TruneSuiteCommandKind;
using App = TruneSuiteApp;
using Chip = TruneSuiteQuickActionsStrip::Chip;

namespace {

// Reduces chips to their kinds in order, so a whole strip can be compared with one EXPECT_EQ
// against an ordered list; a reordering fails too.
std::vector<Kind> kindsOf(const std::vector<Chip>& chips)
{
    std::vector<Kind> kinds;
    for (const Chip& chip : chips)
        kinds.push_back(chip.kind);
    return kinds;
}

// The set is captured by value, so the returned installed check stays valid after the argument set
// is gone.
std::function<bool(App)> installedAre(std::set<App> apps)
{
    return [apps](App app) { return apps.contains(app); };
}

// In these tests App::dovel appears only as a host, never in an installed set.
const std::set<App> allThree{App::lumbra, App::haltrix, App::vantor};

// Only frozenAppCount is set: 0 hides the Thaw chip, while 3 gives the title "Thaw Apps (3)".
TruneVirtualMemorySummary frozenApps(qint64 count)
{
    TruneVirtualMemorySummary summary;
    summary.frozenAppCount = count;
    return summary;
}

// Only the problematic count shows in the Kill Frozen title; haltrix(0, 4) still yields the plain
// "Kill Frozen".
HaltrixLiveStatus haltrix(qint64 problematic, qint64 unresponsive)
{
    HaltrixLiveStatus status;
    status.timestamp = QDateTime::currentDateTimeUtc();
    status.senderPID = 2;
    status.problematicCount = problematic;
    status.unresponsiveCount = unresponsive;
    return status;
}

// Returns the first chip of that kind or nullopt, so tests can use the result as a present/absent
// check.
std::optional<Chip> chipOf(const std::vector<Chip>& chips, Kind kind)
{
    for (const Chip& chip : chips) {
        if (chip.kind == kind)
            return chip;
    }
    return std::nullopt;
}

// Chip buttons are found by object name equal to the kind's raw value; a miss fails the test
// non-fatally with that name and returns nullptr.
QAbstractButton* chipButton(const QWidget& strip, Kind kind)
{
    auto* button = strip.findChild<QAbstractButton*>(rawValue(kind));
    EXPECT_NE(button, nullptr) << rawValue(kind).toStdString();
    return button;
}

class QuickActionsStripTest : public ::testing::Test {
protected:
    // Delivery runs in the background; waiting here lets pending sends finish before the temporary
    // home goes away.
    void TearDown() override { TruneSuiteCommandDelivery::waitForDone(int(testDeadline().count())); }

    // A strip that sends from `host` through the bus of this test's home, collecting its toasts.
    std::unique_ptr<TruneSuiteQuickActionsStrip> strip(
        TruneLanguage language = TruneLanguage::en, App host = App::vantor)
    {
        // Counts 3 and 2 make the Thaw and Kill chips carry numbers; compact is off, and the toast
        // callback feeds the toasts list.
        auto made = std::make_unique<TruneSuiteQuickActionsStrip>(host, frozenApps(3), haltrix(2, 5), language, false,
            [this](const QString& toast) { toasts.append(toast); });
        made->setCommandBus(TruneSuiteCommandBus());
        made->resize(1200, made->sizeHint().height());
        return made;
    }

    // Toasts arrive asynchronously after a click, so this polls until at least count have been
    // collected.
    bool waitForToasts(qsizetype count)
    {
        return waitUntil([&] { return toasts.size() >= count; });
    }

    TempHome home;
    QStringList toasts;
};

} // namespace

TEST_F(QuickActionsStripTest, GroupsShowForInstalledAppsOtherThanTheHost)
{
    struct Case {
        const char* name;
        App host;
        std::set<App> installed;
        bool compact;
        std::vector<Kind> kinds;
    };
    // Each app's group is left out when that app is the host or not installed. Compact mode drops
    // Disk Lab and 24h Analytics, and Vantor's chips with them. With haltrix(0, 0) the Kill chip
    // still appears.
    const std::vector<Case> cases = {
        {"from Lumbra", App::lumbra, allThree, false,
            {Kind::haltrixAllFrozen, Kind::haltrixOpenCrosshair, Kind::haltrixToggleQuickHUD,
                Kind::haltrixOpenAnalytics24h, Kind::vantorToggleHUD, Kind::vantorOpenThermalsPower}},
        {"from Haltrix", App::haltrix, allThree, false,
            {Kind::lumbraSmartOffload, Kind::lumbraThawAll, Kind::lumbraOpenDiskLab, Kind::vantorToggleHUD,
                Kind::vantorOpenThermalsPower}},
        {"from Vantor, compact", App::vantor, allThree, true,
            {Kind::lumbraSmartOffload, Kind::lumbraThawAll, Kind::haltrixAllFrozen, Kind::haltrixOpenCrosshair,
                Kind::haltrixToggleQuickHUD}},
        {"only Vantor installed", App::dovel, {App::vantor}, false,
            {Kind::vantorToggleHUD, Kind::vantorOpenThermalsPower}},
        {"nothing installed", App::dovel, {}, false, {}},
        {"only the host installed", App::vantor, {App::vantor}, false, {}},
    };
    for (const Case& c : cases) {
        // Names the failing case in the output, since all cases share one test.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kindsOf(TruneSuiteQuickActionsStrip::chips(
                      c.host, frozenApps(3), haltrix(0, 0), TruneLanguage::en, c.compact, installedAre(c.installed))),
            c.kinds);
    }
}

TEST_F(QuickActionsStripTest, CountsComeFromTheFrozenAppsAndTheProblematicProcesses)
{
    const auto chips = [](const std::optional<TruneVirtualMemorySummary>& vm, const std::optional<HaltrixLiveStatus>& h,
                           TruneLanguage language) {
        return TruneSuiteQuickActionsStrip::chips(App::dovel, vm, h, language, false, installedAre(allThree));
    };
    // Without a summary, or with zero frozen apps, there is no Thaw chip at all.
    EXPECT_FALSE(chipOf(chips(std::nullopt, std::nullopt, TruneLanguage::en), Kind::lumbraThawAll));
    EXPECT_FALSE(chipOf(chips(frozenApps(0), std::nullopt, TruneLanguage::en), Kind::lumbraThawAll));
    // With 3 frozen apps and 2 problematic processes, Thaw reads "(3)" in the warning tint and
    // Kill reads "(2)" and is emphasized.
    const auto counted = chips(frozenApps(3), haltrix(2, 7), TruneLanguage::en);
    ASSERT_TRUE(chipOf(counted, Kind::lumbraThawAll));
    EXPECT_EQ(chipOf(counted, Kind::lumbraThawAll)->title, u"Thaw Apps (3)"_s);
    EXPECT_EQ(chipOf(counted, Kind::lumbraThawAll)->tint, TruneGlassTokens::warning());
    EXPECT_EQ(chipOf(counted, Kind::haltrixAllFrozen)->title, u"Kill Frozen (2)"_s);
    EXPECT_TRUE(chipOf(counted, Kind::haltrixAllFrozen)->emphasized);

    // With no status, or with 0 problematic and 4 unresponsive, Kill keeps its plain title and
    // danger tint and is not emphasized.
    for (const auto& status : {std::optional<HaltrixLiveStatus>(), std::optional(haltrix(0, 4))}) {
        const auto kill = chipOf(chips(std::nullopt, status, TruneLanguage::en), Kind::haltrixAllFrozen);
        ASSERT_TRUE(kill);
        EXPECT_EQ(kill->title, u"Kill Frozen"_s);
        EXPECT_EQ(kill->tint, TruneGlassTokens::danger());
        EXPECT_FALSE(kill->emphasized);
    }

    // Turkish titles keep the counts; the Vantor HUD title is the same in both languages.
    const auto turkish = chips(frozenApps(3), haltrix(2, 0), TruneLanguage::tr);
    EXPECT_EQ(chipOf(turkish, Kind::lumbraThawAll)->title, u"Donukları Uyandır (3)"_s);
    EXPECT_EQ(chipOf(turkish, Kind::haltrixAllFrozen)->title, u"Donmuşları Öldür (2)"_s);
    EXPECT_EQ(chipOf(turkish, Kind::vantorToggleHUD)->title, u"Vantor HUD"_s);
    EXPECT_EQ(chipOf(turkish, Kind::vantorOpenThermalsPower)->helpText,
        u"Vantor canlı sıcaklık sensörleri, fan RPM ve güç ekranını aç"_s);
    // Only the chips that open a window bring their app forward.
    for (const Chip& chip : turkish)
        EXPECT_EQ(chip.bringToFront,
            chip.kind == Kind::lumbraOpenDiskLab || chip.kind == Kind::haltrixOpenAnalytics24h
                || chip.kind == Kind::vantorOpenThermalsPower)
            << rawValue(chip.kind).toStdString();
}

// Titles that read the same in both languages still go through the text lookup, so a user's
// language pack reaches them.
TEST_F(QuickActionsStripTest, TitlesTheSameInEveryLanguageStillTakeTheUsersTexts)
{
    QTemporaryDir packs;
    const QString pack = packs.filePath(u"pack.json"_s);
    QFile file(pack);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The pack overrides two titles by their English keys.
    file.write(R"({"Vantor HUD": "Vantor Overlay", "Virtual Disk Lab": "Disk Workshop"})");
    file.close();
    ASSERT_TRUE(TruneLocalizationStore::shared().loadJSONPack(pack));
    const auto chips = TruneSuiteQuickActionsStrip::chips(
        App::dovel, std::nullopt, std::nullopt, TruneLanguage::tr, false, installedAre(allThree));
    // The pack lives in a process-wide store; chips already hold their titles, so clearing it
    // before the expectations keeps it from reaching later tests.
    TruneLocalizationStore::shared().clearCustomPack();
    EXPECT_EQ(chipOf(chips, Kind::vantorToggleHUD)->title, u"Vantor Overlay"_s);
    EXPECT_EQ(chipOf(chips, Kind::lumbraOpenDiskLab)->title, u"Disk Workshop"_s);
}

TEST_F(QuickActionsStripTest, WithNothingToOfferTheStripTakesNoRoom)
{
    SuiteStage stage(900);
    auto* empty = stage.add(new TruneSuiteQuickActionsStrip(
        App::vantor, std::nullopt, std::nullopt, TruneLanguage::en, false, [](const QString&) {}));
    stage.show();
    EXPECT_TRUE(empty->shownChips().empty());
    EXPECT_EQ(empty->height(), 0);
    EXPECT_EQ(empty->findChild<QWidget*>(u"suiteActionsHeader"_s), nullptr);
}

TEST_F(QuickActionsStripTest, WideAndCompactStripsOnTheGround)
{
    for (const App app : allThree)
        installStandIn(home, app);
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        const QString tag = language.rawValue();
        SuiteStage wideStage(1180);
        auto* wide = wideStage.add(new TruneSuiteQuickActionsStrip(
            App::dovel, frozenApps(3), haltrix(2, 0), language, false, [](const QString&) {}));
        // Records the stage under a name that carries the language tag, once per language.
        wideStage.shoot(u"suite-actions-strip-wide-"_s + tag);
        // With Dovel as host, 9 = 3 Lumbra + 4 Haltrix + 2 Vantor chips.
        EXPECT_EQ(wide->shownChips().size(), 9u);
        EXPECT_NE(wide->findChild<QWidget*>(u"suiteActionsHeader"_s), nullptr);
        EXPECT_GT(wide->height(), 0);

        SuiteStage compactStage(520);
        auto* compact = compactStage.add(new TruneSuiteQuickActionsStrip(
            App::dovel, frozenApps(3), haltrix(0, 0), language, true, [](const QString&) {}));
        compactStage.shoot(u"suite-actions-strip-compact-"_s + tag);
        // Compact shows 3 fewer than the wide strip and drops the header.
        EXPECT_EQ(compact->shownChips().size(), 6u);
        EXPECT_EQ(compact->findChild<QWidget*>(u"suiteActionsHeader"_s), nullptr);
        EXPECT_EQ(compact->findChild<QWidget*>(rawValue(Kind::lumbraOpenDiskLab)), nullptr);
        // Wider than the window: the row scrolls sideways and the chips stay whole.
        const QWidget* row = compact->findChild<QWidget*>(u"suiteActionsRow"_s);
        EXPECT_GT(row->width(), compact->width());
    }
}

// The row the chips scroll in draws no focus ring: Tab goes from chip to chip.
TEST_F(QuickActionsStripTest, TabGoesFromChipToChip)
{
    // Only Haltrix is installed, so only its chips exist.
    installStandIn(home, App::haltrix);
    const auto shown = strip();
    shown->show();
    shown->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown.get()));
    const QList<QWidget*> stops = tabStops(*shown);
    EXPECT_TRUE(stops.contains(chipButton(*shown, Kind::haltrixAllFrozen)));
    // No scroll area may appear among the tab stops, only chips and other widgets.
    for (const QWidget* stop : stops)
        EXPECT_EQ(qobject_cast<const QScrollArea*>(stop), nullptr) << stop->objectName().toStdString();
}

TEST_F(QuickActionsStripTest, ChipsReachARunningSiblingAndConfirm)
{
    installStandIn(home, App::haltrix);
    installStandIn(home, App::lumbra);
    // A peer process serving as Haltrix; waiting for "ready" makes sure the click finds the app
    // running.
    SuitePeer haltrixPeer({u"serve"_s, u"Haltrix"_s});
    ASSERT_TRUE(haltrixPeer.waitForEvent(u"ready"_s));
    const auto shown = strip(TruneLanguage::tr);

    QTest::mouseClick(chipButton(*shown, Kind::haltrixAllFrozen), Qt::LeftButton);
    const auto received = haltrixPeer.waitForEvent(u"command"_s);
    ASSERT_TRUE(received.has_value());
    const QJsonObject envelope = received->value(u"envelope"_s).toObject();
    // The envelope carries the kind's raw name and the strip's host, Vantor by default, as source.
    EXPECT_EQ(envelope.value(u"kind"_s).toString(), u"haltrixAllFrozen"_s);
    EXPECT_EQ(envelope.value(u"sourceApp"_s).toString(), u"Vantor"_s);
    ASSERT_TRUE(waitForToasts(1));
    EXPECT_EQ(toasts.at(0), u"Haltrix'e donmuş uygulamaları öldürme komutu gönderildi"_s);

    // Analytics opens a window, so besides the command the peer must report being activated.
    QTest::mouseClick(chipButton(*shown, Kind::haltrixOpenAnalytics24h), Qt::LeftButton);
    ASSERT_TRUE(haltrixPeer.waitForEvent(u"command"_s, 1));
    EXPECT_TRUE(haltrixPeer.waitForEvent(u"activated"_s));
    ASSERT_TRUE(waitForToasts(2));
    EXPECT_EQ(toasts.at(1), u"Haltrix 24 Saatlik Analiz açılıyor"_s);
}

TEST_F(QuickActionsStripTest, AnInstalledStoppedSiblingIsStartedAndPicksTheCommandUp)
{
    const QString output = home.filePath(u"lumbra.jsonl"_s);
    // The installed Lumbra peer writes its events as JSON lines to output. No process runs yet, so
    // the click must start it.
    installPeer(home, App::lumbra, output);
    const auto shown = strip();
    QTest::mouseClick(chipButton(*shown, Kind::lumbraThawAll), Qt::LeftButton);
    ASSERT_TRUE(waitForToasts(1));
    EXPECT_EQ(toasts.at(0), u"Sent Thaw All command to Lumbra"_s);
    std::optional<QJsonObject> command;
    // Rereads the whole file on each poll, since the started process appends to it over time.
    EXPECT_TRUE(waitUntil([&] {
        for (const QJsonObject& line : jsonLinesOfFile(output)) {
            if (line.value(u"event"_s).toString() == u"command"_s)
                command = line;
        }
        return command.has_value();
    }));
    // Stops the launched process before any assertion can end the test early.
    stopLaunchedPeer(output);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->value(u"envelope"_s).toObject().value(u"kind"_s).toString(), u"lumbraThawAll"_s);
}

TEST_F(QuickActionsStripTest, AFailedChipSaysWhyInTheStripsLanguage)
{
    // Apps that no test runs a process of: a process of that name anywhere of this user would
    // count as the app running.
    const QString vantorBundle = installStandIn(home, App::vantor);
    installStandIn(home, App::haltrix);
    // Dovel as host so both strips offer Vantor chips; two strips share one toast list, so toast
    // indices run across both.
    const auto english = strip(TruneLanguage::en, App::dovel);
    const auto turkish = strip(TruneLanguage::tr, App::dovel);

    // Removed after the strip was built.
    ASSERT_TRUE(QDir(vantorBundle).removeRecursively());
    QTest::mouseClick(chipButton(*english, Kind::vantorToggleHUD), Qt::LeftButton);
    ASSERT_TRUE(waitForToasts(1));
    EXPECT_EQ(toasts.at(0), u"Vantor is not installed"_s);
    QTest::mouseClick(chipButton(*turkish, Kind::vantorToggleHUD), Qt::LeftButton);
    ASSERT_TRUE(waitForToasts(2));
    EXPECT_EQ(toasts.at(1), u"Vantor kurulu değil"_s);

    // Installed, but its executable cannot run: the command waits, the start failed.
    QTest::mouseClick(chipButton(*english, Kind::haltrixToggleQuickHUD), Qt::LeftButton);
    ASSERT_TRUE(waitForToasts(3));
    EXPECT_EQ(toasts.at(2), u"Haltrix could not be started"_s);

    // Running, but no slot can be written: the commands folder is a file.
    const QString commands = TruneSuiteCommandBus().commandsDirectory();
    ASSERT_TRUE(QDir(commands).removeRecursively());
    BundleMaker::writeFile(commands, "not a folder");
    SuitePeer haltrixPeer({u"serve"_s, u"Haltrix"_s});
    ASSERT_TRUE(haltrixPeer.waitForEvent(u"ready"_s));
    QTest::mouseClick(chipButton(*turkish, Kind::haltrixOpenCrosshair), Qt::LeftButton);
    ASSERT_TRUE(waitForToasts(4));
    EXPECT_EQ(toasts.at(3), u"Haltrix için komut dosyası yazılamadı"_s);
    // The running peer must see no command when the write fails.
    EXPECT_TRUE(haltrixPeer.events(u"command"_s).empty());
}
