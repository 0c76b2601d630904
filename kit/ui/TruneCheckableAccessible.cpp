/*
 * Gives a checkable button an accessible role of the caller's choosing through a factory keyed on
 * a dynamic property, and routes the press and toggle actions to click(). The public function
 * installs the factory once, sets the role, hooks selection announcements for page tabs and
 * replaces any interface Qt already cached.
 */
#include "kit/ui/TruneCheckableAccessible.h"

#include "kit/ui/TruneAccessibleRenewal.h"
#include "kit/ui/TruneButtonAccessible.h"

#include <QAbstractButton>

namespace {

constexpr const char* clickRoleProperty = "truneAccessibleClickRole";

class ClickingCheckable final : public TruneButtonAccessible {
public:
    using TruneButtonAccessible::TruneButtonAccessible;

    QAccessible::State state() const override
    {
        QAccessible::State state = TruneButtonAccessible::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        // Only a page tab also reports itself as selectable, selected exactly while it is checked.
        if (role() == QAccessible::PageTab) {
            state.selectable = true;
            state.selected = button()->isChecked();
        }
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // Press and toggle are offered only while the widget is enabled; the base class's own
        // names follow them.
        if (widget()->isEnabled())
            names << pressAction() << toggleAction();
        return names + TruneButtonAccessible::actionNames();
    }

    void doAction(const QString& name) override
    {
        // Both names click the button, so `clicked` fires and the check flips as with a pointer.
        // On a disabled button they return without reaching the base class.
        if (name == pressAction() || name == toggleAction()) {
            if (widget()->isEnabled())
                button()->click();
            return;
        }
        TruneButtonAccessible::doAction(name);
    }
};

QAccessibleInterface* clickingCheckableFactory(const QString&, QObject* object)
{
    auto* button = qobject_cast<QAbstractButton*>(object);
    // The role is stored as an int. Without the property this factory passes, and other factories
    // or the stock interface answer instead.
    const QVariant role = object ? object->property(clickRoleProperty) : QVariant();
    if (!button || !role.isValid())
        return nullptr;
    return new ClickingCheckable(button, static_cast<QAccessible::Role>(role.toInt()));
}

void announceSelection(QAbstractButton& button)
{
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(&button, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void truneActOnCheckableByClick(QAbstractButton& button, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(clickingCheckableFactory);
        return true;
    }();
    Q_UNUSED(installed);
    button.setCheckable(true);
    button.setProperty(clickRoleProperty, static_cast<int>(role));
    if (role == QAccessible::PageTab)
        QObject::connect(&button, &QAbstractButton::toggled, &button, [&button] { announceSelection(button); });
    // Recognized by type, because an interface made before the property was set is a stock one.
    truneRenewAccessibleInterface(
        button, [](QAccessibleInterface* made) { return dynamic_cast<ClickingCheckable*>(made) != nullptr; });
}
