#include "kit/ui/TruneVersionAndLogsView.h"
#include "tests/app/views/shell/StudioWithSamplesFixture.h"
#include "tests/support/AccessibilityBusPeer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QListView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace studioaccessibility;

// The studio as a screen reader asks about it from outside, over the accessibility bus.
class ScreenReaderOverTheBusTest : public StudioWithSamplesTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(waitUntil([] { return QAccessible::isActive(); }))
            << "accessibility is on before the studio is built";
        ASSERT_TRUE(peer.connect()) << "the program is found on the accessibility bus";
    }

    void show(UpdateStudioTab tab)
    {
        model->setSelectedTab(tab);
        settle();
    }

    AccessibilityBusPeer peer;
};

// Each Apps chip is read as a radio button, checked exactly while its filter is the one shown, in
// English and in Turkish.
TEST_F(ScreenReaderOverTheBusTest, TheAppsChipsAreRadioButtonsCheckedWhileTheirFilterShows)
{
    openStudioWithSamples();
    show(UpdateStudioTab::updates);
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        model->setLanguage(language);
        for (const AppFilterKind chosen : {AppFilterKind::all, AppFilterKind::updatesAvailable}) {
            SCOPED_TRACE(language.rawValue().toStdString() + ", " + rawValue(chosen).toStdString() + " chosen");
            model->setSelectedFilter(chosen);
            settle();
            for (const AppFilterKind kind : allCases<AppFilterKind>()) {
                SCOPED_TRACE(rawValue(kind).toStdString());
                QAccessibleInterface* chip
                    = accessibleOf(findNamed<QAbstractButton>(*view, u"filterChip-"_s + rawValue(kind)));
                EXPECT_EQ(peer.roleName(chip), u"radio button"_s);
                EXPECT_EQ(peer.has(chip, AccessibilityBusPeer::State::checked), kind == chosen);
            }
        }
    }
}

// In the version-and-logs sheet the level chips are read as radio buttons, the chosen level
// checked, and the check follows the level chosen by keyboard, in English and in Turkish.
TEST_F(ScreenReaderOverTheBusTest, TheLogLevelChipsAreRadioButtonsCheckedWhileTheirLevelIsListed)
{
    openStudio();
    const char* const chips[] = {"levelAll", "levelInfo", "levelWarn", "levelError"};
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        model->setLanguage(language);
        model->setVersionLogsSheetPresented(true);
        ASSERT_TRUE(waitUntil([&] { return view->versionSheet() && view->versionSheet()->isVisible(); }));
        TruneVersionAndLogsView& sheet = *view->versionSheet();
        for (const char* chosen : {"levelAll", "levelWarn", "levelError"}) {
            SCOPED_TRACE(language.rawValue().toStdString() + ", " + chosen + " chosen");
            QAbstractButton& chip = *findNamed<QAbstractButton>(sheet, QString::fromLatin1(chosen));
            chip.setFocus(Qt::TabFocusReason);
            QTest::keyClick(&chip, Qt::Key_Space);
            sheet.waitForWork();
            for (const char* name : chips) {
                SCOPED_TRACE(name);
                QAccessibleInterface* read = accessibleOf(findNamed<QAbstractButton>(sheet, QString::fromLatin1(name)));
                EXPECT_EQ(peer.roleName(read), u"radio button"_s);
                EXPECT_EQ(peer.has(read, AccessibilityBusPeer::State::checked), qstrcmp(name, chosen) == 0);
            }
        }
        model->setVersionLogsSheetPresented(false);
        ASSERT_TRUE(waitUntil([&] { return view->versionSheet() == nullptr; }));
    }
}

// A screen reader that moves the focus to a row of the uninstaller's lists gets it there, for a
// leftover as for an app of the picker: the list takes the focus with that row current, and the
// row then reads as focused.
TEST_F(ScreenReaderOverTheBusTest, TheUninstallersRowsTakeTheFocusWhenAsked)
{
    openStudioWithSamples();
    ASSERT_TRUE(inspect(u"Lumen"_s));
    show(UpdateStudioTab::uninstaller);
    view->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == view.get(); }));

    const std::pair<const char*, QString> rows[] = {
        {"uninstallerAppList", u"Feedy, "_s},
        {"leftoverList", u"com.example.lumen.plist, "_s},
    };
    for (const auto& [listName, rowName] : rows) {
        SCOPED_TRACE(listName);
        QListView& rowList = list(QString::fromLatin1(listName));
        findNamed<QWidget>(*view, u"tab-uninstaller"_s)->setFocus(Qt::OtherFocusReason);
        settle();
        QAccessibleInterface* row = rowNamed(rowList, rowName);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(peer.grabFocus(row), true);
        settle();
        EXPECT_TRUE(rowList.hasFocus());
        EXPECT_EQ(rowList.currentIndex().row(), accessibleOf(&rowList)->indexOfChild(row));
        EXPECT_EQ(peer.has(row, AccessibilityBusPeer::State::focused), true);
    }
}
