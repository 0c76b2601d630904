/*
 * Drives the settings page through its real widgets against a view model built on a test home,
 * with a NoBrewAnywhere guard in place. Toggles, the interval picker, the login item, the language
 * picker, the hot key caps, the ignored list and the history card are each clicked or keyed. The
 * results are then checked in the model state, in the settings file and on screen. The fixture
 * fakes time with a shared QDateTime read by the environment's now function, and collects every
 * toast the models raise. Stored config and history are read and written through a fresh store on
 * the home's config folder. Checks of the file first wait for the studio's settings or history
 * thread pool.
 */
#include "app/views/settings/UpdateSettingsView.h"

#include "app/viewmodel/StudioThreadPools.h"
#include "app/views/parts/StudioPageParts.h"
#include "app/views/settings/HistoryLogCard.h"
#include "app/views/settings/IgnoredAppRowDelegate.h"
#include "app/views/settings/IgnoredAppsCard.h"
#include "app/views/settings/SettingsPreferencesCard.h"
#include "kit/platform/TruneTrash.h"
#include "kit/ui/TruneApplicationStyle.h"
#include "kit/ui/TruneElidedLabel.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneLanguagePicker.h"
#include "tests/app/StudioTestAccess.h"
#include "tests/app/StudioTestHome.h"
#include "tests/app/ToastLog.h"
#include "tests/app/UncappedHistoryFile.h"
#include "tests/app/views/settings/IgnoredRestoreClick.h"
#include "tests/core/homebrew/InstalledFakeBrew.h"
#include "tests/support/BundleMaker.h"
#include "tests/support/HeldStoreLock.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestWaits.h"
#include "tests/support/ViewTestHarness.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Each test gets a fresh home, toast log and clock. Models are made on demand, so a test can first
// write config or history into the home and then start a model that reads it.
class UpdateSettingsViewTest : public ::testing::Test {
protected:
    // A view model that has just begun reading the stored files.
    std::unique_ptr<UpdateStudioViewModel> startModel(std::optional<QLocale> regionalFormat = std::nullopt)
    {
        UpdateStudioEnvironment environment = home.environment();
        // A given regional format replaces the environment's own. One test passes QLocale::c() to
        // stand for a system that names none.
        environment.regionalFormat = regionalFormat.value_or(environment.regionalFormat);
        // The lambda copies the shared pointer, so every model reads the fixture's clock. Every
        // timestamp built from it stays fixed for the whole test.
        environment.now = [clock = clock] { return *clock; };
        auto model = std::make_unique<UpdateStudioViewModel>(std::move(environment));
        toasts.follow(*model);
        return model;
    }

    std::unique_ptr<UpdateStudioViewModel> makeModel(std::optional<QLocale> regionalFormat = std::nullopt)
    {
        auto model = startModel(regionalFormat);
        // Waiting for the first refresh means the stored config and history are loaded before a
        // view is built. startModel skips this for tests that must see the page mid-read.
        EXPECT_TRUE(waitForFirstRefresh(*model));
        return model;
    }

    // Each call opens a new store on the same config folder, so reads see what is on disk rather
    // than the model's memory.
    UpdateConfigStore store() const { return UpdateConfigStore(home.configFolder(), 500); }

    // The settings as the file holds them once every pending write has landed.
    TruneUpdateConfig storedConfig() const
    {
        // Writes are queued on the settings pool. Waiting for it first means the file is read only
        // after the last click's write has landed.
        StudioThreadPools::settings().waitForDone();
        return store().loadConfig();
    }

    void writeConfig(const std::function<void(TruneUpdateConfig&)>& change) const
    {
        // Starts from a default config, so the change sets only the fields a test cares about.
        // Calling it before makeModel seeds the file the model will read.
        TruneUpdateConfig config;
        change(config);
        store().saveConfig(config);
    }

    UpdateLogEntry entry(const QString& appName, qint64 minutesAfterStart, UpdateLogStatus status,
        std::optional<QString> from = std::nullopt, std::optional<QString> to = std::nullopt,
        const QString& details = {}) const
    {
        // Timestamps are offsets from the fixed clock; minute 30 is 1800 seconds later. A larger
        // minute gives a newer entry, which the history card lists earlier.
        return UpdateLogEntry(QUuid::createUuid(), clock->addSecs(60 * minutesAfterStart), appName,
            UpdateLogAction::brewUpgrade, std::move(from), std::move(to), status, details);
    }

    // An app of `name` with a leftover, moved to the Trash as the user would.
    void trashAppWithLeftover(const QString& name)
    {
        // The identifier is derived from the name, so Early gives com.example.early. A cache file
        // under that identifier is written before the app, so the trashed app leaves a leftover to
        // find.
        const QString bundleID = u"com.example."_s + name.toLower();
        BundleMaker::writeFile(home.home.filePath(u"Library/Caches/"_s + bundleID + u"/c"_s), "cache");
        const QString app = BundleMaker::makeAppBundle(home.applications() + u"/"_s + name + u".app"_s,
            {.info = QVariantMap{{u"CFBundleIdentifier"_s, bundleID}, {u"CFBundleName"_s, name}},
                .executableName = name});
        // The bundle goes to the Trash through TruneTrash, so the watcher sees a trashed bundle
        // with a real Info file.
        ASSERT_TRUE(TruneTrash::trashItem(app).has_value());
    }

    static void chooseInPicker(QComboBox* picker, int index)
    {
        // findText and findData return -1 when nothing matches. Asserting here stops a mistyped
        // entry from silently choosing nothing.
        ASSERT_GE(index, 0);
        picker->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, the signal for a user's choice. It is
        // raised by hand to reach the view's handler.
        emit picker->activated(index);
    }

    // A missing label yields a marker string instead of a null dereference, so a lost label shows
    // up in the failure message.
    static QString textOf(const QLabel* label) { return label ? label->text() : u"<missing>"_s; }

    // Reads the identifiers from the list's model in row order, so the order shown is compared
    // rather than the order stored.
    static QStringList ignoredRows(const QListView& list)
    {
        QStringList ids;
        for (int row = 0; row < list.model()->rowCount(); ++row)
            ids.append(list.model()->index(row, 0).data().toString());
        return ids;
    }

