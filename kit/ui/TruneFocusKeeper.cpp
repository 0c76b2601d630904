#include "kit/ui/TruneFocusKeeper.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QWidget>

namespace {

bool isShown(const QWidget& widget)
{
    return widget.isVisibleTo(widget.window());
}

bool isInUse(const QWidget& widget)
{
    return widget.isEnabled() && isShown(widget);
}

// What Tab stops at, now.
bool takesTabFocus(const QWidget& widget)
{
    return isInUse(widget) && (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget.focusProxy();
}

QList<QWidget*> tabOrder(QWidget& window)
{
    QList<QWidget*> chain;
    QWidget* widget = &window;
    do {
        chain.append(widget);
        widget = widget->nextInFocusChain();
    } while (widget && widget != &window);
    return chain;
}

// Among the controls in use in the closest widget around `origin` that holds any, the last before
// it in Tab order, else the first after it.
QWidget* nearestControlInUse(QWidget& origin)
{
    const QList<QWidget*> chain = tabOrder(*origin.window());
    const qsizetype at = chain.indexOf(&origin);
    if (at < 0)
        return nullptr;
    for (const QWidget* area = origin.parentWidget(); area; area = area->isWindow() ? nullptr : area->parentWidget()) {
        const auto inArea
            = [&](qsizetype index) { return takesTabFocus(*chain[index]) && area->isAncestorOf(chain[index]); };
        for (qsizetype index = at - 1; index >= 0; --index) {
            if (inArea(index))
                return chain[index];
        }
        for (qsizetype index = at + 1; index < chain.size(); ++index) {
            if (inArea(index))
                return chain[index];
        }
    }
    return nullptr;
}

} // namespace

TruneFocusKeeper::TruneFocusKeeper(QWidget& root)
    : QObject(&root)
    , m_root(root)
{
}

bool TruneFocusKeeper::keepsFocus()
{
    QWidget* focused = m_root.window()->focusWidget();
    if (!focused || !(focused == &m_root || m_root.isAncestorOf(focused)))
        return false;
    // Moving on from a control in use, or from the disabled one kept, is the user's doing.
    if (isInUse(*focused) || (focused == m_origin && isShown(*focused))) {
        forget();
        return false;
    }
    if (focused != m_origin && focused != m_standIn)
        await(*focused);
    settleSoon();
    return true;
}

void TruneFocusKeeper::await(QWidget& origin)
{
    forget();
    m_origin = &origin;
    m_window = origin.window();
    origin.installEventFilter(this);
    m_window->installEventFilter(this);
}

void TruneFocusKeeper::standIn(QWidget* control)
{
    if (m_standIn)
        m_standIn->removeEventFilter(this);
    m_standIn = control;
    if (!control)
        return;
    control->installEventFilter(this);
    control->setFocus(Qt::OtherFocusReason);
}

void TruneFocusKeeper::settleSoon()
{
    if (m_settleDue)
        return;
    m_settleDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_settleDue = false;
            settle();
        },
        Qt::QueuedConnection);
}

// Called once the screen has taken in a change: the focus goes back to the control awaited when it
// is in use again, stays on it while it is only disabled, and otherwise waits on the nearest
// control in use; none of this once the user has put the focus on a control of their choice.
void TruneFocusKeeper::settle()
{
    if (!m_origin) {
        forget();
        return;
    }
    QWidget* focused = m_root.window()->focusWidget();
    const bool userChoice = focused && focused != m_origin && focused != m_standIn && isInUse(*focused)
        && focused->focusPolicy() != Qt::NoFocus;
    if (userChoice) {
        forget();
        return;
    }
    if (isInUse(*m_origin)) {
        m_origin->setFocus(Qt::OtherFocusReason);
        forget();
        return;
    }
    // Qt gives no disabled control the focus of a window that becomes active: a window activated
    // meanwhile has none.
    const bool kept = focused == m_origin && isShown(*m_origin)
        && (!m_window->isActiveWindow() || QApplication::focusWidget() == m_origin);
    const bool waiting = focused && focused == m_standIn && takesTabFocus(*focused);
    if (!kept && !waiting)
        standIn(nearestControlInUse(*m_origin));
}

void TruneFocusKeeper::forget()
{
    if (m_origin)
        m_origin->removeEventFilter(this);
    if (m_standIn)
        m_standIn->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
    m_origin = nullptr;
    m_standIn = nullptr;
    m_window = nullptr;
}

bool TruneFocusKeeper::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_origin && (type == QEvent::EnabledChange || type == QEvent::Show || type == QEvent::Hide)) {
        // Back in use, it takes the focus back before anything else is told of the change.
        if (isInUse(*m_origin))
            settle();
        else
            settleSoon();
    } else if (watched == m_window && type == QEvent::WindowActivate) {
        settleSoon();
    } else if (watched == m_standIn && (type == QEvent::KeyPress || type == QEvent::MouseButtonPress)) {
        // Acted on, the control that stands in is the user's choice.
        forget();
    }
    return QObject::eventFilter(watched, event);
}
