#pragma once

class QToolButton;

// Makes the accessible actions of `button`, a tool button that opens its menu at once when
// pressed, open that menu as a click does. Qt's own reading of such a button offers only a "show
// menu" action, which does nothing for it. Called once, from the button's constructor or right
// after it.
void truneOpenMenuOnAccessibleAction(QToolButton& button);