    NoBrewAnywhere noBrew;
    StudioTestHome home;
    ToastLog toasts; // of every model makeModel() made
    // Held by a shared pointer so each model's now function keeps it alive. Tests read the same
    // instant when building expected timestamps.
    std::shared_ptr<QDateTime> clock
        = std::make_shared<QDateTime>(QDateTime::fromSecsSinceEpoch(1'900'000'000, QTimeZone::utc()));
};

TEST_F(UpdateSettingsViewTest, EachSettingToggleIsSavedAndShownWhileTheCheckKeepsItsPeriod)
{
    // Each toggle is clicked twice, to the opposite of its loaded value and back, so both
    // directions are checked in the model, the file and the box. The auto-check timer must stay
    // active at six hours throughout. A toggle's save therefore must not stop the check or change
    // its period.
    auto model = makeModel();
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()));

    const struct {
        const char* toggle;
        // A pointer to member lets one loop read the same bool from the model's config and from
        // the stored config.
        bool TruneUpdateConfig::*field;
    } toggles[] = {
        {"watchTrashToggle", &TruneUpdateConfig::watchTrashForLeftovers},
        {"prereleaseToggle", &TruneUpdateConfig::includePrereleases},
        {"formulaeInBadgeToggle", &TruneUpdateConfig::includeHomebrewFormulaeInBadge},
        {"autoCleanupToggle", &TruneUpdateConfig::autoCleanupAfterBrewUpgrade},
    };
    for (const auto& toggle : toggles) {
        SCOPED_TRACE(toggle.toggle);
        auto* box = frame.find<QCheckBox>(QString::fromLatin1(toggle.toggle));
        ASSERT_NE(box, nullptr);
        const bool before = model->state().config.*toggle.field;
        EXPECT_EQ(box->isChecked(), before);
        for (const bool expected : {!before, before}) {
            box->click();
            EXPECT_EQ(model->state().config.*toggle.field, expected);
            EXPECT_EQ(storedConfig().*toggle.field, expected);
            EXPECT_EQ(box->isChecked(), expected);
            EXPECT_TRUE(model->autoCheckTimer().isActive());
            EXPECT_EQ(model->autoCheckTimer().intervalAsDuration(), std::chrono::hours(6));
        }
    }
}

TEST_F(UpdateSettingsViewTest, TheTrashToggleStopsAndStartsTheWatcherForARealTrashedBundle)
{
    auto model = makeModel();
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()));
    auto* watch = frame.find<QCheckBox>(u"watchTrashToggle"_s);
    ASSERT_TRUE(watch->isChecked());

    // The watcher is turned off before Early is trashed. After the studio's work settles, there
    // must be no alert.
    watch->click();
    trashAppWithLeftover(u"Early"_s);
    // waitForStudioWork gives a live watcher time to report Early, so an empty list here means the
    // watcher really was stopped.
    ASSERT_TRUE(waitForStudioWork());
    EXPECT_TRUE(model->state().trashAlerts.empty());

    watch->click();
    trashAppWithLeftover(u"Late"_s);
    // Had the stopped watcher seen Early, its alert would have come first.
    ASSERT_TRUE(waitUntil([&] { return !model->state().trashAlerts.empty(); }));
    EXPECT_EQ(model->state().trashAlerts.front().appName(), u"Late"_s);
}

TEST_F(UpdateSettingsViewTest, TheIntervalPickerWritesHoursAndAStoredStrangePeriodSelectsNothing)
{
    // A stored period of 48 hours matches no picker entry. The picker must select nothing (index
    // -1) while the timer still runs at 48 hours.
    writeConfig([](TruneUpdateConfig& config) { config.autoCheckIntervalHours = 48; });
    auto model = makeModel();
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()));
    auto* picker = frame.find<QComboBox>(u"intervalPicker"_s);
    ASSERT_NE(picker, nullptr);
    // The picker keeps a fixed width of 150 whatever its entries' texts are.
    EXPECT_EQ(picker->width(), 150);
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(model->autoCheckTimer().intervalAsDuration(), std::chrono::hours(48));

    QStringList entries;
    for (int index = 0; index < picker->count(); ++index)
        entries.append(picker->itemText(index));
    EXPECT_EQ(
        entries, (QStringList{u"Manual"_s, u"Every 3 hours"_s, u"Every 6 hours"_s, u"Every 12 hours"_s, u"Daily"_s}));

    chooseInPicker(picker, picker->findText(u"Daily"_s));
    EXPECT_EQ(model->state().config.autoCheckIntervalHours, 24);
    EXPECT_EQ(storedConfig().autoCheckIntervalHours, 24);
    EXPECT_EQ(model->autoCheckTimer().intervalAsDuration(), std::chrono::hours(24));

    // Manual writes 0 hours and stops the timer entirely, and the picker then shows Manual as its
    // selection.
    chooseInPicker(picker, picker->findText(u"Manual"_s));
    EXPECT_EQ(storedConfig().autoCheckIntervalHours, 0);
    EXPECT_FALSE(model->autoCheckTimer().isActive());
    EXPECT_EQ(picker->currentText(), u"Manual"_s);
}

TEST_F(UpdateSettingsViewTest, TheLoginToggleWritesTheAutostartEntryAndARefusalSnapsBackWithItsToast)
{
    auto model = makeModel();
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()));
    auto* login = frame.find<QCheckBox>(u"launchAtLoginToggle"_s);
    // The login item is a desktop autostart entry under the home's config folder, so each click
    // can be checked by looking for the file.
    const QString entry = home.home.configHome() + u"/autostart/com.quorvane.truneupdate.desktop"_s;
    ASSERT_FALSE(login->isChecked());

    login->click();
    EXPECT_TRUE(QFileInfo(entry).isFile());
    EXPECT_TRUE(login->isChecked());
    login->click();
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(login->isChecked());

    // A file where the autostart folder belongs: the desktop cannot take the entry.
    QDir(home.home.configHome()).rmdir(u"autostart"_s);
    BundleMaker::writeFile(home.home.configHome() + u"/autostart"_s, "not a folder");
    login->click();
    EXPECT_FALSE(login->isChecked());
    EXPECT_EQ(toasts.lastMessage(), u"Could not update Login Item registration."_s);
    EXPECT_TRUE(toasts.lastIsError());
    // The stored settings must still equal the model's, since the login item is kept outside the
    // settings file.
    EXPECT_EQ(storedConfig(), model->state().config) << "the login item is not a setting of the file";
}

