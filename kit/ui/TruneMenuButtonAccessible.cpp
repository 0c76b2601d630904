/*
 * Installs an accessible factory once per process. The factory gives each tool button marked with
 * the property a button-menu interface whose press and show-menu actions open the button's menu.
 * Marking a button renews its accessible interface, using a predicate that recognises this kind,
 * so it replaces any interface Qt has already made.
 */
#include "kit/ui/TruneMenuButtonAccessible.h"

#include "kit/ui/TruneAccessibleRenewal.h"
#include "kit/ui/TruneButtonAccessible.h"

#include <QPointer>
#include <QToolButton>

namespace {

constexpr const char* menuOnActionProperty = "truneOpensMenuOnAccessibleAction";

class MenuOpeningButton final : public TruneButtonAccessible {
public:
    explicit MenuOpeningButton(QToolButton* button)
        : TruneButtonAccessible(button, QAccessible::ButtonMenu)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = TruneButtonAccessible::state();
        state.hasPopup = true;
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // A disabled button offers neither action, and the base class's own names follow these.
        if (widget()->isEnabled())
            names << showMenuAction() << pressAction();
        return names + TruneButtonAccessible::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name != showMenuAction() && name != pressAction()) {
            TruneButtonAccessible::doAction(name);
            return;
        }
        if (!widget()->isEnabled())
            return;
        // The menu runs its own event loop; opened later, it lets the caller's request return first.
        QMetaObject::invokeMethod(
            toolButton(),
            [button = QPointer<QToolButton>(toolButton())] {
                // The button may be gone or disabled by the time the queued call runs.
                if (button && button->isEnabled())
                    button->showMenu();
            },
            Qt::QueuedConnection);
    }

private:
    QToolButton* toolButton() const { return static_cast<QToolButton*>(widget()); }
};

QAccessibleInterface* menuOpeningFactory(const QString&, QObject* object)
{
    auto* button = qobject_cast<QToolButton*>(object);
    // Returning null leaves the object to the other factories and to Qt's own interfaces.
    if (!button || !button->property(menuOnActionProperty).toBool())
        return nullptr;
    return new MenuOpeningButton(button);
}

} // namespace

void truneOpenMenuOnAccessibleAction(QToolButton& button)
{
    // The static initialiser installs the factory only the first time, however many buttons are
    // marked.
    static const bool installed = [] {
        QAccessible::installFactory(menuOpeningFactory);
        return true;
    }();
    Q_UNUSED(installed);
    button.setProperty(menuOnActionProperty, true);
    truneRenewAccessibleInterface(
        button, [](QAccessibleInterface* made) { return dynamic_cast<MenuOpeningButton*>(made) != nullptr; });
}
