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
//   else the rest point of the screen that came in its place, else a stand-in.
// Where the focus goes is always a place a screen names (its rest point, see nameRestPoint): a
// control on which Space, Return and the arrow keys neither start work nor change a stored
// setting, which the keeper itself cannot tell by a control's kind (a list whose Return upgrades a
// package looks like one that only reads). A stand-in is the rest point of the closest part of the
// window around the control that names one in use. Only in a window that names none does the focus
// wait on the nearest control in use that holds no setting (in a window of buttons, a button).
class TruneFocusKeeper final : public QObject {
public:
    explicit TruneFocusKeeper(QWidget& root);
    ~TruneFocusKeeper() override;

    // For the root's focusNextPrevChild(): whether the focus is leaving a control that went out
    // of use, which the keeper sees to; false for a move the user asked for, which Qt makes.
    bool keepsFocus();

    // `area` (a drawer, a sheet) was opened by `opener`: when it closes, hidden or deleted, with
    // the focus inside, the focus goes back to `opener`.
    static void nameOpener(QWidget& area, QWidget& opener);
    // Where the focus rests in `area` (a screen, a card, the window): `control`, on which the next
    // Space, Return or arrow key neither starts work nor changes a stored setting (a list with no row
    // action armed, a text, a page's tab), or none. The focus goes there when `area` takes the place
    // of what held it, and waits there when a control in `area` goes out of use. An area names
    // another when its state hides or retires the one named: a control of the area kept out of use
    // then hands its focus to the new one, since what it waited for is not coming back.
    static void nameRestPoint(QWidget& area, QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // An area the focused control lay in, from the control outwards, with the opener it named.
    struct Area {
        QPointer<QWidget> widget;
        QPointer<QWidget> opener;
    };

    void focusMoved(QWidget* now);
    void restPointRenamed(QWidget& area, QWidget& restPoint);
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
    // Where the focus goes once it is in use, before the origin is back (a screen's rest point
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
