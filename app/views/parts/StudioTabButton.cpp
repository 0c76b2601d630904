#include "app/views/parts/StudioTabButton.h"

StudioTabButton::StudioTabButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
}

void StudioTabButton::setActive(bool active)
{
    if (active == isChecked())
        return;
    setChecked(active);
    updateGeometry();
    update();
}

// The view checks the button once its page is shown.
void StudioTabButton::nextCheckState()
{
}