TEST_F(UpdateSettingsViewTest, ChoosingTurkishTurnsEveryTextTurkishAtOnceAndStoresTheChoice)
{
    auto model = makeModel();
    model->setLanguage(TruneLanguage::en);
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()));
    saveScreenshot(*frame.window, u"settings-empty-en"_s);
    // The English texts are captured before switching, so they can be compared with the Turkish
    // texts afterwards.
    const QStringList english = frame.shownTexts();
    EXPECT_TRUE(english.contains(u"Preferences & Automation"_s));
    EXPECT_TRUE(english.contains(u"Watch the Trash for deleted .app leftovers"_s));

    auto* picker = frame.find<TruneLanguagePicker>(u"languagePicker"_s);
    chooseInPicker(picker, picker->findData(u"tr"_s));
    EXPECT_EQ(model->state().language, TruneLanguage::tr);
    EXPECT_EQ(TruneLanguage::storedPreferenceCode(), u"tr"_s);
    // Waits for the Turkish heading, then settles, so the whole page is rebuilt before its texts
    // are compared.
    ASSERT_TRUE(waitUntil([&] { return frame.shownTexts().contains(u"Tercihler ve Otomasyon"_s); }));
    settle();

    const QStringList turkish = frame.shownTexts();
    for (const QString& text : {u"Dil"_s, u"Oturum Açıldığında Başlat"_s,
             u"Silinen .app artıkları için Çöp Sepetini izle"_s, u"Beta / ön sürüm Sparkle güncellemelerini dahil et"_s,
             u"Menü çubuğu sayacına Homebrew CLI araçlarını ekle"_s,
             u"Yükseltme sonrası otomatik brew cleanup çalıştır"_s, u"Otomatik denetim aralığı"_s,
             u"Global Hızlı Kısayol"_s, u"Her ekrandan TruneUpdate stüdyosunu öne getirir"_s,
             u"Yoksayılan Uygulamalar"_s, u"Güncelleme ve Temizlik Geçmişi"_s, u"Geçmişi Temizle"_s,
             u"Henüz kayıtlı güncelleme veya kaldırma işlemi yok."_s}) {
        EXPECT_TRUE(turkish.contains(text)) << text.toStdString();
    }
    // Only the texts without words (the count, the keys) read the same in both languages.
    QStringList unchanged;
    // Any text found unchanged in both languages is collected. Only the hot key and the ignored
    // count of 0 may be shared, so a text left untranslated fails the check.
    for (const QString& text : english) {
        if (turkish.contains(text))
            unchanged.append(text);
    }
    EXPECT_EQ(
        unchanged, (QStringList{SettingsPreferencesCard::studioHotkey().toString(QKeySequence::NativeText), u"0"_s}));
    EXPECT_EQ(frame.find<QComboBox>(u"intervalPicker"_s)->itemText(4), u"Günlük"_s);
    saveScreenshot(*frame.window, u"settings-empty-tr"_s);

    // Following the system shows the system's language and keeps "system" as the stored choice.
    chooseInPicker(picker, 0);
    EXPECT_EQ(model->state().language, TruneLanguage::systemResolved());
    EXPECT_EQ(TruneLanguage::storedPreferenceCode(), u"system"_s);
}

// The badge toggle stands before the clean-up toggle, unlike the order of the settings' fields.
TEST_F(UpdateSettingsViewTest, ThePreferenceTogglesShowInTheirDisplayOrder)
{
    auto model = makeModel();
    model->setLanguage(TruneLanguage::en);
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()));
    // Toggles are sorted by their y position in the window, so the check follows what a user sees
    // from top to bottom rather than the order they were created.
    QList<QCheckBox*> toggles = frame.window->findChildren<QCheckBox*>();
    std::ranges::sort(toggles, {}, [&](const QCheckBox* box) { return box->mapTo(frame.window.get(), QPoint()).y(); });
    QStringList shown;
    for (const QCheckBox* box : toggles)
        shown.append(box->objectName() + u": "_s + box->text());
    EXPECT_EQ(shown,
        (QStringList{u"launchAtLoginToggle: Launch TruneUpdate at Login"_s,
            u"watchTrashToggle: Watch the Trash for deleted .app leftovers"_s,
            u"prereleaseToggle: Include prerelease/beta Sparkle builds"_s,
            u"formulaeInBadgeToggle: Include Homebrew CLI formulae in menu bar badge"_s,
            u"autoCleanupToggle: Auto-run brew cleanup after upgrades"_s}));
}

// The language can change elsewhere (the command menu, the kit's language menu) while Settings is
// open: the picker then shows the stored choice, never "System Language" over a chosen language.
TEST_F(UpdateSettingsViewTest, TheLanguagePickerFollowsAChoiceMadeElsewhere)
{
    auto model = makeModel();
    model->setLanguage(TruneLanguage::en);
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()));
    auto* picker = frame.find<TruneLanguagePicker>(u"languagePicker"_s);
    // Starting from follow-system at index 0 matters. The picker must then move off that entry to
    // the stored language when the language changes elsewhere.
    chooseInPicker(picker, 0);
    ASSERT_EQ(TruneLanguage::storedPreferenceCode(), u"system"_s);
    ASSERT_EQ(picker->currentIndex(), 0);

    model->setLanguage(TruneLanguage::tr);
    // settle lets the view react to the model's language change before the picker is read.
    settle();
    EXPECT_EQ(TruneLanguage::storedPreferenceCode(), u"tr"_s);
    EXPECT_EQ(picker->currentData().toString(), u"tr"_s);

    model->setLanguage(TruneLanguage::en);
    settle();
    EXPECT_EQ(picker->currentData().toString(), u"en"_s);
}

