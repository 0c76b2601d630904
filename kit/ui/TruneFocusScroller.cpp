#include "kit/ui/TruneFocusScroller.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

namespace {

// Innermost area first, so each outer one scrolls to where the inner one put the control.
void bringIntoSight(QWidget& control)
{
    for (QWidget* area = control.parentWidget(); area; area = area->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(area);
        if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(&control))
            scroll->ensureWidgetVisible(&control);
    }
}

} // namespace

TruneFocusScroller::TruneFocusScroller(QWidget& root)
    : QObject(&root)
    , m_root(root)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

// The control is measured once the screen that gave it the focus is laid out, a turn later.
void TruneFocusScroller::focusMoved(QWidget* now)
{
    if (!now || !m_root.isAncestorOf(now) || QApplication::mouseButtons() != Qt::NoButton)
        return;
    QMetaObject::invokeMethod(
        this,
        [control = QPointer<QWidget>(now)] {
            if (control && control->window()->focusWidget() == control)
                bringIntoSight(*control);
        },
        Qt::QueuedConnection);
}
