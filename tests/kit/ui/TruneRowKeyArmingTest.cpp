#include "kit/ui/TruneRowKeyArming.h"

#include "tests/support/TestWaits.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

// A list whose Space acts on its current row only when the user chose that row: given the focus by
// the program it holds the key back until the user moves within it; coming back to it by Tab,
// from a menu or from another window keeps or arms it as the user left it.
TEST(RowKeyArmingTest, TheRowKeysActOnlyOnARowTheUserCameTo)
{
    QWidget window;
    auto* before = new QPushButton(u"before"_s, &window);
    auto* list = new QListWidget(&window);
    list->addItems({u"one"_s, u"two"_s, u"three"_s});
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(list);
    const auto* arming = new TruneRowKeyArming(*list);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Case {
        const char* what;
        std::function<void()> act;
        bool armed;
    };
    // The focus away to the button and back to the list for `reason`.
    const auto giveFocus = [&](Qt::FocusReason reason, Qt::FocusReason away = Qt::TabFocusReason) {
        before->setFocus(away);
        list->setFocus(reason);
    };
    const std::vector<Case> cases{
        {"focus from the program", [&] { giveFocus(Qt::OtherFocusReason); }, false},
        {"then Down", [&] { QTest::keyClick(list, Qt::Key_Down); }, true},
        {"focus from the program again", [&] { giveFocus(Qt::OtherFocusReason); }, false},
        {"then a menu closed", [&] { giveFocus(Qt::PopupFocusReason, Qt::PopupFocusReason); }, false},
        {"then a click on a row",
            [&] {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
            },
            true},
        {"Tab into it", [&] { giveFocus(Qt::TabFocusReason); }, true},
        {"then the window activated again",
            [&] { giveFocus(Qt::ActiveWindowFocusReason, Qt::ActiveWindowFocusReason); }, true},
        {"focus from the program, then End",
            [&] {
                giveFocus(Qt::OtherFocusReason);
                QTest::keyClick(list, Qt::Key_End);
            },
            true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        test.act();
        settle();
        EXPECT_EQ(arming->isArmed(), test.armed);
    }
}