TEST_F(UpdateSettingsViewTest, TheHotkeyCapsShowTheNativeKeysInAColourThatFollowsRegistration)
{
    auto model = makeModel();
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()));
    auto* caps = frame.find<QLabel>(u"hotkeyCaps"_s);
    // The caps show Ctrl+Alt+U in the platform's native notation, both before and after the
    // registration changes.
    EXPECT_EQ(caps->text(), QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_U).toString(QKeySequence::NativeText));

    StudioTestAccess::setGlobalHotkeyRegistered(*model, false);
    // Unregistering the hot key must turn the caps muted, and registering it must bring back the
    // studio accent. Each change is awaited because the colour updates after the model notifies.
    ASSERT_TRUE(
        waitUntil([&] { return caps->palette().color(QPalette::WindowText) == TruneGlassTokens::textMuted(); }));
    StudioTestAccess::setGlobalHotkeyRegistered(*model, true);
    ASSERT_TRUE(waitUntil([&] { return caps->palette().color(QPalette::WindowText) == studioAccent(); }));
    EXPECT_EQ(caps->text(), QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_U).toString(QKeySequence::NativeText));
}

TEST_F(UpdateSettingsViewTest, IgnoredIdentifiersShowInStoredOrderAndRestoreTakesEveryCaseOfOne)
{
    // Two stored identifiers differ only in case, plus one other. Restoring one case variant must
    // remove both, leaving only the other identifier.
    writeConfig([](TruneUpdateConfig& config) {
        config.ignoredBundleIDs = {u"com.Example.Lumen"_s, u"org.other.Prism"_s, u"com.example.lumen"_s};
    });
    auto model = makeModel();
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()));
    auto* list = frame.find<QListView>(u"ignoredList"_s);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ignoredRows(*list), (QStringList{u"com.Example.Lumen"_s, u"org.other.Prism"_s, u"com.example.lumen"_s}));
    EXPECT_EQ(textOf(frame.find<QLabel>(u"ignoredCount"_s)), u"3"_s);
    EXPECT_FALSE(frame.find<QLabel>(u"ignoredHint"_s)->isVisibleTo(frame.view));
    // A scroll bar maximum of 0 means the list is tall enough for every row without scrolling.
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << "a short list shows every row";
    saveScreenshot(*frame.window, u"settings-ignored-en"_s);
    model->setLanguage(TruneLanguage::tr);
    ASSERT_TRUE(waitUntil([&] { return frame.shownTexts().contains(u"Yoksayılan Uygulamalar"_s); }));
    saveScreenshot(*frame.window, u"settings-ignored-tr"_s);
    model->setLanguage(TruneLanguage::en);

    // Row 2 is the lowercase copy of the first identifier. Restoring it must also take away the
    // mixed-case row 0.
    clickIgnoredRestore(*list, 2);
    ASSERT_TRUE(waitUntil([&] { return ignoredRows(*list) == QStringList{u"org.other.Prism"_s}; }));
    EXPECT_EQ(textOf(frame.find<QLabel>(u"ignoredCount"_s)), u"1"_s);
    EXPECT_EQ(storedConfig().ignoredBundleIDs, QStringList{u"org.other.Prism"_s});

    // Space on the current row restores it from the keyboard. With the last row gone, the list
    // hides, the empty hint shows, the count reads 0, and no toast is raised.
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return ignoredRows(*list).isEmpty(); }));
    EXPECT_EQ(textOf(frame.find<QLabel>(u"ignoredCount"_s)), u"0"_s);
    EXPECT_TRUE(frame.find<QLabel>(u"ignoredHint"_s)->isVisibleTo(frame.view));
    EXPECT_FALSE(list->isVisibleTo(frame.view));
    EXPECT_TRUE(toasts.shown().empty()) << "restoring says nothing";
}

// A hand-edited settings file may ignore tens of thousands of identifiers: the card shows them
// all in one list of bounded height, and a restore deep in it leaves the list where it was.
// An identifier too long for its row is shown whole in its tooltip, exactly as it is written.
TEST_F(UpdateSettingsViewTest, ALongIgnoredIdentifiersTooltipShowsItAsWritten)
{
    // The identifier has a URL scheme, spaces, ampersands, a query and 120 x characters. It is too
    // long for the row and contains characters that markup would treat specially, yet the tooltip
    // must return it unchanged.
    const QString identifier
        = u"file:///Applications/Research & Development/"_s + QString(u'x').repeated(120) + u".app?a=1&b=2"_s;
    writeConfig([&](TruneUpdateConfig& config) { config.ignoredBundleIDs = {identifier}; });
    auto model = makeModel();
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()));
    auto* list = frame.find<QListView>(u"ignoredList"_s);
    ASSERT_NE(list, nullptr);
    const QRect row = list->visualRect(list->model()->index(0, 0));
    // A point 24 pixels in from the row's left and 10 down lands on the identifier text. The help
    // event is sent straight to the viewport, as hovering there would send it.
    const QPoint onIdentifier(row.left() + 24, row.top() + 10);
    QHelpEvent tip(QEvent::ToolTip, onIdentifier, list->viewport()->mapToGlobal(onIdentifier));
    QCoreApplication::sendEvent(list->viewport(), &tip);
    EXPECT_EQ(shownToolTip(), identifier);
}

