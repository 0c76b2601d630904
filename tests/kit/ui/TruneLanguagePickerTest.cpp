/*
 * Tests the language picker combo box, the language menu button, the picker's follow-system state
 * and the layout-direction helpers. Each fixture test gets its own home for the defaults store,
 * has animations off, and has the system-language provider swapped for a fixed tag list until the
 * fixture is destroyed. Tests act as a user would by making an entry current and then emitting
 * activated, then watch languageSelected, count languageDidChange posts on the notifier, and read
 * the stored code back from user defaults. Several tests also check what is stored while the
 * owner's languageSelected handler is still running.
 */
#include "kit/ui/TruneLanguagePicker.h"
#include "kit/localization/TruneLanguage.h"
#include "kit/platform/TruneNotifier.h"
#include "kit/platform/TruneUserDefaults.h"
#include "kit/ui/TruneAnimations.h"
#include "kit/ui/TruneFont.h"
#include "kit/ui/TruneGlassTokens.h"
#include "kit/ui/TruneLanguageLayout.h"
#include "kit/ui/TruneLanguagePickerState.h"
#include "kit/ui/TruneProductPalette.h"
#include "kit/ui/menus/TruneLanguageMenuButton.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempHome.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A fresh user-defaults store and German as the system's first recognised language.
class LanguagePickerTest : public ::testing::Test {
protected:
    LanguagePickerTest()
    {
        // Turned off before any widget is built, so every picker and menu made in the test is
        // created with animations already disabled.
        TruneAnimations::setEnabled(false);
        // The unrecognised first tag makes the picker skip ahead to de-AT, which is why the system
        // entry in these tests reads "Deutsch".
        setSystemLanguages({u"xx-YY"_s, u"de-AT"_s, u"en-US"_s});
    }
    // Restores the real provider so the list set here cannot reach later tests, including the
    // fixture-free layout tests.
    ~LanguagePickerTest() override { TruneSystemLanguages::resetProvider(); }

    static void setSystemLanguages(const QStringList& tags)
    {
        // The lambda captures the list by value, so the provider still works after the caller's
        // list is gone.
        TruneSystemLanguages::setProvider([tags] { return tags; });
    }
    static void store(const QString& code)
    {
        // Writes the code exactly as given, so tests can store spellings such as " SYSTEM " or
        // "System" and see how the picker reads them.
        TruneUserDefaults::standard().setString(TruneLanguage::defaultsKey, code);
    }
    static QString stored()
    {
        // Gives an empty string when the key is absent.
        return TruneUserDefaults::standard().string(TruneLanguage::defaultsKey).value_or(QString());
    }

    TempHome m_home;
};

// What the user does with the mouse or the keyboard: the entry becomes current, then activated.
void userChooses(TruneLanguagePicker& picker, int index)
{
    // QComboBox emits activated only on real user interaction, so the test sets the index and then
    // emits the signal itself to match a mouse or keyboard choice.
    picker.setCurrentIndex(index);
    emit picker.activated(index);
}

int indexOf(const TruneLanguagePicker& picker, TruneLanguage language)
{
    // Matches against each item's data, which holds the raw language code; gives -1 when no row
    // holds that code.
    return picker.findData(language.rawValue());
}

QAction* actionFor(const TruneLanguageMenuButton& button, TruneLanguage language)
{
    // The system entry and the separator carry no language code, so only language actions can
    // match; gives nullptr when none does.
    for (QAction* action : button.menu()->actions()) {
        if (action->data().toString() == language.rawValue())
            return action;
    }
    return nullptr;
}

bool showsCheckmark(const QAction& action)
{
    // The menu marks the choice in force with an icon, so a null icon means the action is shown
    // unchecked.
    return !action.icon().isNull();
}

// Counts the languageDidChange announcements while it lives.
class AnnouncementCounter final {
public:
    AnnouncementCounter()
    {
        // The lambda captures this, which is why the destructor must drop the connection before
        // the counter goes away.
        m_connection
            = QObject::connect(&TruneNotifier::instance(), &TruneNotifier::posted, [this](const QString& name) {
                  if (name == TruneNotificationName::languageDidChange)
                      ++count;
              });
    }
    ~AnnouncementCounter() { QObject::disconnect(m_connection); }

