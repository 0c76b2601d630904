#include "app/views/parts/StudioTabButton.h"

#include "kit/ui/TruneCheckableAccessible.h"

StudioTabButton::StudioTabButton(QWidget* parent)
    : QAbstractButton(parent)
{
    truneActOnCheckableByClick(*this, QAccessible::PageTab);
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
