#pragma once

class QWidget;

// Lets assistive technology reach `popup`, a window of type Qt::Popup, from the application while
// the popup is shown. Qt lists only the other top-level windows as the application's accessible
// children, so that a popup of this kind that is not a menu would stay out of a screen reader's
// walk of the program. Called before the popup is first shown.
void truneMakePopupReachable(QWidget& popup);