TEST_F(UpdateSettingsViewTest, ManyIgnoredIdentifiersShowInOrderAndOneDeepInTheListCanBeRestored)
{
    // Twenty thousand identifiers are stored. The list must show all of them in stored order, and
    // the count must read 20000.
    constexpr int count = 20'000;
    QStringList ids;
    for (int index = 0; index < count; ++index)
        ids.append(u"com.example.app%1"_s.arg(index));
    writeConfig([&](TruneUpdateConfig& config) { config.ignoredBundleIDs = ids; });
    auto model = makeModel();
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()));
    auto* list = frame.find<QListView>(u"ignoredList"_s);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ignoredRows(*list), ids);
    EXPECT_EQ(textOf(frame.find<QLabel>(u"ignoredCount"_s)), u"20000"_s);
    const auto* delegate = qobject_cast<IgnoredAppRowDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // The list's height is capped at the card's maximum visible rows times the row height plus
    // gap, so the rest scrolls inside the card.
    EXPECT_EQ(
        list->height(), IgnoredAppsCard::maximumVisibleRows * (delegate->rowHeight() + IgnoredAppRowDelegate::rowGap))
        << "the list scrolls within the card";
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);

    // Row 12,345 is centred first, and the scroll position is recorded. After it is restored, the
    // position must be unchanged, so removing a row must not send the view back to the top.
    const int deep = 12'345;
    list->scrollTo(list->model()->index(deep, 0), QAbstractItemView::PositionAtCenter);
    const int scrolled = list->verticalScrollBar()->value();
    clickIgnoredRestore(*list, deep);
    // The expected list drops the same index. The list, the model and the file are all compared
    // against it.
    ids.removeAt(deep);
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == count - 1; }));
    EXPECT_EQ(ignoredRows(*list), ids);
    EXPECT_EQ(model->state().config.ignoredBundleIDs, ids);
    EXPECT_EQ(storedConfig().ignoredBundleIDs, ids);
    EXPECT_EQ(textOf(frame.find<QLabel>(u"ignoredCount"_s)), u"19999"_s);
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
}

TEST_F(UpdateSettingsViewTest, TheCardsShareTheirRowUpToTheIgnoredCardsLimitWithTopsAligned)
{
    // Fourteen ignored identifiers make the ignored card tall enough to matter. The layout is then
    // checked at three window widths.
    writeConfig([](TruneUpdateConfig& config) {
        for (int index = 0; index < 14; ++index)
            config.ignoredBundleIDs.append(u"com.example.app%1"_s.arg(index));
    });
    auto model = makeModel();
    for (const int width : {900, 1240, 1700}) {
        SCOPED_TRACE(width);
        ViewHost frame(new UpdateSettingsView(*model, studioAccent()), ViewPlace::fill, {width, 700});
        const QWidget* preferences = frame.find<QWidget>(u"preferencesCard"_s);
        const QWidget* ignored = frame.find<QWidget>(u"ignoredAppsCard"_s);
        const QWidget* history = frame.find<QWidget>(u"historyLogCard"_s);
        EXPECT_LE(ignored->width(), 420);
        // geometry().right() is the last pixel column, so right + 1 is the first column after the
        // preferences card. Adding the 16-pixel gap must give the ignored card's left edge.
        EXPECT_EQ(preferences->geometry().right() + 1 + 16, ignored->geometry().left());
        EXPECT_EQ(preferences->y(), ignored->y());
        EXPECT_EQ(history->x(), preferences->x());
        EXPECT_EQ(history->geometry().right(), ignored->geometry().right());
        // From 1240 pixels wide, the ignored card reaches its 420 limit. Below that, it may be
        // narrower than 420.
        if (width >= 1240) {
            EXPECT_EQ(ignored->width(), 420);
        }
    }
}

TEST_F(UpdateSettingsViewTest, HistoryShowsTheNewestThirtyWithTransitionsDetailsAndStatusColours)
{
    {
        UpdateConfigStore writer = store();
        // Twenty-seven old entries plus four special ones make 31. The card shows the 30 newest
        // with the newest first, so Prism heads the list and Old 0 is left out.
        for (int minute = 0; minute < 27; ++minute)
            writer.appendHistory(entry(u"Old %1"_s.arg(minute), minute, UpdateLogStatus::success));
        // Empty version strings still produce the bare arrow transition in row 3. OnlyFrom, with
        // only a from version, gets no transition label in row 2.
        writer.appendHistory(
            entry(u"Empty"_s, 27, UpdateLogStatus::success, u""_s, u""_s, u"brew upgrade --cask empty"_s));
        writer.appendHistory(entry(u"OnlyFrom"_s, 28, UpdateLogStatus::cancelled, u"1.0"_s));
        writer.appendHistory(entry(u"Lumen"_s, 29, UpdateLogStatus::failed, u"1.0"_s, u"2.0"_s,
            u"Error: Download failed on Cask 'lumen' with message: "_s + QString(u'x').repeated(300)));
        writer.appendHistory(entry(u"Prism"_s, 30, UpdateLogStatus::success, u"3.1"_s, u"3.2"_s));
    }
    auto model = makeModel();
    ASSERT_EQ(model->state().history.size(), 31u);
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()));

    const QList<QWidget*> rows = frame.findAll<QWidget>(u"historyRow"_s);
    ASSERT_EQ(rows.size(), 30);
    // Returns nullopt when the row has no label of that name, so a case can require that label to
    // be absent.
    const auto rowText = [](QWidget* row, const QString& name) {
        const QLabel* label = row->findChild<QLabel*>(name);
        return label ? std::optional(label->text()) : std::nullopt;
    };
    EXPECT_EQ(rowText(rows.first(), u"historyAppName"_s), u"Prism"_s);
    EXPECT_EQ(rowText(rows.last(), u"historyAppName"_s), u"Old 1"_s) << "the oldest entry drops off";

    const struct {
        int row;
        std::optional<QString> transition;
        bool details;
        QString symbol;
        QColor color;
        QString englishStatus;
        QString turkishStatus;
    } cases[] = {
        {0, u"3.1 → 3.2"_s, false, u"checkmark.circle.fill"_s, TruneGlassTokens::success(), u"Succeeded"_s,
            u"Başarılı"_s},
        {1, u"1.0 → 2.0"_s, true, u"exclamationmark.triangle.fill"_s, TruneGlassTokens::danger(), u"Failed"_s,
            u"Başarısız"_s},
        {2, std::nullopt, false, u"slash.circle.fill"_s, TruneGlassTokens::warning(), u"Cancelled"_s,
            u"İptal edildi"_s},
        {3, u" → "_s, true, u"checkmark.circle.fill"_s, TruneGlassTokens::success(), u"Succeeded"_s, u"Başarılı"_s},
    };
    // What a screen reader says for each row's status glyph.
    const auto statusRead = [&frame](int row) {
        // The name is read through the accessibility interface, as a screen reader would get it.
        // The glyph must therefore expose its status in the current language.
        return QAccessible::queryAccessibleInterface(
            frame.findAll<QWidget>(u"historyRow"_s).at(row)->findChild<StudioSymbolGlyph*>(u"historyStatus"_s))
            ->text(QAccessible::Name);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        QWidget* row = rows.at(c.row);
        EXPECT_EQ(rowText(row, u"historyVersionTransition"_s), c.transition);
        auto* details = row->findChild<TruneElidedLabel*>(u"historyDetails"_s);
        EXPECT_EQ(details != nullptr, c.details);
        auto* status = row->findChild<StudioSymbolGlyph*>(u"historyStatus"_s);
        EXPECT_EQ(status->symbol(), c.symbol);
        EXPECT_EQ(status->color(), c.color);
        EXPECT_EQ(statusRead(c.row), c.englishStatus);
    }
    // Lumen's 300-character error cannot fit on one line, so its details label must report that it
    // is elided.
    auto* longDetails = rows.at(1)->findChild<TruneElidedLabel*>(u"historyDetails"_s);
    EXPECT_TRUE(longDetails->isElided());
    EXPECT_EQ(rows.at(1)->findChild<QLabel*>(u"historyVersionTransition"_s)->palette().color(QPalette::WindowText),
        studioAccent());
    // The expected text comes from the card's own formatter, using US English and the clock plus
    // 30 minutes. It matches only if the row uses that formatter and locale.
    EXPECT_EQ(rowText(rows.first(), u"historyTimestamp"_s),
        HistoryLogCard::timestampText(clock->addSecs(30 * 60), QLocale(QLocale::English, QLocale::UnitedStates)));
    saveScreenshot(*frame.window, u"settings-history-en"_s);
    model->setLanguage(TruneLanguage::tr);
    ASSERT_TRUE(waitUntil([&] { return frame.shownTexts().contains(u"Geçmişi Temizle"_s); }));
    // The rows are written again with Turkish dates and laid out anew.
    ASSERT_TRUE(waitUntil([&] {
        settle();
        const QList<QWidget*> shown = frame.findAll<QWidget>(u"historyRow"_s);
        return !shown.isEmpty() && shown.first()->isVisible() && shown.first()->height() > 0;
    }));
    saveScreenshot(*frame.window, u"settings-history-tr"_s);
    for (const auto& c : cases)
        EXPECT_EQ(statusRead(c.row), c.turkishStatus) << c.row;
}

