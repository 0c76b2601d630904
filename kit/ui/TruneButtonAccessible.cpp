/*
 * Reads a QAbstractButton through QAccessibleWidget. When the stock name is empty it falls back to
 * the button's shown text, and it reports the pressed state from isDown().
 */
#include "kit/ui/TruneButtonAccessible.h"

#include "kit/ui/TruneButtonText.h"

#include <QAbstractButton>

TruneButtonAccessible::TruneButtonAccessible(QAbstractButton* button, QAccessible::Role role)
    : QAccessibleWidget(button, role)
{
}

QString TruneButtonAccessible::text(QAccessible::Text which) const
{
    const QString text = QAccessibleWidget::text(which);
    // Example: a button with text "Save && Exit" and no accessible name reads "Save & Exit".
    if (which == QAccessible::Name && text.isEmpty())
        return truneShownButtonText(button()->text());
    return text;
}

QAccessible::State TruneButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = button()->isDown();
    return state;
}

QAbstractButton* TruneButtonAccessible::button() const
{
    // The static_cast holds because the constructor only accepts a QAbstractButton.
    return static_cast<QAbstractButton*>(widget());
}
