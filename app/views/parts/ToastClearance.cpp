/*
 * Marks a control with a dynamic property. It later gathers those marked descendants of a screen
 * that would show with its window, so toast placement can avoid them.
 */
#include "app/views/parts/ToastClearance.h"

#include <QWidget>

namespace {

const char* const keptClearProperty = "truneKeptClearOfToast";

} // namespace

void keepClearOfToast(QWidget& control)
{
    control.setProperty(keptClearProperty, true);
}

QList<QWidget*> controlsKeptClearOfToast(const QWidget& screen)
{
    QList<QWidget*> shown;
    for (QWidget* child : screen.findChildren<QWidget*>()) {
        if (child->property(keptClearProperty).toBool() && child->isVisibleTo(screen.window()))
            shown.append(child);
    }
    return shown;
}