// A history written before details were kept short: a failed command's whole error output, 32 KB,
// in one entry. The row shows its start on one line, cut where the line ends, and is given no more
// of it than that line can hold.
TEST_F(UpdateSettingsViewTest, AnEntryWithHugeDetailsShowsTheirStartOnOneLine)
{
    // The 32 KB of details are written with a helper that skips today's cap, as an older history
    // file would hold them. The row must trim them to at most maxShownDetailsLength characters,
    // ending in an ellipsis. The trimmed text must still fill the line and be elided.
    const QString start = u"Error: Download failed on Cask 'lumen' with message: "_s;
    const QString details = start + QString(32 * 1024, u'x');
    writeHistoryAsBeforeDetailsWereCapped(
        home.configFolder(), {entry(u"Lumen"_s, 1, UpdateLogStatus::failed, u"1.0"_s, u"2.0"_s, details)});
    auto model = makeModel();
    ASSERT_EQ(model->state().history.front().details, details);
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()));

    auto* shown = frame.find<TruneElidedLabel>(u"historyDetails"_s);
    EXPECT_LE(shown->text().size(), HistoryLogCard::maxShownDetailsLength);
    EXPECT_TRUE(shown->text().startsWith(start + u"xxx"_s)) << shown->text().left(80).toStdString();
    EXPECT_TRUE(shown->text().endsWith(QChar(0x2026))) << "a cut start looks cut";
    EXPECT_TRUE(shown->isElided()) << "the start given still fills the line";
    EXPECT_TRUE(shown->displayedText().startsWith(start));
}

// A row's details cut where an emoji of several code points spans the cut leave the emoji out
// whole rather than show a part of it (a thumb without its skin tone, half a family or a flag).
TEST_F(UpdateSettingsViewTest, AnEmojiAcrossTheRowsCutIsLeftOutWhole)
{
    // kept is one less than the cap, leaving room for the ellipsis. Each start is 2 or 3 code
    // units shorter than kept, so its emoji begins inside the kept part and ends past it. The
    // expected text is the start alone plus an ellipsis.
    const qsizetype kept = HistoryLogCard::maxShownDetailsLength - 1; // before the ellipsis
    const struct {
        QString appName;
        QString keptStart; // the emoji begins after it and spans the cut
        QString emoji;
    } cases[] = {
        {u"Thumb"_s, QString(kept - 2, u'a'), u"\U0001F44D\U0001F3FD"_s},
        {u"Flag"_s, QString(kept - 2, u'a'), u"\U0001F1F9\U0001F1F7"_s},
        {u"Family"_s, QString(kept - 3, u'a'), u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s},
    };
    std::vector<UpdateLogEntry> entries;
    for (const auto& c : cases)
        entries.push_back(entry(c.appName, 1, UpdateLogStatus::failed, {}, {}, c.keptStart + c.emoji + u" tail"_s));
    writeHistoryAsBeforeDetailsWereCapped(home.configFolder(), entries);
    auto model = makeModel();
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.appName.toStdString());
        const QList<QWidget*> rows = frame.findAll<QWidget>(u"historyRow"_s);
        // Rows are found by app name because all three entries share the same minute, so their
        // order is not relied on.
        const auto row = std::ranges::find_if(rows,
            [&](const QWidget* shown) { return shown->findChild<QLabel*>(u"historyAppName"_s)->text() == c.appName; });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ((*row)->findChild<TruneElidedLabel*>(u"historyDetails"_s)->text(), c.keptStart + QChar(0x2026));
    }
}

