#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

// Keeps the keyboard focus where the user left it when the control that has it goes out of use,
// as a control does while the work it started runs, or goes away with the part of the window
// that held it.
//
// Qt moves the focus on at once, to the next control of the window's Tab order (past its end, to
// the first), or, when the control is deleted, to nothing, and a stacked page that comes in takes
// the focus itself although it takes no keys: a screen reader reads out that control or nothing,
// and the next key press acts on it. Asked first by the focusNextPrevChild() of the root of a
// window's content, and told of every move of the focus, the keeper instead
// - leaves the focus on a control that is disabled: the control takes the keys again once it is
//   enabled, and Tab goes on from it meanwhile;
// - moves the focus from a control that is hidden, or disabled when its window becomes active
//   (Qt gives a disabled control no focus then), to a stand-in, and back to the control once it is
//   in use again, unless the user has taken the focus elsewhere or acted on the stand-in meanwhile;
// - moves the focus from a control that is deleted, or from a page that took it and takes no
//   keys, to its heir: the opener of the part of the window that closed with it (see nameOpener),
//   else the first control of the screen that came in its place (see nameFirstControl), else a
//   stand-in.
// A stand-in is, in the closest part of the window around the control that holds one, the first
// control a screen there names, else the nearest control in use that starts nothing when pressed
// (a list, a field, a check box, a tab; before it rather than after it): never a command button
// beside it, which the next key press would run. Only a window without any such control lends the
// focus to the nearest command.
class TruneFocusKeeper final : public QObject {
public:
    explicit TruneFocusKeeper(QWidget& root);

    // For the root's focusNextPrevChild(): whether the focus is leaving a control that went out
    // of use, which the keeper sees to; false for a move the user asked for, which Qt makes.
    bool keepsFocus();

    // `area` (a drawer, a sheet) was opened by `opener`: when it closes, hidden or deleted, with
    // the focus inside, the focus goes back to `opener`.
    static void nameOpener(QWidget& area, QWidget& opener);
    // The control of `screen` the user starts from (its list, mostly); without one, its first
    // control in Tab order that starts nothing. The focus goes there when `screen` takes the place
    // of what held the focus, and waits there when a control around it goes out of use. A screen
    // names it again when its state changes which.
    static void nameFirstControl(QWidget& screen, QWidget* control = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // An area the focused control lay in, from the control outwards, with the opener it named.
    struct Area {
        QPointer<QWidget> widget;
        QPointer<QWidget> opener;
    };

    void focusMoved(QWidget* now);
    void remember(QWidget& focused);
    bool focusIsLost() const;
    void recoverLostFocus();
    QWidget* openerOfClosedArea() const;
    void await(QWidget* origin, QWidget* heir);
    void watch(QWidget* widget);
    void standIn(QWidget* control);
    void settleSoon();
    void settle();
    void forget();

    QWidget& m_root;
    // The control the user left the focus on, out of use now.
    QPointer<QWidget> m_origin;
    // Where the focus goes once it is in use, before the origin is back (a screen's first control
    // still being filled, say).
    QPointer<QWidget> m_heir;
    // Where the focus waits meanwhile.
    QPointer<QWidget> m_standIn;
    QPointer<QWidget> m_window;
    // Where the focus last was on a control that takes it: the control and its areas.
    QPointer<QWidget> m_lastFocused;
    std::vector<Area> m_lastAreas;
    bool m_settleDue = false;
};
