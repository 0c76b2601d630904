/*
 * Filters the events of the list and of its viewport, and keeps one flag that says whether the row
 * keys may act. Gaining the focus sets the flag by its reason, movement keys on the list and
 * presses on the viewport set it, and the filter never consumes an event.
 */
#include "kit/ui/TruneRowKeyArming.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>

namespace {

bool movesWithinAList(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

} // namespace

TruneRowKeyArming::TruneRowKeyArming(QAbstractItemView& list)
    : QObject(&list)
    , m_list(list)
{
    list.installEventFilter(this);
    list.viewport()->installEventFilter(this);
}

bool TruneRowKeyArming::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // A window activated again or a menu closed gives back the focus the list had, as it was.
        if (watched == &m_list) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Tab, Backtab, a click or a shortcut arms the keys; Qt::OtherFocusReason, which
            // setFocus gives when no reason is passed, disarms them; the two reasons skipped here
            // leave the flag as it was.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_armed = reason != Qt::OtherFocusReason;
        }
        break;
    case QEvent::KeyPress:
        if (watched == &m_list && movesWithinAList(static_cast<QKeyEvent*>(event)->key()))
            m_armed = true;
        break;
    case QEvent::MouseButtonPress:
        if (watched == m_list.viewport())
            m_armed = true;
        break;
    default:
        break;
    }
    return false;
}
