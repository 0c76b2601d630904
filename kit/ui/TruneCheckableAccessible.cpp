#include "kit/ui/TruneCheckableAccessible.h"

#include "kit/ui/TruneButtonText.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QKeySequence>

namespace {

constexpr const char* clickRoleProperty = "truneAccessibleClickRole";

class ClickingCheckable final : public QAccessibleWidget {
public:
    ClickingCheckable(QAbstractButton* button, QAccessible::Role role)
        : QAccessibleWidget(button, role)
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
        state.checkable = true;
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        if (role() == QAccessible::PageTab) {
            state.selectable = true;
            state.selected = button()->isChecked();
        }
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << pressAction() << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction() || name == toggleAction()) {
            if (widget()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name != pressAction() && name != toggleAction())
            return QAccessibleWidget::keyBindingsForAction(name);
        const QKeySequence mnemonic = QKeySequence::mnemonic(button()->text());
        return mnemonic.isEmpty() ? QStringList() : QStringList{mnemonic.toString(QKeySequence::NativeText)};
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* clickingCheckableFactory(const QString&, QObject* object)
{
    auto* button = qobject_cast<QAbstractButton*>(object);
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
    // Setting its text may already have given the button its stock interface, which Qt keeps for
    // the button's life; that one gives way to this one.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&button);
    if (made && !dynamic_cast<ClickingCheckable*>(made)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        QAccessible::queryAccessibleInterface(&button);
    }
}
