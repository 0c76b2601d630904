/*
 * Drops a widget's cached accessible interface when `isOwn` rejects it, so that the next query
 * asks the installed factories again and builds the accepted one.
 */
#include "kit/ui/TruneAccessibleRenewal.h"

#include <QAccessible>
#include <QWidget>

void truneRenewAccessibleInterface(QWidget& widget, const std::function<bool(QAccessibleInterface*)>& isOwn)
{
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget);
    if (made && !isOwn(made)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        QAccessible::queryAccessibleInterface(&widget);
    }
}
