#include "app/menubar/MenuBarExtra.h"
#include "tests/app/views/shell/ScreenReaderNews.h"
#include "tests/app/views/shell/StudioWithSamplesFixture.h"
#include "tests/support/AccessibilityBusPeer.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <iostream>

using namespace Qt::StringLiterals;
using namespace studioaccessibility;

// The tray's popover as a screen reader meets it, with accessibility on before anything is built:
// from the application down to each row's button. With TRUNE_PRINT_ACCESSIBLE_WALK=1 the test
// prints what it reads.

namespace {

// "<role> "<name>"" for each control under `node` where it is shown, depth first.
void readButtons(QAccessibleInterface* node, QStringList& lines)
{
    if (!node || !node->isValid() || node->state().invisible)
        return;
    if (const QString role = interactiveRoleName(node->role()); !role.isEmpty())
        lines.append(role + u" \""_s + node->text(QAccessible::Name) + u'"');
    for (int child = 0; child < node->childCount(); ++child)
        readButtons(node->child(child), lines);
}

} // namespace

class PopoverReadingTest : public StudioWithSamplesTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(waitUntil([] { return QAccessible::isActive(); }))
            << "accessibility is on before the popover is built";
    }
};

// Opened from the tray, the popover is one of the application's children; its row buttons say
// which app they update, in each language, in the order they are shown.
TEST_F(PopoverReadingTest, TheOpenPopoverReadsEachRowButtonWithItsAppInBothLanguages)
{
    openStudioWithSamples();
    ASSERT_TRUE(waitUntil([&] {
        const auto feedy = installed(u"Feedy"_s);
        return feedy && feedy->updateAvailable;
    }));
    MenuBarExtra extra(
        *model, [] {}, accentColor(TruneProductPalette::deepEmerald));
    extra.showPopup();
    settle();
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model->setLanguage(language);
        settle();
        QAccessibleInterface* application = accessibleOf(qApp);
        QAccessibleInterface* popup = nullptr;
        for (int index = 0; index < application->childCount() && !popup; ++index) {
            if (application->child(index)->object() == extra.popup())
                popup = application->child(index);
        }
        ASSERT_NE(popup, nullptr) << "the popover is among the application's children";
        QStringList lines;
        readButtons(popup, lines);
        if (qEnvironmentVariableIntValue("TRUNE_PRINT_ACCESSIBLE_WALK") == 1) {
            std::cout << "== popover (" << language.rawValue().toStdString() << ")\n";
            for (const QString& line : std::as_const(lines))
                std::cout << "  " << line.toStdString() << '\n';
        }
        const QString feedy
            = language == TruneLanguage::en ? u"button \"Download Feedy\""_s : u"button \"Feedy uygulamasını indir\""_s;
        EXPECT_TRUE(lines.contains(feedy)) << lines.join(u'\n').toStdString();
        EXPECT_FALSE(lines.contains(u"button \"Download\""_s) || lines.contains(u"button \"İndir\""_s));
    }
    extra.popup()->close();
}

// A check that finds the same pending apps leaves the rows as they are: the row button the keyboard
// is on keeps the focus, read as focused, and a screen reader hears nothing about the rows and
// nothing it knew already, in each language.
TEST_F(PopoverReadingTest, ACheckWithTheSamePendingAppsKeepsTheFocusedRowButtonAndTellsNothingNew)
{
    openStudioWithSamples();
    ASSERT_TRUE(waitUntil([&] {
        const auto feedy = installed(u"Feedy"_s);
        return feedy && feedy->updateAvailable;
    }));
    AccessibilityBusPeer peer;
    ASSERT_TRUE(peer.connect()) << "the program is found on the accessibility bus";
    MenuBarExtra extra(
        *model, [] {}, accentColor(TruneProductPalette::deepEmerald));
    extra.showPopup();
    QWidget& popup = *extra.popup();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == &popup; }));
    QWidget& rows = *findNamed<QWidget>(popup, u"popoverAppRows"_s);
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model->setLanguage(language);
        settle();
        const QString feedy = model->t(u"Download Feedy"_s, u"Feedy uygulamasını indir"_s);
        const auto focusedName = [] {
            QWidget* focused = QApplication::focusWidget();
            return focused ? accessibleOf(focused)->text(QAccessible::Name) : QString();
        };
        // Tab from the top of the popover down to Feedy's button, as a keyboard user goes.
        for (int press = 0; press < 8 && focusedName() != feedy; ++press)
            QTest::keyClick(&popup, Qt::Key_Tab);
        ASSERT_EQ(focusedName(), feedy);
        const QPointer<QWidget> button = QApplication::focusWidget();
        settle();

        NewsChecker checker(popup);
        ASSERT_TRUE(refreshed());
        settle();
        EXPECT_EQ(checker.takeStale(), QStringList());
        EXPECT_EQ(checker.heardWithin(rows), QStringList()) << "the rows show what they showed";
        ASSERT_TRUE(button) << "Feedy's row button is still there";
        EXPECT_EQ(QApplication::focusWidget(), button.data());
        EXPECT_EQ(peer.has(accessibleOf(button), AccessibilityBusPeer::State::focused), true);
    }
    popup.close();
}