    int count = 0;

private:
    QMetaObject::Connection m_connection;
};

// The controls on the dark ground they are drawn for.
class GroundWindow final : public QWidget {
public:
    GroundWindow()
    {
        QPalette ground = palette();
        // Uses the deepEmerald middle stop so the controls in screenshots are drawn on the colour
        // they are designed for.
        ground.setColor(QPalette::Window, groundStops(TruneProductPalette::deepEmerald).middle);
        setPalette(ground);
        setAutoFillBackground(true);
        // Parented to the window, this layout becomes the window's layout, which add() then
        // reaches through layout().
        new QHBoxLayout(this);
    }
    void add(QWidget* widget) { layout()->addWidget(widget); }
};

} // namespace

TEST_F(LanguagePickerTest, PickerListsTheSystemEntryASeparatorAndEveryLanguageByEnglishName)
{
    const TruneLanguagePicker picker(TruneLanguage::en, {});
    // 39 rows: the system entry at 0, the separator at 1, and the languages from 2 on, so entry i
    // of sortedCases sits at row i + 2.
    ASSERT_EQ(picker.count(), 39);
    EXPECT_FALSE(picker.isEditable());
    EXPECT_EQ(picker.itemText(0), u"System Language (Deutsch)"_s);
    EXPECT_EQ(picker.itemData(1, Qt::AccessibleDescriptionRole).toString(), u"separator"_s);
    const std::vector<TruneLanguage> sorted = TruneLanguage::sortedCases();
    for (size_t i = 0; i < sorted.size(); ++i) {
        const int index = static_cast<int>(i) + 2;
        EXPECT_EQ(picker.itemText(index), sorted[i].displayName());
        EXPECT_EQ(picker.itemData(index).toString(), sorted[i].rawValue());
    }
}

TEST_F(LanguagePickerTest, TextsFollowThePickersLanguage)
{
    struct Case {
        TruneLanguage language;
        std::optional<QString> title;
        QString systemEntry;
        QString shownTitle;
    };
    // With no title the picker uses its localized default ("Language" or "Dil"); a given title is
    // used as is; either way it is also the accessible name, even with showTitle false.
    const std::vector<Case> cases{
        {TruneLanguage::en, std::nullopt, u"System Language (Deutsch)"_s, u"Language"_s},
        {TruneLanguage::tr, std::nullopt, u"Sistem Dili (Deutsch)"_s, u"Dil"_s},
        {TruneLanguage::tr, u"Arayüz"_s, u"Sistem Dili (Deutsch)"_s, u"Arayüz"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.rawValue().toStdString());
        TruneLanguagePicker picker(c.language, {.title = c.title, .showTitle = false});
        EXPECT_EQ(picker.itemText(0), c.systemEntry);
        EXPECT_EQ(picker.title(), c.shownTitle);
        EXPECT_EQ(picker.accessibleName(), c.shownTitle);
    }

    // A later language change renames the entry; the stored language stays out of it.
    TruneLanguagePicker picker(TruneLanguage::en, {});
    // Relabels the system entry and the title only; nothing is written to user defaults.
    picker.setLanguage(TruneLanguage::tr);
    EXPECT_EQ(picker.itemText(0), u"Sistem Dili (Deutsch)"_s);
    EXPECT_EQ(picker.title(), u"Dil"_s);
}

TEST_F(LanguagePickerTest, WithoutARecognisedSystemLanguageTheSystemEntryIsEnglish)
{
    // Neither tag is one the picker knows, so the system entry falls back to English and choosing
    // it hands over en, even though de is stored and shown.
    setSystemLanguages({u"xx"_s, u"tlh-KL"_s});
    store(u"de"_s);
    TruneLanguagePicker picker(TruneLanguage::de, {});
    EXPECT_EQ(picker.itemText(0), u"System Language (English)"_s);
    QList<TruneLanguage> selected;
    QObject::connect(
        &picker, &TruneLanguagePicker::languageSelected, [&](TruneLanguage language) { selected.append(language); });
    userChooses(picker, 0);
    EXPECT_EQ(selected, QList<TruneLanguage>{TruneLanguage::en});
}

