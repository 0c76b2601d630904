#include "kit/ui/TruneMenuButtonAccessible.h"

#include "kit/ui/TruneButtonText.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QToolButton>

namespace {

constexpr const char* menuOnActionProperty = "truneOpensMenuOnAccessibleAction";

class MenuOpeningButton final : public QAccessibleWidget {
public:
    explicit MenuOpeningButton(QToolButton* button)
        : QAccessibleWidget(button, QAccessible::ButtonMenu)
    {
    }

    QString text(QAccessible::Text which) const override
    {
        const QString text = QAccessibleWidget::text(which);
        if (which == QAccessible::Name && text.isEmpty())
            return truneShownButtonText(button()->text());
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << showMenuAction() << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name != showMenuAction() && name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!widget()->isEnabled())
            return;
        // The menu runs its own event loop; opened later, it lets the caller's request return first.
        QMetaObject::invokeMethod(
            button(),
            [button = QPointer<QToolButton>(button())] {
                if (button && button->isEnabled())
                    button->showMenu();
            },
            Qt::QueuedConnection);
    }

private:
    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }
};

QAccessibleInterface* menuOpeningFactory(const QString&, QObject* object)
{
    auto* button = qobject_cast<QToolButton*>(object);
    if (!button || !button->property(menuOnActionProperty).toBool())
        return nullptr;
    return new MenuOpeningButton(button);
}

} // namespace

void truneOpenMenuOnAccessibleAction(QToolButton& button)
{
    static const bool installed = [] {
        QAccessible::installFactory(menuOpeningFactory);
        return true;
    }();
    Q_UNUSED(installed);
    button.setProperty(menuOnActionProperty, true);
    // Qt keeps a stock interface it already made for the button's life; that one gives way.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&button);
    if (made && !dynamic_cast<MenuOpeningButton*>(made)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        QAccessible::queryAccessibleInterface(&button);
    }
}