// While another copy writes to the store (or holds its lock for ever) the stored history cannot be
// read yet: the card says it is being read rather than that there is none, and Clear History waits
// for what it would clear. Once the read ends, the stored entries show, or the empty text when
// there are none.
TEST_F(UpdateSettingsViewTest, WhileTheHistoryWaitsForTheStoreItIsShownAsBeingRead)
{
    // Each case stores its history, then holds the store lock as another process would. The model
    // is started without waiting for its first refresh.
    const struct {
        const char* label;
        std::vector<UpdateLogEntry> stored;
        int rowsOnceRead;
    } cases[] = {
        {"a stored history", {entry(u"Lumen"_s, 1, UpdateLogStatus::success, u"1.0"_s, u"2.0"_s)}, 1},
        {"no history", {}, 0},
    };
    const QString emptyText = u"No update or uninstall operations recorded yet."_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        store().clearHistory();
        for (const UpdateLogEntry& stored : c.stored)
            store().appendHistory(stored);
        HeldStoreLock otherCopysWrite(home.configFolder());
        ASSERT_TRUE(otherCopysWrite.isHeld());
        auto model = startModel();
        // The page is built only after this process is seen waiting on the lock. This makes sure
        // it is seen mid-read rather than after a fast read.
        ASSERT_TRUE(
            waitUntil([&] { return otherCopysWrite.waitingProcesses().contains(QCoreApplication::applicationPid()); }));
        model->setLanguage(TruneLanguage::en);
        ViewHost frame(new UpdateSettingsView(*model, studioAccent()));
        settle();
        const auto clear = [&] { return frame.find<QAbstractButton>(u"clearHistoryButton"_s); };
        EXPECT_TRUE(frame.shownTexts().contains(u"Reading the history…"_s))
            << frame.shownTexts().join(u" | "_s).toStdString();
        EXPECT_FALSE(frame.shownTexts().contains(emptyText));
        // Clear History stays disabled while reading, since nothing has been loaded yet that it
        // could clear.
        EXPECT_FALSE(clear()->isEnabled());
        if (!c.stored.empty()) {
            saveScreenshot(*frame.window, u"settings-history-loading-en"_s);
            model->setLanguage(TruneLanguage::tr);
            EXPECT_TRUE(waitUntil([&] { return frame.shownTexts().contains(u"Geçmiş okunuyor…"_s); }));
            saveScreenshot(*frame.window, u"settings-history-loading-tr"_s);
            model->setLanguage(TruneLanguage::en);
        }

        // Releasing the lock lets the read finish. The rows, or the empty text, must then replace
        // the reading text, and the button is enabled only when entries were stored.
        otherCopysWrite.release();
        ASSERT_TRUE(waitForFirstRefresh(*model));
        settle();
        EXPECT_EQ(frame.findAll<QWidget>(u"historyRow"_s).size(), c.rowsOnceRead);
        EXPECT_FALSE(frame.shownTexts().contains(u"Reading the history…"_s));
        EXPECT_EQ(frame.shownTexts().contains(emptyText), c.stored.empty());
        EXPECT_EQ(clear()->isEnabled(), !c.stored.empty());
    }
    // The language preference is stored outside the model, so it is reset to follow the system for
    // later tests.
    TruneLanguage::setFollowSystem();
}

// Where the system names no regional format, the rows shown are written again in the language
// chosen: Turkish dates for Turkish, English ones for every other language, as the texts around them.
TEST_F(UpdateSettingsViewTest, WithoutARegionalFormatHistoryDatesFollowTheInterfaceLanguage)
{
    // The C locale stands for a system with no regional format. The timestamp must then follow the
    // interface language: Turkish for Turkish, English for English and German alike.
    const QDateTime evening(QDate(2026, 12, 14), QTime(20, 27));
    store().appendHistory(UpdateLogEntry(QUuid::createUuid(), evening, u"Lumen"_s, UpdateLogAction::brewUpgrade,
        std::nullopt, std::nullopt, UpdateLogStatus::success, QString()));
    auto model = makeModel(QLocale::c());
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()));
    const auto shownTime = [&] { return textOf(frame.find<QLabel>(u"historyTimestamp"_s)); };

    const struct {
        TruneLanguage language;
        QString text;
    } cases[] = {
        {TruneLanguage::en, u"Dec 14, 2026 8:27 PM"_s},
        {TruneLanguage::tr, u"14 Ara 2026 20:27"_s},
        {TruneLanguage::de, u"Dec 14, 2026 8:27 PM"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.rawValue().toStdString());
        model->setLanguage(c.language);
        EXPECT_TRUE(waitUntil([&] { return shownTime() == c.text; })) << shownTime().toStdString();
    }
    TruneLanguage::setFollowSystem();
}

TEST_F(UpdateSettingsViewTest, TimestampsAreTheLocalesShortDateAndTime)
{
    // timestampText is tested as a pure function of a date-time and a locale, each locale giving
    // its own short date and time form.
    const QDateTime local(QDate(2026, 3, 7), QTime(14, 5));
    const struct {
        QLocale locale;
        QString text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), u"Mar 7, 2026 2:05 PM"_s},
        {QLocale(QLocale::Turkish, QLocale::Turkey), u"7 Mar 2026 14:05"_s},
        {QLocale(QLocale::German, QLocale::Germany), u"7. März 2026 14:05"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(HistoryLogCard::timestampText(local, c.locale), c.text);
    }
}