TEST_F(LanguagePickerTest, TheStoredPreferenceDecidesTheShownSelection)
{
    struct Case {
        QString storedCode; // empty: nothing stored
        bool following;
    };
    // "system" is matched with case and surrounding spaces ignored, and an empty store also means
    // following the system; only "fr" selects a language.
    const std::vector<Case> cases{
        {u""_s, true}, {u"system"_s, true}, {u"System"_s, true}, {u" SYSTEM "_s, true}, {u"fr"_s, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedCode.toStdString());
        // A per-case home, so the code stored by one case is gone before the next case runs.
        TempHome home;
        if (!c.storedCode.isEmpty())
            store(c.storedCode);
        const TruneLanguagePicker picker(TruneLanguage::fr, {});
        EXPECT_EQ(picker.uiState().isFollowingSystem(), c.following);
        // Following the system selects row 0; otherwise the row of the picker's own language.
        EXPECT_EQ(picker.currentIndex(), c.following ? 0 : indexOf(picker, TruneLanguage::fr));
    }
}

TEST_F(LanguagePickerTest, ChoosingTheSystemKeepsSystemStoredWhileTheOwnerAdoptsItsLanguage)
{
    store(u"fr"_s);
    TruneLanguagePicker picker(TruneLanguage::fr, {});
    QList<TruneLanguage> handed;
    QStringList storedDuringCallback;
    QObject::connect(&picker, &TruneLanguagePicker::languageSelected, [&](TruneLanguage language) {
        handed.append(language);
        // setCurrent would normally store "de"; while the choice is in progress storing is held
        // back, so "system" stays stored.
        TruneLanguage::setCurrent(language);
        storedDuringCallback.append(stored());
        picker.setLanguage(language);
    });
    const AnnouncementCounter announcements;

    // Choosing it again, when it is already the selection, runs every step once more.
    userChooses(picker, 0);
    // The second choice repeats a selection already in force and is still handed over, stored and
    // announced.
    userChooses(picker, 0);

    EXPECT_EQ(handed, (QList<TruneLanguage>{TruneLanguage::de, TruneLanguage::de}));
    EXPECT_EQ(storedDuringCallback, (QStringList{u"system"_s, u"system"_s}));
    EXPECT_EQ(stored(), u"system"_s);
    // 2 choices x (1 post from the picker + 1 from the owner's setCurrent) = 4.
    EXPECT_EQ(announcements.count, 4); // setFollowSystem and the owner's setCurrent, twice
    EXPECT_TRUE(picker.uiState().isFollowingSystem());
    EXPECT_EQ(picker.currentIndex(), 0);

    // Storing is no longer suppressed once the choice is over.
    TruneLanguage::setCurrent(TruneLanguage::it);
    // Proves the hold on storing ended when the choice returned.
    EXPECT_EQ(stored(), u"it"_s);
}

TEST_F(LanguagePickerTest, SuppressionEndsAlsoWhenNobodyListens)
{
    TruneLanguagePicker picker(TruneLanguage::en, {});
    // No slot is connected, yet the hold on storing must still end when the choice is over.
    userChooses(picker, 0);
    TruneLanguage::setCurrent(TruneLanguage::ja);
    EXPECT_EQ(stored(), u"ja"_s);
}

TEST_F(LanguagePickerTest, ChoosingALanguageStoresItAndHandsItOver)
{
    TruneLanguagePicker picker(TruneLanguage::en, {});
    ASSERT_TRUE(picker.uiState().isFollowingSystem());
    QList<TruneLanguage> selected;
    QObject::connect(&picker, &TruneLanguagePicker::languageSelected, [&](TruneLanguage language) {
        selected.append(language);
        picker.setLanguage(language);
    });
    const AnnouncementCounter announcements;

    userChooses(picker, indexOf(picker, TruneLanguage::ptPT));
    userChooses(picker, indexOf(picker, TruneLanguage::ptPT));

    EXPECT_EQ(selected, (QList<TruneLanguage>{TruneLanguage::ptPT, TruneLanguage::ptPT}));
    // One announcement per choice, even though the second choice repeats the first.
    EXPECT_EQ(announcements.count, 2);
    EXPECT_EQ(stored(), u"pt-PT"_s);
    EXPECT_FALSE(picker.uiState().isFollowingSystem());
    EXPECT_EQ(picker.currentIndex(), indexOf(picker, TruneLanguage::ptPT));
}

