/*
 * Checks that a tool button whose menu pops up at once, after truneOpenMenuOnAccessibleAction has
 * been applied to it, reads to assistive tools as a menu button with a popup. It must open that
 * menu through both its show-menu and press accessible actions. Two buttons are tried: a plain
 * sort button built here and the language menu button. A timer polls the menu every 10 ms while an
 * action runs and closes the menu as soon as it shows. Once the button is disabled, it must no
 * longer offer the press action.
 */
#include "kit/ui/TruneMenuButtonAccessible.h"
#include "kit/localization/TruneLanguage.h"
#include "kit/ui/menus/TruneLanguageMenuButton.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestWaits.h"

#include <QAccessible>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<QToolButton> sortButton()
{
    // InstantPopup makes a plain press open the menu at once. The test expects the same from each
    // accessible action.
    auto button = std::make_unique<QToolButton>();
    button->setText(u"Sort"_s);
    button->setPopupMode(QToolButton::InstantPopup);
    // The menu is parented to the button, so it is destroyed with the returned unique_ptr.
    auto* menu = new QMenu(button.get());
    menu->addAction(u"Name"_s);
    menu->addAction(u"Size"_s);
    button->setMenu(menu);
    truneOpenMenuOnAccessibleAction(*button);
    return button;
}

// Whether `act` opens the menu of `button`; the menu is closed again as soon as it shows.
bool opensItsMenu(QToolButton& button, const std::function<void()>& act)
{
    bool opened = false;
    QTimer watch;
    // If act() blocks in a nested event loop while the menu is up, this timer still fires inside
    // that loop. Closing the menu there lets act() return.
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (button.menu()->isVisible()) {
            opened = true;
            button.menu()->close();
        }
    });
    watch.start(10);
    act();
    // This covers a menu that shows only after act() has returned. The timer keeps polling until
    // the flag is set or waitUntil gives up.
    waitUntil([&] { return opened; });
    return opened;
}

} // namespace

// A button that opens its menu at once when pressed opens it through each of its accessible actions
// too; Qt's own reading of it offers an action that does nothing.
TEST(MenuButtonAccessibleTest, EachActionOpensTheMenuAsAClickDoes)
{
    TempHome home;
    const struct {
        const char* what;
        std::function<std::unique_ptr<QToolButton>()> make;
    } cases[] = {
        {"a sort menu", sortButton},
        {"the language menu", [] { return std::make_unique<TruneLanguageMenuButton>(TruneLanguage::en); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const std::unique_ptr<QToolButton> button = test.make();
        button->show();
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(button.get());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::ButtonMenu);
        EXPECT_TRUE(node->state().hasPopup);
        const QStringList actions = node->actionInterface()->actionNames();
        for (const QString& action :
            {QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()}) {
            SCOPED_TRACE(action.toStdString());
            ASSERT_TRUE(actions.contains(action));
            EXPECT_TRUE(opensItsMenu(*button, [&] { node->actionInterface()->doAction(action); }));
        }
        // A disabled button must stop offering press, the action that a click maps to.
        button->setEnabled(false);
        EXPECT_FALSE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
}
