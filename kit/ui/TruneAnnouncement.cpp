/*
 * Marks widgets with a dynamic property that an accessibility factory, installed on first use,
 * reads, so that Qt builds a Notification-role interface for them. It also posts the show and
 * alert events that announce a new message. markAsNotification has to run before announce for the
 * widget to read as a notification.
 */
#include "kit/ui/TruneAnnouncement.h"

#include "kit/ui/TruneAccessibleRenewal.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

constexpr const char* notificationProperty = "truneReadAsNotification";

QAccessibleInterface* notificationFactory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Asked first with the widget's own class: answering there keeps the stock interfaces of
    // its base classes out of the way.
    if (!widget || !widget->property(notificationProperty).toBool()
        || className != QLatin1StringView(object->metaObject()->className()))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Notification);
}

} // namespace

void TruneAnnouncement::markAsNotification(QWidget& widget)
{
    // The static's initializer runs once per process, even across threads, so the factory is
    // installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(notificationFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget.setProperty(notificationProperty, true);
    // Replaces any interface Qt made before the property was set, since the factory is not asked
    // again about a widget Qt already has an interface for.
    truneRenewAccessibleInterface(
        widget, [](QAccessibleInterface* made) { return made->role() == QAccessible::Notification; });
}

void TruneAnnouncement::announce(QWidget& widget, bool wasShowing)
{
    if (wasShowing) {
        QAccessibleEvent shown(&widget, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
    QAccessibleEvent alert(&widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