TEST_F(LanguagePickerTest, AnOwnerThatKeepsItsLanguageKeepsItShown)
{
    store(u"en"_s);
    TruneLanguagePicker picker(TruneLanguage::en, {});
    // The owner never calls setLanguage here, so ptPT-style handing over does not happen: sv is
    // stored but the shown row stays on en.
    userChooses(picker, indexOf(picker, TruneLanguage::sv));
    EXPECT_EQ(stored(), u"sv"_s);
    EXPECT_EQ(picker.currentIndex(), indexOf(picker, TruneLanguage::en));
}

TEST_F(LanguagePickerTest, EachAppearanceReadsAPreferenceChangedElsewhere)
{
    struct Case {
        const char* appearance;
        std::function<void(TruneLanguagePicker&)> appear;
    };
    const std::vector<Case> cases{
        {"shown", [](TruneLanguagePicker& picker) { picker.show(); }},
        {"popup", [](TruneLanguagePicker& picker) { picker.showPopup(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appearance);
        // Stored before the picker is built, so it starts on nl; the change to "System" afterwards
        // is what each appearance must pick up.
        store(u"nl"_s);
        TruneLanguagePicker picker(TruneLanguage::nl, {});
        int signalsSeen = 0;
        QObject::connect(&picker, &QComboBox::currentIndexChanged, [&signalsSeen] { ++signalsSeen; });
        // Both signals are counted, because the re-sync on show or popup must change the row
        // without emitting either.
        QObject::connect(&picker, &QComboBox::activated, [&signalsSeen] { ++signalsSeen; });
        store(u"System"_s);
        c.appear(picker);
        EXPECT_EQ(picker.currentIndex(), 0);
        EXPECT_EQ(signalsSeen, 0); // re-syncs are silent
        // Closes the popup opened by the popup case; for the shown case there is nothing to close.
        picker.hidePopup();
    }
}

TEST_F(LanguagePickerTest, StatePublishesOnlyChanges)
{
    TruneLanguagePickerState state;
    QList<bool> published;
    QObject::connect(&state, &TruneLanguagePickerState::isFollowingSystemChanged,
        [&](bool following) { published.append(following); });
    // Nothing is stored, so the state already follows the system and this first sync has no change
    // to publish.
    state.syncFromDefaults();
    EXPECT_TRUE(published.isEmpty());
    store(u"tr"_s);
    state.syncFromDefaults();
    // The second sync reads the same "tr", so only one false is published.
    state.syncFromDefaults();
    EXPECT_EQ(published, QList<bool>{false});
    EXPECT_FALSE(state.isFollowingSystem());
}

TEST_F(LanguagePickerTest, AnUntitledPickerStaysBetween190And260Wide)
{
    // Covers a short English label, a Turkish one and a Brazilian Portuguese one; the width is
    // read after the window's layout has sized the picker.
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr, TruneLanguage::ptBR}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        store(language.rawValue());
        GroundWindow window;
        auto* picker = new TruneLanguagePicker(language, {.showTitle = false});
        window.add(picker);
        window.show();
        EXPECT_GE(picker->width(), 190);
        EXPECT_LE(picker->width(), 260);
    }

    const TruneLanguagePicker titled(TruneLanguage::en, {.showTitle = true});
    // A titled picker sets no width bounds of its own.
    EXPECT_EQ(titled.minimumWidth(), 0);
    EXPECT_EQ(titled.maximumWidth(), QWIDGETSIZE_MAX);
}

TEST_F(LanguagePickerTest, MenuButtonChecksTheChoiceInForce)
{
    store(u"tr"_s);
    TruneLanguageMenuButton button(TruneLanguage::tr);
    const QList<QAction*> actions = button.menu()->actions();
    // The same 39 entries as the picker: system entry, separator, then the sorted languages.
    ASSERT_EQ(actions.size(), 39);
    EXPECT_EQ(actions.at(0)->text(), u"Sistem Dili (Deutsch)"_s);
    EXPECT_TRUE(actions.at(1)->isSeparator());
    EXPECT_EQ(actions.at(2)->text(), TruneLanguage::sortedCases().front().displayName());

    const auto checked = [&actions] {
        QStringList names;
        for (const QAction* action : actions) {
            if (showsCheckmark(*action))
                names.append(action->text());
        }
        return names;
    };
    EXPECT_EQ(checked(), QStringList{TruneLanguage(TruneLanguage::tr).displayName()});

    store(u"system"_s);
    // Stands in for opening the menu; the button re-reads the stored preference then, so the check
    // moves to the system entry.
    emit button.menu()->aboutToShow();
    EXPECT_EQ(checked(), QStringList{actions.at(0)->text()});
}

