#pragma once

#include <QObject>

class QWidget;

// Scrolls every scroll area around the control that takes the keyboard focus in a window's content
// so that the control is in sight, however the focus came there: by Tab from outside the area
// (a QScrollArea scrolls only for a Tab move that starts inside it), from the focus keeper, or
// from a screen that hands it on. A control focused by a click is under the pointer already and
// stays where it is.
class TruneFocusScroller final : public QObject {
public:
    explicit TruneFocusScroller(QWidget& root);

private:
    void focusMoved(QWidget* now);

    QWidget& m_root;
};