TEST_F(UpdateSettingsViewTest, ClearHistoryAsksFirstWithCancelAsTheDefault)
{
    {
        UpdateConfigStore writer = store();
        writer.appendHistory(entry(u"Lumen"_s, 1, UpdateLogStatus::success, u"1.0"_s, u"2.0"_s));
        writer.appendHistory(entry(u"Prism"_s, 2, UpdateLogStatus::success));
    }
    auto model = makeModel();
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()));
    auto* clear = frame.find<QAbstractButton>(u"clearHistoryButton"_s);
    ASSERT_TRUE(clear->isEnabled());

    const auto confirmation = [&] { return frame.view->findChild<QMessageBox*>(u"clearHistoryConfirmation"_s); };
    // The first click opens the confirmation with Cancel as both the default and the escape
    // button. Pressing Cancel must close it and leave both entries.
    clear->click();
    ASSERT_NE(confirmation(), nullptr);
    QMessageBox* box = confirmation();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), u"Clear all update history?"_s);
    // The informative text counts the records that will be removed, two here.
    EXPECT_EQ(box->informativeText(), u"2 records will be removed. This cannot be undone."_s);
    EXPECT_EQ(box->defaultButton()->text(), u"Cancel"_s);
    EXPECT_EQ(box->escapeButton(), box->defaultButton());
    saveScreenshot(*box, u"settings-clear-confirmation-en"_s);

    box->defaultButton()->click();
    settle();
    EXPECT_EQ(confirmation(), nullptr);
    EXPECT_EQ(model->state().history.size(), 2u);
    EXPECT_EQ(frame.findAll<QWidget>(u"historyRow"_s).size(), 2);

    clear->click();
    ASSERT_NE(confirmation(), nullptr);
    // Confirming empties the model at once. The button then disables, the empty text shows, the
    // file empties once the history pool has finished, and a success toast is raised.
    confirmation()->findChild<QPushButton*>(u"confirmClearHistory"_s)->click();
    EXPECT_TRUE(model->state().history.empty());
    ASSERT_TRUE(waitUntil([&] { return !clear->isEnabled(); }));
    EXPECT_TRUE(frame.findAll<QWidget>(u"historyRow"_s).isEmpty());
    EXPECT_TRUE(frame.find<QLabel>(u"historyEmptyText"_s)->isVisibleTo(frame.view));
    StudioThreadPools::history().waitForDone();
    EXPECT_TRUE(store().loadHistory().empty());
    EXPECT_EQ(toasts.lastMessage(), u"Update history cleared."_s);
}

// By keyboard alone: the dialog opens with the frame of the default on Cancel; Tab moves the
// focus ring, and the default with it, to "Clear History", which Return then presses.
TEST_F(UpdateSettingsViewTest, ClearHistoryConfirmationShowsWhereTheKeyboardIs)
{
    // Dialogs take the studio's colours from the application, as the program sets them at start.
    truneApplyStudioApplicationStyle();
    // Each language gets its own stored entry and model. The dialog is activated and awaited, so
    // the focus and default-button marks reflect a real active window.
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        const QString lang = language.rawValue();
        SCOPED_TRACE(qPrintable(lang));
        {
            UpdateConfigStore writer = store();
            writer.appendHistory(entry(u"Lumen"_s, 1, UpdateLogStatus::success, u"1.0"_s, u"2.0"_s));
        }
        auto model = makeModel();
        model->setLanguage(language);
        ViewHost frame(new UpdateSettingsView(*model, studioAccent()));
        frame.find<QAbstractButton>(u"clearHistoryButton"_s)->click();
        auto* box = frame.view->findChild<QMessageBox*>(u"clearHistoryConfirmation"_s);
        ASSERT_NE(box, nullptr);
        box->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return box->isActiveWindow(); }));
        auto* clear = box->findChild<QPushButton*>(u"confirmClearHistory"_s);
        auto* cancel = box->findChild<QPushButton*>(u"cancelClearHistory"_s);
        // Before any key, Cancel carries the default frame and Clear has no mark. One Tab moves
        // the focus, and the default with it, to Clear, which Return then presses.
        EXPECT_EQ(buttonMark(*cancel), ButtonMark::defaultFrame);
        EXPECT_EQ(buttonMark(*clear), ButtonMark::none);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), clear);
        EXPECT_EQ(buttonMark(*clear), ButtonMark::focusRing);
        EXPECT_EQ(buttonMark(*cancel), ButtonMark::none);
        saveScreenshot(*box, u"settings-clear-confirmation-focus-"_s + lang);

        QTest::keyClick(clear, Qt::Key_Return);
        settle();
        EXPECT_TRUE(model->state().history.empty());
        // Waiting for the history pool makes sure the clearing write has finished before the next
        // language's entry is appended to the same file.
        StudioThreadPools::history().waitForDone();
    }
}

// The page itself takes no Tab stop: from the controls in it, Page Down and Page Up scroll it, and
// a control that Tab reaches below the fold is scrolled into sight.
TEST_F(UpdateSettingsViewTest, ThePageScrollsByKeyboardFromTheControlsInIt)
{
    {
        UpdateConfigStore writer = store();
        // Thirty history rows make the page taller than the 360-pixel window, so it must scroll.
        for (int minute = 0; minute < 30; ++minute)
            writer.appendHistory(entry(u"App %1"_s.arg(minute), minute, UpdateLogStatus::success));
    }
    auto model = makeModel();
    ViewHost frame(new UpdateSettingsView(*model, studioAccent()), ViewPlace::fill, QSize(1240, 360));
    QScrollBar* bar = frame.find<QScrollArea>(u"settingsScroll"_s)->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page is taller than the window";
    QCheckBox* toggle = frame.find<QCheckBox>(u"launchAtLoginToggle"_s);
    // Focus is given with the Tab reason, as keyboard navigation would give it.
    toggle->setFocus(Qt::TabFocusReason);

    // Page Down and Page Up sent to the toggle must scroll the page, and the checkbox must stay
    // unticked.
    QTest::keyClick(toggle, Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0);
    QTest::keyClick(toggle, Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(toggle->isChecked()) << "the keys only scrolled";

    // Tab on to a control below the fold brings it into sight.
    QWidget* clear = frame.find<QAbstractButton>(u"clearHistoryButton"_s);
    // Tab is pressed at most 20 times, which ends the loop even if the focus chain never reaches
    // the Clear History button.
    for (int step = 0; step < 20 && QApplication::focusWidget() != clear; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), clear);
    EXPECT_GT(bar->value(), 0) << "it was below the fold";
    const QWidget* viewport = frame.find<QScrollArea>(u"settingsScroll"_s)->viewport();
    // The button's rectangle, mapped into the viewport, must lie wholly inside it, so the button
    // was scrolled fully into sight rather than partly.
    EXPECT_TRUE(viewport->rect().contains(QRect(clear->mapTo(viewport, QPoint()), clear->size())));
}

} // namespace