TEST_F(LanguagePickerTest, MenuButtonChoicesFollowTheSameRules)
{
    store(u"en"_s);
    TruneLanguageMenuButton button(TruneLanguage::en);
    QList<TruneLanguage> handed;
    QStringList storedDuringCallback;
    QObject::connect(&button, &TruneLanguageMenuButton::languageSelected, [&](TruneLanguage language) {
        handed.append(language);
        TruneLanguage::setCurrent(language);
        storedDuringCallback.append(stored());
        button.setLanguage(language);
    });

    // Choosing the system entry resolves to de-AT, so the label becomes "DE" while the de action
    // stays unchecked, because the choice in force is the system.
    button.menu()->actions().at(0)->trigger();
    EXPECT_EQ(stored(), u"system"_s);
    EXPECT_EQ(button.text(), u"DE"_s);
    EXPECT_TRUE(showsCheckmark(*button.menu()->actions().at(0)));
    EXPECT_FALSE(showsCheckmark(*actionFor(button, TruneLanguage::de)));

    actionFor(button, TruneLanguage::zhHant)->trigger();
    // Triggering the same action twice hands it over twice, as the picker does.
    actionFor(button, TruneLanguage::zhHant)->trigger();
    EXPECT_EQ(stored(), u"zh-Hant"_s);
    EXPECT_EQ(button.text(), u"ZH-TW"_s);
    EXPECT_TRUE(showsCheckmark(*actionFor(button, TruneLanguage::zhHant)));
    EXPECT_FALSE(showsCheckmark(*button.menu()->actions().at(0)));

    EXPECT_EQ(handed, (QList<TruneLanguage>{TruneLanguage::de, TruneLanguage::zhHant, TruneLanguage::zhHant}));
    // During the system choice the stored code stays "system" even though the owner set de
    // current.
    EXPECT_EQ(storedDuringCallback, (QStringList{u"system"_s, u"zh-Hant"_s, u"zh-Hant"_s}));
}

