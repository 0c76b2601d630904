#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps the keyboard focus where the user left it when the control that has it goes out of use,
// as a control does while the work it started runs.
//
// Qt moves the focus on at once, to the next control of the window's Tab order (past its end, to
// the first): a screen reader reads that control out, and the next key press acts on it. Asked
// first by the focusNextPrevChild() of the root of a window's content, the keeper instead
// - leaves the focus on a control that is disabled: the control takes the keys again once it is
//   enabled, and Tab goes on from it meanwhile;
// - moves the focus from a control that is hidden, or disabled when its window becomes active
//   (Qt gives a disabled control no focus then), to the nearest control in use around it (in its
//   own part of the window first, before it rather than after it), and back to it once it is in
//   use again, unless the user has taken the focus elsewhere or acted on that control meanwhile.
class TruneFocusKeeper final : public QObject {
public:
    explicit TruneFocusKeeper(QWidget& root);

    // For the root's focusNextPrevChild(): whether the focus is leaving a control that went out
    // of use, which the keeper sees to; false for a move the user asked for, which Qt makes.
    bool keepsFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void await(QWidget& origin);
    void standIn(QWidget* control);
    void settleSoon();
    void settle();
    void forget();

    QWidget& m_root;
    // The control the user left the focus on, out of use now.
    QPointer<QWidget> m_origin;
    // Where the focus waits while that control is hidden.
    QPointer<QWidget> m_standIn;
    QPointer<QWidget> m_window;
    bool m_settleDue = false;
};
