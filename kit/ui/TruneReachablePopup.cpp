/*
 * Replaces the application's accessible interface with one that lists, after Qt's own children,
 * every shown top-level widget carrying the reachable property. Qt's children keep their indexes
 * and the popups follow them, recomputed on every call, so a popup shown or hidden between calls
 * shifts the later indexes. The factory is installed once, when the first popup is marked.
 */
#include "kit/ui/TruneReachablePopup.h"

#include <QAccessible>
#include <QAccessibleApplication>
#include <QApplication>
#include <QWidget>

namespace {

constexpr const char* reachableProperty = "truneReachablePopup";

// The popups to list after Qt's own children, in the order Qt lists top-level widgets.
QWidgetList shownReachablePopups()
{
    QWidgetList popups;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->property(reachableProperty).toBool() && widget->isVisible())
            popups.append(widget);
    return popups;
}

class ApplicationWithPopups final : public QAccessibleApplication {
public:
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + static_cast<int>(shownReachablePopups().size());
    }

    QAccessibleInterface* child(int index) const override
    {
        // For example, with 2 stock children and 1 shown popup, indexes 0 and 1 go to Qt, index 2
        // gives the popup and index 3 gives null.
        const int stock = QAccessibleApplication::childCount();
        if (index < stock)
            return QAccessibleApplication::child(index);
        const QWidgetList popups = shownReachablePopups();
        return index - stock < popups.size() ? QAccessible::queryAccessibleInterface(popups.at(index - stock))
                                             : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (const int stock = QAccessibleApplication::indexOfChild(child); stock >= 0)
            return stock;
        // A child Qt does not list is looked up among the popups; a null child or a non-widget
        // object gives -1.
        const auto index = child ? shownReachablePopups().indexOf(qobject_cast<QWidget*>(child->object())) : -1;
        return index < 0 ? -1 : QAccessibleApplication::childCount() + static_cast<int>(index);
    }
};

QAccessibleInterface* applicationFactory(const QString& className, QObject* object)
{
    // Only the application object itself, asked for under its own class name, gets the extended
    // interface.
    if (object != qApp || className != QLatin1StringView(object->metaObject()->className()))
        return nullptr;
    return new ApplicationWithPopups;
}

} // namespace

void truneMakePopupReachable(QWidget& popup)
{
    static const bool installed = [] {
        QAccessible::installFactory(applicationFactory);
        // The stock application object may exist already: a screen reader asks for it first.
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(qApp);
        if (made && !dynamic_cast<ApplicationWithPopups*>(made)) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
            QAccessible::queryAccessibleInterface(qApp);
        }
        return true;
    }();
    Q_UNUSED(installed);
    popup.setProperty(reachableProperty, true);
}