TEST_F(LanguagePickerTest, MenuButtonLabelIsTheGlobeAndTheShortCodeInACapsule)
{
    const TruneLanguageMenuButton english(TruneLanguage::en);
    const TruneLanguageMenuButton turkish(TruneLanguage::tr);
    EXPECT_EQ(english.toolTip(), u"Language"_s);
    EXPECT_EQ(english.accessibleName(), u"Language"_s);
    EXPECT_EQ(turkish.toolTip(), u"Dil"_s);
    EXPECT_EQ(turkish.accessibleName(), u"Dil"_s);
    EXPECT_NE(english.focusPolicy() & Qt::TabFocus, 0);

    const QFont font = truneFont(11, QFont::DemiBold, TruneFontDesign::rounded);
    EXPECT_EQ(english.font(), font);
    const QFontMetricsF metrics(font);
    // Width is 8 padding + 11 globe + 4 gap + the advance of "EN" + 8 padding, rounded up.
    EXPECT_EQ(english.sizeHint().width(), std::ceil(8 + 11 + 4 + metrics.horizontalAdvance(u"EN"_s) + 8));
    // Height is 4 + the larger of the text height and the 11 px globe + 4, rounded up.
    EXPECT_EQ(english.sizeHint().height(), std::ceil(4 + std::max<qreal>(metrics.height(), 11) + 4));
    EXPECT_EQ(english.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    // Painted alone: white at 10 % inside the capsule, the 14 % border on its edge, nothing
    // outside the rounded ends.
    TruneLanguageMenuButton button(TruneLanguage::en);
    button.resize(button.sizeHint());
    QImage image(button.size(), QImage::Format_ARGB32);
    // Transparent to start, so every alpha read below comes from the button's own painting.
    image.fill(Qt::transparent);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const int middle = image.height() / 2;
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    // Border at 14 % over the 10 % fill: 0.14 x 255 + 0.10 x 255 x 0.86 = 35.7 + 21.93 = 57.63,
    // rounded to 58.
    EXPECT_NEAR(qAlpha(image.pixel(0, middle)), std::lround(0.14 * 255 + 0.10 * 255 * 0.86), 4);
    const QRgb fill = image.pixel(image.width() / 2, 2); // above the code, below the border
    // 0.10 x 255 = 25.5, which lround rounds up to 26.
    EXPECT_NEAR(qAlpha(fill), std::lround(0.10 * 255), 3);
    EXPECT_EQ(qRed(fill), 255);
}

TEST(TruneLanguageLayoutTest, ArabicPersianAndHebrewAreRightToLeft)
{
    // Checks every language, so exactly ar, fa and he must be right-to-left and all others
    // left-to-right.
    for (const TruneLanguage language : TruneLanguage::allCases()) {
        SCOPED_TRACE(language.rawValue().toStdString());
        const bool rtl
            = language == TruneLanguage::ar || language == TruneLanguage::fa || language == TruneLanguage::he;
        EXPECT_EQ(truneLayoutDirection(language), rtl ? Qt::RightToLeft : Qt::LeftToRight);
    }
}

TEST(TruneLanguageLayoutTest, ModifiersReachTheWholeTree)
{
    QWidget root;
    auto* child = new QLabel(&root);
    // Both helpers are applied to the root only; the child must inherit the locale and the
    // direction.
    truneLocaleEnvironment(root, TruneLanguage::zhHant);
    truneContentLayoutDirection(root, TruneLanguage::he);
    EXPECT_EQ(child->locale(), QLocale(u"zh-Hant"_s));
    EXPECT_EQ(child->locale().script(), QLocale::TraditionalChineseScript);
    EXPECT_EQ(child->layoutDirection(), Qt::RightToLeft);

    // A later call with a left-to-right language must undo the earlier right-to-left setting.
    truneContentLayoutDirection(root, TruneLanguage::tr);
    EXPECT_EQ(child->layoutDirection(), Qt::LeftToRight);
}

TEST_F(LanguagePickerTest, Screenshots)
{
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        const QString lang = language.rawValue();
        // Stored first, so the picker opens on that language rather than the system entry.
        store(lang);
        GroundWindow window;
        auto* picker = new TruneLanguagePicker(language, {.showTitle = false});
        window.add(picker);
        auto* button = new TruneLanguageMenuButton(language);
        window.add(button);
        window.show();
        saveScreenshot(window, u"kit-language-picker-closed-"_s + lang);
        // Closed, the picker shows the chosen language beside the button, both whole.
        EXPECT_EQ(picker->currentIndex(), indexOf(*picker, language));
        expectEveryWidgetShownWhole(window);

        // Changed just before the menu opens; opening it re-reads the preference, so the
        // screenshot shows the system entry checked.
        store(u"system"_s);
        button->menu()->popup(button->mapToGlobal(button->rect().bottomLeft()));
        saveScreenshot(*button->menu(), u"kit-language-picker-menu-button-open-"_s + lang);
        // Open, the button's menu lists the system entry and the languages.
        EXPECT_TRUE(button->menu()->isVisible());
        EXPECT_GT(button->menu()->actions().size(), 2);
        button->menu()->hide();
    }
}

// Closed, the picker reads its caption as its name and the entry it shows as its text; open, its
// list of entries is named after it.
TEST_F(LanguagePickerTest, AClosedPickerReadsItsEntryAndItsOpenListItsCaption)
{
    TruneLanguagePicker picker(TruneLanguage::tr, {});
    picker.show();
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&picker);
    // The default Turkish title is the accessible name even though the picker was given no title.
    EXPECT_EQ(node->text(QAccessible::Name), u"Dil"_s);
    EXPECT_EQ(node->text(QAccessible::Value), picker.currentText());
    QAccessibleTextInterface* text = node->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), picker.currentText());
    EXPECT_FALSE(picker.currentText().isEmpty());

    picker.showPopup();
    // The popup's list is named after the same caption as the closed picker.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(picker.view())->text(QAccessible::Name), u"Dil"_s);
    picker.hidePopup();
}
